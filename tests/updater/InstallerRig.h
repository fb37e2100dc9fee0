#pragma once

#include "updater/UpdateInstaller.h"

#include "FakeGemini.h"
#include "ReleaseKey.h"
#include "TempDataDir.h"

#include <QMap>
#include <QTemporaryDir>

#include <memory>

Q_DECLARE_METATYPE(UpdateInstaller::Outcome)

// An install of build 100 in a folder of the test's, a feed server on
// loopback and a key made here: what the installer tests share.
class InstallerRig
{
public:
    // Once per test program: downloads go to a temporary folder of its own.
    bool setUpCase();
    // Before each test: a fresh install, server and key.
    bool setUp();
    void tearDown();

    UpdateInstaller::Outcome run(UpdateInstaller& installer, const UpdateItem& item);
    std::unique_ptr<UpdateInstaller> make(const QString& root);
    // Serves bytes as the release of version, signed by the rig's key.
    UpdateItem release(const QByteArray& bytes, const QString& version = QStringLiteral("120"));
    // Every file and folder under root with its mode and content.
    QMap<QString, QByteArray> snapshot(const QString& root) const;
    QStringList leftInTemp() const;
    bool writeFile(const QString& name, const QByteArray& bytes);
    static QString modeOf(const QString& path);

    QTemporaryDir m_temp; // the process's temporary folder
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QTemporaryDir> m_downloads;
    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<FakeGemini> m_server;
    std::unique_ptr<ReleaseKey> m_key;
    int m_relaunches = 0;
    UpdateTrial::Plan m_plan;
    bool m_playTrial = false;

private:
    bool writeInstall();
};
