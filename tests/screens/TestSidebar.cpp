/*
 * A Qt Test suite drives a Sidebar bound to an AppState that runs on a fake clock and a temporary
 * data directory. Each test pushes state into AppState, such as phase, target, config, search,
 * language or theme, then reads the sidebar's widgets back to check text, colours, visibility,
 * geometry and the actions they fire. init builds the directory, clock, state and sidebar in that
 * order and shows the sidebar at 256×800; cleanup destroys them in reverse, so the sidebar never
 * outlives the state it reads. Tests that switch language or theme restore English and the light
 * theme through a scope guard. The last two tests build their own Sidebar or MainView to measure
 * layout at a real width.
 */
#include "core/AppState.h"
#include "design/Onest.h"
#include "design/Palette.h"
#include "core/DictationStage.h"
#include "core/L10n.h"
#include "design/components/Badge.h"
#include "design/components/DictationProgressLabel.h"
#include "design/components/Keycap.h"
#include "design/components/SButton.h"
#include "design/components/SIconButton.h"
#include "design/components/SInput.h"
#include "design/components/TextLabel.h"
#include "screens/DictationCard.h"
#include "screens/MeetingsRow.h"
#include "screens/NavItem.h"
#include "screens/MainView.h"
#include "screens/Sidebar.h"
#include "design/Theme.h"
#include "GalleryFile.h"

#include "FakeClock.h"
#include "TempDataDir.h"

#include <QLabel>
#include <QSet>
#include <QPainter>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <memory>

// These types appear as QTest::addColumn columns and in QFETCH, so each must be registered as a
// metatype before the data rows can carry it.
Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(HotkeyKind)
Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(DictationStage)

class TestSidebar final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fonts are registered once, before any widget is built, so every text measurement in the
    // layout tests uses the same faces.
    void initTestCase() { Onest::registerFaces(); }
    void init();
    void cleanup();

    void dictationCard_data();
    void dictationCard();
    void keycaps_data();
    void keycaps();
    void hintFollowsTheMode();
    void cardButtonTogglesIntoHistory();
    void searchSwitchesToHistory_data();
    void searchSwitchesToHistory();
    void navigationKeepsTheSearch();
    void settingsButtonEndsEditingAndOpens();
    void meetingsNeverReacts();
    void titleHoldsBesideTheProgress_data();
    void titleHoldsBesideTheProgress();
    void everyStatusFitsOneLine_data();
    void everyStatusFitsOneLine();

private:
    // A fresh set is created per test. The fields are declared in construction order, and cleanup
    // resets them explicitly in the reverse order.
    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Sidebar> m_sidebar;
};

void TestSidebar::init()
{
    m_data = std::make_unique<TempDataDir>();
    m_clock = std::make_unique<FakeClock>();
    // AppState holds the clock by reference, so the clock must outlive it. This is why cleanup
    // resets the state before the clock.
    m_state = std::make_unique<AppState>(*m_clock);
    m_sidebar = std::make_unique<Sidebar>(*m_state, true);
    m_sidebar->resize(256, 800);
    m_sidebar->show();
    // Waiting for exposure lets layout settle, so later size checks and mouse clicks hit real
    // geometry.
    QVERIFY(QTest::qWaitForWindowExposed(m_sidebar.get()));
}

void TestSidebar::cleanup()
{
    // This is the reverse of init: the sidebar reads the state, and the state reads the clock.
    m_sidebar.reset();
    m_state.reset();
    m_clock.reset();
    m_data.reset();
}

void TestSidebar::dictationCard_data()
{
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("keysActive");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("enabled");

    // Expected colours are resolved with the same false argument that the status check passes to
    // the label's colour, so both sides of the comparison resolve alike.
    const QColor green = Palette::green600.resolve(false);
    const QColor red = Palette::red600.resolve(false);
    const QColor purple = Palette::purple600.resolve(false);
    const QColor amber = Palette::amber600.resolve(false);
    // There are three targets: the front app, history only, and a note with a new id. The rows
    // show that the card offers Stop only while recording into history only; recording into the
    // app or a note leaves a disabled "Try it".
    const Target app = Target::frontApp();
    const Target own = Target::historyOnly();
    const Target note = Target::note(QUuid::createUuid());
    const QString listening = QStringLiteral("Listening…");
    const QString progress = QStringLiteral("Preparing audio…");

    // Idle and failed keep "Try it" enabled whatever the target. Working disables it for every
    // target, and only recording lights the keycaps.
    QTest::newRow("idle") << Phase::idle << app << "Ready" << green << false << "Try it" << true;
    QTest::newRow("idle after own") << Phase::idle << own << "Ready" << green << false << "Try it" << true;
    QTest::newRow("recording from the key") << Phase::recording << app << listening << red << true << "Try it" << false;
    QTest::newRow("recording into a note") << Phase::recording << note << listening << red << true << "Try it" << false;
    QTest::newRow("recording from the card") << Phase::recording << own << listening << red << true << "Stop" << true;
    QTest::newRow("working") << Phase::working << app << progress << purple << false << "Try it" << false;
    QTest::newRow("working on own") << Phase::working << own << progress << purple << false << "Try it" << false;
    QTest::newRow("failed") << Phase::failed << app << "Error" << amber << false << "Try it" << true;
    QTest::newRow("failed own") << Phase::failed << own << "Error" << amber << false << "Try it" << true;
}

void TestSidebar::dictationCard()
{
    QFETCH(Phase, phase);
    QFETCH(Target, target);
    QFETCH(QString, status);
    QFETCH(QColor, colour);
    QFETCH(bool, keysActive);
    QFETCH(QString, button);
    QFETCH(bool, enabled);

    // The target is set before the phase, so the card's final update comes from the phase change,
    // with the target already in place.
    m_state->setTarget(target);
    m_state->setPhase(phase);
    DictationCard* card = m_sidebar->dictationCard();
    QCOMPARE(card->statusText(), status);
    // While working, the visible text lives in the progress label, so its colour is read from that
    // QLabel's palette. In every other phase, it is read from the status TextLabel's colour token.
    if (phase == Phase::working) {
        auto* label = card->findChild<QLabel*>(QStringLiteral("dictationProgress"));
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    } else {
        auto* label = card->findChild<TextLabel*>(QStringLiteral("dictationStatus"));
        QCOMPARE(label->color().resolve(false), colour);
    }
    // Every keycap must agree: all are active only in the recording rows.
    for (Keycap* cap : card->keycaps())
        QCOMPARE(cap->isActive(), keysActive);
    QCOMPARE(card->button()->text(), button);
    QCOMPARE(card->button()->isEnabled(), enabled);
    // The variant and icon follow the button text. "Stop" means Danger with the square icon;
    // anything else is Soft with the mic icon.
    QCOMPARE(card->button()->variant(), button == QStringLiteral("Stop") ? ButtonVariant::Danger : ButtonVariant::Soft);
    QCOMPARE(card->button()->icon(), button == QStringLiteral("Stop") ? QStringLiteral("square") : QStringLiteral("mic"));
}

// Each row maps a hotkey kind to the key labels the card shows. pluses is the number of "+"
// separators, one fewer than the keys; for example, Ctrl and Super give one.
void TestSidebar::keycaps_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<HotkeyKind>("kind");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("pluses");
    const QString en = QStringLiteral("en");
    QTest::newRow("control") << en << HotkeyKind::control << QStringList{"Ctrl"} << 0;
    QTest::newRow("control+fn") << en << HotkeyKind::controlFn << QStringList{"Ctrl", "Super"} << 1;
    QTest::newRow("fn") << en << HotkeyKind::fn << QStringList{"Super"} << 0;
    QTest::newRow("right command") << en << HotkeyKind::rightCommand << QStringList{"Right Alt"} << 0;
    QTest::newRow("control+option") << en << HotkeyKind::controlOption << QStringList{"Ctrl", "Alt"} << 1;
    QTest::newRow("right command, ru") << QStringLiteral("ru") << HotkeyKind::rightCommand
                                       << QStringList{QStringLiteral(u"Правый Alt")} << 0;
    QTest::newRow("right command, uz") << QStringLiteral("uz") << HotkeyKind::rightCommand
                                       << QStringList{QStringLiteral(u"Oʻng Alt")} << 0;
}

void TestSidebar::keycaps()
{
    QFETCH(QString, language);
    QFETCH(HotkeyKind, kind);
    QFETCH(QStringList, keys);
    QFETCH(int, pluses);
    // The language is installed before the config change, so the keycaps are rebuilt with
    // translated labels. The guard restores English even if a check below returns early.
    L10n::install(language);
    const auto english = qScopeGuard([] { L10n::install(QStringLiteral("en")); });
    m_state->updateConfig([kind](Config& config) { config.hotkey = kind; });
    QStringList labels;
    for (Keycap* cap : m_sidebar->dictationCard()->keycaps()) {
        labels << cap->label();
        QVERIFY(cap->isLarge());
    }
    QCOMPARE(labels, keys);
    int plusCount = 0;
    // Every TextLabel in the card whose text is exactly "+" is counted. For control+option, the
    // two keys Ctrl and Alt give a count of 1.
    for (TextLabel* label : m_sidebar->dictationCard()->findChildren<TextLabel*>())
        plusCount += label->text() == QStringLiteral("+") ? 1 : 0;
    QCOMPARE(plusCount, pluses);
}

// The hint starts with the hold-mode sentence and must change live when the config switches
// hotkeyMode to toggle, with no rebuild of the sidebar.
void TestSidebar::hintFollowsTheMode()
{
    QCOMPARE(m_sidebar->dictationCard()->hint(),
             QStringLiteral("Hold and talk. When you let go, the text is typed where the cursor is."));
    m_state->updateConfig([](Config& config) { config.hotkeyMode = HotkeyMode::toggle; });
    QCOMPARE(m_sidebar->dictationCard()->hint(), QStringLiteral("Press once and talk. Press again and the text is typed."));
}

void TestSidebar::cardButtonTogglesIntoHistory()
{
    QList<Target> calls;
    // Only toggleDictation is set, and each call appends its target to calls by reference.
    AppActions actions;
    actions.toggleDictation = [&calls](const Target& target) { calls << target; };
    m_state->setActions(actions);
    SButton* button = m_sidebar->dictationCard()->button();
    // The first click happens in the default idle state. The second happens while recording into
    // history, which is the Stop case. Both must ask to toggle into historyOnly.
    QTest::mouseClick(button, Qt::LeftButton);
    m_state->setTarget(Target::historyOnly());
    m_state->setPhase(Phase::recording);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(calls, (QList<Target>{Target::historyOnly(), Target::historyOnly()}));
}

// Any edit, whether a letter, a clear or only spaces, must move the app to History. The stored
// search must equal the field exactly, so spaces are kept as typed.
void TestSidebar::searchSwitchesToHistory_data()
{
    QTest::addColumn<Screen>("from");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("search");
    QTest::newRow("typing on Notes") << Screen::notes << "" << "c" << "c";
    QTest::newRow("clearing on Vocabulary") << Screen::vocabulary << "cafe" << "" << "";
    QTest::newRow("spaces on the phone screen") << Screen::phone << "" << "  " << "  ";
    QTest::newRow("clearing on History") << Screen::history << "cafe" << "" << "";
}

void TestSidebar::searchSwitchesToHistory()
{
    QFETCH(Screen, from);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, search);
    // The search is set before the screen, so the field must already show it when the test reads
    // it back.
    m_state->setSearch(before);
    m_state->setScreen(from);
    QLineEdit* field = m_sidebar->search()->lineEdit();
    QCOMPARE(field->text(), before);
    // Selecting everything first makes typed text replace the old value and a single Backspace
    // clear it. For example, "cafe" becomes "".
    field->selectAll();
    if (typed.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, typed);
    QCOMPARE(m_state->search(), search);
    QCOMPARE(m_state->screen(), Screen::history);
    QVERIFY(m_sidebar->navItem(Screen::history)->isOn());
}

void TestSidebar::navigationKeepsTheSearch()
{
    QTest::keyClicks(m_sidebar->search()->lineEdit(), QStringLiteral("cafe"));
    // After each click, exactly one nav item is on, the one clicked. The search typed earlier
    // stays unchanged across all four screens.
    for (Screen screen : {Screen::notes, Screen::vocabulary, Screen::phone, Screen::history}) {
        QTest::mouseClick(m_sidebar->navItem(screen), Qt::LeftButton);
        QCOMPARE(m_state->screen(), screen);
        for (Screen other : {Screen::history, Screen::notes, Screen::vocabulary, Screen::phone})
            QCOMPARE(m_sidebar->navItem(other)->isOn(), other == screen);
        QCOMPARE(m_state->search(), QStringLiteral("cafe"));
    }
    // The search field's suffix shows its shortcut.
    QCOMPARE(m_sidebar->search()->suffix(), QStringLiteral("Ctrl+K"));
}

void TestSidebar::settingsButtonEndsEditingAndOpens()
{
    // The window must be active before focus can be granted. Otherwise hasFocus would be false
    // from the start, and the later focus check would prove nothing.
    m_sidebar->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_sidebar.get()));
    // A non-default tab is chosen first to show that opening settings keeps the tab already set
    // rather than resetting it.
    m_state->setSettingsTab(SettingsTab::advanced);
    m_sidebar->search()->lineEdit()->setFocus();
    QVERIFY(m_sidebar->search()->lineEdit()->hasFocus());
    QTest::mouseClick(m_sidebar->settingsButton(), Qt::LeftButton);
    QVERIFY(m_state->settingsOpen());
    QCOMPARE(m_state->settingsTab(), SettingsTab::advanced);
    // The click must take focus away from the search field as it opens settings.
    QVERIFY(!m_sidebar->search()->lineEdit()->hasFocus());
    QCOMPARE(m_sidebar->settingsButton()->help(), QStringLiteral("Settings"));
}

void TestSidebar::meetingsNeverReacts()
{
    // The row is found by type. It must exist, be disabled, carry its badge and accessible name,
    // and leave the screen unchanged when clicked.
    auto* meetings = m_sidebar->findChild<MeetingsRow*>();
    QVERIFY(meetings);
    QVERIFY(!meetings->isEnabled());
    QCOMPARE(meetings->badge()->text(), QStringLiteral("Tez kunda"));
    QCOMPARE(meetings->accessibleName(), QStringLiteral("Meetings"));
    const Screen before = m_state->screen();
    QTest::mouseClick(meetings, Qt::LeftButton);
    QCOMPARE(m_state->screen(), before);
}

void TestSidebar::titleHoldsBesideTheProgress_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<DictationStage>("stage");
    QTest::addColumn<int>("seconds");
    // Whether the language's sentences fit beside the title: the English
    // ones are too long for that, and take the title's place while they show.
    QTest::addColumn<bool>("beside");
    QTest::newRow("en, transcribing") << QStringLiteral("en") << DictationStage::transcribing << 0 << false;
    QTest::newRow("en, long wait") << QStringLiteral("en") << DictationStage::transcribing << 40 << false;
    QTest::newRow("en, preparing") << QStringLiteral("en") << DictationStage::preparing << 0 << false;
    QTest::newRow("ru, long wait") << QStringLiteral("ru") << DictationStage::transcribing << 40 << true;
    QTest::newRow("ru, organizing") << QStringLiteral("ru") << DictationStage::organizing << 0 << true;
    QTest::newRow("uz, long wait") << QStringLiteral("uz") << DictationStage::transcribing << 40 << true;
    QTest::newRow("uz, shortening") << QStringLiteral("uz") << DictationStage::trimming << 0 << true;
}

void TestSidebar::titleHoldsBesideTheProgress()
{
    QFETCH(QString, language);
    QFETCH(DictationStage, stage);
    QFETCH(int, seconds);
    QFETCH(bool, beside);
    L10n::install(language);
    const auto english = qScopeGuard([] { L10n::install(QStringLiteral("en")); });

    // State is set and the clock advanced before the sidebar exists, so the card is laid out with
    // the progress sentence from its first show. For example, 40 seconds becomes 40000 ms on the
    // clock.
    m_state->setPhase(Phase::working);
    m_state->setProcessingStage(stage, m_clock->now());
    m_clock->advance(seconds * 1000);
    // A separate sidebar is built at Sidebar::columnWidth, the column's real width, rather than
    // the 256-pixel fixture.
    Sidebar sidebar(*m_state, true);
    sidebar.resize(Sidebar::columnWidth, 800);
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));

    auto* title = sidebar.dictationCard()->findChild<TextLabel*>(QStringLiteral("dictationTitle"));
    auto* progress = sidebar.dictationCard()->findChild<DictationProgressLabel*>(QStringLiteral("dictationProgress"));
    QVERIFY(title && progress);
    // If the title is still in English, the translation did not load, and the row would measure
    // the wrong sentences.
    if (language != QStringLiteral("en"))
        QVERIFY2(title->text() != QStringLiteral("Dictation"), "the translation is not loaded");
    QVERIFY(progress->isVisible());
    QVERIFY(!progress->text().isEmpty());
    QCOMPARE(title->isVisible(), beside);
    // The whole title shows, the sentence beside it; or the sentence alone.
    if (beside) {
        QVERIFY2(title->width() >= title->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 of %2").arg(title->width()).arg(title->sizeHint().width())));
        // The whole title fits at its size hint, and the sentence starts at or to the right of the
        // title's right edge, so the two never overlap.
        QVERIFY(progress->geometry().left() >= title->geometry().right());
    }
    QVERIFY(progress->geometry().right() <= sidebar.dictationCard()->contentsRect().right());
    // All of it, on one line.
    const int needed = progress->fontMetrics().horizontalAdvance(progress->text());
    QVERIFY2(needed <= progress->contentsRect().width(),
             qPrintable(QStringLiteral("%1 needs %2 px, has %3").arg(progress->text()).arg(needed).arg(progress->contentsRect().width())));
    // A contents height under two font lines means the label has room for one line only.
    QVERIFY(progress->contentsRect().height() < 2 * progress->fontMetrics().height());
}

void TestSidebar::everyStatusFitsOneLine_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("dark");
    // There are six rows: each language, in the light and the dark theme.
    for (const char* language : {"en", "ru", "uz"}) {
        QTest::addRow("%s, light", language) << QString::fromLatin1(language) << false;
        QTest::addRow("%s, dark", language) << QString::fromLatin1(language) << true;
    }
}

// Every status of a dictation in the sidebar of a 1280×800 window, one after
// the other as a dictation goes (a Retry's "Trying again…" after the longer
// sentences of the first try): each whole on one line, and the card keeps its
// place and size throughout. A sheet of the card at every stage goes to
// KESTO_GALLERY_DIR.
void TestSidebar::everyStatusFitsOneLine()
{
    QFETCH(QString, language);
    QFETCH(bool, dark);
    L10n::install(language);
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    const auto restore = qScopeGuard([] {
        L10n::install(QStringLiteral("en"));
        Theme::instance().setMode(Theme::Mode::Light);
    });
    // The fixture sidebar is dropped before the MainView is built, so only one window is shown
    // while the steps run.
    m_sidebar.reset();

    MainView view(*m_state, m_state->actions());
    view.resize(1280, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Pending events are processed so layout has settled before the card's place is recorded.
    QCoreApplication::processEvents();
    DictationCard* card = view.findChild<DictationCard*>();
    auto* status = view.findChild<TextLabel*>(QStringLiteral("dictationStatus"));
    auto* progress = view.findChild<DictationProgressLabel*>(QStringLiteral("dictationProgress"));
    QVERIFY(card && status && progress);
    if (language != QStringLiteral("en"))
        QVERIFY2(L10n::tr("Ready") != QStringLiteral("Ready"), "the translation is not loaded");

    // Each step: its name in the sheet, and how the state gets there.
    const QList<std::pair<QString, std::function<void()>>> steps{
        {QStringLiteral("ready"), [&] { m_state->setPhase(Phase::idle); }},
        {QStringLiteral("listening"), [&] { m_state->setPhase(Phase::recording); }},
        {QStringLiteral("preparing"), [&] {
             m_state->setPhase(Phase::working);
             m_state->setProcessingStage(DictationStage::preparing, m_clock->now());
         }},
        {QStringLiteral("shortening"),
         [&] { m_state->setProcessingStage(DictationStage::trimming, m_clock->now()); }},
        {QStringLiteral("transcribing"),
         [&] { m_state->setProcessingStage(DictationStage::transcribing, m_clock->now()); }},
        {QStringLiteral("waiting"), [&] { m_clock->advance(5000); }},
        {QStringLiteral("still processing"), [&] { m_clock->advance(4000); }},
        {QStringLiteral("retrying"), [&] { m_state->setProcessingStage(DictationStage::retrying, m_clock->now()); }},
        {QStringLiteral("organizing"),
         [&] { m_state->setProcessingStage(DictationStage::organizing, m_clock->now()); }},
        {QStringLiteral("finishing"),
         [&] { m_state->setProcessingStage(DictationStage::finishing, m_clock->now()); }},
        {QStringLiteral("error"), [&] { m_state->setPhase(Phase::failed); }},
    };

    // The sheet is a grid of padded card shots. With 11 steps and 4 columns there are (11+3)/4 = 3
    // rows. Each cell is the card plus 12 px on every side, scaled by the device pixel ratio.
    constexpr int columns = 4;
    // The card's place is taken once, before any step, and every step's rectangle is compared
    // against it.
    const QRect place(card->mapTo(&view, QPoint(0, 0)), card->size());
    const QRect shown = place.adjusted(-12, -12, 12, 12);
    const qreal ratio = view.devicePixelRatioF();
    QImage sheet(QSize(columns * shown.width(), int((steps.size() + columns - 1) / columns) * shown.height()) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(Palette::surfaceCard.color());
    QPainter painter(&sheet);
    QStringList problems;
    QStringList texts;
    for (int i = 0; i < steps.size(); ++i) {
        steps.at(i).second();
        QCoreApplication::processEvents();
        const QRect now(card->mapTo(&view, QPoint(0, 0)), card->size());
        // The visible label carries the text: the progress sentence when it shows, otherwise the
        // status. Room, needed width and height are all read from that label.
        const bool sentence = progress->isVisible();
        const QString text = sentence ? progress->text() : status->text();
        texts << text;
        const int room = sentence ? progress->contentsRect().width() : status->width();
        const int needed = sentence ? progress->fontMetrics().horizontalAdvance(text) : status->sizeHint().width();
        // The sentence is wrapped within the available room. If it would need a second line, this
        // height exceeds the label's kept height and is reported.
        const int high = sentence ? progress->fontMetrics()
                                        .boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, text)
                                        .height()
                                  : status->sizeHint().height();
        if (now != place)
            problems << QStringLiteral("%1: the card moved from %2,%3 %4x%5 to %6,%7 %8x%9")
                            .arg(steps.at(i).first)
                            .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())
                            .arg(now.x()).arg(now.y()).arg(now.width()).arg(now.height());
        const int kept = sentence ? progress->contentsRect().height() : status->height();
        // Problems are collected rather than failed at once, so every step is still drawn and the
        // sheet saved before the final check.
        if (needed > room || high > kept)
            problems << QStringLiteral("%1: \"%2\" needs %3 px, has %4; %5 high of %6")
                            .arg(steps.at(i).first, text)
                            .arg(needed)
                            .arg(room)
                            .arg(high)
                            .arg(kept);
        // Step i goes to column i % 4, row i / 4. For example, step 6 lands in column 2, row 1.
        painter.drawPixmap(QPoint((i % columns) * shown.width(), (i / columns) * shown.height()), view.grab(shown));
    }
    painter.end();
    // The steps really showed what they are named after.
    QCOMPARE(texts.at(2), L10n::tr("Preparing audio…"));
    QCOMPARE(texts.at(6), L10n::tr("Still processing your audio…"));
    QCOMPARE(texts.at(7), L10n::tr("Trying again…"));
    // All 11 texts must differ, so each step changed what the card showed.
    QCOMPARE(texts.size(), QSet<QString>(texts.begin(), texts.end()).size());

    // The sheet is written only when the variable is set, under a name built from the language and
    // the theme.
    const QString folder = qEnvironmentVariable("KESTO_GALLERY_DIR");
    if (!folder.isEmpty()) {
        const QString file = GalleryFile::path(
            folder, QStringLiteral("sidebar-status-%1-%2").arg(language, dark ? QStringLiteral("dark") : QStringLiteral("light")));
        QVERIFY2(sheet.save(file), qPrintable(file));
    }
    // One failure lists every collected problem, one per line.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
}

QTEST_MAIN(TestSidebar)
#include "TestSidebar.moc"
