#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>

#include <functional>

// Bounded waits for the tests. Each turns the event loop between looks and
// gives up after its time; the failure names what was waited for, so a fault
// ends the one test with a message instead of the whole program by ctest's
// time-out.
namespace Wait {

// Looks at done() every pollMs until it holds; false once timeoutMs, as the
// time factor stretches it, passed (after one last look).
[[nodiscard]] bool until(const std::function<bool()>& done, int timeoutMs, int pollMs = 20);

// The failure message of a wait for what that ran out after timeoutMs.
QString timedOut(const QString& what, int timeoutMs);

// Adds what process writes on its standard output to said until said holds
// needle; false once the process ended or timeoutMs (stretched) passed
// without it. A silence on the way ends nothing: a busy machine can hold a
// child back for seconds between two lines.
[[nodiscard]] bool forOutput(QProcess& process, QByteArray& said, const QByteArray& needle, int timeoutMs);

} // namespace Wait

// Fails the test function, naming what, when cond does not hold within timeoutMs.
#define KESTO_WAIT_FOR(cond, timeoutMs, what)                                                                              \
    QVERIFY2(Wait::until([&]() -> bool { return (cond); }, (timeoutMs)), qPrintable(Wait::timedOut((what), (timeoutMs))))
