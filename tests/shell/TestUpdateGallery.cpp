/*
 * Renders the update window in each stage, in light and dark themes, and saves a picture of each;
 * a second test checks that its texts fit in each language. The picture rows start from one base
 * state and copy it, changing only the stage, bytes received, error or kept file. The language
 * test installs a language, shows one window and feeds it each stage in turn, collecting every
 * text that TextFit reports as cut. Theme and language are shared settings, so each is put back to
 * light and English after use.
 */
#include "core/L10n.h"
#include "design/Onest.h"
#include "design/Theme.h"
#include "shell/UpdateWindow.h"

#include "../screens/ScreenPicture.h"
#include "TextFit.h"

#include <QtTest>

// Lets the state travel through addColumn and QFETCH as a test data column.
Q_DECLARE_METATYPE(UpdateWindowState)

// The update window in every state, light and dark, saved under
// KESTO_GALLERY_DIR for a person to look at.
class TestUpdateGallery final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Onest::registerFaces(); }
    // The theme instance outlives each row, so the last dark row would otherwise leave dark mode
    // on.
    void cleanupTestCase() { Theme::instance().setMode(Theme::Mode::Light); }
    void states_data();
    void states();
    void textsFitInEveryLanguage_data();
    void textsFitInEveryLanguage();
};

using Stage = UpdateWindowState::Stage;

void TestUpdateGallery::states_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("name");
    QTest::addColumn<UpdateWindowState>("state");
    UpdateWindowState base;
    base.runningVersion = QStringLiteral("1.0.0");
    base.newVersion = QStringLiteral("1.2.0");
    base.notes = QStringLiteral(
        "Transcripts arrive sooner: the recording is sent while you are still speaking.\n\n"
        "The phone link finds the computer again after the network changes.\n\n"
        "<b>Markup</b> in release notes is shown as text.\n\n"
        "Many smaller fixes to the pill, History and the settings.");
    // Bytes: the downloading row has received 7'300'000 of these, and the verifying and installing
    // rows the full 18'400'000.
    base.total = 18'400'000;
    // Takes base by copy, so each row gets its own state; received defaults to 0 and error to
    // empty.
    auto with = [&base](Stage stage, qint64 received = 0, const QString& error = {}) {
        UpdateWindowState state = base;
        state.stage = stage;
        state.received = received;
        state.error = error;
        return state;
    };
    // The two kept rows without an error differ only in packageManaged.
    auto kept = [&with](bool packaged) {
        UpdateWindowState state = with(Stage::kept);
        state.keptFile = QStringLiteral("/home/someone/Downloads/kesto-viruz-1.2.0.zip");
        state.packageManaged = packaged;
        return state;
    };
    const QList<std::pair<QString, UpdateWindowState>> states{
        {QStringLiteral("checking"), with(Stage::checking)},
        {QStringLiteral("up-to-date"), with(Stage::upToDate)},
        {QStringLiteral("available"), with(Stage::available)},
        {QStringLiteral("downloading"), with(Stage::downloading, 7'300'000)},
        {QStringLiteral("verifying"), with(Stage::verifying, 18'400'000)},
        {QStringLiteral("installing"), with(Stage::installing, 18'400'000)},
        {QStringLiteral("kept"), kept(false)},
        {QStringLiteral("kept-not-replaced"),
         [&kept] {
             UpdateWindowState state = kept(false);
             state.error = QStringLiteral("The update could not replace share/applications/kesto-viruz.desktop. The "
                                          "previous version was put back as it was.");
             return state;
         }()},
        {QStringLiteral("kept-packaged"), kept(true)},
        {QStringLiteral("check-failed"),
         with(Stage::checkFailed, 0, QStringLiteral("Could not reach the update server. Try again later."))},
        {QStringLiteral("error"),
         with(Stage::failed, 0,
              QStringLiteral("The downloaded update is damaged or was not signed by Kesto Viruz. It was deleted and "
                             "nothing was installed."))},
    };
    // Each of the 11 states is added once light and once dark, with tags such as "available-dark",
    // giving 22 rows.
    for (bool dark : {false, true}) {
        for (const auto& [name, state] : states)
            QTest::addRow("%s-%s", qPrintable(name), dark ? "dark" : "light") << dark << name << state;
    }
}

void TestUpdateGallery::states()
{
    QFETCH(bool, dark);
    QFETCH(QString, name);
    QFETCH(UpdateWindowState, state);
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    auto* window = new UpdateWindow;
    window->display(state);
    // The size is read after display, so the picture takes whatever size that state gave the
    // window.
    const QSize size = window->size();
    // The row passes only if save returns a non-empty result.
    QVERIFY(!ScreenPicture::save(window, QStringLiteral("update-") + name, size).isEmpty());
}

void TestUpdateGallery::textsFitInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("sizes");
    QTest::newRow("en") << "en" << "7.0 MB of 17.5 MB";
    QTest::newRow("ru") << "ru" << "7,0 МБ из 17,5 МБ";
    QTest::newRow("uz") << "uz" << "7,0 MB / 17,5 MB";
}

// Every state of the window at its own width, in each language: no button
// or text is cut, sizes read in the language, and "up to date" never reads
// as "was updated".
void TestUpdateGallery::textsFitInEveryLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, sizes);
    L10n::install(language);
    // The guard reinstalls English even when a check below ends the test early.
    const auto english = qScopeGuard([] { L10n::install(QStringLiteral("en")); });
    // Some translations could render both phrases the same; the test requires them to differ.
    QVERIFY(L10n::tr("Kesto Viruz is up to date") != L10n::tr("Kesto Viruz was updated"));
    UpdateWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (Stage stage : {Stage::checking, Stage::checkFailed, Stage::upToDate, Stage::available, Stage::downloading,
                        Stage::verifying, Stage::installing, Stage::kept, Stage::failed}) {
        UpdateWindowState state;
        state.stage = stage;
        state.runningVersion = QStringLiteral("1.0.0");
        state.newVersion = QStringLiteral("1.2.0");
        state.notes = QStringLiteral("Transcripts arrive sooner.");
        // 7'340'032 is 7 × 1'048'576 and 18'350'080 is 17.5 × 1'048'576, which gives the expected
        // "7.0 MB of 17.5 MB" in English.
        state.received = 7'340'032;
        state.total = 18'350'080;
        state.keptFile = QStringLiteral("/home/someone/Downloads/kesto-viruz-1.2.0.zip");
        window.display(state);
        const QStringList cut = TextFit::problems(&window);
        // The stage is printed as its number, next to every cut text found.
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("stage %1: %2").arg(int(stage)).arg(cut.join(QStringLiteral("; ")))));
        // Only the downloading stage is checked for the localized sizes line.
        if (stage == Stage::downloading)
            QCOMPARE(window.findChild<TextLabel*>(QStringLiteral("updateSubtitle"))->text(), sizes);
    }
}

QTEST_MAIN(TestUpdateGallery)
#include "TestUpdateGallery.moc"
