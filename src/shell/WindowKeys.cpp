#include "shell/WindowKeys.h"

#include "shell/QuitRequest.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace WindowKeys {

void install(QWidget* window)
{
    // The keys themselves, not the platform's standard ones: without a
    // desktop's theme Qt binds Quit to nothing and Close to Ctrl+F4. Only a
    // press acts, never its repeats: keys still held (or left down by a
    // sender that stopped half-way) would otherwise close or minimise every
    // window the moment it comes forward, a later start's included.
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    close->setAutoRepeat(false);
    QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
    auto* minimise = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), window);
    minimise->setAutoRepeat(false);
    QObject::connect(minimise, &QShortcut::activated, window, &QWidget::showMinimized);
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window), &QShortcut::activated, qApp,
                     &QuitRequest::ask);
}

} // namespace WindowKeys
