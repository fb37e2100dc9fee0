#include "platform/DisplayEvents.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace DisplayEvents {

void takeInPending()
{
    if (!QCoreApplication::instance())
        return;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr; connection && !xcb_connection_has_error(connection)) {
        // The server answers in order: its reply comes after every event it
        // had queued for this client, which xcb then holds for Qt to read.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    // Once to read the events into Qt's queue, once more for what handling
    // them posted.
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace DisplayEvents
