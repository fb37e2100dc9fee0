#pragma once

#include <QByteArray>
#include <QJsonObject>

// How a store file proves it is whole: a "checksum" member, written last,
// holding the SHA-256 of the file as written without it. A file cut short
// or stitched from two versions (a writer stopped halfway through a rewrite
// in place: the new beginning, the old end) may still parse, but its sum no
// longer fits. Readers that do not know the member pass it by; a file
// without one (an older version wrote it, or a person) is taken as it is.
namespace StoreSeal {

// The document's bytes, indented, with its checksum.
QByteArray sealed(const QJsonObject& document);

// Takes the checksum out of document; false when there was one and it does
// not fit what is left.
bool unseal(QJsonObject& document);

} // namespace StoreSeal
