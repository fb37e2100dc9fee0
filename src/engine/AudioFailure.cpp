/*
 * Builds the translated sentences for an AudioFailure. description() picks a sentence by kind: for
 * couldNotStart it adds the cause's own sentence, and for noMicrophone it names the non-default
 * microphone or the monitor the default input points at. logText() appends the platform's
 * untranslated detail in parentheses for the log.
 */
#include "engine/AudioFailure.h"

#include "core/L10n.h"

namespace {

// notAdded breaks out of the switch to the general sentence after it, which also covers any value
// outside the listed causes.
QString causeText(AudioFailure::Cause cause)
{
    switch (cause) {
    case AudioFailure::Cause::notAdded:
        break;
    case AudioFailure::Cause::soundServer:
        return L10n::tr("The sound system could not open it.");
    case AudioFailure::Cause::noiseReduction:
        return L10n::tr("Noise reduction could not be switched on.");
    case AudioFailure::Cause::recordingFile:
        return L10n::tr("The recording could not be saved to a temporary file.");
    }
    return L10n::tr("The microphone could not be added.");
}

} // namespace

QString AudioFailure::description() const
{
    switch (kind) {
    case Kind::couldNotStart:
        return L10n::tr("Could not start the microphone. %1").arg(causeText(cause));
    case Kind::noMicrophone:
        // A microphone is there, only not the system's default: how to use it.
        if (!microphone.isEmpty())
            return L10n::tr("To dictate, choose %1 in Settings → Microphone or in the tray's Microphone menu.")
                       .arg(microphone)
                + u' '
                + (monitor.isEmpty()
                       ? L10n::tr("No input is chosen as the system default.")
                       : L10n::tr("The system default input, %1, only hears what the computer plays.").arg(monitor));
        // The words of the permissions window, which says the same.
        if (!monitor.isEmpty())
            return L10n::tr("No microphone found. Plug one in or turn one on.") + u' '
                + L10n::tr("The system default input, %1, only hears what the computer plays.").arg(monitor);
        // With neither a microphone nor a monitor known, only the plain request to connect one
        // remains.
        return L10n::tr("No microphone found. Plug one in or turn one on.");
    case Kind::chosenMissing:
        return L10n::tr("The chosen microphone is not available. Pick another one in Settings.");
    case Kind::alreadyRecording:
        return L10n::tr("A recording is already running.");
    }
    return {};
}

QString AudioFailure::logText() const
{
    // Example: a detail of "busy" gives the description followed by " (busy)"; an empty detail
    // gives the description alone.
    return detail.isEmpty() ? description() : description() + QStringLiteral(" (") + detail + u')';
}
