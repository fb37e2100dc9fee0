/*
 * Draws the bar above an open note: a meta line painted by hand on the left (folder icon, folder
 * name, a dot and the last-changed time) and the dictation and delete buttons on the right.
 * setNote stores the note's id, works out the folder and time texts, repaints only when they
 * change, and then refreshDictation sets the dictation button from what the model offers. While
 * the model reports processing, tick rewrites the button's text on each whole second through the
 * Clock's scheduler. stopTicking cancels the pending tick, and the destructor calls it before the
 * header goes.
 */
#include "screens/NoteHeader.h"

#include "core/Format.h"
#include "core/L10n.h"
#include "design/Icon.h"
#include "design/Palette.h"
#include "design/Surface.h"
#include "design/Theme.h"
#include "design/TypeModifier.h"
#include "design/components/SButton.h"
#include "design/components/SIconButton.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>
#include <utility>

namespace {

// With these, the bar's height is 16 + 34 + 17 = 67.
constexpr int paddingX = 32;
constexpr int paddingTop = 16;
constexpr int paddingBottom = 17;
constexpr int spacing = 10;
constexpr int metaSpacing = 6;
constexpr int folderIcon = 14;
constexpr int deleteSize = 34;

// One type for both measuring and drawing in paintEvent, so the measured widths match what is
// drawn.
TypeModifier metaType()
{
    return {13, QFont::Normal, 20};
}

} // namespace

NoteHeader::NoteHeader(AppState& state, NotesModel& model, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_model(model)
    , m_clock(clock)
    , m_dictation(new SButton(L10n::tr("Write by voice"), ButtonVariant::Soft, ControlSize::Sm, this))
    , m_delete(new SIconButton(QStringLiteral("trash-2"), IconButtonVariant::Ghost, deleteSize, this))
{
    m_dictation->setObjectName(QStringLiteral("dictationButton"));
    m_delete->setObjectName(QStringLiteral("deleteNoteButton"));
    m_delete->setHelp(L10n::tr("Delete"));
    m_dictation->setActsOncePerGesture(true);
    m_delete->setActsOncePerGesture(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(paddingX, paddingTop, paddingX, paddingBottom);
    row->setSpacing(spacing);
    row->addStretch(1);
    row->addWidget(m_dictation);
    row->addWidget(m_delete);

    // m_note is read at click time, so each button acts on the note shown when it is pressed.
    connect(m_dictation, &SButton::clicked, this, [this] { m_model.pressDictation(m_note); });
    connect(m_delete, &SIconButton::clicked, this, [this] { m_model.deleteNote(m_note); });
    // paintEvent reads the palette on every paint, so a repaint is enough to follow the theme.
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

NoteHeader::~NoteHeader()
{
    stopTicking();
}

void NoteHeader::setNote(const Note& note)
{
    // The header is kept for the next note: its buttons are new ones to a
    // click or key aimed at the note before.
    if (note.id != m_note) {
        m_dictation->showNewItem();
        m_delete->showNewItem();
    }
    m_note = note.id;
    const QString folder = m_model.folderName(note.folderID);
    // The time text is relative to the clock's now, but it is only recomputed when setNote runs.
    const QString time = Format::dayAndTime(note.updated, m_clock.now());
    if (folder != m_folder || time != m_time) {
        m_folder = folder;
        m_time = time;
        update();
    }
    refreshDictation();
}

void NoteHeader::refreshDictation()
{
    const NotesModel::Dictation offered = m_model.dictation(m_note);
    // Both stop and processing make the button a danger button with a square icon.
    const bool busy = offered == NotesModel::Dictation::stop || offered == NotesModel::Dictation::processing;
    m_dictation->setVariant(busy ? ButtonVariant::Danger : ButtonVariant::Soft);
    m_dictation->setIcon(busy ? QStringLiteral("square") : QStringLiteral("mic"));
    m_dictation->setEnabled(offered != NotesModel::Dictation::writeDisabled);
    if (offered == NotesModel::Dictation::processing) {
        // A new stage starts its own count of seconds.
        if (!m_ticker || m_state.processingStarted() != m_tickingFrom)
            tick();
        return;
    }
    stopTicking();
    m_dictation->setText(offered == NotesModel::Dictation::stop ? L10n::tr("Stop") : L10n::tr("Write by voice"));
}

void NoteHeader::tick()
{
    stopTicking();
    m_tickingFrom = m_state.processingStarted();
    // Ticks fall on whole seconds after processing started.
    const QDateTime start = m_state.processingStarted().value_or(m_clock.now());
    // A clock behind the start counts as zero elapsed; with no start at all, now is used and the
    // count begins at zero.
    const qint64 elapsedMs = std::max<qint64>(0, start.msecsTo(m_clock.now()));
    const qint64 seconds = elapsedMs / 1000;
    m_dictation->setText(m_state.processingMessage(start.addSecs(seconds)));
    // With processing started 2300 ms ago: seconds is 2, the message is for start + 2 s, and the
    // next tick is due in 3000 - 2300 = 700 ms, on the third whole second.
    m_ticker = m_clock.schedule((seconds + 1) * 1000 - elapsedMs, this, [this] {
        // Cleared first, so the stopTicking inside tick does not cancel the tick that just fired.
        m_ticker.reset();
        tick();
    });
}

void NoteHeader::stopTicking()
{
    // m_ticker is emptied before the cancel, so it never names a cancelled tick.
    if (m_ticker)
        m_clock.cancel(*std::exchange(m_ticker, std::nullopt));
}

QSize NoteHeader::sizeHint() const
{
    return QSize(400, paddingTop + deleteSize + paddingBottom);
}

QSize NoteHeader::minimumSizeHint() const
{
    // The minimum width is 2 × 32 + 34 = 98: the paddings and the delete button.
    return QSize(2 * paddingX + deleteSize, sizeHint().height());
}

void NoteHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Surface::bottomBorder(painter, rect(), Palette::borderSubtle);

    // The meta line: folder icon, folder name (cut when short of room), a
    // dot and the time, which is never cut.
    const TypeModifier type = metaType();
    const qreal top = paddingTop;
    const qreal box = height() - paddingTop - paddingBottom;
    // The meta line ends one spacing before the dictation button, so the text never runs under the
    // buttons.
    const qreal right = m_dictation->geometry().left() - spacing;
    qreal x = paddingX;
    Icon::paint(painter, QStringLiteral("folder"), QPointF(x, top + (box - folderIcon) / 2), folderIcon,
                Palette::textSecondary, 1.75);
    x += folderIcon + metaSpacing;
    const QString dot = QStringLiteral("·");
    const qreal dotWidth = std::ceil(type.measure(dot).width());
    const qreal timeWidth = std::ceil(type.measure(m_time).width());
    // The time and dot are measured first and only the folder name gives way. With right at 300, x
    // at 32 + 14 + 6 = 52, a dot 4 wide and a time 60 wide, the name gets 300 - 52 - 12 - 4 - 60 =
    // 172 pixels at most, and no room at all never goes below zero.
    const qreal nameRoom = std::max<qreal>(0, right - x - 2 * metaSpacing - dotWidth - timeWidth);
    const qreal nameWidth = std::min(nameRoom, std::ceil(type.measure(m_folder).width()));
    type.draw(painter, QRectF(x, top, nameWidth, box), m_folder, Palette::textSecondary, Qt::AlignLeft, false);
    x += nameWidth + metaSpacing;
    type.draw(painter, QRectF(x, top, dotWidth, box), dot, Palette::textSecondary, Qt::AlignLeft, false);
    x += dotWidth + metaSpacing;
    type.draw(painter, QRectF(x, top, timeWidth + 1, box), m_time, Palette::textSecondary, Qt::AlignLeft, false);
}
