/*
 * Turns a style's size, weight, tracking and optional line height into a font and a line box, then
 * measures, splits and paints plain text with them. measure(), lines() and draw() all go through
 * breakLines(), so they agree on where lines break. breakLines() wraps each paragraph with
 * QTextLayout, or keeps the text on one line when the style's set line height is below the face's
 * own. draw() then keeps only the lines that fit the rect's height and centres each glyph box in a
 * box of lineHeight().
 */
#include "design/TypeModifier.h"

#include "design/Onest.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// The lines in order, and the widest of them in pixels.
struct Laid {
    QStringList lines;
    qreal width = 0;
};

// Breaks text into lines that fit width, honouring its own line breaks.
Laid breakLines(const QFont& font, const QString& text, qreal width, bool single)
{
    Laid laid;
    const QFontMetricsF metrics(font);
    // In single mode newlines become spaces, so the whole text is one line; otherwise each '\n'
    // starts a paragraph, so "a\n\nb" gives three, the middle one empty.
    const QStringList paragraphs = single ? QStringList{QString(text).replace(u'\n', u' ')} : text.split(u'\n');
    for (const QString& paragraph : paragraphs) {
        // A width of zero or less means unbounded: each paragraph stays one line, however long.
        if (single || width <= 0) {
            laid.lines << paragraph;
            laid.width = std::max(laid.width, metrics.horizontalAdvance(paragraph));
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Breaks at word boundaries, and inside a word only when that word alone is wider than
        // width.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // trimmed() drops the spaces a break leaves at the edges of a line.
            laid.lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            laid.width = std::max(laid.width, line.naturalTextWidth());
            any = true;
        }
        layout.endLayout();
        // A paragraph that produced no line still takes one empty line, so blank lines keep their
        // height.
        if (!any)
            laid.lines << QString();
    }
    return laid;
}

} // namespace

QFont TypeModifier::font() const
{
    QFont result = Onest::font(size, weight, tabular);
    // Spacing is set only for nonzero tracking; e.g. size 13 at tracking 0.02 gives 0.26 px
    // between letters.
    if (tracking != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing());
    return result;
}

qreal TypeModifier::naturalLineHeight() const
{
    return Onest::naturalLineHeight(size, weight);
}

qreal TypeModifier::lineHeight() const
{
    return line.value_or(naturalLineHeight());
}

bool TypeModifier::singleLine() const
{
    // A set line height below the natural one forces one line; an equal or taller one, or none,
    // allows wrapping.
    return naturalLineHeight() > lineHeight();
}

QSizeF TypeModifier::measure(const QString& text, qreal width) const
{
    const Laid laid = breakLines(font(), text, width, singleLine());
    // The reported width never exceeds a positive width, even for an unbroken single line, and
    // ceil rounds it up: 99.3 becomes 100.
    const qreal w = width > 0 ? std::min(width, laid.width) : laid.width;
    // Height is line count times line height, e.g. 3 lines at 20 give 60.
    return QSizeF(std::ceil(w), lineHeight() * laid.lines.size());
}

QStringList TypeModifier::lines(const QString& text, qreal width) const
{
    return breakLines(font(), text, width, singleLine()).lines;
}

void TypeModifier::draw(QPainter& painter, const QRectF& rect, const QString& text, const ColorToken& color,
                        Qt::Alignment alignment, bool wrap) const
{
    const QFont f = font();
    const QFontMetricsF metrics(f);
    // Without wrap the text is laid out as in single-line mode.
    const Laid laid = breakLines(f, text, rect.width(), singleLine() || !wrap);
    const qreal step = lineHeight();
    // How many line boxes the rect's height holds, at least one: 50 / 20 gives 2. The epsilon lets
    // 60 / 20 count 3 even if the division lands just below 3.
    const int fit = std::max(1, int(std::floor(rect.height() / step + 1e-6)));
    const int count = std::min<int>(laid.lines.size(), fit);
    // Centres the kept lines; with one line taller than the rect the block starts above its top.
    qreal y = rect.top() + (rect.height() - step * count) / 2;
    painter.save();
    painter.setFont(f);
    painter.setPen(color.color());
    for (int i = 0; i < count; ++i) {
        QString lineText = laid.lines.at(i);
        // When lines were cut, the last kept line ends in " …", then eliding keeps it within the
        // rect's width.
        if (i == count - 1 && count < laid.lines.size())
            lineText += QStringLiteral(" \u2026");
        lineText = metrics.elidedText(lineText, Qt::ElideRight, rect.width());
        const QRectF box(rect.left(), y, rect.width(), step);
        // Centre the glyph box (ascent + descent) in the line box.
        const qreal baseline = box.top() + (step - metrics.height()) / 2 + metrics.ascent();
        qreal x = box.left();
        const qreal advance = metrics.horizontalAdvance(lineText);
        // Centring wins over right alignment; any other alignment draws from the left edge.
        if (alignment & Qt::AlignHCenter)
            x += (box.width() - advance) / 2;
        else if (alignment & Qt::AlignRight)
            x += box.width() - advance;
        painter.drawText(QPointF(x, baseline), lineText);
        y += step;
    }
    // Restoring keeps this font and pen from leaking into the caller's painting.
    painter.restore();
}
