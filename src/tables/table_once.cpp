// A table written under a name of this process and linked into place.
#include "tables/table_once.h"

#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/files/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tables {

bool createTableOnce(const QString& folder, const QString& name,
                     const std::function<void(const QString& scratchName)>& make)
{
    if (dbf::Table::exists(folder, name))
        return false;
    const QString scratch = QStringLiteral("~%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
    make(scratch);
    const QString from = dbf::Table::resolve(folder, scratch);
    const QString to = files::join(folder, name + QStringLiteral(".dbf"));
    const bool linked = ::link(files::nativePath(from).constData(), files::nativePath(to).constData()) == 0;
    const int linkError = errno;
    const QString scratchStem = QFileInfo(from).completeBaseName();
    for (const QFileInfo& part : QDir(folder).entryInfoList({scratchStem + QStringLiteral(".*")}, QDir::Files)) {
        // Companions (a memo file) follow the table; the scratch table itself goes.
        if (linked && part.filePath() != from)
            QFile::rename(part.filePath(), files::join(folder, name + u'.' + part.suffix()));
        else
            QFile::remove(part.filePath());
    }
    if (!linked && linkError != EEXIST)
        throw dbf::Error(QStringLiteral("Не удалось создать таблицу %1: %2")
                             .arg(name, QString::fromLocal8Bit(std::strerror(linkError))),
                         to);
    return linked;
}

} // namespace tables
