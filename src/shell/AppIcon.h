#pragma once

#include <QIcon>

// The application's icon on its windows, in the taskbar and the window
// switcher.
namespace AppIcon {

// The icon theme's "kesto-viruz" where the desktop has it, else the picture
// shipped with the program, drawn at each size a taskbar or a window
// switcher asks for.
QIcon icon();

} // namespace AppIcon
