/*
 * Wraps the wizard's content widget in a fixed-size window. It paints the whole area in a flat
 * colour chosen by the current theme, and repaints whenever Theme::changed fires.
 */
#include "shell/OnboardingWindow.h"

#include "design/Theme.h"
#include "shell/WindowFrame.h"

#include <QPainter>
#include <QVBoxLayout>

OnboardingWindow::OnboardingWindow(QWidget* content, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Kesto Viruz"));
    // Smaller only on a screen that cannot hold it; the steps scroll then.
    WindowFrame::setDesignedSize(this, size, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // qOverload picks update() without arguments, so a theme switch repaints the background at
    // once.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QColor OnboardingWindow::background(bool dark)
{
    return dark ? QColor(21, 26, 36) : QColor(Qt::white);
}

void OnboardingWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background(Theme::instance().isDark()));
}
