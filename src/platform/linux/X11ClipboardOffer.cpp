#include "platform/linux/X11ClipboardOffer.h"

// Qt's headers before Xlib's, whose macros break them.
#include <QGuiApplication>

#include "platform/linux/X11ClipboardOwner.h"

#include <X11/Xatom.h>
#include <xcb/xcb.h>

#include <future>
#include <memory>

X11ClipboardOffer::X11ClipboardOffer()
    : m_owner(std::make_unique<X11ClipboardOwner>())
{
    m_owner->offer = this;
    m_thread.setObjectName(QStringLiteral("kesto.clipboard"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    // Closed on the offer's thread as it ends, not by a queued call: once the
    // application object is gone (this offer ends at exit) that thread
    // delivers no more events.
    X11ClipboardOwner* owner = m_owner.get();
    QObject::connect(&m_thread, &QThread::finished, m_context, [owner] { owner->close(); }, Qt::DirectConnection);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

X11ClipboardOffer::~X11ClipboardOffer()
{
    m_thread.quit();
    m_thread.wait();
}

bool X11ClipboardOffer::offer(const QString& text, bool primary, QString* error)
{
    bool started = false;
    QString failure;
    X11ClipboardOwner* owner = m_owner.get();
    const bool asks = m_asksInPlace;
    const quint64 id = ++m_offerId;
    onOwnerThread([&] { started = owner->start(text, primary, asks, id, &failure); });
    if (!started && error)
        *error = failure;
    return started;
}

void X11ClipboardOffer::report(quint64 offerId, void (ClipboardOffer::*signal)())
{
    if (offerId == m_offerId)
        Q_EMIT(this->*signal)();
}

void X11ClipboardOffer::keySent()
{
    X11ClipboardOwner* owner = m_owner.get();
    onOwnerThread([owner] {
        if (owner->display) {
            owner->keyTime = owner->serverTime();
            owner->keyClock.start();
            owner->drain();
        }
    });
}

void X11ClipboardOffer::announceTime()
{
    X11ClipboardOwner* owner = m_owner.get();
    onOwnerThread([owner] {
        if (owner->display) {
            owner->serverTime();
            owner->drain();
        }
    });
}

bool X11ClipboardOffer::givenBack(bool clipboard, bool primary)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return true;
    const unsigned long ownBase = xcb_get_setup(x11->connection())->resource_id_base;
    X11ClipboardOwner* owner = m_owner.get();
    bool held = true;
    onOwnerThread([&] {
        // Without the client ids the owner cannot be told apart.
        if (!owner->display || owner->idMask == 0)
            return;
        auto ours = [&](Atom selection) {
            return (XGetSelectionOwner(owner->display, selection) & ~owner->idMask) == ownBase;
        };
        held = (!clipboard || ours(owner->clipboard)) && (!primary || ours(XA_PRIMARY));
        owner->drain();
    });
    return held;
}

void X11ClipboardOffer::onOwnerThread(const std::function<void()>& work)
{
    // Not a blocking queued call: its semaphore is Qt's own, which
    // ThreadSanitizer cannot see, so every result read after it would look
    // like a race. A call dropped unrun breaks the promise, which ends the
    // wait as well.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    QMetaObject::invokeMethod(
        m_context,
        [&work, done] {
            work();
            done->set_value();
        },
        Qt::QueuedConnection);
    ran.wait();
}
