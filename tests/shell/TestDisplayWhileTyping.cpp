// A long text typed into a real window while the check of the talk key runs
// over and over, as it does every few seconds on the interface thread:
// another client of the display gets its answers all along, and the text
// arrives whole.
#include "core/AppState.h"
#include "engine/TextInjector.h"
#include "platform/Clock.h"
#include "platform/FrontApplication.h"
#include "shell/TalkKeyWatch.h"

#include "TempDataDir.h"
#include "TextDifference.h"
#include "DisplayPinger.h"
#include "TextWindowClient.h"
#include "TypingSample.h"

#include <QtTest>

#include <optional>


class TestDisplayWhileTyping final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void displayAnswersWhileTalkKeyIsChecked();

private:
    TempDataDir m_dataDir;
};

void TestDisplayWhileTyping::initTestCase()
{
    DisplayPinger::initThreads();
}

// 2,000 characters typed while the talk key is checked again and again. A
// freeze of the display lasts minutes, not moments: the bound on the
// longest wait for an answer is far above any busy machine's.
void TestDisplayWhileTyping::displayAnswersWhileTalkKeyIsChecked()
{
    TextWindowClient window;
    QVERIFY(window.start(qEnvironmentVariable("KESTO_TEXT_WINDOW")));
    QVERIFY(window.focus());
    AppState state(Clock::system());
    TalkKeyWatch watch(state, Clock::system());
    // Far more often than every 100 ms: each check may meet the typing's
    // grab of the server.
    watch.setPeriodMs(2);
    watch.watch(HotkeyKind::control);
    DisplayPinger pinger(TestTime::ms(20000));
    QVERIFY2(pinger.started(), "no X display: start scripts/test-env");

    const QString text = TypingSample::plain(2000);
    std::optional<TextInjector::Outcome> outcome;
    TextInjector::insert(text, QStringLiteral("type"), QString(), FrontApplication::system().current().id,
                         [&outcome](const TextInjector::Outcome& done) { outcome = done; });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 300000);
    const qint64 answers = pinger.answers();
    pinger.stop();
    QVERIFY2(pinger.longestGapMs() < TestTime::ms(20000),
             qPrintable(QStringLiteral("the display answered no other client for %1 ms while the text was typed "
                                       "and the talk key checked")
                            .arg(pinger.longestGapMs())));
    QVERIFY2(answers > 0, "the other client got no answer at all");
    QCOMPARE(outcome->kind, TextInjector::Outcome::Kind::delivered);
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = window.text()) == text,
                              qPrintable(TextDifference::describe(received, text)), 20000);
}

QTEST_MAIN(TestDisplayWhileTyping)
#include "TestDisplayWhileTyping.moc"
