#include "screens/QRPlaceholder.h"

#include "design/Animation.h"
#include "design/Icon.h"
#include "design/Palette.h"

#include <QPainter>
#include <QVariantAnimation>

QRPlaceholder::QRPlaceholder(bool still, QWidget* parent)
    : QWidget(parent)
    , m_still(still)
{
    setObjectName(QStringLiteral("qrPlaceholder"));
    if (still || !Animation::enabled())
        return;
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    // A loop count of -1 repeats forever. Each new value stores the angle and repaints.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
    m_spin->start();
}

bool QRPlaceholder::isSpinning() const
{
    // This is false whenever no animation was made, that is, when still or when animations are
    // off.
    return m_spin && m_spin->state() == QAbstractAnimation::Running;
}

void QRPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (m_still) {
        Icon::paint(painter, QStringLiteral("qr-code"), QRectF(rect()), 40, Palette::textTertiary, 1.5);
        return;
    }
    // These steps turn the glyph around the widget's centre rather than around its top-left
    // corner.
    painter.translate(centre);
    painter.rotate(m_angle);
    painter.translate(-centre);
    Icon::paint(painter, QStringLiteral("loader-circle"), QRectF(rect()), 28, Palette::textTertiary, 2.0);
}
