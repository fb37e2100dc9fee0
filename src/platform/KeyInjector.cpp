#include "platform/KeyInjector.h"

#include "platform/linux/X11KeyInjector.h"

#include <QThread>

#include <atomic>

namespace {

// How often a wait for the user's keys looks again.
constexpr int pollMs = 10;

std::atomic<int> talkChord{0};

} // namespace

KeyInjector& KeyInjector::system()
{
    static X11KeyInjector injector;
    return injector;
}

void KeyInjector::setTalkKeys(KeySource::Modifiers chord)
{
    talkChord = chord.toInt();
}

KeySource::Modifiers KeyInjector::talkKeys()
{
    return KeySource::Modifiers::fromInt(talkChord.load());
}

void KeyInjector::awaitUserKeys()
{
    if (!userHoldsKeys())
        return;
    if (m_userKeysObserver)
        m_userKeysObserver(true);
    while (userHoldsKeys())
        QThread::msleep(pollMs);
    if (m_userKeysObserver)
        m_userKeysObserver(false);
}

void KeyInjector::prepareTyping(const QString&, quint64 window)
{
    m_typingWindow = window;
    m_stopped = Stop::none;
}

bool KeyInjector::typeKey(Key key, KeySource::Modifiers modifiers)
{
    for (;;) {
        awaitUserKeys();
        if (focusWindow() != m_typingWindow) {
            m_stopped = Stop::focusLeft;
            return false;
        }
        if (pressKey(key, modifiers) == Press::sent)
            return true;
    }
}
