/*
 * Reads the time factor once per process and scales limits by it, capping the product at the
 * largest int.
 */
#include "TestTime.h"

#include <limits>

namespace TestTime {

int factor()
{
    static const int value = [] {
        bool ok = false;
        const int read = qEnvironmentVariableIntValue("KESTO_TEST_TIME_FACTOR", &ok);
        return ok && read >= 1 ? read : 1;
    }();
    return value;
}

int ms(int ms)
{
    return int(std::min<qint64>(qint64(ms) * factor(), std::numeric_limits<int>::max()));
}

} // namespace TestTime
