// Writing the operation log, making the month's table so that two copies can do it at the same moment.
#include "shell/operation_log.h"
#include "platform/text/clock.h"

#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "tables/table_once.h"
#include "tables/create.h"
#include "tables/names.h"

namespace shell {

namespace {

constexpr int kKomWidth = 50;
constexpr int kR2Width = 25;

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
    // Of two copies making the month's table at once one makes it and both write into it.
    tables::createTableOnce(dbPath, name, [&](const QString& scratch) {
        tables::createTable(dbPath, scratch, tables::operationLog);
    });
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
    writeLog(dbPath, logRecord(op, userFio, text, text::now()));
}

} // namespace shell
