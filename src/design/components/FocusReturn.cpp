#include "design/components/FocusReturn.h"

#include "design/components/FocusGuard.h"
#include "design/components/FocusRing.h"

#include <QApplication>
#include <QWidget>

FocusReturn::FocusReturn()
    : m_control(QApplication::focusWidget())
    , m_ring(m_control && FocusRing::shownAround(m_control))
{
}

FocusReturn::~FocusReturn()
{
    if (!m_control || !m_control->isVisible() || !m_control->isEnabled())
        return;
    if (m_ring) {
        // Its window may come back to the front only later, when the window
        // manager says so: the focus arrives with it, ring and all.
        m_control->setProperty(FocusGuard::ringOnArrival, true);
        // Qt gave it back already, without the ring: it arrives once more.
        if (m_control->hasFocus() && !FocusRing::shownAround(m_control))
            m_control->clearFocus();
    }
    m_control->setFocus(m_ring ? Qt::TabFocusReason : Qt::OtherFocusReason);
}
