#pragma once

#include "platform/ClipboardOffer.h"

#include <QThread>

#include <functional>
#include <memory>

struct X11ClipboardOwner;

// Owns CLIPBOARD (and PRIMARY) from an X connection and a window of its own,
// on a thread of its own, so that requests are answered even while the
// interface thread waits for the application's own clipboard. A text target
// read in full (directly, or in increments for a large text) by the process
// of the window that had the focus (from any of its connections) counts as
// taken, once that window's client answers a ping without having opened a
// question over the read (a new transient window of its own, as a
// terminal's paste confirmation); with a question, once the question is gone
// and the client answered again; where the terminal asks in place
// (rxvt-unicode), once the user answers there (y pastes, n declines; any other
// key leaves the question open, and is told once it is let go of). A request
// for the list of targets is no read, nor is one stamped with a time before the
// paste key went out, or unstamped and made before it (a target reading a new
// clipboard of its own accord); an unstamped read long after the key is taken
// in doubt. A program once seen reading of its own accord (before a key, or
// twice after one key it woke to late) has its first read of each text taken
// as such a read wherever it falls, and its next as the paste.
class X11ClipboardOffer final : public ClipboardOffer
{
    Q_OBJECT

public:
    X11ClipboardOffer();
    ~X11ClipboardOffer() override;

    bool offer(const QString& text, bool primary, QString* error) override;
    void setAsksInPlace(bool asks) override { m_asksInPlace = asks; }
    void keySent() override;
    void announceTime() override;
    bool givenBack(bool clipboard, bool primary) override;
    // Emits signal for a report the owner's thread sent, unless it is about an offer
    // that a newer one replaced: a read or a loss of the old text is none of
    // the new one's.
    void report(quint64 offerId, void (ClipboardOffer::*signal)());

private:
    // Runs work on m_thread and waits until it has run (or been dropped).
    void onOwnerThread(const std::function<void()>& work);

    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread
    std::unique_ptr<X11ClipboardOwner> m_owner;
    bool m_asksInPlace = false;
    quint64 m_offerId = 0; // the latest offer's
};
