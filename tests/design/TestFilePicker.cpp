/*
 * Opens each `FilePicker` dialog, for saving and for opening, under a dark or light `Theme`. It
 * checks that the dialog's picture shows no stock palette and that its top background matches
 * `Palette::bgApp` for that mode. A polling `QTimer` finds the modal `QFileDialog` while
 * `saveFile` or `openFile` blocks, grabs it and rejects it, so the call returns an empty path.
 * `cleanup` resets the theme to Light after every row.
 */
#include "design/FilePicker.h"
#include "design/Palette.h"
#include "design/Theme.h"

#include "ThemePixels.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Where the desktop has no file chooser of its own, Qt's dialog is drawn in
// the application's colours, dark when the application is.
class TestFilePicker final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Theme::instance().setMode(Theme::Mode::Light); }
    void dialogTakesTheTheme_data();
    void dialogTakesTheTheme();
};

void TestFilePicker::dialogTakesTheTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("saving");
    QTest::newRow("save, dark") << true << true;
    QTest::newRow("open, dark") << true << false;
    QTest::newRow("save, light") << false << true;
}

void TestFilePicker::dialogTakesTheTheme()
{
    QFETCH(bool, dark);
    QFETCH(bool, saving);
    Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
    QTemporaryDir folder;
    QImage picture;
    // Looked at once it is the window in front, then dismissed.
    QTimer look;
    // `saveFile` and `openFile` block in a modal loop; the timer keeps firing inside it every 20
    // ms until the dialog is the active modal widget.
    look.setInterval(20);
    connect(&look, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before rejecting, so the dialog is grabbed only once.
        look.stop();
        picture = dialog->grab().toImage();
        dialog->reject();
    });
    look.start();
    const QString chosen = saving ? FilePicker::instance().saveFile(nullptr, QStringLiteral("Export"),
                                                                   folder.filePath(QStringLiteral("words.txt")),
                                                                   QStringLiteral("Text (*.txt)"))
                                  : FilePicker::instance().openFile(nullptr, QStringLiteral("Import"),
                                                                   QStringLiteral("Text (*.txt)"));
    QVERIFY2(!picture.isNull(), "no dialog showed");
    QVERIFY(chosen.isEmpty());
    const QString stock = ThemePixels::stockPaletteProblem(picture);
    QVERIFY2(stock.isEmpty(), qPrintable(stock));
    // Samples two pixels below the top edge at the horizontal middle, compared within a tolerance
    // of 2.
    const QColor background = ThemePixels::at(picture, QPoint(picture.width() / 2, 2));
    QVERIFY2(ThemePixels::same(background, Palette::bgApp.resolve(dark), 2), qPrintable(background.name()));
}

QTEST_MAIN(TestFilePicker)
#include "TestFilePicker.moc"
