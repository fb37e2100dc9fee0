/*
 * Exercises HistoryScreen and the LazyList under it. Static helpers (visible, minutesSaved,
 * statsLine) are checked against tables. The other tests build a real screen on an AppState driven
 * by a FakeClock, change history, search and flags through that state, and read the cards, toasts,
 * stored file and clipboard back. init makes a fresh temporary data folder, clock and state for
 * each test, and cleanup drops them, so no test sees another's history. Entries are seeded with
 * setEntries before open() builds the screen, and cards are found by entry id. Two tests drive a
 * bare LazyList of measured rows to see what it builds, when, and at which width.
 */
#include "core/AppState.h"
#include "core/Instance.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "design/components/EmptyStateView.h"
#include "design/components/SButton.h"
#include "design/components/SIconButton.h"
#include "design/components/TextLabel.h"
#include "screens/AudioBox.h"
#include "screens/EditBox.h"
#include "screens/HistoryScreen.h"
#include "screens/IconSpinner.h"
#include "screens/LazyList.h"
#include "screens/TranscriptText.h"

#include "FakeClock.h"
#include "SyncedFolders.h"
#include "TempDataDir.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTranslator>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(HistoryEntry)

namespace {

// Fixed present time for the fake clock; entries dated relative to it fall under "Today",
// "Yesterday" or earlier days.
const QDateTime now(QDate(2026, 3, 14), QTime(9, 30));

// Entries default to done, from the mac origin, with no application and 4 seconds long.
HistoryEntry made(const QString& text, const QDateTime& date, HistoryEntry::Status status = HistoryEntry::Status::done,
                  const QString& source = QStringLiteral("mac"), std::optional<QString> app = std::nullopt)
{
    HistoryEntry e;
    e.text = text;
    e.date = date;
    e.status = status;
    e.source = source;
    e.appName = app;
    e.duration = 4;
    return e;
}

// A row that notes every width it is measured at.
// Counts one type of event reaching the watched object.
class EventCounter final : public QObject {
public:
    EventCounter(QEvent::Type type, int* count)
        : m_type(type)
        , m_count(count)
    {
    }

protected:
    // Only counts: handing the event on to QObject::eventFilter, which returns false, lets it
    // reach the watched object as before.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    // Not owned; the counter it points to must outlive the filter.
    int* m_count;
};

// Takes a card's place in the bare LazyList tests: it claims a height for width, always 80, and
// appends each width it is asked about to the test's list.
class MeasuredRow final : public QWidget {
public:
    MeasuredRow(QList<int>& widths, QWidget* parent)
        : QWidget(parent)
        , m_widths(widths)
    {
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        m_widths << width;
        return 80;
    }

private:
    // A reference, so the const heightForWidth can still append to the test's list.
    QList<int>& m_widths;
};

// The entries' texts in their order, for comparing lists by content.
QList<QString> texts(const QList<HistoryEntry>& entries)
{
    QList<QString> out;
    for (const HistoryEntry& e : entries)
        out << e.text;
    return out;
}

} // namespace

class TestHistoryScreen final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Onest::registerFaces(); }
    void init();
    void cleanup();

    void filter_data();
    void filter();
    void minutes_data();
    void minutes();
    void statsLine();
    void statsLineInRussian_data();
    void statsLineInRussian();
    void dayGroups();
    void emptyStates_data();
    void emptyStates();
    void editAndSave();
    void editingAnotherEntryReplacesTheBuffer();
    void rowsRebuildWithoutLosingTheEditor();
    void editArrivingWhileEditingIsKeptBesideTheSave();
    void deliveryWarningSaysWhichComputerItIsOf();
    void copyPutsTheTextOnTheClipboard();
    void deleteRemovesTheAudio();
    void cardsShowTheirParts();
    void retryReachesTheController();
    void clearTakesTwoSteps();
    void clearDisarmsByItself();
    void thousandEntriesBuildOnlyWhatIsNear();
    void searchWhileTypingAndErasing();
    void builtRowsFollowTheWidth();
    void rowsAreMeasuredOnlyAtTheWidthTheyTake();
    void rowsWithinReachComeAfterTheFrame();

private:
    void setEntries(const QList<HistoryEntry>& entries);
    HistoryScreen* open();
    QString keptAudio(const QUuid& id);
    // The entries the list holds cards for, and those the filter gives.
    QStringList shownKeys() const;
    QStringList filteredKeys() const;

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    // Built on the fake clock, so entry dates and the Clear button's timings follow advance()
    // rather than real time.
    std::unique_ptr<AppState> m_state;
    // Declared last so it is destroyed first.
    std::unique_ptr<HistoryScreen> m_screen;
};

void TestHistoryScreen::init()
{
    m_data = std::make_unique<TempDataDir>();
    m_clock = std::make_unique<FakeClock>(now);
    m_state = std::make_unique<AppState>(*m_clock);
}

void TestHistoryScreen::cleanup()
{
    // The screen was built on the state, so it goes before the state, and the state before the
    // clock it was given.
    m_screen.reset();
    m_state.reset();
    m_clock.reset();
    m_data.reset();
}

void TestHistoryScreen::setEntries(const QList<HistoryEntry>& entries)
{
    // Goes through the state, and saves, so History::load reads the same list the screen shows.
    m_state->updateHistory([&entries](History& history) {
        history.entries = entries;
        history.save();
    });
}

HistoryScreen* TestHistoryScreen::open()
{
    // Built with the state's actions as they are now, so a test that sets its own must do so
    // before calling open.
    m_screen = std::make_unique<HistoryScreen>(*m_state, m_state->actions());
    m_screen->resize(900, 700);
    m_screen->show();
    // Null when the window never appears, which makes QVERIFY(open()) fail.
    if (!QTest::qWaitForWindowExposed(m_screen.get()))
        return nullptr;
    return m_screen.get();
}

QString TestHistoryScreen::keptAudio(const QUuid& id)
{
    // Writes a fresh 64-byte recording each time and lets History::keepAudio store it for the id;
    // the name returned is later joined to Config::audioDirectory(), and a failed keep gives an
    // empty string.
    const QString recording = m_data->filePath(QStringLiteral("take.m4a"));
    m_data->write(QStringLiteral("take.m4a"), QByteArray(64, 'a'));
    return History::keepAudio(recording, id).value_or(QString());
}

void TestHistoryScreen::filter_data()
{
    using S = HistoryEntry::Status;
    QTest::addColumn<bool>("showDiscarded");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");

    // With a blank query every entry but the discarded ones is listed, including the failed one
    // with empty text.
    QTest::newRow("blank query lists all but cancelled") << false << "" << QStringList{"Café au lait", "CAFÉ NOIR", "tea time", ""};
    // Matching ignores case and accents on both sides: "cafe" finds "Café" and "CAFÉ", and "NOÍR"
    // finds "NOIR".
    QTest::newRow("case and accents aside") << false << "cafe" << QStringList{"Café au lait", "CAFÉ NOIR"};
    QTest::newRow("accented query finds plain text") << false << "NOÍR" << QStringList{"CAFÉ NOIR"};
    // Origin and application are searched too: the phone entry's origin text, and the product name
    // shown where no application is set.
    QTest::newRow("phone origin") << false << "From phone" << QStringList{"CAFÉ NOIR"};
    QTest::newRow("product name for no application") << false << "Kesto Viruz" << QStringList{"tea time"};
    // Words of the query may match different fields: "time" in the text and "kes" at the start of
    // the product name.
    QTest::newRow("across text and origin") << false << "time kes" << QStringList{"tea time"};
    // "telegr" matches only the failed entry, by the start of its application name.
    QTest::newRow("application name") << false << "telegr" << QStringList{""};
    QTest::newRow("Cyrillic") << false << "ПРИВЕТ" << QStringList{"привет, мир 👋"};
    // Discarded entries stay out without the toggle, even when the query matches them.
    QTest::newRow("cancelled never without the toggle") << false << "discarded" << QStringList{};
    // With the toggle on, "cafe discarded" joins the matches, in list order.
    QTest::newRow("cancelled with the toggle") << true << "cafe" << QStringList{"Café au lait", "CAFÉ NOIR", "cafe discarded"};
    QTest::newRow("no match") << true << "xyz" << QStringList{};
    Q_UNUSED(S::done);
}

void TestHistoryScreen::filter()
{
    using S = HistoryEntry::Status;
    QFETCH(bool, showDiscarded);
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    const QList<HistoryEntry> entries{
        made("Café au lait", now, S::done, "mac", QStringLiteral("Safari")),
        made("CAFÉ NOIR", now, S::done, "phone"),
        made("tea time", now),
        made("cafe discarded", now, S::discarded),
        made("", now, S::failed, "mac", QStringLiteral("Telegram")),
        made("привет, мир 👋", now, S::discarded),
    };
    // Only the Cyrillic row needs the last entry done, so that it matches without the toggle;
    // every other row keeps it discarded.
    QList<HistoryEntry> withCyrillic = entries;
    withCyrillic[5].status = S::done;
    const QList<HistoryEntry>& source = QTest::currentDataTag() == QLatin1String("Cyrillic") ? withCyrillic : entries;
    // visible keeps the given order, so the texts compare as an ordered list.
    QCOMPARE(texts(HistoryScreen::visible(source, showDiscarded, query)), found);
}

void TestHistoryScreen::minutes_data()
{
    QTest::addColumn<int>("week");
    QTest::addColumn<int>("minutes");
    // Each row name gives the unrounded minutes, and minutesSaved rounds them to the nearest whole
    // minute, halves away from zero: 2.75 gives 3, 16.5 gives 17 and 1.1 gives 1.
    QTest::newRow("nothing") << 0 << 0;
    QTest::newRow("150 words: 2.75 rounds up") << 150 << 3;
    QTest::newRow("900 words: 16.5 rounds away from zero") << 900 << 17;
    QTest::newRow("60 words: 1.1") << 60 << 1;
    QTest::newRow("a long week") << 12000 << 220;
}

void TestHistoryScreen::minutes()
{
    QFETCH(int, week);
    QFETCH(int, minutes);
    QCOMPARE(HistoryScreen::minutesSaved(week), minutes);
}

void TestHistoryScreen::statsLine()
{
    using S = HistoryEntry::Status;
    // statsLine takes today's and the week's word counts, in that order, and adds the week's
    // minutesSaved: 900 words give about 17 minutes.
    QCOMPARE(HistoryScreen::statsLine({120, 900}), QStringLiteral("Today 120 words · this week 900 words — about 17 minutes saved"));
    // Counts are grouped by thousands, as in 1,500, and zero words today still shows.
    QCOMPARE(HistoryScreen::statsLine({0, 1500}), QStringLiteral("Today 0 words · this week 1,500 words — about 28 minutes saved"));

    // Only done entries count, whatever the search or the toggle.
    setEntries({made("one two three", now), made("four five", now.addDays(-1)), made("six", now, S::failed),
                made("seven eight", now, S::discarded), made("old words here", now.addDays(-30))});
    QVERIFY(open());
    const QString expected = HistoryScreen::statsLine(m_state->history().stats(now));
    // Of today's entries only "one two three" is done, so today counts 3 words; the failed "six"
    // and the discarded "seven eight" add nothing.
    QVERIFY(expected.startsWith(QStringLiteral("Today 3 words")));
    QCOMPARE(m_screen->stats(), expected);
    // A search matching nothing and the discarded toggle change what is listed but must leave the
    // stats line as it was.
    m_state->setSearch(QStringLiteral("zzz"));
    QTest::mouseClick(m_screen->discardedButton(), Qt::LeftButton);
    QCOMPARE(m_screen->stats(), expected);
}

void TestHistoryScreen::statsLineInRussian_data()
{
    QTest::addColumn<int>("week");
    QTest::addColumn<QString>("line");
    // One, a few and many minutes each take their own plural form of the noun and of the
    // participle before it.
    QTest::newRow("one minute") << 40 << QStringLiteral("Сегодня 0 слов · за неделю 40 слов — сэкономлена примерно 1 минута");
    QTest::newRow("few minutes") << 150 << QStringLiteral("Сегодня 0 слов · за неделю 150 слов — сэкономлено примерно 3 минуты");
    QTest::newRow("many minutes") << 900 << QStringLiteral("Сегодня 0 слов · за неделю 900 слов — сэкономлено примерно 17 минут");
}

void TestHistoryScreen::statsLineInRussian()
{
    QFETCH(int, week);
    QFETCH(QString, line);
    // Loads the Russian catalogue from the resources and switches the interface language only
    // around the call.
    QTranslator kesto;
    QVERIFY(kesto.load(QStringLiteral(":/i18n/kesto_ru.qm")));
    QCoreApplication::installTranslator(&kesto);
    L10n::setInterfaceLanguage(QStringLiteral("ru"));
    const QString shown = HistoryScreen::statsLine({0, week});
    // Restored before QCOMPARE, which returns from the test on failure and would otherwise leave
    // Russian in place for the tests after it.
    L10n::setInterfaceLanguage(QString());
    QCoreApplication::removeTranslator(&kesto);
    QCOMPARE(shown, line);
}

void TestHistoryScreen::dayGroups()
{
    // Two entries today an hour apart, one yesterday and one on an earlier day.
    setEntries({made("a", now), made("b", now.addSecs(-3600)), made("c", now.addDays(-1)),
                made("d", QDateTime(QDate(2026, 3, 2), QTime(12, 0)))});
    QVERIFY(open());
    // Earlier days are titled by short month and day rather than by a word.
    QCOMPARE(m_screen->dayTitles(), (QStringList{"Today", "Yesterday", "Mar 2"}));
    const QList<LazyList::Row> rows = m_screen->list()->rows();
    // Seven rows in order: Today's title, a, b, Yesterday's title, c, the earlier day's title, d.
    QCOMPARE(rows.size(), 7);
    QList<int> gaps;
    for (const LazyList::Row& row : rows)
        gaps << row.gapAbove;
    // The first day title has no room above it, later ones 26; each card 10.
    QCOMPARE(gaps, (QList<int>{0, 10, 10, 26, 10, 26, 10}));
}

void TestHistoryScreen::emptyStates_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("toggleMode");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    // Hold and toggle hotkey modes word the hint differently; a search of spaces only counts as no
    // search, while any other search that finds nothing shows the search-x state.
    QTest::newRow("hold") << "" << false << "history" << "No recordings yet." << "Hold the key and talk — the text is kept here.";
    QTest::newRow("toggle") << "" << true << "history" << "No recordings yet." << "Press the key and talk — the text is kept here.";
    QTest::newRow("spaces are no search") << "   " << false << "history" << "No recordings yet." << "Hold the key and talk — the text is kept here.";
    QTest::newRow("nothing found") << "zebra" << false << "search-x" << "Nothing found." << "Try another word or clear the search.";
}

void TestHistoryScreen::emptyStates()
{
    QFETCH(QString, search);
    QFETCH(bool, toggleMode);
    QFETCH(QString, icon);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    // Only a cancelled recording: listed nowhere with the toggle off, but Clear can go.
    setEntries({made("cancelled", now, HistoryEntry::Status::discarded)});
    // Sets the hotkey mode that the hint's wording depends on.
    m_state->updateConfig([toggleMode](Config& c) { c.hotkeyMode = toggleMode ? HotkeyMode::toggle : HotkeyMode::hold; });
    m_state->setSearch(search);
    QVERIFY(open());
    QVERIFY(m_screen->emptyState()->isVisible());
    QVERIFY(!m_screen->list()->isVisible());
    QCOMPARE(m_screen->emptyState()->icon(), icon);
    QCOMPARE(m_screen->emptyState()->title(), title);
    QCOMPARE(m_screen->emptyState()->detail(), detail);
    // Clear stays enabled: the history is not empty, it is only that nothing in it is listed.
    QVERIFY(m_screen->clearButton()->isEnabled());
}

void TestHistoryScreen::editAndSave()
{
    HistoryEntry a = made("first take", now, HistoryEntry::Status::done, "mac", QStringLiteral("Safari"));
    setEntries({a});
    QVERIFY(open());
    // The window must be active for the editor's focus to be checked.
    m_screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
    EntryCard* card = m_screen->card(a.id);
    QVERIFY(card);
    QTest::mouseClick(card->actionButton(QStringLiteral("pencil")), Qt::LeftButton);
    QCOMPARE(m_screen->editingID(), a.id);
    QVERIFY(card->editBox());
    QCOMPARE(card->editBox()->text(), a.text);
    // Opening the editor puts the keyboard focus in it.
    QVERIFY(card->editBox()->editor()->hasFocus());

    // A blank buffer stores nothing and keeps the editor open.
    card->editBox()->editor()->selectAll();
    QTest::keyClicks(card->editBox()->editor(), QStringLiteral("   "));
    QVERIFY(!card->saveButton()->isEnabled());
    // Called directly because the button is disabled, to check that the slot itself refuses a
    // blank buffer.
    QMetaObject::invokeMethod(card, "saveClicked");
    QCOMPARE(m_screen->editingID(), a.id);
    QCOMPARE(m_state->history().entries.first().text, a.text);

    card->editBox()->editor()->selectAll();
    QTest::keyClicks(card->editBox()->editor(), QStringLiteral("  second take"));
    QTest::keyClick(card->editBox()->editor(), Qt::Key_Return);
    QVERIFY(card->saveButton()->isEnabled());
    QSignalSpy toasts(m_state.get(), &AppState::toastChanged);
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    // Stored trimmed: the two leading spaces typed are gone, while the application name is kept
    // and saving raises no toast.
    QCOMPARE(m_state->history().entries.first().text, QStringLiteral("second take"));
    QCOMPARE(m_state->history().entries.first().appName, a.appName);
    QVERIFY(!m_screen->editingID());
    QCOMPARE(toasts.count(), 0);
    QCOMPARE(m_screen->card(a.id)->transcript()->toPlainText(), QStringLiteral("second take"));
    // Saved to the file as well.
    QCOMPARE(History::load().entries.first().text, QStringLiteral("second take"));

    // Cancel keeps the stored text.
    QTest::mouseClick(m_screen->card(a.id)->actionButton(QStringLiteral("pencil")), Qt::LeftButton);
    // The unsaved " more" is dropped by Cancel.
    QTest::keyClicks(m_screen->card(a.id)->editBox()->editor(), QStringLiteral(" more"));
    QTest::mouseClick(m_screen->card(a.id)->cancelButton(), Qt::LeftButton);
    QVERIFY(!m_screen->editingID());
    QCOMPARE(m_state->history().entries.first().text, QStringLiteral("second take"));
}

void TestHistoryScreen::editingAnotherEntryReplacesTheBuffer()
{
    HistoryEntry a = made("alpha", now);
    HistoryEntry b = made("bravo", now.addSecs(-60));
    setEntries({a, b});
    QVERIFY(open());
    QTest::mouseClick(m_screen->card(a.id)->actionButton(QStringLiteral("pencil")), Qt::LeftButton);
    QTest::keyClicks(m_screen->card(a.id)->editBox()->editor(), QStringLiteral(" changed"));
    // Opening b's editor drops a's unsaved " changed", and a's card shows its stored text again.
    QTest::mouseClick(m_screen->card(b.id)->actionButton(QStringLiteral("pencil")), Qt::LeftButton);
    QCOMPARE(m_screen->editText(), QStringLiteral("bravo"));
    QVERIFY(!m_screen->card(a.id)->editBox());
    QCOMPARE(m_screen->card(a.id)->transcript()->toPlainText(), QStringLiteral("alpha"));
    QCOMPARE(m_screen->card(b.id)->editBox()->text(), QStringLiteral("bravo"));

    // Deleting another entry leaves the editor open; deleting the edited one closes it.
    QTest::mouseClick(m_screen->card(a.id)->actionButton(QStringLiteral("trash-2")), Qt::LeftButton);
    // Deleting a only changes the list; the editor on b stays open.
    QCOMPARE(m_screen->editingID(), b.id);
    // With focus inside the editor, b's own delete slot is invoked, which closes the editor and
    // empties the history.
    m_screen->card(b.id)->editBox()->editor()->setFocus();
    QMetaObject::invokeMethod(m_screen->card(b.id), "deleteClicked");
    QVERIFY(!m_screen->editingID());
    QVERIFY(m_state->history().entries.isEmpty());
}

void TestHistoryScreen::rowsRebuildWithoutLosingTheEditor()
{
    HistoryEntry a = made("alpha", now);
    HistoryEntry b = made("bravo", now.addSecs(-60));
    setEntries({a, b});
    QVERIFY(open());
    m_screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
    QTest::mouseClick(m_screen->card(a.id)->actionButton(QStringLiteral("pencil")), Qt::LeftButton);
    EditBox* box = m_screen->card(a.id)->editBox();
    QTest::keyClicks(box->editor(), QStringLiteral(" typed"));
    // The caret is moved to position 2 so the checks below can tell a kept editor from a rebuilt
    // one.
    QTextCursor caret = box->editor()->textCursor();
    caret.setPosition(2);
    box->editor()->setTextCursor(caret);
    TranscriptText* other = m_screen->card(b.id)->transcript();

    // Another entry changes, a retry starts, the search narrows nothing away.
    m_state->updateHistory([&b](History& history) {
        b.text = QStringLiteral("bravo, corrected");
        history.update(b);
    });
    m_state->setRetrying(b.id, true);
    m_state->setSearch(QStringLiteral("a"));
    // The same EditBox object with the typed text, caret and focus, and b's same transcript widget
    // showing its new text.
    QCOMPARE(m_screen->card(a.id)->editBox(), box);
    QCOMPARE(box->text(), QStringLiteral("alpha typed"));
    QCOMPARE(box->editor()->textCursor().position(), 2);
    QVERIFY(box->editor()->hasFocus());
    QCOMPARE(m_screen->card(b.id)->transcript(), other);
    QCOMPARE(other->toPlainText(), QStringLiteral("bravo, corrected"));
}

void TestHistoryScreen::editArrivingWhileEditingIsKeptBesideTheSave()
{
    using Side = SyncedFolders::Side;
    SyncedFolders sync;
    const HistoryEntry said = made(QStringLiteral("said"), QDateTime::currentDateTimeUtc().addSecs(-60));
    // Added on side a and copied to b, so both sides start with the same entry.
    sync.on(Side::a, [&said](AppState& state) { state.updateHistory([&said](History& h) { h.add(said); }); });
    sync.copy(Side::a, Side::b);
    // Each side's dataFolderMerged is watched; its second argument carries the message checked at
    // the end.
    QSignalSpy toldA(&sync.state(Side::a), &AppState::dataFolderMerged);
    QSignalSpy toldB(&sync.state(Side::b), &AppState::dataFolderMerged);

    // The History editor open on a.
    std::unique_ptr<HistoryScreen> screen;
    // The screen is built inside sync.on for side a, on that side's state.
    sync.on(Side::a, [&screen](AppState& state) {
        screen = std::make_unique<HistoryScreen>(state, state.actions());
        screen->resize(900, 700);
        screen->show();
    });
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    QTest::mouseClick(screen->card(said.id)->actionButton(QStringLiteral("pencil")), Qt::LeftButton);
    QVERIFY(screen->card(said.id)->editBox());
    // An unsaved edit on a, making "said EA1".
    QTest::keyClicks(screen->card(said.id)->editBox()->editor(), QStringLiteral(" EA1"));

    // b's edit of the entry arrives meanwhile.
    sync.on(Side::b, [](AppState& state) {
        HistoryEntry entry = state.history().entries.first();
        entry.text = QStringLiteral("said EB1");
        state.updateHistory([&entry](History& h) { h.update(entry); });
    });
    sync.copy(Side::b, Side::a);
    EntryCard* card = screen->card(said.id);
    // The editor on a keeps its buffer and shows b's text in the card's note instead of taking it.
    QVERIFY(card->editBox());
    QCOMPARE(card->editBox()->text(), QStringLiteral("said EA1"));
    QVERIFY2(card->note() && card->note()->text().contains(QStringLiteral("said EB1")),
             "the editor did not show the other computer's edit of the entry it is editing");

    // Saving on a must keep both versions as separate entries rather than overwrite b's edit.
    sync.on(Side::a, [&card](AppState&) { QTest::mouseClick(card->saveButton(), Qt::LeftButton); });
    const QList<QString> both{QStringLiteral("said EA1"), QStringLiteral("said EB1")};
    auto sorted = [](QList<QString> list) {
        list.sort();
        return list;
    };
    QVERIFY2(sorted(texts(sync.state(Side::a).history().entries)) == both,
             "Save overwrote the edit that arrived while the editor was open");
    // After copying back, b holds the same two entries; both lists are sorted since their order is
    // not what is checked.
    sync.copy(Side::a, Side::b);
    QCOMPARE(sorted(texts(sync.state(Side::b).history().entries)), both);
    // The last merge message on each side must mention the entry being kept twice.
    for (QSignalSpy* told : {&toldA, &toldB}) {
        QVERIFY(!told->isEmpty());
        QVERIFY2(told->last().at(1).toString().contains(QStringLiteral("kept twice")),
                 qPrintable(told->last().at(1).toString()));
    }
    screen.reset();
}

void TestHistoryScreen::deliveryWarningSaysWhichComputerItIsOf()
{
    const QString warning = QStringLiteral("The application did not take the text. It is on the clipboard.");
    HistoryEntry here = made(QStringLiteral("said here"), now);
    here.error = warning;
    // Marked as delivered by this instance, so its note shows the warning as it stands.
    here.outcomeBy = Instance::id();
    HistoryEntry there = made(QStringLiteral("said there"), now.addSecs(-60));
    there.error = warning;
    // Any other instance id gets the note prefixed, since the clipboard it speaks of is on that
    // other computer.
    there.outcomeBy = QStringLiteral("0123456789abcdef");
    setEntries({here, there});
    QVERIFY(open());
    QCOMPARE(m_screen->card(here.id)->note()->text(), warning);
    // Its clipboard is the other computer's.
    QCOMPARE(m_screen->card(there.id)->note()->text(), QStringLiteral("On another computer: ") + warning);
}

void TestHistoryScreen::copyPutsTheTextOnTheClipboard()
{
    // Two spaces and a newline: the clipboard gets the text as stored, while the toast counts 3
    // words and names the entry's application.
    HistoryEntry a = made("three  words\nhere", now, HistoryEntry::Status::done, "mac", QStringLiteral("Slack"));
    setEntries({a});
    QVERIFY(open());
    QTest::mouseClick(m_screen->card(a.id)->actionButton(QStringLiteral("copy")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), a.text);
    QVERIFY(m_state->toast());
    QCOMPARE(m_state->toast()->title, QStringLiteral("Copied"));
    QCOMPARE(m_state->toast()->detail, QStringLiteral("3 words · Slack"));
    QCOMPARE(m_state->toast()->tone, ToastTone::success);
}

void TestHistoryScreen::deleteRemovesTheAudio()
{
    // A failed phone entry at 09:05 with a kept recording; the deletion toast's detail is its
    // origin and time.
    HistoryEntry phone = made("", QDateTime(now.date(), QTime(9, 5)), HistoryEntry::Status::failed, "phone");
    phone.audioFile = keptAudio(phone.id);
    const QString audio = Config::audioDirectory() + QStringLiteral("/") + *phone.audioFile;
    QVERIFY(QFile::exists(audio));
    HistoryEntry other = made("stays", now.addSecs(-60));
    setEntries({phone, other});
    QVERIFY(open());
    QTest::mouseClick(m_screen->card(phone.id)->actionButton(QStringLiteral("trash-2")), Qt::LeftButton);
    // Deleting removes the recording from the audio folder as well; the other entry stays, in
    // memory and in the file.
    QVERIFY(!QFile::exists(audio));
    QCOMPARE(m_state->history().entries.size(), 1);
    QCOMPARE(History::load().entries.size(), 1);
    QCOMPARE(m_state->toast()->title, QStringLiteral("Deleted"));
    QCOMPARE(m_state->toast()->detail, QStringLiteral("From phone · 09:05"));
    QCOMPARE(m_state->toast()->tone, ToastTone::info);
    QVERIFY(!m_screen->card(phone.id));
}

void TestHistoryScreen::cardsShowTheirParts()
{
    // Cards are built before the list shows them: every part must show with them.
    const HistoryEntry done = made("Words the card must show", now);
    HistoryEntry failed = made("", now.addSecs(-60), HistoryEntry::Status::failed);
    failed.audioFile = keptAudio(failed.id);
    setEntries({done, failed});
    QVERIFY(open());
    QWidget* text = m_screen->card(done.id)->transcript();
    QVERIFY(text);
    // QTRY_VERIFY lets the event loop run until the part is visible with a height, failing only
    // after its timeout.
    QTRY_VERIFY(text->isVisible() && text->height() > 0);
    QWidget* box = m_screen->card(failed.id)->audioBox();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible() && box->height() > 0);
}

void TestHistoryScreen::retryReachesTheController()
{
    HistoryEntry failed = made("", now, HistoryEntry::Status::failed);
    failed.offline = true;
    failed.audioFile = keptAudio(failed.id);
    setEntries({failed});
    QList<QUuid> retried;
    // Actions are set before open(), which hands the screen the state's actions as they are then.
    AppActions actions;
    actions.retry = [&retried](const QUuid& id) { retried << id; };
    m_state->setActions(actions);
    QVERIFY(open());
    AudioBox* box = m_screen->card(failed.id)->audioBox();
    QVERIFY(box);
    QCOMPARE(box->look().title, QStringLiteral("No internet — not transcribed"));
    // Clicking Retry calls the action once, with this entry's id.
    QTest::mouseClick(box->button(), Qt::LeftButton);
    QCOMPARE(retried, QList<QUuid>{failed.id});

    m_state->setRetrying(failed.id, true);
    // Looked up again, as the box may be another widget after the state change.
    box = m_screen->card(failed.id)->audioBox();
    QCOMPARE(box->look().title, QStringLiteral("Transcribing again…"));
    QCOMPARE(box->look().icon, QStringLiteral("loader"));
    // While retrying the button is disabled and a spinner sits in the box.
    QVERIFY(!box->button()->isEnabled());
    QVERIFY(box->findChild<IconSpinner*>());

    // Done again: the text shows, whole, and the box goes.
    failed.status = HistoryEntry::Status::done;
    // Six copies of a long sentence, so the text wraps over several lines and the card must grow.
    failed.text = QStringLiteral("Back from the network, with words enough to take several lines of the card. ").repeated(6);
    m_state->updateHistory([&failed](History& history) { history.update(failed); });
    m_state->setRetrying(failed.id, false);
    // Lets pending layout run before any size is read.
    QCoreApplication::processEvents();
    EntryCard* card = m_screen->card(failed.id);
    QVERIFY(!card->audioBox());
    QCOMPARE(card->transcript()->toPlainText(), failed.text);
    // The card is as tall as it asks to be at its width, and the transcript at least as tall as
    // its text needs, so nothing is cut off.
    QCOMPARE(card->height(), card->heightForWidth(card->width()));
    QWidget* text = card->transcript();
    QVERIFY2(text->height() >= text->heightForWidth(text->width()),
             qPrintable(QStringLiteral("%1 high for %2").arg(text->height()).arg(text->heightForWidth(text->width()))));
}

void TestHistoryScreen::clearTakesTwoSteps()
{
    HistoryEntry a = made("keep me?", now);
    a.audioFile = keptAudio(a.id);
    // A discarded entry the list does not show, to check that Clear removes it too.
    HistoryEntry cancelled = made("", now, HistoryEntry::Status::discarded);
    setEntries({a, cancelled});
    QVERIFY(open());
    // A search and an open editor, both in place when the history is cleared.
    m_state->setSearch(QStringLiteral("keep"));
    QTest::mouseClick(m_screen->card(a.id)->actionButton(QStringLiteral("pencil")), Qt::LeftButton);
    SButton* clear = m_screen->clearButton();
    QCOMPARE(clear->text(), QStringLiteral("Clear"));
    // The first click only arms Clear: the label turns to Confirm in the danger style.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(clear->text(), QStringLiteral("Confirm"));
    QCOMPARE(clear->variant(), ButtonVariant::Danger);

    // A double click lands within 0.5 s and is ignored.
    m_clock->advance(300);
    // 300 ms after arming, this click leaves it armed and both entries in place.
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(m_screen->clearArmed());
    QCOMPARE(m_state->history().entries.size(), 2);

    // 800 ms after arming, the click confirms.
    m_clock->advance(500);
    QTest::mouseClick(clear, Qt::LeftButton);
    // Every entry goes, the hidden discarded one too, along with the kept recording, and the
    // editor closes.
    QVERIFY(m_state->history().entries.isEmpty());
    QVERIFY(!QFile::exists(Config::audioDirectory() + QStringLiteral("/") + *a.audioFile));
    QVERIFY(!m_screen->editingID());
    QCOMPARE(m_state->toast()->title, QStringLiteral("History cleared"));
    QCOMPARE(m_state->toast()->detail, QStringLiteral("You cannot undo this"));
    QCOMPARE(m_state->toast()->tone, ToastTone::info);
    // Disarmed again and disabled, since nothing is left to clear; the search text is left as
    // typed.
    QCOMPARE(clear->text(), QStringLiteral("Clear"));
    QVERIFY(!clear->isEnabled());
    QCOMPARE(m_state->search(), QStringLiteral("keep"));
}

void TestHistoryScreen::clearDisarmsByItself()
{
    setEntries({made("stays", now)});
    QVERIFY(open());
    QTest::mouseClick(m_screen->clearButton(), Qt::LeftButton);
    // Armed for 4 s of the fake clock: still armed at 3999 ms, disarmed at 4000 ms, with nothing
    // deleted.
    m_clock->advance(3999);
    QVERIFY(m_screen->clearArmed());
    m_clock->advance(1);
    QVERIFY(!m_screen->clearArmed());
    QCOMPARE(m_screen->clearButton()->text(), QStringLiteral("Clear"));
    QCOMPARE(m_state->history().entries.size(), 1);
}

void TestHistoryScreen::thousandEntriesBuildOnlyWhatIsNear()
{
    QList<HistoryEntry> entries;
    // As many entries as History holds, an hour apart and long enough to wrap, so the list is far
    // taller than the view.
    for (int i = 0; i < History::capacity; ++i)
        entries << made(QStringLiteral("Entry %1 with a transcript long enough to wrap onto a second line of the card "
                                       "at this width, and some more words to be sure of it.")
                            .arg(i),
                        now.addSecs(-i * 3600));
    setEntries(entries);
    QVERIFY(open());
    LazyList* list = m_screen->list();
    // At the top only rows near the view are built: the first card is, the last is not.
    QVERIFY2(list->builtCount() < 60, qPrintable(QString::number(list->builtCount())));
    QVERIFY(m_screen->card(entries.first().id));
    QVERIFY(!m_screen->card(entries.last().id));

    QScrollBar* bar = list->verticalScrollBar();
    // Scrolls one view's height at a time to the end, bounded so a scroll bar that never reaches
    // its maximum cannot loop for ever.
    for (int step = 0; step < 2000 && bar->value() < bar->maximum(); ++step)
        bar->setValue(bar->value() + list->viewport()->height());
    QCOMPARE(bar->value(), bar->maximum());
    EntryCard* last = m_screen->card(entries.last().id);
    QVERIFY(last);
    // The last card is built and lies inside the list's content widget, so the content height
    // leaves room for it.
    QVERIFY(last->geometry().bottom() <= list->widget()->height());
    // Rows left behind are released: the built count stays small and the first card is gone.
    QVERIFY2(list->builtCount() < 80, qPrintable(QString::number(list->builtCount())));
    QVERIFY(!m_screen->card(entries.first().id));
}

void TestHistoryScreen::rowsWithinReachComeAfterTheFrame()
{
    // What the view shows is built for its next frame; the rows a scroll
    // would bring in only once that frame is painted, so they do not delay it.
    int paints = 0;
    QList<std::pair<int, int>> built; // row, paints before it was built
    QList<int> widths;
    // The first callable builds a row and records how many paints came before it; the other two do
    // nothing and answer 80.
    LazyList list({[&](int row, QWidget* parent) {
                       built.append({row, paints});
                       return new MeasuredRow(widths, parent);
                   },
                   [](int, QWidget*) {}, [](int, int) { return 80; }});
    list.resize(600, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Counts paints of the list's content widget from here on, after the window was first exposed.
    EventCounter counter(QEvent::Paint, &paints);
    list.widget()->installEventFilter(&counter);
    QList<LazyList::Row> rows;
    for (int i = 0; i < 100; ++i)
        rows.append({QString::number(i), 0, {}});
    list.setRows(rows);
    // A view of 400 reaches rows 0 to 5 (the last at its edge); within reach
    // are those to 800 below it.
    QTRY_VERIFY(list.rowWidget(QStringLiteral("9")));
    // Row 20 lies beyond that reach, so it is not built.
    QVERIFY(!list.rowWidget(QStringLiteral("20")));
    // Rows 0 to 5 had to be built before the first paint, rows 6 and on only after at least one
    // paint.
    for (const auto& [row, paintsBefore] : built) {
        if (row <= 5)
            QCOMPARE(paintsBefore, 0);
        else
            QVERIFY2(paintsBefore > 0, qPrintable(QString::number(row)));
    }
}

// Keys of the entry cards in list order; day-title rows have other keys and are skipped.
QStringList TestHistoryScreen::shownKeys() const
{
    QStringList keys;
    for (const LazyList::Row& row : m_screen->list()->rows())
        if (row.key.startsWith(QLatin1String("entry:")))
            keys << row.key;
    return keys;
}

QStringList TestHistoryScreen::filteredKeys() const
{
    QStringList keys;
    // Trimmed as the screen trims it, so "café " filters like "café".
    const QString query = m_state->search().trimmed();
    for (const HistoryEntry& e : HistoryScreen::visible(m_state->history().entries, m_screen->showsDiscarded(), query))
        keys << QStringLiteral("entry:") + e.id.toString(QUuid::WithoutBraces);
    return keys;
}

void TestHistoryScreen::searchWhileTypingAndErasing()
{
    using S = HistoryEntry::Status;
    // The word at several places in a text, in capitals and with accents.
    const QStringList texts{"the invoice for the café", "INVOICES and voices", "a voice, then an invoice",
                            "nothing to see",           "Invóice twice: invoice", "voice"};
    QList<HistoryEntry> entries;
    // 48 entries cycling the six texts, each with its index so no two are alike, 7000 s apart so
    // they fall on several days; each entry whose index is 3 modulo 7 is discarded.
    for (int i = 0; i < 48; ++i)
        entries << made(texts.at(i % texts.size()) + QStringLiteral(" %1").arg(i), now.addSecs(-i * 7000),
                        i % 7 == 3 ? S::discarded : S::done);
    setEntries(entries);
    QVERIFY(open());

    // Letters typed at the end, at the front and in the middle, erased and
    // replaced: each key shows what the filter gives for that text.
    const QStringList typed{"v",     "vo",    "voi",  "nvoi", "invoi", "invoice", "invoic", "nvoic", "voic",
                            "voice", "vice",  "",     "cafe", "café ", "xyz",     "i",      "in",    "inv"};
    // After each key the listed cards must match the filter exactly.
    for (const QString& query : typed) {
        m_state->setSearch(query);
        QCOMPARE(shownKeys(), filteredKeys());
    }

    // History changes under a search, then the search is erased.
    m_state->setSearch(QStringLiteral("invoice"));
    // Under the "invoice" search the newest entry loses the word, the fifth is removed, and a new
    // matching entry is added at the top, one minute after now.
    m_state->updateHistory([](History& history) {
        history.entries[0].text = QStringLiteral("the bill");
        history.entries.removeAt(4);
        HistoryEntry fresh;
        fresh.text = QStringLiteral("one more INVOICE");
        fresh.date = now.addSecs(60);
        history.entries.prepend(fresh);
    });
    QCOMPARE(shownKeys(), filteredKeys());
    // The entry renamed "the bill" no longer matches, so its card has gone.
    QVERIFY(!shownKeys().contains(QStringLiteral("entry:") + entries.at(0).id.toString(QUuid::WithoutBraces)));
    for (const QString& query : QStringList{"invoic", "nvoi", "", "invoice"}) {
        m_state->setSearch(query);
        QCOMPARE(shownKeys(), filteredKeys());
    }

    // The cancelled entries come and go with the toggle, the search kept.
    QTest::mouseClick(m_screen->discardedButton(), Qt::LeftButton);
    QVERIFY(m_screen->showsDiscarded());
    QCOMPARE(shownKeys(), filteredKeys());
    m_state->setSearch(QStringLiteral("invoices"));
    QCOMPARE(shownKeys(), filteredKeys());
    QTest::mouseClick(m_screen->discardedButton(), Qt::LeftButton);
    QCOMPARE(shownKeys(), filteredKeys());
}

void TestHistoryScreen::builtRowsFollowTheWidth()
{
    QList<HistoryEntry> entries;
    // 200 entries whose text is one to four copies of a sentence, so the rows differ in height.
    for (int i = 0; i < 200; ++i)
        entries << made(QStringLiteral("Entry %1 ").arg(i)
                            + QStringLiteral("with words enough to wrap at a narrow width. ").repeated(1 + i % 4),
                        now.addSecs(-i * 3600));
    setEntries(entries);
    QVERIFY(open());
    LazyList* list = m_screen->list();
    QScrollBar* bar = list->verticalScrollBar();
    // Starts a third of the way down, so the built rows sit in the middle of the list.
    bar->setValue(bar->maximum() / 3);
    // Cards reach past their row by this outset on each side.
    const QMargins outset = EntryCard::outset();
    // Every built card sits where the list says its row is, as tall as it
    // is at the list's width, below the row before it.
    const auto check = [&] {
        int bottom = -1;
        int built = 0;
        for (int i = 0; i < list->rows().size(); ++i) {
            auto* card = qobject_cast<EntryCard*>(list->rowWidget(list->rows().at(i).key));
            if (!card)
                continue;
            ++built;
            const QRect row = list->rowRect(i);
            // A row must start below the previous row's bottom and be as tall as the card asks at
            // its width, less the outset's top and bottom.
            if (card->geometry().marginsRemoved(outset) != row || row.top() <= bottom
                || row.height() != card->heightForWidth(card->width()) - outset.top() - outset.bottom())
                return false;
            bottom = row.bottom();
        }
        // At least one card must be built, or the check proves nothing.
        return built > 0;
    };
    QVERIFY(check());
    // Narrower, wider and back, each followed by a search that narrows the list and one that
    // clears it.
    for (const int width : {520, 1300, 700}) {
        m_screen->resize(width, 700);
        QCoreApplication::processEvents();
        QVERIFY2(check(), qPrintable(QString::number(width)));
        m_state->setSearch(QStringLiteral("Entry 1"));
        QVERIFY2(check(), qPrintable(QString::number(width)));
        m_state->setSearch(QString());
        QVERIFY2(check(), qPrintable(QString::number(width)));
    }
}

void TestHistoryScreen::rowsAreMeasuredOnlyAtTheWidthTheyTake()
{
    // Measuring a long text is the dear part of building a row: before the
    // list has its width, nothing is measured at a width no row takes (a
    // scroll bar coming may still narrow them a little).
    QList<int> widths;
    // Each row reaches 3 px past its rect to the left and right, 2 above and 4 below.
    const QMargins outset(3, 2, 3, 4);
    LazyList list({[&widths](int, QWidget* parent) { return new MeasuredRow(widths, parent); }, [](int, QWidget*) {},
                   [](int, int) { return 80; }});
    // Padding of 40 left and right of the rows, and 20 at the bottom.
    list.setPadding(QMargins(40, 0, 40, 20));
    QList<LazyList::Row> rows;
    for (int i = 0; i < 100; ++i)
        rows.append({QString::number(i), 12, outset});
    // Rows are given before the list is sized or shown, so a list that built them at once would
    // measure them at a width they never take.
    list.setRows(rows);
    list.resize(600, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.builtCount() > 0);
    // The width a row's widget takes: its rect plus the side outsets, read once the list is shown
    // with any scroll bar in place.
    const int rowWidth = list.rowRect(0).width() + outset.left() + outset.right();
    QVERIFY(rowWidth > 400);
    // Each width measured must be at least that; a wider one is allowed, since a scroll bar
    // appearing later narrows the rows.
    for (const int width : widths)
        QVERIFY2(width >= rowWidth, qPrintable(QString::number(width)));
}

QTEST_MAIN(TestHistoryScreen)
#include "TestHistoryScreen.moc"
