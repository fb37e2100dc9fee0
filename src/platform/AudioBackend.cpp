/*
 * Builds the default source list from inputs() and defaultInputId(), leaving monitors empty.
 */
#include "platform/AudioBackend.h"

AudioBackend::Sources AudioBackend::allSources() const
{
    Sources all;
    for (const Input& input : inputs()) {
        all.microphones.append(input.id);
        all.descriptions.insert(input.id, input.name);
    }
    all.defaultName = defaultInputId();
    return all;
}

QString AudioBackend::Sources::describe(const QString& id) const
{
    const QString description = descriptions.value(id);
    // An empty or absent description falls back to the id.
    return description.isEmpty() ? id : description;
}
