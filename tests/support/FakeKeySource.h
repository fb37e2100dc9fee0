#pragma once

#include "platform/KeySource.h"

#include <functional>
#include <vector>

// A key source driven by the test: press() and release() keep the set of
// modifier flags down and report each change like the desktop's source,
// stamped with the clock's time now. An event can also happen "unread": it
// is stamped now but reaches the monitor only at the next poll().
class FakeKeySource final : public KeySource
{
    Q_OBJECT

public:
    explicit FakeKeySource(Clock& clock = Clock::system());

    bool start(QString* error) override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    void poll() override;

    void press(Modifier modifier, bool rightCommandKey = false);
    void release(Modifier modifier, bool rightCommandKey = false);
    void key(bool escape = false) { Q_EMIT keyDown(escape); }
    void click() { Q_EMIT mouseDown(); }

    // The next modifier change is read only at the next poll().
    bool unread = false;
    // start() fails with this error when it is not empty.
    QString failure;
    int starts = 0;
    int stops = 0;

private:
    void change(Modifiers flags, bool rightCommandKey);

    Clock& m_clock;
    bool m_running = false;
    Modifiers m_flags;
    std::vector<std::function<void()>> m_unread;
};
