/*
 * Builds the snippets screen: a card with a trigger field, a text field and an add button, above a
 * card that lists the configured snippets through LazyRows. Adding and deleting both write to the
 * config through AppState::updateConfig and never touch the rows. The list follows later, when
 * configChanged calls refresh: refresh copies the snippets into m_shown and hands them to LazyRows
 * by id. The row builder and the height estimate both index into m_shown, so m_shown must be set
 * before setRows. Row heights are first guessed from one average character width, measured at
 * construction.
 */
#include "screens/SnippetsTab.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Palette.h"
#include "design/components/CardFrame.h"
#include "design/components/SButton.h"
#include "design/components/SInput.h"
#include "design/components/TextLabel.h"
#include "screens/LazyRows.h"
#include "screens/SnippetRow.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

SnippetsTab::SnippetsTab(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_charWidth(QFontMetricsF(TypeModifier{14, QFont::Normal, 21}.font()).averageCharWidth())
{
    setObjectName(QStringLiteral("snippetsTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);

    auto* inputCard = new CardFrame(20, Elevation::Xs);
    auto* input = new QVBoxLayout(inputCard);
    input->setContentsMargins(21, 19, 21, 19);
    input->setSpacing(12);
    input->addWidget(new TextLabel(L10n::tr("New snippet"), TypeModifier{15, QFont::DemiBold, 20}));
    auto* fields = new QHBoxLayout;
    fields->setSpacing(10);
    m_trigger = new SInput(L10n::tr("for example, my address"));
    m_trigger->setObjectName(QStringLiteral("triggerInput"));
    m_trigger->setFixedWidth(220);
    fields->addWidget(m_trigger, 0, Qt::AlignTop);
    m_text = new SInput(L10n::tr("Full text to type"));
    m_text->setObjectName(QStringLiteral("snippetInput"));
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fields->addWidget(m_text, 1, Qt::AlignTop);
    auto* addButton = new SButton(L10n::tr("Add"), ButtonVariant::Primary);
    addButton->setObjectName(QStringLiteral("addSnippet"));
    fields->addWidget(addButton, 0, Qt::AlignTop);
    input->addLayout(fields);
    stack->addWidget(inputCard);

    auto* listCard = new CardFrame(20, Elevation::Xs);
    auto* list = new QVBoxLayout(listCard);
    list->setContentsMargins(21, 5, 21, 5);
    list->setSpacing(0);
    // Three callbacks: the first builds the widget for index row from m_shown, the second takes an
    // index and a widget and does nothing, and the third returns a guessed height. The first and
    // third read m_shown when they run, so they see whatever list refresh stored last.
    m_rows = new LazyRows({[this](int row, QWidget* parent) {
                               auto* widget = new SnippetRow(m_shown.at(row), parent);
                               // Every row but the last gets a divider. refresh moves the divider
                               // on rows that were already built when the list changes.
                               widget->setDivider(row + 1 < m_shown.size());
                               // The row is not removed here. The snippet with this id is filtered
                               // out of the config, and the list catches up through refresh once
                               // the config change is reported.
                               connect(widget, &SnippetRow::deleteRequested, this, [this](const QUuid& id) {
                                   m_state.updateConfig([&id](Config& c) {
                                       c.snippets.removeIf([&id](const Snippet& s) { return s.id == id; });
                                   });
                               });
                               return widget;
                           },
                           [](int, QWidget*) {},
                           [this](int row, int width) { return estimateRow(row, width); }});
    m_rows->setObjectName(QStringLiteral("snippetRows"));
    list->addWidget(m_rows);
    auto* empty = new TextLabel(L10n::tr("No snippets yet. Add a short phrase and the full text it stands for."),
                                TypeModifier{14, QFont::Normal, 20}, Palette::textSecondary);
    empty->setObjectName(QStringLiteral("snippetsEmpty"));
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignHCenter);
    m_empty = new QWidget;
    auto* emptyBox = new QVBoxLayout(m_empty);
    emptyBox->setContentsMargins(0, 24, 0, 22);
    emptyBox->addWidget(empty);
    list->addWidget(m_empty);
    stack->addWidget(listCard);

    // Enter in the trigger field moves to the text field, and Enter there adds, so a snippet can
    // be entered without the mouse.
    connect(m_trigger, &SInput::submitted, m_text, &SInput::requestFocus);
    connect(m_text, &SInput::submitted, this, &SnippetsTab::add);
    connect(addButton, &SButton::clicked, this, &SnippetsTab::add);
    connect(&m_state, &AppState::configChanged, this, &SnippetsTab::refresh);
    // Runs once before the first show so that the empty note and the rows match the stored config.
    // m_shown starts empty, so a config that already has snippets fails the equality check and
    // builds its rows.
    refresh();
}

void SnippetsTab::add()
{
    // Both fields are trimmed. If either one ends up blank, nothing is added and both fields keep
    // what was typed.
    const QString trigger = m_trigger->text().trimmed();
    const QString text = m_text->text().trimmed();
    if (trigger.isEmpty() || text.isEmpty())
        return;
    // Any older snippet whose trigger has the same key under VocabularyWord::sameKey is replaced,
    // so no two triggers share a key. The new snippet is prepended, so it shows first in the list.
    const QString key = VocabularyWord::sameKey(trigger);
    m_state.updateConfig([&](Config& c) {
        c.snippets.removeIf([&key](const Snippet& s) { return VocabularyWord::sameKey(s.trigger) == key; });
        c.snippets.prepend(Snippet{QUuid::createUuid(), trigger, text});
    });
    // The fields are cleared only after a successful add, because the blank case returned earlier.
    m_trigger->setText({});
    m_text->setText({});
}

void SnippetsTab::refresh()
{
    const QList<Snippet>& snippets = m_state.config().snippets;
    // Set before the equality check, so the empty note is right even when the list did not change.
    m_empty->setVisible(snippets.isEmpty());
    // refresh runs on every config change, including changes to unrelated settings. An equal list
    // therefore returns without touching any rows.
    if (snippets == m_shown)
        return;
    // Rows are kept by id: a change builds or drops only the rows it touched.
    m_shown = snippets;
    m_rows->setRows(LazyRows::byId(m_shown));
    // Rows built before keep their widgets: the one now last loses its line.
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        // Rows are looked up by their id written without braces. A row that has not been built yet
        // comes back null and is skipped; it gets its divider from the builder when it is made.
        if (auto* row = qobject_cast<SnippetRow*>(m_rows->rowWidget(m_shown.at(i).id.toString(QUuid::WithoutBraces))))
            row->setDivider(i + 1 < m_shown.size());
    }
}

int SnippetsTab::estimateRow(int row, int width) const
{
    // The text wraps beside the trigger column and the delete button; each
    // of its own lines takes at least one, and wraps by the average letter:
    // a guess corrected once the row is built.
    const qreal textWidth = std::max(40, width - 170 - 14 - 14 - 30);
    int lines = 0;
    // Each line of the snippet text counts separately. With m_charWidth 7 and textWidth 372, a
    // 100-character line needs ceil(700 / 372) = 2 lines, and an empty line still counts as 1.
    for (QStringView line : QStringView(m_shown.at(row).text).split(QLatin1Char('\n')))
        lines += std::max(1, int(std::ceil(line.size() * m_charWidth / textWidth)));
    // The height is 29 plus the largest of 25, 30 and 21 per line. One line gives 29 + 30 = 59;
    // three lines give 29 + 63 = 92.
    return 14 + 15 + std::max({25, 30, lines * 21});
}
