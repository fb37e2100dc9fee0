/*
 * Builds the "How it works" card: a title, three Step rows that each pair a StepBadge with
 * wrapping text, and an info note pushed to the bottom. m_steps keeps the step rows in order. This
 * lets setScanShown hide the first row and renumber the rest, so the visible numbers always count
 * up from 1 without a gap. Badges and hairlines read their colours from Palette while painting, so
 * each one repaints when the theme changes.
 */
#include "screens/PhoneStepsCard.h"

#include "core/L10n.h"
#include "design/Palette.h"
#include "design/Surface.h"
#include "design/Theme.h"
#include "design/components/InfoNote.h"
#include "design/components/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The step's number on a green disc.
class StepBadge final : public QWidget {
public:
    // The number is kept as text, so painting does not have to format it each time.
    explicit StepBadge(int number)
        : m_number(QString::number(number))
    {
        setObjectName(QStringLiteral("stepNumber"));
        setFixedSize(28, 28);
        // The colours are read at paint time, so a theme change only needs a repaint.
        QObject::connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

    // Called only by PhoneStepsCard::setScanShown while it renumbers the visible steps.
    void setNumber(int number)
    {
        m_number = QString::number(number);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::green50.color());
        // The disc fills the whole 28 by 28 widget.
        painter.drawEllipse(QRectF(rect()));
        TypeModifier{13, QFont::Bold, {}, -0.01}.draw(painter, QRectF(rect()), m_number, Palette::green700,
                                                      Qt::AlignHCenter, false);
    }

private:
    QString m_number;
};

// One numbered step, a hairline above it.
class Step final : public QWidget {
public:
    // The badge is top-aligned, so it stays beside the first line when the text wraps onto several
    // lines. The 3-point top margin of the text column shifts the words down against the badge.
    Step(int number, const QString& text)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 13, 0, 12);
        row->setSpacing(14);
        m_badge = new StepBadge(number);
        row->addWidget(m_badge, 0, Qt::AlignTop);
        auto* label = new TextLabel(text, TypeModifier{15, QFont::Normal, 22}, Palette::textBody);
        label->setWordWrap(true);
        auto* words = new QVBoxLayout;
        words->setContentsMargins(0, 3, 0, 0);
        words->addWidget(label);
        row->addLayout(words, 1);
        QObject::connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

    StepBadge* badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Every step draws this line, the first included, which sets it apart from the title above
        // it.
        Surface::topBorder(painter, QRectF(rect()), Palette::borderSubtle);
    }

private:
    StepBadge* m_badge;
};

} // namespace

PhoneStepsCard::PhoneStepsCard(QWidget* parent)
    : CardFrame(24, Elevation::Xs, Palette::borderDefault, parent)
{
    setObjectName(QStringLiteral("phoneSteps"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(25, 23, 25, 23);
    column->setSpacing(0);
    column->addWidget(new TextLabel(L10n::tr("How it works"), TypeModifier{16, QFont::DemiBold, 20}));
    column->addSpacing(6);
    // The steps are built numbered 1 to 3, with the scan step first. setScanShown relies on that
    // order.
    m_steps = {new Step(1, L10n::tr("Scan the QR code with your phone's camera.")),
               new Step(2, L10n::tr("On the page that opens, tap the microphone and talk.")),
               new Step(3, L10n::tr("Tap «Kompyuterga yuborish» — the text appears in History."))};
    m_steps.constFirst()->setObjectName(QStringLiteral("scanStep"));
    for (QWidget* step : std::as_const(m_steps))
        column->addWidget(step);
    // The stretch takes any extra height, so the note sits at the bottom when the card is taller
    // than its steps.
    column->addStretch(1);
    column->addWidget(new InfoNote(
        QStringLiteral("info"),
        L10n::tr("Nothing needs to be installed on the phone. The audio comes straight to your computer."), 14, true));
}

void PhoneStepsCard::setScanShown(bool shown)
{
    m_steps.constFirst()->setVisible(shown);
    int number = 0;
    for (QWidget* step : std::as_const(m_steps)) {
        // isHidden is used rather than isVisible, because isVisible stays false until the card
        // itself is on screen. Hiding the scan step turns steps 2 and 3 into 1 and 2, and showing
        // it again restores 1, 2, 3. The cast relies on every entry in m_steps being a Step built
        // in the constructor.
        if (!step->isHidden())
            static_cast<Step*>(step)->badge()->setNumber(++number);
    }
}
