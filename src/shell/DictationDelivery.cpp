/*
 * Puts a finished text where its target asks: the front application, a note, or History only. Text
 * for the front application goes through the desktop with a callback. told turns the outcome into
 * a message, marks whether it failed or left text out, and the History entry is marked to match.
 * The message then goes to the pill when no dictation is recording or working. Otherwise it goes
 * to a notification, or into m_untold, which is told one message at a time once the pill is idle
 * with no done text. m_typing counts typed insertions still under way, for the "Still typing…"
 * pill.
 */
#include "shell/DictationDelivery.h"

#include "core/Instance.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "platform/FrontApplication.h"
#include "shell/DictationDesktop.h"
#include "shell/DictationStatus.h"

#include <QPointer>

DictationDelivery::DictationDelivery(AppState& state, FrontApplication& frontApp, DictationDesktop& desktop,
                                     Clock& clock, DictationStatus& status, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_frontApp(frontApp)
    , m_desktop(desktop)
    , m_clock(clock)
    , m_status(status)
{
    connect(&m_state, &AppState::phaseChanged, this, &DictationDelivery::tellUntoldLater);
    connect(&m_state, &AppState::dictationChanged, this, &DictationDelivery::tellUntoldLater);
    QPointer<DictationDelivery> self(this);
    // The desktop reports key waits through a guarded pointer, and the destructor removes the
    // callback.
    m_desktop.setWaitingForKeys([self](TextInjector::Wait wait) {
        if (self)
            self->waitingForKeys(wait);
    });
}

DictationDelivery::~DictationDelivery()
{
    m_desktop.setWaitingForKeys({});
}

namespace {

// A notification's tag for the text that waits: withdrawn when it goes on.
const QString waitingTag = QStringLiteral("kesto-text-waits");

// What the user is told of a text's end, and whether it is a failure: empty
// when it went in as asked.
struct Told
{
    // An empty message means nothing is reported.
    QString message;
    // A failure is shown with fail, anything else as a notice.
    bool failure = false;
    // The text, or its rest, did not go in: History says so.
    bool notIn = false;
};

// A text that did not go in whole: the sentence for how far it got, or the
// one for none of it; either way a failure, and History says so.
Told stoppedOnTheWay(const TextInjector::Outcome& outcome, const QString& partly, const QString& none)
{
    // Example: with typed 12 the first sentence is used, with typed 0 the second. Both ways it is
    // a failure and History is marked.
    return {outcome.typed > 0 ? partly : none, true, true};
}

Told told(const TextInjector::Outcome& outcome)
{
    using Kind = TextInjector::Outcome::Kind;
    switch (outcome.kind) {
    // A paste in place of typing is reported, but it is neither a failure nor text left out.
    case Kind::pastedInstead:
        return {L10n::tr("Pasted, not typed: the text has a tab, which typing would press as the Tab key."), false,
                false};
    case Kind::restPasted:
        return {L10n::tr("The application was busy: the first %n characters were typed and the rest pasted.", nullptr,
                         int(outcome.typed)),
                false, false};
    case Kind::onClipboard:
        return stoppedOnTheWay(
            outcome, L10n::tr("Typing stopped: the application did not keep up. The rest is on the clipboard."),
            L10n::tr("The application did not take the text. It is on the clipboard."));
    // A declined paste is not shown as a failure, but History is still marked.
    case Kind::declined:
        return {L10n::tr("Not pasted: the paste was declined. The text is in History."), false, true};
    case Kind::focusLeft:
        // The application held it back: not the target's failure to take it.
        return stoppedOnTheWay(outcome,
                               L10n::tr("Typing stopped after %n characters: another window came to the front. The "
                                        "rest is on the clipboard.",
                                        nullptr, int(outcome.typed)),
                               L10n::tr("Not sent: another window came to the front. The text is on the clipboard."));
    case Kind::windowClosed:
        return stoppedOnTheWay(outcome,
                               L10n::tr("Typing stopped after %n characters: the window was closed. The rest is on "
                                        "the clipboard.",
                                        nullptr, int(outcome.typed)),
                               L10n::tr("Not typed: the window was closed. The text is on the clipboard."));
    case Kind::keyboardTaken:
        return stoppedOnTheWay(
            outcome,
            L10n::tr("Typing stopped after %n characters: a menu or another program held the keyboard. The rest is "
                     "on the clipboard.",
                     nullptr, int(outcome.typed)),
            L10n::tr("Not typed: a menu or another program held the keyboard. The text is on the clipboard."));
    case Kind::clicked:
        return stoppedOnTheWay(outcome,
                               L10n::tr("Typing stopped after %n characters: a mouse button was pressed. The rest is "
                                        "on the clipboard.",
                                        nullptr, int(outcome.typed)),
                               L10n::tr("Not typed: a mouse button was pressed. The text is on the clipboard."));
    case Kind::keyPressed:
        return stoppedOnTheWay(outcome,
                               L10n::tr("Typing stopped after %n characters: a key was pressed. The rest is on the "
                                        "clipboard.",
                                        nullptr, int(outcome.typed)),
                               L10n::tr("Not typed: a key was pressed. The text is on the clipboard."));
    case Kind::layoutChanged:
        return stoppedOnTheWay(outcome,
                               L10n::tr("Typing stopped after %n characters: the keyboard layout changed. The rest "
                                        "is on the clipboard.",
                                        nullptr, int(outcome.typed)),
                               L10n::tr("Not typed: the keyboard layout changed. The text is on the clipboard."));
    // An unsure outcome counts as a failure, because the text may not have gone in whole.
    case Kind::unsure:
        return {L10n::tr("The application was slow to read the text: check that it went in whole. It is on the "
                         "clipboard."),
                true, true};
    case Kind::noWindow:
        return {L10n::tr("No application window was in front. The text is on the clipboard."), true, true};
    // Both of these give an empty Told, so finished reports nothing.
    case Kind::delivered:
    case Kind::notInserted:
        break;
    }
    return {};
}

} // namespace

bool DictationDelivery::deliver(const QString& text, const Target& target, const RecordingApp& app,
                                const std::optional<Filing>& filing, const QUuid& entryID)
{
    const int words = History::wordCount(text);
    switch (target.kind) {
    case Target::Kind::frontApp:
        // For the front application, true is returned before the text goes in; its outcome is
        // reported later by finished.
        insert(text, entryID);
        m_status.showDone(app.name.value_or(QStringLiteral("Kesto Viruz")), words, false);
        return true;
    case Target::Kind::note: {
        bool appended = false;
        m_state.updateNotes([&](NotesStore& notes) { appended = notes.append(text, target.noteID); });
        // If the note was deleted in the meantime, the text stays only in History, and false is
        // returned.
        if (!appended) {
            m_status.showDone(L10n::tr("History"), words, false);
            m_state.showToast(L10n::tr("The note was deleted"), L10n::tr("The text is saved in History"),
                              ToastTone::info);
            return false;
        }
        m_status.showDone(L10n::tr("Added to the note"), words, true);
        // Filing happens only after the append succeeded.
        if (filing)
            file(target.noteID, filing->result, filing->job);
        return true;
    }
    case Target::Kind::historyOnly:
        m_status.showDone(L10n::tr("History"), words, false);
        return false;
    }
    return false;
}

void DictationDelivery::file(const QUuid& noteID, const NoteFiler::Result& result, const NoteJob& job)
{
    const QString kind = NoteFiler::rawValue(result.kind);
    std::optional<qint64> number;
    // Only meetings get a number, taken from the notes store.
    if (result.kind == NoteFiler::Kind::meeting)
        number = m_state.notes().nextNumber(kind);
    std::optional<QString> title;
    if (job.title)
        title = NoteFiler::title(result, number, m_clock.now());
    // A folder name is passed only when the job asks for one, and a title only when it asks for
    // that.
    const std::optional<QString> folderName = job.folder ? std::optional<QString>(result.folder) : std::nullopt;
    std::optional<NoteFolder> folder;
    m_state.updateNotes([&](NotesStore& notes) { folder = notes.file(noteID, title, kind, number, folderName); });
    // The toast appears only when a folder was asked for and the store gave one back.
    if (job.folder && folder)
        m_state.showToast(L10n::tr("Saved to folder"), folder->name, ToastTone::success);
}

void DictationDelivery::insert(const QString& text, const QUuid& entryID)
{
    const Config& config = m_state.config();
    QPointer<DictationDelivery> self(this);
    // Only the "type" method counts toward m_typing; other methods never show "Still typing…".
    const bool typing = config.insertMethod == QLatin1String("type");
    if (typing) {
        ++m_typing;
        // After momentMs, the check runs again, because in the meantime the typing may have ended,
        // a key wait may have begun, or a dictation may have taken the pill.
        m_clock.schedule(momentMs, this, [self] {
            // A dictation under way keeps the pill.
            if (self && self->m_typing > 0 && !self->m_waitingForKeys && self->m_state.phase() == Phase::idle)
                self->m_status.showLasting(L10n::tr("Still typing…"));
        });
    }
    // The target is the front application as it is at this call.
    m_desktop.insert(text, config.insertMethod, config.newlineMode, m_frontApp.current().id,
                     [self, typing, entryID](const TextInjector::Outcome& outcome) {
                         if (!self)
                             return;
                         // The pill of a dictation under way is not this text's.
                         if (typing && --self->m_typing == 0 && !self->pillBusy())
                             self->m_status.endLasting();
                         self->finished(outcome, entryID);
                     });
}

bool DictationDelivery::pillBusy() const
{
    return m_state.phase() == Phase::recording || m_state.phase() == Phase::working;
}

void DictationDelivery::waitingForKeys(TextInjector::Wait wait)
{
    const bool waiting = wait != TextInjector::Wait::none;
    m_waitingForKeys = waiting;
    const QString message = wait == TextInjector::Wait::keyboardFree
        ? L10n::tr("The text waits while another program holds the keyboard.")
        : L10n::tr("The text waits until the keys are released.");
    // While a dictation is recording or working, the pill is its own. A wait is shown as a tagged
    // notification, and that tag withdraws it when the wait ends.
    if (pillBusy()) {
        // The talk key held for the next dictation holds the text before it.
        if (waiting && !m_state.config().notificationsOff)
            m_desktop.notifyTagged(waitingTag, L10n::tr("The previous dictation"), message);
        else if (!waiting)
            m_desktop.withdraw(waitingTag);
        return;
    }
    // Any earlier notification of a wait is withdrawn, as the pill now says it.
    m_desktop.withdraw(waitingTag);
    // After a wait, the pill goes back to "Still typing…" if typing goes on, and ends otherwise.
    if (waiting)
        m_status.showLasting(message);
    else if (m_typing > 0)
        m_status.showLasting(L10n::tr("Still typing…"));
    else
        m_status.endLasting();
}

void DictationDelivery::finished(const TextInjector::Outcome& outcome, const QUuid& entryID)
{
    const Told what = told(outcome);
    // Delivered text, and text never inserted, leaves History and the pill as they are.
    if (what.message.isEmpty())
        return;
    // Only the first entry with this id is changed. A null id or a missing entry leaves History as
    // it is. outcomeBy records this instance's id.
    if (what.notIn && !entryID.isNull()) {
        // History keeps the whole text, and says it did not all go in.
        m_state.updateHistory([&](History& history) {
            for (const HistoryEntry& kept : history.entries) {
                if (kept.id != entryID)
                    continue;
                HistoryEntry entry = kept;
                entry.error = what.message;
                entry.outcomeBy = Instance::id();
                history.update(entry);
                break;
            }
        });
    }
    if (pillBusy()) {
        // Without a notification, the pill tells it once the dictation under
        // way has shown its own end; History and the tray keep it then.
        if (m_state.config().notificationsOff
            || !m_desktop.notify(L10n::tr("The previous dictation"), what.message)) {
            Log::write(QStringLiteral("the previous text's outcome waits for the pill: no notification was shown"));
            // Messages are queued in the order they arrive and told oldest first.
            m_untold.push_back({what.message, what.failure});
            tellUntoldLater();
        }
        return;
    }
    tell(what.message, what.failure);
}

void DictationDelivery::tell(const QString& message, bool failure)
{
    if (failure)
        m_status.fail(message);
    else
        m_status.showNotice(message);
}

bool DictationDelivery::pillFree() const
{
    // The pill is free when it is idle and shows no done text.
    return m_state.phase() == Phase::idle && !m_state.doneText();
}

void DictationDelivery::tellUntoldLater()
{
    // Never from inside another change of the pill.
    if (m_untold.empty() || m_tellQueued || !pillFree())
        return;
    // m_tellQueued keeps at most one call queued. The queued call checks the pill again, because
    // it may be taken meanwhile, and tells only the oldest message. The rest wait for a later
    // phase or dictation change.
    m_tellQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_tellQueued = false;
            if (m_untold.empty() || !pillFree())
                return;
            const Untold next = m_untold.front();
            m_untold.pop_front();
            tell(next.message, next.failure);
        },
        Qt::QueuedConnection);
}
