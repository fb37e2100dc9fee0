#pragma once

#include <QList>
#include <QObject>
#include <QRect>

#include <memory>

// The dialogs of other applications on screen (the desktop's file chooser, a
// question another program asks), framed as the window manager shows them,
// followed as they open, close and move: the floating pill keeps clear of
// them as it does of the application's own windows. Only where a window
// manager lists its windows (X11 with EWMH); none elsewhere. Main thread.
class OtherDialogs final : public QObject
{
    Q_OBJECT

public:
    explicit OtherDialogs(QObject* parent = nullptr);
    ~OtherDialogs() override;

    // In the application's own coordinates (device-independent pixels).
    QList<QRect> frames() const { return m_frames; }

Q_SIGNALS:
    void changed();

private:
    struct Connection;

    void read();
    void look();

    std::unique_ptr<Connection> m_connection;
    QList<QRect> m_frames;
};
