// Temporary HOME for tests.
#include "support/temp_home.h"

#include <QDir>

namespace testsupport {

TempHome::TempHome() : oldHome_(qgetenv("HOME"))
{
    qputenv("HOME", dir_.path().toLocal8Bit());
}

TempHome::~TempHome()
{
    qputenv("HOME", oldHome_);
}

QString fixturePath(const QString& relative)
{
    QString root = qEnvironmentVariable("ZELTO_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(ZELTO_SOURCE_DIR_DEFAULT);
    return QDir(root).filePath(QStringLiteral("tests/fixtures/") + relative);
}

} // namespace testsupport
