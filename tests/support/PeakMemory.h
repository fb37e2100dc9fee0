#pragma once

#include <QtGlobal>

// What this process's resident memory grows by from here: the kernel's
// peak is reset as it is made, and the growth is the peak since then over
// what was resident then.
class PeakMemory final
{
public:
    PeakMemory();
    // False when the peak could not be reset.
    bool started() const { return m_before >= 0; }
    qint64 growthKiB() const;

private:
    qint64 m_before = -1;
};
