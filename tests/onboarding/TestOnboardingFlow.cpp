/*
 * Runs the onboarding wizard end to end through Qt Test. Each slot builds a fresh Wizard fixture
 * that opens an OnboardingView on a fake clock, fake capabilities and an AppState tied to that
 * clock. The view's save and finish callbacks are logged into the fixture. Its model-list requests
 * are queued so the test can answer them by hand at a chosen moment. Tests move the view with
 * go(), clicks, key presses, clock advances and state changes, then read back the step, button
 * states, saved configs and the call log. Each _data slot fills rows that the slot of the same
 * name reads with QFETCH.
 */
#include "FakeCapabilities.h"
#include "FakeClock.h"
#include "TempDataDir.h"

#include "core/AppState.h"
#include "design/components/Chip.h"
#include "design/components/Keycap.h"
#include "design/components/SButton.h"
#include "design/components/SInput.h"
#include "design/components/SSelect.h"
#include "design/components/TextLabel.h"
#include "onboarding/InfoButton.h"
#include "onboarding/InfoCard.h"
#include "onboarding/KeyCheck.h"
#include "onboarding/SampleLevelBars.h"
#include "onboarding/LanguagesStep.h"
#include "onboarding/OnboardingArtwork.h"
#include "onboarding/OnboardingHeader.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PermissionCard.h"
#include "onboarding/ProgressDots.h"
#include "onboarding/StatusLine.h"
#include "onboarding/StepIntro.h"
#include "onboarding/TryItStep.h"

#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

// Registering these types is what lets ModelList and Permissions::Check serve as QTest column
// types and be read back by QFETCH.
Q_DECLARE_METATYPE(ModelList)
Q_DECLARE_METATYPE(Permissions::Check)

// The wizard on fake capabilities and a fake clock: which step follows which
// and when "Next" opens, what is saved when, the key check's answers, the
// languages' order and the try-it box.
class TestOnboardingFlow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs each foo_data slot with foo by name, so renaming one without the other leaves
    // foo without its rows.
    void nextFollowsTheChecks_data();
    void nextFollowsTheChecks();
    void capabilitiesComingBackOpenNext();
    void stepChangesSaveAndCloseTheInfoCard();
    void returnPressesThePrimaryButton();
    void focusNeverFallsOntoTheInfoButton();
    void openInfoCardTakesTheClicks();
    void keysCardSaysWhatIsMissing_data();
    void keysCardSaysWhatIsMissing();
    void doneFinishes();
    void subtitlesFollowTheTalkMode();
    void languagesKeepTableOrder_data();
    void languagesKeepTableOrder();
    void keyCheckAnswers_data();
    void keyCheckAnswers();
    void tryItBox();
    void focusedButtonTakesReturn_data();
    void focusedButtonTakesReturn();
    void openInfoCardKeys();
    void hiddenSampleEditorHasNoFocus_data();
    void hiddenSampleEditorHasNoFocus();
    void keyStepTabFollowsTheLayout();
    void stepPictureShadow_data();
    void stepPictureShadow();
};

namespace {

// Members are constructed in declaration order and destroyed in reverse. The clock exists before
// the state that takes it, and the view, declared last, goes first, before the state, capabilities
// and clock it was handed.
struct Wizard
{
    // Declared first, so it is built before every other member and removed after all of them.
    TempDataDir data;
    FakeClock clock;
    FakeCapabilities capabilities;
    AppState state{clock};
    // Every Config handed to the save callback, in order. calls logs "save" and "finish" in the
    // order they happen, so tests can check that a save comes before the finish.
    QList<Config> saved;
    QStringList calls;
    // The key step's own model list requests, answered by the test; the
    // application's key check is counted, and must stay unused.
    QList<Config> asked;
    // The done callbacks of the key step's model list requests, in order. Nothing answers them
    // until a test calls one, usually requests.last(), so a check stays busy until then.
    QList<std::function<void(const ModelList&)>> requests;
    // Counts calls of the application's checkKey action; keyCheckAnswers expects it to stay at
    // zero.
    int checks = 0;
    // Set by open(); a second open() replaces and destroys the previous view.
    std::unique_ptr<OnboardingView> view;

    // The actions are installed before the view is built, so the view sees them from the start.
    // show() is needed because isVisible() is false for every widget of a window that was never
    // shown. The returned reference stays valid only while `view` keeps this instance.
    OnboardingView& open()
    {
        AppActions actions;
        actions.checkKey = [this] { ++checks; };
        // Records the config asked about and keeps the callback without answering, leaving the
        // step's check pending.
        actions.listModels = [this](const Config& config, const std::function<void(const ModelList&)>& done) {
            asked << config;
            requests << done;
        };
        state.setActions(actions);
        view = std::make_unique<OnboardingView>(state,
                                                OnboardingView::Callbacks{[this](const Config& config) {
                                                                              saved << config;
                                                                              calls << QStringLiteral("save");
                                                                          },
                                                                          [this] { calls << QStringLiteral("finish"); }},
                                                capabilities, clock);
        view->show();
        return *view;
    }

    // Searches the whole widget tree under the view by objectName and returns null when nothing of
    // type T has that name. Requires open() first, because it dereferences `view`.
    template <class T>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }

    // A key as the user presses it: to whatever has the focus.
    static void press(Qt::Key key)
    {
        // A QVERIFY that fails here returns only from press, not from the calling test. The test
        // then continues and usually fails at its next check.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key);
    }
};

} // namespace

// Step indices are 0 languages, 1 microphone, 2 keys, 3 Gemini and 4 try it. Each row gives the
// step, whether a language is chosen, the microphone state, whether the keys are granted, whether
// an API key is already saved, whether "Next" should be on, and the step Return leads to.
void TestOnboardingFlow::nextFollowsTheChecks_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("languages");
    QTest::addColumn<QString>("microphone"); // checking, allowed, missing, unavailable
    QTest::addColumn<bool>("keys");
    QTest::addColumn<bool>("keySaved");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("following"); // the step after "Next"; -1 for finished

    const QString ok = QStringLiteral("allowed");
    // With no language chosen, Return stays on step 0; the next row, with one chosen, moves to
    // step 1.
    QTest::newRow("languages: none chosen") << 0 << false << ok << true << false << false << 0;
    QTest::newRow("languages: chosen") << 0 << true << ok << true << false << true << 1;
    QTest::newRow("microphone: checking") << 1 << true << QStringLiteral("checking") << true << false << false << 1;
    QTest::newRow("microphone: allowed") << 1 << true << ok << true << false << true << 2;
    QTest::newRow("microphone: none found") << 1 << true << QStringLiteral("missing") << true << false << false << 1;
    QTest::newRow("microphone: no sound server") << 1 << true << QStringLiteral("unavailable") << true << false << false << 1;
    QTest::newRow("keys: X11 session") << 2 << true << ok << true << false << true << 3;
    QTest::newRow("keys: no X11 session") << 2 << true << ok << false << false << false << 2;
    // Only an already saved key opens the Gemini step; the environment variable is emptied in the
    // slot.
    QTest::newRow("gemini: no key") << 3 << true << ok << true << false << false << 3;
    QTest::newRow("gemini: key saved before") << 3 << true << ok << true << true << true << 4;
    // Step 4's button is "Done", and Return on it finishes the wizard; -1 marks that outcome.
    QTest::newRow("try it: always") << 4 << true << ok << true << false << true << -1;
}

void TestOnboardingFlow::nextFollowsTheChecks()
{
    QFETCH(int, step);
    QFETCH(bool, languages);
    QFETCH(QString, microphone);
    QFETCH(bool, keys);
    QFETCH(bool, keySaved);
    QFETCH(bool, next);
    QFETCH(int, following);

    Wizard w;
    // The config is set before open(), so the view reads these values when it is built.
    w.state.updateConfig([&](Config& c) {
        c.languageCodes = languages ? QStringList{QStringLiteral("uz-UZ")} : QStringList{};
        c.apiKey = keySaved ? QStringLiteral("saved-key") : QString();
    });
    // held keeps the fake's microphone read pending, which the view shows as still checking.
    w.capabilities.held = microphone == QStringLiteral("checking");
    if (microphone == QStringLiteral("missing"))
        w.capabilities.microphone = FakeCapabilities::noMicrophone();
    else if (microphone == QStringLiteral("unavailable"))
        w.capabilities.microphone = FakeCapabilities::noSoundServer();
    w.state.setAccessibilityGranted(keys);
    // Empties the environment key so that, on step 3, only keySaved decides whether "Next" is on.
    qputenv("GEMINI_API_KEY", "");

    OnboardingView& view = w.open();
    // go() jumps straight to the step, whatever the earlier steps' gates say.
    view.go(step);
    QCOMPARE(int(view.step()), step);
    QCOMPARE(view.primaryButton()->isEnabled(), next);
    // The counter is one-based: step 2 shows "3 / 5".
    QCOMPARE(view.counter()->text(), QStringLiteral("%1 / 5").arg(step + 1));
    QCOMPARE(view.backButton()->isVisible(), step > 0);
    QCOMPARE(view.primaryButton()->text(), step == 4 ? QStringLiteral("Done") : QStringLiteral("Next"));

    // Return is the default action, and does nothing while "Next" is off.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Return);
    // Only the step 4 row expects -1. There the last call must be the finish, and the config must
    // be marked as onboarded.
    if (following < 0) {
        QCOMPARE(w.calls.last(), QStringLiteral("finish"));
        QVERIFY(w.state.config().onboardingDone);
    } else {
        QCOMPARE(int(view.step()), following);
    }
}

void TestOnboardingFlow::capabilitiesComingBackOpenNext()
{
    Wizard w;
    // No microphone from the start, so step 1 opens with "Next" off and the sound-settings button
    // shown.
    w.capabilities.microphone = FakeCapabilities::noMicrophone();
    OnboardingView& view = w.open();
    view.go(1);
    QVERIFY(!view.primaryButton()->isEnabled());
    auto* open = w.find<SButton>(QStringLiteral("openSoundSettings"));
    QVERIFY(open && open->isVisible());
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(w.capabilities.soundSettingsOpened, 1);

    // A microphone plugged in shows within the second.
    w.capabilities.microphone = {true, {}};
    // One second of fake time is enough for the view to read the microphone again and enable
    // "Next".
    w.clock.advance(1000);
    QVERIFY(view.primaryButton()->isEnabled());
    QCOMPARE(w.find<PermissionCard>(QStringLiteral("microphoneCard"))->status()->text(), QStringLiteral("Allowed"));

    // A sound server slow to answer is never asked twice at once.
    w.capabilities.held = true;
    // With the read held pending, three seconds on the fake clock add just one read, not one per
    // poll.
    const int reads = w.capabilities.reads;
    w.clock.advance(3000);
    QCOMPARE(w.capabilities.reads, reads + 1);

    // Without any sound settings there is nothing to open.
    w.capabilities.soundSettings = false;
    w.capabilities.microphone = FakeCapabilities::noMicrophone();
    // release() answers the pending read with the missing microphone. The button and "Next" update
    // at once, with no clock advance.
    w.capabilities.release();
    QVERIFY(!w.find<SButton>(QStringLiteral("openSoundSettings"))->isVisible());
    QVERIFY(!view.primaryButton()->isEnabled());

    // The keys follow the application's own check; the wizard does not poll them.
    view.go(2);
    // Granting and revoking on AppState switches "Next" on the spot, without any clock advance, so
    // the key step follows the state's signal.
    w.state.setAccessibilityGranted(false);
    QVERIFY(!view.primaryButton()->isEnabled());
    w.state.setAccessibilityGranted(true);
    QVERIFY(view.primaryButton()->isEnabled());
}

void TestOnboardingFlow::stepChangesSaveAndCloseTheInfoCard()
{
    Wizard w;
    w.state.updateConfig([](Config& c) { c.languageCodes = {QStringLiteral("en-US")}; });
    OnboardingView& view = w.open();
    // Drops whatever open() logged, so only this test's step changes are counted.
    w.calls.clear();
    // The info card is opened in code here; the click path is tried further down.
    view.intro()->setInfoOpen(true);
    QVERIFY(view.intro()->infoCard()->isVisible());

    // Moving to the next step must close an open info card.
    QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
    QCOMPARE(int(view.step()), 1);
    QVERIFY(!view.intro()->isInfoOpen());
    QVERIFY(!view.intro()->infoCard()->isVisible());
    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    QCOMPARE(int(view.step()), 0);

    // Opened by a click, the pointer left on it, "Next" by Return: the next
    // step's title moves the button from under the still pointer, and it is
    // no longer lit.
    InfoButton* info = view.intro()->infoButton();
    QTest::mouseMove(info);
    QTest::mouseClick(info, Qt::LeftButton);
    QVERIFY(info->isActive());
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(int(view.step()), 1);
    // QTRY_VERIFY retries up to its default timeout, because the relayout of the new step lands
    // only after the event loop runs.
    QTRY_VERIFY(!info->geometry().contains(info->parentWidget()->mapFromGlobal(QCursor::pos())));
    QVERIFY(!info->isActive());
    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    // Four step changes since the clear, each logging one save: Next, Back, Return, Back. Dropping
    // the last two leaves the first round's pair to compare.
    w.calls.removeLast();
    w.calls.removeLast();
    // Nothing changed, and still every change of step saved.
    QCOMPARE(w.calls, (QStringList{QStringLiteral("save"), QStringLiteral("save")}));
    // The last save still carries the language chosen before open(): moving between steps changed
    // nothing.
    QCOMPARE(w.saved.last().languageCodes, QStringList{QStringLiteral("en-US")});

    // The dots lead back only.
    view.go(3);
    ProgressDots* dots = view.header()->dots();
    QCOMPARE(dots->accessibleName(), QStringLiteral("4 / 5"));
    // Dot indices match step indices. The dot at index 4 lies ahead of step 3 and is ignored;
    // index 3 is the current step; index 1 goes back.
    QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotRect(4).center().toPoint());
    QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotRect(3).center().toPoint());
    QCOMPARE(int(view.step()), 3);
    QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotRect(1).center().toPoint());
    QCOMPARE(int(view.step()), 1);

    // Outside the steps nothing happens, not even a save.
    const int saves = int(w.saved.size());
    view.go(5);
    view.go(-1);
    QCOMPARE(int(view.step()), 1);
    QCOMPARE(int(w.saved.size()), saves);
}

void TestOnboardingFlow::returnPressesThePrimaryButton()
{
    Wizard w;
    OnboardingView& view = w.open();
    // Focus checks need an active window, since QApplication::focusWidget() is null until the
    // window becomes active.
    QVERIFY(QTest::qWaitForWindowActive(&view));

    // The first language has the focus when the window comes up; a clicked
    // chip takes none; Return is "Next".
    QVERIFY(qobject_cast<Chip*>(QApplication::focusWidget()));
    const QWidget* first = QApplication::focusWidget();
    // Language chips are named "language-" plus their code.
    auto* chip = w.find<Chip>(QStringLiteral("language-uz-UZ"));
    QTest::mouseClick(chip, Qt::LeftButton);
    // Clicking a chip selects it but leaves the focus where it was.
    QCOMPARE(QApplication::focusWidget(), first);
    // Return goes to the focused chip and still acts as "Next".
    Wizard::press(Qt::Key_Return);
    QCOMPARE(int(view.step()), 1);
    QCOMPARE(w.state.config().languageCodes, QStringList{QStringLiteral("uz-UZ")});

    // After "Back", Return goes forward again.
    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    QCOMPARE(int(view.step()), 0);
    Wizard::press(Qt::Key_Return);
    QCOMPARE(int(view.step()), 1);
    QTest::mouseClick(view.backButton(), Qt::LeftButton);

    // Looked up again after going back, instead of relying on the earlier pointer.
    chip = w.find<Chip>(QStringLiteral("language-uz-UZ"));
    chip->setFocus(Qt::TabFocusReason);
    // Space toggles the focused chip. That deselects uz-UZ, the only choice, so the list empties
    // and "Next" turns off.
    Wizard::press(Qt::Key_Space);
    QVERIFY(w.state.config().languageCodes.isEmpty());
    QVERIFY(!view.primaryButton()->isEnabled());
    // Nothing chosen: Return does nothing at all.
    Wizard::press(Qt::Key_Return);
    QCOMPARE(int(view.step()), 0);
    QVERIFY(w.state.config().languageCodes.isEmpty());

    // The last step's "Done".
    view.go(4);
    // On step 4 the focused primary button is "Done"; Return on it saves first, then finishes.
    view.primaryButton()->setFocus(Qt::TabFocusReason);
    w.calls.clear();
    Wizard::press(Qt::Key_Return);
    QCOMPARE(w.calls, (QStringList{QStringLiteral("save"), QStringLiteral("finish")}));
}

void TestOnboardingFlow::focusNeverFallsOntoTheInfoButton()
{
    Wizard w;
    // Emptying the environment key keeps step 3's "Next" off until the check below succeeds.
    qputenv("GEMINI_API_KEY", "");
    w.state.updateConfig([](Config& c) { c.languageCodes = {QStringLiteral("en-US")}; });
    OnboardingView& view = w.open();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    auto* info = view.intro()->infoButton();

    // "Next" focused, then shut by the step's own gate.
    view.primaryButton()->setFocus(Qt::TabFocusReason);
    // Clearing the languages shuts the focused "Next". The focus has to move somewhere other than
    // the info button, so the Space that follows cannot open the card.
    w.state.updateConfig([](Config& c) { c.languageCodes.clear(); });
    QVERIFY(!view.primaryButton()->isEnabled());
    QVERIFY(QApplication::focusWidget() != info);
    Wizard::press(Qt::Key_Space);
    QVERIFY(!view.intro()->isInfoOpen());

    // "Check" clicked turns to "Checking…"; once the key works, Return is "Next".
    view.go(3);
    auto* input = w.find<SInput>(QStringLiteral("keyInput"));
    // Setting text in code is enough to enable "Check"; keyCheckAnswers shows it is off while the
    // field is empty.
    input->lineEdit()->setText(QStringLiteral("good-key"));
    auto* check = w.find<SButton>(QStringLiteral("checkKey"));
    // The click disables "Check", and the focus must land on neither the info button nor the key
    // field.
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(!check->isEnabled());
    QVERIFY(QApplication::focusWidget() != info);
    QVERIFY(QApplication::focusWidget() != input->lineEdit());
    // Answers the queued request with a model list, a picked model and no error, in the field
    // order the rows of keyCheckAnswers_data also use.
    w.requests.last()({QStringList{QStringLiteral("gemini-9-flash")}, QStringLiteral("gemini-9-flash"), {}});
    QVERIFY(view.primaryButton()->isEnabled());
    Wizard::press(Qt::Key_Return);
    QCOMPARE(int(view.step()), 4);
    QVERIFY(!view.intro()->isInfoOpen());
}

void TestOnboardingFlow::openInfoCardTakesTheClicks()
{
    Wizard w;
    OnboardingView& view = w.open();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    auto* chip = w.find<Chip>(QStringLiteral("language-uz-UZ"));
    // The chip's centre is mapped into view coordinates before the card opens. The view is the
    // top-level window, so the same point also serves as window coordinates below.
    const QPoint onChip = chip->mapTo(&view, chip->rect().center());

    QTest::mouseClick(view.intro()->infoButton(), Qt::LeftButton);
    QVERIFY(view.intro()->isInfoOpen());
    InfoCard* card = view.intro()->infoCard();
    // Confirms the open card really covers the chip's centre, so the click below lands on the
    // card.
    QVERIFY(card->geometry().contains(chip->mapTo(card->parentWidget(), chip->rect().center())));
    // A click on the card's text over the hidden chip picks nothing.
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, onChip);
    QVERIFY(w.state.config().languageCodes.isEmpty());
    QVERIFY(!view.primaryButton()->isEnabled());
    QVERIFY(view.intro()->isInfoOpen());

    // The info button closes it; the chip takes clicks again.
    QTest::mouseClick(view.intro()->infoButton(), Qt::LeftButton);
    QVERIFY(!view.intro()->isInfoOpen());
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, onChip);
    QCOMPARE(w.state.config().languageCodes, QStringList{QStringLiteral("uz-UZ")});
}

void TestOnboardingFlow::keysCardSaysWhatIsMissing_data()
{
    // Each row gives the key capability, the status text the card should show, and whether the
    // log-out trail and hint should show.
    QTest::addColumn<Permissions::Check>("keys");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("logOut");

    // An X server without XTEST reports its own message, which the card shows word for word.
    const QString noXtest = QStringLiteral("The X11 display does not allow typing keys (no XTEST extension).");
    QTest::newRow("no X server") << FakeCapabilities::noX11() << QStringLiteral("No X11 session") << true;
    QTest::newRow("X server without XTEST") << Permissions::Check{false, noXtest} << noXtest << false;
}

void TestOnboardingFlow::keysCardSaysWhatIsMissing()
{
    QFETCH(Permissions::Check, keys);
    QFETCH(QString, status);
    QFETCH(bool, logOut);

    Wizard w;
    // Set before open(), so the view reads this capability when it is built.
    w.capabilities.keys = keys;
    w.state.setAccessibilityGranted(false);
    OnboardingView& view = w.open();
    view.go(2);
    QCOMPARE(w.find<PermissionCard>(QStringLiteral("accessibilityCard"))->status()->text(), status);
    // Logging out into another session is the way only where none runs.
    QCOMPARE(w.find<QWidget>(QStringLiteral("accessibilityTrail"))->isVisible(), logOut);
    QCOMPARE(w.find<QWidget>(QStringLiteral("accessibilityHint"))->isVisible(), logOut);
}

void TestOnboardingFlow::doneFinishes()
{
    Wizard w;
    OnboardingView& view = w.open();
    view.go(4);
    w.calls.clear();
    QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
    // "Done" clicked with the mouse logs exactly one save and then the finish.
    QCOMPARE(w.calls, (QStringList{QStringLiteral("save"), QStringLiteral("finish")}));
    // The flag is already set in the config handed to the save, not only in the state afterwards.
    QVERIFY(w.saved.last().onboardingDone);
    QVERIFY(w.state.config().onboardingDone);
}

void TestOnboardingFlow::subtitlesFollowTheTalkMode()
{
    Wizard w;
    OnboardingView& view = w.open();
    view.go(1);
    // A fresh Config gives the hold text. Changing hotkeyMode through updateConfig swaps the
    // subtitle at once, and step 4 has its own wording for toggle mode.
    QCOMPARE(view.intro()->subtitle()->text(), QStringLiteral("Records only while you hold the key."));
    w.state.updateConfig([](Config& c) { c.hotkeyMode = HotkeyMode::toggle; });
    QCOMPARE(view.intro()->subtitle()->text(), QStringLiteral("Records only from one key press to the next."));
    view.go(4);
    QCOMPARE(view.intro()->subtitle()->text(), QStringLiteral("Press the keys, talk, and press them again."));
}

void TestOnboardingFlow::languagesKeepTableOrder_data()
{
    // The stored codes go in before open(); tapping one chip must yield the expected list.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("tapped");
    QTest::addColumn<QStringList>("expected");
    // The result follows the language table, not the order of storing: uz-UZ comes before de-DE
    // even though de-DE was stored first.
    QTest::newRow("added in table order") << QStringList{QStringLiteral("de-DE")} << QStringLiteral("uz-UZ")
                                          << QStringList{QStringLiteral("uz-UZ"), QStringLiteral("de-DE")};
    // A code the table lacks, xx-XX, disappears once any chip is tapped.
    QTest::newRow("unknown code dropped") << QStringList{QStringLiteral("xx-XX"), QStringLiteral("ru-RU")}
                                          << QStringLiteral("en-US")
                                          << QStringList{QStringLiteral("ru-RU"), QStringLiteral("en-US")};
    // Removing the only language leaves an empty list, and "Next" turns off.
    QTest::newRow("the only one removed") << QStringList{QStringLiteral("ru-RU")} << QStringLiteral("ru-RU") << QStringList{};
    // A stored duplicate collapses to one entry.
    QTest::newRow("doubles kept once") << QStringList{QStringLiteral("ru-RU"), QStringLiteral("ru-RU")}
                                       << QStringLiteral("ko-KR")
                                       << QStringList{QStringLiteral("ru-RU"), QStringLiteral("ko-KR")};
}

void TestOnboardingFlow::languagesKeepTableOrder()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, tapped);
    QFETCH(QStringList, expected);
    Wizard w;
    w.state.updateConfig([&](Config& c) { c.languageCodes = stored; });
    OnboardingView& view = w.open();
    auto* chip = w.find<Chip>(QStringLiteral("language-") + tapped);
    QVERIFY(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(w.state.config().languageCodes, expected);
    QCOMPARE(chip->isSelected(), expected.contains(tapped));
    // A selected chip shows the "check" icon and an unselected one none.
    QCOMPARE(chip->icon(), expected.contains(tapped) ? QStringLiteral("check") : QString());
    QCOMPARE(view.primaryButton()->isEnabled(), !expected.isEmpty());
}

void TestOnboardingFlow::keyCheckAnswers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ModelList>("answer");
    QTest::addColumn<bool>("editDuringCheck");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("error");

    // The model of a default Config, which every unsuccessful answer must leave in place.
    const QString before = Config().model;
    const QString flash = QStringLiteral("gemini-9-flash");
    const ModelList ok{QStringList{QStringLiteral("gemini-9-flash-lite"), flash}, flash, {}};
    // A list with nothing to pick still counts as a working key, but leaves the model as it was.
    const ModelList nothingToPick{QStringList{QStringLiteral("text-bison")}, std::nullopt, {}};
    // A refusal carries only an error text, which the step shows under the field.
    const ModelList refused{std::nullopt, std::nullopt, QStringLiteral("Gemini returned 400: API key not valid")};
    QTest::newRow("working") << QStringLiteral("good-key") << ok << false << true << flash << QString();
    QTest::newRow("trimmed first") << QStringLiteral("  good-key \t") << ok << false << true << flash << QString();
    QTest::newRow("nothing to pick") << QStringLiteral("good-key") << nothingToPick << false << true << before << QString();
    QTest::newRow("refused") << QStringLiteral("bad-key") << refused << false << false << before << refused.error;
    // Typing during the check discards whatever answer comes back: neither a working key nor an
    // error is shown.
    QTest::newRow("edited during a working check") << QStringLiteral("good-key") << ok << true << false << before << QString();
    QTest::newRow("edited during a refused check") << QStringLiteral("bad-key") << refused << true << false << before << QString();
}

void TestOnboardingFlow::keyCheckAnswers()
{
    QFETCH(QString, typed);
    QFETCH(ModelList, answer);
    QFETCH(bool, editDuringCheck);
    QFETCH(bool, checked);
    QFETCH(QString, model);
    QFETCH(QString, error);

    Wizard w;
    qputenv("GEMINI_API_KEY", "");
    OnboardingView& view = w.open();
    view.go(3);
    auto* input = w.find<SInput>(QStringLiteral("keyInput"));
    auto* check = w.find<SButton>(QStringLiteral("checkKey"));
    // "Check" starts disabled because the field is empty.
    QVERIFY(!check->isEnabled());
    input->lineEdit()->setText(typed);
    QVERIFY(check->isEnabled());
    // The click trims the key and writes it to the field, to the saved config and into the
    // request, all before any answer. A field of "  good-key \t" becomes "good-key".
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(w.requests.size(), 1);
    QCOMPARE(w.asked.last().apiKey, typed.trimmed());
    QCOMPARE(w.state.config().apiKey, typed.trimmed());
    QCOMPARE(input->text(), typed.trimmed());
    QVERIFY(view.keyCheck().isBusy());
    QCOMPARE(check->text(), QStringLiteral("Checking…"));
    QVERIFY(!check->isEnabled());

    // One typed letter while the check is busy changes the key, so the answer below must be
    // ignored.
    if (editDuringCheck)
        QTest::keyClick(input->lineEdit(), Qt::Key_X);
    // The answer arrives synchronously; every check below sees the finished state.
    w.requests.last()(answer);

    QVERIFY(!view.keyCheck().isBusy());
    QCOMPARE(check->text(), QStringLiteral("Check"));
    QCOMPARE(view.keyCheck().isChecked(), checked);
    QCOMPARE(view.primaryButton()->isEnabled(), checked);
    QCOMPARE(w.find<StatusLine>(QStringLiteral("keyWorks"))->isVisible(), checked);
    if (checked)
        QCOMPARE(w.find<StatusLine>(QStringLiteral("keyWorks"))->text(), QStringLiteral("The key works · ") + model);
    QCOMPARE(w.state.config().model, model);
    QCOMPARE(w.find<TextLabel>(QStringLiteral("keyError"))->text(), error);
    QCOMPARE(input->hasError(), !error.isEmpty());
    // "Check" comes back on after any answer except a working key.
    QCOMPARE(check->isEnabled(), !checked);
    // The step's check is its own: the application's key status is untouched.
    QCOMPARE(w.checks, 0);
    QCOMPARE(w.state.keyStatus().kind, KeyStatus::Kind::unknown);

    // The first keystroke after any answer starts over.
    QTest::keyClick(input->lineEdit(), Qt::Key_Y);
    QVERIFY(!view.keyCheck().isChecked());
    QVERIFY(view.keyCheck().error().isEmpty());
    QVERIFY(!view.primaryButton()->isEnabled());
}

void TestOnboardingFlow::tryItBox()
{
    Wizard w;
    OnboardingView& view = w.open();
    view.go(4);
    auto* step = qobject_cast<TryItStep*>(view.content());
    QVERIFY(step);
    // Two keycaps for the default talk key.
    QCOMPARE(step->keycaps()->findChildren<Keycap*>().size(), 2);

    // A new talk key is stored at once, before the user tries it.
    w.calls.clear();
    // The selection index is the HotkeyKind value. Picking one saves at once, and the keycaps are
    // rebuilt for the new key.
    step->keySelect()->setSelection(int(HotkeyKind::rightCommand));
    QCOMPARE(w.calls, QStringList{QStringLiteral("save")});
    QCOMPARE(w.saved.last().hotkey, HotkeyKind::rightCommand);
    const QList<Keycap*> caps = step->keycaps()->findChildren<Keycap*>();
    QCOMPARE(caps.size(), 1);
    QCOMPARE(caps.first()->label(), QStringLiteral("Right Alt"));

    // Blank text keeps the keys on show; a recording empties the box.
    step->editor()->setPlainText(QStringLiteral("  \n "));
    QVERIFY(step->keycaps()->isVisible());
    step->editor()->setPlainText(QStringLiteral("first try"));
    QVERIFY(!step->keycaps()->isVisible());
    // Entering the recording phase empties the sample and shows the level bars.
    w.state.setPhase(Phase::recording);
    QCOMPARE(step->sample(), QString());
    QVERIFY(step->bars()->isVisible());

    // A failure shows its message while the phase stays failed.
    w.state.setMessage(QStringLiteral("Gemini returned 500: busy"));
    w.state.setPhase(Phase::failed);
    QVERIFY(step->failure()->isVisible());
    QCOMPARE(step->failure()->text(), QStringLiteral("Gemini returned 500: busy"));
    // Clearing the message alone hides the failure line with the phase left failed, so the line
    // needs both the phase and a message.
    w.state.setMessage(QString());
    QVERIFY(!step->failure()->isVisible());
}

void TestOnboardingFlow::focusedButtonTakesReturn_data()
{
    // Each row gives the step, the objectName of the button to reach by Tab, the step expected
    // after Return, and whether the info card should be open.
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("infoOpen");
    QTest::newRow("Back goes back") << 2 << QStringLiteral("back") << 1 << false;
    QTest::newRow("Back from the last step") << 4 << QStringLiteral("back") << 3 << false;
    // The info button on step 1 opens the card and stays on the step.
    QTest::newRow("More info opens the card") << 1 << QStringLiteral("infoButton") << 1 << true;
    QTest::newRow("Next goes on") << 0 << QStringLiteral("next") << 1 << false;
}

void TestOnboardingFlow::focusedButtonTakesReturn()
{
    QFETCH(int, step);
    QFETCH(QString, button);
    QFETCH(int, after);
    QFETCH(bool, infoOpen);
    Wizard w;
    // Every gate is opened, so "Next" and "Back" are focusable on any step a row names.
    w.capabilities.microphone = {true, {}};
    w.state.setAccessibilityGranted(true);
    w.state.updateConfig([](Config& c) { c.languageCodes = {QStringLiteral("en-US")}; });
    OnboardingView& view = w.open();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.go(step);
    auto* target = w.find<QWidget>(button);
    QVERIFY(target);
    // Reached by Tab, as the user does.
    for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), target);
    w.calls.clear();
    Wizard::press(Qt::Key_Return);
    QCOMPARE(int(view.step()), after);
    QCOMPARE(view.intro()->isInfoOpen(), infoOpen);
}

void TestOnboardingFlow::openInfoCardKeys()
{
    Wizard w;
    w.state.updateConfig([](Config& c) { c.languageCodes = {QStringLiteral("en-US")}; });
    OnboardingView& view = w.open();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // Focus by Tab reason, then Space, opens the card as the keyboard does.
    view.intro()->infoButton()->setFocus(Qt::TabFocusReason);
    Wizard::press(Qt::Key_Space);
    QVERIFY(view.intro()->isInfoOpen());
    // The card's rectangle is in its parent's coordinates; focused widgets are mapped into that
    // same parent to compare.
    const QRect card = view.intro()->infoCard()->geometry();
    // Round the window: nothing under the open card takes the focus.
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QWidget* host = view.intro()->infoCard()->parentWidget();
        // Widgets outside the card's parent are skipped, because their positions cannot be
        // compared with the card's rectangle.
        if (!host->isAncestorOf(focus))
            continue;
        const QRect at(focus->mapTo(host, QPoint(0, 0)), focus->size());
        // On failure, the message names the widget that took the focus.
        QVERIFY2(!card.contains(at.center()), qPrintable(focus->objectName()));
    }
    // Escape closes the card and nothing else.
    Wizard::press(Qt::Key_Escape);
    QVERIFY(!view.intro()->isInfoOpen());
    // Escape must not leave the step or close the window.
    QCOMPARE(int(view.step()), 0);
    QVERIFY(view.isVisible());
}

void TestOnboardingFlow::hiddenSampleEditorHasNoFocus_data()
{
    // Phases are stored as int so the column can hold them; Phase(ending) turns them back.
    QTest::addColumn<int>("ending");
    QTest::newRow("failed") << int(Phase::failed);
    QTest::newRow("cancelled or too short") << int(Phase::idle);
}

void TestOnboardingFlow::hiddenSampleEditorHasNoFocus()
{
    QFETCH(int, ending);
    Wizard w;
    OnboardingView& view = w.open();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.go(4);
    auto* step = qobject_cast<TryItStep*>(view.content());
    QVERIFY(step);
    // The empty box hides its editor: neither shown nor Tab gives it the focus.
    QVERIFY(QApplication::focusWidget() != step->editor());
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != step->editor());
    }
    // A dictation gives it the focus, for the transcript to land in.
    w.state.setPhase(Phase::recording);
    // Entering recording gives the editor the focus.
    QCOMPARE(QApplication::focusWidget(), step->editor());
    // One that ends without text leaves the box hidden, and Return is "Done".
    w.state.setPhase(Phase(ending));
    // After a failure or an idle end with no text, the focus leaves the editor again, so Return
    // reaches "Done".
    QVERIFY(QApplication::focusWidget() != step->editor());
    w.calls.clear();
    Wizard::press(Qt::Key_Return);
    QCOMPARE(w.calls, (QStringList{QStringLiteral("save"), QStringLiteral("finish")}));
    QVERIFY(step->sample().isEmpty());
}

void TestOnboardingFlow::keyStepTabFollowsTheLayout()
{
    Wizard w;
    OnboardingView& view = w.open();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.go(3);
    auto* trail = w.find<QWidget>(QStringLiteral("keyTrail"));
    auto* input = w.find<SInput>(QStringLiteral("keyInput"));
    QVERIFY(trail && input);
    // Some text is needed: with an empty field "Check" stays disabled and is no Tab stop. "Next"
    // stays off because no check has passed, so the footer offers only "back".
    input->setText(QStringLiteral("AIzaTestKey"));
    // The field has the focus on arrival.
    QCOMPARE(QApplication::focusWidget(), input->focusProxy());
    // Once round from the top, by the nearest name: the step's info, its
    // link and field top to bottom, then the footer.
    view.window()->setFocus(Qt::OtherFocusReason);
    QStringList stops;
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        QWidget* named = QApplication::focusWidget();
        // Unnamed children count as their nearest named ancestor, so a compound widget is one
        // stop.
        while (named && named->objectName().isEmpty())
            named = named->parentWidget();
        // The first name seen twice ends the round, and so does a focus with no named ancestor.
        if (!named || stops.contains(named->objectName()))
            break;
        stops << named->objectName();
    }
    const qsizetype first = stops.indexOf(QStringLiteral("infoButton"));
    QVERIFY2(first >= 0, qPrintable(stops.join(u' ')));
    // Rotates the round to begin at infoButton, wherever it started. For example, [keyInput,
    // checkKey, back, infoButton, keyTrail] has infoButton at 3 and becomes [infoButton, keyTrail,
    // keyInput, checkKey, back].
    stops = stops.mid(first) + stops.mid(0, first);
    QCOMPARE(stops, (QStringList{QStringLiteral("infoButton"), QStringLiteral("keyTrail"), QStringLiteral("keyInput"),
                                 QStringLiteral("checkKey"), QStringLiteral("back")}));
}

void TestOnboardingFlow::stepPictureShadow_data()
{
    QTest::addColumn<qreal>("dpr");
    // Common device pixel ratios, including fractional ones where rounding matters.
    for (const qreal dpr : {1.0, 1.25, 1.5, 2.0})
        QTest::addRow("scale %g", dpr) << dpr;
}

void TestOnboardingFlow::stepPictureShadow()
{
    QFETCH(qreal, dpr);
    // Every pixel of every step's shadow is the tint (37, 99, 235) at some
    // opacity up to 18 %, in valid premultiplied form (each channel within
    // rounding of the tint times the alpha): no coloured halo.
    for (int index = 0; index < OnboardingSteps::count; ++index) {
        // Dereferenced without a check, since every index below count is a step.
        const OnboardingStep step = *OnboardingSteps::fromIndex(index);
        const QImage artwork = OnboardingArtwork::image(step);
        QVERIFY(!artwork.isNull());
        // Converted to premultiplied ARGB32, so each pixel reads as one QRgb and the colour
        // channels are already multiplied by alpha.
        const QImage shadow = StepIntro::shadowOf(artwork, dpr).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // shadowRoom is in logical units; times dpr and rounded, it is the padding in pixels on
        // each side around the 80-unit artwork. At dpr 1.5 the artwork is 120 pixels, plus twice
        // that padding.
        const int room = qRound(StepIntro::shadowRoom(dpr) * dpr);
        QCOMPARE(shadow.size(), QSize(qRound(80 * dpr) + 2 * room, qRound(80 * dpr) + 2 * room));
        int maxAlpha = 0;
        for (int y = 0; y < shadow.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(shadow.constScanLine(y));
            for (int x = 0; x < shadow.width(); ++x) {
                const int a = qAlpha(line[x]);
                maxAlpha = std::max(maxAlpha, a);
                // The failure text names the step, the pixel position and its four channels.
                const QString where = QStringLiteral("%1 at %2,%3: %4 %5 %6 %7")
                                          .arg(OnboardingArtwork::name(step))
                                          .arg(x)
                                          .arg(y)
                                          .arg(qRed(line[x]))
                                          .arg(qGreen(line[x]))
                                          .arg(qBlue(line[x]))
                                          .arg(a);
                // A premultiplied channel must be within 2 of tint times alpha over 255. At alpha
                // 46, red must be near 37 × 46 / 255 ≈ 6.7, so 5 to 8 pass.
                QVERIFY2(qAbs(qRed(line[x]) - 37 * a / 255.0) <= 2.0, qPrintable(where));
                QVERIFY2(qAbs(qGreen(line[x]) - 99 * a / 255.0) <= 2.0, qPrintable(where));
                QVERIFY2(qAbs(qBlue(line[x]) - 235 * a / 255.0) <= 2.0, qPrintable(where));
            }
        }
        // Above 20 proves the shadow is actually drawn and not blank.
        QVERIFY(maxAlpha > 20);
        // 18 % of 255 is 45.9, which rounds to 46; one more allows for rounding, so the limit is
        // 47.
        QVERIFY(maxAlpha <= qRound(0.18 * 255) + 1);
    }
}

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOnboardingFlow)
#include "TestOnboardingFlow.moc"
