/*
 * Tests how MediaControl pauses and resumes MPRIS players, using a private D-Bus session and a
 * private PulseAudio server so that real streams decide who is playing. Stream starts a pacat
 * process that plays silence under a given binary name. FakeMprisPlayer records every call it
 * receives, and FakeClock fires MediaControl's delayed check only when a test advances it. The
 * pure rules, firstMediaPlayer and startedPlayers, are checked on hand-built output lists. The
 * other tests pause, advance the clock by 400, resume and then compare the recorded calls.
 */
#include "engine/MediaControl.h"

#include "core/Log.h"
#include "platform/AudioOutputs.h"

#include "FakeClock.h"
#include "FakeMprisPlayer.h"
#include "PrivateBus.h"
#include "PrivateSoundServer.h"
#include "TempDataDir.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

// A process that plays (silence) into the test speaker, named as binary.
class Stream final
{
public:
    explicit Stream(const QString& binary)
    {
        // pacat plays /dev/zero into the device testspeaker, and application.process.binary makes
        // the sound server list the stream under the given name. The start is not awaited here;
        // waitUntilPlaying does that.
        m_process.start(QStringLiteral("pacat"),
                        {QStringLiteral("--playback"), QStringLiteral("--device=testspeaker"),
                         QStringLiteral("--property=application.process.binary=") + binary, QStringLiteral("/dev/zero")});
    }
    ~Stream()
    {
        // Kills the process and waits up to 3 s for it to end, so its stream does not linger into
        // the next test's listing of outputs.
        m_process.kill();
        m_process.waitForFinished(TestTime::ms(3000));
    }
    // Streams are matched to outputs by this pid. QProcess reports 0 when no process is running,
    // which matches no output.
    qint32 pid() const { return qint32(m_process.processId()); }

    // Waits until the sound server lists the stream.
    bool waitUntilPlaying() const
    {
        // Polls the sound server until an output carries this process's pid, and gives up after 5
        // s.
        return TestTime::waitFor([this] {
            // No error slot is passed, so a failed listing only shows up as "no match yet".
            const QList<AudioOutput> outputs = AudioOutputs::playing(nullptr);
            return std::any_of(outputs.begin(), outputs.end(), [this](const AudioOutput& o) { return o.pid == pid(); });
        }, 5000);
    }

private:
    QProcess m_process;
};

// The calls a player got before a Stop of the test's own: sent on the bus
// connection MediaControl uses, it reaches the player after anything sent
// before it, so a call that should not have come shows before it.
QStringList callsBeforeStop(const FakeMprisPlayer& player)
{
    // asyncCall does not block, so the player's handler can run while the wait below polls.
    QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        player.busName(), QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2.Player"),
        QStringLiteral("Stop")));
    // Gives up after 10 s and returns a marker entry, so the test's comparison fails with a
    // readable reason.
    if (!TestTime::waitFor([&player] { return player.calls().contains(QStringLiteral("Stop")); }, 10000))
        return {QStringLiteral("(no Stop within 10 s)")};
    QStringList calls = player.calls();
    // Removes only the test's own Stop. For example {"Pause", "Play", "Stop"} leaves {"Pause",
    // "Play"}.
    calls.removeAt(calls.indexOf(QStringLiteral("Stop")));
    return calls;
}

} // namespace

// Pausing and resuming media players over a session bus of its own, with
// real streams on a sound server of its own telling who plays: tests running
// beside it play sounds and talk to players too.
class TestMediaControl final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void callApplicationRule_data();
    void callApplicationRule();
    void startedPlayersAreNewProcesses();
    void pausesAndResumesExactlyThePlayingPlayers();
    void callApplicationAloneIsLeftAlone();
    void callApplicationWithMusicPauses();
    void nothingPlayingPausesNothing();
    void playerStartedMeanwhileUndoesThePause();
    void newPauseCancelsThePendingCheck();

private:
    QByteArray log();

    // The bus and the sound server live as long as the test object, so every slot shares them.
    PrivateBus m_bus;
    PrivateSoundServer m_sound;
    // Holds kesto.log, which log() reads back.
    TempDataDir m_dataDir;
    // Handed to MediaControl in initTestCase, so every delayed check in these tests waits on this
    // clock.
    FakeClock m_clock;
};

void TestMediaControl::initTestCase()
{
    QVERIFY2(m_bus.started(), "dbus-daemon did not start");
    QVERIFY2(m_sound.started(), "pulseaudio did not start");
    // Lists the outputs once with an error slot, so a sound server that cannot be queried fails
    // here rather than as streams that never show up.
    QString error;
    AudioOutputs::playing(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    MediaControl::setClock(m_clock);
}

void TestMediaControl::init()
{
    // Flushes before the reset, so lines from the previous test are written out before the log is
    // reset.
    Log::flush();
    Log::reset();
}

void TestMediaControl::cleanup()
{
    // Undoes any pause a failing test left behind. Advancing by 1000, past the 400 the tests use,
    // fires any pending check so that it cannot run inside the next test.
    MediaControl::resume();
    m_clock.advance(1000);
}

QByteArray TestMediaControl::log()
{
    // Pending lines are flushed first, so the file holds everything logged so far.
    Log::flush();
    return m_dataDir.read(QStringLiteral("kesto.log"));
}

void TestMediaControl::callApplicationRule_data()
{
    // ids are the binary names of the playing outputs, in order. player is the index
    // firstMediaPlayer must return, or -1 when every output belongs to a call application.
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("player");

    QTest::newRow("video call alone") << QStringList{"us.zoom.xos"} << -1;
    QTest::newRow("Zoom on this desktop") << QStringList{"zoom"} << -1;
    QTest::newRow("several call applications") << QStringList{"slack", "com.discordapp.Discord", "teams"} << -1;
    // The call application at index 0 is skipped, so the first media player is at index 1.
    QTest::newRow("call and music") << QStringList{"zoom", "spotify"} << 1;
    QTest::newRow("no id counts as a player") << QStringList{"telegram-desktop", ""} << 1;
    // The match is case-sensitive, so the changed first letter makes this a player at index 0.
    QTest::newRow("prefixes are case-sensitive") << QStringList{"Us.zoom.xos"} << 0;
    QTest::newRow("browser") << QStringList{"firefox-esr"} << 0;
}

void TestMediaControl::callApplicationRule()
{
    QFETCH(QStringList, ids);
    QFETCH(int, player);
    QList<AudioOutput> outputs;
    for (const QString& id : ids)
        outputs.append({qint32(outputs.size() + 100), id});
    QCOMPARE(MediaControl::firstMediaPlayer(outputs), qsizetype(player));
}

void TestMediaControl::startedPlayersAreNewProcesses()
{
    const QList<AudioOutput> before{{10, "a"}, {11, "b"}};
    const QList<AudioOutput> after{{12, "c"}, {11, "b"}, {13, ""}};
    // Only entries of after that are missing from before are returned, in after's order. Pid 10
    // stopping is not reported, and the entry with no id still counts.
    QCOMPARE(MediaControl::startedPlayers(before, after), (QList<AudioOutput>{{12, "c"}, {13, ""}}));
    QVERIFY(MediaControl::startedPlayers(after, after).isEmpty());
}

void TestMediaControl::pausesAndResumesExactlyThePlayingPlayers()
{
    // A real stream under a non-call name has to play, or pauseIfPlaying finds nothing to pause.
    Stream music(QStringLiteral("fakeplayer"));
    QVERIFY(music.waitUntilPlaying());
    FakeMprisPlayer playing(QStringLiteral("music"), QStringLiteral("Playing"));
    FakeMprisPlayer userPaused(QStringLiteral("video"), QStringLiteral("Paused"));
    QVERIFY(playing.isRegistered() && userPaused.isRegistered());

    bool undone = false;
    // true means something was paused. The callback runs only if the delayed check undoes the
    // pause.
    QVERIFY(MediaControl::pauseIfPlaying([&] { undone = true; }));
    QTRY_COMPARE(playing.status(), QStringLiteral("Paused"));
    // Fires the delayed check. No new stream started, so the pause stands.
    m_clock.advance(400);
    QVERIFY(!undone);

    MediaControl::resume();
    QTRY_COMPARE(playing.status(), QStringLiteral("Playing"));
    // Only the player that was Playing got calls; the one the user paused is never touched.
    QCOMPARE(playing.calls(), (QStringList{"Pause", "Play"}));
    QCOMPARE(userPaused.status(), QStringLiteral("Paused"));
    QVERIFY(userPaused.calls().isEmpty());

    // Resuming again, or without a pause, plays nothing.
    MediaControl::resume();
    // A second resume sends no further Play.
    QCOMPARE(callsBeforeStop(playing), (QStringList{"Pause", "Play"}));
    QVERIFY(log().contains("media playing; pausing it for the recording"));
    QCOMPARE(log().count("resuming media"), 1);
}

void TestMediaControl::callApplicationAloneIsLeftAlone()
{
    Stream call(QStringLiteral("zoom"));
    QVERIFY(call.waitUntilPlaying());
    FakeMprisPlayer player(QStringLiteral("music"), QStringLiteral("Playing"));
    // Only a call application's stream plays, so nothing is paused and the Playing player gets no
    // call.
    QVERIFY(!MediaControl::pauseIfPlaying({}));
    QCOMPARE(callsBeforeStop(player), QStringList());
    QVERIFY(log().contains("only call apps are playing; not pressing Play/Pause"));
}

void TestMediaControl::callApplicationWithMusicPauses()
{
    Stream call(QStringLiteral("zoom"));
    Stream music(QStringLiteral("fakeplayer"));
    QVERIFY(call.waitUntilPlaying() && music.waitUntilPlaying());
    FakeMprisPlayer player(QStringLiteral("music"), QStringLiteral("Playing"));
    // The call stream is skipped and the other stream counts as media, so the player is paused.
    QVERIFY(MediaControl::pauseIfPlaying({}));
    QTRY_COMPARE(player.status(), QStringLiteral("Paused"));
}

void TestMediaControl::nothingPlayingPausesNothing()
{
    FakeMprisPlayer player(QStringLiteral("music"), QStringLiteral("Paused"));
    // No stream plays at all.
    QVERIFY(!MediaControl::pauseIfPlaying({}));
    // Sound without a player that plays: nothing to pause.
    Stream music(QStringLiteral("fakeplayer"));
    QVERIFY(music.waitUntilPlaying());
    // A stream plays but no player reports Playing, so there is still nothing to pause.
    QVERIFY(!MediaControl::pauseIfPlaying({}));
    QCOMPARE(callsBeforeStop(player), QStringList());
}

void TestMediaControl::playerStartedMeanwhileUndoesThePause()
{
    Stream music(QStringLiteral("fakeplayer"));
    QVERIFY(music.waitUntilPlaying());
    FakeMprisPlayer player(QStringLiteral("music"), QStringLiteral("Playing"));
    int undone = 0;
    QVERIFY(MediaControl::pauseIfPlaying([&] { ++undone; }));
    QTRY_COMPARE(player.status(), QStringLiteral("Paused"));

    // A stream under a new binary appears after the pause, so the 400 check sees Play/Pause as
    // having started something.
    Stream started(QStringLiteral("otherplayer"));
    QVERIFY(started.waitUntilPlaying());
    m_clock.advance(400);
    // The callback runs exactly once, and the paused player is sent Play again.
    QCOMPARE(undone, 1);
    QTRY_COMPARE(player.status(), QStringLiteral("Playing"));
    QVERIFY(log().contains("Play/Pause started otherplayer instead of pausing; pressing it again"));

    MediaControl::resume();
    // The pause was already undone, so resume sends no second Play.
    QCOMPARE(callsBeforeStop(player), (QStringList{"Pause", "Play"}));
}

void TestMediaControl::newPauseCancelsThePendingCheck()
{
    Stream music(QStringLiteral("fakeplayer"));
    QVERIFY(music.waitUntilPlaying());
    FakeMprisPlayer player(QStringLiteral("music"), QStringLiteral("Playing"));
    int undone = 0;
    QVERIFY(MediaControl::pauseIfPlaying([&] { ++undone; }));
    QTRY_COMPARE(player.status(), QStringLiteral("Paused"));
    // Each pause arms one timer for the delayed check, and resume cancels it.
    QCOMPARE(m_clock.pendingTimers(), 1);
    MediaControl::resume();
    QCOMPARE(m_clock.pendingTimers(), 0);
    QTRY_COMPARE(player.status(), QStringLiteral("Playing"));

    // A second pause before the check: the check is dropped, and the player
    // paused first is still resumed.
    QVERIFY(MediaControl::pauseIfPlaying([&] { ++undone; }));
    QTRY_COMPARE(player.status(), QStringLiteral("Paused"));
    // A pause while one is already in effect drops the pending check instead of arming a second
    // one.
    QVERIFY(MediaControl::pauseIfPlaying([&] { ++undone; }));
    QCOMPARE(m_clock.pendingTimers(), 0);
    Stream started(QStringLiteral("otherplayer"));
    QVERIFY(started.waitUntilPlaying());
    m_clock.advance(400);
    // With no check pending, the stream started meanwhile undoes nothing.
    QCOMPARE(undone, 0);
    MediaControl::resume();
    QTRY_COMPARE(player.status(), QStringLiteral("Playing"));
}

QTEST_GUILESS_MAIN(TestMediaControl)
#include "TestMediaControl.moc"
