// Register tables, counters, the journal, creation, copy and moves of
// contracts, and the cross-register search.
#include "contracts/contract_book.h"

#include "contracts/contract_registers.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "tables/record_move.h"
#include "tables/work_table.h"

#include <QVariant>

namespace contracts {

namespace {

// acnum holds the counter of contract codes, acrst the register list together with each register's
// own number counter, and aclog the journal rows.
const QString kCodes = QStringLiteral("acnum");
const QString kRegisters = QStringLiteral("acrst");
const QString kJournal = QStringLiteral("aclog");

// A counter field as a whole number: a blank one counts as 0; text that is not
// a number is an error naming table, record and field.
qint64 counterValue(dbf::Table& table, dbf::Field f)
{
    // The counter may sit in a character field or a numeric one. Only the character form needs
    // parsing, and only there can the text turn out not to be a number.
    if (f.type() != 'C')
        return f.asInt();
    const QString text = f.asString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // Throwing here happens before setCounter runs, so an unreadable counter is left as it stands
    // and no number is handed out.
    if (!ok)
        throw dbf::Error(QStringLiteral("счетчик не является целым числом: \"%1\"").arg(text), table.path(),
                         table.recNo(), f.name());
    return v;
}

// Stores the value in the field's own type, so that counterValue reads it back the same way next
// time.
void setCounter(dbf::Field f, qint64 value)
{
    if (f.type() == 'C')
        f.set(QString::number(value));
    else
        f.set(value);
}

// A counter taken inside an operation stays locked until the operation ends: another copy taking it waits as long
// as an operation may take, not only the short wait for a record someone edits.
constexpr int kCounterLockWait = 10000;

// Hands out the value stored in field `field` of the table's current record and
// stores the next one, under the record's lock.
qint64 takeFrom(dbf::Table& table, dbf::Field field)
{
    // Must come before edit(), because edit() is the call that waits for the lock.
    table.setLockWait(kCounterLockWait);
    table.edit(); // locks and re-reads the record, so the value handed out is the
                  // one stored now
    try {
        // The stored value is the one handed out, and its successor is written back: a counter of
        // 41 returns 41 and stores 42, a blank one returns 0 and stores 1.
        const qint64 value = counterValue(table, field);
        setCounter(field, value + 1);
        table.post();
        return value;
    } catch (...) {
        // Drops the pending edit so that the table is not left in edit mode, then passes the error
        // on. The caller thus never reaches its commit.
        table.cancel();
        throw;
    }
}

// Record numbers of the stages of contract `code` in `stages`, in file order.
QList<qint64> stagesOf(const QString& db, const QString& stageTable, qint64 code)
{
    QList<qint64> recs;
    dbf::Scan scan(db, stageTable);
    const int cod = scan.fieldIndex(u"COD");
    scan.forEach([&](const dbf::RecordView& r) {
        // The separate blank test keeps a stage without a COD from being counted to any contract,
        // whatever number a blank field would read as.
        if (r.number(cod).value_or(-1) == double(code) && !r.isBlank(cod))
            recs.append(r.recNo());
    });
    return recs;
}

// Tells whether some row of `table` carries the code. moveContract asks this of the target before
// it writes anything.
bool holdsCode(const QString& db, const QString& table, qint64 code)
{
    bool found = false;
    dbf::Scan scan(db, table);
    const int cod = scan.fieldIndex(u"COD");
    scan.forEach([&](const dbf::RecordView& r) {
        // `found` is overwritten by every row visited, so the scan has to end at the first match:
        // returning false stops it, and a later row cannot reset the result.
        found = !r.isBlank(cod) && r.number(cod).value_or(0) == double(code);
        return !found;
    });
    return found;
}

// Locks the head the table stands on, inside the running transaction, and reads it again; `whenLocked` is asked
// about it then (what it throws stops the caller). The lock stays the transaction's, the record as read.
void lockHead(dbf::Table& heads, const std::function<void(dbf::Table& head)>& whenLocked)
{
    heads.edit();
    try {
        if (whenLocked)
            whenLocked(heads);
    } catch (...) {
        heads.cancel();
        throw;
    }
    heads.cancel();
}

} // namespace

QString registerTable(int n, bool archive)
{
    const QString number = QString::number(n);
    QString name = QStringLiteral("dgvr");
    // QString::number writes no leading zeros, so the only number whose text begins with "0" is 0
    // itself; register 10 keeps its digits.
    if (!number.startsWith(u'0'))
        name += number;
    if (archive)
        name += u'a';
    return name;
}

bool isArchiveTable(const QString& headTable)
{
    // Relies on the naming of registerTable: a current table ends in "r" or a digit, so a final
    // "a" can only be the archive suffix. Case is ignored because the table name may arrive in
    // capitals.
    return headTable.endsWith(u'a', Qt::CaseInsensitive);
}

QList<RegisterEntry> readRegisters(const QString& db)
{
    QList<RegisterEntry> list;
    dbf::Scan scan(db, kRegisters);
    const int nm = scan.fieldIndex(u"NM");
    const int name = scan.fieldIndex(u"NAME");
    scan.forEach([&](const dbf::RecordView& r) {
        // The names are trimmed here, which lets userRegister compare them directly with a trimmed
        // display name. A row without a readable NM is listed under number 0.
        list.append({int(r.number(nm).value_or(0)), r.string(name).trimmed()});
    });
    return list;
}

// Returns a position in `registers`, not a register number; read the entry's `number` to get that.
// The loop runs on after a match, which is what makes the last one win.
std::optional<int> userRegister(const QList<RegisterEntry>& registers, const QString& userFio)
{
    std::optional<int> found;
    for (int i = 0; i < registers.size(); ++i)
        if (registers[i].name == userFio.trimmed())
            found = i;
    return found;
}

// Without a slash there is no limit (nullopt), while a slash at the very end gives an empty text.
// Only the first slash divides: "Отдел/12/5" gives "12/5". At most 100 characters after it are
// taken, and trimmed afterwards.
std::optional<QString> registerLimit(const QString& registerName)
{
    const qsizetype slash = registerName.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    return registerName.mid(slash + 1, 100).trimmed();
}

// The counter is the first field of the first record, found by position and not by name, so the
// column order of acnum matters. createContract and copyContract call this inside their
// transaction, which ties the counter's step to the contract it is taken for.
qint64 takeContractCode(const QString& db)
{
    dbf::Table codes = dbf::Table::open(db, kCodes);
    codes.first();
    if (codes.eof())
        throw dbf::Error(QStringLiteral("нет записи счетчика кодов договоров"), codes.path());
    return takeFrom(codes, codes.field(0));
}

qint64 takeRegistrationNumber(const QString& db, int reg)
{
    dbf::Table registers = dbf::Table::open(db, kRegisters);
    // The blank test matters for register 0, which a row without NM could otherwise be taken for.
    // takeFrom works on the table's current record, so it is called while the cursor stands on the
    // matching row.
    for (registers.first(); !registers.eof(); registers.next())
        if (registers.field("NM").asInt() == reg && !registers.field("NM").isBlank())
            return takeFrom(registers, registers.field("F1"));
    throw dbf::Error(QStringLiteral("нет регистра договоров %1").arg(reg), registers.path());
}

// Takes an open table instead of opening one, so that callers can open the journal before their
// first write and fail early when it is not available. The row is posted here, but commits only
// with the caller's transaction.
void appendJournal(dbf::Table& journal, int rg, qint64 code, const QString& oz)
{
    journal.append();
    try {
        journal.field("DT").set(text::today());
        journal.field("RG").set(rg);
        journal.field("NUM").set(code);
        journal.field("R1").set(QString());
        journal.field("OZ").set(oz);
        journal.post();
    } catch (...) {
        journal.cancel();
        throw;
    }
}

dbf::Table openJournal(const QString& db)
{
    return dbf::Table::open(db, kJournal);
}

// One transaction: the counters, the contract and its journal row.
qint64 createContract(const Creator& who, bool numbered)
{
    dbf::Transaction tx;
    // Opening both tables comes before the counters are taken: if either cannot be opened, no
    // counter has been touched yet.
    dbf::Table journal = openJournal(who.db);
    dbf::Table heads = dbf::Table::open(who.db, who.headTable);
    // The code counter is taken before the registration counter, in copyContract as well. Keep
    // this order in both: two copies running at once then cannot each hold the counter the other
    // is waiting for.
    const qint64 code = takeContractCode(who.db);
    const qint64 rnum = numbered ? takeRegistrationNumber(who.db, who.reg) : 0;
    heads.append();
    try {
        heads.field("COD").set(code);
        // An unnumbered contract leaves RNUM as the appended record has it; the 0 in `rnum` is not
        // written.
        if (numbered)
            heads.field("RNUM").set(rnum);
        heads.field("ET").set(0);
        heads.field("VD").set(0);
        heads.field("DST").set(text::today());
        heads.field("KLT").set(who.userFio);
        heads.field("SPLAN").set(0.0);
        heads.field("SPOD").set(0.0);
        heads.field("SOPL").set(0.0);
        // VAL is a text index into the currency list, as searchRegisters reads it; "0" picks the
        // first entry.
        heads.field("VAL").set(QStringLiteral("0"));
        heads.post();
    } catch (...) {
        heads.cancel();
        throw;
    }
    // The mark "-1" in OZ tells a creation from a move, which writes the archive mark or the
    // number of the register left.
    appendJournal(journal, who.reg, code, kCreatedMark);
    tx.commit();
    return code;
}

// One transaction: the counters, the copies and the journal row.
qint64 copyContract(const Creator& who, qint64 headRec, const QList<qint64>& stageRecs, bool numbered)
{
    dbf::Transaction tx;
    dbf::Table journal = openJournal(who.db);
    dbf::Table heads = dbf::Table::open(who.db, who.headTable);
    dbf::Table stages = dbf::Table::open(who.db, stageTableName(who.headTable));
    heads.go(headRec);
    const qint64 code = takeContractCode(who.db);
    // Only the fields listed here differ from the source. SPLAN is not among them, so the copy
    // keeps the planned sum while the prepared and paid sums start at 0.
    tables::FieldChanges changes = {{QStringLiteral("COD"), code},
                                    {QStringLiteral("SPOD"), 0.0},
                                    {QStringLiteral("SOPL"), 0.0},
                                    {QStringLiteral("KLT"), who.userFio}};
    if (numbered)
        changes.append({QStringLiteral("RNUM"), takeRegistrationNumber(who.db, who.reg)});
    // A second handle on the same table: its cursor stays on the record being copied while the new
    // one is added through `heads`. The stages below are handled the same way.
    dbf::Table source = dbf::Table::open(who.db, who.headTable);
    source.go(headRec);
    tables::copyRecord(source, heads, changes);
    dbf::Table stageSource = dbf::Table::open(who.db, stageTableName(who.headTable));
    // The new code ties the copied stages to the copied head. ET is not changed, so the stages
    // keep their numbers.
    const tables::FieldChanges stageChanges = {{QStringLiteral("COD"), code},
                                               {QStringLiteral("SPOD"), 0.0},
                                               {QStringLiteral("SOPL"), 0.0},
                                               {QStringLiteral("KLT"), who.userFio}};
    // An empty list copies the head alone.
    for (qint64 rec : stageRecs) {
        stageSource.go(rec);
        tables::copyRecord(stageSource, stages, stageChanges);
    }
    appendJournal(journal, who.reg, code, kCreatedMark);
    tx.commit();
    return code;
}

int appendStage(const QString& db, const QString& headTable, qint64 headRec, const QString& userFio,
                const std::function<void(dbf::Table& head)>& whenLocked)
{
    dbf::Table heads = dbf::Table::open(db, headTable);
    heads.go(headRec);
    // The head locked and read again: a contract another copy moved away takes no stage, and nobody changes it
    // while its stage is added.
    dbf::Transaction tx;
    lockHead(heads, whenLocked);
    // Read only after lockHead, so the code and the fields copied below come from the head as it
    // is stored now.
    const qint64 code = heads.field("COD").asInt();
    const QString stageTable = stageTableName(headTable);
    dbf::Table stages = dbf::Table::open(db, stageTable);
    // Looked up while the head is locked: a second appendStage on the same contract has to wait
    // for that lock, so the two do not take the same number.
    const QList<qint64> recs = stagesOf(db, stageTable, code);
    int last = 0;
    if (!recs.isEmpty()) {
        // The number follows the last stage in file order, not a count of stages: if that stage
        // has ET 3 the new one gets 4, and a contract without stages starts at 1.
        stages.go(recs.last());
        last = int(stages.field("ET").asInt());
    }
    stages.append();
    try {
        stages.field("COD").set(code);
        stages.field("ET").set(last + 1);
        stages.field("R1").set(heads.field("R1").asString());
        stages.field("NMPOL").set(heads.field("NMPOL").asString());
        stages.field("SPLAN").set(0.0);
        stages.field("SPOD").set(0.0);
        stages.field("SOPL").set(0.0);
        stages.field("VAL").set(QStringLiteral("0"));
        stages.field("VD").set(0);
        stages.field("KLT").set(userFio);
        stages.post();
    } catch (...) {
        stages.cancel();
        throw;
    }
    tx.commit();
    return last + 1;
}

MoveResult moveContract(const QString& db, const QString& sourceTable, qint64 headRec, const QString& targetTable,
                        int rg, int fromReg, const std::function<void(dbf::Table& head)>& whenLocked,
                        const tables::FieldChanges& headChanges)
{
    dbf::Table heads = dbf::Table::open(db, sourceTable);
    heads.go(headRec);
    // A deleted head is the trace of an earlier move, and it is refused before any other table is
    // opened.
    if (heads.isDeleted())
        throw dbf::Error(QStringLiteral("договор уже перенесен другим пользователем"), heads.path(), headRec);
    const qint64 code = heads.field("COD").asInt();
    // Checked before the transaction starts, so a duplicate returns with nothing to undo.
    if (holdsCode(db, targetTable, code))
        return MoveResult::Duplicate;

    dbf::Table journal = openJournal(db);
    dbf::Table target = dbf::Table::open(db, targetTable);
    dbf::Table stages = dbf::Table::open(db, stageTableName(sourceTable));
    dbf::Table targetStages = dbf::Table::open(db, stageTableName(targetTable));
    // One transaction: the stages, the head and the journal row. The head is locked first and read again, so that
    // what is moved is the contract as it is stored now, and nobody changes it meanwhile.
    dbf::Transaction tx;
    lockHead(heads, whenLocked);
    // A head with a blank COD moves without stages. Whatever number the blank reads as, it must
    // not pull along stages that belong to another contract. The record numbers are all collected
    // before the first stage moves, so the moves do not disturb the scan.
    const QList<qint64> stageRecs =
        heads.field("COD").isBlank() ? QList<qint64>() : stagesOf(db, stageTableName(sourceTable), code);
    for (qint64 rec : stageRecs) {
        stages.go(rec);
        tables::moveRecord(stages, targetStages, {});
    }
    heads.go(headRec);
    // `headChanges` apply to the head alone; the stages above are moved unchanged.
    tables::moveRecord(heads, target, headChanges);
    // Moving from register 3 into the current table of register 5 writes "3" in OZ; moving into an
    // archive writes the archive mark instead.
    appendJournal(journal, rg, code, isArchiveTable(targetTable) ? kArchivedMark : QString::number(fromReg));
    tx.commit();
    return MoveResult::Moved;
}

bool closedForArchive(dbf::Table& head)
{
    const double paid = head.field("SOPL").asDouble();
    // The test for 0 excludes a contract with nothing prepared and nothing paid, whose sums are
    // equal too. With a reason in R4, 500 prepared and 500 paid is closed, 500 and 400 is not, and
    // neither is 0 and 0.
    return paid == head.field("SPOD").asDouble() && !head.field("R4").asString().trimmed().isEmpty() && paid != 0;
}

namespace {

// A head another copy changed since the batch read it: no longer closed, it stays.
struct NoLongerClosed {};

} // namespace

BatchArchive archiveClosed(const QString& db, int reg, const QList<qint64>& recs, const std::function<void()>& progress)
{
    BatchArchive result;
    const QString source = registerTable(reg, false);
    const QString target = registerTable(reg, true);
    dbf::Table heads = dbf::Table::open(db, source);
    for (qint64 rec : recs) {
        // Called before the tests, so heads that are skipped advance the progress as well.
        if (progress)
            progress();
        heads.go(rec);
        // A first look without a lock, which spares a transaction for heads that plainly do not
        // qualify. The answer that counts is the one given under the lock below.
        if (heads.isDeleted() || !closedForArchive(heads))
            continue;
        try {
            // The register is passed twice because the contract stays in its register and only
            // changes from the current table to the archive. The callback runs under the head's
            // lock, before any stage is moved, so throwing there leaves the contract whole.
            const MoveResult moved = moveContract(db, source, rec, target, reg, reg, [](dbf::Table& head) {
                if (!closedForArchive(head))
                    throw NoLongerClosed();
            });
            if (moved == MoveResult::Duplicate) {
                result.stoppedByDuplicate = true;
                break;
            }
        } catch (const NoLongerClosed&) {
            // Skips only this head: it is not counted and the batch goes on, unlike the errors
            // caught below.
            continue;
        } catch (const platform::MessageError& e) {
            // A lock another copy holds, a contract moved meanwhile or a disk that refuses: what moved before stays
            // moved, and the batch stops here.
            result.stoppedBy = e.message();
            break;
        }
        ++result.moved;
    }
    return result;
}

QString sortField(SortKey key)
{
    // Indexed by the enum's value, so the order must match the declaration of SortKey; a new key
    // needs its field at the same place here.
    static const char* const fields[] = {"COD", "R1", "NDOG", "RNUM", "DED"};
    return QString::fromLatin1(fields[int(key)]);
}

QString keyText(const dbf::RecordView& record, int field)
{
    if (record.isBlank(field))
        return {};
    const char type = record.layout().field(field).type;
    if (type == 'D')
        return text::formatDate(*record.date(field));
    // The fraction is cut off, not rounded: 12.7 gives "12". The text has no leading zeros, so a
    // search for "015" does not find the number 15.
    if (type == 'N' || type == 'F')
        return QString::number(qint64(*record.number(field)));
    return record.string(field).trimmed();
}

QList<FoundContract> searchRegisters(const QString& db, SortKey key, const QString& value,
                                     const QList<RegisterEntry>& registers, const QStringList& currencies,
                                     const std::function<void(const QString& table)>& tableFailed)
{
    QList<FoundContract> found;
    const QString wanted = value.trimmed();
    const auto registerName = [&](int n) {
        for (const RegisterEntry& e : registers)
            if (e.number == n)
                return e.name;
        return QString();
    };
    // Register 0 is visited even if its table is absent; from 1 on the first gap ends the search.
    // With dgvr1, dgvr2 and dgvr4 present, register 4 is not reached.
    for (int reg = 0; reg == 0 || dbf::Table::exists(db, registerTable(reg, false)); ++reg) {
        for (bool archive : {false, true}) {
            const QString table = registerTable(reg, archive);
            // Each table has its own try, so one that fails does not end the search. Heads already
            // found in it before the error stay in the result.
            try {
                dbf::Scan scan(db, table);
                // Field positions are looked up anew for each table, so the registers need not
                // share one column order.
                const int field = scan.fieldIndex(sortField(key));
                const auto at = [&](const char* name) { return scan.fieldIndex(QString::fromLatin1(name)); };
                const int cod = at("COD"), ndog = at("NDOG"), ded = at("DED"), rnum = at("RNUM"), val = at("VAL");
                const int splan = at("SPLAN"), spod = at("SPOD"), sopl = at("SOPL"), fioz = at("FIOZ");
                const int tipd = at("TIPD"), nmpol = at("NMPOL");
                scan.forEach([&](const dbf::RecordView& r) {
                    // The whole key must be equal, unlike the prefix match of findForward. An
                    // empty search value finds the heads whose key field is blank.
                    if (keyText(r, field) != wanted)
                        return;
                    FoundContract f;
                    f.code = qint64(r.number(cod).value_or(0));
                    f.archived = archive;
                    f.number = r.string(ndog).trimmed();
                    f.date = r.date(ded).value_or(QDate());
                    f.state = archive ? QStringLiteral("в архиве") : QStringLiteral("действующий");
                    f.reg = reg;
                    f.registerName = registerName(reg);
                    const int v = r.string(val).trimmed().toInt();
                    // VAL "2" shows the third entry. A blank or non-numeric VAL counts as 0, an
                    // index outside the list falls back to the first entry, and an empty list
                    // gives an empty text.
                    f.currency = currencies.value(v, currencies.value(0));
                    f.regNumber = qint64(r.number(rnum).value_or(0));
                    f.counterparty = r.string(nmpol).trimmed();
                    f.table = table;
                    f.plan = r.number(splan).value_or(0);
                    f.prepared = r.number(spod).value_or(0);
                    f.paid = r.number(sopl).value_or(0);
                    f.curator = r.string(fioz).trimmed();
                    f.works = r.string(tipd).trimmed();
                    found.append(f);
                });
            } catch (const dbf::Error&) {
                if (tableFailed)
                    tableFailed(table);
            }
        }
    }
    return found;
}

// The rows are not a copy of the heads' layout: COD and PELS are written as text, VAL holds the
// currency code shown and not its index, and DOP1 names the table the head was found in.
void writeFound(const QString& folder, const QList<FoundContract>& found)
{
    dbf::Table t = tables::makeWorkTable(folder, QStringLiteral("dgvrtmp"), tables::contractSearch);
    for (const FoundContract& f : found) {
        t.append();
        t.field("COD").set(QString::number(f.code));
        t.field("OZ").set(f.archived);
        t.field("NDOG").set(f.number);
        t.field("DED").set(f.date);
        t.field("RNUM").set(f.regNumber);
        t.field("DOP1").set(f.table);
        t.field("PELS").set(QString::number(f.reg));
        t.field("SPLAN").set(f.plan);
        t.field("SPOD").set(f.prepared);
        t.field("SOPL").set(f.paid);
        t.field("FIOZ").set(f.curator);
        t.field("TIPD").set(f.works);
        t.field("NMPOL").set(f.counterparty);
        t.field("VAL").set(f.currency);
        t.field("R3").set(f.registerName);
        t.field("R1").set(f.state);
        t.post();
    }
}

// Returns a position in `rows`, not a record number, and does not wrap round to the start. Pass -1
// as `from` to include the first row. An empty `value` matches any key, so it gives the very next
// row.
int findForward(dbf::Table& heads, const QList<qint64>& rows, int from, SortKey key, const QString& value)
{
    const int field = heads.fieldIndex(sortField(key));
    dbf::Scan scan(heads);
    for (int i = from + 1; i < rows.size(); ++i)
        if (keyText(scan.record(rows[i]), field).startsWith(value))
            return i;
    return -1;
}

} // namespace contracts
