#pragma once

#include <QObject>
#include <QString>

class QTimer;

// Finishes an update whose new version runs but whose install could not
// record it (a full disk, a folder that cannot be written): tried again
// while the application runs, until the journal is gone. Main thread only.
class UpdateConfirmation final : public QObject
{
    Q_OBJECT

public:
    explicit UpdateConfirmation(const QString& root, QObject* parent = nullptr);

    void start();
    bool isConfirmed() const { return m_confirmed; }

Q_SIGNALS:
    void confirmed();
    // The first try that could not finish it, with why.
    void waiting(const QString& reason);

private:
    void attempt();

    QString m_root;
    QTimer* m_timer;
    bool m_confirmed = false;
    bool m_told = false;
};
