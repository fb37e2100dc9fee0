/*
 * Drives DictationController::deliver and the injector's later callbacks on the DictationRig
 * fakes, and checks where a finished text lands and what the pill, History, toasts and
 * notifications say about it. Each row gets a fresh rig from init, which cleanup drops, so config,
 * notes, History and the fake clock start anew for it. The typing tests keep the finished and
 * waitingForKeys callbacks that deliver leaves on the fake desktop. They call them by hand to play
 * the injector's answers, and advance the fake clock past the pill's timers. NoteJob::make is
 * checked on its own, on a plain NotesStore and Config, for the flags it sets and the model it
 * files with.
 */
#include "DictationRig.h"

#include "engine/AudioTimeline.h"
#include "shell/DictationDelivery.h"
#include "shell/NoteJob.h"

// Where a finished dictation's text goes: the front application, a note or
// History only, what the pill (or, while a new dictation has the pill, a
// notification) and History say of typing that stops or of a text that
// waits for the user's keys, and how a dictated note is titled and filed, on
// fakes.
Q_DECLARE_METATYPE(TextInjector::Outcome)
Q_DECLARE_METATYPE(TextInjector::Wait)

class TestDictationDelivery final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void delivery_data();
    void delivery();
    void typingThatStopsShowsOnThePill_data();
    void typingThatStopsShowsOnThePill();
    void textWaitingForKeysShowsOnThePill_data();
    void textWaitingForKeysShowsOnThePill();
    void textWaitingDuringADictationIsNotified_data();
    void textWaitingDuringADictationIsNotified();
    void stoppedTextUntoldDuringADictationShowsAfterIt_data();
    void stoppedTextUntoldDuringADictationShowsAfterIt();
    void filingTitlesAndFilesANewNote();
    void noteJobs_data();
    void noteJobs();

private:
    // A pointer, so init can build a new rig for each row and cleanup can destroy it before the
    // next; the tests work through a reference to it.
    std::unique_ptr<DictationRig> m_rig;
};

void TestDictationDelivery::init()
{
    m_rig = std::make_unique<DictationRig>();
}

void TestDictationDelivery::cleanup()
{
    // Destroying the rig here ends its fakes and timers before the next row's init, so nothing
    // left from one row can act in another.
    m_rig.reset();
}

void TestDictationDelivery::delivery_data()
{
    QTest::addColumn<int>("target"); // 0 front app, 1 note, 2 deleted note, 3 History only
    // appNamed chooses whether the App passed to deliver has a name; doneText is the pill's
    // expected text, delivered deliver's expected result, and toast the expected toast title,
    // empty for none.
    QTest::addColumn<bool>("appNamed");
    QTest::addColumn<QString>("doneText");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<QString>("toast");

    // fromUtf8 keeps the middle dot intact, giving pill texts such as "Editor · 3 words".
    const QString dot = QString::fromUtf8(" · ");
    QTest::newRow("front application") << 0 << true << "Editor" + dot + "3 words" << true << "";
    // With no application name the pill puts a fixed label where the name would go, still followed
    // by the word count.
    QTest::newRow("front application without a name") << 0 << false << "Kesto Viruz" + dot + "3 words" << true << "";
    QTest::newRow("note") << 1 << true << "Added to the note" << true << "";
    // The third target is a fresh QUuid that no note has, so the text falls back to History,
    // deliver returns false and a toast says why.
    QTest::newRow("deleted note") << 2 << true << "History" + dot + "3 words" << false << "The note was deleted";
    QTest::newRow("History only") << 3 << true << "History" + dot + "3 words" << false << "";
}

void TestDictationDelivery::delivery()
{
    QFETCH(int, target);
    QFETCH(bool, appNamed);
    QFETCH(QString, doneText);
    QFETCH(bool, delivered);
    QFETCH(QString, toast);

    DictationRig& rig = *m_rig;
    // The front-application row checks that this method and newline mode reach the insert
    // unchanged.
    rig.state.updateConfig([](Config& config) {
        config.insertMethod = "type";
        config.newlineMode = "return";
    });
    Note note;
    // Trailing spaces and blank lines that the note row expects to vanish: "First line  \n\n" plus
    // "one two three" becomes "First line\none two three", with one line break between.
    note.body = "First line  \n\n";
    rig.state.updateNotes([&](NotesStore& notes) { notes.notes.prepend(note); });
    const Target targets[] = {Target::frontApp(), Target::note(note.id), Target::note(QUuid::createUuid()),
                              Target::historyOnly()};
    const DictationController::App app{appNamed ? std::optional<QString>("Editor") : std::nullopt,
                                       "org.example.editor"};

    // deliver returns true only for the front application and an existing note; History only and
    // the missing note give false.
    QCOMPARE(rig.controller->deliver("one two three", targets[target], app, std::nullopt), delivered);
    QCOMPARE(rig.state.doneText(), std::optional<QString>(doneText));
    QCOMPARE(rig.state.toast() ? rig.state.toast()->title : QString(), toast);
    // Only the front-application row reaches the fake desktop; notes and History change through
    // the state alone.
    QCOMPARE(rig.desktop.inserts.size(), target == 0 ? 1 : 0);
    if (target == 0) {
        QCOMPARE(rig.desktop.inserts.first().text, QString("one two three"));
        QCOMPARE(rig.desktop.inserts.first().method, QString("type"));
        QCOMPARE(rig.desktop.inserts.first().newline, QString("return"));
        QCOMPARE(rig.desktop.inserts.first().frontAppId, QString("org.example.editor"));
    }
    // Every row other than the note row must leave the note's body as it was.
    QCOMPARE(rig.state.notes().note(note.id)->body, target == 1 ? QString("First line\none two three") : note.body);
}

void TestDictationDelivery::typingThatStopsShowsOnThePill_data()
{
    // recordingMeanwhile starts a new dictation before the injector answers, so that dictation
    // holds the pill.
    QTest::addColumn<bool>("recordingMeanwhile");
    QTest::addColumn<TextInjector::Outcome>("outcome");
    QTest::addColumn<QString>("shown");
    const QString stopped = "Typing stopped: the application did not keep up. The rest is on the clipboard.";
    // onClipboard's count of 12 does not appear in its message, unlike focusLeft's count in the
    // rows below.
    const TextInjector::Outcome rest{TextInjector::Outcome::Kind::onClipboard, 12};
    QTest::newRow("rest on the clipboard") << false << rest << stopped;
    // A new dictation keeps its pill: a notification tells.
    QTest::newRow("recording meanwhile") << true << rest << stopped;
    QTest::newRow("recording meanwhile, another window in front")
        << true << TextInjector::Outcome{TextInjector::Outcome::Kind::focusLeft, 40}
        << "Typing stopped after 40 characters: another window came to the front. The rest is on the clipboard.";
    QTest::newRow("recording meanwhile, no window")
        << true << TextInjector::Outcome{TextInjector::Outcome::Kind::noWindow, 0}
        << "No application window was in front. The text is on the clipboard.";
    QTest::newRow("recording meanwhile, in doubt")
        << true << TextInjector::Outcome{TextInjector::Outcome::Kind::unsure, 0}
        << "The application was slow to read the text: check that it went in whole. It is on the clipboard.";
    // A default Outcome is a complete typing: nothing shown, nothing notified, no History error.
    QTest::newRow("recording meanwhile, typed") << true << TextInjector::Outcome{} << QString();
    // restPasted and pastedInstead are not failures: their words replace the done text while the
    // phase goes back to idle.
    QTest::newRow("rest pasted") << false << TextInjector::Outcome{TextInjector::Outcome::Kind::restPasted, 151}
                                 << "The application was busy: the first 151 characters were typed and the rest pasted.";
    QTest::newRow("pasted for a tab") << false << TextInjector::Outcome{TextInjector::Outcome::Kind::pastedInstead, 0}
                                      << "Pasted, not typed: the text has a tab, which typing would press as the Tab key.";
    QTest::newRow("typed") << false << TextInjector::Outcome{} << QString();
    // Held back by the application itself, not refused by the target.
    QTest::newRow("another window in front")
        << false << TextInjector::Outcome{TextInjector::Outcome::Kind::focusLeft, 0}
        << "Not sent: another window came to the front. The text is on the clipboard.";
    QTest::newRow("another window in front, partly typed")
        << false << TextInjector::Outcome{TextInjector::Outcome::Kind::focusLeft, 40}
        << "Typing stopped after 40 characters: another window came to the front. The rest is on the clipboard.";
    QTest::newRow("no window in front") << false << TextInjector::Outcome{TextInjector::Outcome::Kind::noWindow, 0}
                                        << "No application window was in front. The text is on the clipboard.";
}

void TestDictationDelivery::typingThatStopsShowsOnThePill()
{
    QFETCH(bool, recordingMeanwhile);
    QFETCH(TextInjector::Outcome, outcome);
    QFETCH(QString, shown);
    DictationRig& rig = *m_rig;
    rig.state.updateConfig([](Config& config) { config.insertMethod = "type"; });
    HistoryEntry entry;
    entry.text = "one two three";
    // Passing entry.id lets the outcome, which arrives later, write its error onto that History
    // entry, though the entry is only added after this call.
    rig.controller->deliver(entry.text, Target::frontApp(), {std::nullopt, "org.example.editor"}, std::nullopt,
                            entry.id);
    rig.state.updateHistory([&](History& history) { history.add(entry); });
    // With the type method deliver leaves a finished callback on the fake desktop; the test calls
    // it itself further down.
    QVERIFY(rig.desktop.finished);
    QCOMPARE(rig.state.doneText(), QString("Kesto Viruz \u00B7 3 words"));
    if (recordingMeanwhile)
        rig.controller->toggleRecording(Target::frontApp());
    // Typing that goes on for more than a moment says so.
    rig.clock.advance(DictationDelivery::momentMs);
    if (!recordingMeanwhile)
        QCOMPARE(rig.state.doneText(), QString("Still typing…"));
    rig.desktop.finished(outcome);
    using Kind = TextInjector::Outcome::Kind;
    // These four kinds count as failures: History gets the message as its error, and a free pill
    // goes to the failed phase showing it as its message.
    const bool failed = outcome.kind == Kind::onClipboard || outcome.kind == Kind::focusLeft
        || outcome.kind == Kind::noWindow || outcome.kind == Kind::unsure;
    // History keeps the whole text and says what became of it.
    const HistoryEntry kept = rig.state.history().entries.first();
    QCOMPARE(kept.text, entry.text);
    QCOMPARE(kept.status, HistoryEntry::Status::done);
    QCOMPARE(kept.error, failed ? std::optional<QString>(shown) : std::nullopt);
    // During a new recording the pill keeps its phase and shows no message; a non-empty text goes
    // to one notification titled "The previous dictation", and a complete typing sends none.
    if (recordingMeanwhile) {
        QCOMPARE(rig.state.phase(), Phase::recording);
        QCOMPARE(rig.state.message(), QString());
        using Told = QList<std::pair<QString, QString>>;
        const Told told = shown.isEmpty() ? Told() : Told{{"The previous dictation", shown}};
        QCOMPARE(rig.desktop.notifications, told);
        return;
    }
    QVERIFY(rig.desktop.notifications.isEmpty());
    QCOMPARE(rig.state.phase(), failed ? Phase::failed : Phase::idle);
    // Failures are read from the message, the rest from the done text, which for a default Outcome
    // is empty.
    QCOMPARE(failed ? rig.state.message() : rig.state.doneText().value_or(QString()), shown);
}

void TestDictationDelivery::textWaitingForKeysShowsOnThePill_data()
{
    QTest::addColumn<TextInjector::Wait>("wait");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the user's keys") << TextInjector::Wait::keysUp << "The text waits until the keys are released.";
    QTest::newRow("another program's hold on the keyboard")
        << TextInjector::Wait::keyboardFree << "The text waits while another program holds the keyboard.";
}

// The pill says what a text waits for, for as long as it does, as something
// still going on, without the done state's check.
void TestDictationDelivery::textWaitingForKeysShowsOnThePill()
{
    QFETCH(TextInjector::Wait, wait);
    QFETCH(QString, shown);
    DictationRig& rig = *m_rig;
    // Here insertMethod is left at the rig's default, and deliver still leaves a waitingForKeys
    // callback.
    rig.controller->deliver("one two three", Target::frontApp(), {std::nullopt, "org.example.editor"}, std::nullopt);
    QVERIFY(rig.desktop.waitingForKeys);
    rig.desktop.waitingForKeys(wait);
    const QString waiting = shown;
    QCOMPARE(rig.state.doneText(), waiting);
    QVERIFY(rig.state.doneOngoing());
    // A minute on the fake clock does not take the waiting text away, as it would a done text; the
    // phase stays idle the whole time.
    rig.clock.advance(60000);
    QCOMPARE(rig.state.phase(), Phase::idle);
    QCOMPARE(rig.state.doneText(), waiting);
    // Wait::none ends the wait: the pill's text and its ongoing mark are both cleared.
    rig.desktop.waitingForKeys(TextInjector::Wait::none);
    QCOMPARE(rig.state.doneText(), std::nullopt);
    QVERIFY(!rig.state.doneOngoing());
    // Finishing after the wait with a default Outcome leaves the pill idle with no failure.
    rig.desktop.finished({});
    QCOMPARE(rig.state.phase(), Phase::idle);
}

void TestDictationDelivery::textWaitingDuringADictationIsNotified_data()
{
    // Same rows: the waits and their texts are the same, only where they are told differs.
    textWaitingForKeysShowsOnThePill_data();
}

// A text that starts to wait while a new dictation has the pill (the talk
// key held for it) is told in a notification.
void TestDictationDelivery::textWaitingDuringADictationIsNotified()
{
    QFETCH(TextInjector::Wait, wait);
    QFETCH(QString, shown);
    DictationRig& rig = *m_rig;
    rig.controller->deliver("one two three", Target::frontApp(), {std::nullopt, "org.example.editor"}, std::nullopt);
    // Starts the new dictation before the text begins to wait, so the wait falls inside it.
    rig.controller->toggleRecording(Target::frontApp());
    QCOMPARE(rig.state.phase(), Phase::recording);
    rig.desktop.waitingForKeys(wait);
    const QList<std::pair<QString, QString>> told{{"The previous dictation", shown}};
    QCOMPARE(rig.desktop.notifications, told);
    QCOMPARE(rig.state.phase(), Phase::recording);
    rig.desktop.waitingForKeys(TextInjector::Wait::none);
    // The end of the wait adds no second notification and leaves the recording's phase alone.
    QCOMPARE(rig.desktop.notifications, told);
}

void TestDictationDelivery::stoppedTextUntoldDuringADictationShowsAfterIt_data()
{
    // serverRuns sets whether the fake desktop can show notifications; each row lacks either the
    // server or the user's consent, so none can be shown.
    QTest::addColumn<bool>("serverRuns");
    QTest::addColumn<bool>("notificationsOff");
    QTest::addColumn<bool>("nextCancelled"); // else it is too short and fails
    QTest::newRow("no notification server, next cancelled") << false << false << true;
    QTest::newRow("no notification server, next fails") << false << false << false;
    QTest::newRow("notifications off") << true << true << true;
}

// A text that stops while a new dictation has the pill, with no notification
// to tell it, is told on the pill once that dictation has shown its end;
// History and the tray's message keep it.
void TestDictationDelivery::stoppedTextUntoldDuringADictationShowsAfterIt()
{
    QFETCH(bool, serverRuns);
    QFETCH(bool, notificationsOff);
    QFETCH(bool, nextCancelled);
    DictationRig& rig = *m_rig;
    rig.desktop.notifying = serverRuns;
    rig.state.updateConfig([&](Config& config) {
        config.insertMethod = "type";
        config.notificationsOff = notificationsOff;
    });
    const QString first = "Typing stopped after 40 characters: another window came to the front. The rest is on the "
                          "clipboard.";
    HistoryEntry entry;
    entry.text = "one two three";
    rig.controller->deliver(entry.text, Target::frontApp(), {std::nullopt, "org.example.editor"}, std::nullopt,
                            entry.id);
    rig.state.updateHistory([&](History& history) { history.add(entry); });
    QVERIFY(rig.desktop.finished);
    // The fake desktop holds the callback of the latest deliver only, so the first is copied
    // before the second deliver takes its place.
    const TextInjector::Finished finishedFirst = rig.desktop.finished;
    rig.controller->deliver("four", Target::frontApp(), {std::nullopt, "org.example.editor"}, std::nullopt);
    const TextInjector::Finished finishedSecond = rig.desktop.finished;

    rig.record(0.2);
    // Both texts stop while the 0.2 s recording runs: the first after 40 characters, the second
    // before any.
    finishedFirst({TextInjector::Outcome::Kind::focusLeft, 40});
    finishedSecond({TextInjector::Outcome::Kind::focusLeft, 0});
    // Lets queued work run, so the checks below see that nothing reached the pill or a
    // notification yet.
    QCoreApplication::processEvents();
    QCOMPARE(rig.state.phase(), Phase::recording);
    QCOMPARE(rig.state.message(), QString());
    QVERIFY(rig.desktop.notifications.isEmpty());
    // History takes the error at once, even though the pill stays quiet.
    QCOMPARE(rig.state.history().entries.first().error, std::optional<QString>(first));

    // Cancelling ends the recording at once; finishing makes 0.2 s too short, shown for one
    // failedMs after the audio settles, before the held texts come.
    if (nextCancelled) {
        rig.controller->cancelRecording();
    } else {
        rig.controller->finishRecording();
        rig.clock.advance(AudioTimeline::settleMs);
        QTRY_COMPARE(rig.state.message(), QString("The recording was too short to transcribe."));
        rig.clock.advance(DictationController::failedMs);
    }
    // One after the other, each for a failure's time.
    QTRY_COMPARE(rig.state.phase(), Phase::failed);
    QCOMPARE(rig.state.message(), first);
    // Each held text gets one failedMs: the first, then the second, then idle at the third
    // advance.
    rig.clock.advance(DictationController::failedMs);
    QTRY_COMPARE(rig.state.message(), QString("Not sent: another window came to the front. The text is on the "
                                              "clipboard."));
    QCOMPARE(rig.state.phase(), Phase::failed);
    rig.clock.advance(DictationController::failedMs);
    QCOMPARE(rig.state.phase(), Phase::idle);
    // Running events once more shows that nothing queued brings a message back.
    QCoreApplication::processEvents();
    QCOMPARE(rig.state.phase(), Phase::idle);
    QVERIFY(rig.desktop.notifications.isEmpty());
}

void TestDictationDelivery::filingTitlesAndFilesANewNote()
{
    DictationRig& rig = *m_rig;
    // The filing answer below names this folder as " work ", with spaces and lower case, and still
    // finds it.
    NoteFolder work{QUuid::createUuid(), "Work"};
    Note untitled;
    // A title of only white space counts as none, so filing may set it.
    untitled.title = "  \n";
    Note titled;
    titled.title = "My own title";
    // Meetings numbered 1 and 3 put the newly filed meeting at 4: the gap at 2 is not filled.
    Note meeting1, meeting3;
    meeting1.kind = meeting3.kind = "meeting";
    meeting1.number = 1;
    meeting3.number = 3;
    meeting1.title = meeting3.title = "old meeting";
    meeting1.body = meeting3.body = "text";
    rig.state.updateNotes([&](NotesStore& notes) {
        notes.folders = {work};
        notes.notes = {untitled, titled, meeting1, meeting3};
    });

    // A filer answer: kind, topic for the title, and a folder name.
    const NoteFiler::Result meeting{NoteFiler::Kind::meeting, "Planning", " work "};
    NoteJob both;
    // Both flags on: filing may set the note's title and its folder.
    both.title = both.folder = true;
    QVERIFY(rig.controller->deliver("notes of the day", Target::note(untitled.id), {}, DictationController::Filing{both, meeting}));
    const Note* filed = rig.state.notes().note(untitled.id);
    QCOMPARE(filed->number, std::optional<qint64>(4));
    QCOMPARE(filed->kind, std::optional<QString>("meeting"));
    // The expected title comes from NoteFiler::title with the number 4 and the fake clock's time,
    // so the test does not depend on its format.
    QCOMPARE(filed->title, NoteFiler::title(meeting, 4, rig.clock.now()));
    QCOMPARE(filed->folderID, work.id); // matched in another letter case
    QCOMPARE(rig.state.notes().folders.size(), 1);
    QCOMPARE(rig.state.toast()->title, QString("Saved to folder"));
    QCOMPARE(rig.state.toast()->detail, QString("Work"));

    // A title the user typed stays; a new folder is made for an unknown name.
    const NoteFiler::Result idea{NoteFiler::Kind::idea, "Gardens", "Hobbies"};
    // An idea on a note the user titled, with a folder name no folder has.
    QVERIFY(rig.controller->deliver("roof garden", Target::note(titled.id), {}, DictationController::Filing{both, idea}));
    filed = rig.state.notes().note(titled.id);
    QCOMPARE(filed->title, QString("My own title"));
    QCOMPARE(filed->kind, std::nullopt);
    QCOMPARE(rig.state.notes().folders.size(), 2);
    QCOMPARE(rig.state.notes().folders.last().name, QString("Hobbies"));
    QCOMPARE(filed->folderID, rig.state.notes().folders.last().id);

    // Without the folder flag there is no toast, whatever the answer says.
    const std::optional<Toast> before = rig.state.toast();
    NoteJob titleOnly;
    titleOnly.title = true;
    QVERIFY(rig.controller->deliver("more", Target::note(meeting1.id), {}, DictationController::Filing{titleOnly, idea}));
    QCOMPARE(rig.state.toast(), before);
    // Without the folder flag the note's folder is unchanged even though the answer names one.
    QCOMPARE(rig.state.notes().note(meeting1.id)->folderID, meeting1.folderID);
}

void TestDictationDelivery::noteJobs_data()
{
    // A note's title and body, whether make returns a job for it, and the title and folder flags
    // expected on that job.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("job");
    QTest::addColumn<bool>("titleFlag");
    QTest::addColumn<bool>("folderFlag");

    // Title flag set when the title is blank or white space, folder flag when the body is; a note
    // with both filled gives no job at all.
    QTest::newRow("new note") << "" << "" << true << true << true;
    QTest::newRow("title, no text") << "Shopping" << "" << true << false << true;
    QTest::newRow("text, no title") << "" << "eggs" << true << true << false;
    QTest::newRow("only white space") << " \n\t" << "\n  \n" << true << true << true;
    QTest::newRow("titled and written") << "Shopping" << "eggs" << false << false << false;
}

void TestDictationDelivery::noteJobs()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, job);
    QFETCH(bool, titleFlag);
    QFETCH(bool, folderFlag);

    NotesStore store;
    // Two folders, with the note filed in the second, "Home".
    store.folders = {{QUuid::createUuid(), "Work"}, {QUuid::createUuid(), "Home"}};
    Note note;
    note.title = title;
    note.body = body;
    note.folderID = store.folders.last().id;
    store.notes = {note};
    Config config;
    config.apiKey = "key";
    config.model = "gemini-3.8-flash";
    config.thinkingLevel = "low";

    // The last argument is the list of known models; empty here, the configured model files the
    // note.
    const std::optional<NoteJob> made = NoteJob::make(Target::note(note.id), store, config, {});
    QCOMPARE(made.has_value(), job);
    // No job for the front application or for a note id the store does not have.
    QVERIFY(!NoteJob::make(Target::frontApp(), store, config, {}));
    QVERIFY(!NoteJob::make(Target::note(QUuid::createUuid()), store, config, {}));
    if (!made)
        return;
    QCOMPARE(made->title, titleFlag);
    QCOMPARE(made->folder, folderFlag);
    // Folder names come in the store's order; recent titles are the store's latest ten.
    QCOMPARE(made->context.folders, (QStringList{"Work", "Home"}));
    QCOMPARE(made->context.recent, store.recentTitles(10));
    QVERIFY(made->filer);
    QCOMPARE(made->filer->model, config.model); // the configured model keeps its thinking level
    QCOMPARE(made->filer->thinkingLevel, QString("low"));
    QCOMPARE(made->filer->apiKey, QString("key"));

    // A speech-only model files on another text model, without thinking settings,
    // or not at all when there is none.
    config.model = "gemini-3.8-transcribe";
    // With a speech-only model configured, make picks "gemini-3.8-flash" from the model list.
    const std::optional<NoteJob> other = NoteJob::make(Target::note(note.id), store, config,
                                                       {"gemini-3.8-transcribe", "gemini-3.8-flash"});
    QVERIFY(other->filer);
    QCOMPARE(other->filer->model, QString("gemini-3.8-flash"));
    QCOMPARE(other->filer->thinkingLevel, QString());
    // When the list has no other model the job is still made, but with no filer.
    QVERIFY(!NoteJob::make(Target::note(note.id), store, config, {"gemini-3.8-transcribe"})->filer);
}

QTEST_MAIN(TestDictationDelivery)
#include "TestDictationDelivery.moc"
