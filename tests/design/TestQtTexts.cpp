/*
 * Checks that Qt's built-in strings come out in the language that L10n::install sets. For each
 * language row it builds real widgets: an SInput's line edit, a read-only QTextEdit holding a
 * link, a non-native save QFileDialog, a QFileIconProvider and a QMessageBox. Each one's texts are
 * compared with the expected ones. texts strips separators and tab-separated shortcuts from menu
 * actions so that plain lists compare equal. cleanup reinstalls English after each row.
 */
#include "core/L10n.h"
#include "design/components/SInput.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// The texts of a menu's actions, without separators and shortcut keys.
QStringList texts(QMenu* menu)
{
    QStringList found;
    for (const QAction* action : menu->actions()) {
        // section keeps what precedes the first tab, so "&Copy", a tab and "Ctrl+C" become
        // "&Copy".
        if (!action->isSeparator())
            found.append(action->text().section(u'\t', 0, 0));
    }
    return found;
}

} // namespace

// Qt's own texts read in the interface language, offscreen: the right-click
// menus of a text field and a text view, the file dialog's buttons and
// labels, and a message box's buttons.
class TestQtTexts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { L10n::install(QStringLiteral("en")); }
    void inTheInterfaceLanguage_data();
    void inTheInterfaceLanguage();
};

void TestQtTexts::inTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("fieldMenu");
    QTest::addColumn<QString>("linkItem");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("folder");

    // Expected strings keep their & mnemonics, as the action texts do.
    QTest::newRow("Russian") << "ru"
                             << QStringList{u"&Отменить действие"_qs, u"&Повторить действие"_qs, u"&Вырезать"_qs,
                                            u"&Копировать"_qs, u"В&ставить"_qs, u"Удалить"_qs, u"Выделить всё"_qs}
                             << u"Скопировать &адрес ссылки"_qs << u"&Сохранить"_qs << u"Отмена"_qs
                             << u"&Имя файла:"_qs << u"&Да"_qs << u"Папка"_qs;
    QTest::newRow("Uzbek") << "uz"
                           << QStringList{u"&Ortga qaytarish"_qs, u"&Qayta bajarish"_qs, u"&Kesib olish"_qs, u"&Nusxa olish"_qs,
                                          u"&Qoʻyish"_qs, u"Oʻchirish"_qs, u"Hammasini belgilash"_qs}
                           << u"&Havola manzilidan nusxa olish"_qs << u"&Saqlash"_qs << u"Bekor qilish"_qs
                           << u"Fayl &nomi:"_qs << u"&Ha"_qs << u"Jild"_qs;
    QTest::newRow("English") << "en"
                             << QStringList{u"&Undo"_qs, u"&Redo"_qs, u"Cu&t"_qs, u"&Copy"_qs, u"&Paste"_qs,
                                            u"Delete"_qs, u"Select All"_qs}
                             << u"Copy &Link Location"_qs << u"&Save"_qs << u"Cancel"_qs << u"File &name:"_qs
                             << u"&Yes"_qs << u"Folder"_qs;
}

void TestQtTexts::inTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, fieldMenu);
    QFETCH(QString, linkItem);
    QFETCH(QString, save);
    QFETCH(QString, cancel);
    QFETCH(QString, fileName);
    QFETCH(QString, yes);
    QFETCH(QString, folder);

    L10n::install(language);

    SInput field(QStringLiteral("Search"), ControlSize::Md);
    field.show();
    // createStandardContextMenu hands the menu to the caller, so the unique_ptr deletes it.
    const std::unique_ptr<QMenu> fieldContext(field.lineEdit()->createStandardContextMenu());
    QCOMPARE(texts(fieldContext.get()), fieldMenu);

    // A read-only text view's menu, with the item a link adds.
    QTextEdit view;
    view.setTextInteractionFlags(Qt::TextBrowserInteraction);
    view.setHtml(QStringLiteral("<a href=\"https://example.org\">link</a>"));
    view.resize(300, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTextCursor inLink(view.document());
    // Position 2 lies inside the one-word link, so the centre of the cursor rectangle sits over
    // the anchor.
    inLink.setPosition(2);
    const QPoint onLink = view.cursorRect(inLink).center();
    QVERIFY(!view.anchorAt(onLink).isEmpty());
    const std::unique_ptr<QMenu> viewContext(view.createStandardContextMenu(onLink));
    QStringList viewTexts = texts(viewContext.get());
    QVERIFY2(viewTexts.contains(linkItem), qPrintable(viewTexts.join(u", ")));
    // The view's menu shares the copy item (index 3) and the select-all item (index 6) with the
    // field's menu.
    for (const QString& item : {fieldMenu.at(3), fieldMenu.at(6)})
        QVERIFY2(viewTexts.contains(item), qPrintable(viewTexts.join(u", ")));

    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    // Qt's own dialog is forced, so its buttons and labels are Qt widgets carrying Qt's translated
    // texts.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QStringList buttonTexts;
    for (const QAbstractButton* button : buttons->buttons())
        buttonTexts.append(button->text());
    QVERIFY2(buttonTexts.contains(save) && buttonTexts.contains(cancel), qPrintable(buttonTexts.join(u", ")));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels.append(label->text());
    QVERIFY2(labels.contains(fileName), qPrintable(labels.join(u", ")));
    // The kind of a folder in the detail view's list.
    QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), folder);

    // Only the Yes button's text is checked.
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
}

QTEST_MAIN(TestQtTexts)
#include "TestQtTexts.moc"
