#include "platform/AudioBackend.h"

AudioBackend::Sources AudioBackend::allSources() const
{
    Sources all;
    for (const Input& input : inputs())
        all.microphones.append(input.id);
    all.defaultName = defaultInputId();
    return all;
}
