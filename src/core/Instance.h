#pragma once

#include <QString>

// This computer's app on the data folder, as the records it edits name it:
// a short random id kept outside the data folder (a sync client must not
// copy it to the other computer), the same at every start. Where it cannot
// be kept, one for this run.
//
// A disk cloned, or a home restored onto a second computer, carries the id
// with it: two computers editing under one id would take each other's edits
// for their own. So the id is kept with where it was made (the machine's id,
// the host, the home folder), and one found elsewhere is made afresh; and
// one that the data folder shows another computer using (renew()) too.
namespace Instance {

QString id();

// Another computer uses this id on the data folder (a clone of this one):
// from now on this one edits under a new id. Returns it.
QString renew();

} // namespace Instance
