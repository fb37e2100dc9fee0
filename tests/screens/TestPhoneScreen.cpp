/*
 * Tests the Phone screen: the QR code, checked by having the external zbarimg read it, the QRBox
 * tooltip and menu, how the server switch, published links, the error and the last contact time
 * map to what is shown, the contact toast, the recordings list, and copying by keyboard. Rig
 * bundles a temporary data directory, a fake clock, an AppState on that clock and stubbed
 * AppActions. Tests set the state first and then call open(), which builds the screen from that
 * state. decode renders a widget and runs zbarimg, which initTestCase requires.
 */
#include "core/AppState.h"
#include "core/L10n.h"
#include "design/Onest.h"
#include "design/ToolTipText.h"
#include "design/components/SButton.h"
#include "design/components/TextLabel.h"
#include "screens/PhoneConnectCard.h"
#include "screens/PhoneErrorNote.h"
#include "screens/PhonePulseDot.h"
#include "screens/PhoneRecordingList.h"
#include "screens/PhoneRecordings.h"
#include "screens/PhoneScreen.h"
#include "screens/QRBox.h"
#include "screens/QRCode.h"
#include "screens/QRCodeView.h"
#include "screens/QRPlaceholder.h"

#include "FakeClock.h"
#include "TempDataDir.h"

#include <QClipboard>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// Members are built in declaration order, so the clock exists before the state that takes it; the
// screen, declared last, is destroyed first, before the state it refers to.
struct Rig
{
    TempDataDir dir;
    FakeClock clock;
    AppState state{clock};
    AppActions actions;
    // Counts the calls to the stubbed newPhoneCode action.
    int newCodes = 0;
    std::unique_ptr<PhoneScreen> screen;

    Rig()
    {
        // The stub also clears the last contact, the way a new code drops the phone;
        // buttonsActOnTheLink relies on this.
        actions.newPhoneCode = [this] {
            ++newCodes;
            state.setPhoneLastSeen(std::nullopt);
        };
    }

    void open()
    {
        screen = std::make_unique<PhoneScreen>(state, actions);
        screen->resize(1000, 800);
        screen->show();
        // Lets the show and the layout settle before the tests query the widgets.
        QCoreApplication::processEvents();
    }

    template <class T>
    T* find(const QString& name) const { return screen->findChild<T*>(name); }
    // A widget counts as shown when it is visible relative to the screen, whatever the window
    // system does; a widget that cannot be found counts as not shown.
    bool shows(const QString& name) const
    {
        QWidget* w = find<QWidget>(name);
        return w && w->isVisibleTo(screen.get());
    }
};

// The date defaults to now, and the status keeps HistoryEntry's default.
HistoryEntry entry(const QString& text, const QString& source, const QDateTime& date = QDateTime::currentDateTime())
{
    HistoryEntry e;
    e.text = text;
    e.source = source;
    e.date = date;
    return e;
}

// What zbarimg reads in a picture of the widget, on a white margin.
QString decode(QWidget& widget)
{
    // Rendered at a device pixel ratio of 4, so each module covers several pixels.
    QImage picture(widget.size() * 4, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(4);
    picture.fill(Qt::white);
    widget.render(&picture);
    // An 80-pixel white border on every side gives the code a quiet zone; RGB32 drops the alpha.
    QImage framed(picture.width() + 160, picture.height() + 160, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter(&framed).drawImage(80, 80, picture);
    // The temporary directory and the picture are removed when decode returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    framed.save(file);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    // On a timeout, a text that is not a link comes back, so the comparison fails and shows it.
    if (!zbar.waitForFinished(TestTime::ms(30000)))
        return QStringLiteral("zbarimg did not finish");
    // --raw prints only the data, and trimmed drops the trailing newline.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

class TestPhoneScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void qrCodeDecodesToTheLink_data();
    void qrCodeDecodesToTheLink();
    void qrCodeIsCachedAndSnapped();
    void qrBoxOffersTheLink();
    void showsEachStateOfTheLink_data();
    void showsEachStateOfTheLink();
    void contactGoesStaleWithoutAChange();
    void buttonsActOnTheLink();
    void announcesContact_data();
    void announcesContact();
    void listsPhoneRecordings();
    void copiesByKeyboard_data();
    void copiesByKeyboard();
};

void TestPhoneScreen::initTestCase()
{
    Onest::registerFaces();
    // English labels, so the status and menu texts compare as written.
    L10n::setInterfaceLanguage(QStringLiteral("en"));
    // Without zbarimg the whole test run fails, rather than skipping the decode checks.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QFAIL("zbarimg is missing (Debian's zbar-tools)");
}

void TestPhoneScreen::qrCodeDecodesToTheLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("short") << QStringLiteral("https://192.168.1.5:8443/?t=abcdefghijkmnpqr");
    // A bracketed IPv6 host, and a path repeated until the link is at least 300 characters long.
    QString longLink = QStringLiteral("https://[fd12:3456:789a:1::2]:8443/?t=abcdefghijkmnpqr&page=");
    while (longLink.size() < 300)
        longLink += QStringLiteral("kesto-viruz/");
    QTest::newRow("long") << longLink;
}

void TestPhoneScreen::qrCodeDecodesToTheLink()
{
    QFETCH(QString, link);
    QRBox box;
    box.setLink(link, false);
    // With a link set, the box's content is a QRCodeView.
    QVERIFY(qobject_cast<QRCodeView*>(box.content()));
    QCOMPARE(decode(box), link);
}

void TestPhoneScreen::qrCodeIsCachedAndSnapped()
{
    // The first call builds the code and a repeat call with the same link returns the same object;
    // 21 modules per side is the smallest QR symbol.
    const auto first = QRCode::cached(QStringLiteral("https://10.0.0.2:8443/?t=a"));
    QVERIFY(first && first->size >= 21);
    QCOMPARE(QRCode::cached(QStringLiteral("https://10.0.0.2:8443/?t=a")), first);
    // Too long for any symbol: no code, and the last one is still kept.
    QVERIFY(!QRCode::cached(QString(4000, QLatin1Char('x'))));
    QCOMPARE(QRCode::cached(QStringLiteral("https://10.0.0.2:8443/?t=a")), first);

    // 25 modules on 190 points at twice the pixels: edges on half points, no gaps.
    QCOMPARE(QRCodeView::edge(1, 25, 190, 2), 7.5);
    QCOMPARE(QRCodeView::edge(2, 25, 190, 2), 15.0);
    QCOMPARE(QRCodeView::edge(25, 25, 190, 2), 190.0);
    // Each module is 7.5 or 8.0 points wide, so the modules tile the 190 points with no gaps.
    for (int i = 0; i < 25; ++i) {
        const qreal width = QRCodeView::edge(i + 1, 25, 190, 2) - QRCodeView::edge(i, 25, 190, 2);
        QVERIFY2(width == 7.5 || width == 8.0, qPrintable(QString::number(width)));
    }
}

void TestPhoneScreen::qrBoxOffersTheLink()
{
    QRBox box;
    // With no link there is no tooltip and the menu has no actions.
    box.setLink(std::nullopt, true);
    QVERIFY(box.toolTip().isEmpty());
    std::unique_ptr<QMenu> none(box.makeMenu());
    QVERIFY(none->actions().isEmpty());

    // The & and < > in the link check that the tooltip escapes it as text.
    const QString link = QStringLiteral("https://10.0.0.2:8443/?t=a&b=<c>");
    box.setLink(link, false);
    QCOMPARE(box.toolTip(), ToolTipText::plain(link));
    QVERIFY(box.toolTip().contains(QStringLiteral("&amp;b=&lt;c&gt;")));
    std::unique_ptr<QMenu> menu(box.makeMenu());
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Copy link"));
    // Triggering "Copy link" puts the raw, unescaped link on the clipboard.
    menu->actions().first()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), link);
}

void TestPhoneScreen::showsEachStateOfTheLink_data()
{
    // Columns: the server switch, the published links, the error text, how many seconds ago the
    // phone was last seen, then the expected QR content, status text, the one button shown ("" for
    // none), and whether the error note and the scan step show.
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("seenSecondsAgo"); // -1: never
    QTest::addColumn<QString>("qr");         // code, loader or still
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("errorNote");
    QTest::addColumn<bool>("scanStep");

    const QStringList link{QStringLiteral("https://192.168.1.5:8443/?t=abcdefghijkmnpqr")};
    // Without a code (nothing listens yet, or cannot) there is nothing to
    // scan and no code to replace.
    QTest::newRow("off") << false << QStringList() << "" << -1 << "still" << "" << "turnOn" << false << true;
    QTest::newRow("off with a stale error") << false << QStringList() << "port in use" << -1 << "still" << ""
                                            << "turnOn" << false << true;
    QTest::newRow("starting") << true << QStringList() << "" << -1 << "loader" << "Waiting for the phone" << ""
                              << false << false;
    QTest::newRow("links published") << true << link << "" << -1 << "code" << "Waiting for the phone" << "newCode"
                                     << false << true;
    // 44 seconds after contact still counts as connected, and 45 seconds as waiting again.
    QTest::newRow("connected 44 s ago") << true << link << "" << 44 << "code" << "Phone connected — you can talk"
                                        << "disconnect" << false << true;
    QTest::newRow("disconnected 45 s ago") << true << link << "" << 45 << "code" << "Waiting for the phone"
                                           << "newCode" << false << true;
    // An error with the server on shows the still placeholder, no button and no scan step, but the
    // error note with the text unchanged.
    QTest::newRow("server error") << true << QStringList() << "Could not listen on port 8443: <in use>" << -1
                                  << "still" << "The phone cannot reach the computer" << "" << true << false;
    // Links left from before the port was taken never make a code beside the reason.
    QTest::newRow("port busy, links left over")
        << true << link << "Port 8443 is already in use. Change the port in Settings → Advanced." << 10 << "still"
        << "The phone cannot reach the computer" << "" << true << false;
}

void TestPhoneScreen::showsEachStateOfTheLink()
{
    QFETCH(bool, on);
    QFETCH(QStringList, links);
    QFETCH(QString, error);
    QFETCH(int, seenSecondsAgo);
    QFETCH(QString, qr);
    QFETCH(QString, status);
    QFETCH(QString, button);
    QFETCH(bool, errorNote);
    QFETCH(bool, scanStep);
    Rig rig;
    // The whole state is set up before open(), so the screen is built from it.
    rig.state.updateConfig([on](Config& c) { c.phoneServerEnabled = on; });
    rig.state.setPhoneLinks(links, {});
    rig.state.setPhoneError(error);
    if (seenSecondsAgo >= 0)
        rig.state.setPhoneLastSeen(rig.clock.now().addSecs(-seenSecondsAgo));
    rig.open();

    QWidget* content = rig.screen->connectCard()->qrBox()->content();
    const auto* placeholder = qobject_cast<QRPlaceholder*>(content);
    // Classifies the QR box content as a code view, a still placeholder, a loading placeholder, or
    // anything else.
    const QString shown = qobject_cast<QRCodeView*>(content) ? QStringLiteral("code")
        : placeholder && placeholder->isStill()              ? QStringLiteral("still")
        : placeholder                                        ? QStringLiteral("loader")
                                                             : QStringLiteral("nothing");
    QCOMPARE(shown, qr);
    // The status text is only compared with the server on; with it off the label must be hidden.
    if (on)
        QCOMPARE(rig.find<TextLabel>("phoneStatus")->text(), status);
    QVERIFY(!rig.shows("phoneStatus") || on);
    // Exactly the expected button is shown, or none of the three when the button is "".
    for (const QString& name : {QStringLiteral("turnOn"), QStringLiteral("newCode"), QStringLiteral("disconnect")})
        QCOMPARE(rig.shows(name), name == button);
    QCOMPARE(rig.shows("phoneError"), errorNote);
    if (errorNote)
        QCOMPARE(rig.screen->errorNote()->text(), error);
    QCOMPARE(rig.shows("scanStep"), scanStep);
    // Opening the screen raises no toast in any of these states.
    QVERIFY(rig.state.toast() == std::nullopt);
}

void TestPhoneScreen::contactGoesStaleWithoutAChange()
{
    Rig rig;
    rig.state.updateConfig([](Config& c) { c.phoneServerEnabled = true; });
    rig.state.setPhoneLinks({QStringLiteral("https://192.168.1.5:8443/?t=abcdefghijkmnpqr")}, {});
    rig.state.setPhoneLastSeen(rig.clock.now());
    rig.open();
    auto* status = rig.find<TextLabel>("phoneStatus");
    QCOMPARE(status->text(), QStringLiteral("Phone connected — you can talk"));
    rig.clock.advance(44000);
    // 44 seconds on, the status still says connected.
    QCOMPARE(status->text(), QStringLiteral("Phone connected — you can talk"));
    rig.clock.advance(2000);
    // Two seconds later it reads waiting, with no change to the state: the status follows the
    // clock alone.
    QCOMPARE(status->text(), QStringLiteral("Waiting for the phone"));
    QVERIFY(rig.shows("newCode"));
}

void TestPhoneScreen::buttonsActOnTheLink()
{
    Rig rig;
    rig.open();
    // Counts the config changes made by the buttons.
    QSignalSpy changed(&rig.state, &AppState::configChanged);
    QTest::mouseClick(rig.find<QWidget>("turnOn"), Qt::LeftButton);
    QVERIFY(rig.state.config().phoneServerEnabled);
    QCOMPARE(changed.count(), 1);
    // Listening, the server publishes its link.
    rig.state.setPhoneLinks({QStringLiteral("https://192.168.1.5:8443/?t=abcdefghijkmnpqr")}, {});
    QVERIFY(rig.shows("newCode") && !rig.shows("turnOn"));
    // Turning the server on does not ask for a new code.
    QCOMPARE(rig.newCodes, 0);

    QTest::mouseClick(rig.find<QWidget>("newCode"), Qt::LeftButton);
    QCOMPARE(rig.newCodes, 1);
    // A contact swaps newCode for disconnect; disconnect calls newPhoneCode too, which clears the
    // contact in the stub and brings newCode back.
    rig.state.setPhoneLastSeen(rig.clock.now());
    QTest::mouseClick(rig.find<QWidget>("disconnect"), Qt::LeftButton);
    QCOMPARE(rig.newCodes, 2);
    QVERIFY(rig.shows("newCode") && !rig.shows("disconnect"));
    // Neither newCode nor disconnect changes the config.
    QCOMPARE(changed.count(), 1);
}

void TestPhoneScreen::announcesContact_data()
{
    // announcesContact passes both values to addMSecs, so they are milliseconds before now.
    QTest::addColumn<int>("before"); // seconds before now; -1: absent
    QTest::addColumn<int>("after");  // -1: absent
    QTest::addColumn<bool>("toast");
    // A toast comes on a contact with no earlier one, or after a gap of at least 45 s; 44.9 s
    // gives none, and clearing the contact gives none.
    QTest::newRow("first contact") << -1 << 0 << true;
    QTest::newRow("after 44.9 s") << 44900 << 0 << false;
    QTest::newRow("after exactly 45 s") << 45000 << 0 << true;
    QTest::newRow("cleared") << 1000 << -1 << false;
}

void TestPhoneScreen::announcesContact()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, toast);
    Rig rig;
    rig.state.updateConfig([](Config& c) { c.phoneServerEnabled = true; });
    const QDateTime now = rig.clock.now();
    if (before >= 0)
        rig.state.setPhoneLastSeen(now.addMSecs(-before));
    rig.open();
    QVERIFY2(rig.state.toast() == std::nullopt, "nothing when the screen appears");

    // -1 clears the contact; any other value sets it that many milliseconds before now.
    rig.state.setPhoneLastSeen(after >= 0 ? std::optional<QDateTime>(now.addMSecs(-after)) : std::nullopt);
    QCOMPARE(rig.state.toast().has_value(), toast);
    if (toast) {
        QCOMPARE(rig.state.toast()->title, QStringLiteral("Phone connected"));
        QCOMPARE(rig.state.toast()->detail, QString());
        QCOMPARE(rig.state.toast()->tone, ToastTone::success);
    }

    // While another screen is shown nothing is announced, and nothing is replayed after.
    rig.clock.advance(5000);
    // Five seconds on, no toast is left.
    QVERIFY(!rig.state.toast());
    rig.screen->hide();
    rig.state.setPhoneLastSeen(std::nullopt);
    // With the screen hidden, a contact after a cleared one raises no toast.
    rig.state.setPhoneLastSeen(rig.clock.now());
    QVERIFY(!rig.state.toast());
    rig.screen->show();
    // Shown again, a contact one second after the last is no new contact, and the one missed while
    // hidden is not replayed.
    rig.state.setPhoneLastSeen(rig.clock.now().addSecs(1));
    QVERIFY(!rig.state.toast());
}

void TestPhoneScreen::listsPhoneRecordings()
{
    Rig rig;
    rig.open();
    PhoneRecordingList* list = rig.screen->recordings()->list();
    // An empty list still keeps the height of one line.
    QCOMPARE(list->entries().size(), 0);
    QCOMPARE(list->height(), PhoneRecordingList::lineHeight);

    const QString spoken = QStringLiteral("Salom <b>dunyo</b>\nikkinchi qator");
    QList<HistoryEntry> entries;
    // "mac" and "Phone" entries are left out, so the source match is case-sensitive.
    entries << entry(spoken, "phone") << entry("typed here", "mac") << entry("other case", "Phone");
    // A failed recording from yesterday, with no text, is still listed.
    HistoryEntry failed = entry(QString(), "phone", QDateTime::currentDateTime().addDays(-1));
    failed.status = HistoryEntry::Status::failed;
    entries << failed;
    for (int i = 0; i < 600; ++i)
        entries << entry(QStringLiteral("note %1").arg(i), "phone", QDateTime::currentDateTime().addDays(-3));
    rig.state.updateHistory([&entries](History& h) { h.entries = entries; });

    // 602 = spoken + the failed one + the 600 three-day-old notes.
    QCOMPARE(list->entries().size(), 602);
    QCOMPARE(list->entries().at(0).text, spoken);
    QCOMPARE(list->entries().at(1).status, HistoryEntry::Status::failed);
    // Lines are painted, not built: nothing per entry exists as a widget.
    QCOMPARE(list->findChildren<QWidget*>().size(), 0);
    // The height grows by one lineHeight per entry.
    QCOMPARE(list->height(), 602 * PhoneRecordingList::lineHeight);

    // The tooltip is the whole transcript as text; the menu copies it with its line breaks.
    const QPoint onFirst(100, 20);
    QHelpEvent help(QEvent::ToolTip, onFirst, list->mapToGlobal(onFirst));
    QApplication::sendEvent(list, &help);
    QCOMPARE(QToolTip::text(), ToolTipText::plain(spoken));
    // The markup is escaped, so <b> shows as text.
    QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;")));
    // makeMenu takes a line index; 0 is the spoken entry.
    std::unique_ptr<QMenu> menu(list->makeMenu(0));
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Copy text"));
    menu->actions().first()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), spoken);
    QCOMPARE(list->lineAt(PhoneRecordingList::lineHeight + 1), 1);
    QCOMPARE(list->lineAt(602 * PhoneRecordingList::lineHeight), -1);
    QVERIFY(!rig.state.toast());
}

void TestPhoneScreen::copiesByKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The Menu key and Shift+F10 must both open the context menu.
    QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

// The link under the code and a recording's text are copied with keys
// alone: Tab to them, the menu key, Return on its one command.
void TestPhoneScreen::copiesByKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const QString link = QStringLiteral("https://192.168.1.5:8443/?t=abcdefghijkmnpqr");
    Rig rig;
    rig.state.updateConfig([](Config& c) { c.phoneServerEnabled = true; });
    rig.state.setPhoneLinks({link}, {});
    rig.state.updateHistory([](History& h) {
        h.entries = {entry(QStringLiteral("first line"), "phone"), entry(QStringLiteral("second line"), "phone")};
    });
    rig.open();
    // Keys only reach the widgets once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(rig.screen.get()));
    QRBox* box = rig.screen->connectCard()->qrBox();
    PhoneRecordingList* list = rig.screen->recordings()->list();
    // Tabs up to 30 times until the focus lands on the target; returns null when it never gets
    // there or when the popup that opens has another object name.
    auto openMenu = [&](QWidget* on, const QString& name) -> QMenu* {
        for (int i = 0; i < 30 && QApplication::focusWidget() != on; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : rig.screen.get(), Qt::Key_Tab);
        if (QApplication::focusWidget() != on)
            return nullptr;
        QTest::keyClick(on, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->objectName() == name ? menu : nullptr;
    };
    // Down highlights the menu's single action, and Return triggers it.
    auto choose = [](QMenu* menu) {
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    };

    // Cleared, so a copy left over from before cannot pass the check.
    QGuiApplication::clipboard()->clear();
    QMenu* menu = openMenu(box, QStringLiteral("qrMenu"));
    QVERIFY2(menu, "no menu on the code");
    choose(menu);
    QCOMPARE(QGuiApplication::clipboard()->text(), link);

    menu = openMenu(list, QStringLiteral("recordingMenu"));
    QVERIFY2(menu, "no menu on the recordings");
    choose(menu);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first line"));
    // Down picks the next line.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentLine(), 1);
    // The focus is already on the list, so openMenu sends no Tab.
    menu = openMenu(list, QStringLiteral("recordingMenu"));
    QVERIFY(menu);
    choose(menu);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second line"));
}

// QTEST_MAIN builds the application and runs the slots; the moc include is needed for the Q_OBJECT
// class in this .cpp.
QTEST_MAIN(TestPhoneScreen)
#include "TestPhoneScreen.moc"
