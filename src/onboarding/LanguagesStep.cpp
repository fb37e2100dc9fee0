/*
 * Shows one chip per spoken language and keeps the chips matched to the language codes stored in
 * the settings. A click computes the new list with toggled and writes it through updateConfig.
 * configChanged then calls refresh, which marks each chip from the stored list, so the chips only
 * change through the settings.
 */
#include "onboarding/LanguagesStep.h"

#include "core/AppState.h"
#include "core/SpokenLanguage.h"
#include "design/components/Chip.h"
#include "design/components/FlowLayout.h"

#include <QSet>

LanguagesStep::LanguagesStep(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    auto* flow = new FlowLayout(8, 8, Qt::AlignVCenter, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const SpokenLanguage& language : SpokenLanguage::all()) {
        // Native names are shown as they are, in every interface language.
        auto* chip = new Chip(language.nativeName);
        chip->setObjectName(QStringLiteral("language-") + language.code);
        chip->setReservesIcon(true);
        // The code is captured by value, so each lambda keeps its own language's code after the
        // loop moves on.
        const QString code = language.code;
        connect(chip, &Chip::clicked, this, [this, code] {
            // The list is read from the settings at click time, so each toggle starts from the
            // latest stored choice.
            const QStringList codes = toggled(m_state.config().languageCodes, code);
            m_state.updateConfig([&codes](Config& config) { config.languageCodes = codes; });
        });
        flow->addWidget(chip);
        m_chips << chip;
    }
    connect(&m_state, &AppState::configChanged, this, &LanguagesStep::refresh);
    refresh();
}

// Flips the code's membership, then rebuilds the list in the order of SpokenLanguage::all() rather
// than click order, dropping duplicates and unknown codes; with all() listing a, b, c and codes
// [c, a], toggling b gives [a, b, c].
QStringList LanguagesStep::toggled(const QStringList& codes, const QString& code)
{
    QSet<QString> chosen(codes.begin(), codes.end());
    if (chosen.contains(code))
        chosen.remove(code);
    else
        chosen.insert(code);
    QStringList ordered;
    for (const SpokenLanguage& language : SpokenLanguage::all()) {
        if (chosen.contains(language.code))
            ordered << language.code;
    }
    return ordered;
}

void LanguagesStep::refresh()
{
    const QStringList& codes = m_state.config().languageCodes;
    const QList<SpokenLanguage>& all = SpokenLanguage::all();
    // Chip i belongs to all().at(i) because the constructor appended the chips in that order.
    for (int i = 0; i < m_chips.size(); ++i) {
        const bool selected = codes.contains(all.at(i).code);
        m_chips.at(i)->setSelected(selected);
        m_chips.at(i)->setIcon(selected ? QStringLiteral("check") : QString());
    }
}
