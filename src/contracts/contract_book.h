// The register of contracts without a window: table names of a register, the
// code and registration counters, the journal aclog, creating, copying and
// moving contracts between registers and archives, and the search over every
// register. The contracts window and tests call these; every write checks first
// and undoes what it did when a later step fails.
#pragma once

#include "platform/dbf/table.h"
#include "tables/record_move.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace contracts {

// The heads table of register n: "dgvr" + n, except that a number whose text
// begins with "0" gives "dgvr"; "a" appended for its archive (register 3 ->
// dgvr3, dgvr3a; 10 -> dgvr10; 0 -> dgvr, dgvra).
QString registerTable(int n, bool archive);
// Whether a heads table is an archive (its name ends with "a").
bool isArchiveTable(const QString& headTable);

// One row of the register list acrst.
struct RegisterEntry {
    int number = 0; // NM
    QString name;   // NAME
};
// The register list in table order. Throws dbf::Error.
QList<RegisterEntry> readRegisters(const QString& db);
// The entry preselected for the user: the last one whose name is the user's
// display name.
std::optional<int> userRegister(const QList<RegisterEntry>& registers, const QString& userFio);
// The limit number a register draws on in the central mode: the text after the
// first "/" of its name.
std::optional<QString> registerLimit(const QString& registerName);

// Hands out the next contract code of acnum (its first field), under the
// record's lock. Throws dbf::Error naming table, record and field when the
// counter is not a number; nothing is written then.
qint64 takeContractCode(const QString& db);
// Hands out the next registration number of register `reg` (F1 of its acrst
// row), under the row's lock. Throws dbf::Error when the register has no row or
// F1 is not a number.
qint64 takeRegistrationNumber(const QString& db, int reg);

// Journal rows of aclog.
inline const QString kCreatedMark = QStringLiteral("-1");
// Appends a journal row: today, register `rg`, code, empty R1, `oz`. Throws
// dbf::Error.
void appendJournal(dbf::Table& journal, int rg, qint64 code, const QString& oz);
// Opens aclog; a failure is the refusal "договор не зарегистрирован" of
// creation and copy.
dbf::Table openJournal(const QString& db);
inline const char16_t kNotJournalled[] = u"Ошибка - договор не зарегистрирован в журнале и не создан. Повторите "
                                         u"операцию";

// Who creates and where.
struct Creator {
    QString db;
    int reg = 0;       // the register shown
    QString headTable; // its current table
    QString userFio;
};

// "Нов.": a head with the next code (and the register's next registration
// number when `numbered`), today as start, the user as creator, written
// together with its journal row in one transaction. Returns the code. Throws
// dbf::Error with nothing written.
qint64 createContract(const Creator& who, bool numbered);

// "Копия": a copy of head record `headRec` of the creator's table with a new
// code, sums prepared and paid 0 and the user as creator; a new registration
// number when `numbered`; the contract's stages (`stageRecs` of its stage
// table) copied the same way when given. Written with its journal row in one
// transaction. Returns the new code. Throws dbf::Error with nothing written.
qint64 copyContract(const Creator& who, qint64 headRec, const QList<qint64>& stageRecs, bool numbered);

// "Нов.этап": appends to the stage table of `headTable` a stage of the head at
// `headRec` numbered one past the last stage of the contract in file order.
// The head is locked and read again first and `whenLocked` is called with it:
// what it throws stops with nothing written. Returns the stage number. Throws
// dbf::Error (a head another copy moved away or holds locked).
int appendStage(const QString& db, const QString& headTable, qint64 headRec, const QString& userFio,
                const std::function<void(dbf::Table& head)>& whenLocked = {});

// The outcome of a move.
enum class MoveResult { Moved, Duplicate };
inline const char16_t kDuplicateContract[] = u"Ошибка - такой договор уже есть . Операция отменяется";

// Moves the contract of head record `headRec` of `sourceTable` with all its
// stages into `targetTable` (journal: register `rg`; `OZ` "a" into an archive,
// else `fromReg`). A contract whose code the target already holds is refused
// with nothing written. The stages, the head and the journal row are one
// transaction. The head is locked and read again first and `whenLocked` is
// called with it: what it throws stops the move with nothing written.
// `headChanges` are set on the head as it arrives in the target, with the
// move (a restored contract loses its reason for closing only when it leaves
// the archive). Throws dbf::Error with nothing moved (a head another copy
// moved or holds locked).
MoveResult moveContract(const QString& db, const QString& sourceTable, qint64 headRec, const QString& targetTable,
                        int rg, int fromReg, const std::function<void(dbf::Table& head)>& whenLocked = {},
                        const tables::FieldChanges& headChanges = {});

// Whether the head at the table's cursor is closed as "В архив" of the whole
// list takes it: `SOPL` = `SPOD`, a reason for closing, `SOPL` not 0.
bool closedForArchive(dbf::Table& head);

// "В архив" of the whole list: every head of `headTable` (in the order of
// `recs`) that is closed (closedForArchive, read again under its lock) is
// moved into the archive; the count moved. A duplicate in the archive stops
// the batch (`stoppedByDuplicate`), and so does a head another copy holds
// locked or moved, or a disk that refuses the move (`stoppedBy`: the engine's
// message); what moved before stays moved. `progress` is called once per head.
struct BatchArchive {
    int moved = 0;
    bool stoppedByDuplicate = false;
    QString stoppedBy;
};
BatchArchive archiveClosed(const QString& db, int reg, const QList<qint64>& recs,
                           const std::function<void()>& progress = {});

// The fields a search or a filter looks at, by the sort choice.
enum class SortKey { Code, Inn, Number, RegNumber, Date };
// Field of a sort key: COD, R1, NDOG, RNUM, DED.
QString sortField(SortKey key);
// The key as a head's field is compared: numbers whole, dates "dd.mm.yyyy",
// text trimmed.
QString keyText(const dbf::RecordView& record, int field);

// A head found by the search over every register.
struct FoundContract {
    qint64 code = 0;
    bool archived = false;
    QString number; // NDOG
    QDate date;     // DED
    QString state;  // "действующий" / "в архиве"
    int reg = 0;
    QString registerName;
    QString currency;
    qint64 regNumber = 0;
    QString counterparty;
    QString table;
    double plan = 0, prepared = 0, paid = 0;
    QString curator, works;
};

// Searches every register whose current table exists, from 0 up to the first
// missing `dgvr<n>.dbf`, each current table and then its archive, for heads
// whose key field equals `value`. `currencies` maps `VAL` to the code shown.
// `tableFailed` is told of a table that could not be read (the search goes on).
QList<FoundContract> searchRegisters(const QString& db, SortKey key, const QString& value,
                                     const QList<RegisterEntry>& registers, const QStringList& currencies,
                                     const std::function<void(const QString& table)>& tableFailed = {});
// Writes found heads into the work table dgvrtmp of `folder`, made anew. Throws
// dbf::Error.
void writeFound(const QString& folder, const QList<FoundContract>& found);

// The next head after position `from` in `rows` (record numbers in the shown
// order) whose key field begins with `value`; -1 when none.
int findForward(dbf::Table& heads, const QList<qint64>& rows, int from, SortKey key, const QString& value);

} // namespace contracts
