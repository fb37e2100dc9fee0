/*
 * Draws the dictation pill's content, or only its shadow, and keeps both in step with AppState.
 * Every state signal, the progress label's `shown` signal and a once-a-second timer lead to
 * `refresh`. It re-derives the kind from the phase, measures that kind's row, animates the capsule
 * width toward it, reports new target widths through `onWidth`, and then updates texts, button
 * geometry and timers, in that order. A kind change cross-fades the previous row into the new one
 * on the same curve the width uses. The Content layer alone owns the cancel and stop buttons, the
 * tooltip, the accessible name and the mouse handling. The Shadow layer paints only the soft
 * shadow of the same capsule.
 */
#include "shell/HUDView.h"

#include "core/AppState.h"
#include "core/Config.h"
#include "core/Format.h"
#include "core/L10n.h"
#include "design/Animation.h"
#include "design/Elevation.h"
#include "design/Icon.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "design/TypeModifier.h"
#include "design/components/DictationProgressLabel.h"
#include "design/components/SIconButton.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Widths in `rowWidth` are measured with the same modifiers that later draw the text, so the
// measured row and the painted row agree.
const TypeModifier labelType{13, QFont::DemiBold, 20};
const TypeModifier rowType{14, QFont::DemiBold, 20};
const TypeModifier timeType{14, QFont::DemiBold, 20, -0.01, true};

constexpr qreal leading = 17;
constexpr qreal trailing = 9;
// Message rows end further in than the listening row's buttons: 12 + 9 = 21.
constexpr qreal messageTrailing = 12 + trailing;
constexpr qreal gap = 12;
constexpr qreal iconGap = 10;
// The time slot never narrows below 36, so a short time text does not shrink the row.
constexpr qreal elapsedMinWidth = 36;
constexpr int cancelSize = 34;
constexpr int stopSize = 36;
// A message row's text: one line up to this width; a longer one takes two
// lines, as wide as two lines need, so its end is never cut.
constexpr qreal messageLine = 360;
// With `messageLine` this caps a message at two lines; `messageWidth` widens the box until the
// text fits in them.
constexpr int messageLines = 2;
// Room kept between a grown pill and the screen's edges.
constexpr int screenEdge = 16;

// Rounded up so that sums of widths stay whole pixels; `rowWidth` rounds its total up again.
qreal textWidth(const TypeModifier& type, const QString& text)
{
    return std::ceil(type.measure(text).width());
}

// Used both to measure and to paint, each time with the injected clock's current time.
QString elapsedText(const AppState& state, const QDateTime& now)
{
    return Format::duration(double(Elapsed::seconds(state.recordingStarted(), now)));
}

// The kind change: capsule width and cross-fade share one curve.
QEasingCurve pillCurve()
{
    // Both control points reach y close to 1 early, so the curve rises fast and settles gently
    // toward its end.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.22, 0.61), QPointF(0.36, 1.0), QPointF(1, 1));
    return curve;
}

// The recording began later than the talk key asked: the pill does not
// pretend it listened from the key's moment.
QString listeningLabel(const AppState& state)
{
    return state.recordingLate() ? L10n::tr("Listening, started late\u2026") : L10n::tr("Listening\u2026");
}

} // namespace

HUDView::HUDView(AppState& state, Layer layer, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_layer(layer)
    , m_clock(clock)
{
    // The two layers are told apart by object name.
    setObjectName(layer == Layer::Content ? QStringLiteral("hudView") : QStringLiteral("hudShadowView"));
    // Translucent, so everything outside the painted capsule stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // The fade starts at 1 so the first paint shows the row fully; the width starts as the idle
    // circle's 52.
    m_fade = new AnimatedValue(this, 1.0);
    m_width = new AnimatedValue(this, height);
    m_hover = new AnimatedValue(this, 0.0);
    // Fires on every animation step, so the host follows the drawn width as well as the target.
    connect(m_width, &AnimatedValue::valueChanged, this, [this] {
        if (onCapsuleChanged)
            onCapsuleChanged();
    });

    // In the Shadow layer `m_cancel` and `m_stop` stay null, and `placeButtons` returns at once.
    if (m_layer == Layer::Content) {
        auto* cancel = new SIconButton(QStringLiteral("x"), IconButtonVariant::Ghost, cancelSize, this);
        cancel->setObjectName(QStringLiteral("hudCancel"));
        cancel->setIconSize(16);
        cancel->setHelp(L10n::tr("Cancel (Esc)"));
        connect(cancel, &SIconButton::clicked, this, [this] {
            if (onCancel)
                onCancel();
        });
        auto* stop = new SIconButton(QStringLiteral("square"), IconButtonVariant::Primary, stopSize, this);
        stop->setObjectName(QStringLiteral("hudStop"));
        stop->setIconSize(14);
        stop->setHelp(L10n::tr("Stop"));
        connect(stop, &SIconButton::clicked, this, [this] {
            if (onSubmit)
                onSubmit();
        });
        m_cancel = cancel;
        m_stop = stop;
    }

    // 1000 / 30 is 33 ms in integer division.
    m_frameTimer.setInterval(1000 / 30);
    connect(&m_frameTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // Each tick re-runs `refresh`, so the elapsed time and the row width it implies are
    // re-measured every second.
    m_secondTimer.setInterval(1000);
    connect(&m_secondTimer, &QTimer::timeout, this, &HUDView::refresh);
    // Kept hidden: the label is only a source of the stage text and of `shown` signals.
    m_progress = new DictationProgressLabel(clock, this);
    m_progress->hide();
    connect(m_progress, &DictationProgressLabel::shown, this, &HUDView::refresh);

    // Any state change goes through `refresh`, which decides what actually changed.
    connect(&m_state, &AppState::phaseChanged, this, &HUDView::refresh);
    connect(&m_state, &AppState::dictationChanged, this, &HUDView::refresh);
    connect(&m_state, &AppState::messageChanged, this, &HUDView::refresh);
    connect(&m_state, &AppState::accessibilityChanged, this, &HUDView::refresh);
    connect(&m_state, &AppState::configChanged, this, &HUDView::refresh);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    // Turning animation on or off can start or stop the frame timer.
    connect(&Animation::changes(), &Animation::Switch::changed, this, [this] {
        updateTimers();
        update();
    });
    // Live bars redraw with the frame timer; only still bars need a repaint
    // for each new level.
    connect(&m_state, &AppState::levelChanged, this, [this] {
        if (!m_frameTimer.isActive())
            update();
    });

    // Progress is followed before the kind and width are computed, so a thinking row measures the
    // label's current text.
    followProgress();
    m_kind = kindFor(m_state);
    m_previousKind = m_kind;
    // The first width is set without animation, and `m_reportedWidth` matches it, so the first
    // `refresh` reports only a real change.
    m_width->setValue(rowWidth(m_kind));
    m_reportedWidth = rowWidth(m_kind);
    updateTexts();
    placeButtons();
    updateTimers();
}

HUDView::~HUDView() = default;

HUDView::Kind HUDView::kindFor(const AppState& state)
{
    switch (state.phase()) {
    case AppState::Phase::recording:
        return Kind::listening;
    case AppState::Phase::working:
        return Kind::thinking;
    case AppState::Phase::failed:
        return Kind::failed;
    case AppState::Phase::idle:
        break;
    }
    // An idle phase shows the result row while a done text exists and the circle otherwise.
    return state.doneText() ? Kind::done : Kind::idle;
}

bool HUDView::animated() const
{
    // The Shadow layer never counts as animated, so it never runs the frame timer.
    return m_layer == Layer::Content && Animation::looping();
}

QString HUDView::rowText(Kind kind) const
{
    switch (kind) {
    case Kind::thinking:
        // Precedence while thinking: the still-transcribing notice, then the lost microphone, then
        // the progress sentence.
        if (m_state.stillTranscribingNotice())
            return L10n::tr("The last dictation is still being transcribed");
        if (m_state.microphoneLost())
            return L10n::tr("The microphone was disconnected");
        // Falls back to the state's message for now while the label has no text yet.
        return m_progress->text().isEmpty() ? m_state.processingMessage(m_clock.now()) : m_progress->text();
    case Kind::done:
        return m_state.doneText().value_or(QString());
    case Kind::failed:
        return shortMessage(m_state.message());
    case Kind::idle:
    case Kind::listening:
        break;
    }
    // Idle and listening have no row text; the listening label is drawn by `paintListening`.
    return {};
}

int HUDView::rowWidth(Kind kind, bool compact) const
{
    // In compact form every kind except listening is the 52-wide circle.
    if (compact && kind != Kind::listening)
        return height;
    switch (kind) {
    case Kind::idle:
        return height;
    case Kind::listening: {
        const qreal elapsed = std::max(elapsedMinWidth, textWidth(timeType, elapsedText(m_state, m_clock.now())));
        const qreal inner = compact ? PulseDot::size + gap + elapsed
                                    : PulseDot::size + gap + textWidth(labelType, listeningLabel(m_state)) + gap
                                          + m_wave.size().width() + gap + elapsed;
        // The fixed parts add up to 17 + 12 + 34 + 12 + 36 + 9 = 120, so a listening row is 120
        // plus the dot, label, wave and time part, rounded up.
        return int(std::ceil(leading + inner + gap + cancelSize + gap + stopSize + trailing));
    }
    case Kind::thinking:
        // The 17 here and the 18 below match the icon sizes `paintRow` uses. A thinking text 100
        // wide gives 17 + 17 + 10 + 100 + 21 = 165.
        return int(std::ceil(leading + 17 + iconGap + messageWidth(17, rowText(kind)) + messageTrailing));
    case Kind::done:
    case Kind::failed:
        return int(std::ceil(leading + 18 + iconGap + messageWidth(18, rowText(kind)) + messageTrailing));
    }
    return height;
}

qreal HUDView::messageWidth(qreal iconSize, const QString& text) const
{
    const qreal natural = textWidth(rowType, text);
    // A text up to 360 wide stays on one line at its natural width.
    if (natural <= messageLine)
        return natural;
    const QScreen* screen = window()->screen() ? window()->screen() : QGuiApplication::primaryScreen();
    // The room is the available screen width less both 16 margins and the row's fixed parts, but
    // never under 360. For 1440 and an 18 icon: 1440 − 32 − 66 = 1342. Without any screen it
    // assumes 1024.
    const qreal room = std::max(messageLine, (screen ? screen->availableGeometry().width() : 1024) - 2 * screenEdge
                                                 - (leading + iconSize + iconGap + messageTrailing));
    const qreal twoLines = messageLines * rowType.lineHeight();
    // The search starts at half the natural width, for example 900 → 450, and grows by 8 until the
    // text fits two lines or reaches the room.
    qreal width = std::min(room, std::max(messageLine, std::ceil(natural / messageLines)));
    while (width < room && rowType.measure(text, width).height() > twoLines)
        width = std::min(room, width + 8);
    // Returns the wrapped text's real width, which can be narrower than the box it was wrapped in.
    return std::ceil(rowType.measure(text, width).width());
}

QStringList HUDView::messageLinesShown(Kind kind) const
{
    const QString text = rowText(kind);
    // The extra 1 matches the box `paintIconAndText` draws into, so these lines break where the
    // painted ones do.
    return rowType.lines(text, messageWidth(kind == Kind::thinking ? 17 : 18, text) + 1);
}

qreal HUDView::capsuleWidth() const
{
    return m_width->value();
}

QRectF HUDView::capsuleRect() const
{
    // The capsule is centred horizontally in the contents area, top-aligned, and always 52 tall
    // whatever the view's height.
    const QRectF area = QRectF(rect()).marginsRemoved(contentsMargins());
    const qreal w = capsuleWidth();
    return QRectF(area.x() + (area.width() - w) / 2, area.y(), w, height);
}

void HUDView::followProgress()
{
    // Leaving thinking clears the remembered stage, so the next thinking phase sets the label up
    // afresh.
    if (kindFor(m_state) != Kind::thinking) {
        if (m_progressStage) {
            m_progressStage.reset();
            m_progressStart.reset();
            m_progress->setProgress(std::nullopt, {});
        }
        return;
    }
    const std::optional<QDateTime> started = m_state.processingStarted();
    const DictationStage stage = m_state.processingStage();
    // The label is set again only when the stage or its start changes, not on each `refresh` it
    // triggers itself.
    if (m_progressStage == stage && m_progressStart == started)
        return;
    m_progressStage = stage;
    m_progressStart = started;
    m_progress->setProgress(started, [this](const QDateTime& at) { return m_state.processingMessage(at); });
}

void HUDView::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    refresh();
}

void HUDView::refresh()
{
    followProgress();
    const Kind next = kindFor(m_state);
    // Compared with `m_reportedWidth` rather than the animated value, so `onWidth` fires once per
    // new target, not per frame.
    if (next != m_kind)
        setKind(next);
    const int width = rowWidth(m_kind);
    if (width != m_reportedWidth) {
        m_reportedWidth = width;
        // A target already under way is not restarted.
        if (m_width->target() != width) {
            // Both layers resize on the same curve, so the shadow keeps in
            // step with the pill.
            if (Animation::enabled())
                m_width->animateTo(width, transitionMs, pillCurve());
            else
                m_width->setValue(width);
        }
        if (onWidth)
            onWidth(width);
    }
    updateTexts();
    placeButtons();
    updateTimers();
    update();
}

void HUDView::updateTexts()
{
    // The Shadow layer has no tooltip and no accessible name.
    if (m_layer != Layer::Content)
        return;
    setToolTip(toolTipFor(m_kind));
    // A tooltip on show follows the pill: the new one, or none.
    if (!m_toolTipShown.isEmpty() && m_toolTipShown != toolTip()) {
        if (underMouse() && !toolTip().isEmpty()) {
            showToolTip(QCursor::pos());
        } else {
            // At once: Qt's own hiding waits a moment.
            if (QWidget* tip = shownToolTip())
                tip->hide();
            QToolTip::hideText();
        }
        // `m_toolTipShown` is cleared only once no tooltip of ours remains on show.
        if (!shownToolTip())
            m_toolTipShown.clear();
    }
    // Screen readers hear what the pill shows; the circle reads its tooltip.
    setAccessibleName(m_kind == Kind::idle        ? idleToolTip(m_state.config())
                      : m_kind == Kind::listening ? listeningLabel(m_state)
                                                  : rowText(m_kind));
}

void HUDView::setKind(Kind kind)
{
    // A kind change during a running fade restarts the fade from 0, with the interrupted kind as
    // the previous one. At most two rows are ever painted.
    m_previousKind = m_kind;
    m_kind = kind;
    if (kind == Kind::listening)
        m_wave.resetSmoother();
    if (Animation::enabled()) {
        m_fade->setValue(0.0);
        m_fade->animateTo(1.0, transitionMs, pillCurve());
    } else {
        m_fade->setValue(1.0);
    }
    // Runs after the kind is set, so the hover target reflects the new kind.
    updateHover();
}

void HUDView::updateHover()
{
    // Only the idle circle lights up, also when it comes back under a
    // pointer that never left.
    const qreal target = m_kind == Kind::idle && m_hovering ? 1.0 : 0.0;
    // An unchanged target leaves a running hover animation alone.
    if (m_hover->target() == target)
        return;
    // A transition, not motion of its own: reduced motion keeps it.
    if (m_layer == Layer::Content && Animation::enabled())
        m_hover->animateTo(target, 120, QEasingCurve(QEasingCurve::OutCubic));
    else
        m_hover->setValue(target);
}

void HUDView::updateTimers()
{
    // The frame timer needs the listening kind, the Content layer with looping animation, and a
    // visible widget.
    const bool live = m_kind == Kind::listening && animated() && isVisible();
    if (live && !m_frameTimer.isActive())
        m_frameTimer.start();
    else if (!live)
        m_frameTimer.stop();
    // The second timer runs whenever listening, in both layers and even hidden. The time's width
    // changes the row width, and the shadow must keep pace.
    const bool ticking = m_kind == Kind::listening;
    if (ticking && !m_secondTimer.isActive())
        m_secondTimer.start();
    else if (!ticking)
        m_secondTimer.stop();
}

void HUDView::placeButtons()
{
    if (!m_cancel || !m_stop)
        return;
    const bool show = m_kind == Kind::listening;
    m_cancel->setVisible(show);
    m_stop->setVisible(show);
    if (!show)
        return;
    const QRectF capsule = QRectF(rect()).marginsRemoved(contentsMargins());
    const qreal w = rowWidth(Kind::listening);
    // Buttons go by the final listening width, not the animated capsule. With a 300-wide area at x
    // 0 and w 260: right = 280 − 9 = 271, so stop sits at 235 and cancel at 235 − 12 − 34 = 189.
    const qreal right = capsule.x() + (capsule.width() + w) / 2 - trailing;
    const qreal middle = capsule.y() + height / 2.0;
    m_stop->setGeometry(int(std::round(right - stopSize)), int(std::round(middle - stopSize / 2.0)), stopSize, stopSize);
    m_cancel->setGeometry(int(std::round(right - stopSize - gap - cancelSize)),
                          int(std::round(middle - cancelSize / 2.0)), cancelSize, cancelSize);
}

void HUDView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    // A radius of half the height makes the ends full semicircles.
    const qreal radius = height / 2.0;

    if (m_layer == Layer::Shadow) {
        Shadow::paint(painter, capsule, radius, Elevation::Lg);
        return;
    }

    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    // Hover tints only the idle circle; leftover hover from an earlier kind is ignored.
    const qreal hover = m_kind == Kind::idle ? m_hover->value() : 0.0;
    QColor fill = Palette::surfaceCard.color();
    if (hover > 0) {
        const QColor hovered = Palette::surfaceHover.color();
        // Each channel is mixed linearly, so hover 0.5 gives the midpoint of the two colours.
        fill = QColor::fromRgbF(fill.redF() + (hovered.redF() - fill.redF()) * hover,
                                fill.greenF() + (hovered.greenF() - fill.greenF()) * hover,
                                fill.blueF() + (hovered.blueF() - fill.blueF()) * hover);
    }
    // Without a compositor the window is cut to the capsule by a mask with no
    // soft edge: what the antialiased edge leaves see-through would show as
    // dark specks, so the fill goes under it too.
    if (!window()->mask().isEmpty())
        painter.fillRect(rect(), fill);
    painter.fillPath(shape, fill);

    painter.save();
    // Clipping to the capsule cuts a row that is wider than the capsule while the width is still
    // animating.
    painter.setClipPath(shape);
    const qreal fade = m_fade->value();
    // The outgoing row is painted only while a fade runs between two different kinds.
    if (fade < 1.0 && m_previousKind != m_kind)
        paintRow(painter, m_previousKind, capsule, 1.0 - fade);
    paintRow(painter, m_kind, capsule, fade);
    painter.restore();

    // The 1-point border, inside the edge.
    QPainterPath border;
    // The half-pixel inset puts the whole 1-point pen inside the capsule edge.
    border.addRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.setPen(QPen(Palette::borderDefault.color(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
}

void HUDView::paintRow(QPainter& painter, Kind kind, const QRectF& capsule, qreal opacity)
{
    // A fully faded row, as at the fade's start, costs nothing.
    if (opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(opacity);
    const qreal w = rowWidth(kind);
    // Each row is centred on the capsule at its own final width, so its text does not reflow while
    // the capsule resizes.
    const QRectF row(capsule.center().x() - w / 2, capsule.y(), w, height);
    // Idle is already a circle and listening has its own small form, so only the message kinds
    // shrink to an icon.
    if (m_compact && kind != Kind::idle && kind != Kind::listening) {
        paintCompactIcon(painter, kind, row);
        painter.restore();
        return;
    }
    switch (kind) {
    case Kind::idle: {
        const bool granted = m_state.accessibilityGranted();
        const QRectF icon(row.center().x() - 10, row.center().y() - 10, 20, 20);
        Icon::paint(painter, granted ? QStringLiteral("mic") : QStringLiteral("mic-off"), icon, 20,
                    granted ? Palette::textBody : Palette::textTertiary, 1.75);
        break;
    }
    case Kind::listening:
        paintListening(painter, row);
        break;
    case Kind::thinking: {
        paintIconAndText(painter, row, "sparkles", 17, Palette::purple600, rowText(kind), Palette::purple600);
        break;
    }
    case Kind::done:
        // Something still going on is no success yet.
        if (m_state.doneOngoing())
            paintIconAndText(painter, row, "keyboard", 18, Palette::textBody, rowText(kind), Palette::textPrimary);
        else
            paintIconAndText(painter, row, "circle-check", 18, Palette::green600, rowText(kind), Palette::textPrimary);
        break;
    case Kind::failed:
        paintIconAndText(painter, row, "triangle-alert", 18, Palette::amber600, rowText(kind), Palette::textPrimary);
        break;
    }
    painter.restore();
}

void HUDView::paintCompactIcon(QPainter& painter, Kind kind, const QRectF& row)
{
    // These defaults serve the thinking kind.
    const char* icon = "sparkles";
    const ColorToken* colour = &Palette::purple600;
    if (kind == Kind::done) {
        icon = m_state.doneOngoing() ? "keyboard" : "circle-check";
        colour = m_state.doneOngoing() ? &Palette::textBody : &Palette::green600;
    } else if (kind == Kind::failed) {
        icon = "triangle-alert";
        colour = &Palette::amber600;
    }
    // Every compact icon is 18, including thinking, which is 17 in the full row.
    Icon::paint(painter, QString::fromLatin1(icon), QRectF(row.center().x() - 9, row.center().y() - 9, 18, 18), 18,
                *colour, 1.75);
}

void HUDView::paintListening(QPainter& painter, const QRectF& row)
{
    const qreal middle = row.center().y();
    qreal x = row.x() + leading;
    // The pulse and the wave run on wall-clock time, while the elapsed time reads the injected
    // clock.
    const double time = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    PulseDot::paint(painter, QPointF(x + PulseDot::size / 2, middle), Palette::red600.color(), animated(), time);
    x += PulseDot::size + gap;

    // The compact form drops the label and the wave, just as the compact branch of `rowWidth`
    // does.
    if (!m_compact) {
        const QString label = listeningLabel(m_state);
        const qreal labelWidth = textWidth(labelType, label);
        labelType.draw(painter, QRectF(x, middle - 10, labelWidth, 20), label, Palette::textSecondary);
        x += labelWidth + gap;

        const QSizeF wave = m_wave.size();
        const QPointF waveOrigin(x, middle - wave.height() / 2);
        if (animated())
            m_wave.paintAnimated(painter, waveOrigin, Palette::brand.color(), m_state.level(),
                                 QDateTime::currentDateTime());
        else
            m_wave.paintStill(painter, waveOrigin, Palette::brand.color(), m_state.level());
        x += wave.width() + gap;
    }

    const QString elapsed = elapsedText(m_state, m_clock.now());
    // The same minimum as in `rowWidth`, so the drawn slot matches the measured one.
    const qreal elapsedWidth = std::max(elapsedMinWidth, textWidth(timeType, elapsed));
    timeType.draw(painter, QRectF(x, middle - 10, elapsedWidth, 20), elapsed, Palette::textPrimary);
}

void HUDView::paintIconAndText(QPainter& painter, const QRectF& row, const char* icon, qreal iconSize,
                               const ColorToken& iconColour, const QString& text, const ColorToken& textColour)
{
    const qreal middle = row.center().y();
    qreal x = row.x() + leading;
    Icon::paint(painter, QString::fromLatin1(icon), QPointF(x, middle - iconSize / 2), iconSize, iconColour, 1.75);
    x += iconSize + iconGap;
    // The text box is always two lines tall and centred on the row, whatever the number of lines
    // the text takes.
    const qreal block = messageLines * rowType.lineHeight();
    rowType.draw(painter, QRectF(x, middle - block / 2, messageWidth(iconSize, text) + 1, block), text, textColour);
}

void HUDView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and every press in the Shadow layer, go to the default handling.
    if (m_layer != Layer::Content || event->button() != Qt::LeftButton || !window()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    // Global positions are kept because the window moves under the cursor; local ones would drift
    // with it.
    m_pressGlobal = event->globalPosition().toPoint();
    m_windowOrigin = window()->pos();
}

void HUDView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    // Inside 3 points it is still a click: (2, 2) has length 2.83, while (3, 0) starts a drag.
    // Once dragging, every move counts.
    if (!m_dragging && std::hypot(delta.x(), delta.y()) < dragThreshold)
        return;
    m_dragging = true;
    window()->move(m_windowOrigin + delta);
}

void HUDView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        // An ended drag reports itself and never toggles.
        if (onDragEnded)
            onDragEnded();
        return;
    }
    // Only the idle and failed kinds toggle, and only on a release inside the capsule, not its
    // transparent surroundings.
    if (clickable() && capsuleRect().contains(event->position()) && onToggle)
        onToggle();
}

void HUDView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    updateHover();
}

void HUDView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    updateHover();
}

void HUDView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The buttons are placed from `rect()`, so each resize places them again.
    placeButtons();
}

// A pill shown during a recording moves at once, and a hidden one costs
// no frames.
void HUDView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTimers();
}

void HUDView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding stops the frame timer, because `updateTimers` requires visibility.
    updateTimers();
}
