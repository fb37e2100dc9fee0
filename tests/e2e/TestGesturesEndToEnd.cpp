/*
 * Drives the built application in its own process with real pointer and key events sent through
 * xdotool, and checks through its saved JSON files, the clipboard and screen grabs that each
 * repeated gesture acted once. initTestCase writes the same seeded data into two temporary
 * directories, starts the app over one and builds an off-screen MainView, the twin, over the
 * other. Click targets come from the twin's widget geometry, offset by the app window's top-left.
 * QtTest runs the slots in declaration order and the app is never restarted, so each test sees
 * what earlier ones deleted or created. clickBoth keeps the twin on the same page as the app.
 */
#include "AppProcess.h"
#include "FakeGemini.h"
#include "ScreenWindows.h"

#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "design/components/SSegmented.h"
#include "screens/MainView.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QtTest>

// The built application, with its animations on, under real double and
// triple clicks (XTest) on controls that delete or create: each gesture acts
// once, also where the row below slides in or the note header is kept for
// the next note. With the folder-delete alert open, the window's keys reach
// nothing behind it and Escape answers it. Where to click comes from a twin
// of the main window's content laid out here over a copy of the same data.
class TestGesturesEndToEnd final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void historyCardDeleteActsOnce();
    void wordAndSnippetDeleteActOnce();
    void alertHoldsTheWindow_data();
    void alertHoldsTheWindow();
    void noteDeleteAndNewFolderActOnce();

private:
    // Runs xdotool and waits for it to finish; a non-zero exit, a crash or a failed start all give
    // false.
    static bool xdotool(const QStringList& arguments);
    // The centre of a widget of the twin, in window coordinates.
    QPoint centreOf(const QWidget* widget) const;
    // The widgets of the twin named so, top to bottom.
    QList<QWidget*> twins(const QString& name) const;
    QWidget* twin(const QString& name) const { return twins(name).value(0); }
    // Clicks at a point of the window count times, as one gesture when more
    // than one; the pointer rests there first, as a hand's does.
    bool click(QPoint inWindow, int count = 1, int button = 1);
    // The same click on the twin too, so that it shows what the app shows.
    bool clickBoth(QWidget* inTwin);
    // One xdotool call for the whole list, 60 ms between keys, sent to whichever window has focus.
    bool keys(const QStringList& names);
    // Lets a gesture end: the next press is no part of it.
    static void pause();
    // Grabs the rectangle from the whole screen, so anything drawn over the window at that place
    // is captured too.
    QImage onScreen(const QRect& inWindow) const;
    // Waits until area shows picture (or, with differ, no longer does).
    bool waitFor(const QRect& area, const QImage& picture, bool differ);
    // The area once two grabs 150 ms apart look alike, or a null image after 10 s.
    QImage settled(const QRect& area);
    // The ids of one array in a file of the app's data directory, in stored order and upper-cased.
    QStringList stored(const QString& file, const QString& list) const;
    // Polls every 50 ms for up to 10 s until ok accepts the stored ids.
    bool waitForStored(const QString& file, const QString& list, const std::function<bool(const QStringList&)>& ok);

    // The app's data directory; everything stored() reads comes from here.
    QTemporaryDir m_data;
    // A second copy of the seed data, so clicks on the twin never touch the app's files.
    QTemporaryDir m_twinData;
    FakeGemini m_gemini;
    QProcess m_app;
    QString m_windowId;
    // The window frame in screen coordinates; only its top-left and size are used.
    QRect m_window;
    // Seeded ids in the order written, which later checks compare against slices such as mid(1).
    QStringList m_entries;
    QStringList m_words;
    QStringList m_snippets;
    QStringList m_notes;
    // Declared before m_twin so it is destroyed after it; the view is built from a reference to
    // this state.
    std::unique_ptr<AppState> m_twinState;
    std::unique_ptr<MainView> m_twin;
};

bool TestGesturesEndToEnd::xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

void TestGesturesEndToEnd::initTestCase()
{
    // xdotool and the screen grabs both need a running display.
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "DISPLAY is not set: start scripts/test-env");
    QVERIFY2(!qEnvironmentVariableIsEmpty("KESTO_APP"), "KESTO_APP names the application");
    QVERIFY(m_data.isValid() && m_twinData.isValid());
    Onest::registerFaces();
    L10n::setInterfaceLanguage(QStringLiteral("en"));
    QVERIFY(m_gemini.listen());
    // The fallback answers GET requests with a model list naming the model the seeded entries
    // carry.
    m_gemini.setFallback(FakeGemini::Reply::models({QStringLiteral("gemini-3.8-flash")}).on(QStringLiteral("GET")));

    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    QJsonArray entries;
    QJsonArray words;
    QJsonArray snippets;
    QJsonArray notes;
    // Entry i is dated (i + 1) minutes ago: i = 0 gives "Dictation number 1" at 60 s, i = 1 gives
    // number 2 at 120 s, so number 1 is the newest and number 2 is the next.
    for (int i = 0; i < 5; ++i) {
        m_entries << AppProcess::newStoreId();
        entries.append(QJsonObject{
            {QStringLiteral("id"), m_entries.last()},
            {QStringLiteral("date"), QDateTime::currentDateTimeUtc().addSecs(-60 * (i + 1)).toString(Qt::ISODate)},
            {QStringLiteral("text"), QStringLiteral("Dictation number %1").arg(i + 1)},
            {QStringLiteral("duration"), 4.0},
            {QStringLiteral("model"), QStringLiteral("gemini-3.8-flash")},
            {QStringLiteral("source"), QStringLiteral("mac")},
            {QStringLiteral("status"), QStringLiteral("done")},
            {QStringLiteral("offline"), false}});
        m_words << AppProcess::newStoreId();
        words.append(QJsonObject{{QStringLiteral("id"), m_words.last()},
                                 {QStringLiteral("word"), QStringLiteral("word%1").arg(i + 1)},
                                 {QStringLiteral("language"), QString()}});
        m_snippets << AppProcess::newStoreId();
        snippets.append(QJsonObject{{QStringLiteral("id"), m_snippets.last()},
                                    {QStringLiteral("trigger"), QStringLiteral("trigger%1").arg(i + 1)},
                                    {QStringLiteral("text"), QStringLiteral("Snippet text %1").arg(i + 1)}});
    }
    const QString folder = AppProcess::newStoreId();
    // Six notes in the one folder, dated the same way, so m_notes.at(0), "Note 1", is the newest.
    for (int i = 0; i < 6; ++i) {
        m_notes << AppProcess::newStoreId();
        const QString when = QDateTime::currentDateTimeUtc().addSecs(-60 * (i + 1)).toString(Qt::ISODate);
        notes.append(QJsonObject{{QStringLiteral("id"), m_notes.last()},
                                 {QStringLiteral("folderID"), folder},
                                 {QStringLiteral("title"), QStringLiteral("Note %1").arg(i + 1)},
                                 {QStringLiteral("body"), QStringLiteral("Body %1").arg(i + 1)},
                                 {QStringLiteral("created"), when},
                                 {QStringLiteral("updated"), when}});
    }
    const QJsonObject config{{QStringLiteral("onboardingDone"), true},
                             {QStringLiteral("apiKey"), QStringLiteral("test-key")},
                             {QStringLiteral("phoneServerEnabled"), false},
                             {QStringLiteral("vocabulary"), words},
                             {QStringLiteral("snippets"), snippets}};
    const QJsonObject store{
        {QStringLiteral("folders"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), folder}, {QStringLiteral("name"), QStringLiteral("Home")}}}},
        {QStringLiteral("notes"), notes}};
    // Identical files in both directories, so the twin lays out the same rows, in the same order,
    // as the app.
    for (const QString& at : {m_data.path(), m_twinData.path()}) {
        const QList<std::pair<QString, QJsonObject>> files{
            {QStringLiteral("config.json"), config},
            {QStringLiteral("history.json"), QJsonObject{{QStringLiteral("entries"), entries}}},
            {QStringLiteral("notes.json"), store}};
        for (const auto& [name, json] : files) {
            QFile file(QDir(at).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(json).toJson());
        }
    }

    QProcessEnvironment env = AppProcess::environment(m_data.path(), m_gemini.url());
    // Rows slide and toasts fade as they do for users.
    env.remove(QStringLiteral("KESTO_ANIMATIONS"));
    // Every click and grab offsets by this frame's top-left; the focus waits with --sync so the
    // first keys reach the app.
    const std::optional<ScreenWindows::Window> window = AppProcess::startWithMainWindowAtTopLeft(m_app, env);
    QVERIFY(window);
    m_windowId = window->id;
    m_window = window->frame;
    QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_windowId}));

    // Set in this process before the twin's AppState is made, so the twin reads its own copy and
    // lays out without sliding rows.
    qputenv("KESTO_DATA_DIR", m_twinData.path().toLocal8Bit());
    qputenv("KESTO_ANIMATIONS", "off");
    m_twinState = std::make_unique<AppState>();
    m_twin = std::make_unique<MainView>(*m_twinState, m_twinState->actions(),
                                        [](QWidget* parent) { return new QWidget(parent); }, true);
    // Laid out and counted visible by isVisible without a real window; the size matches the app's
    // so positions agree.
    m_twin->setAttribute(Qt::WA_DontShowOnScreen);
    m_twin->resize(m_window.size());
    m_twin->show();
    // Five cards mean the twin has loaded the seeded history.
    QTRY_COMPARE(twins(QStringLiteral("entryCard")).size(), 5);
}

void TestGesturesEndToEnd::cleanupTestCase()
{
    m_twin.reset();
    m_twinState.reset();
    QVERIFY2(AppProcess::stop(m_app), qPrintable(AppProcess::ending(m_app)));
}

// A missing widget maps to a null point, which click() refuses, so the calling QVERIFY fails
// instead of clicking the window's corner.
QPoint TestGesturesEndToEnd::centreOf(const QWidget* widget) const
{
    return widget ? widget->mapTo(m_twin.get(), widget->rect().center()) : QPoint();
}

QList<QWidget*> TestGesturesEndToEnd::twins(const QString& name) const
{
    // Pending layout and show events are handled first, so visibility and positions are current.
    QCoreApplication::processEvents();
    QList<QWidget*> found = m_twin->findChildren<QWidget*>(name);
    // Hidden widgets, such as those on other pages, are dropped; sorting by y makes value(0) the
    // topmost.
    found.removeIf([](const QWidget* w) { return !w->isVisible(); });
    std::sort(found.begin(), found.end(), [this](QWidget* a, QWidget* b) {
        return a->mapTo(m_twin.get(), QPoint()).y() < b->mapTo(m_twin.get(), QPoint()).y();
    });
    return found;
}

bool TestGesturesEndToEnd::click(QPoint inWindow, int count, int button)
{
    // A null point means no widget was found.
    if (inWindow.isNull())
        return false;
    // With count 3 and the 120 ms delay, presses come at 0, 120 and 240 ms.
    const QPoint at = m_window.topLeft() + inWindow;
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y())})
        && xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"),
                    QStringLiteral("120"), QString::number(button)});
}

bool TestGesturesEndToEnd::clickBoth(QWidget* inTwin)
{
    // The app is clicked first; if that fails, or the widget is missing, the twin is left as it
    // was.
    if (!inTwin || !click(centreOf(inTwin)))
        return false;
    // The synthetic click moves the twin to the page the app now shows.
    QTest::mouseClick(inTwin, Qt::LeftButton);
    QCoreApplication::processEvents();
    pause();
    return true;
}

bool TestGesturesEndToEnd::keys(const QStringList& names)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + names);
}

void TestGesturesEndToEnd::pause()
{
    // One double-click interval plus 200 ms: with a 400 ms interval, 600 ms.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
}

QImage TestGesturesEndToEnd::onScreen(const QRect& inWindow) const
{
    const QRect at = inWindow.translated(m_window.topLeft());
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage();
}

bool TestGesturesEndToEnd::waitFor(const QRect& area, const QImage& picture, bool differ)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        // With differ false this returns once the area looks like picture; with differ true, once
        // it no longer does.
        if (ScreenWindows::alike(onScreen(area), picture) != differ)
            return true;
        QTest::qWait(100);
    }
    return false;
}

QImage TestGesturesEndToEnd::settled(const QRect& area)
{
    QImage last;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        const QImage now = onScreen(area);
        // The first pass only records a grab; a null result on timeout is checked by the callers.
        if (!last.isNull() && ScreenWindows::alike(now, last))
            return now;
        last = now;
        QTest::qWait(150);
    }
    return {};
}

QStringList TestGesturesEndToEnd::stored(const QString& file, const QString& list) const
{
    QFile json(QDir(m_data.path()).filePath(file));
    // A missing file gives an empty list; unparsable JSON gives an empty object and so an empty
    // list too.
    if (!json.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    const QJsonArray items = QJsonDocument::fromJson(json.readAll()).object().value(list).toArray();
    for (const QJsonValue& item : items)
        ids << item.toObject().value(QStringLiteral("id")).toString().toUpper();
    return ids;
}

bool TestGesturesEndToEnd::waitForStored(const QString& file, const QString& list,
                                          const std::function<bool(const QStringList&)>& ok)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (ok(stored(file, list)))
            return true;
        QTest::qWait(50);
    }
    // On timeout the last ids seen are logged to show what the app stored instead.
    qWarning("%s %s: %s", qPrintable(file), qPrintable(list), qPrintable(stored(file, list).join(u' ')));
    return false;
}

void TestGesturesEndToEnd::historyCardDeleteActsOnce()
{
    // Card index counts from the top; the button is looked up by name inside that card of the
    // twin.
    auto buttonOf = [this](int card, const QString& name) {
        QWidget* cardWidget = twins(QStringLiteral("entryCard")).value(card);
        return cardWidget ? centreOf(cardWidget->findChild<QWidget*>(name)) : QPoint();
    };
    // Taken before the delete: the twin is never clicked here, so this point stays where the top
    // card's copy button was, now the second entry's after the rows slide up.
    const QPoint topCopy = buttonOf(0, QStringLiteral("action-copy"));
    QVERIFY(click(buttonOf(0, QStringLiteral("action-trash-2")), 3));
    // A copy from the top card: once it arrives the triple click has been
    // handled whole, and the card on top says which entries are left.
    pause();
    // Clearing first and seeing it empty makes sure the text checked next comes from this copy.
    QGuiApplication::clipboard()->clear();
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->text().isEmpty(), 5000);
    QVERIFY(click(topCopy));
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::clipboard()->text().isEmpty(), 10000);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Dictation number 2"));
    // Exactly the first entry is gone, and the others keep their order.
    QCOMPARE(AppProcess::historyIds(m_data.path()), m_entries.mid(1));
}

void TestGesturesEndToEnd::wordAndSnippetDeleteActOnce()
{
    // Both app and twin go to the vocabulary page, so twin rows exist to aim at.
    QVERIFY(clickBoth(twin(QStringLiteral("nav-vocabulary"))));
    QTRY_COMPARE(twins(QStringLiteral("deleteWord")).size(), 5);
    // The twin still lists all five words, so this targets the first word's delete button.
    QVERIFY(click(centreOf(twin(QStringLiteral("deleteWord"))), 3));
    pause();

    auto* tabs = qobject_cast<SSegmented*>(twin(QStringLiteral("vocabularyTabs")));
    QVERIFY(tabs);
    // segmentRect is in the tabs' own coordinates; mapping into the twin gives window coordinates.
    const QPoint snippetsTab = tabs->mapTo(m_twin.get(), tabs->segmentRect(1).center().toPoint());
    QVERIFY(click(snippetsTab));
    // The twin is switched too, so its snippet rows exist to aim at.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center().toPoint());
    pause();
    // Five in the twin, since only the app deleted a snippet.
    QTRY_COMPARE(twins(QStringLiteral("deleteSnippet")).size(), 5);
    QVERIFY(click(centreOf(twin(QStringLiteral("deleteSnippet"))), 3));
    pause();

    // A word added after both: once it is stored, both triple clicks have
    // been handled whole.
    const QPoint wordsTab = tabs->mapTo(m_twin.get(), tabs->segmentRect(0).center().toPoint());
    QVERIFY(click(wordsTab));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(0).center().toPoint());
    pause();
    // Types "mark" into the word field and Return submits it.
    QVERIFY(click(centreOf(twin(QStringLiteral("wordInput")))));
    QVERIFY(keys({QStringLiteral("m"), QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("k"), QStringLiteral("Return")}));
    // The new word is the one stored id not among the seeded ones.
    QVERIFY(waitForStored(QStringLiteral("config.json"), QStringLiteral("vocabulary"), [this](const QStringList& ids) {
        return std::any_of(ids.begin(), ids.end(), [this](const QString& id) { return !m_words.contains(id); });
    }));
    QStringList words = stored(QStringLiteral("config.json"), QStringLiteral("vocabulary"));
    // Without the new word, what is left must be the seeded words minus the first, in order; the
    // snippets must be the seeded ones minus the first, exactly.
    words.removeIf([this](const QString& id) { return !m_words.contains(id); });
    QCOMPARE(words, m_words.mid(1));
    QCOMPARE(stored(QStringLiteral("config.json"), QStringLiteral("snippets")), m_snippets.mid(1));
}

void TestGesturesEndToEnd::alertHoldsTheWindow_data()
{
    // Each row is a key list sent while the folder-delete alert is open.
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("Ctrl+,") << QStringList{QStringLiteral("ctrl+comma")};
    QTest::newRow("Ctrl+K, typing") << QStringList{QStringLiteral("ctrl+k"), QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("Ctrl+, Escape") << QStringList{QStringLiteral("ctrl+comma"), QStringLiteral("Escape")};
    // Tab goes round the alert's buttons: an even number of them comes back
    // to Cancel, which Space presses.
    QTest::newRow("Ctrl+, Tab x6, Space")
        << QStringList{QStringLiteral("ctrl+comma")} + QStringList(6, QStringLiteral("Tab")) + QStringList{QStringLiteral("space")};
    QTest::newRow("Ctrl+K, Tab x4, Space")
        << QStringList{QStringLiteral("ctrl+k")} + QStringList(4, QStringLiteral("Tab")) + QStringList{QStringLiteral("space")};
}

void TestGesturesEndToEnd::alertHoldsTheWindow()
{
    QFETCH(QStringList, keys);
    // Earlier tests may have left the twin on another page; once on the notes page, later rows
    // skip this.
    if (!twin(QStringLiteral("folderRow"))) {
        QVERIFY(clickBoth(twin(QStringLiteral("nav-notes"))));
        QTRY_VERIFY(twin(QStringLiteral("folderRow")));
    }
    const QRect window(QPoint(0, 0), m_window.size());
    // Waits for the screen to settle, so the alert's change is measured from a still picture.
    const QImage before = settled(window);
    QVERIFY(!before.isNull());
    const QStringList folders = stored(QStringLiteral("notes.json"), QStringLiteral("folders"));
    const QStringList notes = stored(QStringLiteral("notes.json"), QStringLiteral("notes"));

    // The folder's Delete, from its menu.
    QVERIFY(click(centreOf(twin(QStringLiteral("folderRow"))), 1, 3));
    QVERIFY(this->keys({QStringLiteral("Up"), QStringLiteral("Return")}));
    // differ is true: this waits until the window no longer looks as before.
    QVERIFY2(waitFor(window, before, true), "the alert does not open");
    // The alert's picture once its animation has ended, for checking that the keys changed
    // nothing.
    const QImage asking = settled(window);

    QVERIFY(this->keys(keys));
    // Still open, with nothing changed behind it, until Escape answers it
    // (or Space on Cancel did).
    if (keys.last() != QLatin1String("space") && keys.last() != QLatin1String("Escape")) {
        QVERIFY2(ScreenWindows::alike(settled(window), asking), "the window under the alert changed");
        QVERIFY(this->keys({QStringLiteral("Escape")}));
    }
    // Closing must give back the screen as it was; the stored folders and notes must be unchanged
    // and the app still running.
    QVERIFY2(waitFor(window, before, false), "the alert does not close onto the screen as it was");
    QCOMPARE(stored(QStringLiteral("notes.json"), QStringLiteral("folders")), folders);
    QCOMPARE(stored(QStringLiteral("notes.json"), QStringLiteral("notes")), notes);
    QCOMPARE(m_app.state(), QProcess::Running);
}

void TestGesturesEndToEnd::noteDeleteAndNewFolderActOnce()
{
    // The same page guard; the wait for a note row covers the slide-in as well.
    if (!twin(QStringLiteral("folderRow")))
        QVERIFY(clickBoth(twin(QStringLiteral("nav-notes"))));
    QTRY_VERIFY(twin(QStringLiteral("noteRow")));
    // The baseline may already include folders from earlier tests, so later checks count relative
    // to it.
    const QStringList folders = stored(QStringLiteral("notes.json"), QStringLiteral("folders"));

    // "+" twice in a row: one folder.
    const QPoint add = centreOf(twin(QStringLiteral("addFolderButton")));
    // Double click on "+"; more folders than before shows it was handled.
    QVERIFY(click(add, 2));
    QVERIFY(waitForStored(QStringLiteral("notes.json"), QStringLiteral("folders"),
                          [&folders](const QStringList& ids) { return ids.size() > folders.size(); }));
    // The app gets Escape, then the twin gets the same "+" and Escape, so its rows stay where the
    // app's are.
    QVERIFY(keys({QStringLiteral("Escape")}));
    QTest::mouseClick(twin(QStringLiteral("addFolderButton")), Qt::LeftButton);
    // Falls back to the twin itself when nothing in it has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_twin.get(), Qt::Key_Escape);
    pause();

    // The first note open; its Delete twice, then three times in a row: the
    // header, kept for the next note, deletes one note each time.
    QVERIFY(clickBoth(twin(QStringLiteral("allNotesRow"))));
    QVERIFY(clickBoth(twin(QStringLiteral("noteRow"))));
    // Read once: the delete button stays in the header, so the same point deletes the next note.
    const QPoint remove = centreOf(twin(QStringLiteral("deleteNoteButton")));
    QVERIFY(click(remove, 2));
    // Waits for the first note to go; the final comparison proves the double click took only that
    // one.
    QVERIFY(waitForStored(QStringLiteral("notes.json"), QStringLiteral("notes"),
                          [this](const QStringList& ids) { return !ids.contains(m_notes.at(0)); }));
    pause();
    // Three presses now remove only the second note.
    QVERIFY(click(remove, 3));
    QVERIFY(waitForStored(QStringLiteral("notes.json"), QStringLiteral("notes"),
                          [this](const QStringList& ids) { return !ids.contains(m_notes.at(1)); }));
    pause();

    // One more folder: once it is stored, every gesture before has been
    // handled whole.
    QVERIFY(click(add));
    QVERIFY(waitForStored(QStringLiteral("notes.json"), QStringLiteral("folders"),
                          [&folders](const QStringList& ids) { return ids.size() >= folders.size() + 2; }));
    // An exact count after the wait catches a gesture that added a third folder.
    QCOMPARE(stored(QStringLiteral("notes.json"), QStringLiteral("folders")).size(), folders.size() + 2);
    // Notes 3 to 6 remain, in order.
    QCOMPARE(stored(QStringLiteral("notes.json"), QStringLiteral("notes")), m_notes.mid(2));
    QCOMPARE(m_app.state(), QProcess::Running);
}

// Creates the application object the twin's widgets need and runs the slots in order.
QTEST_MAIN(TestGesturesEndToEnd)
#include "TestGesturesEndToEnd.moc"
