#include "FakeClock.h"
#include "FakePortalProcess.h"
#include "PrivateBus.h"
#include "TempDataDir.h"
#include "Wait.h"

#include "core/AppState.h"
#include "design/Animation.h"
#include "onboarding/SampleLevelBars.h"
#include "onboarding/WaitingSpinner.h"
#include "screens/PhonePulseDot.h"
#include "shell/DesktopTheme.h"
#include "shell/HUDView.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QtTest>

// The desktop's reduce-motion setting, read from the fake settings portal:
// the looping animations (the pill's pulse and bars, the phone dot, the
// waiting spinner, the try-it level bars) stand still while it is on, and
// follow each change at once.
class TestReduceMotion final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void followsTheDesktop_data();
    void followsTheDesktop();
    void noSettingMeansMotion();

private:
    // Whatever it logs or saves goes here, not into the home's data folder.
    TempDataDir m_data;
    PrivateBus m_bus;
};

void TestReduceMotion::initTestCase()
{
    QVERIFY2(m_bus.started() && QDBusConnection::sessionBus().isConnected(), "no bus of its own");
}

void TestReduceMotion::cleanup()
{
    Animation::setEnabled(false);
    Animation::setReduceMotion(false);
}

void TestReduceMotion::followsTheDesktop_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reduce");
    QTest::addColumn<QString>("allow");
    QTest::newRow("GNOME animations off") << "org.gnome.desktop.interface" << "enable-animations" << "false" << "true";
    QTest::newRow("KDE duration factor 0") << "org.kde.kdeglobals.KDE" << "AnimationDurationFactor" << "0.0" << "1.0";
}

void TestReduceMotion::followsTheDesktop()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, reduce);
    QFETCH(QString, allow);

    Animation::setEnabled(true);
    FakePortalProcess portal(QStringLiteral(KESTO_FAKE_PORTAL), {QStringLiteral("0"), group, key, reduce});
    QVERIFY(portal.ready());

    FakeClock clock;
    AppState state;
    HUDView pill(state, HUDView::Layer::Content, clock);
    pill.resize(400, 80);
    PhonePulseDot dot;
    WaitingSpinner spinner;
    SampleLevelBars bars(7, 4, 40, 5, clock);
    bars.setAnimated(true);
    pill.show();
    dot.show();
    spinner.show();
    bars.show();
    state.setRecordingStarted(clock.now());
    state.setPhase(AppState::Phase::recording);
    const auto moving = [&] {
        return QList<bool>{pill.isMoving(), dot.isPulsing(), spinner.isTurning(), bars.isAnimated()};
    };
    QCOMPARE(moving(), QList<bool>({true, true, true, true})); // before the desktop answers

    DesktopTheme desktop;
    QTRY_COMPARE(moving(), QList<bool>({false, false, false, false}));
    QCOMPARE(spinner.angle(), 0.0); // the still arc

    // Kind changes keep their curve: only looping motion stops.
    state.setDoneText(QStringLiteral("Notes \u00B7 12 words"));
    state.setPhase(AppState::Phase::idle);
    const qreal done = pill.rowWidth(HUDView::Kind::done);
    QVERIFY(pill.capsuleWidth() != done);
    QTRY_COMPARE(pill.capsuleWidth(), done);
    state.setDoneText(std::nullopt);
    state.setPhase(AppState::Phase::recording);

    portal.change(group, key, allow);
    QTRY_COMPARE(moving(), QList<bool>({true, true, true, true}));

    portal.change(group, key, reduce);
    QTRY_COMPARE(moving(), QList<bool>({false, false, false, false}));
}

void TestReduceMotion::noSettingMeansMotion()
{
    // A portal that knows neither setting answers both reads with an error.
    Animation::setEnabled(true);
    FakePortalProcess portal(QStringLiteral(KESTO_FAKE_PORTAL), {QStringLiteral("0")});
    QVERIFY(portal.ready());
    DesktopTheme desktop;
    PhonePulseDot dot;
    dot.show();
    const QStringList asked{QStringLiteral("org.gnome.desktop.interface enable-animations"),
                            QStringLiteral("org.kde.kdeglobals.KDE AnimationDurationFactor")};
    KESTO_WAIT_FOR(portal.reads() == asked, 5000, QStringLiteral("the reads of both motion settings"));
    // The portal answers in order: once this later read is answered here,
    // so were both of the application's.
    QDBusPendingCallWatcher later(
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"))
                                                     << QStringLiteral("org.freedesktop.appearance")
                                                     << QStringLiteral("color-scheme")));
    QSignalSpy answered(&later, &QDBusPendingCallWatcher::finished);
    KESTO_WAIT_FOR(!answered.isEmpty(), 5000, QStringLiteral("the portal's answer to a later read"));
    QVERIFY(!Animation::reduceMotion());
    QVERIFY(dot.isPulsing());
}

QTEST_MAIN(TestReduceMotion)
#include "TestReduceMotion.moc"
