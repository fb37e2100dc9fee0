#pragma once

#include "platform/linux/X11ClipboardOffer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <vector>

#include <sys/types.h>

#include <X11/Xlib.h>

class QSocketNotifier;
class QTimer;

// The X side of X11ClipboardOffer: owns the selections from a window of its
// own, answers every request for them, and tells the offer when the reader
// has taken the text (see X11ClipboardOffer).
// Everything here runs on the offer's own thread.
struct X11ClipboardOwner
{
    struct Transfer
    {
        Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        QByteArray data;
        qsizetype sent = 0;
        bool afterKey = false; // asked for after the paste key went out
        bool late = false;     // unstamped, long after the key
    };

    X11ClipboardOffer* offer = nullptr;
    // Which of the offer's offers the reports are about.
    quint64 offerId = 0;
    Display* display = nullptr;
    Window window = 0;
    QSocketNotifier* notifier = nullptr;
    Atom clipboard = 0, targets = 0, timestamp = 0, utf8 = 0, text = 0, plainUtf8 = 0, plain = 0, incr = 0, stamp = 0;
    QByteArray utf8Text;
    QByteArray latin1Text;
    Time since = 0;
    // The server's time right before the paste key went out: a read stamped
    // earlier was made before the target saw the key.
    Time keyTime = 0;
    // Since the paste key went out, for reads that carry no time.
    QElapsedTimer keyClock;
    // The read that took the text may not have been the paste (see answer()).
    bool inDoubt = false;
    bool ownsClipboard = false;
    bool ownsPrimary = false;
    bool pending = false; // offered, neither taken nor lost yet
    bool hasResources = false; // the X-Resource extension
    int inputOpcode = 0;       // XInput's, 0 without it
    int xkbEvent = 0;          // XKB's event base, 0 without it
    // The keyboard's state as the key events seen so far left it (followed
    // in the order of the events, so each key is read with the modifiers
    // and group it was pressed with).
    unsigned int lookupMods = 0;
    int group = 0;
    // A key that answered no question, until it is let go of.
    int unansweredKey = 0;
    // The reader asks in the terminal itself, answered by a key, before it
    // pastes this text.
    bool inPlace = false;
    // The reader pastes the answer to its question from its own clipboard:
    // a question that closes without the reader taking the clipboard was
    // declined.
    bool answersByOwning = false;
    bool readerOwned = false;
    // Only the process of the window that had the focus when the text was
    // offered counts as its reader (from any of its connections: LibreOffice
    // reads the clipboard through one of its own); a clipboard manager
    // copying every new clipboard does not. Zero base: anyone.
    unsigned long readerBase = 0;
    pid_t readerPid = 0;
    unsigned long idMask = 0;
    // Programs seen reading a new clipboard of their own accord (Chromium
    // does, each time it changes hands): the first read of each text by one
    // of them is that read, however late it comes, never the paste.
    struct Reader
    {
        pid_t pid = 0;
        unsigned long base = 0;
    };
    std::vector<Reader> ownAccordReaders;
    // The text reads the reader made of this offer.
    int readerReads = 0;
    std::vector<Transfer> transfers;
    // A read by the reader is the end only once the reader shows it opened
    // no question over it (a paste confirmation, a new transient window of
    // its own): until the question is gone the text stays offered.
    enum class Stage { offered, confirming, asking, closing };
    Stage stage = Stage::offered;
    Window reader = 0;   // the window that had the focus when the text was offered
    std::vector<Window> created; // top-level windows the reader's client made since the offer
    Window question = 0;
    unsigned long pingToken = 0x4b560000;
    QTimer* pingTimer = nullptr;

    bool open(QString* error);
    void close();
    bool start(const QString& content, bool primary, bool asksInPlace, quint64 id, QString* error);
    Time serverTime();
    void drain();
    void handle(XEvent& event);
    void answer(const XSelectionRequestEvent& request);
    bool sendText(Window requestor, Atom property, Atom target, bool afterKey, bool late);
    void continueTransfer(const XPropertyEvent& event);
    // A whole text went to requestor.
    void textRead(Window requestor, bool afterKey, bool late);
    bool readsOfItsOwnAccord() const;
    void readerReadsOfItsOwnAccord();
    void readBy(Window requestor, bool late);
    bool ofReader(Window window);
    // Asks the reader for the proof that it handled everything so far; false
    // when it answers no pings.
    bool ping();
    void answered();
    Window openQuestion();
    void finishTaken();
    // The reader's question is over, answered yes or no.
    void finishQuestion();
    // The answer to a question in the terminal itself comes as the user's
    // next key there: y pastes, n declines, any other leaves it open.
    void watchKeys(bool on);
    void keyPressed(int keycode);
    void keyReleased(int keycode);
    // The keysym the terminal reads for keycode, with the state it was
    // pressed in.
    unsigned long keysymOf(int keycode);
    void finishDeclined();
    void report(void (ClipboardOffer::*signal)());
};
