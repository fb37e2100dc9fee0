/*
 * Each test gets a fresh data folder, fake clock, AppState and a composited HUDPanel placed at its
 * default spot and already exposed on screen. A test drives the pill only through AppState
 * setters, such as phase, message, done text, stage or level. It then processes events so the
 * view's width report reaches the panel, and advances the fake clock so a pending shrink applies.
 * Checks read the panel's geometry, the view's sizes, buttons, tooltips and accessible name, or
 * grab the view and shadow window and compare pixels with Palette colours. Three counters record
 * which of the panel's callbacks a click reached.
 */
#include "FakeClock.h"
#include "GalleryFile.h"
#include "TempDataDir.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Animation.h"
#include "design/Elevation.h"
#include "design/Onest.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "shell/HUDPanel.h"
#include "shell/HUDView.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

// The pill on the offscreen platform: each kind's size and colours, the
// width following the row, the remembered position, click versus drag, the
// mask without a compositor, and a picture of every state in the gallery.
class TestHUD final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test function, so the faces are registered before any panel is built.
    void initTestCase();
    void init();
    void cleanup();
    void kinds_data();
    void kinds();
    void pictures_data();
    void pictures();
    void hoverLightsOnlyTheIdleCircle();
    void shadowLayerSurroundsThePill();
    void shadowResizesInStepWithThePill();
    void movesFromTheMomentItShows();
    void widthGrowsAtOnceAndShrinksLater();
    void narrowerReportsRestartTheShrink();
    void defaultAndSavedPosition();
    void frameIsThePillsOwnWidth_data();
    void frameIsThePillsOwnWidth();
    void clickAndDrag();
    void dropSnapsBackOnScreen();
    void hidingTakesTheShadowAlong();
    void buttonsOfTheListeningPill();
    void maskWithoutCompositor();
    void shortMessage_data();
    void shortMessage();
    void longMessagesShowWhole_data();
    void longMessagesShowWhole();
    void toolTips();
    void toolTipFollowsThePill();
    void stageSentencesOnWholeSeconds();
    void stillTranscribingNotice();

private:
    void setKind(HUDView::Kind kind);
    QImage capture() const;

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<HUDPanel> m_panel;
    // Incremented by the first callback passed to HUDPanel in init: a click on the idle or failed
    // pill, not a drag and not a button.
    int m_toggles = 0;
    // Incremented by the second callback, which the stop button of the listening pill reaches.
    int m_submits = 0;
    // Incremented by the third callback, which the cancel button of the listening pill reaches.
    int m_cancels = 0;
};

namespace {

// Compares red, green and blue channel by channel and ignores alpha. At the default tolerance of
// 6, (100,100,100) matches (106,94,100) but not (107,100,100).
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Scans the rectangle with both edges included and stops at the first match. Only pixels with
// alpha above 240 count, so antialiased edges and the translucent parts of a shape cannot match a
// colour by accident. An empty area returns false.
bool contains(const QImage& image, const QColor& colour, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).alpha() > 240 && near(image.pixelColor(x, y), colour))
                return true;
    return false;
}

} // namespace

void TestHUD::initTestCase()
{
    Onest::registerFaces();
}

void TestHUD::init()
{
    // Each test builds on its own data folder, and the clock and state are created after it.
    m_data = std::make_unique<TempDataDir>();
    m_clock = std::make_unique<FakeClock>();
    m_state = std::make_unique<AppState>(*m_clock);
    // With access granted the idle pill shows the plain mark; the pictures test revokes it for the
    // crossed-out variant.
    m_state->setAccessibilityGranted(true);
    m_toggles = m_submits = m_cancels = 0;
    m_panel = std::make_unique<HUDPanel>(
        *m_state, [this] { ++m_toggles; }, [this] { ++m_submits; }, [this] { ++m_cancels; }, *m_clock);
    // Composited means a visible shadow window and no mask; maskWithoutCompositor starts from this
    // and switches it off.
    m_panel->setComposited(true);
    // The default config carries no saved anchor, so the panel starts 24 above the bottom of the
    // available area, centred; defaultAndSavedPosition checks exactly this.
    m_panel->restorePosition(m_state->config());
    m_panel->orderFront();
    // Geometry checks and grabs only mean something once the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
}

// Reverse order of creation: the panel refers to the state and the clock, and the state to the
// clock, so each goes before what it uses.
void TestHUD::cleanup()
{
    m_panel.reset();
    m_state.reset();
    m_clock.reset();
    m_data.reset();
}

void TestHUD::setKind(HUDView::Kind kind)
{
    // Leftovers from an earlier kind are cleared first, because a done text or message still
    // present would change which kind the view picks.
    m_state->setDoneText(std::nullopt);
    m_state->setMessage(QString());
    switch (kind) {
    case HUDView::Kind::idle:
        m_state->setPhase(Phase::idle);
        break;
    case HUDView::Kind::listening:
        // Started 7 s ago with a high level, so the timer and the bars have something to draw.
        m_state->setRecordingStarted(m_clock->now().addSecs(-7));
        m_state->setPhase(Phase::recording);
        m_state->setLevel(0.9);
        break;
    case HUDView::Kind::thinking:
        m_state->setPhase(Phase::working);
        m_state->setProcessingStage(DictationStage::transcribing, m_clock->now());
        break;
    // Done is not a phase of its own: an idle phase with a done text gives the done kind.
    case HUDView::Kind::done:
        m_state->setPhase(Phase::idle);
        m_state->setDoneText(QStringLiteral("Notes \u00B7 12 words"));
        break;
    case HUDView::Kind::failed:
        // The message is already in place when the phase turns failed.
        m_state->setMessage(QStringLiteral("Gemini could not be reached. Try again from History."));
        m_state->setPhase(Phase::failed);
        break;
    }
    m_panel->applyLayout();
    // The width report reaches the panel through the event loop; a shrink
    // waits on the clock.
    QCoreApplication::processEvents();
    // After this wait any narrower width has applied too, so every kind ends at its own row width
    // whichever kind came before.
    m_clock->advance(HUDPanel::shrinkDelayMs);
    QCoreApplication::processEvents();
}

QImage TestHUD::capture() const
{
    // The grab covers the pill's view only, without its shadow window. ARGB32 gives every capture
    // one format for pixel reads and image comparisons.
    return m_panel->view()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

namespace {

// The colour at a point given in the widget's own units, at any scale.
QColor pixelAt(const QImage& image, qreal x, qreal y)
{
    // The point is scaled to device pixels and truncated; at ratio 1.5, (26, 8) reads pixel (39,
    // 12).
    return image.pixelColor(int(x * image.devicePixelRatio()), int(y * image.devicePixelRatio()));
}

} // namespace

void TestHUD::kinds_data()
{
    QTest::addColumn<HUDView::Kind>("kind");
    QTest::newRow("idle") << HUDView::Kind::idle;
    QTest::newRow("listening") << HUDView::Kind::listening;
    QTest::newRow("thinking") << HUDView::Kind::thinking;
    QTest::newRow("done") << HUDView::Kind::done;
    QTest::newRow("failed") << HUDView::Kind::failed;
}

// The same checks run for every kind: a 52-high panel exactly as wide as its row, with a settled
// capsule, followed by the colours that belong to that kind.
void TestHUD::kinds()
{
    QFETCH(HUDView::Kind, kind);
    setKind(kind);
    HUDView* view = m_panel->view();
    QCOMPARE(view->kind(), kind);
    QCOMPARE(m_panel->geometry().height(), 52);
    QCOMPARE(m_panel->width(), view->rowWidth(kind));
    QCOMPARE(view->capsuleWidth(), qreal(view->rowWidth(kind)));

    const QImage image = capture();

    const int mid = image.height() / 2;
    // Integer ratio, used for the two pixel offsets below.
    const int dpr = int(image.devicePixelRatio());
    // The capsule's border, then its card fill just inside.
    QVERIFY(near(image.pixelColor(image.width() / 2, 0), Palette::borderDefault.color(), 12));
    QVERIFY(near(image.pixelColor(image.width() / 2, 3 * dpr), Palette::surfaceCard.color()));
    // The corners outside the capsule stay transparent.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

    // Four image pixels are cut off at the top and at the bottom so that the capsule's border row
    // cannot match.
    const QRect row = image.rect().adjusted(0, 4, 0, -4);
    switch (kind) {
    case HUDView::Kind::idle:
        // The idle pill is a circle: its row is as wide as the pill is high.
        QCOMPARE(view->rowWidth(kind), 52);
        QVERIFY(contains(image, Palette::textBody.color(), row));
        break;
    case HUDView::Kind::listening: {
        // The red dot 17 from the left edge, the brand bars, the two buttons.
        QVERIFY(near(image.pixelColor(22 * dpr, mid), Palette::red600.color()));
        // Cutting 100 from each side leaves the middle, clear of the dot on the left and the
        // buttons on the right.
        QVERIFY(contains(image, Palette::brand.color(), row.adjusted(100, 0, -100, 0)));
        QVERIFY(view->cancelButton()->isVisible());
        QVERIFY(view->stopButton()->isVisible());
        // The stop button's right edge sits 9 inside the panel's right edge, allowing 1 for
        // rounding.
        QVERIFY(qAbs(view->stopButton()->geometry().right() + 1 - (m_panel->width() - 9)) <= 1);
        QCOMPARE(view->stopButton()->size(), QSize(36, 36));
        QCOMPARE(view->cancelButton()->size(), QSize(34, 34));
        break;
    }
    case HUDView::Kind::thinking:
        QVERIFY(contains(image, Palette::purple600.color(), row));
        QVERIFY(!view->cancelButton()->isVisible());
        break;
    case HUDView::Kind::done:
        QVERIFY(contains(image, Palette::green600.color(), row));
        QVERIFY(contains(image, Palette::textPrimary.color(), row));
        break;
    case HUDView::Kind::failed:
        QVERIFY(contains(image, Palette::amber600.color(), row));
        break;
    }
}

void TestHUD::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    // Seven states in each of two themes make 14 rows, tagged for example "done dark".
    for (const bool dark : {false, true}) {
        for (const char* name : {"idle", "idle-hovered", "idle-no-access", "listening", "thinking", "done", "failed"})
            QTest::newRow(qPrintable(QString::fromLatin1(name) + (dark ? QStringLiteral(" dark") : QString())))
                << QString::fromLatin1(name) << dark;
    }
}

// The pill as the desktop shows it: its shadow window behind, the pill on
// top, over the window background, saved in the gallery for a person to see.
void TestHUD::pictures()
{
    QFETCH(QString, name);
    QFETCH(bool, dark);
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    // The part before the first dash names the kind: "idle-hovered" and "idle-no-access" both give
    // "idle".
    const QString kindName = name.section(u'-', 0, 0);
    const QList<std::pair<QString, HUDView::Kind>> kinds = {
        {QStringLiteral("idle"), HUDView::Kind::idle},         {QStringLiteral("listening"), HUDView::Kind::listening},
        {QStringLiteral("thinking"), HUDView::Kind::thinking}, {QStringLiteral("done"), HUDView::Kind::done},
        {QStringLiteral("failed"), HUDView::Kind::failed}};
    // Every name in the data starts with one of these keys, so exactly one setKind runs.
    for (const auto& [key, kind] : kinds)
        if (key == kindName)
            setKind(kind);
    // Revoked after setKind, on an idle pill that is already laid out.
    if (name == QLatin1String("idle-no-access"))
        m_state->setAccessibilityGranted(false);
    if (name == QLatin1String("idle-hovered")) {
        // (26, 26) is the centre of the 52-wide idle circle.
        QEnterEvent enter(QPointF(26, 26), QPointF(26, 26), QPointF(26, 26));
        QCoreApplication::sendEvent(m_panel->view(), &enter);
    }

    const QImage shadow = m_panel->shadowWindow()->grab().toImage();
    const QImage pill = capture();
    // The composed picture takes the shadow window's size and ratio, since that window is the
    // larger of the two.
    const qreal ratio = shadow.devicePixelRatio();
    QImage picture(shadow.size(), QImage::Format_ARGB32);
    picture.setDevicePixelRatio(ratio);
    // The background goes down first so the shadow's translucent pixels blend over it as on a
    // desktop.
    picture.fill(Palette::bgApp.color());
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, shadow);
        // The pill's place inside the shadow window; from shadowLayerSurroundsThePill this is (32,
        // 16).
        const QPoint offset = m_panel->geometry().topLeft() - m_panel->shadowWindow()->geometry().topLeft();
        painter.drawImage(offset, pill);
    }
    const QString gallery = qEnvironmentVariable("KESTO_GALLERY_DIR", QDir::temp().filePath(QStringLiteral("kesto-gallery")));
    // Names such as "hud-idle-hovered-dark"; the default folder is under the temp directory.
    QVERIFY(picture.save(GalleryFile::path(gallery, QStringLiteral("hud-%1-%2").arg(name, dark ? "dark" : "light"))));

    // Below the pill the shadow darkens the light background a little.
    const QColor under = picture.pixelColor(picture.width() / 2, picture.height() - int((48 - 6) * ratio));
    // Only in the light theme: there the shadow has a background it can visibly darken.
    if (!dark)
        QVERIFY(qGray(under.rgb()) < qGray(Palette::bgApp.color().rgb()));
    // The row shows its mark: the microphone, crossed out without access.
    const QColor mark = name == QLatin1String("idle-no-access") ? Palette::textTertiary.color() : Palette::textBody.color();
    // Inset by 14 so the border and the hover fill cannot stand in for the mark.
    if (kindName == QLatin1String("idle"))
        QVERIFY(contains(pill, mark, pill.rect().adjusted(14, 14, -14, -14)));
    // The theme is shared across tests, so it goes back to light for those that follow.
    Theme::instance().setMode(Theme::Mode::Light);
}

void TestHUD::hoverLightsOnlyTheIdleCircle()
{
    HUDView* view = m_panel->view();
    QEnterEvent enter(QPointF(26, 26), QPointF(26, 26), QPointF(26, 26));
    QCoreApplication::sendEvent(view, &enter);
    QVERIFY(view->hovering());
    // Row 8 is inside the circle's top, clear of the mark at its middle.
    QVERIFY(near(pixelAt(capture(), 26, 8), Palette::surfaceHover.color()));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    QVERIFY(near(pixelAt(capture(), 26, 8), Palette::surfaceCard.color()));

    // Same enter event on the done pill: only the idle circle reacts to hover.
    setKind(HUDView::Kind::done);
    QCoreApplication::sendEvent(view, &enter);
    QVERIFY(near(pixelAt(capture(), m_panel->view()->width() / 2.0, 8), Palette::surfaceCard.color()));
    // Back to the circle under a pointer that never left: lit again.
    setKind(HUDView::Kind::idle);
    QVERIFY(near(pixelAt(capture(), 26, 8), Palette::surfaceHover.color()));
}

void TestHUD::shadowLayerSurroundsThePill()
{
    // Done gives a pill wider than the circle, so the margins are checked on a real capsule.
    setKind(HUDView::Kind::done);
    QWidget* shadow = m_panel->shadowWindow();
    // 32 to the left and right, 16 above, 48 below.
    QCOMPARE(shadow->geometry(), m_panel->geometry().adjusted(-32, -16, 32, 48));

    // Only the soft shadow of the capsule: no text, no icon.
    const QImage image = shadow->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The expected image is the capsule's shadow painted alone, radius 26 (half of 52), moved by
    // the window's margins. An exact comparison means the shadow window paints nothing else.
    QImage expected(image.size(), QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(image.devicePixelRatio());
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        Shadow::paint(painter, m_panel->view()->capsuleRect().translated(32, 16), 26, Elevation::Lg);
    }
    QCOMPARE(image, expected.convertToFormat(QImage::Format_ARGB32));
    // 16 + 52 + 6: a point 6 below the capsule still carries shadow.
    QVERIFY(pixelAt(image, shadow->width() / 2.0, 16 + 52 + 6).alpha() > 0);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void TestHUD::shadowResizesInStepWithThePill()
{
    // Width changes animate only with animation on; the guard turns it back off however the test
    // ends.
    Animation::setEnabled(true);
    const auto off = qScopeGuard([] { Animation::setEnabled(false); });
    HUDView* pill = m_panel->view();
    // The shadow window draws its capsule with an HUDView of its own, which must follow the pill's
    // width.
    auto* shadow = m_panel->shadowWindow()->findChild<HUDView*>();
    QVERIFY(shadow);
    m_state->setDoneText(QStringLiteral("Notes \u00B7 12 words"));
    const qreal target = pill->rowWidth(HUDView::Kind::done);
    bool sawMiddle = false;
    QElapsedTimer waited;
    waited.start();
    // Polls every millisecond for up to 5 s. At each step the shadow must match the pill, and one
    // width between 52 and the target must be seen, which proves the width moved through the
    // middle instead of jumping.
    while (pill->capsuleWidth() < target && waited.elapsed() < 5000) {
        QCOMPARE(shadow->capsuleWidth(), pill->capsuleWidth());
        sawMiddle = sawMiddle || pill->capsuleWidth() > 52;
        QTest::qWait(1);
    }
    QVERIFY(sawMiddle);
    QCOMPARE(shadow->capsuleWidth(), target);
}

// Turned on in the middle of a recording, the pill moves at once, not only
// at the next change of state; hidden, it stops.
void TestHUD::movesFromTheMomentItShows()
{
    Animation::setEnabled(true);
    const auto off = qScopeGuard([] { Animation::setEnabled(false); });
    // A standalone content view, not the panel's, so showing and hiding are under the test's
    // control.
    HUDView pill(*m_state, HUDView::Layer::Content, *m_clock);
    pill.resize(400, 80);
    m_state->setRecordingStarted(m_clock->now());
    m_state->setPhase(AppState::Phase::recording);
    QVERIFY(!pill.isMoving());
    pill.show();
    QVERIFY(pill.isMoving());
    pill.hide();
    QVERIFY(!pill.isMoving());
}

void TestHUD::widthGrowsAtOnceAndShrinksLater()
{
    m_state->setRecordingStarted(m_clock->now());
    m_state->setPhase(Phase::recording);
    QCoreApplication::processEvents();
    const int wide = m_panel->width();
    // Growing needs no clock: after the event loop alone the panel is at the listening row's
    // width, within 1.
    QVERIFY(wide - m_panel->view()->rowWidth(HUDView::Kind::listening) <= 1);

    m_state->setPhase(Phase::idle);
    QCoreApplication::processEvents();
    // 10 ms before the delay the panel is still wide; the remaining 10 ms brings it to the idle
    // circle.
    m_clock->advance(HUDPanel::shrinkDelayMs - 10);
    QCOMPARE(m_panel->width(), wide);
    m_clock->advance(10);
    QCOMPARE(m_panel->width(), 52);
}

void TestHUD::narrowerReportsRestartTheShrink()
{
    setKind(HUDView::Kind::listening);
    const int wide = m_panel->width();
    // Listening ends: the shrink to the idle circle waits...
    m_state->setPhase(Phase::idle);
    QCoreApplication::processEvents();
    // 200 ms into the wait the panel is still wide.
    m_clock->advance(200);
    QCOMPARE(m_panel->width(), wide);
    // ...and a narrower report within the wait starts it again, with the latest width.
    m_state->setDoneText(QStringLiteral("12 words"));
    QCoreApplication::processEvents();
    const int done = m_panel->view()->rowWidth(HUDView::Kind::done);
    QVERIFY(done < wide && done > 52);
    // 400 ms after idle but only 200 since the done report, still wide; 60 more lands it. This
    // passes only if shrinkDelayMs is above 200 and at most 260.
    m_clock->advance(200);
    QCOMPARE(m_panel->width(), wide);
    m_clock->advance(60);
    QVERIFY(m_panel->width() - done <= 1 && m_panel->width() >= done);
    // A report as wide as the panel applies at once.
    m_state->setPhase(Phase::recording);
    QCoreApplication::processEvents();
    QCOMPARE(m_panel->width(), wide);
}

void TestHUD::defaultAndSavedPosition()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Default spot: the bottom 24 above the available area's bottom.
    QCOMPARE(m_panel->geometry().bottom() + 1, available.bottom() + 1 - 24);
    QCOMPARE(m_panel->geometry().center().x() + 1, available.center().x() + 1);

    // A saved anchor near the right edge: the wide pill is pushed inside.
    Config config = m_state->config();
    // The saved anchor is the frame's bottom centre, as clickAndDrag shows, so hudY of 300 puts
    // the bottom at 300.
    config.hudX = available.right() - 10.0;
    config.hudY = 300.0;
    m_panel->restorePosition(config);
    QCOMPARE(m_panel->geometry().bottom() + 1, 300);
    // The listening pill is wider than 2 × 10, so centred on the anchor it would cross the edge;
    // it is clamped so its right edge meets the screen's.
    setKind(HUDView::Kind::listening);
    QCOMPARE(m_panel->geometry().right(), available.right());

    // Only one coordinate saved: the default spot.
    config.hudY.reset();
    m_panel->restorePosition(config);
    QCOMPARE(m_panel->geometry().bottom() + 1, available.bottom() + 1 - 24);
}

void TestHUD::frameIsThePillsOwnWidth_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("frame");
    // The centre of a 1366-pixel screen at scale 1.5, between two points.
    QTest::newRow("idle, centre a third in") << QPointF(455.33, 488) << 52 << QRect(429, 436, 52, 52);
    // 455 − 166.5 = 288.5 rounds to 289; in the next row 455.5 − 166.5 = 289 exactly, and 488.5 −
    // 52 = 436.5 rounds to 437.
    QTest::newRow("odd width, whole centre") << QPointF(455, 488) << 333 << QRect(289, 436, 333, 52);
    QTest::newRow("odd width, half centre") << QPointF(455.5, 488.5) << 333 << QRect(289, 437, 333, 52);
    // Kept inside, the upper bound winning.
    QTest::newRow("past the right edge") << QPointF(905.5, 600) << 333 << QRect(910 - 333, 512 - 52, 333, 52);
    QTest::newRow("past the left and top") << QPointF(-4, 3) << 52 << QRect(0, 0, 52, 52);
}

void TestHUD::frameIsThePillsOwnWidth()
{
    QFETCH(QPointF, anchor);
    QFETCH(int, width);
    QFETCH(QRect, frame);
    // A frame wider than the pill leaves a column it never paints: a dark
    // sliver at its edge at scale 1.5.
    QCOMPARE(HUDPanel::frameFor(anchor, width, QRect(0, 0, 910, 512)), frame);
}

void TestHUD::clickAndDrag()
{
    HUDView* view = m_panel->view();
    QSignalSpy moved(m_panel.get(), &HUDPanel::moved);
    const QPoint centre = view->rect().center();

    // A wobble of 2 px is still a click.
    QTest::mousePress(view, Qt::LeftButton, {}, centre);
    // 2 px stays under the 3 px that start a drag.
    QTest::mouseMove(view, centre + QPoint(2, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, centre + QPoint(2, 0));
    QCOMPARE(m_toggles, 1);

    // Moving 3 px or more drags the window and is never a click.
    const QPoint start = m_panel->pos();
    QTest::mousePress(view, Qt::LeftButton, {}, centre);
    // The move is built by hand so that it carries the held left button and a global position 40
    // right and 30 up from the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(centre), view->mapToGlobal(QPointF(centre + QPoint(40, -30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(centre), view->mapToGlobal(QPointF(centre + QPoint(40, -30))),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
    QCOMPARE(m_toggles, 1);
    // The window follows the pointer by exactly its offset, and the release brings no toggle.
    QCOMPARE(m_panel->pos(), start + QPoint(40, -30));
    QVERIFY(moved.count() > 0);
    const QRect frame = m_panel->geometry();
    // After a drag the anchor is recomputed as the frame's bottom centre.
    QCOMPARE(*m_panel->anchor(), QPointF(frame.x() + frame.width() / 2.0, frame.y() + frame.height()));

    // Listening, thinking and done pills take no click.
    setKind(HUDView::Kind::thinking);
    // Thinking takes no click, and failed does: the count goes from 1 to 2.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    QCOMPARE(m_toggles, 1);
    setKind(HUDView::Kind::failed);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    QCOMPARE(m_toggles, 2);
}

void TestHUD::dropSnapsBackOnScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    HUDView* view = m_panel->view();
    const QPoint centre = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, {}, centre);
    // A drag a whole screen's height down puts the panel below the available area for as long as
    // it is held.
    const QPointF far = view->mapToGlobal(QPointF(centre)) + QPointF(0, available.height());
    QMouseEvent move(QEvent::MouseMove, QPointF(centre), far, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QVERIFY(m_panel->geometry().bottom() > available.bottom());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(centre), far, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
    QCOMPARE(m_toggles, 0);
    // On release it snaps back inside, with its bottom on the edge itself rather than at the
    // default 24 above it.
    QCOMPARE(m_panel->geometry().bottom(), available.bottom());
    QCOMPARE(m_panel->geometry().center().x(), available.center().x());
}

void TestHUD::hidingTakesTheShadowAlong()
{
    QWidget* shadow = m_panel->shadowWindow();
    QVERIFY(shadow->isVisible());
    // orderOut and orderFront act on both windows, and the shadow comes back with the same
    // margins.
    m_panel->orderOut();
    QVERIFY(!m_panel->isVisible());
    QVERIFY(!shadow->isVisible());
    m_panel->orderFront();
    QVERIFY(shadow->isVisible());
    QCOMPARE(shadow->geometry(), m_panel->geometry().adjusted(-32, -16, 32, 48));
}

void TestHUD::buttonsOfTheListeningPill()
{
    setKind(HUDView::Kind::listening);
    HUDView* view = m_panel->view();
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    QTest::mouseClick(view->stopButton(), Qt::LeftButton);
    QCOMPARE(m_cancels, 1);
    QCOMPARE(m_submits, 1);
    // Each button reaches only its own callback, never the click toggle.
    QCOMPARE(m_toggles, 0);
    QCOMPARE(view->cancelButton()->toolTip(), QStringLiteral("Cancel (Esc)"));
    QCOMPARE(view->stopButton()->toolTip(), QStringLiteral("Stop"));
    // Side by side, 12 apart, both centred on the pill's middle line.
    QCOMPARE(view->stopButton()->geometry().left() - view->cancelButton()->geometry().right() - 1, 12);
    // Vertically centred on the 52-high pill: (52 − 34) / 2 = 9 and (52 − 36) / 2 = 8.
    QCOMPARE(view->cancelButton()->geometry().top(), (52 - 34) / 2);
    QCOMPARE(view->stopButton()->geometry().top(), (52 - 36) / 2);
}

void TestHUD::maskWithoutCompositor()
{
    QVERIFY(m_panel->mask().isEmpty());
    QVERIFY(m_panel->shadowWindow()->isVisible());
    // Without a compositor the shadow window goes, and a mask cuts the panel to the capsule: its
    // middle is inside and its corners are outside.
    m_panel->setComposited(false);
    QVERIFY(!m_panel->shadowWindow()->isVisible());
    setKind(HUDView::Kind::done);
    const QRegion mask = m_panel->mask();
    QVERIFY(!mask.isEmpty());
    QVERIFY(mask.contains(QPoint(m_panel->width() / 2, 26)));
    QVERIFY(!mask.contains(QPoint(0, 0)));
    QVERIFY(!mask.contains(QPoint(m_panel->width() - 1, 51)));
}

void TestHUD::shortMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two sentences, the second one too")
        << "Typing stopped. The rest is on the clipboard." << "Typing stopped. The rest is on the clipboard.";
    // A blank message falls back to the generic text; internal line breaks and outer spaces
    // collapse to single spaces.
    QTest::newRow("blank") << "  \n " << "Something went wrong";
    QTest::newRow("line breaks read as spaces") << " Gemini returned 500:\nInternal \n" << "Gemini returned 500: Internal";
    QTest::newRow("long sentence, uncut")
        << "Gemini answered with something unexpected here" << "Gemini answered with something unexpected here";
}

void TestHUD::shortMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(HUDView::shortMessage(message), shown);
}

void TestHUD::longMessagesShowWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    // Three languages × two messages make six rows. The part before the first "|" is the
    // translatable format, and the parts after it fill its %1, %2 in order.
    for (const char* language : {"en", "ru", "uz"}) {
        const QString code = QString::fromLatin1(language);
        QTest::addRow("%s, service error", language)
            << code << QStringLiteral("Gemini returned %1: %2|500|Internal error encountered, please retry later.");
        QTest::addRow("%s, typing stopped", language)
            << code << QStringLiteral("Typing stopped: the application did not keep up. The rest is on the clipboard.");
    }
}

// Every word of a long failure is on the pill, in every interface language:
// on one or two lines, the pill as wide as they need and inside the screen.
void TestHUD::longMessagesShowWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, message);
    // The guard puts English back even if a check below fails.
    L10n::install(language);
    const auto restore = qScopeGuard([] { L10n::install(QStringLiteral("en")); });
    const QStringList parts = message.split(u'|');
    // Translate first, then fill: the service row reads "Gemini returned 500: Internal error
    // encountered, please retry later." in English.
    QString text = L10n::tr(parts.first().toUtf8().constData());
    for (qsizetype i = 1; i < parts.size(); ++i)
        text = text.arg(parts.at(i));
    // A text equal to its source in Russian or Uzbek means no translation was loaded.
    if (language != QLatin1String("en"))
        QVERIFY2(text != parts.first(), "no translation loaded");
    m_state->setMessage(text);
    m_state->setPhase(Phase::failed);
    QCoreApplication::processEvents();
    m_clock->advance(HUDPanel::shrinkDelayMs);
    QCoreApplication::processEvents();

    const QStringList lines = m_panel->view()->messageLinesShown(HUDView::Kind::failed);
    QVERIFY2(lines.size() <= 2, qPrintable(lines.join(u'/')));
    // At most two lines, and joined with spaces they give back the simplified text, so no word is
    // cut.
    QCOMPARE(lines.join(u' '), text.simplified());
    const QRect screen = m_panel->screen()->availableGeometry();
    QVERIFY2(screen.contains(m_panel->geometry()), qPrintable(QStringLiteral("%1 wide").arg(m_panel->width())));
    QCOMPARE(m_panel->view()->capsuleWidth(), qreal(m_panel->view()->rowWidth(HUDView::Kind::failed)));
    if (!qEnvironmentVariableIsEmpty("KESTO_GALLERY_DIR")) {
        // A tag such as "ru, service error" becomes "ru-service-error".
        QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1String(", "), QLatin1String("-"));
        QVERIFY(m_panel->grab().save(GalleryFile::path(qEnvironmentVariable("KESTO_GALLERY_DIR"),
                                                       QStringLiteral("hud-message-") + name.replace(u' ', u'-'))));
    }
}

void TestHUD::toolTips()
{
    Config config;
    // The default config reads as hold mode with Ctrl + Super; toggle mode with rightCommand reads
    // "press Right Alt".
    QCOMPARE(HUDView::idleToolTip(config), QStringLiteral("Click to record, or hold Ctrl + Super"));
    config.hotkeyMode = HotkeyMode::toggle;
    config.hotkey = HotkeyKind::rightCommand;
    QCOMPARE(HUDView::idleToolTip(config), QStringLiteral("Click to record, or press Right Alt"));
    // The circle explains itself from the start, also to screen readers.
    const QString idle = HUDView::idleToolTip(m_state->config());
    QCOMPARE(m_panel->view()->toolTip(), idle);
    QCOMPARE(m_panel->view()->accessibleName(), idle);
    // The tooltip is read as rich text turns it into, which is what a person sees.
    const auto shownToolTip = [this] {
        QTextDocument shown;
        shown.setHtml(m_panel->view()->toolTip());
        return shown.toPlainText();
    };
    setKind(HUDView::Kind::failed);
    QCOMPARE(shownToolTip(), QStringLiteral("Gemini could not be reached. Try again from History."));
    QCOMPARE(m_panel->view()->accessibleName(), QStringLiteral("Gemini could not be reached. Try again from History."));
    // A server's HTML page shows as its text, all of it, never rendered.
    const QString page = QStringLiteral("Gemini returned 502: <html><head><title>502 Bad Gateway</title></head><body>")
        + QStringLiteral("<p>Upstream timed out.</p>\n").repeated(40) + QStringLiteral("</body></html>");
    m_state->setMessage(page);
    // The page comes back as its own markup, so it was escaped rather than rendered.
    QCOMPARE(shownToolTip(), page);
    m_state->setMessage(QString());
    // Empty and blank messages both fall back to the generic text.
    QCOMPARE(m_panel->view()->toolTip(), QStringLiteral("Something went wrong"));
    m_state->setMessage(QStringLiteral("  \n "));
    QCOMPARE(m_panel->view()->toolTip(), QStringLiteral("Something went wrong"));
}

void TestHUD::toolTipFollowsThePill()
{
    setKind(HUDView::Kind::failed);
    m_state->setMessage(QStringLiteral("Gemini could not be reached: the connection was closed before an answer came. "
                                       "The recording is kept in History; try again from there when you are online."));
    HUDView* view = m_panel->view();
    const QPoint at = view->capsuleRect().center().toPoint();
    // A help event at the capsule's centre, as when the pointer rests there.
    QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &help);
    QTRY_VERIFY(view->shownToolTip());
    QWidget* tip = view->shownToolTip();
    // Clear of the capsule and its text, in lines of a readable width.
    const QRect capsule(view->mapToGlobal(view->capsuleRect().topLeft().toPoint()), view->capsuleRect().size().toSize());
    QVERIFY2(!tip->geometry().intersects(capsule),
             qPrintable(QStringLiteral("tip %1,%2 %3x%4 over the capsule at %5,%6 %7x%8")
                            .arg(tip->x()).arg(tip->y()).arg(tip->width()).arg(tip->height())
                            .arg(capsule.x()).arg(capsule.y()).arg(capsule.width()).arg(capsule.height())));
    // At least 300 wide and wider than tall: a long text wraps into readable lines, not into a
    // narrow column.
    QVERIFY2(tip->width() >= 300, qPrintable(QString::number(tip->width())));
    QVERIFY(tip->height() < tip->width());

    // The failure over, its text goes with it.
    setKind(HUDView::Kind::idle);
    // Either no tip is showing, or the one showing already carries the idle text.
    QVERIFY(!QToolTip::isVisible() || QToolTip::text() == view->toolTip());
    // Hidden so no tip carries over into the next test.
    QToolTip::hideText();
}

void TestHUD::stageSentencesOnWholeSeconds()
{
    // The stage began 300 ms before the pill learns of it; its sentences
    // change at 4 s and 8 s after that start, not a tick of the pill later.
    const QDateTime started = m_clock->now().addMSecs(-300);
    m_state->setPhase(Phase::working);
    m_state->setProcessingStage(DictationStage::transcribing, started);
    const HUDView* view = m_panel->view();
    QCOMPARE(view->accessibleName(), QStringLiteral("Turning speech into text\u2026"));
    // 300 + 3699 = 3999 ms since the stage began: first sentence; 1 ms more reaches 4000 and the
    // second.
    m_clock->advance(3699);
    QCOMPARE(view->accessibleName(), QStringLiteral("Turning speech into text\u2026"));
    m_clock->advance(1);
    QCOMPARE(view->accessibleName(), QStringLiteral("Waiting for the transcript\u2026"));
    // 4000 + 3999 = 7999, then 8000 for the third sentence.
    m_clock->advance(3999);
    QCOMPARE(view->accessibleName(), QStringLiteral("Waiting for the transcript\u2026"));
    m_clock->advance(1);
    QCOMPARE(view->accessibleName(), QStringLiteral("Still processing your audio\u2026"));
    // A new stage starts its own sequence.
    m_state->setProcessingStage(DictationStage::retrying, m_clock->now());
    // A new stage restarts from its own first sentence, whatever time has passed.
    QCOMPARE(view->accessibleName(), QStringLiteral("Trying again\u2026"));
}

void TestHUD::stillTranscribingNotice()
{
    m_state->setPhase(Phase::working);
    const HUDView* view = m_panel->view();
    const QString stage = view->accessibleName();
    // The thinking row's width before the notice, to show that the notice widens it.
    const int width = view->rowWidth(HUDView::Kind::thinking);
    m_state->setStillTranscribingNotice(true);
    QCOMPARE(view->accessibleName(), QStringLiteral("The last dictation is still being transcribed"));
    QVERIFY(view->rowWidth(HUDView::Kind::thinking) > width);
    m_state->setStillTranscribingNotice(false);
    // Clearing the notice brings back the stage sentence shown before it.
    QCOMPARE(view->accessibleName(), stage);
    // A new phase ends it.
    m_state->setStillTranscribingNotice(true);
    m_state->setPhase(Phase::idle);
    // The phase change clears the flag in AppState itself, not only on the pill.
    QVERIFY(!m_state->stillTranscribingNotice());
}

QTEST_MAIN(TestHUD)
#include "TestHUD.moc"
