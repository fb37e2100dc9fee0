#include "platform/DesktopColorScheme.h"

#include "platform/linux/PortalColorScheme.h"

std::unique_ptr<DesktopColorScheme> DesktopColorScheme::create()
{
    return std::make_unique<PortalColorScheme>();
}
