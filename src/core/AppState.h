#pragma once

#include "core/AppActions.h"
#include "core/AppStateTypes.h"
#include "core/Config.h"
#include "core/Deletions.h"
#include "core/DictationStage.h"
#include "core/History.h"
#include "core/NotesStore.h"
#include "core/StoreFile.h"
#include "core/StoreMerge.h"
#include "platform/DataFolder.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;

// The one observable state of the running application, on the main thread.
// Views read it and change it through the mutators below; each mutator emits
// its group's signal once, and only when something changed. The state saves
// nothing itself: the controller saves the settings after configChanged, and
// the stores save themselves when changed.
class AppState final : public QObject
{
    Q_OBJECT

public:
    using Phase = ::Phase;
    using Screen = ::Screen;
    using SettingsTab = ::SettingsTab;
    using Target = ::Target;
    using KeyStatus = ::KeyStatus;
    using Toast = ::Toast;

    // Loads the settings, History and notes files of the data folder.
    explicit AppState(Clock& clock, QObject* parent = nullptr);
    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    // Dictation phase and processing stage.
    Phase phase() const { return m_phase; }
    // Moving to another phase resets the stage to preparing; its clock runs
    // only while working.
    void setPhase(Phase phase);
    DictationStage processingStage() const { return m_processingStage; }
    std::optional<QDateTime> processingStarted() const { return m_processingStarted; }
    // Ignored unless working; a repeated stage keeps its start time.
    void setProcessingStage(DictationStage stage, const QDateTime& at);
    QString processingMessage(const QDateTime& at) const;

    double level() const { return m_level; }
    void setLevel(double level);
    QString message() const { return m_message; }
    void setMessage(const QString& message);
    bool accessibilityGranted() const { return m_accessibilityGranted; }
    void setAccessibilityGranted(bool granted);
    // Another program has grabbed the talk key for itself: both act on it.
    bool talkKeyTaken() const { return m_talkKeyTaken; }
    void setTalkKeyTaken(bool taken);

    // The loaded user data.
    const Config& config() const { return m_config; }
    void updateConfig(const std::function<void(Config&)>& change);
    const History& history() const { return m_history; }
    // The History's own operations save it; the change is announced once.
    void updateHistory(const std::function<void(History&)>& change);
    const NotesStore& notes() const { return m_notes; }
    void updateNotes(const std::function<void(NotesStore&)>& change);
    // A change the editor keeps in memory and stores later: made before a
    // change on disk is merged in, as part of the application's side.
    void editNotes(const std::function<void(NotesStore&)>& change);
    // The editor holds changes to this note that it stores later: until it
    // has, a merge takes the note as the newest edit (it is being typed now)
    // and keeps the other side's version aside.
    void setNoteEditing(const QUuid& id, bool editing);
    // An editor's change of a History entry: edited is the version opened
    // with the user's change. When the entry changed meanwhile (the other
    // computer's edit arrived), both versions are kept and the user told, as
    // for two edits made apart; otherwise it is an edit of the entry.
    void saveHistoryEdit(const HistoryEntry& opened, const HistoryEntry& edited);

    // The dictation being recorded.
    QString source() const { return m_source; }
    void setSource(const QString& source);
    Target target() const { return m_target; }
    void setTarget(const Target& target);
    std::optional<QDateTime> recordingStarted() const { return m_recordingStarted; }
    void setRecordingStarted(const std::optional<QDateTime>& started);
    // The recording could only begin later than the talk key asked: the
    // pill says so. A new phase ends it.
    bool recordingLate() const { return m_recordingLate; }
    void setRecordingLate(bool late);
    std::optional<QString> doneText() const { return m_doneText; }
    // ongoing: the text says what is still going on (a text waiting for the
    // user's keys, typing), not what is done.
    void setDoneText(const std::optional<QString>& text, bool ongoing = false);
    bool doneOngoing() const { return m_doneOngoing; }
    QSet<QUuid> retrying() const { return m_retrying; }
    void setRetrying(const QUuid& id, bool busy);
    // A new dictation was asked for while the last one is still being
    // transcribed: the pill says so while this holds. A new phase ends it.
    bool stillTranscribingNotice() const { return m_stillTranscribingNotice; }
    void setStillTranscribingNotice(bool shown);
    // The last recording ended because its microphone went away: the pill
    // says so while what it heard before is transcribed.
    bool microphoneLost() const { return m_microphoneLost; }
    void setMicrophoneLost(bool lost);

    // Navigation.
    Screen screen() const { return m_screen; }
    void setScreen(Screen screen);
    std::optional<QUuid> openNoteID() const { return m_openNoteID; }
    void setOpenNoteID(const std::optional<QUuid>& id); // silent
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    // Asks the sidebar's search field to take the keyboard focus.
    void requestSearchFocus();
    bool settingsOpen() const { return m_settingsOpen; }
    void setSettingsOpen(bool open);
    SettingsTab settingsTab() const { return m_settingsTab; }
    void setSettingsTab(SettingsTab tab);

    // The toast on screen; each showing replaces the last and hides itself after toastMs.
    std::optional<Toast> toast() const { return m_toast; }
    // Shown long enough to read: longer for more text (a file's path).
    void showToast(const QString& title, const QString& detail, ToastTone tone);
    static qint64 toastMs(const QString& title, const QString& detail);

    // API key check.
    KeyStatus keyStatus() const { return m_keyStatus; }
    void setKeyStatus(const KeyStatus& status);
    QStringList models() const { return m_models; }
    void setModels(const QStringList& models);

    std::optional<double> micTestLevel() const { return m_micTestLevel; }
    void setMicTestLevel(const std::optional<double>& level);
    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool enabled);

    // Phone link.
    bool phoneRunning() const { return m_phoneRunning; }
    void setPhoneRunning(bool running);
    QStringList phoneURLs() const { return m_phoneURLs; }
    QStringList shortcutURLs() const { return m_shortcutURLs; }
    void setPhoneLinks(const QStringList& phoneURLs, const QStringList& shortcutURLs);
    QString phoneError() const { return m_phoneError; }
    void setPhoneError(const QString& error);
    std::optional<QDateTime> phoneLastSeen() const { return m_phoneLastSeen; }
    void setPhoneLastSeen(const std::optional<QDateTime>& seen);
    // A phone reached the server less than 45 s ago.
    bool phoneConnected() const;

    // The text of the newest done dictation, or "".
    QString lastTranscript() const;

    const AppActions& actions() const { return m_actions; }
    // The same table, for the views that are handed it; setActions() fills it in place.
    AppActions& actions() { return m_actions; }
    void setActions(AppActions actions);

    // Files whose last write failed, so that what they hold is only in
    // memory: the settings, History, notes, or a recording to keep.
    bool hasUnsaved() const { return !m_unsaved.isEmpty(); }
    bool historyUnsaved() const;
    // Re-reads and merges the stores from disk now: when another folder now
    // stands where the data folder was, or a store file is not the one last
    // read or written (another computer through a sync client, a backup
    // copied over it, another tool), it is read again and what memory holds
    // is merged with it, instead of memory being written over it; a sync
    // client's conflict copy of a store is merged in and removed; the user
    // is told. Cheap when nothing changed. The store changes and saves here
    // call it themselves before they write.
    void followDataFolder();
    // The same for a store changed on disk while the application runs
    // (StoreWatch). What both sides changed is told each time; that History,
    // the notes, the words or the settings took the other side in is told
    // once in a while, since another computer's dictations arrive all day.
    void mergeChangedOnDisk();
    static constexpr qint64 arrivalsToldEveryMs = 10 * 60 * 1000;
    // The settings file as memory holds them, after followDataFolder().
    bool saveConfig();
    // Deletions listed beside a copy an earlier version kept: written down
    // in the stores, and what memory still holds of them goes now.
    void addDeletions(const Deletions& deleted);
    // Which side another version of a store stands for in a merge.
    enum class MergeSide {
        disk,     // the file changed on disk; memory is the application's side
        keptCopy, // what an earlier run kept: the application's side, merged
                  // into what memory read from the data folder
    };
    // Another version of a store joins what memory holds, less what either
    // deleted; base is what both parted from (see StoreMerge). A record
    // edited apart on both sides is kept twice, and the user told. Saved
    // when the result is not what the file holds; true when memory changed.
    bool mergeHistory(const History& other, const History& base, MergeSide side);
    bool mergeNotes(const NotesStore& other, const NotesStore& base, MergeSide side);
    bool mergeConfig(const Config& other, const Config& base, MergeSide side);
    // Writes each unsaved store, with the deletions, to the fallback folder
    // (UnsavedCopies); returns the names of those that could not be kept.
    QStringList keepUnsaved();
    // Whether the file at path could not be written and still waits.
    bool isUnsaved(const QString& path) const;
    // Writes each of them again; a recording's is given up once no History
    // entry waits for its audio any more. True when nothing is left unsaved.
    bool saveUnsaved();
    // What is still unsaved, for a log line ("history.json: No space left on device").
    QStringList unsavedReport() const;

    // The application is about to quit: views store what they still hold.
    void announceQuit();
    QString userName() const { return m_userName; }
    // The clock the state runs on; views time their own rules with it.
    Clock& clock() const { return m_clock; }

Q_SIGNALS:
    void phaseChanged();      // phase, processing stage and its start
    void levelChanged();
    void messageChanged();
    void accessibilityChanged();
    void talkKeyTakenChanged();
    void configChanged();
    void historyChanged();
    void notesChanged();
    void dictationChanged();  // source, target, recording start and lateness, done text, retrying, notice
    void navigationChanged(); // screen, search, settings panel and tab
    void searchFocusRequested();
    void toastChanged();
    // A store file could not be written (once per run of failures of a
    // file); the toast says it too, but only in the main window.
    void saveFailed(const QString& title, const QString& detail);
    // Every file that failed has been written since.
    void savesCaughtUp();
    // A store changed on disk was merged with what memory held: which, and
    // where what both sides changed is kept.
    void dataFolderMerged(const QString& message, const QString& detail);
    // A store file that could not be read was set aside while running:
    // StoreFile::takeSetAside() says which and where.
    void storesSetAside();
    void keyStatusChanged();  // key status and models
    void micTestLevelChanged();
    void launchAtLoginChanged();
    void phoneChanged();      // running, links, error, last seen
    void quitting();

private:
    void noteSaveResult(const QString& path, const QString& error);
    // Reads the store files again and merges them with memory: all of them
    // (replaced), or those changed on disk.
    void readAgain(bool replaced);
    // A store file put in place while memory was being written was left as
    // it is (StoreFile::write): read again and merged now, and then written.
    void mergeKeptFiles();
    // Merges in the sync clients' conflict copies of the stores, and removes
    // each once what it held is saved.
    void mergeConflictCopies();
    void tellMerged();
    template <typename Store>
    void saveMerged(const Store& store);
    // Looks, every little while, at store files that could not be read while
    // they were changing, and reads those again that have stopped.
    void watchSettling();

    // What the merges since the last telling changed, for the user.
    struct MergeNews
    {
        bool history = false;
        bool notes = false;
        bool words = false;
        bool settings = false;
        QList<QDateTime> keptTwice;  // History entries edited in two places
        QStringList superseded;      // titles of notes edited in two places
        QStringList supersededIn;    // the folders their other versions are in
    };

    Clock& m_clock;
    Phase m_phase = Phase::idle;
    DictationStage m_processingStage = DictationStage::preparing;
    std::optional<QDateTime> m_processingStarted;
    double m_level = 0;
    QString m_message;
    bool m_accessibilityGranted = false;
    bool m_talkKeyTaken = false;
    Config m_config;
    History m_history;
    NotesStore m_notes;
    QString m_source = QStringLiteral("mac");
    Target m_target;
    std::optional<QDateTime> m_recordingStarted;
    std::optional<QString> m_doneText;
    bool m_doneOngoing = false;
    bool m_stillTranscribingNotice = false;
    bool m_microphoneLost = false;
    bool m_recordingLate = false;
    QSet<QUuid> m_retrying;
    Screen m_screen = Screen::history;
    std::optional<QUuid> m_openNoteID;
    QString m_search;
    bool m_settingsOpen = false;
    SettingsTab m_settingsTab = SettingsTab::general;
    std::optional<Toast> m_toast;
    quint64 m_toastTimer = 0;
    KeyStatus m_keyStatus;
    QStringList m_models;
    std::optional<double> m_micTestLevel;
    bool m_launchAtLogin = false;
    bool m_phoneRunning = false;
    QStringList m_phoneURLs;
    QStringList m_shortcutURLs;
    QString m_phoneError;
    std::optional<QDateTime> m_phoneLastSeen;
    AppActions m_actions;
    QString m_userName;
    StoreFile::FailureHandler m_previousFailureHandler;
    StoreFile::EventHandler m_previousEventHandler;
    std::optional<quint64> m_settleTimer;
    QHash<QString, QString> m_unsaved; // path -> last error
    std::optional<DataFolder::Identity> m_folder; // the data folder the stores were read from
    MergeNews m_news;
    QSet<QString> m_unreadConflictCopies; // not merged: left for the user
    QSet<QString> m_unknownBeside;        // told once: names of no known client
    QSet<QUuid> m_editingNotes;
    bool m_quietMerge = false;
    // When each kind of arrival was last told.
    struct ArrivalsTold
    {
        std::optional<qint64> history;
        std::optional<qint64> notes;
        std::optional<qint64> words;
        std::optional<qint64> settings;
    };
    ArrivalsTold m_arrivalsTold;
};
