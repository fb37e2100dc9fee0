#include "shell/WindowKeys.h"

#include "shell/QuitRequest.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace WindowKeys {

namespace {

// Qt takes a key's press for a repeat only when it finds that press already
// queued behind the key's release; on a loaded computer the press may not
// have been read yet, and the repeat arrives as a new press. The X server
// stamps both halves of a repeat with one time, so a press at the very time
// of its key's release is a repeat whatever its flag says.
class HeldKeyFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->nativeScanCode() != 0)
                m_released.insert(key->nativeScanCode(), key->timestamp());
        } else if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            const auto released = m_released.constFind(key->nativeScanCode());
            const bool command = (key->modifiers() & Qt::ControlModifier)
                && (key->key() == Qt::Key_W || key->key() == Qt::Key_M);
            if (command && key->nativeScanCode() != 0 && released != m_released.cend()
                && *released == key->timestamp()) {
                // Taken by the window itself: no shortcut acts on it.
                key->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<quint32, quint64> m_released;
};

} // namespace

void install(QWidget* window)
{
    static HeldKeyFilter* heldKeys = [] {
        auto* filter = new HeldKeyFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
        return filter;
    }();
    Q_UNUSED(heldKeys);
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
