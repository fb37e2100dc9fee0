#pragma once

#include "platform/ClipboardOffer.h"

#include <QStringList>

// A clipboard offer that an application reads (or another program takes
// over) only when the test says so. Each offer also goes on the process's
// own clipboard, so that the test sees what the desktop's clipboard holds.
class FakeClipboardOffer final : public ClipboardOffer
{
public:
    bool offer(const QString& text, bool primary, QString* error) override;
    bool givenBack(bool clipboard, bool primary) override;

    void read() { Q_EMIT taken(); }
    // A read so late after the paste key that it may not be the paste.
    void readLate() { Q_EMIT takenInDoubt(); }
    void takeOver() { Q_EMIT lost(); }
    void ask() { Q_EMIT asking(); }
    // The user answers the application's question no.
    void decline() { Q_EMIT declined(); }
    // The user pressed a key the question does not take: it stays open.
    void leaveOpen() { Q_EMIT unanswered(); }

    // The texts offered, in order, "<text>" or "<text> +primary".
    QStringList offers;
    // The next this many times the own clipboard takes the clipboard back,
    // the claim is void, as with an outdated time: takenBy holds it.
    int voidClaims = 0;
    QString takenBy;
};
