#pragma once

#include <QList>

// Processes that the code under test starts on their own (a detached start,
// a restart of the application) belong to no QProcess of the test: left
// running, they outlive it and hold ctest's output pipe. Made here, this
// test process adopts every such one its children leave behind, and ends
// them when asked and when it goes.
class AdoptedProcesses final
{
public:
    AdoptedProcesses();
    ~AdoptedProcesses();
    AdoptedProcesses(const AdoptedProcesses&) = delete;
    AdoptedProcesses& operator=(const AdoptedProcesses&) = delete;

    // The adopted processes still running: children of this process that
    // left its session, as a detached start does.
    static QList<qint64> running();
    // Kills and reaps every one of them; how many there were.
    static int endAll();
};
