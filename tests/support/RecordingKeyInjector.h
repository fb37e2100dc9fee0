#pragma once

#include "platform/KeyInjector.h"

#include <QStringList>

// A key injector that sends nothing and records what it was asked, one entry
// per call: "key:V+Ctrl", "key:Return+Shift", "text:<chunk>".
class RecordingKeyInjector final : public KeyInjector
{
public:
    bool isAvailable(QString* error) override;
    Press pressKey(Key key, KeySource::Modifiers modifiers) override;
    qsizetype typeText(const QString& text) override;
    bool userHoldsKeys() override { return userKeys; }
    quint64 focusWindow() override { return window; }

    // isAvailable() fails with this error when it is not empty.
    QString failure;
    // After this many characters typed in all, the application stops
    // keeping up and typeText() sends no more; -1: it always keeps up.
    qsizetype keepsUpFor = -1;
    QStringList calls;
    // The user holds a modifier key.
    bool userKeys = false;
    // Another program holds the keyboard (an open menu).
    bool keyboardTaken = false;
    // The window with the keyboard focus; 0: none.
    quint64 window = 1;
    // After this many characters typed in all, another window (this one)
    // comes to the front; -1: none does.
    qsizetype focusMovesAfter = -1;
    quint64 otherWindow = 0;

private:
    qsizetype m_typed = 0;
};
