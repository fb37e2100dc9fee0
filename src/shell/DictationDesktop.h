#pragma once

#include "engine/TextInjector.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

// What a dictation does to the rest of the desktop besides the microphone:
// pausing other applications' media, putting the text into the front
// application and telling the user about a failure. Main thread only.
class DictationDesktop
{
public:
    virtual ~DictationDesktop() = default;

    // True when media was paused for the recording; undone is called later
    // when the pause had to be taken back.
    virtual bool pauseMedia(std::function<void()> undone) = 0;
    virtual void resumeMedia() = 0;
    // Pastes or types text into the front application, whose id picks the
    // paste chord, after the texts asked before it; finished hears how it
    // went once it is over.
    virtual void insert(const QString& text, const QString& method, const QString& newline,
                        const QString& frontAppId, TextInjector::Finished finished) = 0;
    // Hears what a text waits for (the user's keys, another program's hold
    // on the keyboard), and none when it goes on.
    virtual void setWaitingForKeys(std::function<void(TextInjector::Wait)> observer) { Q_UNUSED(observer) }
    // False when it could not be shown (no notification server).
    virtual bool notify(const QString& title, const QString& body) = 0;
    // A notification that stays until withdrawn; a later one of the same tag
    // takes its place.
    virtual void notifyTagged(const QString& tag, const QString& title, const QString& body)
    {
        Q_UNUSED(tag)
        notify(title, body);
    }
    virtual void withdraw(const QString& tag) { Q_UNUSED(tag) }
    // The application's own controls never stop a text being typed: clicks
    // on its windows (the pill), and Escape while it cancels a recording.
    virtual void setOwnWindows(const std::vector<quint64>& windows) { Q_UNUSED(windows) }
    virtual void setEscapeCancels(bool cancels) { Q_UNUSED(cancels) }

    // The desktop's own media players, key injection and notifications.
    static DictationDesktop& system();
};
