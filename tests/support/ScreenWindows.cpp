/*
 * Asks xdotool for a process's visible windows and then for each window's geometry, and compares
 * pictures pixel by pixel within a tolerance, with alike built on differingPixels.
 */
#include "ScreenWindows.h"

#include <QProcess>
#include <QRegularExpression>

namespace ScreenWindows {

QList<Window> ofProcess(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    // The output is read even if xdotool times out or fails; no output gives no windows.
    search.waitForFinished(TestTime::ms(5000));
    QList<Window> found;
    for (const QString& id : QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        geometry.waitForFinished(TestTime::ms(5000));
        const QString shell = QString::fromLatin1(geometry.readAllStandardOutput());
        auto value = [&shell](const char* name) {
            // Takes the number from a NAME=number line of the --shell output; a missing field
            // reads as 0.
            return QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(name))).match(shell).captured(1).toInt();
        };
        found.append({id, QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"))});
    }
    return found;
}

int differingPixels(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    // Only the overlapping area is compared, so pixels outside it never count.
    for (int y = 0; y < std::min(left.height(), right.height()); ++y) {
        for (int x = 0; x < std::min(left.width(), right.width()); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            // A pixel differs when its red, green and blue differences add up to more than 60; a
            // difference of 30 in each channel gives 90 and counts.
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60)
                ++count;
        }
    }
    return count;
}

bool alike(const QImage& a, const QImage& b)
{
    // Under half a percent: a 100 by 100 picture allows at most 49 differing pixels, since 50
    // times 200 already equals 10000.
    return a.size() == b.size() && differingPixels(a, b) * 200 < a.width() * a.height();
}

} // namespace ScreenWindows
