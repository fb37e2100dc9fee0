#include "ControlPixels.h"

#include "design/Onest.h"
#include "design/Palette.h"
#include "design/components/ChoiceOption.h"
#include "design/components/AbstractControl.h"
#include "design/components/FocusGuard.h"
#include "design/components/FocusRing.h"
#include "design/components/SInput.h"
#include "design/components/SSegmented.h"

#include <QPainter>
#include <QtTest>

#include <functional>
#include <memory>

// The keyboard-focus ring shows whole around the focused control: no edge
// of the control's container cuts it, and no neighbour paints over it; but a
// panel laid over the control hides it, and a control chosen before its
// window comes forward shows it once the window does, and a focus another
// part of the window takes straight back leaves no ring behind.
class TestFocusRing final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void ringIsWholeAroundTheControl_data();
    void ringIsWholeAroundTheControl();
    void panelOverTheControlHidesTheRing_data();
    void panelOverTheControlHidesTheRing();
    void chosenControlShowsItsRingWhenTheWindowComesForward();
    void focusTakenStraightBackShowsNoRing_data();
    void focusTakenStraightBackShowsNoRing();
};

namespace {

const QColor paper(255, 255, 255);

// A plain opaque widget in the paper colour.
class Neighbour final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), paper); }
};

QWidget* filled(QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, paper);
    w->setPalette(palette);
    return w;
}

// A control whose outline is its whole rectangle.
class Square final : public AbstractControl
{
public:
    using AbstractControl::AbstractControl;
    QSize sizeHint() const override { return {90, 34}; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x20, 0x20, 0x20)); }
};

using MakeControl = std::function<QWidget*()>;

} // namespace

Q_DECLARE_METATYPE(MakeControl)

void TestFocusRing::initTestCase()
{
    Onest::registerFaces();
}

void TestFocusRing::ringIsWholeAroundTheControl_data()
{
    QTest::addColumn<MakeControl>("make");
    QTest::addColumn<QString>("place");
    const MakeControl button = [] { return new Square; };
    const MakeControl segmented = [] {
        return new SSegmented({{QStringLiteral("light"), QStringLiteral("Light")}, {QStringLiteral("dark"), QStringLiteral("Dark")}},
                              QStringLiteral("light"));
    };
    for (const auto& [name, make] : {std::pair{"control", button}, std::pair{"segmented", segmented}}) {
        QTest::addRow("%s at the container's corner", name) << make << QStringLiteral("corner");
        QTest::addRow("%s between neighbours", name) << make << QStringLiteral("neighbours");
    }
}

void TestFocusRing::ringIsWholeAroundTheControl()
{
    QFETCH(MakeControl, make);
    QFETCH(QString, place);

    std::unique_ptr<QWidget> window(filled(nullptr));
    window->resize(400, 200);
    QWidget* container = filled(window.get());
    container->setGeometry(40, 40, 320, 100);
    QWidget* control = make();
    control->setParent(container);
    control->resize(control->sizeHint());
    if (place == QLatin1String("corner")) {
        // Tight in the container's top-left corner.
        control->move(0, 0);
    } else {
        // Room around it in its container, but the strips of another part
        // of the window lie over that room, touching it on every side.
        control->move(60, 30);
        const QRect box(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        for (const QRect& strip : {QRect(box.left() - 20, box.top() - 20, box.width() + 40, 20),
                                   QRect(box.left() - 20, box.bottom() + 1, box.width() + 40, 20),
                                   QRect(box.left() - 20, box.top(), 20, box.height()),
                                   QRect(box.right() + 1, box.top(), 20, box.height())})
            (new Neighbour(window.get()))->setGeometry(strip);
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    QCoreApplication::processEvents();

    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect box(control->mapTo(window.get(), QPoint(0, 0)), control->size());
    const QColor ring = ControlPixels::over(Palette::ring.color(), 1.0, paper);
    // The middle of the band, past its gap, along every side; the rounded
    // corners are left out.
    const int corner = 14;
    QStringList missing;
    auto check = [&](int x, int y) {
        const QColor found = shown.pixelColor(x, y);
        if (!ControlPixels::near(found, ring, 4))
            missing << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(found.name());
    };
    for (int x = box.left() + corner; x <= box.right() - corner; ++x) {
        check(x, box.top() - FocusRing::gap - 2);
        check(x, box.bottom() + FocusRing::gap + 2);
    }
    for (int y = box.top() + corner; y <= box.bottom() - corner; ++y) {
        check(box.left() - FocusRing::gap - 2, y);
        check(box.right() + FocusRing::gap + 2, y);
    }
    if (!missing.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 pixels without the ring, e.g. %2 (ring %3)")
                             .arg(missing.size())
                             .arg(missing.first(), ring.name())));
}

namespace {

// Pixels of image inside area in the ring's colour over paper.
int ringPixels(const QImage& image, const QRect& area)
{
    const QColor ring = ControlPixels::over(Palette::ring.color(), 1.0, paper);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.rect().contains(x, y) && ControlPixels::near(image.pixelColor(x, y), ring, 24))
                ++count;
        }
    }
    return count;
}

} // namespace

void TestFocusRing::panelOverTheControlHidesTheRing_data()
{
    QTest::addColumn<bool>("wholly");
    QTest::newRow("over the whole control") << true;
    QTest::newRow("over its left half") << false;
}

void TestFocusRing::panelOverTheControlHidesTheRing()
{
    QFETCH(bool, wholly);

    // A window's content with a control, a panel of another part of the
    // window laid over it (as the settings lie over the main view), and the
    // keyboard arriving at the control after that (as a window's first
    // control gets it when the window comes forward).
    std::unique_ptr<QWidget> window(filled(nullptr));
    window->resize(400, 200);
    QWidget* content = filled(window.get());
    content->setGeometry(window->rect());
    auto* control = new Square(content);
    control->setGeometry(100, 80, 90, 34);
    auto* panel = new Neighbour(window.get());
    panel->setGeometry(wholly ? QRect(60, 40, 280, 120) : QRect(60, 40, 85, 120));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    QCoreApplication::processEvents();
    const QRect band = control->geometry().adjusted(-FocusRing::reach, -FocusRing::reach, FocusRing::reach, FocusRing::reach);

    const QImage shown = window->grab().toImage();
    QCOMPARE(ringPixels(shown, panel->geometry()), 0);
    if (wholly)
        QCOMPARE(ringPixels(shown, window->rect()), 0);
    else
        QVERIFY(ringPixels(shown, band) > 50); // the uncovered half keeps its ring
    // The panel gone, the whole ring shows.
    panel->hide();
    QCoreApplication::processEvents();
    QVERIFY(ringPixels(window->grab().toImage(), band) > 100);
}

void TestFocusRing::chosenControlShowsItsRingWhenTheWindowComesForward()
{
    std::unique_ptr<QWidget> other(filled(nullptr));
    other->resize(100, 100);
    other->show();
    QVERIFY(QTest::qWaitForWindowExposed(other.get()));
    QApplication::setActiveWindow(other.get());

    std::unique_ptr<QWidget> window(filled(nullptr));
    window->resize(300, 150);
    auto* control = new Square(window.get());
    control->setGeometry(100, 60, 90, 34);
    // Chosen as a view chooses its first control, before its window shows.
    FocusGuard::choose(control);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
    QVERIFY(control->hasFocus());
    const QRect band = control->geometry().adjusted(-FocusRing::reach, -FocusRing::reach, FocusRing::reach, FocusRing::reach);
    QVERIFY2(ringPixels(window->grab().toImage(), band) > 100, "the chosen control shows no ring on arrival");
}

namespace {

// A panel that keeps the keyboard: whenever the focus arrives where it
// watches, it takes it back before anything else sees it arrive.
class Keeper final : public QWidget
{
public:
    using QWidget::QWidget;
    QObject* watched = nullptr;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == watched && event->type() == QEvent::FocusIn)
            setFocus(Qt::OtherFocusReason);
        return QWidget::eventFilter(object, event);
    }
};

} // namespace

void TestFocusRing::focusTakenStraightBackShowsNoRing_data()
{
    QTest::addColumn<MakeControl>("make");
    QTest::addRow("control") << MakeControl([] { return new Square; });
    // A text field's ring follows its inner editor, which the focus reaches.
    QTest::addRow("text field") << MakeControl([] { return new SInput(QStringLiteral("Search"), ControlSize::Sm); });
}

void TestFocusRing::focusTakenStraightBackShowsNoRing()
{
    QFETCH(MakeControl, make);
    std::unique_ptr<QWidget> window(filled(nullptr));
    window->resize(400, 200);
    QWidget* control = make();
    control->setParent(window.get());
    control->setGeometry(QRect(QPoint(100, 80), control->sizeHint()));
    auto* keeper = new Keeper(window.get());
    keeper->setFocusPolicy(Qt::StrongFocus);
    keeper->setGeometry(0, 0, 10, 10);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    // The window gives its first field the keyboard when it opens.
    keeper->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    // As the main view watches the whole application, it sees the focus first.
    keeper->watched = control->focusProxy() ? control->focusProxy() : control;
    qApp->installEventFilter(keeper);

    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(keeper);
    QVERIFY(keeper->hasFocus());
    const QRect band = control->geometry().adjusted(-FocusRing::reach, -FocusRing::reach, FocusRing::reach, FocusRing::reach);
    QCOMPARE(ringPixels(window->grab().toImage(), band), 0);
}

QTEST_MAIN(TestFocusRing)
#include "TestFocusRing.moc"
