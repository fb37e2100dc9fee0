/*
 * Holds the application's shared interface state and announces each change with a signal for its
 * area, such as dictation, navigation, phone or key status. Setters compare before they assign,
 * mostly through assign(), so a signal fires only on a real change. The constructor loads config,
 * history and notes, then installs StoreFile failure and event handlers that forward onto this
 * object's thread. The destructor puts the earlier handlers back and saves any store file still
 * settling. Toast and settle timers go through the injected Clock, and both are cancelled on
 * destruction.
 */
#include "core/AppState.h"

#include "core/LoginItem.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <pwd.h>
#include <unistd.h>

namespace {

// A name's list index is its enum value: rawValue() and the FromRaw functions convert by position,
// so reordering a list changes the stored names.
const QStringList screenNames = {QStringLiteral("history"), QStringLiteral("notes"), QStringLiteral("vocabulary"),
                                 QStringLiteral("phone")};
const QStringList tabNames = {QStringLiteral("general"), QStringLiteral("shortcuts"), QStringLiteral("ai"),
                              QStringLiteral("microphone"), QStringLiteral("advanced")};

// Takes the first comma-separated field of the passwd GECOS entry, trimmed. An empty field falls
// back to the login name, and a failed lookup falls back to $USER.
QString fullUserName()
{
    if (const passwd* pw = ::getpwuid(::getuid())) {
        const QString gecos = QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
        if (!gecos.isEmpty())
            return gecos;
        return QString::fromLocal8Bit(pw->pw_name);
    }
    return qEnvironmentVariable("USER");
}

// Returns whether field changed, so callers emit only on a real change; T must support ==.
template <typename T>
bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

QString rawValue(Screen screen)
{
    // An index outside the list gives an empty string, as QStringList::value does.
    return screenNames.value(int(screen));
}

QString rawValue(SettingsTab tab)
{
    return tabNames.value(int(tab));
}

std::optional<Screen> screenFromRaw(const QString& raw)
{
    // An unknown or empty string gives nullopt, not a default screen.
    const qsizetype i = screenNames.indexOf(raw);
    return i < 0 ? std::nullopt : std::optional<Screen>(Screen(i));
}

std::optional<SettingsTab> settingsTabFromRaw(const QString& raw)
{
    const qsizetype i = tabNames.indexOf(raw);
    return i < 0 ? std::nullopt : std::optional<SettingsTab>(SettingsTab(i));
}

AppState::AppState(QObject* parent)
    : AppState(Clock::system(), parent)
{
}

AppState::AppState(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_config(Config::load())
    , m_history(History::load())
    , m_notes(NotesStore::load())
    , m_launchAtLogin(LoginItem::isEnabled())
    , m_userName(fullUserName())
{
    m_folder = DataFolder::identity(Config::directory());
    // Once per run of failures of a file, and once when it is written again.
    m_previousFailureHandler = StoreFile::setFailureHandler([this](const QString& path, const QString& error) {
        // The handler may be called from any thread. On this object's thread the call runs at
        // once; from any other thread it is queued to this one.
        QMetaObject::invokeMethod(this, [this, path, error] { noteSaveResult(path, error); },
                                  QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    });
    // From here on, and not for the loads above: a file found unreadable at
    // start is set aside at once, one found so while running may still be
    // being written, and is read again once it has stopped.
    m_previousEventHandler = StoreFile::setEventHandler([this](StoreFile::Event event) {
        // Always queued, even on this thread, so the reaction runs only after StoreFile's own call
        // has returned.
        QMetaObject::invokeMethod(this, [this, event] {
            if (event == StoreFile::Event::settling)
                watchSettling();
            else
                Q_EMIT storesSetAside();
        }, Qt::QueuedConnection);
    });
}

AppState::~AppState()
{
    // The event handler is restored and the settle timer cancelled before the saves, so no new
    // settle watch gets scheduled during teardown.
    StoreFile::setEventHandler(std::move(m_previousEventHandler));
    if (m_settleTimer)
        m_clock.cancel(*m_settleTimer);
    // A store file still being written when memory goes: memory is not lost
    // with it. The file goes aside, where its writer finishes it whole.
    for (const QString& path : StoreFile::stopSettling()) {
        StoreFile::setAside(path);
        // Paths are compared as absolute paths, so each known store is saved from memory; a path
        // that matches no known store is only set aside.
        if (path == QFileInfo(History::filePath()).absoluteFilePath())
            m_history.save();
        else if (path == QFileInfo(NotesStore::filePath()).absoluteFilePath())
            m_notes.save();
        else if (path == QFileInfo(Config::filePath()).absoluteFilePath())
            m_config.save();
    }
    // The failure handler is restored only after the saves, so failures during those saves still
    // reach this object's handler.
    StoreFile::setFailureHandler(std::move(m_previousFailureHandler));
    m_clock.cancel(m_toastTimer);
}

void AppState::watchSettling()
{
    constexpr qint64 lookEveryMs = 250;
    // Only one timer runs at a time; a call while one is pending does nothing. Every 250 ms the
    // timer tries to settle, follows the data folder when settle() returns true, and re-arms
    // itself while any file is still settling.
    if (m_settleTimer)
        return;
    m_settleTimer = m_clock.schedule(lookEveryMs, this, [this] {
        // Cleared before the checks, so the re-arming call below is not mistaken for a pending
        // timer.
        m_settleTimer.reset();
        if (StoreFile::settle())
            followDataFolder();
        if (StoreFile::anySettling())
            watchSettling();
    });
}

void AppState::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    // Any phase change restarts the stage at preparing and clears the still-transcribing notice
    // and the late recording. The stage is timed from now only when entering working.
    m_phase = phase;
    m_processingStage = DictationStage::preparing;
    m_processingStarted = phase == Phase::working ? std::optional<QDateTime>(m_clock.now()) : std::nullopt;
    Q_EMIT phaseChanged();
    setStillTranscribingNotice(false);
    setRecordingLate(false);
}

void AppState::setProcessingStage(DictationStage stage, const QDateTime& at)
{
    // Ignored outside working, and also when the same stage is set again, so its elapsed time is
    // not restarted.
    if (m_phase != Phase::working || m_processingStage == stage)
        return;
    m_processingStarted = at;
    m_processingStage = stage;
    Q_EMIT phaseChanged();
}

QString AppState::processingMessage(const QDateTime& at) const
{
    // With no start recorded the elapsed time is zero, and a start later than at is clamped to 0
    // s. For example, a start at 12:00:00.000 and at 12:00:02.500 give 2.5.
    const QDateTime start = m_processingStarted.value_or(at);
    const double elapsed = double(start.msecsTo(at)) / 1000.0;
    return DictationStages::message(m_processingStage, elapsed > 0 ? elapsed : 0);
}

void AppState::setLevel(double level)
{
    // A NaN or infinite level is stored as 0.
    if (assign(m_level, std::isfinite(level) ? level : 0.0))
        Q_EMIT levelChanged();
}

void AppState::setMessage(const QString& message)
{
    if (assign(m_message, message))
        Q_EMIT messageChanged();
}

void AppState::setAccessibilityGranted(bool granted)
{
    if (assign(m_accessibilityGranted, granted))
        Q_EMIT accessibilityChanged();
}

void AppState::setTalkKeyTaken(bool taken)
{
    if (assign(m_talkKeyTaken, taken))
        Q_EMIT talkKeyTakenChanged();
}

void AppState::setSource(const QString& source)
{
    if (assign(m_source, source))
        Q_EMIT dictationChanged();
}

void AppState::setTarget(const Target& target)
{
    if (!(m_target == target)) {
        m_target = target;
        Q_EMIT dictationChanged();
    }
}

void AppState::setRecordingStarted(const std::optional<QDateTime>& started)
{
    if (assign(m_recordingStarted, started))
        Q_EMIT dictationChanged();
}

void AppState::setDoneText(const std::optional<QString>& text, bool ongoing)
{
    // Both fields are assigned before the decision, so one signal covers a change to either.
    // ongoing counts only when there is text.
    const bool textChanged = assign(m_doneText, text);
    if (assign(m_doneOngoing, text && ongoing) || textChanged)
        Q_EMIT dictationChanged();
}

void AppState::setRecordingLate(bool late)
{
    if (assign(m_recordingLate, late))
        Q_EMIT dictationChanged();
}

void AppState::setStillTranscribingNotice(bool shown)
{
    if (assign(m_stillTranscribingNotice, shown))
        Q_EMIT dictationChanged();
}

void AppState::setMicrophoneLost(bool lost)
{
    if (assign(m_microphoneLost, lost))
        Q_EMIT dictationChanged();
}

void AppState::setRetrying(const QUuid& id, bool busy)
{
    // Nothing happens when the set already matches busy, for example busy false for an id that is
    // not retrying.
    if (busy == m_retrying.contains(id))
        return;
    if (busy)
        m_retrying.insert(id);
    else
        m_retrying.remove(id);
    Q_EMIT dictationChanged();
}

void AppState::setScreen(Screen screen)
{
    if (assign(m_screen, screen))
        Q_EMIT navigationChanged();
}

void AppState::setOpenNoteID(const std::optional<QUuid>& id)
{
    // Stored without comparing and without any signal.
    m_openNoteID = id;
}

void AppState::setSearch(const QString& search)
{
    if (assign(m_search, search))
        Q_EMIT navigationChanged();
}

void AppState::requestSearchFocus()
{
    Q_EMIT searchFocusRequested();
}

void AppState::setSettingsOpen(bool open)
{
    if (assign(m_settingsOpen, open))
        Q_EMIT navigationChanged();
}

void AppState::setSettingsTab(SettingsTab tab)
{
    if (assign(m_settingsTab, tab))
        Q_EMIT navigationChanged();
}

void AppState::showToast(const QString& title, const QString& detail, ToastTone tone)
{
    // The previous toast's hide must never clear this one.
    m_clock.cancel(m_toastTimer);
    // Each toast gets a fresh id, so two toasts with the same text still differ.
    m_toast = Toast{QUuid::createUuid(), title, detail, tone};
    m_toastTimer = m_clock.schedule(toastMs(title, detail), this, [this] {
        // Marks that no hide is pending before the toast is cleared.
        m_toastTimer = 0;
        m_toast.reset();
        Q_EMIT toastChanged();
    });
    Q_EMIT toastChanged();
}

qint64 AppState::toastMs(const QString& title, const QString& detail)
{
    // A short toast is read at a glance; beyond that, about 14 characters a
    // second, as a path or a sentence is read and not just seen.
    constexpr qint64 glanceMs = 2600;
    constexpr qint64 glanceCharacters = 40;
    constexpr qint64 msPerCharacter = 70;
    const qint64 characters = title.size() + detail.size();
    // For example, a 30-character title and a 30-character detail are 20 characters beyond 40, at
    // 70 ms each: 2600 + 1400 = 4000 ms. Forty or fewer characters stay at 2600.
    return glanceMs + std::max<qint64>(0, characters - glanceCharacters) * msPerCharacter;
}

void AppState::setKeyStatus(const KeyStatus& status)
{
    if (!(m_keyStatus == status)) {
        m_keyStatus = status;
        Q_EMIT keyStatusChanged();
    }
}

void AppState::setModels(const QStringList& models)
{
    if (assign(m_models, models))
        Q_EMIT keyStatusChanged();
}

void AppState::setMicTestLevel(const std::optional<double>& level)
{
    // A NaN or infinite level becomes 0, while no level at all stays nullopt.
    const std::optional<double> clean = level && !std::isfinite(*level) ? std::optional<double>(0.0) : level;
    if (assign(m_micTestLevel, clean))
        Q_EMIT micTestLevelChanged();
}

void AppState::setLaunchAtLogin(bool enabled)
{
    if (assign(m_launchAtLogin, enabled))
        Q_EMIT launchAtLoginChanged();
}

void AppState::setPhoneRunning(bool running)
{
    if (assign(m_phoneRunning, running))
        Q_EMIT phoneChanged();
}

void AppState::setPhoneLinks(const QStringList& phoneURLs, const QStringList& shortcutURLs)
{
    // One signal covers both lists, and none is sent when both are unchanged.
    if (m_phoneURLs == phoneURLs && m_shortcutURLs == shortcutURLs)
        return;
    m_phoneURLs = phoneURLs;
    m_shortcutURLs = shortcutURLs;
    Q_EMIT phoneChanged();
}

void AppState::setPhoneError(const QString& error)
{
    if (assign(m_phoneError, error))
        Q_EMIT phoneChanged();
}

void AppState::setPhoneLastSeen(const std::optional<QDateTime>& seen)
{
    if (assign(m_phoneLastSeen, seen))
        Q_EMIT phoneChanged();
}

bool AppState::phoneConnected() const
{
    if (!m_phoneLastSeen)
        return false;
    // Seen less than 45 s before the clock's now counts as connected: last seen 44.9 s ago is
    // connected, 45 s ago is not. A phone never seen is not connected.
    return m_phoneLastSeen->msecsTo(m_clock.now()) < 45000;
}

QString AppState::lastTranscript() const
{
    // Returns the first done entry in the order of entries, or an empty string when none is done.
    for (const HistoryEntry& entry : m_history.entries) {
        if (entry.status == HistoryEntry::Status::done)
            return entry.text;
    }
    return {};
}

void AppState::setActions(AppActions actions)
{
    m_actions = std::move(actions);
}

void AppState::announceQuit()
{
    Q_EMIT quitting();
}
