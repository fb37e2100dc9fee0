#pragma once

#include "platform/FileChooser.h"

#include <QDBusAbstractInterface>
#include <QVariantMap>

#include <functional>

class QEventLoop;

// One request the portal answers later (org.freedesktop.portal.Request),
// typed so that its signal connects like any Qt signal.
class PortalRequest final : public QDBusAbstractInterface {
    Q_OBJECT

public:
    PortalRequest(const QString& path, QObject* parent);

Q_SIGNALS:
    void Response(uint response, const QVariantMap& results);
};

// The file chooser of the desktop portal, asked over the session bus.
class PortalFileChooser final : public FileChooser {
    Q_OBJECT

public:
    explicit PortalFileChooser(QObject* parent = nullptr);

    bool ready() const override { return m_ready; }
    std::optional<QString> openFile(quint64 parentWindow, const QString& title, const QString& filter,
                                    QString* why) override;
    std::optional<QString> saveFile(quint64 parentWindow, const QString& title, const QString& suggestedPath,
                                    const QString& filter, QString* why) override;
    void leave() override;

    // Asks, without waiting, whether the portal has a chooser.
    void ask();

private:
    std::optional<QString> choose(const QString& method, quint64 parentWindow, const QString& title,
                                  QVariantMap options, QString* why);
    // Ends the wait under way, which the desktop did not answer.
    void abandon(const QString& why);

    bool m_ready = false;
    int m_requests = 0;
    // The wait under way: its loop, and whether the portal's dialog is on
    // screen over the window that waits.
    QEventLoop* m_waiting = nullptr;
    std::function<bool()> m_dialogShown;
    QString m_why;
};
