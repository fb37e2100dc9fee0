#pragma once

#include <QObject>

#include <memory>

// The desktop's light or dark preference, asked for when made (without
// waiting for the answer) and followed afterwards. Until the desktop has
// answered, and where it states none, the preference is "not dark".
class DesktopColorScheme : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;

    // The desktop's own: the settings portal on the session bus
    // (org.freedesktop.appearance color-scheme, 1 meaning dark).
    static std::unique_ptr<DesktopColorScheme> create();

Q_SIGNALS:
    void changed(bool prefersDark);
    // The desktop did not answer the first question; why, in lower case.
    void noPreference(const QString& why);
};
