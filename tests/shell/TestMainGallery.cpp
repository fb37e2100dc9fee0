/*
 * Builds the main window through the application's window factory in light and dark, grabs it as
 * an image, saves it into a gallery folder and checks each picture as it goes. Each row gets a
 * fresh data folder, config home, fake clock and AppState from init; fixture fills History with
 * entries in several states, open sets the theme before the window is built, and save writes the
 * image and then runs the checks on it. Those checks are that no stock-palette pixels show, that
 * the app background lies at two points on the right, and that every fully shown History card with
 * text shows ink where its words are. Further tests check that the smallest window's header fits,
 * that controls at the end of a settings row line up with the switches, and that a theme switched
 * on an open window gives the same pixels as a window opened in that theme.
 */
#include "GalleryFile.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "design/Theme.h"
#include "design/components/SButton.h"
#include "design/components/SIconButton.h"
#include "design/components/SInput.h"
#include "design/components/SSelect.h"
#include "design/components/SSwitch.h"
#include "design/Palette.h"
#include "design/ToolTipLook.h"
#include "screens/EditBox.h"
#include "screens/EntryCard.h"
#include "screens/HistoryScreen.h"
#include "screens/MainView.h"
#include "screens/SettingsOverlay.h"
#include "screens/TranscriptText.h"
#include "shell/MainWindow.h"
#include "shell/WindowFactory.h"

#include "FakeClock.h"
#include "InterfaceTable.h"
#include "TempDataDir.h"
#include "TextFit.h"
#include "ThemePixels.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The main window as the application assembles it, light and dark, saved
// under KESTO_GALLERY_DIR: History with entries in every state (also in
// Uzbek and Russian), the other screens, the settings on every tab, a toast,
// and an empty History. Every picture is checked: nothing in it shows Qt's
// stock palette, the screens lie on the theme's background, and a theme
// switched while the window is open looks as a fresh start in that theme.
class TestMainGallery final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void history_data();
    void history();
    void editing_data() { themes(); }
    void editing();
    void settingsOpen_data() { themes(); }
    void settingsOpen();
    void toast_data() { themes(); }
    void toast();
    void emptyHistory_data() { themes(); }
    void emptyHistory();
    void smallestWindow_data();
    void smallestWindow();
    void screens_data();
    void screens();
    void settingsTabs_data();
    void settingsTabs();
    void themeSwitch_data();
    void themeSwitch();

private:
    static void themes();
    void fixture();
    void open();
    void open(bool dark);
    // Usable only after open() has built the window.
    MainView* view() const { return m_window->view(); }
    QImage picture();
    void save(const QString& name);
    // Empty when every History card in sight that holds words shows them in
    // the picture; else which card does not.
    QString cardWithoutWords(const QImage& shown) const;

    // Where the pictures are written, set once for the whole run.
    QString m_folder;
    // These live for one test row: init makes them and cleanup resets them.
    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<MainWindow> m_window;
};

namespace {

// One fixed moment for the clock and for every fixture date, so the pictures do not depend on when
// the run happens.
const QDateTime now(QDate(2026, 3, 14), QTime(16, 40));

// Builds an entry field by field; app and bundle are nullopt when no app took the text, and
// latency is nullopt for the entries that did not finish.
HistoryEntry entry(const QString& text, const QDateTime& date, HistoryEntry::Status status, const QString& source,
                   std::optional<QString> app, std::optional<QString> bundle, double duration,
                   std::optional<double> latency)
{
    HistoryEntry e;
    e.text = text;
    e.date = date;
    e.status = status;
    e.source = source;
    e.appName = app;
    e.appBundleID = bundle;
    e.duration = duration;
    e.latency = latency;
    return e;
}

} // namespace

void TestMainGallery::initTestCase()
{
    // What the application sets up before its first window.
    Onest::registerFaces();
    // Installed before any window, as the application does.
    ToolTipLook::install();
    // The gallery folder variable, when set, names the folder; otherwise "gallery" under the
    // working directory.
    m_folder = qEnvironmentVariable("KESTO_GALLERY_DIR", QDir::currentPath() + QStringLiteral("/gallery"));
}

// The shared data function for the tests that only vary by theme: a dark column with a light row
// and a dark row.
void TestMainGallery::themes()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestMainGallery::init()
{
    m_data = std::make_unique<TempDataDir>();
    // The window keeps its frame here; every picture starts from the default.
    m_config = std::make_unique<QTemporaryDir>();
    // Exported before AppState and the window are built, so any path they take from
    // XDG_CONFIG_HOME falls inside this row's folder.
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    m_clock = std::make_unique<FakeClock>(now);
    m_state = std::make_unique<AppState>(*m_clock);
}

void TestMainGallery::cleanup()
{
    m_window.reset();
    m_state.reset();
    m_clock.reset();
    m_data.reset();
    m_config.reset();
    qunsetenv("XDG_CONFIG_HOME");
    // Theme is one instance for the whole process, so it goes back to light before the next row.
    Theme::instance().setMode(Theme::Mode::Light);
}

// Eight entries covering the card states shown: done, failed while retrying, failed offline, from
// the phone, failed with part of the text, discarded, long, and done with an error.
void TestMainGallery::fixture()
{
    using S = HistoryEntry::Status;
    const QDateTime today = now;
    const QDateTime yesterday = now.addDays(-1);
    QList<HistoryEntry> entries;
    entries << entry(QStringLiteral("Let's move the design review to Thursday at three, and please bring the printed "
                                    "mock-ups of the onboarding flow so we can mark them up together."),
                     today.addSecs(-600), S::done, "mac", QStringLiteral("Slack"), QStringLiteral("com.tinyspeck.slackmacgap"),
                     14, 1.4);
    // A failed entry with no text but an audio file; it is marked retrying by id once the history
    // holds it.
    HistoryEntry retrying = entry({}, today.addSecs(-1500), S::failed, "mac", QStringLiteral("Telegram"),
                                  QStringLiteral("org.telegram.desktop"), 21, std::nullopt);
    retrying.audioFile = QStringLiteral("a.m4a");
    entries << retrying;
    HistoryEntry offline = entry({}, today.addSecs(-2400), S::failed, "mac", QStringLiteral("Firefox"),
                                 QStringLiteral("firefox"), 48, std::nullopt);
    // Offline and with an audio file, so the card shows the offline failure rather than the plain
    // one.
    offline.offline = true;
    offline.audioFile = QStringLiteral("b.m4a");
    entries << offline;
    entries << entry(QStringLiteral("Salom! Ertaga soat oʻnda uchrashamiz, hujjatlarni olib keling. Привет, до завтра 👋🙂"),
                     today.addSecs(-3600), S::done, "phone", std::nullopt, std::nullopt, 65, 2.2);
    HistoryEntry failed = entry(QStringLiteral("The first half of this was heard before the"), today.addSecs(-5000), S::failed,
                                "mac", QStringLiteral("Code"), QStringLiteral("code"), 9, std::nullopt);
    failed.audioFile = QStringLiteral("c.m4a");
    entries << failed;
    HistoryEntry cancelled = entry({}, today.addSecs(-6000), S::discarded, "mac", std::nullopt, std::nullopt, 3, std::nullopt);
    cancelled.audioFile = QStringLiteral("d.m4a");
    entries << cancelled;
    QString longText;
    // Six copies of the sentence make the longest card; trimmed drops the final space.
    for (int i = 0; i < 6; ++i)
        longText += QStringLiteral("This is a long dictated paragraph that keeps going, with names like Kesto Viruz and "
                                   "numbers like 1,250 so that the card has to grow over several lines. ");
    entries << entry(longText.trimmed(), yesterday, S::done, "mac", QStringLiteral("Mail"), QStringLiteral("com.apple.mail"),
                     95, 3.1);
    // Typed in part: the rest was left on the clipboard, and the card says so.
    HistoryEntry partly = entry(QStringLiteral("Спасибо за встречу, отправлю заметки вечером."),
                                yesterday.addSecs(-7200), S::done, "mac", QStringLiteral("Google Chrome"),
                                QStringLiteral("google-chrome"), 6, 0.9);
    // The count 18 fills %n, so the sentence takes the plural form of the current language.
    partly.error = L10n::tr("Typing stopped after %n characters: another window came to the front. The rest is on "
                            "the clipboard.",
                            nullptr, 18);
    entries << partly;
    // Replaces the whole list, so the empty-History test, which skips fixture, really is empty.
    m_state->updateHistory([&entries](History& history) { history.entries = entries; });
    // Done after updateHistory, since it names an entry the history must already hold.
    m_state->setRetrying(retrying.id, true);
}

void TestMainGallery::open()
{
    // Reads the current row's dark column, so only tests whose data has that column may call it.
    QFETCH(bool, dark);
    open(dark);
}

void TestMainGallery::open(bool dark)
{
    // The theme is set before the window is built, so the picture is of a fresh start in that
    // theme.
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    m_window.reset(static_cast<MainWindow*>(WindowFactory::standard().mainWindow(*m_state)));
    m_window->resize(1200, 800);
    m_window->show();
    // Only painting is needed here, so exposed is enough; the keyboard is not used.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QImage TestMainGallery::picture()
{
    // Widgets waiting for deletion are removed and pending events run, so the grab shows the
    // settled window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return m_window->grab().toImage();
}

void TestMainGallery::save(const QString& name)
{
    const QImage shown = picture();
    const bool dark = Theme::instance().isDark();
    // The name gets -dark or -light from the theme in force, for example main-toast-dark.
    const QString file = GalleryFile::path(m_folder, QStringLiteral("%1-%2").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light")));
    QVERIFY2(shown.save(file), qPrintable(file));
    // Empty when no pixel shows Qt's stock palette; otherwise the message says what was found.
    const QString stock = ThemePixels::stockPaletteProblem(shown);
    QVERIFY2(stock.isEmpty(), qPrintable(name + QStringLiteral(": ") + stock));
    // With the settings open, only the palette check applies.
    if (m_state->settingsOpen())
        return;
    // In the top right corner of every screen, and right of its content
    // (clear of the scroll bar), lies the window's background.
    const QColor background = Palette::bgApp.color();
    const QSize size = m_window->size();
    // The two points for the 1200 × 800 window are (1196, 4) and (1176, 400).
    for (const QPoint at : {QPoint(size.width() - 4, 4), QPoint(size.width() - 24, size.height() / 2)}) {
        const QColor found = ThemePixels::at(shown, at);
        // Compared against the theme's bgApp colour, with the found colour and point in the
        // message.
        QVERIFY2(ThemePixels::same(found, background),
                 qPrintable(QStringLiteral("%1: %2 at %3,%4 instead of %5")
                                .arg(name, found.name())
                                .arg(at.x())
                                .arg(at.y())
                                .arg(background.name())));
    }
    const QString wordless = cardWithoutWords(shown);
    QVERIFY2(wordless.isEmpty(), qPrintable(name + QStringLiteral(": ") + wordless));
}

QString TestMainGallery::cardWithoutWords(const QImage& shown) const
{
    // Only the History screen holds cards; on any other screen there is nothing to check.
    auto* screen = qobject_cast<HistoryScreen*>(view()->screen());
    if (!screen)
        return {};
    // The list's rectangle in window coordinates, to tell whether a card lies wholly inside it.
    const QRect list(screen->list()->mapTo(m_window.get(), QPoint()), screen->list()->size());
    for (const HistoryEntry& e : m_state->history().entries) {
        EntryCard* card = screen->card(e.id);
        // Skipped: entries without text, cards not built or hidden, and cards whose transcript
        // does not show as text.
        if (e.text.isEmpty() || !card || !card->isVisible()
            || card->currentLook().transcript != EntryCard::Look::Transcript::text)
            continue;
        const QRect cardArea = QRect(card->mapTo(m_window.get(), QPoint()), card->size()).intersected(list);
        if (cardArea.height() < card->height())
            continue; // only partly in sight
        const QWidget* words = card->transcript();
        if (!words || !words->isVisible())
            return QStringLiteral("the card of \"%1\" shows no words").arg(e.text.left(30));
        // Ink: points that stand out from the card around the words.
        const QRect area(words->mapTo(m_window.get(), QPoint()), words->size());
        // The transcript's top-left pixel is taken as the paper the words are drawn on.
        const QColor paper = ThemePixels::at(shown, area.topLeft());
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                ink += ThemePixels::same(ThemePixels::at(shown, QPoint(x, y)), paper, 40) ? 0 : 1;
        }
        // At least one point in a hundred must be ink: a 400 × 60 area needs 240.
        if (ink * 100 < area.width() * area.height())
            return QStringLiteral("the words of \"%1\" do not show").arg(e.text.left(30));
    }
    return {};
}

void TestMainGallery::history_data()
{
    QTest::addColumn<bool>("dark");
    // The interface language of the row; the English rows save under the plain name.
    QTest::addColumn<QString>("language");
    QTest::newRow("light") << false << "en";
    QTest::newRow("dark") << true << "en";
    // The failed and cancelled cards' words are the longest in these two.
    QTest::newRow("uz-light") << false << "uz";
    QTest::newRow("ru-light") << false << "ru";
}

void TestMainGallery::history()
{
    QFETCH(QString, language);
    // The table for the language is kept loaded for the whole test.
    InterfaceTable table(language);
    QVERIFY(table.loaded());
    fixture();
    open();
    auto* screen = qobject_cast<HistoryScreen*>(view()->screen());
    QVERIFY(screen);
    // The discarded button is clicked before the picture, so the picture shows the screen after
    // that click.
    QTest::mouseClick(screen->discardedButton(), Qt::LeftButton);
    if (language == QStringLiteral("en")) {
        save(QStringLiteral("main-history"));
        return;
    }
    // Tall enough for every card, the cancelled one at the end included.
    m_window->resize(1200, 1500);
    save(QStringLiteral("main-history-") + language);
}

void TestMainGallery::editing()
{
    fixture();
    open();
    auto* screen = qobject_cast<HistoryScreen*>(view()->screen());
    const QUuid first = m_state->history().entries.first().id;
    // Editing opens on the newest entry, which is the first in the list.
    QTest::mouseClick(screen->card(first)->actionButton(QStringLiteral("pencil")), Qt::LeftButton);
    QVERIFY(screen->card(first)->editBox());
    save(QStringLiteral("main-history-editing"));
}

void TestMainGallery::settingsOpen()
{
    fixture();
    // Opened through the state before the window is built, so it starts with the panel open.
    m_state->setSettingsOpen(true);
    open();
    save(QStringLiteral("main-settings"));
}

void TestMainGallery::toast()
{
    fixture();
    open();
    // Shown on the already open window, over the History screen.
    m_state->showToast(QStringLiteral("Copied"), QStringLiteral("23 words · Slack"), ToastTone::success);
    save(QStringLiteral("main-toast"));
}

void TestMainGallery::emptyHistory()
{
    // No fixture: History starts with no entries.
    open();
    save(QStringLiteral("main-empty"));
}

void TestMainGallery::smallestWindow_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("language");
    // Each language in light only; dark is false in every row.
    for (const char* language : {"en", "ru", "uz"})
        QTest::addRow("%s", language) << false << QString::fromLatin1(language);
}

void TestMainGallery::smallestWindow()
{
    QFETCH(QString, language);
    InterfaceTable table(language);
    QVERIFY(table.loaded());
    fixture();
    open();
    m_window->resize(MainWindow::smallestSize);
    QCoreApplication::processEvents();
    // The window really takes its smallest size and is not held larger by its content.
    QCOMPARE(m_window->size(), MainWindow::smallestSize);
    save(QStringLiteral("main-history-smallest-") + language);
    // The header's texts fit whole; its stats line may take two lines.
    const QWidget* header = view()->screen()->findChild<QWidget*>(QStringLiteral("historyHeader"));
    QVERIFY(header);
    // Every text in the header that does not fit is listed, and the list must be empty.
    const QStringList cut = TextFit::problems(header);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TestMainGallery::screens_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Screen>("screen");
    // Three screens, each in light and dark.
    for (const auto& [screen, name] : {std::pair{Screen::notes, "notes"}, std::pair{Screen::vocabulary, "vocabulary"},
                                       std::pair{Screen::phone, "phone"}}) {
        QTest::addRow("%s-light", name) << false << screen;
        QTest::addRow("%s-dark", name) << true << screen;
    }
}

void TestMainGallery::screens()
{
    QFETCH(Screen, screen);
    fixture();
    const NoteFolder work{QUuid::createUuid(), QStringLiteral("Work")};
    Note note;
    note.folderID = work.id;
    note.title = QStringLiteral("Weekly sync");
    note.body = QStringLiteral("Agreed to ship the first-run wizard in two steps.");
    m_state->updateNotes([&](NotesStore& notes) {
        // Two folders, one of them with a Cyrillic name, and one note in the first.
        notes.folders = {work, NoteFolder{QUuid::createUuid(), QStringLiteral("Личное")}};
        notes.notes = {note};
    });
    VocabularyWord word;
    word.word = QStringLiteral("Kesto Viruz");
    // The vocabulary holds this single word.
    m_state->updateConfig([&word](Config& c) { c.vocabulary = {word}; });
    m_state->setScreen(screen);
    open();
    // Named by the screen's raw value, for example main-notes.
    save(QStringLiteral("main-") + rawValue(screen));
}

void TestMainGallery::settingsTabs_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<SettingsTab>("tab");
    // Five settings tabs, each in light and dark.
    for (const auto& [tab, name] : {std::pair{SettingsTab::general, "general"}, std::pair{SettingsTab::shortcuts, "shortcuts"},
                                    std::pair{SettingsTab::ai, "ai"}, std::pair{SettingsTab::microphone, "microphone"},
                                    std::pair{SettingsTab::advanced, "advanced"}}) {
        QTest::addRow("%s-light", name) << false << tab;
        QTest::addRow("%s-dark", name) << true << tab;
    }
}

void TestMainGallery::settingsTabs()
{
    QFETCH(SettingsTab, tab);
    fixture();
    m_state->setSettingsTab(tab);
    m_state->setSettingsOpen(true);
    open();
    save(QStringLiteral("main-settings-") + rawValue(tab));

    // Buttons, fields and selects at the end of a row reach the column's
    // edge as the switches do, not a shadow's width short of it.
    const QWidget* panel = view()->settingsOverlay()->panel();
    // The right side of a widget as an x in panel coordinates.
    auto rightEdge = [panel](const QWidget* w) { return w->mapTo(panel, QPoint(w->width(), 0)).x(); };
    std::optional<int> edge;
    // The column's edge is the rightmost right side of any switch shown.
    for (const SSwitch* toggle : panel->findChildren<SSwitch*>()) {
        if (toggle->isVisibleTo(panel))
            edge = std::max(edge.value_or(0), rightEdge(toggle));
    }
    // A tab without switches has no edge to compare with, so it ends here.
    if (!edge)
        return;
    // What shows of each: its box, not the room kept for a shadow or a ring.
    QList<std::pair<const QWidget*, QRectF>> controls;
    // Only buttons, selects and inputs are compared, each by its drawn box rather than its whole
    // widget.
    for (const QWidget* w : panel->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(panel))
            continue;
        if (const auto* button = qobject_cast<const SButton*>(w))
            controls.append({w, button->boxRect()});
        else if (const auto* select = qobject_cast<const SSelect*>(w))
            controls.append({w, select->fieldRect()});
        else if (const auto* input = qobject_cast<const SInput*>(w))
            controls.append({w, input->boxRect()});
    }
    for (const auto& [control, box] : controls) {
        // The box's right side, rounded, mapped into the panel.
        const int right = control->mapTo(panel, QPoint(qRound(box.right()), 0)).x();
        // Exactly on the edge, or more than 8 away and so not at the end of a row: with the edge
        // at 600, 600 and 500 pass and 594 fails.
        QVERIFY2(right == *edge || std::abs(right - *edge) > 8,
                 qPrintable(QStringLiteral("%1 (%2) ends at %3, the switches at %4")
                                .arg(control->objectName(), QString::fromLatin1(control->metaObject()->className()))
                                .arg(right)
                                .arg(*edge)));
    }
}

void TestMainGallery::themeSwitch_data()
{
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<bool>("settings");
    // Four screens with settings closed, and History with settings open.
    QTest::newRow("history") << Screen::history << false;
    QTest::newRow("notes") << Screen::notes << false;
    QTest::newRow("vocabulary") << Screen::vocabulary << false;
    QTest::newRow("phone") << Screen::phone << false;
    QTest::newRow("settings") << Screen::history << true;
}

void TestMainGallery::themeSwitch()
{
    QFETCH(Screen, screen);
    QFETCH(bool, settings);
    fixture();
    m_state->setScreen(screen);
    m_state->setSettingsOpen(settings);
    // Notes opens on a new note stamped with the minute it was made in: two
    // windows opened across a minute's turn would differ by their clocks.
    auto pinNoteTimes = [this] {
        m_state->updateNotes([](NotesStore& notes) {
            for (Note& note : notes.notes)
                note.created = note.updated = now;
        });
    };
    // Both directions: open light and switch to dark, then open dark and switch to light.
    for (const bool toDark : {true, false}) {
        // Opening replaces the previous window, so each picture comes from a window built once.
        open(!toDark);
        pinNoteTimes();
        // Switched on the open window, with no new window built.
        Theme::instance().setMode(toDark ? Theme::Mode::Dark : Theme::Mode::Light);
        const QImage switched = picture();
        open(toDark);
        pinNoteTimes();
        // The same screen opened fresh in the target theme, to compare against.
        const QImage fresh = picture();
        // The count of pixels that differ between the two pictures.
        const int differing = ThemePixels::differing(switched, fresh);
        // Only when they differ are both pictures saved, under the row's data tag, so the
        // difference can be seen.
        if (differing > 0) {
            switched.save(GalleryFile::path(m_folder, QStringLiteral("switch-%1-switched").arg(QTest::currentDataTag())));
            fresh.save(GalleryFile::path(m_folder, QStringLiteral("switch-%1-fresh").arg(QTest::currentDataTag())));
        }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ after switching to %2")
                                                .arg(differing)
                                                .arg(toDark ? QStringLiteral("dark") : QStringLiteral("light"))));
    }
}

// Builds the application object and runs every test slot of this class.
QTEST_MAIN(TestMainGallery)
#include "TestMainGallery.moc"
