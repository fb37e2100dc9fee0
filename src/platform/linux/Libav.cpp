/*
 * Resolves the FFmpeg functions listed in Libav.h from shared libraries at run time, once per
 * process. open() loads the four libraries by the major versions the build's headers name, then
 * looks up each listed symbol. It stops at the first library or symbol that fails and records why.
 * once() keeps the result in a function-local static, so the work runs on the first load() or
 * loaded() call, only once even across threads, and every later call sees the same outcome,
 * failure included.
 */
#include "platform/linux/Libav.h"

#include <dlfcn.h>

#include <array>

namespace {

// The outcome of one attempt: ok is set only after every symbol resolved; otherwise error names
// the library or symbol that stopped it, and functions may be partly filled.
struct Loaded
{
    Libav functions;
    QString error;
    bool ok = false;
};

Loaded open()
{
    Loaded loaded;
    // The versions this program was built against, in the order they use
    // each other.
    const std::array<const char*, 4> names{"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                                           "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
                                           "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                                           "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
    std::array<void*, 4> handles{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Never closed: what they started (the codecs' tables) stays theirs.
        handles[i] = dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            loaded.error = QStringLiteral("cannot open %1: %2")
                               .arg(QString::fromLatin1(names[i]), QString::fromLocal8Bit(dlerror()));
            return loaded;
        }
    }
    // Asks each handle in turn and takes the first one that has the symbol; with RTLD_LOCAL the
    // symbols are not global, so each handle must be asked directly.
    const auto find = [&handles](const char* name) -> void* {
        for (void* handle : handles) {
            if (void* symbol = dlsym(handle, name))
                return symbol;
        }
        return nullptr;
    };
    Libav& f = loaded.functions;
#define KESTO_LIBAV_RESOLVE(name)                                                                                     \
    f.name = reinterpret_cast<decltype(f.name)>(find(#name));                                                         \
    if (!f.name) {                                                                                                    \
        loaded.error = QStringLiteral("the audio libraries lack %1").arg(QLatin1String(#name));                       \
        return loaded;                                                                                                \
    }
    KESTO_LIBAV_FUNCTIONS(KESTO_LIBAV_RESOLVE)
#undef KESTO_LIBAV_RESOLVE
    loaded.ok = true;
    return loaded;
}

const Loaded& once()
{
    static const Loaded loaded = open();
    return loaded;
}

} // namespace

const Libav* Libav::load(QString* error)
{
    const Loaded& loaded = once();
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.functions : nullptr;
}

const Libav& Libav::loaded()
{
    // Does not look at ok: after a failed open the members are null or partly filled, so load()
    // must have succeeded before this is used.
    return once().functions;
}
