#pragma once

#include <QMetaType>
#include <QString>

// The microphone failures the user sees, shared by the recorder and the
// microphone test. What the user reads is wholly in the interface language;
// the platform's own words (often English) go to the log only.
struct AudioFailure
{
    enum class Kind {
        couldNotStart, // cause says why
        noMicrophone,  // nothing to record from; monitor names a default that only hears outputs
        chosenMissing, // the chosen microphone is gone while others are there
        alreadyRecording,
    };

    // Why a microphone could not start, each with a sentence of its own.
    enum class Cause {
        notAdded,       // the device gave no reason
        soundServer,    // the sound server refused to open or start the capture
        noiseReduction, // the voice-processing unit could not be set up
        recordingFile,  // the recording's temporary file could not be made
    };

    Kind kind = Kind::couldNotStart;
    Cause cause = Cause::notAdded;
    QString detail; // the platform's words, for the log
    // noMicrophone, as people know them: the server's default source when it
    // is a monitor, and a microphone there is beside it that is not the default.
    QString monitor;
    QString microphone;

    static AudioFailure couldNotStart(Cause cause, const QString& detail = {}) { return {Kind::couldNotStart, cause, detail, {}, {}}; }
    static AudioFailure noMicrophone(const QString& detail = {}, const QString& monitor = {},
                                     const QString& microphone = {})
    {
        return {Kind::noMicrophone, Cause::notAdded, detail, monitor, microphone};
    }
    static AudioFailure chosenMissing(const QString& detail = {}) { return {Kind::chosenMissing, Cause::notAdded, detail, {}, {}}; }
    static AudioFailure alreadyRecording() { return {Kind::alreadyRecording, Cause::notAdded, {}, {}, {}}; }

    // The user-facing sentence, translated.
    QString description() const;
    // The sentence with the platform's detail, for the log.
    QString logText() const;

    bool operator==(const AudioFailure&) const = default;
};

Q_DECLARE_METATYPE(AudioFailure)
