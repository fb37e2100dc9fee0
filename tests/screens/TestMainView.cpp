/*
 * Qt Test suite that drives MainView in a shown, active window built on a fresh AppState,
 * FakeClock and TempDataDir for every test. init creates those, open() builds the view with a
 * panel factory that counts its calls, and cleanup destroys everything in reverse order. Tests
 * change state through AppState setters or key and mouse clicks, then check open state, focus,
 * overlay geometry, toasts, screen switching and blur. The keys, panelSize and toastsInAnyRhythm
 * tests run once per row of their _data functions. Tests that need real animations switch them on
 * and use a scope guard to switch them off on exit.
 */
#include "core/AppState.h"
#include "design/Animation.h"
#include "design/Onest.h"
#include "design/components/SButton.h"
#include "design/components/SIconButton.h"
#include "design/components/SInput.h"
#include "design/components/ToastView.h"
#include "screens/EditBox.h"
#include "screens/EntryCard.h"
#include "screens/HistoryScreen.h"
#include "screens/MainView.h"
#include "screens/TranscriptText.h"
#include "screens/ScreenStyle.h"
#include "screens/SettingsOverlay.h"
#include "screens/Sidebar.h"
#include "screens/ToastLayer.h"

#include "FakeClock.h"
#include "TempDataDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The main view offscreen: its keys, the overlay's clicks and size, the toast
// layer that lets clicks through, and the screen switch.
class TestMainView final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all test functions, so the faces are registered once for the whole suite.
    void initTestCase() { Onest::registerFaces(); }
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void ctrlKFocusesTheSearchEveryTime();
    void fieldBehindThePanelShowsNoCaret();
    void backdropClosesAndPanelDoesNot();
    void panelSize_data();
    void panelSize();
    void panelIsMadeAfreshOnEveryOpening();
    void clickGoesThroughTheToast();
    void newToastReplacesTheCard();
    void toastsInAnyRhythm_data();
    void toastsInAnyRhythm();
    void spaceTwiceOnCopy();
    void screenSwitchStartsAfresh();
    void blurOnlyWhileOpen();

private:
    // The default size is the same as the "roomy window" row of panelSize_data.
    void open(QSize size = QSize(1100, 800));

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<MainView> m_view;
    // Counts calls to the panel factory given in open(); init sets it back to zero so counts never
    // carry over between tests.
    int m_panelsMade = 0;
};

// Qt Test calls this before each test function; the clock must exist before AppState, which is
// built from it.
void TestMainView::init()
{
    m_data = std::make_unique<TempDataDir>();
    m_clock = std::make_unique<FakeClock>();
    m_state = std::make_unique<AppState>(*m_clock);
    m_panelsMade = 0;
}

// Tears down in reverse order of creation, so the view goes before the state it was given and the
// state before its clock.
void TestMainView::cleanup()
{
    m_view.reset();
    m_state.reset();
    m_clock.reset();
    m_data.reset();
}

// Waits until the window is exposed and active, because the key and focus checks need a focused
// top-level window.
void TestMainView::open(QSize size)
{
    // The factory runs with the overlay's parent each time a panel is needed; a plain QLineEdit
    // gives the panel a field that can take keyboard focus.
    m_view = std::make_unique<MainView>(*m_state, m_state->actions(), [this](QWidget* parent) {
        ++m_panelsMade;
        auto* panel = new QLineEdit(parent);
        panel->setObjectName(QStringLiteral("panelField"));
        return panel;
    });
    m_view->resize(size);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

// Each row gives the open state before the key, the key and modifiers, the expected open state
// afterwards, and how many times searchFocusRequested must fire; for example, Ctrl+K while closed
// fires once and leaves settings closed.
void TestMainView::keys_data()
{
    QTest::addColumn<bool>("openBefore");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("openAfter");
    QTest::addColumn<int>("focusRequests");

    QTest::newRow("Ctrl+K while closed asks for the search") << false << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 1;
    QTest::newRow("Ctrl+K while open does nothing") << true << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 0;
    QTest::newRow("Ctrl+comma opens") << false << int(Qt::Key_Comma) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 0;
    QTest::newRow("Ctrl+comma while open keeps it open") << true << int(Qt::Key_Comma) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 0;
    QTest::newRow("Escape while closed does nothing") << false << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false << 0;
    QTest::newRow("Escape while open closes") << true << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false << 0;
}

void TestMainView::keys()
{
    QFETCH(bool, openBefore);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, openAfter);
    QFETCH(int, focusRequests);

    // Set before open() so that when openBefore is true the overlay already exists once the view
    // is built.
    m_state->setSettingsOpen(openBefore);
    open();
    // Whatever the key does, it must leave this chosen tab unchanged.
    const SettingsTab tab = SettingsTab::microphone;
    m_state->setSettingsTab(tab);
    QSignalSpy requests(m_state.get(), &AppState::searchFocusRequested);
    // Typed where the focus is: the panel's field while open, the search otherwise.
    QWidget* target = openBefore ? m_view->settingsOverlay()->panel() : m_view->sidebar()->search()->lineEdit();
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QCOMPARE(m_state->settingsOpen(), openAfter);
    QCOMPARE(requests.count(), focusRequests);
    QCOMPARE(m_state->settingsTab(), tab);
    // The overlay pointer is null whenever settings are closed, so it must exist exactly when the
    // state says open.
    QCOMPARE(bool(m_view->settingsOverlay()), openAfter);
    // When a key opens settings, the search must not keep the focus behind the overlay.
    if (openAfter && !openBefore)
        QVERIFY2(!m_view->sidebar()->search()->lineEdit()->hasFocus(), "the search keeps typing behind the settings");
}

// Ctrl+K must give the search focus from the window, while the search already has it, and again
// after settings were opened and closed.
void TestMainView::ctrlKFocusesTheSearchEveryTime()
{
    open();
    QLineEdit* search = m_view->sidebar()->search()->lineEdit();
    QTest::keyClick(m_view.get(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(search->hasFocus());
    // Already focused, and again after the settings were open.
    QTest::keyClick(search, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(search->hasFocus());
    QTest::keyClick(search, Qt::Key_Comma, Qt::ControlModifier);
    // Opening settings with Ctrl+comma takes the focus away from the search.
    QVERIFY(!search->hasFocus());
    QTest::keyClick(m_view->settingsOverlay()->panel(), Qt::Key_Escape);
    QVERIFY(!m_state->settingsOpen());
    QTest::keyClick(m_view.get(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(search->hasFocus());
}

// A field behind the open panel that the window gives the keyboard (as
// when a dialog closes) hands it straight to the panel, and draws no caret
// of its own: it would blink on beside the next field's once the panel closes.
void TestMainView::fieldBehindThePanelShowsNoCaret()
{
    open();
    m_state->setSettingsOpen(true);
    QCoreApplication::processEvents();
    QLineEdit* search = m_view->sidebar()->search()->lineEdit();
    // ActiveWindowFocusReason mimics the window handing focus back, for example after a dialog
    // closes.
    search->setFocus(Qt::ActiveWindowFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(!search->hasFocus());
    m_state->setSettingsOpen(false);
    QCoreApplication::processEvents();

    // A caret blinks: over a whole blink the field would change.
    const QImage first = search->grab().toImage();
    // The 200 ms floor keeps the check meaningful when the flash time is zero or very short; with
    // a 1000 ms flash time each of the four waits is 260 ms, covering a full blink.
    const int blink = std::max(QApplication::cursorFlashTime(), 200);
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(blink / 4 + 10);
        QVERIFY2(search->grab().toImage() == first, "the search field draws a caret it does not have");
    }
}

// Clicks on the card's edge and inside the panel must keep settings open, while a click on the
// backdrop closes it and destroys the overlay.
void TestMainView::backdropClosesAndPanelDoesNot()
{
    m_state->setSettingsOpen(true);
    open();
    SettingsOverlay* overlay = m_view->settingsOverlay();
    QVERIFY(overlay);
    const QRect panel = overlay->panelRect();
    // The panel's blank edge, inside the card but outside its content.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, panel.topLeft() + QPoint(0, 0));
    QTest::mouseClick(overlay->panel(), Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(m_state->settingsOpen());
    // At 1100 by 800 the 940 by 660 card starts 80 points in from the left, so (10, 10) falls on
    // the backdrop.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!m_state->settingsOpen());
    QVERIFY(!m_view->settingsOverlay());
}

// The rows expect a card no larger than 940 by 660, and 64 points smaller than the window when the
// window is too small for that: 960 by 640 gives 896 by 576.
void TestMainView::panelSize_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("panel");
    QTest::newRow("roomy window") << QSize(1100, 800) << QSize(940, 660);
    QTest::newRow("smallest window") << QSize(960, 640) << QSize(896, 576);
    QTest::newRow("large window") << QSize(1600, 1000) << QSize(940, 660);
}

void TestMainView::panelSize()
{
    QFETCH(QSize, window);
    QFETCH(QSize, panel);
    m_state->setSettingsOpen(true);
    open(window);
    const QRect card = m_view->settingsOverlay()->panelRect();
    QCOMPARE(card.size(), panel);
    QCOMPARE(card.center(), m_view->rect().center());
    // The content sits 1 point inside the card's outline.
    QCOMPARE(m_view->settingsOverlay()->panel()->geometry(), card.adjusted(1, 1, -1, -1));
}

// open() with settings closed must not call the factory, and every reopening must call it again
// rather than reuse the last panel.
void TestMainView::panelIsMadeAfreshOnEveryOpening()
{
    open();
    QCOMPARE(m_panelsMade, 0);
    m_state->setSettingsOpen(true);
    QCOMPARE(m_panelsMade, 1);
    m_state->setSettingsOpen(false);
    m_state->setSettingsOpen(true);
    QCOMPARE(m_panelsMade, 2);
}

void TestMainView::clickGoesThroughTheToast()
{
    open();
    m_state->showToast(QStringLiteral("Copied"), QStringLiteral("3 words"), ToastTone::success);
    ToastView* toast = m_view->toastLayer()->toast();
    QVERIFY(toast);
    QVERIFY(toast->isVisible());
    // cardRect is in the toast's own coordinates, so it is moved by the toast's position into view
    // coordinates; at 1100 by 800 the expected right edge is 1076 and the bottom edge 776.
    const QRectF card = toast->cardRect().translated(toast->pos());
    // Bottom trailing corner, 24 points in, 340 wide.
    QCOMPARE(card.right(), qreal(m_view->width() - 24));
    QCOMPARE(card.bottom(), qreal(m_view->height() - 24));
    QCOMPARE(card.width(), 340.0);

    // The widget found under the card's centre must belong to the current screen, not the toast
    // layer.
    const QPoint spot = card.center().toPoint();
    QWidget* under = m_view->childAt(spot);
    QVERIFY(under);
    QVERIFY(m_view->screen()->isAncestorOf(under) || under == m_view->screen());

    // Counts presses and returns false so the event still reaches the widget as usual.
    struct Recorder : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++presses;
            return false;
        }
    } recorder;
    under->installEventFilter(&recorder);
    // Sent to the window handle, so Qt picks the receiving widget itself, just as it does for a
    // real click.
    QTest::mouseClick(m_view->windowHandle(), Qt::LeftButton, {}, spot);
    QCOMPARE(recorder.presses, 1);

    // Once the fake clock passes 2600 ms, the toast must be gone.
    m_clock->advance(2600);
    QVERIFY(!m_view->toastLayer()->toast());
}

void TestMainView::newToastReplacesTheCard()
{
    open();
    m_state->showToast(QStringLiteral("Copied"), {}, ToastTone::success);
    // QPointer becomes null when the first card is deleted, which shows whether it was replaced or
    // only hidden.
    QPointer<ToastView> first = m_view->toastLayer()->toast();
    m_state->showToast(QStringLiteral("Copied"), {}, ToastTone::success);
    ToastView* second = m_view->toastLayer()->toast();
    QVERIFY(second);
    QVERIFY(!first);
    // Exactly one card must remain in the layer.
    QCOMPARE(m_view->toastLayer()->findChildren<ToastView*>().size(), 1);
    // Beneath the settings overlay, not blurred with the content.
    m_state->setSettingsOpen(true);
    QVERIFY(!m_view->content()->isAncestorOf(second));
    QWidget* top = m_view->childAt(second->geometry().center());
    QVERIFY(top == m_view->settingsOverlay() || m_view->settingsOverlay()->isAncestorOf(top));
}

// Gaps are measured against the toast animation length: none, a third of it, 20 ms before it ends
// and 60 ms after it ends.
void TestMainView::toastsInAnyRhythm_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("while the first slides in") << ScreenStyle::toastDurationMs / 3;
    QTest::newRow("as the first arrives") << ScreenStyle::toastDurationMs - 20;
    QTest::newRow("after the first is in") << ScreenStyle::toastDurationMs + 60;
}

void TestMainView::toastsInAnyRhythm()
{
    QFETCH(int, gapMs);
    Animation::setEnabled(true);
    auto animationsOff = qScopeGuard([] { Animation::setEnabled(false); });
    open();
    // Each toast comes in while the ones before it are still moving, so
    // cards leave before they have fully arrived, and arrive while others
    // leave.
    for (int i = 0; i < 4; ++i) {
        // With four toasts and gapMs 0, all four arrive within the same event-loop turn.
        m_state->showToast(QStringLiteral("Copied %1").arg(i), {}, ToastTone::success);
        QTest::qWait(gapMs);
    }
    ToastLayer* layer = m_view->toastLayer();
    // QTRY_COMPARE keeps spinning the event loop until the leaving cards have been deleted.
    QTRY_COMPARE(layer->findChildren<ToastView*>().size(), 1);
    ToastView* last = layer->toast();
    QVERIFY(last);
    // i runs from 0 to 3, so the surviving card must carry the last title.
    QCOMPARE(last->title(), QStringLiteral("Copied 3"));
    // A settled card has no graphics effect left and its "shown" property at exactly 1.0.
    QTRY_VERIFY(!last->graphicsEffect());
    QCOMPARE(last->property("shown").toReal(), 1.0);
}

void TestMainView::spaceTwiceOnCopy()
{
    Animation::setEnabled(true);
    auto animationsOff = qScopeGuard([] { Animation::setEnabled(false); });
    HistoryEntry entry;
    entry.date = m_clock->now();
    entry.text = QStringLiteral("Copy me twice");
    entry.status = HistoryEntry::Status::done;
    // A single finished entry gives the view one card with a copy action.
    m_state->updateHistory([&entry](History& history) { history.add(entry); });
    open();
    auto* copy = m_view->findChild<QWidget*>(QStringLiteral("action-copy"));
    QVERIFY(copy);
    copy->setFocus(Qt::TabFocusReason);
    // QTRY_VERIFY waits for focus, because it may only arrive after pending events are processed.
    QTRY_VERIFY(copy->hasFocus());
    QTest::keyClick(copy, Qt::Key_Space);
    // Half the animation length, so the second press lands while the first toast is still moving.
    QTest::qWait(ScreenStyle::toastDurationMs / 2);
    QTest::keyClick(copy, Qt::Key_Space);
    QCOMPARE(QGuiApplication::clipboard()->text(), entry.text);
    QTRY_COMPARE(m_view->toastLayer()->findChildren<ToastView*>().size(), 1);
    QTRY_VERIFY(!m_view->toastLayer()->toast()->graphicsEffect());
    // Copying twice must not add entries to the history.
    QCOMPARE(m_state->history().entries.size(), 1);
}

void TestMainView::screenSwitchStartsAfresh()
{
    // Enough entries to scroll, one of them cancelled.
    m_state->updateHistory([this](History& history) {
        // Counting down from 29 adds the oldest entry first, each dated i minutes before now; only
        // i == 1 is marked discarded.
        for (int i = 29; i >= 0; --i) {
            HistoryEntry entry;
            entry.date = m_clock->now().addSecs(-60 * i);
            entry.text = QStringLiteral("Entry %1 of a long morning, said at length so that it wraps.").arg(i);
            entry.status = i == 1 ? HistoryEntry::Status::discarded : HistoryEntry::Status::done;
            history.add(entry);
        }
    });
    open();
    auto* history = qobject_cast<HistoryScreen*>(m_view->screen());
    QVERIFY(history);
    // The first entry in history order; it is the card that gets edited below.
    const QUuid top = m_state->history().entries.constFirst().id;
    // History as the user leaves it: cancelled entries shown, Clear armed,
    // a card being edited with a changed buffer, the list scrolled down.
    QTest::mouseClick(history->discardedButton(), Qt::LeftButton);
    QTest::mouseClick(history->clearButton(), Qt::LeftButton);
    QTRY_VERIFY(history->card(top));
    QTest::mouseClick(history->card(top)->actionButton(QStringLiteral("pencil")), Qt::LeftButton);
    QTest::keyClicks(history->card(top)->editBox()->editor(), QStringLiteral(" changed"));
    QScrollBar* scroll = history->list()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    QVERIFY(history->showsDiscarded() && history->clearArmed() && history->editingID() == top);
    QVERIFY(scroll->value() > 0);

    // Leaving History hides its widget, while the check at 376 shows the same HistoryScreen object
    // comes back.
    m_state->setScreen(Screen::vocabulary);
    QCOMPARE(m_view->screen()->objectName(), QStringLiteral("screen-vocabulary"));
    QVERIFY(!history->isVisible());
    // What changes meanwhile is there on coming back.
    HistoryEntry added;
    added.date = m_clock->now().addSecs(60);
    added.text = QStringLiteral("Said while away");
    m_state->updateHistory([&added](History& history) { history.add(added); });

    QPointer<QWidget> vocabulary = m_view->screen();
    m_state->setScreen(Screen::history);
    // The vocabulary screen is deleted on leaving it, unlike History.
    QVERIFY(!vocabulary);
    QCOMPARE(m_view->screen(), history);
    QVERIFY(history->isVisible());
    // Coming back resets discarded view, Clear, editing and edit text to the preset values, and
    // scrolls back to the top.
    QCOMPARE(history->showsDiscarded(), HistoryScreen::preset.showDiscarded);
    QCOMPARE(history->clearArmed(), HistoryScreen::preset.clearArmed);
    QCOMPARE(history->editingID(), HistoryScreen::preset.editingID);
    QCOMPARE(history->editText(), HistoryScreen::preset.editText);
    QCOMPARE(scroll->value(), 0);
    // 29 finished original entries plus the one added while away make 30 cards, plus one day
    // title.
    QCOMPARE(history->list()->rows().size(), 1 + 30); // the day's title, all but the cancelled entry
    QTRY_VERIFY(history->card(added.id));
    QTRY_VERIFY(history->card(top));
    QVERIFY(!history->card(top)->editBox());

    // The first key of a search typed elsewhere opens History on what it found.
    m_state->setScreen(Screen::phone);
    // Typing into the sidebar search while on the phone screen switches to History.
    m_view->sidebar()->findChild<SInput*>(QStringLiteral("search"))->setText(QStringLiteral("away"));
    QCOMPARE(m_view->screen(), history);
    // One day title plus the one entry whose text contains "away".
    QCOMPARE(history->list()->rows().size(), 2);
    QTRY_VERIFY(history->card(added.id));

    // A redraw while the same screen stays keeps its state.
    QTest::mouseClick(history->discardedButton(), Qt::LeftButton);
    m_state->setSearch(QStringLiteral("x"));
    QCOMPARE(m_view->screen(), history);
    QVERIFY(history->showsDiscarded());
}

// The blur radius is 6.0 only while settings are open, and the content's graphics effect is
// removed again once they close.
void TestMainView::blurOnlyWhileOpen()
{
    open();
    QCOMPARE(m_view->blurRadius(), 0.0);
    QVERIFY(!m_view->content()->graphicsEffect());
    m_state->setSettingsOpen(true);
    QCOMPARE(m_view->blurRadius(), 6.0);
    m_state->setSettingsOpen(false);
    QCOMPARE(m_view->blurRadius(), 0.0);
    QVERIFY(!m_view->content()->graphicsEffect());
}

// QTEST_MAIN provides main; the moc include below is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestMainView)
#include "TestMainView.moc"
