/*
 * Shows an onboarding step's mascot artwork with a soft blue shadow, a title with an info button
 * beside it, and a subtitle. It also positions an info card, which lives in a separate host
 * widget, over the subtitle. present swaps the artwork and texts, and setInfoOpen opens or closes
 * the card, hides the subtitle's text and moves focus off any control the card covers. placeCard
 * runs when this widget or the subtitle moves or resizes, so the card keeps to the subtitle. While
 * the card is open, an application-wide event filter takes key presses: Escape asks to toggle the
 * card, and focus moves skip covered widgets.
 */
#include "onboarding/StepIntro.h"

#include "design/Elevation.h"
#include "design/Palette.h"
#include "design/components/ControlStyle.h"
#include "design/components/FocusChain.h"
#include "design/components/FocusGuard.h"
#include "design/components/TextLabel.h"
#include "onboarding/InfoButton.h"
#include "onboarding/InfoCard.h"
#include "onboarding/OnboardingArtwork.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int mascot = 80;
constexpr int mascotBottomOverhang = 2;
// The shadow's blur radius; the Gaussian's sigma is half of it.
constexpr qreal shadowBlur = 7;
constexpr qreal shadowDrop = 10;

} // namespace

StepIntro::StepIntro(QWidget* cardHost, QWidget* parent)
    : QWidget(parent)
    , m_cardHost(cardHost)
    , m_title(new TextLabel({}, TypeModifier{24, QFont::DemiBold, 30, -0.02}, Palette::textPrimary))
    , m_subtitle(new TextLabel({}, TypeModifier{15, QFont::Normal, 22}, Palette::textSecondary))
    , m_button(new InfoButton)
    , m_card(new InfoCard(cardHost))
{
    m_title->setObjectName(QStringLiteral("stepTitle"));
    m_subtitle->setObjectName(QStringLiteral("stepSubtitle"));
    m_button->setObjectName(QStringLiteral("infoButton"));
    m_card->setObjectName(QStringLiteral("infoCard"));
    m_title->setWordWrap(true);
    m_subtitle->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(overhang);
    column->setSpacing(16);
    // The spacer's height counts from the top margin, so the margin plus the spacer reach 2 px
    // short of the artwork's 80 px height.
    column->addSpacing(mascot - overhang.top() - mascotBottomOverhang);
    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_button, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    text->addLayout(titleRow);
    text->addWidget(m_subtitle);
    column->addLayout(text);

    connect(m_button, &InfoButton::clicked, this, &StepIntro::infoToggled);
    // Moves and resizes of the subtitle reach eventFilter, which re-places the card so it stays on
    // the subtitle.
    m_subtitle->installEventFilter(this);
    // The open card's keys come before any control's.
    qApp->installEventFilter(this);
}

bool StepIntro::underCard(const QWidget* widget) const
{
    // A widget counts as covered only while the card is open, and only if it is inside the card
    // host but not part of the card itself; a null widget is never covered.
    if (!m_infoOpen || !widget || !m_cardHost->isAncestorOf(widget) || m_card->isAncestorOf(widget))
        return false;
    // Both rectangles are put into card-host coordinates: the card's painted rect offset by the
    // card's position, and the widget's own rect mapped from its top-left.
    const QRectF card = m_card->cardRect().translated(m_card->pos());
    const QRect area(widget->mapTo(m_cardHost, QPoint(0, 0)), widget->size());
    return card.intersects(QRectF(area));
}

bool StepIntro::handleKey(QKeyEvent* key)
{
    QWidget* focus = QApplication::focusWidget();
    // Escape alone, or Escape from the keypad, closes the card through infoToggled; with Shift or
    // Ctrl held it falls through.
    if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Q_EMIT infoToggled();
        return true;
    }
    bool forward = true;
    if (FocusChain::isFocusMove(key, focus, &forward)) {
        // What the card covers cannot be seen, so it cannot be focused.
        FocusChain::move(focus, forward, window(), [this](QWidget* w) { return !underCard(w); });
        return true;
    }
    // Other keys go on to their normal receiver.
    return false;
}

void StepIntro::present(OnboardingStep step, const QString& title, const QString& subtitle, const QString& info)
{
    m_artwork = OnboardingArtwork::image(step);
    // Cleared so shadow() rebuilds it from the new artwork on the next paint.
    m_shadow = QImage();
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_card->setText(info);
    update();
    placeCard();
}

void StepIntro::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
}

void StepIntro::setInfoOpen(bool open)
{
    m_infoOpen = open;
    m_button->setOpen(open);
    // Hidden but still taking its room, so nothing below moves.
    m_subtitle->setColor(open ? ControlPaint::clear : Palette::textSecondary);
    // Placed before opening, so the card opens at the subtitle's current spot.
    placeCard();
    m_card->setOpen(open);
    // A control the card now covers lets the focus go to a neutral place, so
    // Return is still the step's "Next".
    if (QWidget* focus = QApplication::focusWidget(); underCard(focus))
        FocusGuard::neutralPlace(focus)->setFocus(Qt::OtherFocusReason);
}

void StepIntro::placeCard()
{
    // The anchor is the subtitle's top-left in card-host coordinates, 2 px lower; a subtitle at
    // (40, 120) in the host puts the card at (40, 122).
    m_card->placeAt(m_subtitle->mapTo(m_cardHost, QPoint(0, 2)));
}

void StepIntro::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void StepIntro::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeCard();
}

bool StepIntro::eventFilter(QObject* watched, QEvent* event)
{
    // Comparing with the focus widget, or with the window when nothing has focus, handles each key
    // press once at its first receiver, not again as it propagates to parents.
    if (event->type() == QEvent::KeyPress && m_infoOpen && isVisible() && watched->isWidgetType()
        && watched == (QApplication::focusWidget() ? QApplication::focusWidget() : window()))
        return handleKey(static_cast<QKeyEvent*>(event));
    if (watched == m_subtitle && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeCard();
    return QWidget::eventFilter(watched, event);
}

QImage StepIntro::shadowOf(const QImage& artwork, qreal dpr)
{
    // The picture's own shape in a soft blue.
    const QImage shape
        = artwork.scaled((QSizeF(mascot, mascot) * dpr).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QColor blue(37, 99, 235);
    blue.setAlphaF(0.18f);
    QImage shadow = Shadow::ofShape(shape, shadowBlur / 2 * dpr, blue);
    shadow.setDevicePixelRatio(dpr);
    return shadow;
}

qreal StepIntro::shadowRoom(qreal dpr)
{
    // How far the blur spreads past the shape, in logical pixels; paintEvent shifts the shadow
    // image back by this much so the shape lines up.
    return Shadow::blurReach(shadowBlur / 2 * dpr) / dpr;
}

const QImage& StepIntro::shadow()
{
    // Rebuilt when the pixel ratio changes, as on a move to another screen; without artwork the
    // null image is returned.
    if ((m_shadow.isNull() || m_shadow.devicePixelRatio() != devicePixelRatioF()) && !m_artwork.isNull())
        m_shadow = shadowOf(m_artwork, devicePixelRatioF());
    return m_shadow;
}

void StepIntro::paintEvent(QPaintEvent*)
{
    // Without artwork nothing is painted, neither the shadow nor the picture.
    if (m_artwork.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& soft = shadow();
    const qreal pad = shadowRoom(devicePixelRatioF());
    // The shadow sits 10 px below the artwork, whose image is scaled into an 80 × 80 box at x =
    // shadowSide.
    painter.drawImage(QPointF(shadowSide - pad, shadowDrop - pad), soft);
    painter.drawImage(QRectF(shadowSide, 0, mascot, mascot), m_artwork);
}
