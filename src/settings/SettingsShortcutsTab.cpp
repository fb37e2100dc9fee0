/*
 * Builds the Shortcuts settings page and keeps it in step with AppState. The constructor lays out
 * the rows once and connects the mode control, the hold-time select and the "Change keys" button
 * so that each writes only through AppState::updateConfig. refresh then redraws the keycaps,
 * descriptions, keys-taken note, selected mode and hold-time choices from the config. It runs once
 * at the end of the constructor and again on every configChanged or talkKeyTakenChanged signal, so
 * the controls never update their own display. The hold-time block is visible only in hold mode.
 */
#include "settings/SettingsShortcutsTab.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Palette.h"
#include "design/Surface.h"
#include "design/components/InfoNote.h"
#include "design/components/Keycap.h"
#include "design/components/SButton.h"
#include "design/components/SSegmented.h"
#include "design/components/SSelect.h"
#include "settings/SettingsMenu.h"
#include "settings/SettingsRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A row of keycaps at its own size.
QWidget* keys(const QStringList& labels)
{
    // The fixed size policy keeps the box as wide as its keycaps instead of stretching across the
    // row. The box's layout holds only Keycap children, which setKeys and refresh rely on.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("keys"));
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const QString& label : labels)
        layout->addWidget(new Keycap(label));
    return box;
}

// Replaces the keycaps of a box made by keys(). Deleting each direct Keycap child also takes it
// out of the layout, and new caps are then appended in label order. An empty list leaves the box
// empty. The box must already have a layout.
void setKeys(QWidget* box, const QStringList& labels)
{
    const QList<Keycap*> caps = box->findChildren<Keycap*>(QString(), Qt::FindDirectChildrenOnly);
    for (Keycap* cap : caps)
        delete cap;
    for (const QString& label : labels)
        box->layout()->addWidget(new Keycap(label));
}

// The hold-time row's frame: a divider over its 1-point top padding.
class TopDivided final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The hold layout's top margin is 17 and the line is drawn at y = 16, which leaves the 1-point
    // padding between the divider and the row.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The line sits over the row, below the block's own 16-point gap.
        Surface::topBorder(painter, rect().adjusted(0, 16, 0, 0), Palette::borderSubtle);
    }
};

} // namespace

SettingsShortcutsTab::SettingsShortcutsTab(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Starts with no keycaps; refresh fills them from the configured hotkey.
    m_dictationKeys = keys({});
    m_dictation = new SettingsRow(L10n::tr("Dictation"), {}, 16, 16, true, m_dictationKeys);
    m_dictation->setObjectName(QStringLiteral("dictationRow"));
    layout->addWidget(m_dictation);
    // refresh shows or hides this note from AppState::talkKeyTaken.
    m_keysTaken = new InfoNote(QStringLiteral("triangle-alert"),
                               L10n::tr("Another program has taken these keys for itself and acts on them too. "
                                        "Choose other keys with “Change keys” below."),
                               16, true);
    m_keysTaken->setObjectName(QStringLiteral("keysTaken"));
    layout->addWidget(m_keysTaken);
    layout->addWidget(new SettingsRow(L10n::tr("Cancel dictation"), L10n::tr("Not typed; kept in History as cancelled"),
                                      16, 16, true, keys({QStringLiteral("Esc")})));
    layout->addWidget(new SettingsRow(L10n::tr("Find"), L10n::tr("In history"), 16, 16, true,
                                      keys({QStringLiteral("Ctrl"), QStringLiteral("K")})));

    // Each segment's value is the raw string of a HotkeyMode, so a clicked value can be parsed
    // back with hotkeyModeFromRaw.
    m_mode = new SSegmented({{rawValue(HotkeyMode::hold), L10n::tr("Hold")},
                             {rawValue(HotkeyMode::toggle), L10n::tr("Press once")}});
    m_mode->setObjectName(QStringLiteral("mode"));
    m_mode->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_mode, &SSegmented::activated, this, [this](const QVariant& value) {
        // A string that parses to no mode leaves the config unchanged. The segment shows the new
        // choice only once refresh runs after configChanged.
        if (const std::optional<HotkeyMode> mode = hotkeyModeFromRaw(value.toString()))
            m_state.updateConfig([mode](Config& config) { config.hotkeyMode = *mode; });
    });
    m_modeRow = new SettingsRow(L10n::tr("Dictation mode"), {}, 18, 18, true, m_mode);
    m_modeRow->setObjectName(QStringLiteral("modeRow"));
    layout->addWidget(m_modeRow);

    m_changeKeys = new SButton(L10n::tr("Change keys"), ButtonVariant::Secondary, ControlSize::Sm);
    m_changeKeys->setObjectName(QStringLiteral("changeKeys"));
    m_changeKeys->setIcon(QStringLiteral("keyboard"));
    connect(m_changeKeys, &SButton::clicked, this, &SettingsShortcutsTab::chooseKeys);
    layout->addSpacing(16);
    layout->addWidget(m_changeKeys, 0, Qt::AlignLeft);

    // Starts with no options; refresh fills them with holdTimes of the stored threshold.
    m_holdTime = new SSelect({}, {}, ControlSize::Sm);
    m_holdTime->setObjectName(QStringLiteral("holdTime"));
    m_holdTime->setFixedWidth(140);
    connect(m_holdTime, &SSelect::activated, this, [this](const QVariant& value) {
        // The value is the qint64 that refresh stored as the option's value.
        const qint64 ms = value.toLongLong();
        m_state.updateConfig([ms](Config& config) { config.holdThresholdMs = ms; });
    });
    m_holdBlock = new TopDivided;
    m_holdBlock->setObjectName(QStringLiteral("holdBlock"));
    auto* hold = new QVBoxLayout(m_holdBlock);
    // This 17-point top margin, together with TopDivided's 16-point offset, places the divider.
    hold->setContentsMargins(0, 17, 0, 0);
    hold->addWidget(new SettingsRow(L10n::tr("Hold time"), L10n::tr("How long to hold the keys before recording starts"),
                                    16, 16, true, m_holdTime));
    layout->addWidget(m_holdBlock);

    connect(&m_state, &AppState::configChanged, this, &SettingsShortcutsTab::refresh);
    connect(&m_state, &AppState::talkKeyTakenChanged, this, &SettingsShortcutsTab::refresh);
    // Fills every control once, before any signal has fired.
    refresh();
}

// Fixed presets plus the stored value, with no duplicates. For current = 250 the result is 150,
// 200, 250, 300, 400, 500, 600. For current = 300 the list is unchanged. For current = 1000 the
// value is appended and stays last after sorting.
QList<qint64> SettingsShortcutsTab::holdTimes(qint64 current)
{
    QList<qint64> times{150, 200, 300, 400, 500, 600};
    if (!times.contains(current))
        times.append(current);
    std::sort(times.begin(), times.end());
    return times;
}

// Titles come in allHotkeyKinds order, so the menu index chooseKeys receives maps back through
// kinds.at(index).
QStringList SettingsShortcutsTab::keyTitles()
{
    QStringList titles;
    for (HotkeyKind kind : allHotkeyKinds())
        titles << hotkeyTitle(kind);
    return titles;
}

void SettingsShortcutsTab::chooseKeys()
{
    const QList<HotkeyKind>& kinds = allHotkeyKinds();
    // indexOf gives -1 when the configured hotkey is not in the list, and popUp receives that as
    // the checked row.
    const int checked = int(kinds.indexOf(m_state.config().hotkey));
    SettingsMenu::popUp(keyTitles(), checked, m_changeKeys, [this](int index) {
        const QList<HotkeyKind>& kinds = allHotkeyKinds();
        // Ignores an index outside the list, such as a negative value.
        if (index < 0 || index >= kinds.size())
            return;
        const HotkeyKind kind = kinds.at(index);
        m_state.updateConfig([kind](Config& config) { config.hotkey = kind; });
    });
}

void SettingsShortcutsTab::refresh()
{
    const Config& config = m_state.config();
    const bool hold = config.hotkeyMode == HotkeyMode::hold;
    const QStringList caps = keycaps(config.hotkey);
    // Compares the labels on screen with the wanted ones and rebuilds only on a difference. A
    // hold-time change, for example, does not recreate the keycaps.
    QStringList shown;
    for (const Keycap* cap : m_dictationKeys->findChildren<Keycap*>(QString(), Qt::FindDirectChildrenOnly))
        shown << cap->label();
    if (shown != caps)
        setKeys(m_dictationKeys, caps);
    // The keys-taken description wins over either mode description.
    m_dictation->setDescription(m_state.talkKeyTaken() ? L10n::tr("Another program uses these keys too")
                                : hold                 ? L10n::tr("Hold and talk")
                                                       : L10n::tr("Press once, talk, press again"));
    m_keysTaken->setVisible(m_state.talkKeyTaken());
    m_modeRow->setDescription(hold ? L10n::tr("Recording stops when you let go")
                                   : L10n::tr("Recording stops when you press again"));
    m_mode->setSelection(rawValue(config.hotkeyMode));

    // Options are rebuilt on each refresh so a stored value outside the presets appears, labelled
    // "%1 ms".
    ChoiceOptions times;
    for (qint64 ms : holdTimes(config.holdThresholdMs))
        times.append({ms, L10n::tr("%1 ms").arg(ms)});
    m_holdTime->setOptions(times);
    // Selected after setOptions so the stored value is already among the options.
    m_holdTime->setSelection(config.holdThresholdMs);
    m_holdBlock->setVisible(hold);
}
