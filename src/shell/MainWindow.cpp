/*
 * Hosts the main view in a frameless window that draws no title bar of its own, so this code
 * supplies moving, maximising and resizing itself. The frame's geometry is read from the settings
 * file at construction and written back on hide, close and destruction. A left press in the top
 * headerHeight pixels hands the drag to the window system, and a double click there toggles
 * maximised. An event filter on the native window sees each mouse event before any child widget
 * does. It finds the resize band under the pointer, shows a matching override cursor, and starts a
 * system resize. When the platform refuses that, it tracks the drag by hand through m_resizing,
 * m_resizeFrom and m_resizeStart.
 */
#include "shell/MainWindow.h"

#include "core/InterfaceLanguage.h"
#include "design/components/AbstractControl.h"
#include "shell/WindowFrame.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Key of the saved geometry blob in the settings file.
const QString frameKey = QStringLiteral("MainWindow");

// Only called with non-empty edges. A corner whose diagonal runs top-left to bottom-right gets the
// falling cursor; top-right and bottom-left fall through to SizeBDiagCursor.
Qt::CursorShape edgeCursor(Qt::Edges edges)
{
    if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
        return Qt::SizeHorCursor;
    if (edges == Qt::TopEdge || edges == Qt::BottomEdge)
        return Qt::SizeVerCursor;
    const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
    return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}

// Whether the widget, or what it is part of, answers the mouse itself.
bool takesPointer(const QWidget* widget, const QWidget* window)
{
    // Walks from the hit widget up its parents and stops at the window itself. A null widget,
    // where no child is under the point, gives false, so the band still counts as an edge.
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractButton*>(w)
            || qobject_cast<const AbstractControl*>(w) || qobject_cast<const QLineEdit*>(w)
            || qobject_cast<const QTextEdit*>(w))
            return true;
    }
    return false;
}

} // namespace

MainWindow::MainWindow(AppState& state, AppActions& actions, MainView::PanelFactory settingsPanel, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_view(new MainView(state, actions, std::move(settingsPanel), true, this))
{
    setWindowTitle(QStringLiteral("Kesto Viruz"));
    // Closing only hides the window; the object and its view live on for the next show.
    setAttribute(Qt::WA_DeleteOnClose, false);
    WindowFrame::setDesignedSize(this, smallestSize, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Runs after the layout is in place and before the first show, so the window appears at its
    // kept place.
    restoreFrame();
    // The window's own events come first: the edges are looked at before any
    // control under them sees the mouse.
    winId();
    // The winId() call above creates the native window, without which windowHandle() would be null
    // here.
    windowHandle()->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // Pops any resize cursor still pushed, so the application cursor is not left as an arrow once
    // the window is gone.
    showEdgeCursor({});
    saveFrame();
}

QString MainWindow::settingsPath()
{
    return InterfaceLanguage::settingsPath();
}

void MainWindow::restoreFrame()
{
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    // Empty when nothing was ever saved.
    const QByteArray saved = settings.value(frameKey).toByteArray();
    // A frame kept on a larger screen, or one that is gone, is fitted to the
    // screen the window opens on now.
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        WindowFrame::fit(this);
        return;
    }
    // Reached when nothing was saved or restoreGeometry rejects the blob.
    resize(defaultFrameSize);
    WindowFrame::centre(this);
}

void MainWindow::saveFrame() const
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    // Each call overwrites the one key, so saving on hide, close and destruction in turn is
    // harmless.
    settings.setValue(frameKey, saveGeometry());
}

bool MainWindow::event(QEvent* event)
{
    // Kept whenever the window goes away, so a later run opens where it was.
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
        saveFrame();
    return QWidget::event(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    // Presses no control took, in the header band, move the window.
    if (event->button() == Qt::LeftButton && event->position().y() < headerHeight && windowHandle()) {
        // Only presses that no child accepted reach this handler, so buttons and sliders in the
        // header still work.
        windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < headerHeight) {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// Returns the edges whose band of edgeWidth pixels holds the point. With a window 800 wide and an
// edgeWidth of 6, x from 794 to 799 gives RightEdge. A point in both a side band and a top or
// bottom band gives a corner. Left wins over right, and top over bottom, when the window is
// narrower than two bands.
Qt::Edges MainWindow::resizeEdges(const QPoint& point) const
{
    // A maximised or full-screen window has no resize edges, and points outside the window give
    // none.
    if (isMaximized() || isFullScreen() || !rect().contains(point))
        return {};
    Qt::Edges edges;
    if (point.x() < edgeWidth)
        edges |= Qt::LeftEdge;
    else if (point.x() >= width() - edgeWidth)
        edges |= Qt::RightEdge;
    if (point.y() < edgeWidth)
        edges |= Qt::TopEdge;
    else if (point.y() >= height() - edgeWidth)
        edges |= Qt::BottomEdge;
    // A band over a slider, button, line or text edit, or anything inside one, is left to that
    // control.
    if (!edges || takesPointer(childAt(point), this))
        return {};
    return edges;
}

// Keeps exactly one override cursor pushed while m_edgeCursor is non-empty. The old one is popped
// before the new one is pushed, and an unchanged value returns early, so the cursor stack never
// grows.
void MainWindow::showEdgeCursor(Qt::Edges edges)
{
    if (edges == m_edgeCursor)
        return;
    if (m_edgeCursor)
        QGuiApplication::restoreOverrideCursor();
    m_edgeCursor = edges;
    if (m_edgeCursor)
        QGuiApplication::setOverrideCursor(edgeCursor(m_edgeCursor));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the native window's events are examined; anything else goes to the base filter.
    if (watched != windowHandle())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // During a manual resize every move reshapes the window and is swallowed, so controls
        // under the pointer see nothing.
        if (m_resizing) {
            followResize(mouse->globalPosition());
            return true;
        }
        // The cursor follows the pointer only while no button is held, so a drag that started in a
        // control does not flip it.
        if (mouse->buttons() == Qt::NoButton)
            showEdgeCursor(resizeEdges(mouse->position().toPoint()));
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Both a press and a double click on an edge are swallowed. That keeps a double click in
        // the top band from reaching the header's maximise toggle.
        const Qt::Edges edges = resizeEdges(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || !edges)
            break;
        // startSystemResize returning false means the platform will not drive the resize. The
        // start point and frame are kept so followResize can do it instead.
        if (event->type() == QEvent::MouseButtonPress && !windowHandle()->startSystemResize(edges)) {
            m_resizing = edges;
            m_resizeFrom = mouse->globalPosition();
            m_resizeStart = geometry();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Ends a manual resize and swallows the release that finished it.
        if (m_resizing) {
            m_resizing = {};
            return true;
        }
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        // During a manual resize the pointer may leave the window, so the cursor is kept until the
        // release.
        if (!m_resizing)
            showEdgeCursor({});
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::followResize(const QPointF& globalPosition)
{
    // The frame is rebuilt from the start frame and the whole offset since the press, not added to
    // step by step. Each moved edge is clamped so the size never drops below minimumSize().
    // Example: left 100 and right 899 with a minimum width of 400; dragging the left edge 500
    // right would give 600, but it is clamped to 899 + 1 - 400 = 500, leaving a width of 400.
    const QPoint delta = (globalPosition - m_resizeFrom).toPoint();
    QRect frame = m_resizeStart;
    const QSize least = minimumSize();
    if (m_resizing & Qt::LeftEdge)
        frame.setLeft(std::min(frame.left() + delta.x(), frame.right() + 1 - least.width()));
    if (m_resizing & Qt::RightEdge)
        frame.setRight(std::max(frame.right() + delta.x(), frame.left() - 1 + least.width()));
    if (m_resizing & Qt::TopEdge)
        frame.setTop(std::min(frame.top() + delta.y(), frame.bottom() + 1 - least.height()));
    if (m_resizing & Qt::BottomEdge)
        frame.setBottom(std::max(frame.bottom() + delta.y(), frame.top() - 1 + least.height()));
    setGeometry(frame);
}
