#pragma once

#include <QProcess>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

// English and Russian layouts, the Russian group in force, for one case
// when asked; the display's own English one afterwards.
class RussianGroup final
{
public:
    explicit RussianGroup(bool on)
        : m_x(on ? XOpenDisplay(nullptr) : nullptr)
    {
        if (!m_x)
            return;
        m_set = QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us,ru")})
            == 0;
        XkbLockGroup(m_x, XkbUseCoreKbd, 1);
        XSync(m_x, False);
    }
    ~RussianGroup()
    {
        if (!m_x)
            return;
        XkbLockGroup(m_x, XkbUseCoreKbd, 0);
        XSync(m_x, False);
        XCloseDisplay(m_x);
        QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")});
    }
    Q_DISABLE_COPY_MOVE(RussianGroup)
    bool ready() const { return !m_x || m_set; }
    // The group in force now.
    int group() const
    {
        XkbStateRec state;
        XkbGetState(m_x, XkbUseCoreKbd, &state);
        return state.group;
    }

private:
    Display* m_x;
    bool m_set = false;
};
