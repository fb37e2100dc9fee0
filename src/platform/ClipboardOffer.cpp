/*
 * Returns one function-local X11 implementation, built on first call.
 */
#include "platform/ClipboardOffer.h"

#include "platform/linux/X11ClipboardOffer.h"

ClipboardOffer& ClipboardOffer::system()
{
    static X11ClipboardOffer offer;
    return offer;
}
