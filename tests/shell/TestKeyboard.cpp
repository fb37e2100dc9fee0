/*
 * Drives the main window, and the update window on its own, by key presses alone, and checks where
 * the focus lands and what the state holds afterwards. Each test row gets fresh state from init: a
 * temporary data folder, a temporary config home exported as XDG_CONFIG_HOME, a fake clock, and an
 * AppState seeded with three finished History entries and three vocabulary words. cleanup tears
 * these down, window first. Every key goes through press, which sends it where a real key would go
 * and then drains the event queue, and tabTo and tabStops walk the Tab chain on top of it. The
 * data-driven tests feed screens, settings tabs, key sequences and update stages into the same few
 * checks.
 */
#include "core/AppState.h"
#include "design/Onest.h"
#include "design/components/Alert.h"
#include "design/components/FocusChain.h"
#include "design/components/FocusRing.h"
#include "design/components/SButton.h"
#include "design/components/SIconButton.h"
#include "design/components/SInput.h"
#include "design/components/SSegmented.h"
#include "screens/EditBox.h"
#include "screens/EntryCard.h"
#include "screens/MainView.h"
#include "screens/Sidebar.h"
#include "screens/TranscriptText.h"
#include "shell/MainWindow.h"
#include "shell/UpdateWindow.h"
#include "shell/WindowFactory.h"

#include "FakeClock.h"
#include "TempDataDir.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// The main window used by keys alone, as they reach the focused widget: the
// settings panel and an alert hold the keyboard, segmented controls are
// reached and changed, Tab leaves a note's title, Escape cancels, Return
// presses the update window's default button, and a deletion by keys keeps
// the place in the list.
class TestKeyboard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void settingsPanelHoldsTheKeyboard();
    void tabFollowsTheLayout_data();
    void tabFollowsTheLayout();
    void everyTabStopShowsARing_data();
    void everyTabStopShowsARing();
    void alertHoldsTheWindow_data();
    void alertHoldsTheWindow();
    void segmentedControlByKeys_data();
    void segmentedControlByKeys();
    void tabLeavesANoteTitleForItsBody();
    void escapeCancels_data();
    void escapeCancels();
    void updateWindowEscape_data();
    void updateWindowEscape();
    void updateWindowReturn_data();
    void updateWindowReturn();
    void keyboardDeleteKeepsThePlace_data();
    void keyboardDeleteKeepsThePlace();

private:
    void open();
    // A key as the user presses it: to the focused widget, else the window.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Tab until target has the focus; false when it never comes.
    bool tabTo(QWidget* target, int most = 80);
    // Searches all the window's descendants by object name and type, so it needs open() to have
    // built the window; it gives null when no child of type T bears that name.
    template <class T = QWidget>
    T* find(const QString& name) const
    {
        return m_window->findChild<T*>(name);
    }
    QList<EntryCard*> cards() const;
    // Opens the window on screen, with the settings open on a tab (-1: closed).
    void openOn(Screen screen, int settings);
    // The widgets Tab stops on, in order, once round from where the focus is.
    QList<QWidget*> tabStops(int most = 120);

    // Each of these lives for one test row: init makes them and cleanup resets them.
    std::unique_ptr<TempDataDir> m_data;
    // Its path is exported as XDG_CONFIG_HOME, so whatever a row writes there starts from an empty
    // folder in the next row.
    std::unique_ptr<QTemporaryDir> m_config;
    // Set to a fixed moment, so the seeded entries' dates and anything the window stamps are the
    // same on every run.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<MainWindow> m_window;
    // The seeded entries' ids in list order, newest first: entry i is i + 1 minutes older than the
    // clock.
    QList<QUuid> m_entries;
};

void TestKeyboard::initTestCase()
{
    // Runs once, ahead of any window the tests build.
    Onest::registerFaces();
}

void TestKeyboard::init()
{
    m_data = std::make_unique<TempDataDir>();
    m_config = std::make_unique<QTemporaryDir>();
    // Exported before AppState and the window are built, so any path they take from
    // XDG_CONFIG_HOME falls inside this row's folder.
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 14), QTime(16, 40)));
    m_state = std::make_unique<AppState>(*m_clock);
    QList<HistoryEntry> entries;
    m_entries.clear();
    // Three entries, "Entry number 1" to "Entry number 3", dated 60, 120 and 180 seconds before
    // the clock; the deletion test later reads m_entries by these positions.
    for (int i = 0; i < 3; ++i) {
        HistoryEntry e;
        e.text = QStringLiteral("Entry number %1").arg(i + 1);
        e.date = m_clock->now().addSecs(-60 * (i + 1));
        e.status = HistoryEntry::Status::done;
        e.source = QStringLiteral("mac");
        e.duration = 3;
        entries << e;
        m_entries << e.id;
    }
    // Replaces the whole list, so each row starts with exactly these three entries.
    m_state->updateHistory([&entries](History& history) { history.entries = entries; });
    // Three words give the vocabulary screen three rows, as History has three cards.
    m_state->updateConfig([](Config& c) {
        for (const QString& word : {QStringLiteral("alpha"), QStringLiteral("bravo"), QStringLiteral("charlie")})
            c.vocabulary.append(VocabularyWord{QUuid::createUuid(), word, QString()});
    });
}

void TestKeyboard::cleanup()
{
    // The window was made from *m_state and the state from *m_clock, so each goes before what it
    // was built on.
    m_window.reset();
    m_state.reset();
    m_clock.reset();
    m_data.reset();
    m_config.reset();
    // Unset so a later case does not inherit this row's folder, which is gone by now.
    qunsetenv("XDG_CONFIG_HOME");
}

void TestKeyboard::open()
{
    // The factory builds the window the application uses; the pointer is taken as a MainWindow and
    // owned from here on.
    m_window.reset(static_cast<MainWindow*>(WindowFactory::standard().mainWindow(*m_state)));
    // A fixed size keeps the layout, and with it the Tab order and row positions, the same on
    // every run.
    m_window->resize(1100, 760);
    m_window->show();
    // Keys reach widgets only once the window is active, so every test after open() relies on this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestKeyboard::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The focused widget first, as the keyboard would deliver it.
    QWidget* to = QApplication::focusWidget();
    if (!to)
        to = QApplication::activeWindow();
    // With no focus and no active window, the first visible top-level widget takes the key.
    if (!to) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        auto shown = std::find_if(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
        to = shown == windows.end() ? nullptr : *shown;
    }
    QVERIFY(to);
    QTest::keyClick(to, key, modifiers);
    // Lets focus moves and posted state changes take effect before the caller checks them.
    QCoreApplication::processEvents();
}

bool TestKeyboard::tabTo(QWidget* target, int most)
{
    // Stops as soon as the target has the focus, so a target that already has it costs no key;
    // gives up after most presses, 80 by default.
    for (int i = 0; i < most && QApplication::focusWidget() != target; ++i)
        press(Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

QList<EntryCard*> TestKeyboard::cards() const
{
    // Every visible EntryCard named entryCard, sorted by y so index 0 is the card shown highest,
    // as the list reads on screen.
    QList<EntryCard*> list = m_window->findChildren<EntryCard*>(QStringLiteral("entryCard"));
    list.erase(std::remove_if(list.begin(), list.end(), [](EntryCard* c) { return !c->isVisible(); }), list.end());
    std::sort(list.begin(), list.end(), [](EntryCard* a, EntryCard* b) { return a->y() < b->y(); });
    return list;
}

void TestKeyboard::settingsPanelHoldsTheKeyboard()
{
    open();
    // A field behind had the focus when the settings opened.
    m_window->view()->sidebar()->search()->lineEdit()->setFocus(Qt::MouseFocusReason);
    // The state change comes first; processing events lets the view build the overlay from it.
    m_state->setSettingsOpen(true);
    QCoreApplication::processEvents();
    // Building the panel may leave the offscreen window inactive.
    QApplication::setActiveWindow(m_window.get());
    QWidget* overlay = m_window->view()->settingsOverlay();
    QVERIFY(overlay);
    QWidget* content = m_window->view()->content();
    // Opening alone must already have moved the keyboard out of the content behind the overlay.
    QVERIFY(!content->isAncestorOf(QApplication::focusWidget()));

    // Round and round the panel both ways, Space on every stop: nothing
    // behind it is ever focused or changed.
    QSet<QWidget*> visited;
    // Forward with Tab, then back with Shift+Tab, 60 presses each: 120 stops, each of which must
    // lie inside the overlay.
    for (const Qt::KeyboardModifiers direction : {Qt::NoModifier, Qt::ShiftModifier}) {
        for (int i = 0; i < 60; ++i) {
            press(Qt::Key_Tab, direction);
            QWidget* focus = QApplication::focusWidget();
            // On failure the message names the press and the widget it reached, or "nothing".
            QVERIFY2(focus && overlay->isAncestorOf(focus),
                     qPrintable(QStringLiteral("Tab %1 reached %2").arg(i + 1).arg(focus ? focus->objectName() : QStringLiteral("nothing"))));
            visited << focus;
            // The segmented and switch controls, not buttons that leave.
            if (focus->objectName() != QLatin1String("closeSettings") && qobject_cast<SSegmented*>(focus))
                press(Qt::Key_Space);
        }
    }
    // More than five different stops, so the walk went round a panel of controls and did not sit
    // on one widget.
    QVERIFY(visited.size() > 5);
    // Space pressed on every segmented stop left History, the screen and the open panel as they
    // were.
    QCOMPARE(m_state->history().entries.size(), 3);
    QCOMPARE(m_state->screen(), Screen::history);
    QVERIFY(m_state->settingsOpen());

    // Closed, the keyboard is back on the window, not on a control of the
    // closed panel.
    press(Qt::Key_Escape);
    // Escape closed the panel through the state, not only on screen.
    QVERIFY(!m_state->settingsOpen());
    QVERIFY(!overlay->isAncestorOf(QApplication::focusWidget()));
}

void TestKeyboard::openOn(Screen screen, int settings)
{
    // Set before open(), so the window is built on that screen rather than switching to it.
    m_state->setScreen(screen);
    // A negative settings value, -1 in the data tables, leaves the settings closed.
    if (settings >= 0) {
        // The data tables carry the tab as an int; it is cast back to SettingsTab here.
        m_state->setSettingsTab(SettingsTab(settings));
        m_state->setSettingsOpen(true);
    }
    open();
    // As in settingsPanelHoldsTheKeyboard, the window is made active by hand so that Tab reaches
    // it.
    QApplication::setActiveWindow(m_window.get());
}

QList<QWidget*> TestKeyboard::tabStops(int most)
{
    QList<QWidget*> stops;
    // Ends at the first stop met twice or when nothing has the focus: stops A, B, C, then A again
    // gives A, B, C. At most 120 presses.
    for (int i = 0; i < most; ++i) {
        // Out of an editor that keeps Tab for its text with Ctrl+Tab.
        const bool keepsTab = FocusChain::keepsTab(QApplication::focusWidget());
        // Plain Tab otherwise.
        press(Qt::Key_Tab, keepsTab ? Qt::ControlModifier : Qt::NoModifier);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || stops.contains(focus))
            break;
        stops << focus;
    }
    return stops;
}

void TestKeyboard::tabFollowsTheLayout_data()
{
    // Screens and tabs travel as ints and are cast back in openOn.
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("settings"); // -1: closed
    // Object name of the part of the window whose stops are compared; stops outside it are
    // ignored.
    QTest::addColumn<QString>("scope");
    // The expected names, in Tab order, starting from the part's first stop.
    QTest::addColumn<QStringList>("order");
    // The column on the left, then the open note: its buttons above its text.
    QTest::newRow("Notes") << int(Screen::notes) << -1 << QStringLiteral("screen-notes")
                           << QStringList{QStringLiteral("newNoteButton"), QStringLiteral("notesSearch"),
                                          QStringLiteral("addFolderButton"), QStringLiteral("allNotesRow"),
                                          QStringLiteral("folderRow"), QStringLiteral("noteRow"),
                                          QStringLiteral("dictationButton"), QStringLiteral("deleteNoteButton"),
                                          QStringLiteral("noteTitle"), QStringLiteral("noteBody")};
    // The languages row lies between the model and the switches.
    QTest::newRow("settings: AI") << int(Screen::history) << int(SettingsTab::ai) << QStringLiteral("settingsScroll")
                                  << QStringList{QStringLiteral("apiKey"), QStringLiteral("showKey"),
                                                 QStringLiteral("keyPageLink"), QStringLiteral("model"),
                                                 QStringLiteral("chip-uz-UZ"), QStringLiteral("chip-ru-RU"),
                                                 QStringLiteral("chip-en-US"), QStringLiteral("addLanguage"),
                                                 QStringLiteral("removeFillers"), QStringLiteral("punctuation"),
                                                 QStringLiteral("resolveCorrections")};
}

void TestKeyboard::tabFollowsTheLayout()
{
    QFETCH(int, screen);
    QFETCH(int, settings);
    QFETCH(QString, scope);
    QFETCH(QStringList, order);
    openOn(Screen(screen), settings);
    // The part is looked up after openOn, so the window and any open settings are already built.
    auto* part = find(scope);
    QVERIFY(part);
    // The stops in part by the name of the nearest named widget, rows of a
    // kind once, from the first one expected.
    QStringList names;
    for (QWidget* stop : tabStops()) {
        // Stops outside the part, such as the sidebar for a settings tab, are dropped.
        if (!part->isAncestorOf(stop))
            continue;
        // A nameless inner widget, such as a field inside a named input, counts as its nearest
        // named ancestor.
        QWidget* named = stop;
        while (named->objectName().isEmpty() && named->parentWidget())
            named = named->parentWidget();
        // Only consecutive repeats collapse: several noteRow stops in a row give one name, but a
        // name that comes back after another is listed again.
        if (names.isEmpty() || names.last() != named->objectName())
            names << named->objectName();
    }
    // tabStops begins wherever the focus was, so the list is turned to begin at the first expected
    // name: names [noteTitle, noteBody, newNoteButton, …] with first = 2 become [newNoteButton, …,
    // noteTitle, noteBody].
    const qsizetype first = names.indexOf(order.first());
    // On failure the message lists every name found.
    QVERIFY2(first >= 0, qPrintable(names.join(u' ')));
    names = names.mid(first) + names.mid(0, first);
    // Exact equality, so a stop that is missing, extra or out of place fails.
    QCOMPARE(names, order);
}

void TestKeyboard::everyTabStopShowsARing_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("settings"); // -1: closed
    // The four screens with the settings closed.
    QTest::newRow("History") << int(Screen::history) << -1;
    QTest::newRow("Notes") << int(Screen::notes) << -1;
    QTest::newRow("Vocabulary") << int(Screen::vocabulary) << -1;
    QTest::newRow("Phone") << int(Screen::phone) << -1;
    // Then each settings tab, opened over History, named by its raw value.
    for (const SettingsTab tab : {SettingsTab::general, SettingsTab::shortcuts, SettingsTab::ai, SettingsTab::microphone,
                                  SettingsTab::advanced})
        QTest::addRow("settings: %s", qPrintable(rawValue(tab))) << int(Screen::history) << int(tab);
}

void TestKeyboard::everyTabStopShowsARing()
{
    QFETCH(int, screen);
    QFETCH(int, settings);
    openOn(Screen(screen), settings);
    const QList<QWidget*> stops = tabStops();
    // More than two stops, so an empty or stuck walk cannot pass.
    QVERIFY(stops.size() > 2);
    for (QWidget* stop : stops) {
        // A page-like editor shows the focus by its caret.
        auto* text = qobject_cast<QTextEdit*>(stop);
        if (text && !text->isReadOnly())
            continue;
        // The focus is given directly with the Tab reason, so each stop is checked in turn,
        // whatever the walk left focused.
        stop->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // A ring of the window's, shown, around the stop's middle.
        const QPoint middle = stop->mapToGlobal(stop->rect().center());
        // Any FocusRing among the window's descendants counts, provided it is shown and covers the
        // middle.
        const QList<FocusRing*> rings = m_window->findChildren<FocusRing*>();
        const bool ringed = std::any_of(rings.begin(), rings.end(), [&middle](FocusRing* ring) {
            return ring->isVisible() && QRect(ring->mapToGlobal(QPoint(0, 0)), ring->size()).contains(middle);
        });
        // On failure the message gives the stop's name and class.
        QVERIFY2(ringed, qPrintable(QStringLiteral("no ring on %1 (%2)").arg(stop->objectName(),
                                                                           QString::fromLatin1(stop->metaObject()->className()))));
    }
}

void TestKeyboard::alertHoldsTheWindow_data()
{
    // The keys pressed in order after the alert opens.
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<int>("answer"); // -2: still open
    // Builds a QKeyCombination from a key and optional modifiers.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { return QKeyCombination(m, k); };
    // The window's shortcuts must not act behind the alert, so these rows expect no answer at all.
    QTest::newRow("Ctrl+,") << QList{key(Qt::Key_Comma, Qt::ControlModifier)} << -2;
    QTest::newRow("Ctrl+K, typing") << QList{key(Qt::Key_K, Qt::ControlModifier), key(Qt::Key_A)} << -2;
    QTest::newRow("Ctrl+, Escape") << QList{key(Qt::Key_Comma, Qt::ControlModifier), key(Qt::Key_Escape)} << 0;
    // Tab goes round the alert's buttons.
    QTest::newRow("Ctrl+, Tab x3, Space") << QList{key(Qt::Key_Comma, Qt::ControlModifier), key(Qt::Key_Tab), key(Qt::Key_Tab),
                                                   key(Qt::Key_Tab), key(Qt::Key_Space)}
                                          << 1;
    QTest::newRow("Ctrl+K, Tab x2, Return")
        << QList{key(Qt::Key_K, Qt::ControlModifier), key(Qt::Key_Tab), key(Qt::Key_Tab), key(Qt::Key_Return)} << 0;
}

void TestKeyboard::alertHoldsTheWindow()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(int, answer);
    open();
    auto* search = find<SInput>(QStringLiteral("search"));
    QVERIFY(search);
    // Parented to the main window; Cancel is added first and so answers 0, Delete answers 1.
    auto* alert = new Alert(m_window.get(), QStringLiteral("Delete?"), QString());
    alert->addButton(QStringLiteral("Cancel"), ButtonVariant::Secondary, true);
    alert->addButton(QStringLiteral("Delete"), ButtonVariant::Danger);
    QList<int> answers;
    // Every answer is collected, so a second finished signal would show as a second element and
    // fail the comparison.
    connect(alert, &Alert::finished, this, [&answers](int a) { answers << a; });
    alert->open();

    // Each key goes through press, to whatever holds the focus at that moment.
    for (const QKeyCombination& k : keys)
        press(k.key(), k.keyboardModifiers());
    // -2 stands for no answer at all, an empty list; otherwise exactly one answer.
    QCOMPARE(answers, answer == -2 ? QList<int>() : QList<int>{answer});
    // Whatever the keys were, the window behind kept its state: settings closed, History shown,
    // window up and not minimized.
    QVERIFY(!m_state->settingsOpen());
    QCOMPARE(m_state->screen(), Screen::history);
    QVERIFY(m_window->isVisible() && !m_window->isMinimized());
    // Rows that answered the alert end here; the rest go on with the alert still open.
    if (answer != -2)
        return;
    // The keyboard stays on the alert, whoever asks for it elsewhere, and
    // Escape answers it from there.
    QVERIFY(alert->isAncestorOf(QApplication::focusWidget()));
    // A request with the mouse reason, as a click on the search field would make.
    search->lineEdit()->setFocus(Qt::MouseFocusReason);
    QVERIFY(alert->isAncestorOf(QApplication::focusWidget()));
    // Escape from there answers with Cancel's 0.
    press(Qt::Key_Escape);
    QCOMPARE(answers, QList<int>{0});
}

void TestKeyboard::segmentedControlByKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("place"); // 0: vocabulary screen, 1: settings general, 2: settings shortcuts
    QTest::newRow("Dictionary / Snippets") << QStringLiteral("vocabularyTabs") << 0;
    QTest::newRow("theme") << QStringLiteral("theme") << 1;
    QTest::newRow("hold / press once") << QStringLiteral("mode") << 2;
}

void TestKeyboard::segmentedControlByKeys()
{
    QFETCH(QString, name);
    QFETCH(int, place);
    // Only the vocabulary screen is chosen before open(); the settings places open the panel after
    // it.
    if (place == 0)
        m_state->setScreen(Screen::vocabulary);
    open();
    if (place > 0) {
        m_state->setSettingsTab(place == 1 ? SettingsTab::general : SettingsTab::shortcuts);
        m_state->setSettingsOpen(true);
        QCoreApplication::processEvents();
        // Opening the panel may leave the window inactive, so it is made active again before
        // tabbing.
        QApplication::setActiveWindow(m_window.get());
    }
    auto* control = find<SSegmented>(name);
    QVERIFY(control);
    QVERIFY2(tabTo(control), "Tab never reaches the control");
    // The control reached by Tab shows its focus ring.
    QVERIFY(control->hasFocusRing());

    // What the control stands for, read where it takes effect.
    auto value = [&]() -> QVariant {
        if (name == QLatin1String("theme"))
            return rawValue(m_state->config().theme);
        if (name == QLatin1String("mode"))
            return rawValue(m_state->config().hotkeyMode);
        return find<SSegmented>(name)->selection();
    };
    // Copied once; the options are not expected to change while the keys are pressed.
    const ChoiceOptions options = control->options();
    // -1 when no option holds the value, which then fails the comparison.
    const auto indexOf = [&options](const QVariant& v) {
        for (int i = 0; i < options.size(); ++i)
            if (options.at(i).value == v)
                return i;
        return -1;
    };
    const int last = int(options.size()) - 1;
    // At least two options, or the Right step could not be told from staying put.
    QVERIFY(last >= 1);
    // Like a radio group: Home and End go to the ends, the arrows step and
    // stop there.
    press(Qt::Key_Home);
    QCOMPARE(indexOf(value()), 0);
    press(Qt::Key_Left);
    QCOMPARE(indexOf(value()), 0);
    press(Qt::Key_Right);
    QCOMPARE(indexOf(value()), 1);
    press(Qt::Key_End);
    QCOMPARE(indexOf(value()), last);
    press(Qt::Key_Right);
    QCOMPARE(indexOf(value()), last);
    press(Qt::Key_Left);
    QCOMPARE(indexOf(value()), last - 1);
    // The arrows change the value but keep the keyboard on the control.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(control));
}

void TestKeyboard::tabLeavesANoteTitleForItsBody()
{
    m_state->setScreen(Screen::notes);
    open();
    // The note is made by a click, so the focus on the title comes from the screen, not from the
    // test.
    auto* create = find(QStringLiteral("createNoteButton"));
    QVERIFY(create);
    QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
    // The editor appears only after events are processed, hence the retrying check.
    QTRY_VERIFY(find<QTextEdit>(QStringLiteral("noteTitle")));
    auto* title = find<QTextEdit>(QStringLiteral("noteTitle"));
    auto* body = find<QTextEdit>(QStringLiteral("noteBody"));
    // A new note's title takes the focus by itself.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(title));
    // Typed straight into the title, independent of where press would send the keys.
    QTest::keyClicks(title, QStringLiteral("Plan"));
    // Tab moves on to the body instead of typing into the title.
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(body));
    QCOMPARE(title->toPlainText(), QStringLiteral("Plan"));

    // The body keeps Tab for its text; Ctrl+Shift+Tab goes back to the title.
    press(Qt::Key_Tab);
    // The body took the tab as text: it now holds one tab character and nothing else.
    QCOMPARE(body->toPlainText(), QStringLiteral("\t"));
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(title));
    // Shift+Tab alone leaves the title for the stop before it, and the title's text is still only
    // what was typed.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(QApplication::focusWidget() != title);
    QCOMPARE(title->toPlainText(), QStringLiteral("Plan"));
}

void TestKeyboard::escapeCancels_data()
{
    QTest::addColumn<QString>("place");
    // The three places where Escape is expected to undo rather than close the window.
    QTest::newRow("a card's edit box") << QStringLiteral("edit");
    QTest::newRow("an armed Confirm on Clear") << QStringLiteral("clear");
    QTest::newRow("the sidebar search") << QStringLiteral("search");
}

void TestKeyboard::escapeCancels()
{
    QFETCH(QString, place);
    open();
    if (place == QLatin1String("edit")) {
        // From the text, and from Cancel after Tab.
        for (const int tabs : {0, 1}) {
            QList<EntryCard*> list = cards();
            QVERIFY(!list.isEmpty());
            // The card's pencil action is reached by Tab and pressed with Space, as a keyboard
            // user would.
            auto* edit = list.first()->actionButton(QStringLiteral("pencil"));
            QVERIFY(tabTo(edit));
            press(Qt::Key_Space);
            // The card is read again, since editing may have changed which widgets it holds.
            EditBox* box = cards().first()->editBox();
            QVERIFY(box);
            // Opening the edit box moves the keyboard into its editor.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box->editor()));
            QTest::keyClicks(box->editor(), QStringLiteral(" changed"));
            // Tab goes on to Cancel, and no tab is typed.
            for (int i = 0; i < tabs; ++i)
                press(Qt::Key_Tab);
            if (tabs)
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(cards().first()->cancelButton()));
            // Neither the typing nor the Tab put a tab character into the text.
            QVERIFY(!box->text().contains(u'\t'));
            press(Qt::Key_Escape);
            // Escape closed the edit box, and the saved text is still the seeded one, without "
            // changed".
            QVERIFY(!cards().first()->editBox());
            QCOMPARE(m_state->history().entries.first().text, QStringLiteral("Entry number 1"));
        }
    } else if (place == QLatin1String("clear")) {
        auto* clear = find(QStringLiteral("clearButton"));
        QVERIFY(tabTo(clear));
        press(Qt::Key_Space);
        // The first Space arms the button, which then reads Confirm; it is looked up again by
        // name.
        QCOMPARE(find<QWidget>(QStringLiteral("clearButton"))->property("text").toString(), QStringLiteral("Confirm"));
        // Escape disarms it, so the next Space must arm it again rather than confirm.
        press(Qt::Key_Escape);
        m_clock->advance(1500);
        press(Qt::Key_Space);
        // The Space armed it again, and cleared nothing.
        QCOMPARE(m_state->history().entries.size(), 3);
    } else {
        SInput* search = m_window->view()->sidebar()->search();
        // Focus is asked for through the state, as a shortcut would ask, not given to the field
        // directly.
        m_state->requestSearchFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(search->lineEdit()));
        QTest::keyClicks(search->lineEdit(), QStringLiteral("number 2"));
        // Typing updates the state's search as it goes.
        QCOMPARE(m_state->search(), QStringLiteral("number 2"));
        // The first Escape empties the search and keeps the focus in the field; the second leaves
        // the field.
        press(Qt::Key_Escape);
        QCOMPARE(m_state->search(), QString());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(search->lineEdit()));
        press(Qt::Key_Escape);
        QVERIFY(QApplication::focusWidget() != search->lineEdit());
    }
}

void TestKeyboard::updateWindowEscape_data()
{
    QTest::addColumn<int>("stage");
    // The single signal Escape must emit for that stage; empty when it must emit none.
    QTest::addColumn<QString>("answer");
    using Stage = UpdateWindowState::Stage;
    QTest::newRow("offered: later") << int(Stage::available) << QStringLiteral("later");
    QTest::newRow("downloading: cancel") << int(Stage::downloading) << QStringLiteral("cancel");
    QTest::newRow("checking: close") << int(Stage::checking) << QStringLiteral("close");
    QTest::newRow("up to date: close") << int(Stage::upToDate) << QStringLiteral("close");
    // While verifying or installing, Escape emits none of the four recorded signals.
    QTest::newRow("verifying: nothing") << int(Stage::verifying) << QString();
    QTest::newRow("installing: nothing") << int(Stage::installing) << QString();
}

void TestKeyboard::updateWindowEscape()
{
    QFETCH(int, stage);
    QFETCH(QString, answer);
    // A standalone window with no main window; press finds it as the focused or active widget.
    UpdateWindow window;
    UpdateWindowState state;
    // The stage travels as an int in the data table and is cast back here.
    state.stage = UpdateWindowState::Stage(stage);
    state.newVersion = QStringLiteral("2.0");
    state.runningVersion = QStringLiteral("1.0");
    state.total = 100;
    window.display(state);
    QStringList answers;
    // All four signals are recorded, so a wrong or an extra one fails the comparison.
    connect(&window, &UpdateWindow::remindLater, this, [&answers] { answers << QStringLiteral("later"); });
    connect(&window, &UpdateWindow::cancelDownload, this, [&answers] { answers << QStringLiteral("cancel"); });
    connect(&window, &UpdateWindow::closeRequested, this, [&answers] { answers << QStringLiteral("close"); });
    connect(&window, &UpdateWindow::install, this, [&answers] { answers << QStringLiteral("install"); });
    window.show();
    // Keys reach the window only once it is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    press(Qt::Key_Escape);
    QCOMPARE(answers, answer.isEmpty() ? QStringList() : QStringList{answer});
}

void TestKeyboard::updateWindowReturn_data()
{
    QTest::addColumn<int>("stage");
    // How many Tabs are pressed before Return.
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("answer");
    using Stage = UpdateWindowState::Stage;
    QTest::newRow("offered: install") << int(Stage::available) << 0 << QStringLiteral("install");
    // One Tab from where activation left the focus moves it to Skip, which Return then presses.
    QTest::newRow("offered, Tab to Skip: skip") << int(Stage::available) << 1 << QStringLiteral("skip");
    QTest::newRow("up to date: close") << int(Stage::upToDate) << 0 << QStringLiteral("close");
}

void TestKeyboard::updateWindowReturn()
{
    QFETCH(int, stage);
    QFETCH(int, tabs);
    QFETCH(QString, answer);
    UpdateWindow window;
    UpdateWindowState state;
    state.stage = UpdateWindowState::Stage(stage);
    state.newVersion = QStringLiteral("2.0");
    state.runningVersion = QStringLiteral("1.0");
    window.display(state);
    QStringList answers;
    connect(&window, &UpdateWindow::install, this, [&answers] { answers << QStringLiteral("install"); });
    connect(&window, &UpdateWindow::skip, this, [&answers] { answers << QStringLiteral("skip"); });
    connect(&window, &UpdateWindow::closeRequested, this, [&answers] { answers << QStringLiteral("close"); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // However the window's activation left the focus.
    for (int i = 0; i < tabs; ++i)
        press(Qt::Key_Tab);
    press(Qt::Key_Return);
    // Exactly one signal: the expected one.
    QCOMPARE(answers, QStringList{answer});
}

void TestKeyboard::keyboardDeleteKeepsThePlace_data()
{
    // False runs the test on History cards, true on vocabulary words.
    QTest::addColumn<bool>("words");
    QTest::newRow("a History card") << false;
    QTest::newRow("a word") << true;
}

void TestKeyboard::keyboardDeleteKeepsThePlace()
{
    QFETCH(bool, words);
    // The vocabulary screen is chosen before open(), so the window is built on it.
    if (words)
        m_state->setScreen(Screen::vocabulary);
    open();
    // Deferred deletes are flushed first, so the widget of a row just deleted is gone and not
    // counted.
    auto rowsNow = [&]() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QWidget*> rows;
        if (words) {
            // Word rows are gathered as cards() gathers cards: only the visible ones, sorted top
            // to bottom.
            rows = m_window->findChildren<QWidget*>(QStringLiteral("wordRow"));
            rows.removeIf([](QWidget* w) { return !w->isVisible(); });
            std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        } else {
            for (EntryCard* card : cards())
                rows << card;
        }
        return rows;
    };
    // The delete control's object name inside one row of each kind.
    const QString deleteName = words ? QStringLiteral("deleteWord") : QStringLiteral("action-trash-2");
    QList<QWidget*> rows = rowsNow();
    // Three rows, one per seeded entry or word.
    QCOMPARE(rows.size(), 3);

    // The first row's delete by keys: the row that moves up holds the focus,
    // and Tab goes on into it, never onto a destructive control first.
    QVERIFY(tabTo(rows.at(0)->findChild<QWidget*>(deleteName)));
    // Space presses the first row's delete control.
    press(Qt::Key_Space);
    rows = rowsNow();
    // One entry or word fewer in the state, and one row fewer on screen.
    QCOMPARE(words ? m_state->config().vocabulary.size() : m_state->history().entries.size(), 2);
    QCOMPARE(rows.size(), 2);
    // The row that moved up, the former second, holds the focus itself.
    QCOMPARE(QApplication::focusWidget(), rows.at(0));
    // Tab goes into that row rather than leaving it.
    press(Qt::Key_Tab);
    QVERIFY(rows.at(0)->isAncestorOf(QApplication::focusWidget()));

    // The last row's: the one above it takes the place.
    QVERIFY(tabTo(rows.at(1)->findChild<QWidget*>(deleteName)));
    press(Qt::Key_Space);
    rows = rowsNow();
    QCOMPARE(rows.size(), 1);
    // The row above the deleted last one takes the focus.
    QCOMPARE(QApplication::focusWidget(), rows.at(0));
    // The first and the last of the three seeded entries are gone, so the one left is the second,
    // m_entries.at(1).
    if (!words)
        QCOMPARE(m_state->history().entries.first().id, m_entries.at(1));
}

// Builds the application object and runs every test slot of this class.
QTEST_MAIN(TestKeyboard)
#include "TestKeyboard.moc"
