#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh, empty data folder for one test: points KESTO_DATA_DIR at it for the
// object's life. Lives may overlap (a fixture made anew before the old one
// goes): KESTO_DATA_DIR then names the newest folder still there, and the
// value from before them all once every one is gone, never a removed folder
// that a late log line would make again.
class TempDataDir final
{
public:
    TempDataDir();
    // A folder inside base instead of the temporary folder.
    explicit TempDataDir(const QString& base);
    ~TempDataDir();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Writes raw bytes into a file of the folder (fixtures).
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
