#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A sound server of this test program's own, with one silent speaker
// ("testspeaker"), so that the streams it lists are only the ones the test
// plays: other tests running beside it play their own sounds into the shared
// server. Made before anything in the program talks to the sound server, as a
// member of the test object; the server ends with it. PulseAudio, or with
// KESTO_TEST_SOUND_SERVER=pipewire, PipeWire with pipewire-pulse and
// WirePlumber.
class PrivateSoundServer final {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();

    bool started() const { return m_started; }

    // Kills the server as a crash would: no goodbye to its clients.
    bool kill();
    // Starts it again on the same socket, as a desktop restarting its sound
    // server does; true once it answers.
    bool restart();
    // Ends the record stream of this index (as pactl lists source outputs)
    // as the server does when it kills one: its client is told the stream
    // is gone, and the source stays.
    bool endRecordStream(const QString& index);

    // Runs pactl on the server this program talks to; its output in output.
    static bool pactl(const QStringList& arguments, QString* output = nullptr);
    // Adds a pipe source of this name fed through fifo (raw s16le, 16 kHz,
    // mono), removing a pipe a killed server left there; its module's index,
    // empty when the server refused.
    static QString addPipeMicrophone(const QString& name, const QString& fifo);
    // On PipeWire, reads the source from now on until the server ends, as
    // another application would: PipeWire's pipe source holds what its pipe
    // got while nobody read it and hands it to the next reader as new, and
    // jumps over part of what comes next. Nothing on PulseAudio.
    bool keepReading(const QString& source);
    // Whether the servers are PipeWire's (KESTO_TEST_SOUND_SERVER=pipewire).
    static bool pipeWire();

private:
    bool launch();
    // Starts one of the server's processes, ending with the test.
    bool run(QProcess& process, const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment);
    void end();
    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("xdg")); }

    QTemporaryDir m_dir;
    // PipeWire itself and its session manager, started before the daemon.
    std::vector<std::unique_ptr<QProcess>> m_helpers;
    QProcess m_daemon; // the server clients talk to
    std::vector<std::unique_ptr<QProcess>> m_readers;
    bool m_started = false;
};
