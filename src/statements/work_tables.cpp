// Writing the statement work tables whole: scratch tables filled, then renamed over the old ones while those
// are held exclusively, so no copy ever opens a half-written statement.
#include "statements/work_tables.h"

#include "platform/dbf/table.h"
#include "platform/files/error.h"
#include "platform/files/paths.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "tables/table_once.h"

#include <QCoreApplication>
#include <cstdio>
#include <optional>
#include <vector>

namespace statements {

namespace {

// Each work table travels as one Target through three steps of writeWorkTables: holdOld locks the
// old table, fill builds the scratch one, and putInPlace renames it over the old. A step is
// finished for all targets before the next begins, so a busy table stops the work before anything
// is written. The hold stays in the Target until the function ends and is empty when there was no
// old table. lineFromRecord and setRecordFromLine share the list lineMembers, which keeps reading
// and writing on the same fields.
struct Target {
    QString name;                       // the work table's name
    QString scratch;                    // its scratch name while it is written
    std::optional<dbf::Table> held;     // the old table, held exclusively until it is replaced
};

// An empty result means there is no old table to protect, as on an account's first load.
std::optional<dbf::Table> holdOld(const QString& db, const QString& name, const QString& account)
{
    if (!dbf::Table::exists(db, name))
        return std::nullopt;
    try {
        return dbf::Table::open(db, name, dbf::OpenMode::Exclusive);
    } catch (const dbf::Error& e) {
        // Only the "in use" fault, recognised by its text, becomes the refusal naming the account;
        // other errors pass on unchanged.
        if (e.fault() == QString::fromUtf8(dbf::tableInUseText))
            throw StatementError(workTablesBusyText(account));
        throw;
    }
}

// With balance set, read.balance must hold a value: it is used without a check and gives the
// table's single row.
void fill(const QString& db, const QString& scratch, const StatementRead& read, bool balance)
{
    tables::createTable(db, scratch, balance ? tables::statementBalance : tables::statementLine);
    dbf::Table t = dbf::Table::open(db, scratch, dbf::OpenMode::Exclusive);
    if (balance) {
        t.append();
        t.field("DATA").set(read.balance->DATA);
        t.field("SIN").set(read.balance->SIN);
        t.field("SOUT").set(read.balance->SOUT);
        t.post();
        return;
    }
    for (const StatementLine& line : read.lines) {
        t.append();
        setRecordFromLine(t, line);
        t.post();
    }
}

void putInPlace(const QString& db, Target& target)
{
    const QString from = dbf::Table::resolve(db, target.scratch);
    // An old table is replaced under its own path; without one the file is named after the table
    // with ".dbf".
    const QString to = target.held ? target.held->path() : files::join(db, target.name + QStringLiteral(".dbf"));
    if (std::rename(files::nativePath(from).constData(), files::nativePath(to).constData()) != 0) {
        // errno is taken at once, before another call can change it.
        const QString reason = files::reasonOf(errno);
        dbf::Error e(QStringLiteral("Не удалось заменить рабочую таблицу выписки: %1").arg(reason), to);
        e.setReason(reason);
        throw e;
    }
}

} // namespace

QString workTablesBusyText(const QString& account)
{
    return QStringLiteral("Выписка по счету %1 открыта в другой копии программы. Загрузка отменена: закройте "
                          "выписку этого счета там и повторите")
        .arg(account.trimmed());
}

void writeWorkTables(const QString& dbPath, const QString& account, const StatementRead& read)
{
    // The process number keeps two running copies from writing the same scratch file: table "o123"
    // in process 4711 is built as "~o123_4711".
    const QString pid = QString::number(QCoreApplication::applicationPid());
    std::vector<Target> targets;
    // The balance goes in front because fill below is told which table it is by this position.
    if (read.balance)
        targets.push_back({tables::statementBalanceName(account), {}, {}});
    targets.push_back({tables::statementLinesName(account), {}, {}});
    for (Target& t : targets) {
        t.scratch = QStringLiteral("~%1_%2").arg(t.name, pid);
        t.held = holdOld(dbPath, t.name, account);
    }
    try {
        for (const Target& t : targets) {
            try {
                // Being first is not enough: without a balance row the lines table is the first
                // target, so the second condition is needed. The loop must take t by reference for
                // the addresses to match.
                fill(dbPath, t.scratch, read, &t == &targets.front() && read.balance);
            } catch (const platform::MessageError&) {
                tables::rethrowForTable(dbPath, t.scratch, t.name);
            }
        }
        for (Target& t : targets)
            putInPlace(dbPath, t);
    } catch (...) {
        // The failure may have come before a scratch table was made, so existence is tested first.
        for (const Target& t : targets)
            if (dbf::Table::exists(dbPath, t.scratch))
                dbf::Table::remove(dbPath, t.scratch);
        throw;
    }
}

StatementLine lineFromRecord(dbf::Table& table)
{
    StatementLine line;
    for (const LineMember& m : lineMembers()) {
        // A field that the table lacks leaves its member empty instead of failing.
        const int i = table.fieldIndex(QString::fromLatin1(m.field));
        if (i >= 0)
            line.*m.member = table.field(i).asString();
    }
    return line;
}

void setRecordFromLine(dbf::Table& table, const StatementLine& line)
{
    for (const LineMember& m : lineMembers()) {
        const int i = table.fieldIndex(QString::fromLatin1(m.field));
        // Empty members are skipped, so this cannot clear a field: a value already in the record
        // stays. fill calls it on a newly appended record.
        if (i >= 0 && !(line.*m.member).isEmpty())
            table.field(i).set(line.*m.member);
    }
}

} // namespace statements
