#pragma once

#include "core/Config.h"

#include <QWidget>

class AppState;
class Capabilities;
class PermissionCard;
class StatusLine;
class StepTrail;
class TextLabel;

// The third step: whether the X11 session lets Kesto Viruz watch the talk
// key and type, and how to get such a session when it does not. It follows
// the application's own check, which repeats every 2 s until access is there,
// and says when another program holds the talk key too.
class AccessibilityStep final : public QWidget
{
    Q_OBJECT

public:
    AccessibilityStep(AppState& state, Capabilities& capabilities, QWidget* parent = nullptr);

    // What to do when another program uses the talk key too: choose others
    // in the last step.
    static QString keysTakenAdvice(HotkeyKind kind);

    PermissionCard* card() const { return m_card; }
    TextLabel* hint() const { return m_hint; }
    StepTrail* trail() const { return m_trail; }
    StatusLine* keysTaken() const { return m_keysTaken; }

private:
    void refresh();

    AppState& m_state;
    Capabilities& m_capabilities;
    PermissionCard* m_card;
    TextLabel* m_hint;
    StepTrail* m_trail;
    StatusLine* m_keysTaken;
};
