#pragma once

#include <QPointer>

class QWidget;

// The keyboard focus before a dialog, given back when the dialog is over:
// to the control that had it, with its ring when it showed one. A dialog
// takes the focus for its time, and Qt gives it back for the window's sake,
// not the keyboard's, so the ring a keyboard user follows would be gone.
class FocusReturn final
{
public:
    FocusReturn();
    ~FocusReturn();

    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_control;
    bool m_ring = false;
};
