#include "shell/DictationDelivery.h"

#include "core/L10n.h"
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
    QPointer<DictationDelivery> self(this);
    m_desktop.setWaitingForKeys([self](bool waiting) {
        if (!self)
            return;
        self->m_waitingForKeys = waiting;
        // A dictation under way keeps the pill.
        if (self->m_state.phase() != Phase::idle)
            return;
        if (waiting)
            self->m_status.showLasting(L10n::tr("The text waits until the keys are released."));
        else if (self->m_typing > 0)
            self->m_status.showLasting(L10n::tr("Still typing…"));
        else
            self->m_status.endLasting();
    });
}

DictationDelivery::~DictationDelivery()
{
    m_desktop.setWaitingForKeys({});
}

bool DictationDelivery::deliver(const QString& text, const Target& target, const RecordingApp& app,
                                const std::optional<Filing>& filing)
{
    const int words = History::wordCount(text);
    switch (target.kind) {
    case Target::Kind::frontApp:
        insert(text);
        m_status.showDone(app.name.value_or(QStringLiteral("Kesto Viruz")), words, false);
        return true;
    case Target::Kind::note: {
        bool appended = false;
        m_state.updateNotes([&](NotesStore& notes) { appended = notes.append(text, target.noteID); });
        if (!appended) {
            m_status.showDone(L10n::tr("History"), words, false);
            m_state.showToast(L10n::tr("The note was deleted"), L10n::tr("The text is saved in History"),
                              ToastTone::info);
            return false;
        }
        m_status.showDone(L10n::tr("Added to the note"), words, true);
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
    if (result.kind == NoteFiler::Kind::meeting)
        number = m_state.notes().nextNumber(kind);
    std::optional<QString> title;
    if (job.title)
        title = NoteFiler::title(result, number, m_clock.now());
    const std::optional<QString> folderName = job.folder ? std::optional<QString>(result.folder) : std::nullopt;
    std::optional<NoteFolder> folder;
    m_state.updateNotes([&](NotesStore& notes) { folder = notes.file(noteID, title, kind, number, folderName); });
    if (job.folder && folder)
        m_state.showToast(L10n::tr("Saved to folder"), folder->name, ToastTone::success);
}

void DictationDelivery::insert(const QString& text)
{
    const Config& config = m_state.config();
    QPointer<DictationDelivery> self(this);
    const bool typing = config.insertMethod == QLatin1String("type");
    if (typing) {
        ++m_typing;
        m_clock.schedule(momentMs, this, [self] {
            // A dictation under way keeps the pill.
            if (self && self->m_typing > 0 && !self->m_waitingForKeys && self->m_state.phase() == Phase::idle)
                self->m_status.showLasting(L10n::tr("Still typing…"));
        });
    }
    m_desktop.insert(text, config.insertMethod, config.newlineMode, m_frontApp.current().id,
                     [self, typing](const TextInjector::Outcome& outcome) {
                         if (!self)
                             return;
                         if (typing && --self->m_typing == 0)
                             self->m_status.endLasting();
                         self->finished(outcome);
                     });
}

void DictationDelivery::finished(const TextInjector::Outcome& outcome)
{
    // A dictation under way keeps the pill.
    if (m_state.phase() != Phase::idle && m_state.phase() != Phase::failed)
        return;
    using Kind = TextInjector::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::pastedInstead:
        m_status.showNotice(L10n::tr("Pasted, not typed: the text has a tab, which typing would press as the Tab key."));
        break;
    case Kind::restPasted:
        m_status.showNotice(
            L10n::tr("The application was busy: the first %n characters were typed and the rest pasted.", nullptr,
                     int(outcome.typed)));
        break;
    case Kind::onClipboard:
        if (outcome.typed > 0)
            m_status.fail(L10n::tr("Typing stopped: the application did not keep up. The rest is on the clipboard."));
        else
            m_status.fail(L10n::tr("The application did not take the text. It is on the clipboard."));
        break;
    case Kind::declined:
        m_status.showNotice(L10n::tr("Not pasted: the paste was declined. The text is in History."));
        break;
    case Kind::focusLeft:
        // The application held it back: not the target's failure to take it.
        if (outcome.typed > 0)
            m_status.fail(L10n::tr("Typing stopped after %n characters: another window came to the front. The rest "
                                   "is on the clipboard.",
                                   nullptr, int(outcome.typed)));
        else
            m_status.fail(L10n::tr("Not sent: another window came to the front. The text is on the clipboard."));
        break;
    case Kind::unsure:
        m_status.fail(L10n::tr("The application was slow to read the text: check that it went in whole. It is on "
                               "the clipboard."));
        break;
    case Kind::noWindow:
        m_status.fail(L10n::tr("No application window was in front. The text is on the clipboard."));
        break;
    case Kind::delivered:
    case Kind::notInserted:
        break;
    }
}
