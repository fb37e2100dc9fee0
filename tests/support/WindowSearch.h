#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

// Finding and focusing windows of other programs on the test display with
// xdotool.
namespace WindowSearch {

// The first visible window that "xdotool search --onlyvisible <criteria>"
// finds within ten seconds; "" when none shows.
inline QString find(const QStringList& criteria)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        QProcess search;
        search.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")}
                                                    + criteria);
        search.waitForFinished();
        const QString id = QString::fromLatin1(search.readAllStandardOutput().split('\n').value(0));
        if (!id.isEmpty())
            return id;
        QTest::qWait(100);
    }
    return {};
}

// The window of that exact class.
inline QString ofClass(const QString& windowClass)
{
    return find({QStringLiteral("--class"), QLatin1Char('^') + windowClass + QLatin1Char('$')});
}

inline bool focus(const QString& window)
{
    return !window.isEmpty()
        && QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
        == 0;
}

} // namespace WindowSearch
