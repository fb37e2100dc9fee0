/*
 * Checks EntryCard against the states an entry can be in. The static EntryCard::look and
 * EntryCard::metaText are compared row by row with expected tables. Real cards are then built,
 * shown and given new models through setModel, to see that their widgets, notes, height and
 * keyboard focus follow. initTestCase writes the one audio file the helper entries name, so
 * "clip.m4a" cards find their recording and "gone.m4a" cards count as missing. Each card model is
 * given as entry, editing flag, retrying flag and edit buffer, in that order.
 */
#include "TempDataDir.h"

#include "core/Config.h"
#include "design/Onest.h"
#include "design/components/SButton.h"
#include "design/components/SIconButton.h"
#include "design/components/TextLabel.h"
#include "screens/EntryCard.h"
#include "screens/TranscriptText.h"

#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

Q_DECLARE_METATYPE(HistoryEntry)

namespace {

// The audio file "clip.m4a" exists in the test's data folder; "gone.m4a" does not.
HistoryEntry entry(HistoryEntry::Status status, const QString& text, bool offline = false,
                   const QString& audio = QStringLiteral("clip.m4a"))
{
    HistoryEntry e;
    e.status = status;
    e.text = text;
    e.offline = offline;
    // Twelve seconds, which the audio box detail shows as 0:12.
    e.duration = 12;
    // An empty name leaves audioFile unset; the "failed without audio" row expects such an entry
    // to count as missing, like one whose file is not on disk.
    if (!audio.isEmpty())
        e.audioFile = audio;
    return e;
}

// Builds an entry for the meta line only: origin, optional application, a time of day on one fixed
// day, optional latency, duration in seconds and text; status and audio keep their defaults.
HistoryEntry at(const QString& source, std::optional<QString> app, QTime time, std::optional<double> latency,
                double duration, const QString& text)
{
    HistoryEntry e;
    e.source = source;
    e.appName = app;
    e.date = QDateTime(QDate(2026, 3, 14), time);
    e.latency = latency;
    e.duration = duration;
    e.text = text;
    return e;
}

} // namespace

// What a card shows, over the states of an entry, and its meta line.
class TestEntryCard final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void look_data();
    void look();
    void meta_data();
    void meta();
    void widgetFollowsTheLook();
    void textLeftPartlyOnTheClipboardSaysSo_data();
    void textLeftPartlyOnTheClipboardSaysSo();
    void keyboardStaysInTheCardThroughRetry();

private:
    // Created once in initTestCase and kept for the whole test case, so the clip written there is
    // on disk for every test.
    std::unique_ptr<TempDataDir> m_data;
};

void TestEntryCard::initTestCase()
{
    Onest::registerFaces();
    m_data = std::make_unique<TempDataDir>();
    // The audio folder must exist before the clip is written into it; gone.m4a is never written,
    // so entries naming it find no file.
    QVERIFY(QDir().mkpath(Config::audioDirectory()));
    m_data->write(QStringLiteral("audio/clip.m4a"), "audio");
}

void TestEntryCard::look_data()
{
    using S = HistoryEntry::Status;
    QTest::addColumn<HistoryEntry>("entry");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("retrying");
    QTest::addColumn<int>("transcript"); // none, text, editor
    // An empty icon means the row expects no box at all, and the other box columns are then not
    // read.
    QTest::addColumn<QString>("boxIcon");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxButton");
    QTest::addColumn<bool>("canRetry");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<bool>("badge");
    // Action buttons by icon name, in the order the card lays them out.
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<qreal>("opacity");

    // Rows with text keep all three actions, rows without text keep only delete, and an open
    // editor removes them all.
    const QStringList all{"pencil", "copy", "trash-2"};
    const QStringList del{"trash-2"};
    const QString hello = QStringLiteral("Hello there");
    QTest::newRow("done with text") << entry(S::done, hello) << false << false << 1 << "" << "" << "" << false << false << false << all << 1.0;
    QTest::newRow("done, editing") << entry(S::done, hello) << true << false << 2 << "" << "" << "" << false << false << false << QStringList() << 1.0;
    QTest::newRow("done, empty") << entry(S::done, "") << false << false << 0 << "" << "" << "" << false << false << false << del << 1.0;
    // Spaces are still text, so the transcript area and the copy and edit actions stay, though the
    // meta line counts them as 0 words.
    QTest::newRow("done, only spaces counts as text") << entry(S::done, "   ") << false << false << 1 << "" << "" << "" << false << false << false << all << 1.0;
    QTest::newRow("failed, empty") << entry(S::failed, "") << false << false << 0 << "circle-alert" << "Not transcribed" << "Retry" << true << false << false << del << 1.0;
    QTest::newRow("failed with text") << entry(S::failed, hello) << false << false << 1 << "circle-alert" << "Not transcribed" << "Retry" << true << false << false << all << 1.0;
    QTest::newRow("failed with text, editing keeps the box") << entry(S::failed, hello) << true << false << 2 << "circle-alert" << "Not transcribed" << "Retry" << true << false << false << QStringList() << 1.0;
    QTest::newRow("failed offline") << entry(S::failed, "", true) << false << false << 0 << "wifi-off" << "No internet — not transcribed" << "Retry" << true << false << false << del << 1.0;
    // Retrying swaps the offline icon for the loader and the title for the retry one; the button
    // keeps its label but is not offered.
    QTest::newRow("failed offline, retrying") << entry(S::failed, "", true) << false << true << 0 << "loader" << "Transcribing again…" << "Retry" << false << false << false << del << 1.0;
    // With no audio file, or a name whose file is not on disk, nothing can be retried: missing is
    // set and canRetry cleared.
    QTest::newRow("failed without audio") << entry(S::failed, "", false, QString()) << false << false << 0 << "circle-alert" << "Not transcribed" << "Retry" << false << true << false << del << 1.0;
    QTest::newRow("failed, audio file gone") << entry(S::failed, "", false, "gone.m4a") << false << false << 0 << "circle-alert" << "Not transcribed" << "Retry" << false << true << false << del << 1.0;
    // Discarded entries keep their badge and 0.7 opacity in every row, and their box offers
    // Transcribe rather than Retry.
    QTest::newRow("discarded, audio file gone") << entry(S::discarded, "", false, "gone.m4a") << false << false << 0 << "archive" << "Never transcribed" << "Transcribe" << false << true << true << del << 0.7;
    QTest::newRow("discarded, empty") << entry(S::discarded, "") << false << false << 0 << "archive" << "Never transcribed" << "Transcribe" << true << false << true << del << 0.7;
    QTest::newRow("discarded, retrying") << entry(S::discarded, "") << false << true << 0 << "loader" << "Transcribing again…" << "Transcribe" << false << false << true << del << 0.7;
    // Once a discarded entry has text it shows no box, as a done one does, but keeps its badge and
    // opacity.
    QTest::newRow("discarded with text") << entry(S::discarded, hello) << false << false << 1 << "" << "" << "" << false << false << true << all << 0.7;
    QTest::newRow("discarded with text, editing") << entry(S::discarded, hello) << true << false << 2 << "" << "" << "" << false << false << true << QStringList() << 0.7;
}

void TestEntryCard::look()
{
    QFETCH(HistoryEntry, entry);
    QFETCH(bool, editing);
    QFETCH(bool, retrying);
    QFETCH(int, transcript);
    QFETCH(QString, boxIcon);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxButton);
    QFETCH(bool, canRetry);
    QFETCH(bool, missing);
    QFETCH(bool, badge);
    QFETCH(QStringList, buttons);
    QFETCH(qreal, opacity);

    // look is computed from the entry and the two flags alone, without building a widget.
    const EntryCard::Look look = EntryCard::look(entry, editing, retrying);
    QCOMPARE(int(look.transcript), transcript);
    // A box exists exactly when the row names an icon.
    QCOMPARE(look.box.has_value(), !boxIcon.isEmpty());
    if (look.box) {
        QCOMPARE(look.box->icon, boxIcon);
        QCOMPARE(look.box->title, boxTitle);
        QCOMPARE(look.box->button, boxButton);
        QCOMPARE(look.box->canRetry, canRetry);
        QCOMPARE(look.box->missing, missing);
        // Spinning follows the retrying flag and warning follows the failed status in every row,
        // so neither needs a column of its own.
        QCOMPARE(look.box->spinning, retrying);
        QCOMPARE(look.box->warning, entry.status == HistoryEntry::Status::failed);
    }
    QCOMPARE(look.badge, badge);
    QCOMPARE(look.buttons, buttons);
    QCOMPARE(look.opacity, opacity);
}

void TestEntryCard::meta_data()
{
    QTest::addColumn<HistoryEntry>("entry");
    QTest::addColumn<QString>("meta");
    // 34 words separated by spaces, the trailing space adding no word.
    QString thirtyFour;
    for (int i = 0; i < 34; ++i)
        thirtyFour += QStringLiteral("word ");
    // 120 words each ended by a newline: line breaks separate words as spaces do.
    QString hundredTwenty;
    for (int i = 0; i < 120; ++i)
        hundredTwenty += QStringLiteral("so\n");
    // Parts are joined by " · " in this order: application or origin, time as hh:mm, latency in
    // seconds to one decimal, duration as m:ss, word count.
    QTest::newRow("latency before length")
        << at("mac", QStringLiteral("Safari"), QTime(14, 5), 1.4, 12, thirtyFour) << "Safari · 14:05 · 1.4 s · 0:12 · 34 words";
    // A phone origin reads "From phone" and a missing latency drops its part; 65 seconds gives
    // 1:05.
    QTest::newRow("phone, no latency") << at("phone", std::nullopt, QTime(9, 30), std::nullopt, 65, hundredTwenty)
                                       << "From phone · 09:30 · 1:05 · 120 words";
    // 3.9 seconds shows as 0:03, so seconds are cut rather than rounded; empty text leaves out the
    // word count, and with no application the product name takes that place.
    QTest::newRow("no application, no text") << at("mac", std::nullopt, QTime(8, 0), std::nullopt, 3.9, "")
                                             << "Kesto Viruz · 08:00 · 0:03";
    // Spaces only still show a count, of 0 words, unlike the empty text above; 0 seconds is 0:00.
    QTest::newRow("spaces are 0 words") << at("mac", QStringLiteral("Slack"), QTime(23, 59), std::nullopt, 0, "   ")
                                        << "Slack · 23:59 · 0:00 · 0 words";
}

void TestEntryCard::meta()
{
    QFETCH(HistoryEntry, entry);
    QFETCH(QString, meta);
    QCOMPARE(EntryCard::metaText(entry), meta);
}

void TestEntryCard::widgetFollowsTheLook()
{
    // Failed, offline and with some text, so both the transcript and the audio box show.
    HistoryEntry failed = entry(HistoryEntry::Status::failed, QStringLiteral("Half a sentence"), true);
    EntryCard card({failed, false, false, {}});
    // Sized to the card's own heightForWidth so every part has the room the card asks for.
    card.resize(600, card.heightForWidth(600));
    card.show();
    QVERIFY(card.transcript());
    QCOMPARE(card.transcript()->toPlainText(), failed.text);
    // The transcript cannot be edited outside the editor.
    QVERIFY(card.transcript()->isReadOnly());
    QVERIFY(card.audioBox());
    // The detail pairs where the audio is with the 0:12 duration set by entry().
    QCOMPARE(card.audioBox()->detail(), QStringLiteral("Audio saved on your computer · 0:12"));
    QVERIFY(card.audioBox()->button()->isVisible());
    // Its audio removed by hand: said so, and nothing offered that would fail.
    HistoryEntry gone = failed;
    gone.audioFile = QStringLiteral("gone.m4a");
    // The same card takes the new model: a missing file hides the button, and the earlier model
    // brings it back.
    card.setModel({gone, false, false, {}});
    QCOMPARE(card.audioBox()->detail(), QStringLiteral("The audio file is missing · 0:12"));
    QVERIFY(!card.audioBox()->button()->isVisible());
    card.setModel({failed, false, false, {}});
    QVERIFY(card.audioBox()->button()->isVisible());
    QVERIFY(card.actionButton(QStringLiteral("pencil")));
    QCOMPARE(card.actionButton(QStringLiteral("copy"))->help(), QStringLiteral("Copy"));
    // A failed card is drawn without an effect; only the discarded look, at 0.7 opacity, adds one,
    // as checked at the end.
    QVERIFY(!card.graphicsEffect());

    // A transcript given as markup stays plain text.
    HistoryEntry done = failed;
    done.status = HistoryEntry::Status::done;
    done.text = QStringLiteral("<b>bold</b> &amp; <a href=x>link</a>");
    // QPointer turns null if the widget is deleted, so the comparison below shows that setModel
    // kept the same transcript rather than building a new one.
    QPointer<TranscriptText> text = card.transcript();
    card.setModel({done, false, false, {}});
    QVERIFY(!card.audioBox());
    QCOMPARE(card.transcript(), text.data());
    QCOMPARE(card.transcript()->toPlainText(), done.text);

    // Editing with a blank buffer replaces the transcript with the edit box, refuses Save while
    // Cancel stays, and removes the actions.
    card.setModel({done, true, false, QStringLiteral("   ")});
    QVERIFY(!card.transcript());
    QVERIFY(card.editBox());
    QVERIFY(!card.saveButton()->isEnabled());
    QVERIFY(card.cancelButton()->isEnabled());
    QVERIFY(!card.actionButton(QStringLiteral("pencil")));

    done.status = HistoryEntry::Status::discarded;
    card.setModel({done, false, false, {}});
    QVERIFY(card.graphicsEffect());
}

void TestEntryCard::textLeftPartlyOnTheClipboardSaysSo_data()
{
    using S = HistoryEntry::Status;
    QTest::addColumn<HistoryEntry>("entry");
    QTest::addColumn<bool>("shown");
    const QString told = QStringLiteral("Typing stopped after 320 characters: another window came to the front. The "
                                        "rest is on the clipboard.");
    // Done with an error message: the only row whose note shows.
    HistoryEntry partly = entry(S::done, QStringLiteral("Hello there"));
    partly.error = told;
    HistoryEntry whole = entry(S::done, QStringLiteral("Hello there"));
    // A failed transcription says so in its box, not twice.
    HistoryEntry failed = entry(S::failed, QString());
    failed.error = QStringLiteral("The request timed out.");
    // A message made only of spaces counts as none.
    HistoryEntry blank = partly;
    blank.error = QStringLiteral("  ");
    QTest::newRow("done, left partly on the clipboard") << partly << true;
    QTest::newRow("done, went in whole") << whole << false;
    QTest::newRow("failed with its error") << failed << false;
    QTest::newRow("done, blank message") << blank << false;
}

// A text that went in only in part keeps its message on its card, as plain
// text, and loses it when the entry no longer has one.
void TestEntryCard::textLeftPartlyOnTheClipboardSaysSo()
{
    QFETCH(HistoryEntry, entry);
    QFETCH(bool, shown);
    EntryCard card({entry, false, false, {}});
    card.resize(600, card.heightForWidth(600));
    card.show();
    // currentLook gives the note text, or an empty string when no note shows; note() is the
    // widget, null when there is none.
    QCOMPARE(card.currentLook().note, shown ? *entry.error : QString());
    QCOMPARE(card.note() != nullptr, shown);
    if (!shown)
        return;
    QVERIFY(card.note()->isVisible());
    QCOMPARE(card.note()->text(), *entry.error);
    // The message takes room of its own: the card grows by it.
    HistoryEntry whole = entry;
    // reset leaves the entry with no message at all.
    whole.error.reset();
    // Measured before the model changes and at the same width, so the two heights compare like
    // with like.
    const int withNote = card.heightForWidth(600);
    card.setModel({whole, false, false, {}});
    QVERIFY(!card.note());
    QVERIFY(card.heightForWidth(600) < withNote);
}

// The Retry button rests while its retry runs and goes when the text comes:
// the keyboard stays in the card, never moving on to a field elsewhere in
// the window (the sidebar's search).
void TestEntryCard::keyboardStaysInTheCardThroughRetry()
{
    HistoryEntry failed = entry(HistoryEntry::Status::failed, QString(), true);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // A focusable field outside the card, standing for the sidebar search the focus must not move
    // to.
    auto* search = new QLineEdit;
    column->addWidget(search);
    auto* card = new EntryCard({failed, false, false, {}});
    column->addWidget(card);
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Makes the window active so QApplication::focusWidget reports the focus given inside it.
    QApplication::setActiveWindow(&window);
    QVERIFY(card->audioBox());
    card->audioBox()->button()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), card->audioBox()->button());

    // While retrying the button is not enabled, so focus goes to the audio box that holds it
    // instead of on through the tab chain.
    card->setModel({failed, false, true, {}});
    QCOMPARE(QApplication::focusWidget(), card->audioBox());
    // Failed again: back on the button.
    card->setModel({failed, false, false, {}});
    QCOMPARE(QApplication::focusWidget(), card->audioBox()->button());

    card->setModel({failed, false, true, {}});
    HistoryEntry done = failed;
    done.status = HistoryEntry::Status::done;
    done.text = QStringLiteral("Back from the network.");
    // The text arriving removes the box and its button, so focus lands on the card itself.
    card->setModel({done, false, false, {}});
    QVERIFY(!card->audioBox());
    QCOMPARE(QApplication::focusWidget(), card);
}

QTEST_MAIN(TestEntryCard)
#include "TestEntryCard.moc"
