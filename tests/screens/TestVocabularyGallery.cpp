#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "design/Theme.h"
#include "design/components/SInput.h"
#include "design/components/SSegmented.h"
#include "screens/VocabularyScreen.h"

#include "FakeClock.h"
#include "ScreenPicture.h"
#include "TempDataDir.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// Both tabs of the Vocabulary screen with fixture data, light and dark; and
// the switch between them, which holds still whether or not a tab's list
// is long enough to scroll.
class TestVocabularyGallery final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Onest::registerFaces();
        L10n::setInterfaceLanguage(QStringLiteral("en"));
    }
    void cleanup() { Theme::instance().setMode(Theme::Mode::Light); }
    void pictures_data();
    void pictures();
    void switchHoldsStill_data();
    void switchHoldsStill();
};

void TestVocabularyGallery::pictures_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("empty");
    for (bool dark : {false, true}) {
        const char* theme = dark ? "dark" : "light";
        QTest::addRow("words %s", theme) << dark << int(VocabularyScreen::Tab::words) << false;
        QTest::addRow("words empty %s", theme) << dark << int(VocabularyScreen::Tab::words) << true;
        QTest::addRow("snippets %s", theme) << dark << int(VocabularyScreen::Tab::snippets) << false;
        QTest::addRow("snippets empty %s", theme) << dark << int(VocabularyScreen::Tab::snippets) << true;
    }
}

void TestVocabularyGallery::pictures()
{
    QFETCH(bool, dark);
    QFETCH(int, tab);
    QFETCH(bool, empty);
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    AppActions actions;
    state.updateConfig([empty](Config& c) {
        c.vocabulary.clear();
        c.snippets.clear();
        if (empty)
            return;
        c.vocabulary = {{QUuid::createUuid(), "Zarvina", "uz-UZ"},
                        {QUuid::createUuid(), "Gemini", ""},
                        {QUuid::createUuid(), "Кесто Вируз", "ru-RU"},
                        {QUuid::createUuid(), "Kubernetes", "en-US"},
                        {QUuid::createUuid(), "Shavkat Mirziyoyev", "de-DE"}};
        c.snippets = {{QUuid::createUuid(), "my address", "Tashkent, Yunusobod district, 19-kvartal, house 7"},
                      {QUuid::createUuid(), "sign", "Best regards,\nAziza"},
                      {QUuid::createUuid(), "a very long trigger phrase that does not fit", "A long text that wraps "
                       "onto a second line in the row, because snippets are often whole paragraphs of text that "
                       "the user would rather not type every time."}};
    });
    auto* screen = new VocabularyScreen(state, actions, nullptr, VocabularyScreen::Tab(tab));
    if (!empty && tab == int(VocabularyScreen::Tab::words))
        screen->findChild<SInput*>("wordInput")->setText(QStringLiteral("Toshkent, Samarqand"));
    const QString name = QStringLiteral("vocabulary-") + (tab == int(VocabularyScreen::Tab::words) ? "words" : "snippets")
        + (empty ? "-empty" : "");
    QVERIFY(!ScreenPicture::save(screen, name, QSize(1000, empty ? 420 : 760)).isEmpty());
}

void TestVocabularyGallery::switchHoldsStill_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// In the main window of a 1280×800 screen (its default 1200 less the
// sidebar): a long word list scrolls, the snippets do not.
void TestVocabularyGallery::switchHoldsStill()
{
    QFETCH(bool, dark);
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    TempDataDir dir;
    FakeClock clock;
    AppState state(clock);
    AppActions actions;
    state.updateConfig([](Config& c) {
        c.vocabulary.clear();
        for (int i = 0; i < 60; ++i)
            c.vocabulary.append({QUuid::createUuid(), QStringLiteral("Word %1").arg(i + 1), QString()});
        c.snippets = {{QUuid::createUuid(), "sign", "Best regards,\nAziza"}};
    });
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new VocabularyScreen(state, actions, nullptr, VocabularyScreen::Tab::words);
    layout->addWidget(screen);
    window.resize(944, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* tabs = screen->findChild<SSegmented*>(QStringLiteral("vocabularyTabs"));
    QVERIFY(tabs);
    const auto place = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return QRect(tabs->mapTo(&window, QPoint(0, 0)), tabs->size());
    };
    const auto picture = [&](const QString& name) {
        // The header, on the background the main view paints.
        const QSize header(window.width(), place().bottom() + 24);
        const qreal ratio = window.devicePixelRatioF();
        QImage shown(header * ratio, QImage::Format_ARGB32_Premultiplied);
        shown.setDevicePixelRatio(ratio);
        shown.fill(Palette::bgApp.color());
        window.render(&shown, QPoint(), QRegion(QRect(QPoint(0, 0), header)), QWidget::DrawChildren);
        const QString file = GalleryFile::path(
            ScreenPicture::folder(), QStringLiteral("vocabulary-switch-%1-%2").arg(name, dark ? "dark" : "light"));
        QVERIFY2(shown.save(file), qPrintable(file));
    };
    // The page's bar shows for the long list only.
    auto* page = screen->findChild<QScrollArea*>();
    QVERIFY(page);
    QTRY_VERIFY(page->verticalScrollBar()->isVisible());
    const QRect onWords = place();
    picture(QStringLiteral("words"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * 3 / 4, tabs->height() / 2));
    QTRY_VERIFY(!page->verticalScrollBar()->isVisible());
    const QRect onSnippets = place();
    picture(QStringLiteral("snippets"));
    QVERIFY(screen->findChild<QWidget*>(QStringLiteral("snippetsTab")));
    QCOMPARE(onSnippets, onWords);
}

QTEST_MAIN(TestVocabularyGallery)
#include "TestVocabularyGallery.moc"
