/*
 * Checks the display-only design components against exact size hints, layout rectangles and
 * sampled pixel colours. Each `_data` slot gives one row per tone or size with the numbers and
 * colour tokens it expects. The matching slot fetches the row and builds the widget. It compares
 * `sizeHint` or `heightForWidth` with sums of the component's padding and line heights. It then
 * grabs the widget with `ControlPixels`' `grab` and compares chosen pixels with `over()` of the
 * expected token. `initTestCase` must run first so text widths measured here match the widgets'
 * own.
 */
#include "design/Icon.h"
#include "design/Onest.h"
#include "design/Palette.h"
#include "design/ToneColors.h"
#include "design/components/Avatar.h"
#include "design/components/Badge.h"
#include "design/components/Chip.h"
#include "design/components/EmptyStateView.h"
#include "design/components/IconTile.h"
#include "design/components/InfoNote.h"
#include "design/components/Keycap.h"
#include "design/components/Overline.h"
#include "design/components/ToastView.h"

#include "ControlPixels.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace ControlPixels;

// Lets the tone enums be stored in `QTest` data columns and read back with `QFETCH`.
Q_DECLARE_METATYPE(BadgeTone)
Q_DECLARE_METATYPE(ToastTone)
Q_DECLARE_METATYPE(Tone)

namespace {

// Long enough to wrap at the narrow widths used below yet one line at 2000 points; shared by the
// badge, toast, empty-state and info-note tests.
const QString longText = QStringLiteral(
    "The recording was kept in History so that you can transcribe it again once the connection is back.");

} // namespace

class TestDisplayControls final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registers the Onest faces before any slot measures text, so the `QFontMetricsF` widths
    // computed here use the same fonts as the widgets.
    void initTestCase() { Onest::registerFaces(); }

    void avatarInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Rows pin the initials rule: the first letter of at most the first two space-separated
        // words, upper-cased, with runs and ends of spaces ignored.
        QTest::newRow("two words") << "alpha beta" << "AB";
        QTest::newRow("one word") << "alpha" << "A";
        QTest::newRow("three words") << "alpha beta gamma" << "AB";
        QTest::newRow("runs of spaces") << "  alpha   beta  " << "AB";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only spaces") << "   " << "";
        // A tab is not a separator, so the whole string counts as one word.
        QTest::newRow("tabs do not separate") << "alpha\tbeta" << "A";
        QTest::newRow("digits and signs unchanged") << "3d +plus" << "3+";
        // The `e` with its combining acute upper-cases to `E` and keeps its accent, so two
        // initials take three code units.
        QTest::newRow("combining mark stays whole") << QStringLiteral("e\u0301mile zola") << QStringLiteral("E\u0301Z");
    }

    void avatarInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(Avatar::initials(name), initials);
    }

    void badgeMetricsAndColours_data()
    {
        QTest::addColumn<BadgeTone>("tone");
        QTest::addColumn<bool>("small");
        QTest::addColumn<int>("height");
        QTest::addColumn<ColorToken>("ink");
        QTest::addColumn<ColorToken>("fill");
        QTest::addColumn<ColorToken>("border");
        using namespace Palette;
        // Regular badges are 24 high and small ones 20; each tone has its own ink, fill and border
        // tokens, and Neutral uses body text on the sunken surface.
        QTest::newRow("success") << BadgeTone::Success << false << 24 << positive << positiveBg << positiveBorder;
        QTest::newRow("danger small") << BadgeTone::Danger << true << 20 << negative << negativeBg << negativeBorder;
        QTest::newRow("warning") << BadgeTone::Warning << false << 24 << warning << warningBg << warningBorder;
        QTest::newRow("info") << BadgeTone::Info << false << 24 << info << infoBg << infoBorder;
        QTest::newRow("neutral small") << BadgeTone::Neutral << true << 20 << textBody << surfaceSunken << borderDefault;
    }

    void badgeMetricsAndColours()
    {
        QFETCH(BadgeTone, tone);
        QFETCH(bool, small);
        QFETCH(int, height);
        QFETCH(ColorToken, ink);
        QFETCH(ColorToken, fill);
        QFETCH(ColorToken, border);
        Badge badge(QStringLiteral("Connected"), tone, small, true);
        // Horizontal padding on each side: 8 for small badges, 10 for regular ones.
        const int padding = small ? 8 : 10;
        const qreal caption = std::ceil(
            QFontMetricsF(Onest::font(small ? 11 : 12, QFont::Medium)).horizontalAdvance(badge.text()));
        // The width is the caption advance rounded up, plus 6 + 6, plus padding on both sides. For
        // example, a regular badge whose caption measures 62.3 is 63 + 12 + 20 = 95 wide.
        QCOMPARE(badge.sizeHint(), QSize(int(caption) + 6 + 6 + 2 * padding, height));
        const QImage image = grab(badge);
        // Column 0 is the border and column 3 lies inside the fill, both sampled on the vertical
        // centre line.
        QCOMPARE_COLOR(image.pixelColor(0, height / 2), over(border.color()));
        QCOMPARE_COLOR(image.pixelColor(3, height / 2), over(fill.color()));
        // The dot takes the caption colour.
        QCOMPARE_COLOR(image.pixelColor(padding + 3, height / 2), over(ink.color()));
    }

    void longBadgeKeepsItsHeight()
    {
        Badge badge(longText);
        // Squeezed narrower than its caption; both height hints must stay 24 instead of growing to
        // wrap the text.
        badge.resize(120, 24);
        QCOMPARE(badge.sizeHint().height(), 24);
        QCOMPARE(badge.minimumSizeHint().height(), 24);
    }

    void iconTileFollowsItsSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("icon");
        QTest::addColumn<qreal>("radius");
        // The icon is half the side and the radius is side × 0.3 rounded: 28 → 8.4 → 8, 32 → 9.6 →
        // 10, 36 → 10.8 → 11, 40 → 12.
        QTest::newRow("28") << 28 << 14.0 << 8.0;
        QTest::newRow("32") << 32 << 16.0 << 10.0;
        QTest::newRow("36") << 36 << 18.0 << 11.0;
        QTest::newRow("40") << 40 << 20.0 << 12.0;
    }

    void iconTileFollowsItsSize()
    {
        QFETCH(int, size);
        QFETCH(qreal, icon);
        QFETCH(qreal, radius);
        IconTile tile(QStringLiteral("mic"), Tone::green, size);
        QCOMPARE(tile.sizeHint(), QSize(size, size));
        QCOMPARE(tile.tileStyle().iconSize, icon);
        QCOMPARE(tile.tileStyle().radius, radius);

        // An explicit icon size stays put when the tile grows.
        tile.setIconSize(15.0);
        // The radius is still derived from the new side, for example 28 + 20 = 48 gives
        // round(14.4) = 14.
        tile.setTileSize(size + 20);
        QCOMPARE(tile.tileStyle().iconSize, 15.0);
        QCOMPARE(tile.tileStyle().radius, std::round((size + 20) * 0.3));
    }

    void iconTilePaintsToneColours_data()
    {
        QTest::addColumn<Tone>("tone");
        QTest::newRow("blue") << Tone::blue;
        QTest::newRow("neutral") << Tone::neutral;
        QTest::newRow("white: brand mark on card") << Tone::white;
        QTest::newRow("brand: white mark on brand") << Tone::brand;
    }

    void iconTilePaintsToneColours()
    {
        QFETCH(Tone, tone);
        // The check mark lies in the middle of the tile, away from its edges.
        IconTile tile(QStringLiteral("check"), tone, 40);
        const QImage image = grab(tile);
        QCOMPARE_COLOR(image.pixelColor(0, 0), background); // rounded corner
        // (20, 5) lies on the straight part of the top edge, clear of both the corner curve and
        // the glyph.
        QCOMPARE_COLOR(image.pixelColor(20, 5), over(ToneColors::background(tone).color()));
        bool inked = false;
        // Scans the central 20 × 20 square for any pixel within 24 of the foreground colour, since
        // antialiased strokes rarely hit the exact value.
        for (int x = 10; x < 30 && !inked; ++x)
            for (int y = 10; y < 30 && !inked; ++y)
                inked = near(image.pixelColor(x, y), over(ToneColors::foreground(tone).color()), 24);
        QVERIFY(inked);

        // Radius 0 is a sharp square; an unknown icon leaves the plain tile.
        tile.setRadius(0.0);
        tile.setIcon(QStringLiteral("no-such-icon"));
        const QImage sharp = grab(tile);
        // With radius 0 and no glyph, the corners and the centre all show the tile colour.
        for (const QPoint p : {QPoint(0, 0), QPoint(39, 39), QPoint(20, 20)})
            QCOMPARE_COLOR(sharp.pixelColor(p), over(ToneColors::background(tone).color()));
    }

    void chipLooks()
    {
        Chip chip(QStringLiteral("English"));
        const qreal caption = std::ceil(QFontMetricsF(Onest::font(14, QFont::Medium)).horizontalAdvance(chip.text()));
        // The chip is 36 high and 30 points wider than its caption; adding an icon widens it by 16
        // + 6 = 22.
        QCOMPARE(chip.sizeHint(), QSize(int(caption) + 30, 36));
        chip.setIcon(QStringLiteral("globe"));
        QCOMPARE(chip.sizeHint(), QSize(int(caption) + 30 + 16 + 6, 36));

        // The straight top edge: the round ends blend the outline with what is behind.
        const QPoint edge(chip.sizeHint().width() / 2, 0);
        // The resting outline is `borderStrong`, and hovering switches it to `textSecondary`.
        QCOMPARE_COLOR(grab(chip).pixelColor(edge), over(Palette::borderStrong.color()));
        hover(chip, true);
        QCOMPARE_COLOR(grab(chip).pixelColor(edge), over(Palette::textSecondary.color()));
        // Selected looks the same hovered or not.
        chip.setSelected(true);
        const QImage hot = grab(chip);
        hover(chip, false);
        const QImage cold = grab(chip);
        // Once selected, both the edge column and a point 8 in show the brand colour.
        QCOMPARE_COLOR(hot.pixelColor(0, 18), over(Palette::brand.color()));
        QCOMPARE_COLOR(hot.pixelColor(8, 18), over(Palette::brand.color()));
        // Whole-image equality shows hover changes nothing while the chip is selected.
        QCOMPARE(hot, cold);
    }

    void chipClickLeavesSelectionToTheOwner()
    {
        Chip chip(QStringLiteral("Deutsch"));
        QSignalSpy clicked(&chip, &Chip::clicked);
        QTest::mouseClick(&chip, Qt::LeftButton);
        // The click is reported, but the selection is left unchanged; the chip's owner must call
        // `setSelected` itself.
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!chip.isSelected());
    }

    void keycaps_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QSize>("face");
        QTest::addColumn<ColorToken>("fill");
        QTest::addColumn<ColorToken>("outline");
        // Large keys have a 44 × 34 face and normal keys 32 × 30; active keys take the brand-soft
        // fill with a `blue300` outline.
        QTest::newRow("large active") << true << true << QSize(44, 34) << Palette::surfaceBrandSoft << Palette::blue300;
        QTest::newRow("normal inactive") << false << false << QSize(32, 30) << Palette::surfaceCard << Palette::borderDefault;
    }

    void keycaps()
    {
        QFETCH(bool, large);
        QFETCH(bool, active);
        QFETCH(QSize, face);
        QFETCH(ColorToken, fill);
        QFETCH(ColorToken, outline);
        Keycap key(QStringLiteral("V"), large, active);
        // The hint is two points taller than the face, for the lower edge drawn beneath it.
        QCOMPARE(key.sizeHint(), face + QSize(0, 2));
        const QImage image = grab(key);
        // Column 0 is the outline and column 4 the fill, both at the face's mid-height.
        QCOMPARE_COLOR(image.pixelColor(0, face.height() / 2), over(outline.color()));
        QCOMPARE_COLOR(image.pixelColor(4, face.height() / 2), over(fill.color()));
        // The 2-point lower edge below the face.
        QCOMPARE_COLOR(image.pixelColor(face.width() / 2, face.height() + 1), over(Palette::borderDefault.color()));

        // A long label widens the key; the height stays.
        key.setLabel(QStringLiteral("Right Alt"));
        QVERIFY(key.sizeHint().width() > face.width());
        QCOMPARE(key.sizeHint().height(), face.height() + 2);
    }

    void toastTones_data()
    {
        QTest::addColumn<ToastTone>("tone");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<ColorToken>("colour");
        // Only the icon name and its colour vary by tone; the title and detail colours are the
        // same in every row.
        QTest::newRow("success") << ToastTone::success << "circle-check" << Palette::positive;
        QTest::newRow("danger") << ToastTone::danger << "circle-alert" << Palette::negative;
        QTest::newRow("warning") << ToastTone::warning << "triangle-alert" << Palette::warning;
        QTest::newRow("info") << ToastTone::info << "info" << Palette::info;
    }

    void toastTones()
    {
        QFETCH(ToastTone, tone);
        QFETCH(QString, icon);
        QFETCH(ColorToken, colour);
        const ToastStyle style = ToastStyle::of(tone);
        QCOMPARE(style.icon, icon);
        // The icon name must exist in the icon set, so a glyph missing from it fails here.
        QVERIFY(Icon::names().contains(icon));
        QCOMPARE(style.iconColor, colour);
        QCOMPARE(style.titleColor, Palette::textPrimary);
        QCOMPARE(style.detailColor, Palette::textSecondary);
    }

    void toastWrapsInsteadOfWidening()
    {
        ToastView titleOnly(QStringLiteral("Copied"), QString(), ToastTone::success);
        ToastView withDetail(QStringLiteral("Copied"), QStringLiteral("The text is on the clipboard."), ToastTone::success);
        // The `Lg` shadow's top and bottom margins are part of the toast's height.
        const QMargins shadow = Shadow::margins(Elevation::Lg);
        const int room = shadow.top() + shadow.bottom();
        // Title only: padding, one 20-point line, padding; no gap below.
        QCOMPARE(titleOnly.heightForWidth(400), 15 + 20 + 15 + room);
        // The detail adds a 2-point gap and an 18-point line: 15 + 20 + 2 + 18 + 15 = 70, plus the
        // shadow.
        QCOMPARE(withDetail.heightForWidth(400), 15 + 20 + 2 + 18 + 15 + room);

        ToastView wordy(longText, QString(), ToastTone::info);
        // At 300 wide the long title wraps to at least three lines, while at 2000 it fits one
        // again, so extra text adds height rather than width.
        QVERIFY(wordy.heightForWidth(300) >= 15 + 3 * 20 + 15 + room);
        QCOMPARE(wordy.heightForWidth(2000), 15 + 20 + 15 + room);
    }

    void emptyStateKeepsItsDetailNarrow()
    {
        EmptyStateView bare(QStringLiteral("history"), QStringLiteral("No dictations yet"));
        EmptyStateView full(QStringLiteral("history"), QStringLiteral("No dictations yet"), longText);
        // Padding 40, tile 48, 8 below it, spacing 6, title 24, padding 40.
        QCOMPARE(bare.heightForWidth(800), 40 + 48 + 8 + 6 + 24 + 40);
        // Resized to its own height at 800 wide so that `detailRect` and `tileRect` reflect that
        // layout.
        full.resize(800, full.heightForWidth(800));
        const QRectF detail = full.detailRect();
        // The detail is capped at 320 wide and centred, spanning 240 to 560.
        QCOMPARE(detail.width(), 320.0);
        QCOMPARE(detail.center().x(), 400.0);
        // The long text wraps to at least two 20-point lines within the 320 cap.
        QVERIFY(detail.height() >= 2 * 20);
        // The tile is centred horizontally at (800 − 48) / 2 = 376, below the 40-point top
        // padding.
        QCOMPARE(full.tileRect(), QRectF(376, 40, 48, 48));
    }

    void emptyStateWithUnknownIconStillDrawsItsTile()
    {
        EmptyStateView view(QStringLiteral("no-such-icon"), QStringLiteral("Nothing"));
        view.resize(view.sizeHint());
        const QRectF tile = view.tileRect();
        const QImage image = grab(view);
        // With no glyph for an unknown name, the tile's centre shows the plain soft-brand fill.
        QCOMPARE_COLOR(image.pixelColor(tile.center().toPoint()), over(Palette::surfaceBrandSoft.color()));
    }

    void infoNoteGrowsInHeight()
    {
        InfoNote note(QStringLiteral("info"), longText, 16, false);
        InfoNote compact(QStringLiteral("info"), QStringLiteral("Short."), 16, true);
        // The compact note uses 12-point vertical padding and the regular note 14, each around a
        // 19-point line: 43 against 47.
        QCOMPARE(compact.heightForWidth(600), 12 + 19 + 12);
        // Wrapping at 260 wide must add height compared with a single line at 2000.
        QVERIFY(note.heightForWidth(260) > note.heightForWidth(2000));
        QCOMPARE(note.heightForWidth(2000), 14 + 19 + 14);
    }

    void overlineIsUpperCase()
    {
        Overline overline(QStringLiteral("Interface language"));
        // `shownText` upper-cases the caption; the line height is 16 and the letter spacing 0.66.
        QCOMPARE(overline.shownText(), QStringLiteral("INTERFACE LANGUAGE"));
        QCOMPARE(overline.sizeHint().height(), 16);
        QCOMPARE(Overline::type().letterSpacing(), 0.66);
    }
};

QTEST_MAIN(TestDisplayControls)
#include "TestDisplayControls.moc"
