/*
 * Builds the AI settings tab: an API key block with a status badge, a model selector, language
 * chips, three text-cleanup switches and a closing note. Each control writes its value straight
 * into the config through AppState::updateConfig. refresh runs on configChanged and on
 * keyStatusChanged and pushes the config back into every control, so the controls show the stored
 * state rather than their own clicks. The language chips are recreated only when the list of chips
 * changes, while their on/off marks are reapplied on every refresh. The static helpers compute
 * code lists, labels and options without touching any widget.
 */
#include "settings/SettingsAITab.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "core/SpokenLanguage.h"
#include "design/Palette.h"
#include "design/Surface.h"
#include "design/TypeModifier.h"
#include "design/components/AbstractControl.h"
#include "design/components/Badge.h"
#include "design/components/ChoiceOption.h"
#include "design/components/ControlStyle.h"
#include "design/components/FlowLayout.h"
#include "design/components/FocusChain.h"
#include "design/components/InfoNote.h"
#include "design/components/SIconButton.h"
#include "design/components/SInput.h"
#include "design/components/SSelect.h"
#include "design/components/TextLabel.h"
#include "settings/SettingsChip.h"
#include "settings/SettingsGroupLabel.h"
#include "settings/SettingsMenu.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsSwitch.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// These three codes always have a chip, whether chosen or not, and they lead the chip row in this
// order.
const QStringList fixedCodes = {QStringLiteral("uz-UZ"), QStringLiteral("ru-RU"), QStringLiteral("en-US")};

// The key page's host as a link: semibold, in the link colour.
class KeyPageLink final : public AbstractControl
{
public:
    // Clicking opens the key page on keyPageHost in the system browser through QDesktopServices.
    // The same host text is used as the accessible name.
    explicit KeyPageLink(QWidget* parent = nullptr)
        : AbstractControl(parent)
    {
        setObjectName(QStringLiteral("keyPageLink"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(host());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(this, &AbstractControl::clicked, this, [] {
            QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + host() + QStringLiteral("/apikey")));
        });
    }

    static QString host() { return QString::fromLatin1(SettingsAITab::keyPageHost); }

    QSize sizeHint() const override
    {
        // The width is the host text measured in the link style and rounded up so the last glyph
        // is not clipped; the height is fixed at 20.
        return QSize(int(std::ceil(type().measure(host()).width())), 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        type().draw(painter, rect(), host(), Palette::textLink, Qt::AlignLeft, false);
    }

private:
    static TypeModifier type() { return TypeModifier{13, QFont::DemiBold, 20}; }
};

// The round "+" that opens the menu of the other languages.
class AddLanguageChip final : public AbstractControl
{
public:
    explicit AddLanguageChip(QWidget* parent = nullptr)
        : AbstractControl(parent)
    {
        setObjectName(QStringLiteral("addLanguage"));
        setToolTip(L10n::tr("Add a language"));
        setAccessibleName(L10n::tr("Add a language"));
        // A fixed 32 square with corner radius 16 makes a circle. hoverProgress blends the fill
        // and the icon colour between their rest and hover values.
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        ControlPaint::fill(painter, box, 16, ControlPaint::hot(Palette::surfaceCard, Palette::surfaceHover, hoverProgress()));
        ControlPaint::innerBorder(painter, box, 16, Palette::borderDefault.color());
        // The 16-wide icon is placed at the centre minus 8 on each axis, so it sits centred.
        ControlPaint::icon(painter, QStringLiteral("plus"), box.center() - QPointF(8, 8), 16,
                           ControlPaint::hot(Palette::textBody, Palette::textPrimary, hoverProgress()), 2);
    }

    // The focus outline follows the circle, not the square bounds.
    QPainterPath focusShape() const override { return ControlPaint::rounded(rect(), 16); }
};

// The key block: its own bottom divider under 19 points of room.
class KeyBlock final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Surface::bottomBorder(painter, rect(), Palette::borderSubtle);
    }
};

// Returns the code's index in SpokenLanguage::all(). A code not in the table gets all.size(), so
// sorting puts it after every known language.
int tablePosition(const QString& code)
{
    const QList<SpokenLanguage>& all = SpokenLanguage::all();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).code == code)
            return i;
    }
    return int(all.size());
}

} // namespace

SettingsAITab::SettingsAITab(AppState& state, const AppActions& actions, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_actions(actions)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(makeKeyBlock());

    // The selector starts with no options; refresh fills them from m_state.models().
    m_model = new SSelect({}, {}, ControlSize::Sm);
    m_model->setObjectName(QStringLiteral("model"));
    m_model->setFixedWidth(200);
    // The chosen value is the model id. It is only stored in the config; refresh then sets the
    // selection back on the selector.
    connect(m_model, &SSelect::activated, this, [this](const QVariant& value) {
        const QString id = value.toString();
        m_state.updateConfig([&id](Config& config) { config.model = id; });
    });
    layout->addWidget(new SettingsRow(L10n::tr("Model"), L10n::tr("Flash — faster, Pro — more accurate"), 16, 16, true,
                                      m_model));

    m_chips = new QWidget;
    m_chips->setObjectName(QStringLiteral("languageChips"));
    // The chips wrap with 6 between them. Height-for-width lets the row grow taller as the chips
    // wrap onto more lines.
    auto* flow = new FlowLayout(6, 6, Qt::AlignVCenter, m_chips);
    flow->setContentsMargins(0, 0, 0, 0);
    QSizePolicy chipsPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    chipsPolicy.setHeightForWidth(true);
    m_chips->setSizePolicy(chipsPolicy);
    // Many languages wrap onto more lines rather than crowd out the row's texts.
    m_chips->setMaximumWidth(380);
    layout->addWidget(new SettingsRow(L10n::tr("Languages"), L10n::tr("Understands you even when you mix languages"), 16,
                                      16, true, m_chips));

    layout->addWidget(new SettingsGroupLabel(L10n::tr("Text cleanup"), 18));
    m_removeFillers = new SettingsSwitch(L10n::tr("Remove filler words"),
                                         L10n::tr("Words like «uh», «um» and «like» are left out"), false);
    m_removeFillers->setObjectName(QStringLiteral("removeFillers"));
    connect(m_removeFillers, &SettingsSwitch::toggled, this,
            [this](bool on) { m_state.updateConfig([on](Config& config) { config.removeFillers = on; }); });
    layout->addWidget(m_removeFillers);
    m_punctuation = new SettingsSwitch(L10n::tr("Punctuation"),
                                       L10n::tr("Puts in commas, full stops and question marks by itself"), false);
    m_punctuation->setObjectName(QStringLiteral("punctuation"));
    connect(m_punctuation, &SettingsSwitch::toggled, this,
            [this](bool on) { m_state.updateConfig([on](Config& config) { config.punctuation = on; }); });
    layout->addWidget(m_punctuation);
    m_resolveCorrections = new SettingsSwitch(L10n::tr("Understand self-corrections"),
                                              L10n::tr("«at ten, no, at eleven» — only the last one is written"), false);
    m_resolveCorrections->setObjectName(QStringLiteral("resolveCorrections"));
    connect(m_resolveCorrections, &SettingsSwitch::toggled, this,
            [this](bool on) { m_state.updateConfig([on](Config& config) { config.resolveCorrections = on; }); });
    layout->addWidget(m_resolveCorrections);

    auto* note = new InfoNote(QStringLiteral("info"),
                              L10n::tr("Your voice goes straight to Google, with your own key. If you go over the free "
                                       "limit, you pay Google directly."),
                              14, false);
    // The layout already adds 6 between widgets, so this adds 10 more and the gap above the note
    // comes to 16.
    layout->addSpacing(16 - layout->spacing());
    layout->addWidget(note);

    connect(&m_state, &AppState::configChanged, this, &SettingsAITab::refresh);
    connect(&m_state, &AppState::keyStatusChanged, this, &SettingsAITab::refresh);
    refresh();
    // The tab checks a key that nobody has checked yet, once, as it is made.
    if (m_state.keyStatus().kind == KeyStatus::Kind::unknown)
        m_actions.checkKey();
}

QWidget* SettingsAITab::makeKeyBlock()
{
    auto* block = new KeyBlock;
    auto* column = new QVBoxLayout(block);
    // The extra 1 below the 19 is room for the 1-pixel divider that KeyBlock paints along its
    // bottom.
    column->setContentsMargins(0, 0, 0, 19 + 1);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new TextLabel(L10n::tr("Gemini API key"), TypeModifier{15, QFont::DemiBold, 20}, Palette::textPrimary));
    header->addStretch(1);
    m_badge = new Badge({}, BadgeTone::Neutral, false, true);
    m_badge->setObjectName(QStringLiteral("keyBadge"));
    header->addWidget(m_badge);
    column->addLayout(header);

    auto* input = new QHBoxLayout;
    input->setSpacing(8);
    m_key = new SInput(L10n::tr("Paste the key here"), ControlSize::Md);
    m_key->setObjectName(QStringLiteral("apiKey"));
    m_key->setIcon(QStringLiteral("key-round"));
    m_key->setSecure(true);
    // Writes only when the text differs from the stored key. Text that refreshKey copies back from
    // the config therefore causes no further update.
    connect(m_key, &SInput::textChanged, this, [this](const QString& text) {
        if (text != m_state.config().apiKey)
            m_state.updateConfig([&text](Config& config) { config.apiKey = text; });
    });
    input->addWidget(m_key, 1);
    m_show = new SIconButton(QStringLiteral("eye"), IconButtonVariant::Outline, 40);
    m_show->setObjectName(QStringLiteral("showKey"));
    connect(m_show, &SIconButton::clicked, this, [this] {
        // Showing the key is view state only and is not kept in the config. refreshKey applies it
        // to the field's masking and to the button's icon and help text.
        m_keyShown = !m_keyShown;
        refreshKey();
    });
    input->addWidget(m_show);
    column->addLayout(input);

    auto* link = new QHBoxLayout;
    link->setSpacing(0);
    link->addWidget(new TextLabel(L10n::tr("Get a key for free:") + QLatin1Char(' '), TypeModifier{13, QFont::Normal, 20},
                                  Palette::textSecondary));
    link->addWidget(new KeyPageLink);
    link->addStretch(1);
    column->addLayout(link);
    return block;
}

QList<ChoiceOption> SettingsAITab::modelOptions(const QStringList& models, const QString& current)
{
    // The current model stays selectable even when the fetched list lacks it, because it is put
    // first: models a, b with current c give c, a, b.
    QStringList ids = models;
    if (!ids.contains(current))
        ids.prepend(current);
    QList<ChoiceOption> options;
    for (const QString& id : std::as_const(ids))
        options.append({id, modelLabel(id)});
    return options;
}

QString SettingsAITab::modelLabel(const QString& id)
{
    // Empty pieces are dropped, which makes piece.at(0) below always valid. "alpha-2.5-beta"
    // becomes "Alpha 2.5 Beta"; "2.5" starts with a digit and is left as it is.
    QStringList pieces = id.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (QString& piece : pieces) {
        if (piece.at(0).isLetter())
            piece = piece.at(0).toUpper() + piece.mid(1);
    }
    return pieces.join(QLatin1Char(' '));
}

QStringList SettingsAITab::chipCodes(const QStringList& chosen)
{
    // The fixed codes come first, then each chosen code not among them, in the order it was
    // chosen.
    QStringList codes = fixedCodes;
    for (const QString& code : chosen) {
        if (!fixedCodes.contains(code))
            codes << code;
    }
    return codes;
}

QString SettingsAITab::chipName(const QString& code)
{
    // Uzbek has its name given here. Other codes take the table's native name, and a code not in
    // the table is shown as the raw code.
    if (code == QStringLiteral("uz-UZ"))
        return QStringLiteral("O'zbek");
    if (const std::optional<SpokenLanguage> language = SpokenLanguage::find(code))
        return language->nativeName;
    return code;
}

QStringList SettingsAITab::sorted(const QStringList& codes)
{
    QStringList out = codes;
    // The sort is stable, so codes missing from the table, which all share the same position, keep
    // their relative order.
    std::stable_sort(out.begin(), out.end(),
                     [](const QString& a, const QString& b) { return tablePosition(a) < tablePosition(b); });
    return out;
}

QStringList SettingsAITab::toggled(const QStringList& chosen, const QString& code)
{
    QStringList codes = chosen;
    // The code is removed if present and appended otherwise, then the list is put in table order.
    // So clicking a chosen code turns it off, and clicking an unchosen one turns it on.
    if (!codes.removeOne(code))
        codes.append(code);
    return sorted(codes);
}

QStringList SettingsAITab::otherLanguages(const QStringList& chosen)
{
    const QStringList chips = chipCodes(chosen);
    QStringList others;
    // Lists the table languages that have no chip yet, in table order. The add menu shows these,
    // and the "+" chip exists only while there are any.
    for (const SpokenLanguage& language : SpokenLanguage::all()) {
        if (!chips.contains(language.code))
            others << language.code;
    }
    return others;
}

void SettingsAITab::toggle(const QString& code)
{
    const QStringList codes = toggled(m_state.config().languageCodes, code);
    m_state.updateConfig([&codes](Config& config) { config.languageCodes = codes; });
}

void SettingsAITab::addLanguage()
{
    const QStringList others = otherLanguages(m_state.config().languageCodes);
    QStringList titles;
    // The find() result is dereferenced without a check. That holds because every code from
    // otherLanguages was taken from SpokenLanguage::all().
    for (const QString& code : others)
        titles << SpokenLanguage::find(code)->nativeName;
    // The titles line up by index with others, which the callback keeps a copy of. An index
    // outside that list selects nothing.
    SettingsMenu::popUp(titles, std::nullopt, m_addLanguage, [this, others](int index) {
        if (index >= 0 && index < others.size())
            toggle(others.at(index));
    });
}

void SettingsAITab::refresh()
{
    const Config& config = m_state.config();
    // The key comes first. Options are set before the selection so the current model is already
    // among them when it is selected.
    refreshKey();
    m_model->setOptions(modelOptions(m_state.models(), config.model));
    m_model->setSelection(config.model);
    rebuildChips();
    m_removeFillers->setChecked(config.removeFillers);
    m_punctuation->setChecked(config.punctuation);
    m_resolveCorrections->setChecked(config.resolveCorrections);
}

void SettingsAITab::refreshKey()
{
    if (m_key->text() != m_state.config().apiKey)
        m_key->setText(m_state.config().apiKey);
    m_key->setSecure(!m_keyShown);
    m_show->setIcon(m_keyShown ? QStringLiteral("eye-off") : QStringLiteral("eye"));
    m_show->setHelp(m_keyShown ? L10n::tr("Hide") : L10n::tr("Show"));

    const KeyStatus status = m_state.keyStatus();
    // Cleared first so that only the failed case ends up with a tooltip.
    m_badge->setToolTip({});
    switch (status.kind) {
    case KeyStatus::Kind::ok:
        m_badge->setText(L10n::tr("Connected"));
        m_badge->setTone(BadgeTone::Success);
        break;
    case KeyStatus::Kind::checking:
        m_badge->setText(L10n::tr("Checking…"));
        m_badge->setTone(BadgeTone::Info);
        break;
    case KeyStatus::Kind::unknown:
        m_badge->setText(L10n::tr("Not checked"));
        m_badge->setTone(BadgeTone::Neutral);
        break;
    case KeyStatus::Kind::failed:
        m_badge->setText(L10n::tr("Error"));
        m_badge->setTone(BadgeTone::Danger);
        // Tooltips render markup: the service's text goes in escaped, as one paragraph.
        m_badge->setToolTip(QStringLiteral("<p>") + status.message.toHtmlEscaped() + QStringLiteral("</p>"));
        break;
    }
}

void SettingsAITab::rebuildChips()
{
    const QStringList chosen = m_state.config().languageCodes;
    const QStringList codes = chipCodes(chosen);
    const bool addable = !otherLanguages(chosen).isEmpty();
    // The "+" marker is part of the compared list, so the add chip appearing or disappearing also
    // triggers a rebuild.
    const QStringList wanted = codes + (addable ? QStringList{QStringLiteral("+")} : QStringList{});
    if (wanted != m_chipState) {
        m_chipState = wanted;
        // Later: the chip being clicked, or the menu it opened, may still be on the stack.
        for (QWidget* old : m_chips->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            m_chips->layout()->removeWidget(old);
            old->hide();
            // Clearing the name keeps widgets that are waiting for deletion out of the on/off pass
            // below, which skips chips with empty names.
            old->setObjectName(QString());
            old->deleteLater();
        }
        // The old add chip is waiting for deletion. The pointer stays null when there is nothing
        // left to add.
        m_addLanguage = nullptr;
        for (const QString& code : codes) {
            auto* chip = new SettingsChip(chipName(code), false, m_chips);
            chip->setObjectName(QStringLiteral("chip-") + code);
            connect(chip, &SettingsChip::clicked, this, [this, code] { toggle(code); });
            m_chips->layout()->addWidget(chip);
        }
        if (addable) {
            m_addLanguage = new AddLanguageChip(m_chips);
            connect(static_cast<AbstractControl*>(m_addLanguage), &AbstractControl::clicked, this, &SettingsAITab::addLanguage);
            m_chips->layout()->addWidget(m_addLanguage);
        }
        // Made last, the chips still come between the model and the switches.
        FocusChain::follow({m_model, m_chips, m_removeFillers, m_punctuation, m_resolveCorrections});
    }
    // Chip names are "chip-" followed by the code, so mid(5) drops the five-character prefix. Each
    // chip is then marked on exactly when its code is among the chosen ones, including the fixed
    // chips.
    for (SettingsChip* chip : m_chips->findChildren<SettingsChip*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!chip->objectName().isEmpty())
            chip->setOn(chosen.contains(chip->objectName().mid(5)));
    }
}
