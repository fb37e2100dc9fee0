#pragma once

#include <QTest>

// The suite's time factor: ctest reads the machine once (TimeFactor.cmake)
// and hands every test KESTO_TEST_TIME_FACTOR, so a limit set on a quiet
// machine stretches on a small or busy one. Every test program sees this
// header first (the support library's compile options), so Qt's QTRY_*
// waits stretch too. Only limits stretch: a wait still ends as soon as what
// it waits for happens, and no test asserts a duration.
namespace TestTime {

// KESTO_TEST_TIME_FACTOR, or 1 where it is not a whole number from 1 up.
int factor();

// A limit of ms on a quiet machine, as it stands on this one.
int ms(int ms);

// QTest::qWaitFor with its limit stretched.
template <typename Predicate>
[[nodiscard]] bool waitFor(Predicate done, int timeoutMs = 5000)
{
    return QTest::qWaitFor(done, ms(timeoutMs));
}

} // namespace TestTime

// Qt's own QTRY_IMPL, with the limit stretched.
#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout)                                                                                       \
    const int qt_test_timeoutValue = TestTime::ms(timeout);                                                            \
    const int qt_test_step = qt_test_timeoutValue < 350 ? qt_test_timeoutValue / 7 + 1 : 50;                           \
    {                                                                                                                  \
        QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step)                                                       \
    }                                                                                                                  \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)
