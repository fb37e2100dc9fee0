#pragma once

#include <QString>

typedef struct _XDisplay Display;

// The typing benchmark's bound: key strokes sent through XTest with one round
// trip to the X server after each and no pause of its own, so that what it
// takes is the X server's and the target's share of typing, whatever the
// constants of the typing measured beside it. A character the keyboard map
// lacks goes as a stand-in key the map has: the same number of keys, with no
// change of the map (which the typing measured owns).
class ReferenceTypist final
{
public:
    ReferenceTypist();
    ~ReferenceTypist();
    ReferenceTypist(const ReferenceTypist&) = delete;
    ReferenceTypist& operator=(const ReferenceTypist&) = delete;

    bool ok() const { return m_x != nullptr; }

    // What typing text this way puts in the target.
    QString arriving(const QString& text) const;
    // Sends text's keys to the focused window, a line break as Shift+Return.
    void type(const QString& text);

private:
    Display* m_x;
};
