#pragma once

#include "platform/EventTimeMap.h"
#include "platform/KeySource.h"

#include <QSocketNotifier>

#include <set>

struct _XDisplay;

// XInput2 raw key and button events of every master device, selected on the
// root window of a connection of its own. Raw events can arrive twice (from
// the master and the slave device), so the keys down are kept as a set and a
// repeated press or release changes nothing. Event times are the server's,
// placed on the application's clock. The keys the application itself sent
// are left out, so that its typing and pasting never count as the user's.
class X11KeySource final : public KeySource
{
    Q_OBJECT

public:
    explicit X11KeySource(Clock& clock);
    ~X11KeySource() override;

    bool start(QString* error) override;
    void stop() override;
    bool isRunning() const override { return m_display != nullptr; }
    void poll() override { readEvents(); }

private:
    void sampleServerTime();
    void readEvents();
    void keyEvent(int keycode, bool press, qint64 atMs);
    Modifiers flags() const;

    Clock& m_clock;
    EventTimeMap m_times;
    // The same on the system clock, which the injector's keys are told on.
    EventTimeMap m_systemTimes;
    _XDisplay* m_display = nullptr;
    int m_opcode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::set<int> m_down;
    std::set<int> m_testDevices; // the XTest keyboards
};
