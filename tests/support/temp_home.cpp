// Temporary HOME for tests.
#include "support/temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace testsupport {

// Gives a test its own HOME and the means to copy a folder tree, snapshot it and find fixtures.
// The old HOME is read before the new one is set, and the destructor's body puts it back before
// the temporary folder goes with its member.
TempHome::TempHome() : oldHome_(qgetenv("HOME"))
{
    qputenv("HOME", dir_.path().toLocal8Bit());
}

TempHome::~TempHome()
{
    qputenv("HOME", oldHome_);
}

void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The rest of the path keeps its leading slash: from "/a" to "/t", "/a/b/c" becomes
        // "/t/b/c", so `from` comes without a trailing slash.
        const QString target = to + file.mid(from.size());
        // QFile::copy makes no folders, so the parent must exist first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(file, target)) << file.toStdString();
    }
}

QStringList filesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        out << QDir(folder).relativeFilePath(path) + u'=' +
                   (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QStringLiteral("dir"));
    }
    // QDirIterator promises no order; two snapshots compare equal only once sorted.
    out.sort();
    return out;
}

QString fixturePath(const QString& relative)
{
    QString root = qEnvironmentVariable("ZELTO_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(ZELTO_SOURCE_DIR_DEFAULT);
    return QDir(root).filePath(QStringLiteral("tests/fixtures/") + relative);
}

} // namespace testsupport
