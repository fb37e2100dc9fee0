#pragma once

#include "platform/KeyInjector.h"

#include <QStringList>

// A key injector that sends nothing and records what it was asked, one entry
// per call: "key:V+Ctrl", "key:Return+Shift", "text:<chunk>".
class RecordingKeyInjector final : public KeyInjector
{
public:
    bool isAvailable(QString* error) override;
    void pressKey(Key key, KeySource::Modifiers modifiers) override;
    qsizetype typeText(const QString& text) override;

    // isAvailable() fails with this error when it is not empty.
    QString failure;
    // After this many characters typed in all, the application stops
    // keeping up and typeText() sends no more; -1: it always keeps up.
    qsizetype keepsUpFor = -1;
    QStringList calls;

private:
    qsizetype m_typed = 0;
};
