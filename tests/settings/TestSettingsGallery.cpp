#include "GalleryFile.h"
#include "InterfaceTable.h"
#include "TempDataDir.h"

#include "core/AppState.h"
#include "design/Onest.h"
#include "design/Palette.h"
#include "design/Surface.h"
#include "design/Theme.h"
#include "settings/SettingsPanel.h"

#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The main window dimmed behind the card, as the overlay draws it.
class Backdrop final : public QWidget
{
public:
    QRect card;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Palette::bgApp.color());
        painter.fillRect(rect(), Palette::surfaceOverlay.color());
        Surface::card(painter, QRectF(card), SettingsPanel::cardRadius, Elevation::Lg, Palette::borderDefault);
    }
};

} // namespace

// Pictures of the settings panel on every tab, light and dark, in the states
// worth looking at: a long key that failed its check, many languages, an
// unplugged microphone while a test runs, the phone link with its address, a
// talk key another program holds.
// Written to KESTO_GALLERY_DIR as settings-<tab>-<theme>.png (the panel as
// it opens) and settings-<tab>-full-<theme>.png (the whole tab); in Uzbek and
// Russian as settings-<tab>-<language>-light.png and so on.
class TestSettingsGallery final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup() { Theme::instance().setMode(Theme::Mode::Light); }
    void tabs_data();
    void tabs();
};

void TestSettingsGallery::initTestCase()
{
    Onest::registerFaces();
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_GALLERY_DIR"), "KESTO_GALLERY_DIR names the folder");
}

void TestSettingsGallery::tabs_data()
{
    QTest::addColumn<SettingsTab>("tab");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("language");
    const QList<std::pair<SettingsTab, const char*>> tabs{{SettingsTab::general, "general"},
                                                          {SettingsTab::shortcuts, "shortcuts"},
                                                          {SettingsTab::ai, "ai"},
                                                          {SettingsTab::microphone, "microphone"},
                                                          {SettingsTab::advanced, "advanced"}};
    for (const auto& [tab, name] : tabs) {
        QTest::addRow("%s-light", name) << tab << false << "en";
        QTest::addRow("%s-dark", name) << tab << true << "en";
        // Uzbek and Russian labels run longest.
        QTest::addRow("%s-uz-light", name) << tab << false << "uz";
        QTest::addRow("%s-ru-light", name) << tab << false << "ru";
    }
}

void TestSettingsGallery::tabs()
{
    QFETCH(SettingsTab, tab);
    QFETCH(bool, dark);
    QFETCH(QString, language);
    InterfaceTable table(language);
    QVERIFY(table.loaded());
    TempDataDir data;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);

    AppState state;
    state.updateConfig([dark](Config& c) {
        // The theme control shows the theme the picture is in.
        c.theme = dark ? ThemeMode::dark : ThemeMode::light;
        c.apiKey = QStringLiteral("AIzaSyD-9tSrke72PouQMnMX-a7eZSW0jkFMBWY-a-very-long-key-that-keeps-going-on-and-on");
        c.languageCodes = {QStringLiteral("uz-UZ"), QStringLiteral("ru-RU"), QStringLiteral("kk-KZ"), QStringLiteral("ky-KG"),
                           QStringLiteral("tg-TJ"), QStringLiteral("tr-TR"), QStringLiteral("de-DE"), QStringLiteral("ar-SA"),
                           QStringLiteral("zh-CN")};
        c.inputDeviceID = QStringLiteral("usb-headset-unplugged");
        c.phoneServerEnabled = true;
        c.phonePlainEnabled = true;
        c.insertMethod = QStringLiteral("type");
        c.historyDays = 14;
    });
    state.setKeyStatus(KeyStatus::failed(QStringLiteral("Gemini returned 400: API key not valid. Please pass a valid API key.")));
    state.setModels({QStringLiteral("gemini-2.5-pro"), QStringLiteral("gemini-3.8-flash")});
    state.setMicTestLevel(0.9);
    state.setTalkKeyTaken(true);
    state.setPhoneLinks({QStringLiteral("https://192.168.1.20:8765/?t=abcdefghjkmnpqrs")},
                        {QStringLiteral("http://192.168.1.20:8766/audio?t=abcdefghjkmnpqrs")});
    state.setSettingsTab(tab);
    state.setSettingsOpen(true);
    AppActions actions;
    actions.microphones = [] {
        return QList<Microphone>{{QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"),
                                  QStringLiteral("Built-in Audio Analog Stereo")},
                                 {QStringLiteral("testmic"), QStringLiteral("Test microphone")}};
    };

    // The panel on the dimmed window behind it, as the overlay shows it.
    Backdrop backdrop;
    backdrop.resize(940 + 64, 660 + 64);
    backdrop.card = QRect(32, 32, 940, 660);
    auto* panel = new SettingsPanel(state, actions, &backdrop);
    panel->setGeometry(backdrop.card.adjusted(1, 1, -1, -1));
    backdrop.show();
    QCoreApplication::processEvents();

    const QString folder = qEnvironmentVariable("KESTO_GALLERY_DIR");
    QDir().mkpath(folder);
    const QString name = QStringLiteral("settings-%1").arg(rawValue(tab))
                         + (language == QStringLiteral("en") ? QString() : u'-' + language);
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    QVERIFY(backdrop.grab().save(GalleryFile::path(folder, name + u'-' + theme)));

    // The whole tab, scrolled content and all, on the card's colour.
    QWidget* page = panel->scrollArea()->widget();
    const int width = page->width();
    const int height = page->heightForWidth(width) > 0 ? page->heightForWidth(width) : page->sizeHint().height();
    QImage full(QSize(width, height) * page->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    full.setDevicePixelRatio(page->devicePixelRatioF());
    full.fill(Palette::surfaceCard.color());
    panel->scrollArea()->takeWidget();
    page->setParent(nullptr);
    page->resize(width, height);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    QCoreApplication::processEvents();
    {
        QPainter painter(&full);
        page->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QVERIFY(full.save(GalleryFile::path(folder, name + QStringLiteral("-full-") + theme)));
    delete page;
    qunsetenv("XDG_CONFIG_HOME");
}

QTEST_MAIN(TestSettingsGallery)
#include "TestSettingsGallery.moc"
