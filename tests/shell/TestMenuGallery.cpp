/*
 * Drives the real main window through each of its menus and the folder-delete alert, once for each
 * language and theme, checks that every picture is drawn in the theme's card colours, and saves
 * it. pictures_data supplies six rows: en, ru and uz, each light and dark. pictures sets the row's
 * language, mode and file suffix, builds an AppState with fixed notes, phone links and history,
 * and opens each menu through openMenu before handing it to checkMenu. checkMenu checks the
 * picture, saves it and closes the popup, so the next openMenu cannot pick up a stale one. cleanup
 * resets the language, theme and config variable between rows.
 */
#include "GalleryFile.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "design/Palette.h"
#include "design/Theme.h"
#include "design/ToolTipLook.h"
#include "design/components/Alert.h"
#include "design/components/SInput.h"
#include "screens/FolderRow.h"
#include "screens/NotesColumn.h"
#include "screens/NotesScreen.h"
#include "screens/PhoneRecordingList.h"
#include "screens/QRBox.h"
#include "shell/MainWindow.h"
#include "shell/StatusItem.h"
#include "shell/StatusMenu.h"
#include "shell/WindowFactory.h"

#include "FakeClock.h"
#include "TempDataDir.h"
#include "ThemePixels.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Every menu of the application and its one alert, as the real windows open
// them, in three languages, light and dark, saved under KESTO_GALLERY_DIR:
// a text field's own menu, a Notes folder's menu and its delete question, the
// phone link's QR code and recording menus, and the tray menu. Each is drawn
// in the theme: the card's fill and outline, and nothing of Qt's stock
// palette.
class TestMenuGallery final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once: registers the font faces and the tooltip look, and picks the output folder.
    void initTestCase();
    // Undoes each row's changes to shared state so the next row starts from English, light mode
    // and no overridden config folder.
    void cleanup();
    void pictures_data();
    void pictures();

private:
    // Sends a synthetic right-click to the widget at the given local point and waits up to 100 ×
    // 20 ms = 2 s for a popup menu to become active.
    QMenu* openMenu(QWidget* widget, const QPoint& at);
    // Expects an open menu, and leaves no popup active when it returns.
    void checkMenu(QMenu* menu, const QString& name);
    void save(const QImage& picture, const QString& name);

    // Output folder: KESTO_GALLERY_DIR, or "gallery" under the working directory.
    QString m_folder;
    // Row tag appended to every saved name, e.g. "-ru-dark", giving "menu-folder-ru-dark".
    QString m_suffix;
};

namespace {

// Fixed "now" for the fake clock, so the history dates below are relative to a known moment.
const QDateTime now(QDate(2026, 3, 14), QTime(16, 40));

// Builds a history entry tagged as coming from the phone.
HistoryEntry fromPhone(const QString& text, const QDateTime& date)
{
    HistoryEntry e;
    e.text = text;
    e.source = QStringLiteral("phone");
    e.date = date;
    return e;
}

} // namespace

void TestMenuGallery::initTestCase()
{
    Onest::registerFaces();
    ToolTipLook::install();
    m_folder = qEnvironmentVariable("KESTO_GALLERY_DIR", QDir::currentPath() + QStringLiteral("/gallery"));
}

void TestMenuGallery::cleanup()
{
    Theme::instance().setMode(Theme::Mode::Light);
    L10n::install(QStringLiteral("en"));
    qunsetenv("XDG_CONFIG_HOME");
}

void TestMenuGallery::pictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("dark");
    for (const char* language : {"en", "ru", "uz"}) {
        QTest::addRow("%s-light", language) << QString::fromLatin1(language) << false;
        QTest::addRow("%s-dark", language) << QString::fromLatin1(language) << true;
    }
}

QMenu* TestMenuGallery::openMenu(QWidget* widget, const QPoint& at)
{
    // The event carries both the local point and its screen position, as a real mouse right-click
    // would.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &request);
    // Null when none opened; the check of the menu says so.
    for (int i = 0; i < 100 && !qobject_cast<QMenu*>(QApplication::activePopupWidget()); ++i)
        QTest::qWait(20);
    // Returns null when no menu opened; checkMenu reports that under the picture's name.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void TestMenuGallery::save(const QImage& picture, const QString& name)
{
    // A failed write fails the row, with the picture's name as the message.
    QVERIFY2(picture.save(GalleryFile::path(m_folder, name + m_suffix)), qPrintable(name));
}

void TestMenuGallery::checkMenu(QMenu* menu, const QString& name)
{
    QVERIFY2(menu, qPrintable(name + QStringLiteral(": no menu opened")));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!menu->actions().isEmpty());
    const QImage picture = menu->grab().toImage();
    const QString stock = ThemePixels::stockPaletteProblem(picture);
    QVERIFY2(stock.isEmpty(), qPrintable(name + QStringLiteral(": ") + stock));
    // The theme's card: its fill around the items, its outline at the edge.
    const QColor fill = ThemePixels::at(picture, QPoint(menu->width() / 2, 2));
    QVERIFY2(ThemePixels::same(fill, Palette::surfaceCard.color(), 2),
             qPrintable(name + QStringLiteral(": filled with ") + fill.name()));
    // The leftmost column at mid-height lies on the outline.
    const QColor edge = ThemePixels::at(picture, QPoint(0, menu->height() / 2));
    QVERIFY2(ThemePixels::same(edge, Palette::borderStrong.color(), 2),
             qPrintable(name + QStringLiteral(": outlined with ") + edge.name()));
    save(picture, name);
    menu->close();
    // Waits until the popup is gone so the next openMenu does not return this menu.
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void TestMenuGallery::pictures()
{
    QFETCH(QString, language);
    QFETCH(bool, dark);
    L10n::install(language);
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    m_suffix = QStringLiteral("-%1-%2").arg(language, dark ? QStringLiteral("dark") : QStringLiteral("light"));

    TempDataDir data;
    QTemporaryDir config;
    // Points configuration at an empty temporary folder for this row; cleanup unsets the variable
    // again.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    FakeClock clock(now);
    // The state reads time from the fake clock, so "now" is fixed.
    AppState state(clock);
    const NoteFolder work{QUuid::createUuid(), QStringLiteral("Work & plans")};
    state.updateNotes([&](NotesStore& notes) {
        Note first;
        first.folderID = work.id;
        first.title = QStringLiteral("Weekly sync");
        // A copy of the first note with a new id, so both notes sit in the "Work & plans" folder
        // and deleting it needs the question.
        Note second = first;
        second.id = QUuid::createUuid();
        second.title = QStringLiteral("Budget");
        notes.folders = {work, NoteFolder{QUuid::createUuid(), QStringLiteral("Личное")}};
        notes.notes = {first, second};
    });
    state.updateConfig([](Config& c) { c.phoneServerEnabled = true; });
    state.setPhoneRunning(true);
    state.setPhoneLinks({QStringLiteral("https://192.168.1.5:8443/?t=abcdefghijkmnpqr")}, {});
    state.updateHistory([](History& h) {
        h.entries = {fromPhone(QStringLiteral("Ertaga soat o'nda uchrashuvni unutmang."), now.addSecs(-600)),
                     fromPhone(QStringLiteral("Buy milk, bread and coffee on the way home"), now.addDays(-1))};
    });

    // The unique_ptr owns the window; the cast relies on the factory's main window being a
    // MainWindow.
    std::unique_ptr<MainWindow> window(static_cast<MainWindow*>(WindowFactory::standard().mainWindow(state)));
    window->resize(1200, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // A text field's Cut, Copy, Paste: the sidebar's search field.
    auto* search = window->findChild<SInput*>(QStringLiteral("search"));
    QVERIFY(search);
    search->lineEdit()->setText(QStringLiteral("sync"));
    // Selected text, so the field's menu is shown with its text actions in use.
    search->lineEdit()->selectAll();
    checkMenu(openMenu(search->lineEdit(), QPoint(10, 10)), QStringLiteral("menu-text-field"));

    // A folder's Rename and Delete, and the question before a folder with
    // notes goes.
    state.setScreen(Screen::notes);
    QTRY_VERIFY(window->findChild<NotesScreen*>() && window->findChild<NotesScreen*>()->isVisible());
    NotesScreen* notes = window->findChild<NotesScreen*>();
    FolderRow* row = notes->column()->folderRow(work.id);
    QVERIFY(row);
    QMenu* folderMenu = openMenu(row, QPoint(10, 10));
    // Looked up before checkMenu, which closes the menu; null if no menu opened.
    QAction* remove = folderMenu ? folderMenu->findChild<QAction*>(QStringLiteral("deleteAction")) : nullptr;
    checkMenu(folderMenu, QStringLiteral("menu-folder"));
    QVERIFY(remove);
    // Deleting a folder that holds notes opens the alert rather than removing it at once.
    remove->trigger();
    QTRY_VERIFY(notes->deleteAlert() && notes->deleteAlert()->isVisible());
    Alert* alert = notes->deleteAlert();
    // Lets the alert paint before the window is grabbed.
    QCoreApplication::processEvents();
    const QImage shown = window->grab().toImage();
    const QString stock = ThemePixels::stockPaletteProblem(shown);
    QVERIFY2(stock.isEmpty(), qPrintable(QStringLiteral("alert: ") + stock));
    // The alert's card rectangle, moved into the window's coordinates.
    const QRect card = alert->cardRect().translated(alert->mapTo(window.get(), QPoint()));
    // The card must be centred in the window to within one pixel on each axis.
    QVERIFY(std::abs(card.center().x() - window->rect().center().x()) <= 1);
    QVERIFY(std::abs(card.center().y() - window->rect().center().y()) <= 1);
    // Six pixels in from the card's left edge at mid-height, inside its fill.
    const QColor cardFill = ThemePixels::at(shown, QPoint(card.left() + 6, card.center().y()));
    QVERIFY2(ThemePixels::same(cardFill, Palette::surfaceCard.color(), 2), qPrintable(cardFill.name()));
    // In ru and uz the title must differ from the English "Delete…", which shows the row's
    // translation is loaded.
    if (language != QStringLiteral("en"))
        QVERIFY2(!alert->title().startsWith(QStringLiteral("Delete")), "the translation is not loaded");
    save(shown, QStringLiteral("alert-delete-folder"));
    // Closes the alert with result -1, then waits for the screen to stop reporting it.
    alert->done(-1);
    QTRY_VERIFY(!notes->deleteAlert());

    // The phone link's QR code and a recording from the phone.
    state.setScreen(Screen::phone);
    QTRY_VERIFY(window->findChild<QRBox*>() && window->findChild<QRBox*>()->isVisible());
    checkMenu(openMenu(window->findChild<QRBox*>(), QPoint(20, 20)), QStringLiteral("menu-qr-code"));
    auto* recordings = window->findChild<PhoneRecordingList*>();
    QVERIFY(recordings && recordings->isVisible());
    checkMenu(openMenu(recordings, QPoint(20, 10)), QStringLiteral("menu-phone-recording"));

    // The tray's menu, where the application draws it.
    StatusMenuInput input;
    input.lastTranscript = QStringLiteral("Buy milk, bread and coffee on the way home");
    input.inputs = {{QStringLiteral("mic-1"), QStringLiteral("Built-in Audio Analog Stereo")},
                    {QStringLiteral("mic-2"), QStringLiteral("USB Headset")}};
    input.inputDeviceID = QStringLiteral("mic-1");
    input.microphoneName = QStringLiteral("Built-in Audio Analog Stereo");
    input.versionLabel = StatusMenu::versionLabel();
    StatusItem tray;
    tray.refresh(Phase::idle, true, StatusMenu::build(input));
    // Shows the tray menu on screen 40 px inside the main window's top-left corner.
    tray.menu()->popup(window->mapToGlobal(QPoint(40, 40)));
    checkMenu(tray.menu(), QStringLiteral("menu-tray"));
}

QTEST_MAIN(TestMenuGallery)
#include "TestMenuGallery.moc"
