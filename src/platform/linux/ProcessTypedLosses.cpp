#include "platform/linux/ProcessTypedLosses.h"

#include "platform/linux/ProcessLibraries.h"

namespace ProcessTypedLosses {

KeyInjector::TypedLosses of(pid_t pid)
{
    KeyInjector::TypedLosses losses;
    // Qt 5 takes a key's text only within the first plane.
    // Java's AWT cuts a key's character to 16 bits (U+1F44D arrives as
    // U+F44D) and its text areas take no Shift+Return as a line break.
    const bool java = ProcessLibraries::loadedAny(pid, {QStringLiteral("libawt_xawt.so")});
    losses.beyondFirstPlane = java || ProcessLibraries::loadedAny(pid, {QStringLiteral("libQt5Core.so")});
    losses.modifiedReturn = java;
    // LibreOffice reorders a joined emoji typed code point by code point.
    losses.joinedSequences = ProcessLibraries::loadedAny(pid, {QStringLiteral("libmergedlo.so"),
                                                              QStringLiteral("libvcllo.so")});
    return losses;
}

} // namespace ProcessTypedLosses
