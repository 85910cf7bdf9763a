// Writing the operation log, making the month's table so that two copies can do it at the same moment.
#include "shell/operation_log.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/dates.h"
#include "tables/create.h"
#include "tables/names.h"

#include <QCoreApplication>

#include <cerrno>
#include <unistd.h>

namespace shell {

namespace {

constexpr int kKomWidth = 50;
constexpr int kR2Width = 25;

// Makes the table under a name of this process and links it into place: link() fails when the name is taken,
// so of two copies making the month's table at once one wins and the other uses the winner's table.
void ensureLogTable(const QString& dbPath, const QString& name)
{
    if (dbf::Table::exists(dbPath, name))
        return;
    const QString temp = QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid());
    tables::createTable(dbPath, temp, tables::operationLog);
    const QString tempPath = dbf::Table::resolve(dbPath, temp);
    const QString finalPath = files::join(dbPath, name + QStringLiteral(".dbf"));
    const int rc = ::link(files::nativePath(tempPath).constData(), files::nativePath(finalPath).constData());
    const int err = errno;
    files::removeFile(tempPath);
    if (rc != 0 && err != EEXIST)
        throw dbf::Error(QStringLiteral("не удалось создать таблицу: %1").arg(QString::fromLocal8Bit(strerror(err))),
                         finalPath);
}

} // namespace

LogRecord logRecord(const QString& op, const QString& userFio, const QString& text, const QDateTime& now)
{
    LogRecord r;
    r.op = op.left(25);
    r.fm = userFio.left(15);
    r.kom = text.left(kKomWidth);
    r.r2 = text.mid(kKomWidth, kR2Width);
    r.dt = now.date();
    r.tm = text::formatTime(now.time());
    return r;
}

void writeLog(const QString& dbPath, const LogRecord& r)
{
    const QString name = tables::operationLogName(r.dt);
    ensureLogTable(dbPath, name);
    dbf::Table log = dbf::Table::open(dbPath, name);
    log.append();
    log.field("op").set(r.op);
    log.field("fm").set(r.fm);
    log.field("kom").set(r.kom);
    log.field("dt").set(r.dt);
    log.field("tm").set(r.tm);
    log.field("r2").set(r.r2);
    log.post();
}

void lgop(const QString& dbPath, const QString& userFio, const QString& op, const QString& text)
{
    writeLog(dbPath, logRecord(op, userFio, text, QDateTime::currentDateTime()));
}

} // namespace shell
