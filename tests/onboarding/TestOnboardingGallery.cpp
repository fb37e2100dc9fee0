/*
 * Builds every onboarding wizard step and the permissions window in scripted states, saves a
 * screenshot of each, and then checks the shown widgets for clipped text and for step-trail
 * chevrons in the wrong place. The data functions list scene names, each crossed with a light or
 * dark theme and a language code. Each test function turns its scene name into fake capabilities,
 * AppState settings and an AppActions stub, builds the view, moves it to the right step and hands
 * it to save. save grabs the picture and then calls check. The theme is a process-wide singleton,
 * so cleanup sets it back to light after every row.
 */
#include "FakeCapabilities.h"
#include "FakeClock.h"
#include "GalleryFile.h"
#include "InterfaceTable.h"
#include "TempDataDir.h"
#include "TextFit.h"

#include "core/AppState.h"
#include "design/Onest.h"
#include "design/Theme.h"
#include "design/components/SInput.h"
#include "onboarding/GeminiStep.h"
#include "onboarding/KeyCheck.h"
#include "onboarding/MicrophoneWatch.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PermissionsAgainView.h"
#include "onboarding/StepIntro.h"
#include "onboarding/StepTrail.h"
#include "onboarding/TryItStep.h"

#include <QDir>
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

// Every wizard step in its main states, and the permissions window, light
// and dark, saved under KESTO_GALLERY_DIR as "onboarding-<state>-<theme>.png"
// for a person to look at; the longest ones also in Russian and Uzbek. In
// every picture each text fits where it is shown, and no line of a step
// trail starts with its separator.
class TestOnboardingGallery final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup() { Theme::instance().setMode(Theme::Mode::Light); }
    void wizard_data();
    void wizard();
    void permissions_data();
    void permissions();

private:
    // Shows the view at its size hint, writes a grab of it to the gallery folder with a theme
    // suffix, then runs check on the same widget. A failed image write fails the row and reports
    // the path.
    void save(QWidget& view, const QString& name);
    static void check(QWidget& view);
    // Set once in initTestCase from the environment, or a folder in the system temp directory when
    // the variable is unset or empty.
    QString m_folder;
};

namespace {

// Fakes and state that one view needs. Members are built in declaration order, so the clock exists
// before AppState is constructed with it, and everything is torn down in reverse order when the
// row ends.
struct Scene
{
    TempDataDir data;
    FakeClock clock;
    FakeCapabilities capabilities;
    AppState state{clock};
};

} // namespace

void TestOnboardingGallery::initTestCase()
{
    // Done once for the whole run, before any row builds a view.
    Onest::registerFaces();
    m_folder = qEnvironmentVariable("KESTO_GALLERY_DIR");
    if (m_folder.isEmpty())
        m_folder = QDir::temp().filePath(QStringLiteral("kesto-gallery"));
}

void TestOnboardingGallery::save(QWidget& view, const QString& name)
{
    // Shown first so that the grab renders a realized widget.
    view.show();
    // At its own size: adjustSize() would cap it at the small test screen.
    view.resize(view.sizeHint());
    // Lets pending layout and paint events run, so the grab sees the final layout.
    QCoreApplication::processEvents();
    const QImage picture = view.grab().toImage();
    // Example: scene try-it-done in the dark theme gives the base name
    // onboarding-try-it-done-dark, which GalleryFile::path combines with the folder.
    const QString file = GalleryFile::path(
        m_folder, QStringLiteral("onboarding-%1-%2").arg(name, Theme::instance().isDark() ? QStringLiteral("dark")
                                                                                          : QStringLiteral("light")));
    QVERIFY2(picture.save(file), qPrintable(file));
    check(view);
}

void TestOnboardingGallery::check(QWidget& view)
{
    // One description per text that does not fit. All of them are joined into a single failure
    // message.
    const QStringList cut = TextFit::problems(&view);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    for (const StepTrail* trail : view.findChildren<StepTrail*>()) {
        const QList<QWidget*> entries = trail->entries();
        for (int i = 0; i < entries.size(); ++i) {
            // An entry at x 0 is taken as the first on its line in the wrapped trail. It must show
            // no chevron, and every other entry must show one.
            const bool startsLine = entries.at(i)->x() == 0;
            // Example: if index 2 starts a line but shows a chevron, the message reads "entry 3
            // starts a line with a chevron".
            QVERIFY2(trail->showsChevron(i) == !startsLine,
                     qPrintable(QStringLiteral("entry %1 %2 a chevron").arg(i + 1).arg(startsLine ? "starts a line with" : "lacks")));
        }
    }
}

void TestOnboardingGallery::wizard_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("dark");
    const QStringList scenes = {
        QStringLiteral("languages-empty"),       QStringLiteral("languages-chosen"),
        QStringLiteral("languages-info"),        QStringLiteral("microphone-checking"),
        QStringLiteral("microphone-allowed"),    QStringLiteral("microphone-missing"),
        QStringLiteral("microphone-no-server"),  QStringLiteral("accessibility-allowed"),
        QStringLiteral("accessibility-missing"), QStringLiteral("accessibility-no-xtest"),
        QStringLiteral("gemini-empty"),
        QStringLiteral("gemini-checking"),       QStringLiteral("gemini-working"),
        QStringLiteral("gemini-refused"),        QStringLiteral("try-it-waiting"),
        QStringLiteral("try-it-recording"),      QStringLiteral("try-it-working"),
        QStringLiteral("try-it-done"),           QStringLiteral("try-it-failed"),
        QStringLiteral("accessibility-keys-taken"), QStringLiteral("try-it-keys-taken"),
    };
    // Added after the scene list but before any row, so every row still supplies scene, dark and
    // language in that order.
    QTest::addColumn<QString>("language");
    for (const QString& scene : scenes) {
        // The 21 scenes each get a light and a dark row in English, 42 rows in all, for example
        // gemini-empty-light and gemini-empty-dark.
        QTest::newRow(qPrintable(scene + QStringLiteral("-light"))) << scene << false << "en";
        QTest::newRow(qPrintable(scene + QStringLiteral("-dark"))) << scene << true << "en";
    }
    // The longest step trail, in the languages whose words are longest.
    for (const char* language : {"ru", "uz"}) {
        // Light theme only, with row names such as accessibility-missing-ru-light.
        QTest::addRow("accessibility-missing-%s-light", language) << QStringLiteral("accessibility-missing") << false
                                                                  << QString::fromLatin1(language);
        QTest::addRow("try-it-keys-taken-%s-light", language) << QStringLiteral("try-it-keys-taken") << false
                                                              << QString::fromLatin1(language);
    }
}

void TestOnboardingGallery::wizard()
{
    QFETCH(QString, scene);
    QFETCH(bool, dark);
    QFETCH(QString, language);
    // Kept alive until the row ends, after the picture is saved. A row whose table did not load
    // fails before any view is built.
    InterfaceTable table(language);
    QVERIFY(table.loaded());
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    Scene s;
    // Only microphone-checking sets held; every other scene clears it.
    s.capabilities.held = scene == QStringLiteral("microphone-checking");
    if (scene == QStringLiteral("microphone-missing"))
        s.capabilities.microphone = FakeCapabilities::noMicrophone();
    if (scene == QStringLiteral("microphone-no-server"))
        s.capabilities.microphone = FakeCapabilities::noSoundServer();
    // Only this scene passes a third field. The no-xtest scene below gives just the first two.
    if (scene == QStringLiteral("accessibility-missing"))
        s.capabilities.keys = {false, QStringLiteral("This Wayland session offers no X11 display, so keys cannot be typed or watched."), true};
    if (scene == QStringLiteral("accessibility-no-xtest"))
        s.capabilities.keys = {false, QStringLiteral("The X11 display does not allow typing keys (no XTEST extension).")};
    // Granted for every scene outside the accessibility step, and within that step only for the
    // allowed and keys-taken scenes. So accessibility-missing and accessibility-no-xtest give
    // false, and gemini-empty gives true.
    s.state.setAccessibilityGranted(!scene.startsWith(QStringLiteral("accessibility-")) || scene.endsWith(QStringLiteral("allowed"))
                                    || scene.endsWith(QStringLiteral("keys-taken")));
    // Both accessibility-keys-taken and try-it-keys-taken set this; no other scene does.
    s.state.setTalkKeyTaken(scene.endsWith(QStringLiteral("keys-taken")));
    // Every scene except languages-empty starts with two languages chosen.
    if (scene != QStringLiteral("languages-empty"))
        s.state.updateConfig([](Config& c) { c.languageCodes = {QStringLiteral("uz-UZ"), QStringLiteral("ru-RU")}; });
    AppActions actions;
    // Answers at once for gemini-refused, with only an error text, and for gemini-working, with
    // one model that is also the chosen one. For every other scene done is never called, which
    // leaves gemini-checking still waiting when the picture is taken.
    actions.listModels = [scene](const Config&, const std::function<void(const ModelList&)>& done) {
        if (scene == QStringLiteral("gemini-refused"))
            done({std::nullopt, std::nullopt,
                  QStringLiteral("Gemini returned 400: API key not valid. Please pass a valid API key.")});
        else if (scene == QStringLiteral("gemini-working"))
            done({QStringList{QStringLiteral("gemini-2.5-flash")}, QStringLiteral("gemini-2.5-flash"), {}});
    };
    s.state.setActions(actions);

    // The second argument is two callbacks that do nothing.
    OnboardingView view(s.state, {[](const Config&) {}, [] {}}, s.capabilities, s.clock);
    view.show();
    // The step is the scene's first dash-separated part, or its first two parts for try-it scenes.
    // For example, microphone-no-server gives microphone and try-it-keys-taken gives try-it.
    const QString step = scene.section(u'-', 0, scene.startsWith(QStringLiteral("try-it")) ? 1 : 0);
    const QStringList steps = {QStringLiteral("languages"), QStringLiteral("microphone"), QStringLiteral("accessibility"),
                               QStringLiteral("gemini"), QStringLiteral("try-it")};
    // The step's position in the list above: 0 for languages up to 4 for try-it.
    view.go(int(steps.indexOf(step)));
    if (scene == QStringLiteral("languages-info"))
        view.intro()->setInfoOpen(true);
    // Every gemini scene except gemini-empty enters a made-up key and starts the check. The
    // listModels stub then decides what the check sees.
    if (step == QStringLiteral("gemini") && scene != QStringLiteral("gemini-empty")) {
        auto* gemini = view.content()->findChild<SInput*>(QStringLiteral("keyInput"));
        QVERIFY(gemini);
        gemini->lineEdit()->setText(QStringLiteral("AIzaSyD-example-key-0123456789"));
        view.keyCheck().start();
    }
    // These state changes happen after go, while the try-it step is showing.
    if (scene == QStringLiteral("try-it-recording")) {
        s.state.setPhase(Phase::recording);
        s.state.setLevel(0.7);
    } else if (scene == QStringLiteral("try-it-working")) {
        s.state.setPhase(Phase::working);
        s.state.setProcessingStage(DictationStage::transcribing, s.clock.now());
    } else if (scene == QStringLiteral("try-it-done")) {
        auto* editor = view.content()->findChild<QTextEdit*>(QStringLiteral("sampleEditor"));
        QVERIFY(editor);
        // As typed in: the caret after the last letter.
        editor->setFocus();
        editor->insertPlainText(QStringLiteral("Salom! Bu birinchi diktovka: Kesto Viruz matnni kursor turgan joyga yozadi."));
    } else if (scene == QStringLiteral("try-it-failed")) {
        s.state.setMessage(QStringLiteral("Could not reach Gemini. The recording is kept in History."));
        s.state.setPhase(Phase::failed);
    }
    // English rows keep the bare scene name, and other languages are appended, as in
    // accessibility-missing-uz.
    save(view, language == QStringLiteral("en") ? scene : scene + u'-' + language);
}

void TestOnboardingGallery::permissions_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("language");
    for (const QString& scene : {QStringLiteral("permissions-both"), QStringLiteral("permissions-microphone"),
                                 QStringLiteral("permissions-back")}) {
        QTest::newRow(qPrintable(scene + QStringLiteral("-light"))) << scene << false << "en";
        QTest::newRow(qPrintable(scene + QStringLiteral("-dark"))) << scene << true << "en";
    }
    for (const char* language : {"ru", "uz"})
        QTest::addRow("permissions-both-%s-light", language) << QStringLiteral("permissions-both") << false << QString::fromLatin1(language);
}

void TestOnboardingGallery::permissions()
{
    QFETCH(QString, scene);
    QFETCH(bool, dark);
    QFETCH(QString, language);
    InterfaceTable table(language);
    QVERIFY(table.loaded());
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    Scene s;
    // permissions-back is the only scene that keeps a microphone.
    const bool back = scene == QStringLiteral("permissions-back");
    if (!back)
        s.capabilities.microphone = FakeCapabilities::noMicrophone();
    const bool both = scene == QStringLiteral("permissions-both");
    // Keys are unavailable in all three scenes, with the third field set.
    s.capabilities.keys = {false, QStringLiteral("There is no X11 display, so keys cannot be typed or watched."), true};
    // Accessibility is ungranted only in permissions-both, so that scene lacks both the microphone
    // and accessibility, while permissions-microphone lacks only the microphone.
    s.state.setAccessibilityGranted(!both);
    // Saved as built, with no navigation; save shows and sizes it.
    PermissionsAgainView view(s.state, [] {}, s.capabilities, s.clock);
    save(view, language == QStringLiteral("en") ? scene : scene + u'-' + language);
}

QTEST_MAIN(TestOnboardingGallery)
#include "TestOnboardingGallery.moc"
