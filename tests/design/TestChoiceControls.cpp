/*
 * Qt Test cases for the switch, switch row, segmented control and select. Each test builds a
 * control, drives it with simulated clicks or keys, and checks signal counts, geometry and pixel
 * colours through the ControlPixels helpers (grab, over, near, hover). The select tests reach the
 * popup through openMenu and read its QMenu actions, with checkedTexts collecting the ticked
 * labels. Theme::instance() is shared by every test, so the one test that switches to dark mode
 * sets Light again before it ends.
 */
#include "design/Onest.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "design/components/PopupMenu.h"
#include "design/components/SSegmented.h"
#include "design/components/SSelect.h"
#include "design/components/SSwitch.h"
#include "design/components/SwitchRow.h"

#include "ControlPixels.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace ControlPixels;

// Lets ControlSize be a QTest data column, as in selectHeights_data.
Q_DECLARE_METATYPE(ControlSize)

namespace {

// Three string-valued options whose order the tests rely on: index 1 is "dark" (segmentRect(1),
// actions().at(1)) and index 2 is "auto" (actions().at(2)).
ChoiceOptions themes()
{
    return {{QStringLiteral("light"), QStringLiteral("Light")},
            {QStringLiteral("dark"), QStringLiteral("Dark")},
            {QStringLiteral("auto"), QStringLiteral("Auto")}};
}

// Clicking the select opens its menu. Any menu not named "selectMenu" gives nullptr, so the
// caller's QVERIFY(menu) fails instead of checking some other menu.
QMenu* openMenu(SSelect& select)
{
    QTest::mouseClick(&select, Qt::LeftButton);
    QMenu* menu = select.menu();
    return menu && menu->objectName() == QStringLiteral("selectMenu") ? menu : nullptr;
}

// Collects the texts of the ticked actions in menu order, so two matching options give two
// entries.
QStringList checkedTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isChecked())
            texts << action->text();
    }
    return texts;
}

} // namespace

class TestChoiceControls final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Onest::registerFaces(); }

    void switchFlipsOncePerClick()
    {
        SSwitch control;
        QSignalSpy toggled(&control, &SSwitch::toggled);
        // Unchecked, the knob covers the left end (x 2 to 22), so x 12 is white knob and x 36 is
        // the bare neutral track.
        QCOMPARE(control.sizeHint(), QSize(40, 24));
        QCOMPARE_COLOR(grab(control).pixelColor(12, 12), over(Palette::white.color()));
        QCOMPARE_COLOR(grab(control).pixelColor(36, 12), over(Palette::neutral300.color()));

        QTest::mouseClick(&control, Qt::LeftButton);
        QVERIFY(control.isChecked());
        QCOMPARE(toggled.count(), 1);
        // Knob at the right end, 2 points from the edge; the track is brand.
        QCOMPARE(control.knobRect(), QRectF(18, 2, 20, 20));
        // With the knob moved to x 18, x 4 is uncovered track, now brand.
        QCOMPARE_COLOR(grab(control).pixelColor(4, 12), over(Palette::brand.color()));

        QTest::mouseClick(&control, Qt::LeftButton);
        QVERIFY(!control.isChecked());
        QCOMPARE(control.knobRect(), QRectF(2, 2, 20, 20));
        QCOMPARE(toggled.count(), 2);
    }

    void switchSetElsewhereMovesAndSignalsOnlyChanges()
    {
        SSwitch control;
        QSignalSpy toggled(&control, &SSwitch::toggled);
        // The switch is already unchecked, so setting false again must emit nothing.
        control.setChecked(false);
        QCOMPARE(toggled.count(), 0);
        control.setChecked(true);
        QCOMPARE(toggled.count(), 1);
        // Checked right after setChecked returns, with no events processed, so the knob must
        // already sit at the end.
        QCOMPARE(control.knobPosition(), 1.0);
    }

    void switchRowKeepsTheSwitchAtTheRightEnd_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("height");
        // With no description the row is as tall as the 24-point switch.
        QTest::newRow("title only: the switch sets the height") << QString() << 24;
        QTest::newRow("title and description") << QStringLiteral("Plays a sound when recording starts.") << 38;
    }

    void switchRowKeepsTheSwitchAtTheRightEnd()
    {
        QFETCH(QString, description);
        QFETCH(int, height);
        SwitchRow row(QStringLiteral("Sounds"), description);
        QSignalSpy toggled(&row, &SwitchRow::toggled);
        QCOMPARE(row.heightForWidth(500), height);
        row.resize(500, height);
        row.show();
        // The switch sits at 500 - 40 = 460, centred vertically: (24 - 24) / 2 = 0 for the title
        // row, (38 - 24) / 2 = 7 with a description.
        QCOMPARE(row.switchControl()->geometry(), QRect(460, (height - 24) / 2, 40, 24));
        // Clicking the text does nothing; the switch toggles.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, height / 2));
        QCOMPARE(toggled.count(), 0);
        QTest::mouseClick(row.switchControl(), Qt::LeftButton);
        QCOMPARE(toggled.count(), 1);
        QVERIFY(row.isChecked());
    }

    void segmentedWritesTheClickedValue()
    {
        SSegmented control(themes(), QStringLiteral("light"));
        QSignalSpy changed(&control, &SSegmented::selectionChanged);
        QSignalSpy activated(&control, &SSegmented::activated);
        // The centre of segment 1 is the "dark" option, so one click both changes the selection
        // and activates.
        QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(1).center().toPoint());
        QCOMPARE(control.selection(), QVariant(QStringLiteral("dark")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(activated.count(), 1);
        // The chosen segment again: written again, but nothing changed.
        QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(1).center().toPoint());
        QCOMPARE(activated.count(), 2);
        QCOMPARE(changed.count(), 1);
        // Between segments is no segment.
        const QRectF gap = control.segmentRect(1);
        // Two points past segment 1's right edge lies in the gap before segment 2, so no
        // activation is counted.
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(int(gap.right()) + 2, int(gap.center().y())));
        QCOMPARE(activated.count(), 2);
    }

    void segmentedRaisesOnlyChosenSegments_data()
    {
        QTest::addColumn<ChoiceOptions>("options");
        QTest::addColumn<QVariant>("selection");
        QTest::addColumn<QList<bool>>("raised");
        QTest::newRow("one chosen") << themes() << QVariant(QStringLiteral("auto")) << QList<bool>{false, false, true};
        QTest::newRow("none matches") << themes() << QVariant(QStringLiteral("sepia")) << QList<bool>{false, false, false};
        // Values 1 appear twice; a selection of 1 must raise both segments that carry it, not just
        // the first.
        QTest::newRow("equal values both on")
            << ChoiceOptions{{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}, {1, QStringLiteral("Uno")}}
            << QVariant(1) << QList<bool>{true, false, true};
    }

    void segmentedRaisesOnlyChosenSegments()
    {
        QFETCH(ChoiceOptions, options);
        QFETCH(QVariant, selection);
        QFETCH(QList<bool>, raised);
        SSegmented control(options, selection);
        const QImage image = grab(control);
        for (int i = 0; i < raised.size(); ++i) {
            // The segment's left padding shows the card or the sunken track.
            const QRectF segment = control.segmentRect(i);
            // Four points in from the segment's left edge, at mid-height, lies in the padding
            // before its label.
            const QColor pixel = image.pixelColor(int(segment.left()) + 4, int(segment.center().y()));
            const QColor expected = raised.at(i) ? Palette::surfaceCard.color() : Palette::surfaceSunken.color();
            QVERIFY2(near(pixel, over(expected)), qPrintable(QStringLiteral("segment %1").arg(i)));
        }
    }

    void segmentedWithoutOptionsIsTheEmptyTrack()
    {
        SSegmented control;
        QCOMPARE(control.sizeHint(), QSize(10, 38));
    }

    void selectHeights_data()
    {
        QTest::addColumn<ControlSize>("size");
        QTest::addColumn<int>("height");
        QTest::newRow("sm") << ControlSize::Sm << 32;
        QTest::newRow("md") << ControlSize::Md << 40;
        QTest::newRow("lg") << ControlSize::Lg << 48;
    }

    void selectHeights()
    {
        QFETCH(ControlSize, size);
        QFETCH(int, height);
        SSelect select(themes(), QStringLiteral("dark"), size);
        // The box and 3 above and below for its shadow; the box reaches
        // the sides.
        QCOMPARE(select.sizeHint().height(), height + 6);
        // Hover changes only the border.
        const QImage before = grab(select);
        hover(select, true);
        const QImage after = grab(select);
        // The box starts 3 points down, below the shadow room, so for md the middle row is 3 + 40
        // / 2 = 23.
        const int middle = 3 + height / 2;
        QCOMPARE_COLOR(before.pixelColor(0, middle), over(Palette::borderStrong.color()));
        QCOMPARE_COLOR(after.pixelColor(0, middle), over(Palette::textSecondary.color()));
        // Column 9 is inside the field's fill, which must not change on hover.
        QCOMPARE(before.pixelColor(9, middle), after.pixelColor(9, middle));
    }

    void selectPicksFromItsMenu()
    {
        SSelect select(themes(), QStringLiteral("light"));
        select.resize(240, 40);
        select.show();
        QCOMPARE(select.label(), QStringLiteral("Light"));
        QSignalSpy changed(&select, &SSelect::selectionChanged);
        QSignalSpy activated(&select, &SSelect::activated);

        QMenu* menu = openMenu(select);
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(checkedTexts(menu), QStringList{QStringLiteral("Light")});
        // The ticked item lies over the field, its bottom 4 points above the
        // field's bottom edge; the menu covers the field's whole width, edge
        // to edge.
        QAction* ticked = menu->actions().at(0);
        // actionGeometry is in menu coordinates; adding the menu's top-left makes it global, like
        // corner. QRect::bottom() is top + height - 1, hence the + 1.
        const QRect item = menu->actionGeometry(ticked).translated(menu->geometry().topLeft());
        const QRectF field = select.fieldRect();
        const QPoint corner = select.mapToGlobal(QPoint(int(field.left()), int(field.bottom()) - 4));
        QCOMPARE(item.bottom() + 1, corner.y());
        QCOMPARE(menu->x(), corner.x());
        QVERIFY(menu->width() >= field.width());
        // The ticked item starts active, so arrow keys move from the current choice.
        QCOMPARE(menu->activeAction(), ticked);

        // Triggering "auto" changes the selection from "light", so both signals fire once.
        menu->actions().at(2)->trigger();
        QCOMPARE(select.selection(), QVariant(QStringLiteral("auto")));
        QCOMPARE(select.label(), QStringLiteral("Auto"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(activated.count(), 1);

        // Picking the chosen option writes it again without a change.
        menu = openMenu(select);
        QCOMPARE(checkedTexts(menu), QStringList{QStringLiteral("Auto")});
        menu->actions().at(2)->trigger();
        QCOMPARE(activated.count(), 2);
        QCOMPARE(changed.count(), 1);
    }

    void selectMenuIsDrawnInTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void selectMenuIsDrawnInTheTheme()
    {
        QFETCH(bool, dark);
        Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        SSelect select({{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}, {3, QStringLiteral("Three")}}, 2);
        select.resize(240, 40);
        select.show();
        QMenu* menu = openMenu(select);
        QVERIFY(menu);
        // The menu uses the Onest face at 14 pixels, like the field's text.
        QCOMPARE(menu->font().family(), Onest::font(14, QFont::Normal).family());
        QCOMPARE(menu->font().pixelSize(), 14);
        // Nothing under the pointer: no item is drawn hovered.
        menu->setActiveAction(nullptr);
        // Converted to ARGB32 and read through at(), which scales logical points by
        // devicePixelRatio so the checks hold on high-DPI screens.
        const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const qreal ratio = image.devicePixelRatio();
        auto at = [&](qreal x, qreal y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
        // Colours are compared by name() so only RGB counts. Half a point in from the left edge is
        // the border; 2.5 points down in the middle is the card fill.
        QCOMPARE(at(menu->width() / 2.0, 2.5).name(), Palette::surfaceCard.color().name());
        QCOMPARE(at(0.5, menu->height() / 2.0).name(), Palette::borderStrong.color().name());

        // A tick in front of the chosen item alone; no box in front of the others.
        const PopupMenu::Metrics& m = PopupMenu::metrics;
        // Scans each item at half-point steps from its left edge to 2 points before the text
        // starts and counts pixels that differ from the card fill. Only item 1, value 2 and the
        // selection, may show a tick.
        for (int i = 0; i < 3; ++i) {
            const QRect item = menu->actionGeometry(menu->actions().at(i));
            int ink = 0;
            for (qreal y = item.top(); y < item.bottom(); y += 0.5)
                for (qreal x = item.left(); x < item.left() + m.textX - 2; x += 0.5)
                    ink += at(x, y) != Palette::surfaceCard.color();
            QVERIFY2((ink > 0) == (i == 1), qPrintable(QStringLiteral("item %1: %2 marked pixels").arg(i).arg(ink)));
        }
        menu->close();
        // Restores Light so later tests start from the default theme.
        Theme::instance().setMode(Theme::Mode::Light);
    }

    void selectMenuByKeyboard()
    {
        SSelect select(themes(), QStringLiteral("light"));
        select.resize(240, 40);
        select.show();
        QSignalSpy activated(&select, &SSelect::activated);

        // Escape closes the menu and changes nothing.
        QMenu* menu = openMenu(select);
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!menu->isVisible());
        QCOMPARE(select.selection(), QVariant(QStringLiteral("light")));
        QCOMPARE(activated.count(), 0);

        // The keys start from the chosen item.
        menu = openMenu(select);
        // The chosen "light" is active, so Down moves to "dark" and Return picks it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(select.selection(), QVariant(QStringLiteral("dark")));
        QCOMPARE(activated.count(), 1);
    }

    void selectEdgeCases()
    {
        // No options: an empty field and an empty menu; nothing changes.
        SSelect empty({}, QStringLiteral("x"));
        empty.show();
        QVERIFY(empty.label().isEmpty());
        QMenu* menu = openMenu(empty);
        QVERIFY(menu);
        QVERIFY(menu->actions().isEmpty());

        // Equal values are both ticked; labels, "&" included, show as given.
        SSelect twins({{1, QStringLiteral("Tom & Jerry")}, {2, QStringLiteral("Two")}, {1, QStringLiteral("Again")}}, 1);
        twins.show();
        menu = openMenu(twins);
        // The menu text doubles the ampersand so it shows literally rather than as a shortcut
        // mark, while the select's own label keeps the single "&".
        QCOMPARE(checkedTexts(menu), (QStringList{QStringLiteral("Tom && Jerry"), QStringLiteral("Again")}));
        QCOMPARE(twins.label(), QStringLiteral("Tom & Jerry"));
        menu->close();

        // New options are used by the next opening, for items and picks.
        twins.setOptions(themes());
        // The old selection 1 matches none of the new string values, so the label is empty and
        // nothing is ticked until a pick; action 1 of the new list is "dark".
        QVERIFY(twins.label().isEmpty());
        menu = openMenu(twins);
        QVERIFY(checkedTexts(menu).isEmpty());
        menu->actions().at(1)->trigger();
        QCOMPARE(twins.selection(), QVariant(QStringLiteral("dark")));
    }
};

QTEST_MAIN(TestChoiceControls)
#include "TestChoiceControls.moc"
