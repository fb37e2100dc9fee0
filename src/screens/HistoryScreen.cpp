/*
 * Builds the History screen: a header with the stats line and two buttons, then either a lazily
 * built list of day titles and entry cards or an empty-state view. reload() is the one path from
 * state to view. It refreshes the header and asks shownIndices() for the entries that pass the
 * discarded toggle and the trimmed search. It groups them into parallel m_rows and m_listRows,
 * which share indices, and hands the latter to the LazyList, which calls createRow, updateRow and
 * estimateRow back by row index. AppState signals, the midnight timer, the toggle and edit/cancel
 * call reload() directly, while saving, deleting and clearing go through AppState. While put
 * aside, reload() does nothing.
 */
#include "screens/HistoryScreen.h"

#include "core/AppGlyph.h"
#include "core/AppState.h"
#include "core/Format.h"
#include "core/Instance.h"
#include "core/L10n.h"
#include "design/Palette.h"
#include "design/components/EmptyStateView.h"
#include "design/components/FocusChain.h"
#include "design/components/SButton.h"
#include "design/components/TextLabel.h"
#include "design/components/TwoStepConfirm.h"
#include "screens/FoldedText.h"
#include "screens/ScreenStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The day title's type: its lineHeight() plus dayTitleBelow is both the built height and the
// estimated height of a title row, so guess and measure agree.
const TypeModifier dayType{13, QFont::DemiBold, 20};
// Gap above every day title but the first, which gets 0 so the list starts right at its top
// padding.
constexpr int dayGapAfterFirst = 26;
constexpr int dayTitleBelow = 10;
constexpr int cardGap = 10;

} // namespace

// A default Preset: discarded entries hidden, Clear disarmed, no editor open.
const HistoryScreen::Preset HistoryScreen::preset{};

HistoryScreen::HistoryScreen(AppState& state, AppActions& actions, QWidget* parent, const Preset& start)
    : QWidget(parent)
    , m_state(state)
    , m_actions(actions)
    , m_clear(new TwoStepConfirm(state.clock(), this))
    , m_list(new LazyList({[this](int row, QWidget* parent) { return createRow(row, parent); },
                           [this](int row, QWidget* widget) { updateRow(row, widget); },
                           [this](int row, int width) { return estimateRow(row, width); }},
                          this))
    , m_empty(new EmptyStateView({}, {}, {}, this))
    , m_index(HistoryIndex::of(state))
    , m_charWidth(QFontMetricsF(TypeModifier{15, QFont::Normal, 24}.font()).averageCharWidth())
{
    m_list->setObjectName(QStringLiteral("historyList"));
    // The bottom padding leaves room under the last row.
    m_list->setPadding(QMargins(ScreenStyle::headerSide, 0, ScreenStyle::headerSide, 120 + 26));
    m_empty->setObjectName(QStringLiteral("historyEmpty"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* top = header();
    column->addWidget(top);
    column->addWidget(m_list, 1);
    column->addWidget(m_empty, 0, Qt::AlignTop);
    column->addStretch(0);
    // Tab goes the way the screen reads: the header's buttons, then the list.
    FocusChain::follow({top, m_list});

    // Runs before the signals are connected: arming here does not call refreshHeader(), and the
    // reload below shows the preset state instead.
    applyPreset(start);
    connect(m_clear, &TwoStepConfirm::armedChanged, this, &HistoryScreen::refreshHeader);
    connect(m_clear, &TwoStepConfirm::confirmed, this, &HistoryScreen::clearAll);
    m_clear->disarmOnEscape(this);
    // Only a History change drops the cached stats line; the other signals reuse it.
    connect(&state, &AppState::historyChanged, this, [this] {
        m_statsLine.reset();
        reload();
    });
    connect(&state, &AppState::dictationChanged, this, &HistoryScreen::reload);
    connect(&state, &AppState::configChanged, this, &HistoryScreen::reload);
    connect(&state, &AppState::navigationChanged, this, [this] {
        // Only the search reaches the list; the other navigation changes pass by.
        if (m_query != m_state.search().trimmed())
            reload();
    });
    reload();
    // Starts a chain that reschedules itself each midnight, whether or not the screen is put
    // aside.
    scheduleMidnight();
}

void HistoryScreen::applyPreset(const Preset& start)
{
    m_showDiscarded = start.showDiscarded;
    m_editingID = start.editingID;
    m_editText = start.editText;
    // A snapshot taken from History, or nullopt if the entry is gone; modelOf() compares it with
    // the live entry to spot changes made during the edit.
    m_editBase = start.editingID ? stored(*start.editingID) : std::nullopt;
    if (start.clearArmed)
        m_clear->arm();
    else
        m_clear->disarm();
}

void HistoryScreen::putAside()
{
    // Makes reload() a no-op until bringBack().
    m_aside = true;
    // No card outlives the visit: nothing it held (a selection, a ring)
    // shows again.
    m_rows.clear();
    m_listRows.clear();
    // An empty row list makes the LazyList let go of every built widget, since none of their keys
    // are found.
    m_list->setRows(m_listRows);
}

void HistoryScreen::bringBack(const Preset& start)
{
    m_aside = false;
    applyPreset(start);
    // Scrolled to the top first, so the anchor that setRows() keeps has top <= 0 and holds
    // nothing, and the list opens at its first row.
    m_list->verticalScrollBar()->setValue(0);
    reload();
}

void HistoryScreen::scheduleMidnight()
{
    // Local time, so the timer fires at the same day boundary the list groups by.
    const QDateTime now = m_state.clock().now().toLocalTime();
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    // A second past it, so the new day has surely begun.
    const qint64 delay = std::max<qint64>(1000, now.msecsTo(midnight) + 1000);
    m_state.clock().schedule(delay, this, [this] {
        m_statsLine.reset();
        reload();
        scheduleMidnight();
    });
}

QWidget* HistoryScreen::header()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("historyHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(ScreenStyle::headerSide, ScreenStyle::headerTop, ScreenStyle::headerSide,
                            ScreenStyle::headerBottom);
    row->setSpacing(16);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new TextLabel(L10n::tr("History"), ScreenStyle::title, Palette::textPrimary, header));
    m_stats = new TextLabel({}, ScreenStyle::subtitle, Palette::textSecondary, header);
    m_stats->setObjectName(QStringLiteral("historyStats"));
    // In a narrow window the line wraps rather than lose its numbers.
    m_stats->setWordWrap(true);
    QSizePolicy statsPolicy = m_stats->sizePolicy();
    // Ignored keeps the unwrapped line from setting the header's minimum width; it takes the width
    // the buttons leave.
    statsPolicy.setHorizontalPolicy(QSizePolicy::Ignored);
    m_stats->setSizePolicy(statsPolicy);
    titles->addWidget(m_stats);
    row->addLayout(titles, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_discarded = new SButton(L10n::tr("Discarded"), ButtonVariant::Ghost, ControlSize::Sm, header);
    m_discarded->setObjectName(QStringLiteral("discardedButton"));
    m_discarded->setIcon(QStringLiteral("archive"));
    m_clearButton = new SButton(L10n::tr("Clear"), ButtonVariant::Ghost, ControlSize::Sm, header);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_clearButton->setIcon(QStringLiteral("trash-2"));
    buttons->addWidget(m_discarded);
    buttons->addWidget(m_clearButton);
    row->addLayout(buttons);
    row->setAlignment(buttons, Qt::AlignBottom);

    connect(m_discarded, &SButton::clicked, this, [this] {
        // shownIndices() sees the flag differ from m_foundDiscarded and rebuilds its chain.
        m_showDiscarded = !m_showDiscarded;
        reload();
    });
    // TwoStepConfirm's armedChanged and confirmed signals, connected in the constructor, drive the
    // button's look and clearAll().
    connect(m_clearButton, &SButton::clicked, m_clear, &TwoStepConfirm::press);
    return header;
}

// Unlike shownIndices(), these keep no cache and fold each entry's text anew on every call.
QList<HistoryEntry> HistoryScreen::visible(const QList<HistoryEntry>& entries, bool showDiscarded, const QString& query)
{
    QList<HistoryEntry> out;
    for (const int index : visibleIndices(entries, showDiscarded, query))
        out.append(entries.at(index));
    return out;
}

QList<int> HistoryScreen::visibleIndices(const QList<HistoryEntry>& entries, bool showDiscarded, const QString& query)
{
    const QByteArray needle = FoldedText::of(query);
    QList<int> out;
    out.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const HistoryEntry& entry = entries.at(i);
        if (!showDiscarded && entry.status == HistoryEntry::Status::discarded)
            continue;
        // The space between text and origin name keeps a needle without a space from matching
        // across the join.
        if (!query.isEmpty() && !FoldedText::contains(FoldedText::of(entry.text + u' ' + AppGlyph::name(entry)), needle))
            continue;
        out.append(i);
    }
    return out;
}

int HistoryScreen::minutesSaved(int weekWords)
{
    // Typing runs at about 40 words a minute, speaking at about 150.
    return int(std::round(weekWords / 40.0 - weekWords / 150.0));
}

QString HistoryScreen::statsLine(const History::Stats& stats)
{
    const QString today = Format::words(stats.today);
    const QString week = Format::words(stats.week);
    const int minutes = minutesSaved(stats.week);
    // minutes is also passed as the plural count for the translation.
    return L10n::tr("Today %1 · this week %2 — about %3 minutes saved", nullptr, minutes)
        .arg(today, week, Format::number(minutes));
}

QString HistoryScreen::stats() const
{
    return m_stats->text();
}

bool HistoryScreen::clearArmed() const
{
    return m_clear->isArmed();
}

void HistoryScreen::refreshHeader()
{
    // Computed once per History change or midnight, then reused by every later reload.
    if (!m_statsLine)
        m_statsLine = statsLine(m_state.history().stats(m_state.clock().now()));
    m_stats->setText(*m_statsLine);
    m_discarded->setVariant(m_showDiscarded ? ButtonVariant::Soft : ButtonVariant::Ghost);
    if (m_clear->isArmed()) {
        m_clearButton->setText(L10n::tr("Confirm"));
        m_clearButton->setVariant(ButtonVariant::Danger);
        m_clearButton->setEnabled(true);
    } else {
        m_clearButton->setText(L10n::tr("Clear"));
        m_clearButton->setVariant(ButtonVariant::Ghost);
        // Counts all entries, discarded ones included, not just the ones shown.
        m_clearButton->setEnabled(!m_state.history().entries.isEmpty());
    }
}

QList<int> HistoryScreen::shownIndices(const QString& query)
{
    const QByteArray needle = FoldedText::of(query);
    // A toggle change or a new index generation invalidates every cached needle.
    if (m_foundDiscarded != m_showDiscarded || m_foundGeneration != m_index.generation())
        m_found.clear();
    m_foundDiscarded = m_showDiscarded;
    m_foundGeneration = m_index.generation();
    const QList<HistoryIndex::Entry>& indexed = m_index.current();
    // Drops needles the new one does not contain. For a chain "", "ca", "cat", typing "car" pops
    // "cat" and searches among the results for "ca"; erasing back to "ca" pops "cat" and returns
    // the cached list below.
    while (!m_found.isEmpty() && !FoldedText::contains(needle, m_found.last().needle))
        m_found.removeLast();
    if (m_found.isEmpty()) {
        // Every needle holds the empty one: the list without a search.
        QList<int> all;
        all.reserve(indexed.size());
        for (int i = 0; i < indexed.size(); ++i) {
            if (m_showDiscarded || indexed.at(i).status != HistoryEntry::Status::discarded)
                all.append(i);
        }
        // The base of the chain: the empty needle, with no positions.
        m_found.append({QByteArray(), all, {}});
    }
    if (m_found.last().needle == needle)
        return m_found.last().shown;
    // Called before the scan, which dereferences each entry's folded text.
    m_index.foldAll();
    const Found& among = m_found.last();
    // The needle holds the shorter one it grew from, k bytes in: it cannot
    // start before the shorter one's first place in a text less k.
    const qsizetype k = needle.indexOf(among.needle);
    Found found{needle, {}, {}};
    found.shown.reserve(among.shown.size());
    found.at.reserve(among.shown.size());
    for (qsizetype n = 0; n < among.shown.size(); ++n) {
        const int i = among.shown.at(n);
        // For example, if "ca" was first found at 10, the needle "oca" has k = 1, so the search
        // starts at 9; for the empty base it starts at 0.
        const qsizetype from = among.at.isEmpty() ? 0 : std::max<qsizetype>(0, among.at.at(n) - k);
        const qsizetype at = FoldedText::find(*indexed.at(i).folded, needle, from);
        if (at >= 0) {
            found.shown.append(i);
            found.at.append(int(at));
        }
    }
    // Appended so the next keystroke starts from this result.
    m_found.append(std::move(found));
    return m_found.last().shown;
}

void HistoryScreen::reload()
{
    if (m_aside)
        return;
    refreshHeader();
    const QString query = m_state.search().trimmed();
    // Recorded so navigationChanged reloads only when the search actually differs.
    m_query = query;
    const QList<HistoryIndex::Entry>& indexed = m_index.entries();
    const QList<int> shown = shownIndices(query);
    const QMargins outset = EntryCard::outset();

    // Runs of entries of one local day form a group under its title.
    // Both lists keep their room from one key to the next: a search over a
    // long History allocates (and faults in) no fresh memory per key.
    m_rows.clear();
    // Worst case: every entry on its own day, one title per card.
    m_rows.reserve(shown.size() * 2);
    QList<LazyList::Row>& rows = m_listRows;
    rows.clear();
    rows.reserve(shown.size() * 2);
    QDate day;
    for (const int index : shown) {
        const HistoryIndex::Entry& entry = indexed.at(index);
        if (rows.isEmpty() || entry.day != day) {
            day = entry.day;
            // A title row keyed by the day, with no gap if it is first and no outset.
            rows.append({entry.dayKey, rows.isEmpty() ? 0 : dayGapAfterFirst, {}});
            // entry -1 marks a title; this row index matches the one just added to rows.
            m_rows.append({day, -1});
        }
        // The outset is added around the row's rect by the list, so the card can draw beyond its
        // slot.
        rows.append({entry.key, cardGap, outset});
        m_rows.append({day, index});
    }
    const bool empty = rows.isEmpty();
    m_list->setRows(rows);

    if (empty) {
        if (!query.isEmpty()) {
            m_empty->setIcon(QStringLiteral("search-x"));
            m_empty->setTitle(L10n::tr("Nothing found."));
            m_empty->setDetail(L10n::tr("Try another word or clear the search."));
        } else {
            m_empty->setIcon(QStringLiteral("history"));
            m_empty->setTitle(L10n::tr("No recordings yet."));
            // configChanged reloads, so this hint follows a change of hotkey mode.
            m_empty->setDetail(m_state.config().hotkeyMode == HotkeyMode::hold
                                   ? L10n::tr("Hold the key and talk — the text is kept here.")
                                   : L10n::tr("Press the key and talk — the text is kept here."));
        }
    }
    // Exactly one of the list and the empty view is visible.
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
}

const HistoryEntry& HistoryScreen::entryOf(const RowData& data) const
{
    // m_rows stores the index's row numbers, so this relies on the index's rows lining up with
    // History's entries.
    return m_state.history().entries.at(data.entry);
}

EntryCard::Model HistoryScreen::modelOf(const HistoryEntry& entry) const
{
    const bool editing = m_editingID == entry.id;
    // The entry under edit changed since the editor opened; its new text is passed to the card.
    const bool arrived = editing && m_editBase && m_editBase->id == entry.id && m_editBase->content() != entry.content();
    // The outcome was set by another instance.
    const bool elsewhere = entry.outcomeBy && *entry.outcomeBy != Instance::id();
    return {entry, editing, m_state.retrying().contains(entry.id), m_editText, arrived ? entry.text : QString(),
            elsewhere};
}

QWidget* HistoryScreen::createRow(int row, QWidget* parent)
{
    const RowData& data = m_rows.at(row);
    if (data.entry < 0) {
        auto* row = new QWidget(parent);
        row->setObjectName(QStringLiteral("dayRow"));
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(2, 0, 0, dayTitleBelow);
        auto* title = new TextLabel(Format::day(data.day.startOfDay(), m_state.clock().now()), dayType,
                                    Palette::textSecondary, row);
        title->setObjectName(QStringLiteral("dayTitle"));
        layout->addWidget(title);
        // The same height estimateRow() returns for titles, so a title row never shifts once
        // built.
        row->setFixedHeight(int(dayType.lineHeight()) + dayTitleBelow);
        return row;
    }
    auto* card = new EntryCard(modelOf(entryOf(data)), parent);
    // Handlers capture the id, not the row, since rows shift on every reload; each action looks
    // the entry up again.
    const QUuid id = entryOf(data).id;
    connect(card, &EntryCard::editClicked, this, [this, id] { edit(id); });
    connect(card, &EntryCard::cancelClicked, this, &HistoryScreen::cancelEditing);
    connect(card, &EntryCard::saveClicked, this, [this, id] { save(id); });
    connect(card, &EntryCard::copyClicked, this, [this, id] { copy(id); });
    connect(card, &EntryCard::deleteClicked, this, [this, id] { remove(id); });
    connect(card, &EntryCard::retryClicked, this, [this, id] { m_actions.retry(id); });
    // Kept on every keystroke, so reloads and rebuilt cards keep the unsaved text.
    connect(card, &EntryCard::editTextChanged, this, [this](const QString& text) { m_editText = text; });
    return card;
}

void HistoryScreen::updateRow(int row, QWidget* widget)
{
    const RowData& data = m_rows.at(row);
    // A widget kept across setRows() is refreshed here; a title is found by its child's object
    // name.
    if (auto* card = qobject_cast<EntryCard*>(widget); card && data.entry >= 0)
        card->setModel(modelOf(entryOf(data)));
    else if (auto* title = widget->findChild<TextLabel*>(QStringLiteral("dayTitle")))
        title->setText(Format::day(data.day.startOfDay(), m_state.clock().now()));
}

int HistoryScreen::estimateRow(int row, int width) const
{
    const RowData& data = m_rows.at(row);
    if (data.entry < 0)
        return int(dayType.lineHeight()) + dayTitleBelow;
    const HistoryEntry& entry = entryOf(data);
    const bool editing = m_editingID == entry.id;
    // The isEmpty() check skips the set lookup in the common case.
    const bool retrying = !m_state.retrying().isEmpty() && m_state.retrying().contains(entry.id);
    // The guess of a card as most are (not edited, not retried) is kept.
    const HistoryIndex::Entry* cached = editing || retrying ? nullptr : &m_index.current().at(data.entry);
    // Reused only at the width it was computed for.
    if (cached && cached->estimateWidth == width)
        return cached->estimate;
    const EntryCard::Look look = EntryCard::look(modelOf(entry));
    // The meta row: the buttons' 30, or the tile's 22 beside a lone Delete.
    int height = 17 + 13 + (entry.text.isEmpty() ? 22 : 30);
    if (look.transcript == EntryCard::Look::Transcript::text) {
        const qreal textWidth = std::max(40, width - 38);
        // Wrapped lines by the average letter: a guess, corrected once built.
        const int lines = int(std::ceil(entry.text.size() * m_charWidth / textWidth));
        // For example, 100 letters at an average of 8 in a 438-wide row: textWidth 400, 2 lines,
        // +60.
        height += std::max(1, lines) * 24 + 12;
    } else if (look.transcript == EntryCard::Look::Transcript::editor) {
        height += 122 + 10 + 32 + 12;
    }
    if (!look.note.isEmpty()) {
        const qreal noteWidth = std::max(40, width - 60);
        // The note's letters are counted at 13/15 of the average width.
        const int lines = int(std::ceil(look.note.size() * m_charWidth * 13 / 15 / noteWidth));
        height += std::max(1, lines) * 20 + 12;
    }
    if (look.box)
        height += 62 + 12;
    // Stored for the next call at the same width.
    if (cached) {
        cached->estimateWidth = width;
        cached->estimate = height;
    }
    return height;
}

std::optional<HistoryEntry> HistoryScreen::stored(const QUuid& id) const
{
    // A linear scan of all entries; nullopt once the entry is deleted.
    for (const HistoryEntry& entry : m_state.history().entries)
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

EntryCard* HistoryScreen::card(const QUuid& id) const
{
    // Finds only built rows, so a card scrolled out of reach gives null.
    return qobject_cast<EntryCard*>(m_list->rowWidget(HistoryIndex::cardKey(id)));
}

QStringList HistoryScreen::dayTitles() const
{
    QStringList titles;
    for (const RowData& data : m_rows)
        if (data.entry < 0)
            titles << Format::day(data.day.startOfDay(), m_state.clock().now());
    return titles;
}

void HistoryScreen::edit(const QUuid& id)
{
    const std::optional<HistoryEntry> entry = stored(id);
    if (!entry)
        return;
    // Another entry's unsaved changes give way to this one's text.
    m_editText = entry->text;
    m_editingID = id;
    // What the user sees is what the edit is of, whatever arrives meanwhile.
    m_editBase = entry;
    reload();
}

void HistoryScreen::cancelEditing()
{
    // m_editBase and m_editText stay; edit() overwrites both when an editor opens again.
    m_editingID.reset();
    reload();
}

void HistoryScreen::save(const QUuid& id)
{
    const QString text = m_editText.trimmed();
    // The snapshot from when the editor opened is preferred, so the edit applies to what the user
    // saw.
    std::optional<HistoryEntry> opened = m_editBase && m_editBase->id == id ? m_editBase : stored(id);
    // A blank buffer or a vanished entry stores nothing and keeps the editor.
    if (text.isEmpty() || !opened || !stored(id))
        return;
    HistoryEntry edited = *opened;
    edited.text = text;
    // The editor is closed before the state change, so a reload it causes draws the plain card.
    m_editingID.reset();
    m_editBase.reset();
    m_state.saveHistoryEdit(*opened, edited);
}

void HistoryScreen::copy(const QUuid& id)
{
    const std::optional<HistoryEntry> entry = stored(id);
    if (!entry)
        return;
    QGuiApplication::clipboard()->setText(entry->text);
    // The toast names the word count and the entry's origin.
    const QString words = Format::words(History::wordCount(entry->text));
    m_state.showToast(L10n::tr("Copied"), words + QStringLiteral(" · ") + AppGlyph::name(*entry), ToastTone::success);
}

void HistoryScreen::remove(const QUuid& id)
{
    const std::optional<HistoryEntry> entry = stored(id);
    if (!entry)
        return;
    if (m_editingID == id)
        m_editingID.reset();
    // Deleted from the keyboard: the focus keeps the place, on the entry
    // that moves up into it (the one above when it was the last).
    EntryCard* deleted = card(id);
    int place = -1;
    // (A click leaves the focus on the card itself, or nowhere.)
    QWidget* focus = QApplication::focusWidget();
    if (deleted && focus != deleted && deleted->isAncestorOf(focus)) {
        const QString key = HistoryIndex::cardKey(id);
        // The row is found before the update rebuilds the rows; afterwards the same index holds
        // the row that followed.
        for (int i = 0; i < m_listRows.size() && place < 0; ++i)
            place = m_listRows.at(i).key == key ? i : -1;
    }
    m_state.updateHistory([&entry](History& history) { history.remove(*entry); });
    // Only when the focus was inside the deleted card, i.e. the delete came from the keyboard.
    if (place >= 0)
        focusCardNear(place);
    m_state.showToast(L10n::tr("Deleted"), AppGlyph::name(*entry) + QStringLiteral(" · ") + Format::time(entry->date),
                      ToastTone::info);
}

void HistoryScreen::focusCardNear(int row)
{
    int found = -1;
    // Searches forward for a card row, skipping titles.
    for (int i = row; i < m_rows.size() && found < 0; ++i)
        found = m_rows.at(i).entry >= 0 ? i : -1;
    // Then backward from min(row, size) − 1. For example, after deleting the last card, row equals
    // the new size, so the search starts from the row before it.
    for (int i = std::min(row, int(m_rows.size())) - 1; i >= 0 && found < 0; --i)
        found = m_rows.at(i).entry >= 0 ? i : -1;
    if (found < 0) {
        // No card remains, so the focus goes to the screen rather than nowhere.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // reveal() scrolls to the row and fills, so its widget is built before the lookup.
    m_list->reveal(found);
    if (QWidget* next = m_list->rowWidget(m_listRows.at(found).key))
        next->setFocus(Qt::OtherFocusReason);
}

void HistoryScreen::clearAll()
{
    m_editingID.reset();
    // The editor is closed first, since its entry is gone with the rest.
    m_state.updateHistory([](History& history) { history.clear(); });
    m_state.showToast(L10n::tr("History cleared"), L10n::tr("You cannot undo this"), ToastTone::info);
}
