// The local folder follows HOME, so tests point it at a temporary folder.
#include "platform/files/local_folder.h"

#include "platform/files/paths.h"

#include <QDir>

namespace files {

QString localFolder() { return join(QDir::homePath(), QStringLiteral("qel")); }
QString localDbFolder() { return join(localFolder(), QStringLiteral("db")); }
QString localTmpFolder() { return join(localFolder(), QStringLiteral("tmp")); }

void makeLocalFolders()
{
    makePath(localDbFolder());
    makePath(localTmpFolder());
}

} // namespace files
