#pragma once

#include "FakeGemini.h"
#include "FakeNotificationServer.h"
#include "PrivateBus.h"
#include "TestMicrophone.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// What the tests of the built application on its data disk share: the
// test's own notification bus, the fake service, the test microphone, a
// state folder of the user's (the fallback of the data folder), and ways to
// dictate and to read what the data folder holds. A member of the test
// object, made before anything touches the session bus.
class DiskRig final
{
public:
    // Brings it all up; empty when it came up, else why not.
    QString start();
    void stop();
    // Before each test: no requests, script or notifications, an empty state folder.
    void reset();

    FakeGemini& gemini() { return m_gemini; }
    TestMicrophone& mic() { return *m_mic; }
    const QByteArray& speech() const { return m_speech; }
    QString statePath() const { return m_state.path(); }

    static bool xdotool(const QStringList& arguments);
    // Writes the settings of a set-up user into data.
    static bool writeConfig(const QString& data, bool keepAudio, bool trimSilence = true);
    QProcessEnvironment environment(const QString& data, const QString& runtime) const;
    // Holds the talk key while the microphone speaks, without reading the
    // log (it cannot grow on a full disk), until the service got the
    // recording; returns how long the key was held, in seconds. Starts once
    // the pill is idle, unless a failure stands on it.
    double dictate(const std::function<void()>& whileSpeaking = {}, bool fromIdlePill = true);
    static QJsonArray history(const QString& data);
    // Starts the application on data, with runtime as its runtime folder,
    // and dictates once; empty once History holds that entry, else why not.
    QString startWithOneEntry(QProcess& app, const QString& data, const QString& runtime);
    // The largest recording waiting in the data folder, in bytes.
    static qint64 waitingInDataFolder(const QString& data);
    // Seconds of audio in a file, as another program reads it; -1 when none.
    static double audioSeconds(const QString& path);
    // Seconds of audio in a kept recording of an entry; -1 when none.
    static double keptSeconds(const QString& data, const QJsonObject& entry);
    bool told(const QString& text) const;
    // The first notification, title then body, that holds text; empty when none.
    QString toldText(const QString& text) const;
    // The copy of History kept outside a full data disk, as the user's
    // state folder holds it; empty when there is none.
    QByteArray keptHistory() const;
    // Waits until the user is told History could not be saved and the copy
    // kept outside the full disk holds the dictation's transcript; empty when
    // both came, else what did not, with that copy and the log.
    QString waitForRefusedTranscript(const QString& data) const;

private:
    // First: the application's notifications reach this test's own bus.
    PrivateBus m_bus;
    std::unique_ptr<FakeNotificationServer> m_notifications;
    QTemporaryDir m_state;
    FakeGemini m_gemini;
    std::unique_ptr<TestMicrophone> m_mic;
    QByteArray m_speech;
};
