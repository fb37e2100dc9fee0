// Targets of toolkits of their own on the test display, each given the text
// in keys that mean it there: a Java Swing text area, which turns typed
// characters beyond the first plane into others and drops a line break
// typed as Shift+Return, gets a text with emoji and line breaks exact, asked
// to be typed or pasted; and Emacs, where Ctrl+V scrolls, gets the paste,
// in the Russian group of a keyboard too.
#include "core/Log.h"
#include "engine/TextInjector.h"
#include "platform/FrontApplication.h"

#include "EditorWindow.h"
#include "TempDataDir.h"
#include "TextDifference.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <QProcess>

#include "RussianGroup.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <optional>

class TestDeliveryTargets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void editorGetsTheTextExact_data();
    void editorGetsTheTextExact();

private:
    TempDataDir m_dataDir;
};

void TestDeliveryTargets::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "this test needs the X display of scripts/test-env");
}

void TestDeliveryTargets::editorGetsTheTextExact_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("newline");
    QTest::addColumn<bool>("russian"); // in the Russian group of a keyboard, whose keys of Y and V type Н and М
    QTest::newRow("Swing, typed") << "Swing" << "type" << "shiftReturn" << false;
    QTest::newRow("Swing, typed with Alt+Return") << "Swing" << "type" << "optionReturn" << false;
    QTest::newRow("Swing, pasted") << "Swing" << "paste" << "shiftReturn" << false;
    QTest::newRow("Emacs, pasted") << "Emacs" << "paste" << "shiftReturn" << false;
    QTest::newRow("Emacs, pasted in the Russian group") << "Emacs" << "paste" << "shiftReturn" << true;
}

void TestDeliveryTargets::editorGetsTheTextExact()
{
    QFETCH(QString, editor);
    QFETCH(QString, method);
    QFETCH(QString, newline);
    QFETCH(bool, russian);
    const RussianGroup group(russian);
    QVERIFY(group.ready());
    EditorWindow window;
    QVERIFY2(window.start(editor), qPrintable(editor + QStringLiteral(" did not start")));
    const QString appId = FrontApplication::system().current().id;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("the user's clipboard"));
    const QString text =
        QStringLiteral("Привет 👍, Oʻzbekiston — naïve €5.\nSecond line 🇺🇿 «ок» 👨‍👩‍👧\n\nFourth line.");
    std::optional<TextInjector::Outcome::Kind> outcome;
    TextInjector::insert(text, method, newline, appId,
                         [&outcome](const TextInjector::Outcome& o) { outcome = o.kind; });
    TextInjector::waitForTyping();
    QTRY_VERIFY_WITH_TIMEOUT(outcome, 40000);
    Log::flush();
    QVERIFY2(*outcome == TextInjector::Outcome::Kind::delivered,
             qPrintable(QString::fromUtf8(m_dataDir.read(QStringLiteral("kesto.log"))) + QStringLiteral("\nreceived: ")
                        + window.text()));
    QString received;
    QTRY_VERIFY2_WITH_TIMEOUT((received = window.text()) == text, qPrintable(TextDifference::describe(received, text)),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), QStringLiteral("the user's clipboard"), 5000);
    if (russian)
        QCOMPARE(group.group(), 1);
}

QTEST_MAIN(TestDeliveryTargets)
#include "TestDeliveryTargets.moc"
