/*
 * Records each offer and copies it to the process clipboard, and to the selection when primary.
 * givenBack() succeeds except for the next voidClaims clipboard reclaims, which put takenBy on the
 * clipboard instead.
 */
#include "FakeClipboardOffer.h"

#include <QClipboard>
#include <QGuiApplication>

bool FakeClipboardOffer::offer(const QString& text, bool primary, QString*)
{
    offers << (primary ? text + QStringLiteral(" +primary") : text);
    QGuiApplication::clipboard()->setText(text);
    if (primary)
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    return true;
}

bool FakeClipboardOffer::givenBack(bool clipboard, bool)
{
    if (!clipboard || voidClaims == 0)
        return true;
    --voidClaims;
    QGuiApplication::clipboard()->setText(takenBy);
    return false;
}
