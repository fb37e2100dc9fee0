#pragma once

#include <QObject>
#include <QString>

// A text that the application itself offers on the desktop's clipboard (and
// on the primary selection when asked), so that it sees the moment another
// application reads it. The offer lasts until another program takes the
// clipboard over; the application's own clipboard (QClipboard) taking it
// back ends it too. Main thread.
class ClipboardOffer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts offering text, replacing any earlier offer; false, with a
    // lower-case sentence for the log, when it cannot.
    virtual bool offer(const QString& text, bool primary, QString* error) = 0;
    // For the offers that follow: the application asks in its own window
    // before it pastes a text with a control character, answered with y or n
    // (any other key leaves the question open) rather than in a window of
    // its own.
    virtual void setAsksInPlace(bool asks) { Q_UNUSED(asks) }
    // The paste key goes out right after this returns: a read made before
    // it (one that a target makes of its own accord on seeing the new
    // clipboard, however late it gets round to it) is not the paste.
    virtual void keySent() {}
    // Lets every program see the display's current time, the application's
    // own clipboard among them: an owner that took the clipboard since may
    // hold a time newer than the last one that clipboard saw, and giving the
    // clipboard back with an older time would do nothing.
    virtual void announceTime() {}
    // Whether the application's own clipboard holds the clipboard (and the
    // primary selection) it asked for: the server ignores a claim with an
    // older time than the last owner's, and the own clipboard never learns.
    virtual bool givenBack(bool clipboard, bool primary)
    {
        Q_UNUSED(clipboard);
        Q_UNUSED(primary);
        return true;
    }

    // The desktop's clipboard (the X11 CLIPBOARD and PRIMARY selections).
    static ClipboardOffer& system();

Q_SIGNALS:
    // The application read the whole text (once per offer); when it asked a
    // question first, once the question is over.
    void taken();
    // What read the text was a question the application asks before it
    // pastes (a window of its own that opened on the read): taken comes
    // once the question is answered.
    void asking();
    // The application read the text, but so long after the paste key that
    // the read cannot be told from one of its own accord, or from the first
    // of several its paste makes: the text stays offered, and a later read
    // is reported again.
    void takenInDoubt();
    // Another program took the clipboard before anyone read the text.
    void lost();
    // The question was answered no: nothing was pasted.
    void declined();
    // The user pressed (and let go of) a key that a question asked in the
    // application's own window does not take: it is still open, and the
    // next key there answers it.
    void unanswered();
};
