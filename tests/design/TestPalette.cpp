/*
 * Checks the colour tokens, the theme that picks their light or dark value, and the behaviour
 * controls share through AbstractControl. Token tests resolve values for both themes directly,
 * while contrast and over compute guideline ratios so each foreground and background pair is
 * checked in light and dark alike. Swatch, a bare AbstractControl that fills itself with one token
 * and counts its paints, shows the repaint on a theme switch and the press, hover and focus state
 * of the base. cleanup returns the shared Theme::instance to Light after every test.
 */
#include "design/Animation.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "design/ToneColors.h"
#include "design/components/AbstractControl.h"
#include "design/components/Chip.h"
#include "design/components/SSwitch.h"
#include "design/components/PopupMenu.h"
#include "design/components/SButton.h"
#include "design/components/SInput.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// The smallest control: a fill of one token, repainted by the base.
class Swatch final : public AbstractControl {
public:
    // Resolved at each paint, so a theme switch changes what is drawn.
    ColorToken token = Palette::surfaceCard;
    // Lets a test wait for the repaint that a theme switch triggers.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), token.color());
    }
};

} // namespace

class TestPalette final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Theme::instance is shared by all tests, so the mode is reset after each one.
    void cleanup() { Theme::instance().setMode(Theme::Mode::Light); }
    void tokensResolve_data();
    void tokensResolve();
    void aliasesShareValues();
    void textOnTintsReads_data();
    void textOnTintsReads();
    void edgesAndTextStandOut_data();
    void edgesAndTextStandOut();
    void menuEdgeStandsOut();
    void tones_data();
    void tones();
    void themeSwitchRepaints();
    void changedFiresOncePerChange();
    void controlState();
    void animationSwitch();
};

// Expected colour names and alphas per theme; rows where light and dark agree confirm that those
// tokens do not vary with the theme.
void TestPalette::tokensResolve_data()
{
    QTest::addColumn<ColorToken>("token");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("dark");
    QTest::addColumn<float>("lightAlpha");
    QTest::addColumn<float>("darkAlpha");
    QTest::newRow("bgApp") << Palette::bgApp << "#f5f7fa" << "#0d1118" << 1.0f << 1.0f;
    QTest::newRow("textPrimary") << Palette::textPrimary << "#111522" << "#f1f3f7" << 1.0f << 1.0f;
    QTest::newRow("green600") << Palette::green600 << "#079455" << "#2fc47e" << 1.0f << 1.0f;
    QTest::newRow("borderFocus same in both") << Palette::borderFocus << "#3b74f6" << "#3b74f6" << 1.0f << 1.0f;
    QTest::newRow("surfaceOverlay alphas differ") << Palette::surfaceOverlay << "#111522" << "#000000" << 0.4f << 0.55f;
    QTest::newRow("ring is fixed") << Palette::ring << "#3b74f6" << "#3b74f6" << 0.9f << 0.9f;
    QTest::newRow("errorRing is fixed") << Palette::errorRing << "#f04438" << "#f04438" << 0.9f << 0.9f;
    QTest::newRow("logoBlue") << Palette::logoBlue << "#2563eb" << "#2563eb" << 1.0f << 1.0f;
}

void TestPalette::tokensResolve()
{
    QFETCH(ColorToken, token);
    QFETCH(QString, light);
    QFETCH(QString, dark);
    QFETCH(float, lightAlpha);
    QFETCH(float, darkAlpha);
    QCOMPARE(token.resolve(false).name(), light);
    QCOMPARE(token.resolve(true).name(), dark);
    // Alphas are compared on the 0 to 255 scale: 0.4 gives qRound(102) = 102, and 0.55 gives
    // qRound(140.25) = 140.
    QCOMPARE(token.resolve(false).alpha(), qRound(lightAlpha * 255));
    QCOMPARE(token.resolve(true).alpha(), qRound(darkAlpha * 255));
    // color() follows the theme in force.
    Theme::instance().setMode(Theme::Mode::Dark);
    // The theme is switched explicitly, since color() reads the one in force.
    QCOMPARE(token.color(), token.resolve(true));
    Theme::instance().setMode(Theme::Mode::Light);
    QCOMPARE(token.color(), token.resolve(false));
}

void TestPalette::aliasesShareValues()
{
    // These compare tokens, not resolved colours.
    QCOMPARE(Palette::brand, Palette::blue600);
    QCOMPARE(Palette::brandHover, Palette::blue700);
    QCOMPARE(Palette::brandPress, Palette::blue800);
}

// The contrast ratio of two colours as accessibility guidelines count it.
static double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: each channel is linearised (divided by 12.92 at or below 0.03928,
    // otherwise raised to the power 2.4), then weighted 0.2126, 0.7152 and 0.0722.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance goes on top, so argument order does not matter; white on black gives
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void TestPalette::textOnTintsReads_data()
{
    QTest::addColumn<ColorToken>("text");
    QTest::addColumn<ColorToken>("tint");
    QTest::newRow("phone step numbers") << Palette::green700 << Palette::green50;
    QTest::newRow("connected status on a card") << Palette::green700 << Palette::surfaceCard;
}

void TestPalette::textOnTintsReads()
{
    QFETCH(ColorToken, text);
    QFETCH(ColorToken, tint);
    // Each pair is checked in both themes, with both tokens resolved for the same theme.
    for (const bool dark : {false, true}) {
        const double ratio = contrast(text.resolve(dark), tint.resolve(dark));
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 in %2").arg(ratio).arg(dark ? "dark" : "light")));
    }
    // The light theme keeps its colours.
    QCOMPARE(Palette::green700.resolve(false).name(), QStringLiteral("#067647"));
}

// A colour with an opacity, as it shows over a background.
static QColor over(const QColor& colour, const QColor& background)
{
    // Blends per channel with straight alpha: an opaque colour comes out unchanged, and a colour
    // at alpha 0.4 contributes 40 % to the result and the background 60 %. The result is opaque.
    const qreal a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + background.redF() * (1 - a)),
                            float(colour.greenF() * a + background.greenF() * (1 - a)),
                            float(colour.blueF() * a + background.blueF() * (1 - a)));
}

// What must stand out from what it lies on, in both themes: 3:1 for what
// shows a control (focus rings, edges), 4.5:1 for text.
void TestPalette::edgesAndTextStandOut_data()
{
    QTest::addColumn<ColorToken>("mark");
    QTest::addColumn<ColorToken>("background");
    QTest::addColumn<double>("least");
    // The tokens come from the components' own style objects, so the checks follow whatever each
    // component actually paints with.
    const ButtonColors danger = ButtonColors::of(ButtonVariant::Danger);
    const ButtonColors primary = ButtonColors::of(ButtonVariant::Primary);
    const ButtonColors secondary = ButtonColors::of(ButtonVariant::Secondary);
    const InputStyle input = InputStyle::of(ControlSize::Md);
    using namespace Palette;
    QTest::newRow("focus ring on a card") << input.focusRing << surfaceCard << 3.0;
    QTest::newRow("focus ring on the window") << input.focusRing << bgApp << 3.0;
    QTest::newRow("focus ring on the sidebar") << ring << surfaceSubtle << 3.0;
    QTest::newRow("error ring on a card") << input.errorRing << surfaceCard << 3.0;
    // A filled control's ring: the gap beside the fill stands out from the
    // fill, the ring from the gap and from what lies around.
    QTest::newRow("ring gap on a primary button") << ringGap << primary.fill << 3.0;
    QTest::newRow("ring gap on a danger button") << ringGap << danger.fill << 3.0;
    QTest::newRow("ring gap on a selected chip") << ringGap << ChipStyle::standard().selectedFill << 3.0;
    QTest::newRow("ring gap on a switch that is on") << ringGap << SwitchStyle::standard().trackOn << 3.0;
    QTest::newRow("focus ring on its gap") << ring << ringGap << 3.0;
    QTest::newRow("focus ring on the window, by the gap") << ring << bgApp << 3.0;
    QTest::newRow("input edge on a card") << input.border << surfaceCard << 3.0;
    QTest::newRow("input edge on the window") << input.border << bgApp << 3.0;
    QTest::newRow("button edge on the window") << secondary.border << bgApp << 3.0;
    QTest::newRow("button edge on the sidebar") << secondary.border << surfaceSubtle << 3.0;
    QTest::newRow("danger button text") << danger.text << danger.fill << 4.5;
    QTest::newRow("danger button text, hovered") << danger.textHot << danger.fillHot << 4.5;
    QTest::newRow("primary button text") << primary.text << primary.fill << 4.5;
    QTest::newRow("error text on a card") << negative << surfaceCard << 4.5;
}

void TestPalette::edgesAndTextStandOut()
{
    QFETCH(ColorToken, mark);
    QFETCH(ColorToken, background);
    QFETCH(double, least);
    for (const bool dark : {false, true}) {
        const QColor behind = background.resolve(dark);
        // The mark is first composed over its background, so translucent marks such as ring, at
        // alpha 0.9, are judged as they show.
        const double ratio = contrast(over(mark.resolve(dark), behind), behind);
        QVERIFY2(ratio >= least, qPrintable(QStringLiteral("%1:1 in %2").arg(ratio, 0, 'f', 2).arg(dark ? "dark" : "light")));
    }
}

// A menu without a compositor has no shadow: its edge alone sets it apart
// from the window under it.
void TestPalette::menuEdgeStandsOut()
{
    // The mode is set before the menu is built so it paints in that theme; the top middle pixel is
    // taken as its edge.
    for (const bool dark : {false, true}) {
        Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        PopupMenu menu;
        menu.addCommand(QStringLiteral("Copy"));
        // Polished before sizing, so the size hint reflects the style in use.
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        const QImage picture = menu.grab().toImage();
        const QColor edge = picture.pixelColor(picture.width() / 2, 0);
        // The edge must reach 3:1 against both the window and a card the menu may open over.
        for (const ColorToken& under : {Palette::bgApp, Palette::surfaceCard}) {
            const double ratio = contrast(edge, under.resolve(dark));
            QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1:1 in %2").arg(ratio, 0, 'f', 2).arg(dark ? "dark" : "light")));
        }
    }
}

// Each tone maps to a foreground and background pair; most hues use the 600 and 50 steps, pink
// uses 500, and the last three rows map to tokens that are not hues.
void TestPalette::tones_data()
{
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<ColorToken>("foreground");
    QTest::addColumn<ColorToken>("background");
    QTest::newRow("blue") << Tone::blue << Palette::blue600 << Palette::blue50;
    QTest::newRow("green") << Tone::green << Palette::green600 << Palette::green50;
    QTest::newRow("red") << Tone::red << Palette::red600 << Palette::red50;
    QTest::newRow("amber") << Tone::amber << Palette::amber600 << Palette::amber50;
    QTest::newRow("purple") << Tone::purple << Palette::purple600 << Palette::purple50;
    QTest::newRow("teal") << Tone::teal << Palette::teal600 << Palette::teal50;
    QTest::newRow("pink") << Tone::pink << Palette::pink500 << Palette::pink50;
    QTest::newRow("neutral") << Tone::neutral << Palette::textBody << Palette::surfaceSunken;
    QTest::newRow("white: brand mark on a card") << Tone::white << Palette::brand << Palette::surfaceCard;
    QTest::newRow("brand: white mark on brand") << Tone::brand << Palette::white << Palette::brand;
}

void TestPalette::tones()
{
    QFETCH(Tone, tone);
    QFETCH(ColorToken, foreground);
    QFETCH(ColorToken, background);
    QCOMPARE(ToneColors::foreground(tone), foreground);
    QCOMPARE(ToneColors::background(tone), background);
}

// #ffffff and #151a24 are the light and dark values seen for surfaceCard, the token Swatch fills
// with by default.
void TestPalette::themeSwitchRepaints()
{
    Swatch swatch;
    swatch.resize(20, 20);
    swatch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&swatch));
    QCOMPARE(swatch.grab().toImage().pixelColor(10, 10).name(), QStringLiteral("#ffffff"));

    const int before = swatch.paints;
    Theme::instance().setMode(Theme::Mode::Dark);
    // The repaint is not immediate, so QTRY_VERIFY polls until paints grows.
    QTRY_VERIFY(swatch.paints > before);
    QCOMPARE(swatch.grab().toImage().pixelColor(10, 10).name(), QStringLiteral("#151a24"));

    Theme::instance().setMode(Theme::Mode::Light);
    // grab renders the widget afresh, so the light value shows without waiting.
    QCOMPARE(swatch.grab().toImage().pixelColor(10, 10).name(), QStringLiteral("#ffffff"));
}

// cleanup left the mode on Light, so setting Light again emits nothing.
void TestPalette::changedFiresOncePerChange()
{
    QSignalSpy spy(&Theme::instance(), &Theme::changed);
    Theme::instance().setMode(Theme::Mode::Light);
    QCOMPARE(spy.count(), 0);
    Theme::instance().setMode(Theme::Mode::Dark);
    QCOMPARE(spy.count(), 1);
    QVERIFY(Theme::instance().isDark());
    Theme::instance().setMode(Theme::Mode::Dark);
    QCOMPARE(spy.count(), 1);

    // The desktop's preference counts only under "auto".
    Theme::instance().setDesktopPrefersDark(true);
    QCOMPARE(spy.count(), 1);
    // Auto with a dark desktop turns the theme dark, which is the second emission.
    Theme::instance().setMode(Theme::Mode::Auto);
    QVERIFY(Theme::instance().isDark());
    QCOMPARE(spy.count(), 2);
    Theme::instance().setDesktopPrefersDark(false);
    QVERIFY(!Theme::instance().isDark());
    QCOMPARE(spy.count(), 3);
    // The count rises by one across these two calls while isDark stays false. A preference change
    // under a fixed mode emitted nothing earlier, so the emission comes from leaving Auto.
    Theme::instance().setMode(Theme::Mode::Light);
    Theme::instance().setDesktopPrefersDark(true);
    QVERIFY(!Theme::instance().isDark());
    QCOMPARE(spy.count(), 4);
    // Resets the preference, which cleanup here leaves alone.
    Theme::instance().setDesktopPrefersDark(false);
}

void TestPalette::controlState()
{
    Swatch swatch;
    swatch.resize(40, 20);
    swatch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&swatch));
    QSignalSpy clicked(&swatch, &AbstractControl::clicked);

    QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(swatch.isPressed());
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!swatch.isPressed());
    QCOMPARE(clicked.count(), 1);

    // Released outside: no click.
    QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    // Released at x 100, outside the 40 point wide swatch.
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(100, 5));
    QCOMPARE(clicked.count(), 1);

    // Keyboard: Space with focus clicks and shows a focus ring only for Tab focus.
    swatch.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&swatch));
    // Focus is cleared first so that setFocus is a real focus change carrying TabFocusReason.
    swatch.clearFocus();
    swatch.setFocus(Qt::TabFocusReason);
    QVERIFY(swatch.hasFocusRing());
    QTest::keyClick(&swatch, Qt::Key_Space);
    QCOMPARE(clicked.count(), 2);

    // Disabled: no clicks, no hover.
    QTest::mouseMove(&swatch, QPoint(10, 10));
    QTRY_VERIFY(swatch.isHovered());
    QCOMPARE(swatch.hoverProgress(), 1.0); // animations are off in tests: instant
    // Disabling drops hover at once, even with the pointer still over the swatch.
    swatch.setEnabled(false);
    QVERIFY(!swatch.showsHover());
    QCOMPARE(swatch.hoverProgress(), 0.0);
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 2);
}

// With animations off, animateTo jumps straight to its target. Once they are turned on, a long
// animation keeps running until an instant setValue stops it. Animations are turned off again at
// the end so later tests stay instant.
void TestPalette::animationSwitch()
{
    QVERIFY(!Animation::enabled()); // KESTO_ANIMATIONS=off
    QWidget owner;
    owner.show();
    AnimatedValue value(&owner);
    value.animateTo(1.0, 500);
    QCOMPARE(value.value(), 1.0);
    QVERIFY(!value.isRunning());

    Animation::setEnabled(true);
    // Ten seconds, so the animation is still running when the next checks look at it.
    value.animateTo(0.0, 10000);
    QVERIFY(value.isRunning());
    QCOMPARE(value.target(), 0.0);
    value.setValue(0.5); // an instant setter always wins
    QVERIFY(!value.isRunning());
    QCOMPARE(value.value(), 0.5);
    Animation::setEnabled(false);
}

QTEST_MAIN(TestPalette)
#include "TestPalette.moc"
