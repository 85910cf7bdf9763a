// A temporary folder for one test, with HOME pointed at it so the fixed local folder ~/qel lands inside.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
};

// Copies every file under `from` (hidden ones too) to the same place under `to`; a file that cannot be copied fails
// the running test.
void copyFolder(const QString& from, const QString& to);

// Every entry under `folder`, subfolders and hidden ones included, as "relative/path=<its bytes in hex>" ("=dir" for a
// folder), sorted: what a folder holds, byte for byte, to compare before and after an operation.
QStringList filesUnder(const QString& folder);

// Folder of checked-in fixture files (tests/fixtures).
QString fixturePath(const QString& relative);

} // namespace testsupport
