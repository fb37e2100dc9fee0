#pragma once

#include <QString>

// This computer's app on the data folder, as the records it edits name it:
// a short random id kept outside the data folder (a sync client must not
// copy it to the other computer), the same at every start. Where it cannot
// be kept, one for this run.
namespace Instance {

QString id();

} // namespace Instance
