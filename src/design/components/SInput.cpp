/*
 * Builds a text field around a frameless, transparent QLineEdit and paints everything around it
 * itself: the box, its shadow and border, an optional leading icon, the placeholder and an
 * optional suffix. layoutEdit() places the line edit between the icon and the suffix. An event
 * filter follows the edit's focus to recolour the border, drop the shadow and show a FocusRing.
 * Theme changes re-run applyColors(), which hands the text and selection colours to the edit's
 * palette. A size change goes through restyle(), which rebuilds the style and relays out the edit.
 */
#include "design/components/SInput.h"

#include "design/components/FocusRing.h"

#include "design/Onest.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "design/Tokens.h"
#include "design/components/TextFieldMenu.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// The line edit's own left margin, so the placeholder sits where text starts.
constexpr int editTextInset = 2;
} // namespace

InputStyle InputStyle::of(ControlSize size)
{
    using namespace Palette;
    InputStyle style;
    // Sm gives 32 and Lg gives 48; any other size gives 40. Fields not set here, such as padding
    // and sizes, keep the defaults declared in InputStyle.
    style.height = size == ControlSize::Sm ? 32 : size == ControlSize::Lg ? 48 : 40;
    style.text = textPrimary;
    style.placeholder = textTertiary;
    style.icon = textTertiary;
    style.suffix = textSecondary;
    style.fill = surfaceCard;
    style.fillSunken = surfaceSubtle;
    style.border = borderStrong;
    style.borderHot = textSecondary;
    style.borderError = red500;
    style.borderFocus = Palette::borderFocus;
    style.focusRing = Palette::ring;
    style.errorRing = Palette::errorRing;
    return style;
}

SInput::SInput(const QString& placeholder, ControlSize size, QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_placeholder(placeholder)
    , m_size(size)
    , m_style(InputStyle::of(size))
{
    TextFieldMenu::install();
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focusing this widget, by Tab or by setFocus, passes the focus on to the line edit.
    setFocusProxy(m_edit);
    setCursor(Qt::IBeamCursor);
    m_edit->setFrame(false);
    // The edit's font comes from the style at construction, so it is set here rather than in
    // applyColors().
    m_edit->setFont(Onest::font(m_style.textSize, QFont::Normal));
    // The focus ring is drawn by this widget, so the platform's own focus rectangle is turned off.
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A bullet of the text's own size; the default black circle is far larger.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; lineedit-password-character: 8226; }"));
    m_edit->setAccessibleName(placeholder);
    // Lets eventFilter() see the edit's focus changes, because the focus itself lives on the edit
    // and not on this widget.
    m_edit->installEventFilter(this);
    // Repaints so what this widget draws over the edit, such as the placeholder, stays in step
    // with the text, and then forwards the signal.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        update();
        Q_EMIT textChanged(text);
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &SInput::submitted);
    // Theme changes recolour the edit's palette; the colours painted directly are read at paint
    // time.
    connect(&Theme::instance(), &Theme::changed, this, &SInput::applyColors);
    applyColors();
}

QString SInput::text() const
{
    return m_edit->text();
}

void SInput::setText(const QString& text)
{
    // Leaves the edit's cursor and selection alone when nothing would change.
    if (text != m_edit->text())
        m_edit->setText(text);
}

void SInput::setPlaceholder(const QString& placeholder)
{
    m_placeholder = placeholder;
    m_edit->setAccessibleName(placeholder);
    update();
}

void SInput::setIcon(const QString& name)
{
    m_icon = name;
    layoutEdit();
    update();
}

void SInput::setControlSize(ControlSize size)
{
    m_size = size;
    restyle();
}

void SInput::setSunken(bool sunken)
{
    m_sunken = sunken;
    update();
}

bool SInput::isSecure() const
{
    // Any echo mode other than Normal counts as secure.
    return m_edit->echoMode() != QLineEdit::Normal;
}

void SInput::setSecure(bool secure)
{
    m_edit->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void SInput::setSuffix(const QString& suffix)
{
    m_suffix = suffix;
    layoutEdit();
    update();
}

void SInput::setError(bool error)
{
    m_error = error;
    update();
}

void SInput::requestFocus()
{
    m_edit->setFocus(Qt::OtherFocusReason);
}

void SInput::restyle()
{
    m_style = InputStyle::of(m_size);
    updateGeometry();
    // The edit's rectangle depends on the style's padding and height, so it is placed again.
    layoutEdit();
    update();
}

void SInput::applyColors()
{
    // The line edit paints its own text: hand it the theme's colours now.
    QPalette palette = m_edit->palette();
    // A transparent base lets this widget's own fill show behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, m_style.text.color());
    // Disabled, the whole field is drawn at the shared reduced opacity; the
    // line edit's text follows through its disabled colour.
    QColor dimmed = m_style.text.color();
    // The alpha is scaled rather than replaced, so an opaque text colour with a disabled opacity
    // of 0.4 becomes alpha 0.4.
    dimmed.setAlphaF(dimmed.alphaF() * Tokens::disabledOpacity);
    palette.setColor(QPalette::Disabled, QPalette::Text, dimmed);
    palette.setColor(QPalette::Highlight, Palette::brand.color());
    palette.setColor(QPalette::HighlightedText, Palette::white.color());
    m_edit->setPalette(palette);
    update();
}

QRectF SInput::boxRect() const
{
    // The box reaches the control's sides; the focus ring lies over what is
    // beside it (room is kept above and below).
    return QRectF(0, (height() - m_style.height) / 2.0, width(), m_style.height);
}

QColor SInput::borderColor() const
{
    // Focus wins over error, and error over hover; an errored field that has focus keeps the focus
    // border, while ringColor() turns the ring to the error colour.
    if (m_focused)
        return m_style.borderFocus.color();
    if (m_error)
        return m_style.borderError.color();
    if (m_hovered)
        return m_style.borderHot.color();
    return m_style.border.color();
}

QColor SInput::ringColor() const
{
    // A transparent ring means nothing is drawn when the field has no focus.
    if (!m_focused)
        return Qt::transparent;
    return (m_error ? m_style.errorRing : m_style.focusRing).color();
}

Elevation SInput::shadow() const
{
    // A sunken field has no shadow, and a focused one trades its shadow for the ring.
    return m_sunken || m_focused ? Elevation::None : Elevation::Xs;
}

QSize SInput::sizeHint() const
{
    // A fixed preferred width of 240; the height keeps room for the ring above and below the box.
    return QSize(240, m_style.height + 2 * m_style.ring);
}

QSize SInput::minimumSizeHint() const
{
    // The minimum width keeps 40 px of text room between the paddings.
    return QSize(2 * m_style.padding + 40, m_style.height + 2 * m_style.ring);
}

void SInput::layoutEdit()
{
    const QRectF box = boxRect();
    // The edit starts after the padding and, with an icon, after the icon and its spacing.
    qreal left = box.left() + m_style.padding;
    if (!m_icon.isEmpty())
        left += m_style.iconSize + m_style.spacing;
    qreal right = box.right() - m_style.padding;
    if (!m_suffix.isEmpty()) {
        const QFontMetricsF metrics(Onest::font(m_style.suffixSize, QFont::Normal));
        // The suffix's ceiled width plus spacing is reserved on the right, the same width
        // paintEvent uses to right-align it.
        right -= std::ceil(metrics.horizontalAdvance(m_suffix)) + m_style.spacing;
    }
    const int editHeight = m_edit->sizeHint().height();
    // The width is clamped at zero when the icon and the suffix leave no room; the edit is
    // vertically centred at its own preferred height.
    m_edit->setGeometry(QRect(int(left), int(box.center().y() - editHeight / 2.0), std::max(0, int(right - left)),
                              editHeight));
}

void SInput::resizeEvent(QResizeEvent*)
{
    layoutEdit();
}

void SInput::showEvent(QShowEvent*)
{
    // The guard ensures only the first show may take focus, so hiding and showing again never
    // steals it.
    if (!m_appeared) {
        m_appeared = true;
        if (m_focusOnAppear)
            requestFocus();
    }
}

void SInput::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void SInput::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void SInput::mousePressEvent(QMouseEvent* event)
{
    // The whole box, padding and icon included, focuses the field.
    if (event->button() == Qt::LeftButton)
        m_edit->setFocus(Qt::MouseFocusReason);
}

bool SInput::eventFilter(QObject* watched, QEvent* event)
{
    // Only the edit's focus events matter here; all other events pass straight through.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The focus may have moved on while this event was on its way (a
        // panel that keeps the keyboard takes it straight back).
        const bool focused = event->type() == QEvent::FocusIn && m_edit->hasFocus();
        // Acting only on a real change avoids repeated focusChanged signals.
        if (focused != m_focused) {
            m_focused = focused;
            showRing();
            update();
            Q_EMIT focusChanged(focused);
        }
    }
    // The event is not consumed, so the edit still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

void SInput::showRing()
{
    // The ring is created on the first focus, once there is a parent widget. Its shape and colour
    // are lambdas evaluated later, so it follows resizes and error changes.
    if (!m_ring && m_focused && parentWidget()) {
        m_ring = new FocusRing(
            this,
            [this] {
                QPainterPath shape;
                shape.addRoundedRect(boxRect(), m_style.radius, m_style.radius);
                return shape;
            },
            [this] { return ringColor(); });
    }
    if (m_ring) {
        // The ring is hidden whenever the field loses focus or is itself hidden.
        m_ring->setVisible(m_focused && isVisible());
        m_ring->update();
    }
}

void SInput::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This opacity covers only what this widget paints; the edit's text dims through the disabled
    // palette colour set in applyColors().
    if (!isEnabled())
        painter.setOpacity(Tokens::disabledOpacity);
    const QRectF box = boxRect();
    Shadow::paint(painter, box, m_style.radius, shadow());
    ControlPaint::fill(painter, box, m_style.radius, (m_sunken ? m_style.fillSunken : m_style.fill).color());
    ControlPaint::innerBorder(painter, box, m_style.radius, borderColor());

    if (!m_icon.isEmpty()) {
        const QPointF at(box.left() + m_style.padding, box.center().y() - m_style.iconSize / 2.0);
        ControlPaint::icon(painter, m_icon, at, m_style.iconSize, m_style.icon.color(), 1.75);
    }
    const QRectF edit = m_edit->geometry();
    if (showsPlaceholder()) {
        const QFont font = Onest::font(m_style.textSize, QFont::Normal);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(m_style.placeholder.color());
        // The placeholder is elided to the edit's width less the inset and drawn at the same
        // inset, so it lines up with typed text.
        const QString shown = metrics.elidedText(m_placeholder, Qt::ElideRight, edit.width() - editTextInset);
        painter.drawText(QPointF(edit.left() + editTextInset, box.center().y() - metrics.height() / 2 + metrics.ascent()),
                         shown);
    }
    if (!m_suffix.isEmpty()) {
        const QFont font = Onest::font(m_style.suffixSize, QFont::Normal);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(m_style.suffix.color());
        // The suffix is right-aligned against the padding, the same space layoutEdit() reserved
        // for it.
        const qreal x = box.right() - m_style.padding - std::ceil(metrics.horizontalAdvance(m_suffix));
        painter.drawText(QPointF(x, box.center().y() - metrics.height() / 2 + metrics.ascent()), m_suffix);
    }
}
