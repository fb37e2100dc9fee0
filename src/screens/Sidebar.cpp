/*
 * Builds the left column of the window. A header holds window buttons or a spacer, then the
 * wordmark. A scrolling area holds the search field, one NavItem per destination and the meetings
 * row. The dictation card and the settings footer stay fixed below it. AppState holds the truth: a
 * nav click or a search edit writes to it, and refresh, on navigationChanged, reads the current
 * screen and search back into the widgets. An event filter on the search field's line edit turns
 * Escape into clearing the search first and then leaving the field.
 */
#include "screens/Sidebar.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Palette.h"
#include "design/Surface.h"
#include "design/Theme.h"
#include "design/components/FocusGuard.h"
#include "design/components/SScrollBar.h"
#include "design/components/SIconButton.h"
#include "design/components/SInput.h"
#include "design/components/TrafficLights.h"
#include "design/components/Wordmark.h"
#include "screens/DictationCard.h"
#include "screens/MeetingsRow.h"
#include "screens/NavItem.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A navigation entry: its screen, an untranslated title and an icon name.
struct Destination {
    Screen screen;
    const char* title;
    const char* icon;
};

// Titles are only marked for extraction in the "L10n" context; each one is translated when the
// item is built. This order sets the order of the items and their Tab order.
const Destination destinations[] = {
    {Screen::history, QT_TRANSLATE_NOOP("L10n", "History"), "history"},
    {Screen::notes, QT_TRANSLATE_NOOP("L10n", "Notes"), "notebook-pen"},
    {Screen::vocabulary, QT_TRANSLATE_NOOP("L10n", "Vocabulary"), "book-marked"},
    {Screen::phone, QT_TRANSLATE_NOOP("L10n", "From phone"), "smartphone"},
};

// Before the settings show, nothing behind them keeps typing.
void endEditing(QWidget* inside)
{
    // This clears focus from whichever widget in the window has it, not only a widget inside the
    // sidebar.
    if (QWidget* focus = inside->window()->focusWidget())
        focus->clearFocus();
}

} // namespace

Sidebar::Sidebar(AppState& state, bool drawsTrafficLights, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(columnWidth);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(drawsTrafficLights));

    // On a window too short for the whole column, the search and the
    // navigation scroll; the dictation card and the settings button stay.
    auto* scroll = SScrollBar::columnArea(QStringLiteral("sidebarScroll"), this);
    auto* top = new QWidget(scroll);
    top->setObjectName(QStringLiteral("sidebarTop"));
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(0);

    // Made in the order Tab visits them, top to bottom.
    m_search = new SInput(L10n::tr("Search"), ControlSize::Sm, top);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setIcon(QStringLiteral("search"));
    m_search->setSunken(true);
    m_search->setSuffix(QStringLiteral("Ctrl+K"));
    // The field starts with the search already held in the state.
    m_search->setText(state.search());
    auto* searchBox = new QVBoxLayout;
    searchBox->setContentsMargins(14, 2, 14, 10);
    searchBox->addWidget(m_search);
    topColumn->addLayout(searchBox);
    connect(m_search, &SInput::textChanged, this, &Sidebar::searchEdited);
    connect(&state, &AppState::searchFocusRequested, m_search, &SInput::requestFocus);
    // The filter sits on the inner line edit, because that widget is the one that receives the key
    // presses.
    m_search->lineEdit()->installEventFilter(this);

    auto* nav = new QVBoxLayout;
    nav->setContentsMargins(12, 6, 12, 6);
    nav->setSpacing(2);
    for (const Destination& destination : destinations) {
        auto* item = new NavItem(L10n::tr(destination.title), QString::fromLatin1(destination.icon), top);
        // The object name is built from the screen's raw value.
        item->setObjectName(QStringLiteral("nav-") + rawValue(destination.screen));
        const Screen screen = destination.screen;
        // The screen is captured by value, so each item sets its own screen.
        connect(item, &NavItem::clicked, this, [this, screen] { m_state.setScreen(screen); });
        nav->addWidget(item);
        // m_nav pairs each screen with its item, for navItem and refresh.
        m_nav.append({screen, item});
    }
    auto* meetings = new MeetingsRow(top);
    meetings->setObjectName(QStringLiteral("nav-meetings"));
    nav->addWidget(meetings);
    topColumn->addLayout(nav);
    // The stretch keeps the items at the top when the scroll area is taller than they are.
    topColumn->addStretch(1);
    scroll->setWidget(top);
    // setWidget() fills the content; the sidebar paints behind it.
    top->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // The card is added to the column outside the scroll area, so it stays in view on a short
    // window.
    m_card = new DictationCard(state, this);
    auto* cardBox = new QVBoxLayout;
    cardBox->setContentsMargins(12, 0, 12, 12);
    cardBox->addWidget(m_card);
    column->addLayout(cardBox);
    // The footer is kept so paintEvent can draw a hairline along its top.
    m_footer = footer();
    column->addWidget(m_footer);

    connect(&state, &AppState::navigationChanged, this, &Sidebar::refresh);
    refresh();
}

QWidget* Sidebar::header(bool drawsTrafficLights)
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("sidebarHeader"));
    header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(18);
    if (drawsTrafficLights) {
        m_lights = new TrafficLights(header);
        m_lights->setObjectName(QStringLiteral("windowButtons"));
        connect(m_lights, &TrafficLights::closeClicked, this, [this] { window()->close(); });
        connect(m_lights, &TrafficLights::minimizeClicked, this, [this] { window()->showMinimized(); });
        // The zoom button toggles between maximized and normal size.
        connect(m_lights, &TrafficLights::zoomClicked, this, [this] {
            if (window()->isMaximized())
                window()->showNormal();
            else
                window()->showMaximized();
        });
        row->addWidget(m_lights);
    } else {
        // Without the lights, the same gap still comes before the wordmark.
        row->addSpacing(52);
    }
    row->addWidget(new Wordmark(QStringLiteral("davud"), 18, header));
    row->addStretch(1);
    return header;
}

QWidget* Sidebar::footer()
{
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 13, 14, 12);
    row->setSpacing(10);
    row->addStretch(1);
    m_settings = new SIconButton(QStringLiteral("settings"), IconButtonVariant::Ghost, 36, footer);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    m_settings->setHelp(L10n::tr("Settings"));
    connect(m_settings, &SIconButton::clicked, this, [this] {
        endEditing(this);
        m_state.setSettingsOpen(true);
    });
    row->addWidget(m_settings);
    return footer;
}

// A linear scan that returns nullptr for any screen not in destinations.
NavItem* Sidebar::navItem(Screen screen) const
{
    for (const auto& [s, item] : m_nav)
        if (s == screen)
            return item;
    return nullptr;
}

void Sidebar::searchEdited(const QString& text)
{
    // This guard breaks a loop: refresh sets the field from the state, which emits textChanged
    // again. Without it, that echo would write the search back and jump to History.
    if (text == m_state.search())
        return;
    m_state.setSearch(text);
    // Editing the search from any other screen switches to History. For example, typing "a" on
    // Notes sets the search and opens History.
    if (m_state.screen() != Screen::history)
        m_state.setScreen(Screen::history);
}

bool Sidebar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == static_cast<QObject*>(m_search->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the keypad modifier is masked out. Escape with any other modifier passes through to
        // the field.
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The first Escape clears the search, the next one leaves it.
            if (!m_search->text().isEmpty())
                m_search->setText(QString());
            else
                FocusGuard::neutralPlace(m_search)->setFocus(Qt::OtherFocusReason);
            // The key is consumed, so neither the line edit nor the window acts on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Sidebar::refresh()
{
    // At most one item is lit; none is lit when the current screen has no item.
    for (const auto& [screen, item] : m_nav)
        item->setOn(m_state.screen() == screen);
    // The text is only written when it differs, so the field's own edits are not written back over
    // themselves.
    if (m_search->text() != m_state.search())
        m_search->setText(m_state.search());
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::surfaceCard.color());
    // The divider between the sidebar and the screen.
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), Palette::borderDefault.color());
    // The line is one point narrower than the footer, so it stops short of the divider in the last
    // column.
    Surface::topBorder(painter, QRectF(m_footer->geometry()).adjusted(0, 0, -1, 0), Palette::borderSubtle);
}
