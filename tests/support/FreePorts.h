#pragma once

#include <QList>

// Port numbers the system has just handed out as free (listening on port 0
// on every address), for a program under test that must be told its ports:
// two suites on one machine never want the same fixed number.
namespace FreePorts {

// count distinct ports, free on every address when this returns; empty
// when the system gave none.
QList<quint16> take(int count);

} // namespace FreePorts
