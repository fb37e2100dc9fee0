/*
 * Keeps the theme on the desktop's colour scheme and animation on its reduce-motion setting.
 * follow runs at construction and on every Theme change, but makes the colour-scheme watcher once,
 * and only while the mode is Auto. The motion setting is copied into Animation at once and on
 * every change.
 */
#include "shell/DesktopTheme.h"

#include "core/Log.h"
#include "design/Animation.h"
#include "design/Theme.h"
#include "platform/DesktopColorScheme.h"
#include "platform/DesktopMotion.h"

DesktopTheme::DesktopTheme(QObject* parent)
    : QObject(parent)
{
    connect(&Theme::instance(), &Theme::changed, this, &DesktopTheme::follow);
    // Run at once, for a mode that is already Auto at start.
    follow();
    m_motion = DesktopMotion::create();
    connect(m_motion.get(), &DesktopMotion::changed, this, [](bool reduced) {
        Log::write(reduced ? QStringLiteral("the desktop asks for reduced motion")
                           : QStringLiteral("the desktop allows motion"));
        Animation::setReduceMotion(reduced);
    });
    Animation::setReduceMotion(m_motion->reduced());
}

// Motion is the desktop's to reduce only while we follow it.
DesktopTheme::~DesktopTheme()
{
    Animation::setReduceMotion(false);
}

void DesktopTheme::follow()
{
    // Once made, the watcher stays even if the mode later leaves Auto.
    if (m_scheme || Theme::instance().mode() != Theme::Mode::Auto)
        return;
    m_scheme = DesktopColorScheme::create();
    connect(m_scheme.get(), &DesktopColorScheme::noPreference, this,
            [](const QString& why) { Log::write(why + QStringLiteral("; the theme follows light")); });
    connect(m_scheme.get(), &DesktopColorScheme::changed, &Theme::instance(), &Theme::setDesktopPrefersDark);
    // The current answer is applied now; later ones arrive through changed.
    Theme::instance().setDesktopPrefersDark(m_scheme->prefersDark());
}
