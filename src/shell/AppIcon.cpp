#include "shell/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

const QString name = QStringLiteral("kesto-viruz");

// Window managers pick the nearest of these for title bars (16, 22, 24),
// taskbars (32, 48) and switchers (64 and up); an icon without sizes would
// only get Qt's four.
constexpr int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QPixmap drawn(QSvgRenderer& picture, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    picture.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

// Outside any namespace, as Qt's resource initialiser must be called.
static void loadPicture()
{
    Q_INIT_RESOURCE(shell);
}

namespace AppIcon {

QIcon icon()
{
    loadPicture();
    const QIcon themed = QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : QIcon();
    QSvgRenderer shipped(QStringLiteral(":/kesto-viruz/kesto-viruz.svg"));
    QIcon icon;
    for (const int size : sizes) {
        QPixmap pixmap = themed.isNull() ? QPixmap() : themed.pixmap(size);
        if (pixmap.size() != QSize(size, size))
            pixmap = drawn(shipped, size);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace AppIcon
