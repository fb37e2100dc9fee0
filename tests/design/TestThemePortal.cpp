/*
 * Checks how the desktop's colour-scheme preference reaches the theme, using a fake portal process
 * on a private session bus. Portal starts that process with an initial scheme value and sends
 * setting changes to it. PrivateBus, held for the whole test class, supplies the bus, and
 * initTestCase checks that it is up. DesktopColorScheme reports the preference or emits
 * noPreference, while a DesktopTheme in scope lets Theme follow it, but only under Auto. cleanup
 * returns the shared Theme to Light with no desktop preference.
 */
#include "FakePortalProcess.h"
#include "PrivateBus.h"

#include "design/Theme.h"
#include "platform/DesktopColorScheme.h"
#include "shell/DesktopTheme.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The fake portal process, started with a colour scheme and stopped on exit.
class Portal final {
public:
    // The scheme is passed to the process as a decimal argument.
    explicit Portal(uint scheme)
        : m_process(QStringLiteral(KESTO_FAKE_PORTAL), {QString::number(scheme)})
    {
    }
    bool ready() const { return m_process.ready(); }
    // The value is sent as decimal text.
    void change(const QString& group, const QString& key, uint value) { m_process.change(group, key, QString::number(value)); }

private:
    FakePortalProcess m_process;
};

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

} // namespace

class TestThemePortal final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_bus.started() && QDBusConnection::sessionBus().isConnected(), "no bus of its own");
    }
    void lightWithoutPortal();
    void cleanup();
    void readsTheSchemeAtStart();
    void autoStartsDarkOnADarkDesktop();
    void autoFollowsThePortal();

private:
    PrivateBus m_bus;
};

void TestThemePortal::lightWithoutPortal()
{
    // No portal runs yet, so noPreference arrives with a reason text and prefersDark stays false.
    const auto none = DesktopColorScheme::create();
    QSignalSpy noPreference(none.get(), &DesktopColorScheme::noPreference);
    QVERIFY(noPreference.wait());
    QVERIFY(noPreference.constFirst().constFirst().toString().startsWith(QLatin1String("no desktop colour scheme")));
    QVERIFY(!none->prefersDark());
}

void TestThemePortal::readsTheSchemeAtStart()
{
    {
        Portal portal(1);
        QVERIFY(portal.ready());
        const auto scheme = DesktopColorScheme::create();
        QSignalSpy noPreference(scheme.get(), &DesktopColorScheme::noPreference);
        // Scheme 1 reads as dark; the answer arrives later, so QTRY_VERIFY polls.
        QTRY_VERIFY(scheme->prefersDark());
        QCOMPARE(noPreference.count(), 0);
    }
    Portal portal(2); // "prefer light"
    QVERIFY(portal.ready());
    const auto scheme = DesktopColorScheme::create();
    QSignalSpy changed(scheme.get(), &DesktopColorScheme::changed);
    QSignalSpy noPreference(scheme.get(), &DesktopColorScheme::noPreference);
    // Waits 300 ms so that a late reply would show: "prefer light" matches the default, so neither
    // signal fires.
    QTest::qWait(300);
    QVERIFY(!scheme->prefersDark());
    QCOMPARE(changed.count() + noPreference.count(), 0);
}

void TestThemePortal::cleanup()
{
    Theme::instance().setMode(Theme::Mode::Light);
    Theme::instance().setDesktopPrefersDark(false);
}

void TestThemePortal::autoStartsDarkOnADarkDesktop()
{
    Portal portal(1);
    QVERIFY(portal.ready());
    DesktopTheme desktop;
    // Not asked while the theme is fixed.
    QVERIFY(!Theme::instance().desktopPrefersDark());
    Theme::instance().setMode(Theme::Mode::Auto);
    QTRY_VERIFY(Theme::instance().isDark());
}

void TestThemePortal::autoFollowsThePortal()
{
    Portal portal(0);
    QVERIFY(portal.ready());
    DesktopTheme desktop;
    QSignalSpy changed(&Theme::instance(), &Theme::changed);
    Theme::instance().setMode(Theme::Mode::Auto);
    QVERIFY(!Theme::instance().isDark());
    // Going from Light to Auto with scheme 0 stays light, yet emits once because the mode changed.
    QCOMPARE(changed.count(), 1);

    portal.change(appearance, colorScheme, 1);
    QTRY_VERIFY(Theme::instance().isDark());
    QCOMPARE(changed.count(), 2);

    // Other settings change nothing; "prefer light" (2) makes it light.
    portal.change(QStringLiteral("org.gnome.desktop.interface"), colorScheme, 0);
    portal.change(appearance, QStringLiteral("accent-color"), 0);
    portal.change(appearance, colorScheme, 2);
    QTRY_VERIFY(!Theme::instance().isDark());
    QCOMPARE(changed.count(), 3);

    // A fixed mode ignores the desktop; back on auto it takes the latest word.
    Theme::instance().setMode(Theme::Mode::Light);
    portal.change(appearance, colorScheme, 1);
    // The preference is still recorded under Light, just not applied.
    QTRY_VERIFY(Theme::instance().desktopPrefersDark());
    QVERIFY(!Theme::instance().isDark());
    Theme::instance().setMode(Theme::Mode::Auto);
    QVERIFY(Theme::instance().isDark());
}

QTEST_MAIN(TestThemePortal)
#include "TestThemePortal.moc"
