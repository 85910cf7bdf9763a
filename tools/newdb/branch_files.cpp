// Archiver scripts of the branch exchange (packing with arj) and the payee requisites workbook template.
#include "branch_files.h"

#include "platform/dbf/error.h"
#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace newdb {
namespace {

// Packs the exchange table into the archive; arj adds ".arj" to the archive's name. Every argument is quoted,
// so a name with blanks or "$(...)" stays one name and is never run.
constexpr const char* packScript =
    "#!/bin/sh\n"
    "# ARH.sh ARCHIVE_WITHOUT_EXTENSION TABLE_FILE: packs the branch's exchange table for sending.\n"
    "[ $# -eq 2 ] || { echo \"usage: ARH.sh archive table\" >&2; exit 2; }\n"
    "exec arj a -e -y \"$1\" \"$2\"\n";

// Unpacks a received archive: the folder (ending with "/"), the archive's name without its leading "z", and
// the folder to unpack into.
constexpr const char* unpackScript =
    "#!/bin/sh\n"
    "# ARH_IN.sh FOLDER/ NAME_WITHOUT_Z TARGET_FOLDER: unpacks a branch's archive z<NAME> into the target folder.\n"
    "[ $# -eq 3 ] || { echo \"usage: ARH_IN.sh folder/ name target\" >&2; exit 2; }\n"
    "exec arj e -y \"${1}z${2}\" \"${3%/}/\"\n";

bool writeScript(const QString& path, const char* body)
{
    if (QFileInfo::exists(path))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(body) < 0)
        throw dbf::Error(QStringLiteral("не удалось записать файл"), path);
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

void payeeTemplate(sheet::Sheet& s)
{
    s.set(8, 4, QStringLiteral("Получатель"));
    s.set(8, 20, QStringLiteral("ИНН"));
    s.set(8, 22, QStringLiteral("КПП"));
    s.set(8, 25, QStringLiteral("БИК"));
    s.set(8, 26, QStringLiteral("Расчетный счет"));
    s.setColumnWidth(4, 50);
    for (int c : {20, 22, 25})
        s.setColumnWidth(c, 14);
    s.setColumnWidth(26, 24);
}

} // namespace

QStringList writeBranchFiles(const QString& db)
{
    QStringList written;
    if (writeScript(QDir(db).filePath(QStringLiteral("ARH.sh")), packScript))
        written << QStringLiteral("ARH.sh");
    if (writeScript(QDir(db).filePath(QStringLiteral("ARH_IN.sh")), unpackScript))
        written << QStringLiteral("ARH_IN.sh");
    const QString plrkv = QDir(db).filePath(QStringLiteral("plrkv.xlsx"));
    if (!QFileInfo::exists(plrkv)) {
        sheet::Workbook book;
        payeeTemplate(book.sheet(1));
        book.save(plrkv);
        written << QStringLiteral("plrkv.xlsx");
    }
    return written;
}

} // namespace newdb
