#pragma once

#include "core/AppState.h"
#include "engine/NoteFiler.h"
#include "engine/TextInjector.h"
#include "platform/Clock.h"
#include "shell/NoteJob.h"
#include "shell/RecordingApp.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <deque>
#include <optional>

class DictationDesktop;
class DictationStatus;
class FrontApplication;

// Puts a transcript where its dictation was meant to go: typed into the
// front application, appended to a note (and the note filed from the
// model's answer), or left in History. Main thread only.
class DictationDelivery final : public QObject
{
    Q_OBJECT

public:
    // A note job with the model's answer, applied after the text went in.
    struct Filing
    {
        NoteJob job;
        NoteFiler::Result result;
    };

    DictationDelivery(AppState& state, FrontApplication& frontApp, DictationDesktop& desktop, Clock& clock,
                      DictationStatus& status, QObject* parent = nullptr);
    ~DictationDelivery() override;

    // Puts the text where the target says; true when it went into an
    // application or a note, false when it stays in History only. The
    // History entry of entryID (added next) learns when the text did not go
    // in whole.
    bool deliver(const QString& text, const Target& target, const RecordingApp& app,
                 const std::optional<Filing>& filing, const QUuid& entryID = {});
    void file(const QUuid& noteID, const NoteFiler::Result& result, const NoteJob& job);
    // Types or pastes the text into the front application, after the texts
    // before it.
    void insert(const QString& text, const QUuid& entryID = {});

    // How long typing goes on before the pill says it still does.
    static constexpr qint64 momentMs = 1000;

private:
    // The user hears how a text went whatever else is under way: on the pill,
    // or in a notification while a new dictation has it.
    void finished(const TextInjector::Outcome& outcome, const QUuid& entryID);
    void tell(const QString& message, bool failure);
    // What could not be told while a new dictation had the pill, told there
    // one after another once it is free.
    void tellUntoldLater();
    void waitingForKeys(TextInjector::Wait wait);
    bool pillBusy() const;
    bool pillFree() const;

    struct Untold
    {
        QString message;
        bool failure = false;
    };

    AppState& m_state;
    FrontApplication& m_frontApp;
    DictationDesktop& m_desktop;
    Clock& m_clock;
    DictationStatus& m_status;
    int m_typing = 0; // typings asked for and not over yet
    bool m_waitingForKeys = false; // a text waits before its next key
    std::deque<Untold> m_untold;
    bool m_tellQueued = false;
};
