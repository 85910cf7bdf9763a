// Rules of the paper register of bills and deposit certificates that need no window: tables, maturity term, locations
// by list, the checks of the state steps, the control, the move into the archive and the interest and sale sums.
#pragma once

#include "securities/bill_register.h"
#include "tables/record_move.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace securities {

// A paper's field as the checks read it: text without surrounding blanks, dates
// dd.mm.yyyy, "" when blank.
using PaperField = BillField;

// Lists of the register window: 0 unfinished, 1 finished, 2 unconfirmed papers,
// 3 the archive.
inline constexpr int paperListArchive = 3;

QStringList paperTypeItems();     // the type choice: own, avalised, other issuers'
QStringList paperKindItems();     // VID
QStringList paperTermItems();     // SPCOM
QStringList paperFormItems();     // VD
QStringList paperLocationItems(); // MST

// The active table and the archive of a paper type 0..2: vek1..vek3,
// veka1..veka3.
QString paperTableName(int type);
QString paperArchiveName(int type);

// Whether the maturity term is complete: its date fields set for the term
// chosen.
bool srokb(const PaperField& paper);

// Why location `choice` may not be stored for a paper of list `listState` (""
// when it may).
QString locationRefusal(int listState, int choice, const PaperField& paper);

// The processing state STAT of a paper, -1 when blank.
int paperState(const PaperField& paper);
// A step refused because the paper as stored is no longer in the state of the
// list it was shown in (another copy moved it on or back).
inline constexpr char16_t kPaperMovedOn[] = u"Вексель/Деп.серт. изменен другим пользователем и уже не в этом "
                                            u"списке. Операция отменяется";

// Why a state step may not be made ("" when it may): "Оформить" 0 -> 1,
// "Выдать" 1 -> 2, "В архив" 2 -> archive. The first check that fails gives its
// message.
QString registerRefusal(const PaperField& paper);
QString issueRefusal(const PaperField& paper);
QString archiveRefusal(const PaperField& paper);

// Whether the register control flags a paper of list `listState` on the
// business date. Empty dates are earliest.
bool controlFlags(int listState, const PaperField& paper, const QDate& workDate);

// The control over the papers of type `type` in state `listState` of the
// database folder: etvek copied over vekb first (refused by the engine while
// another copy's control holds vekb, nothing marked then), then each paper's
// mark ER set or cleared and saved with FIO2 := `user`, and the flagged ones
// copied into vekb. Returns the count of flagged papers. Throws dbf::Error.
int runPaperControl(const QString& dbPath, int type, int listState, const QDate& workDate, const QString& user);
QString controlResultText(int errors);

// Moves paper `recNo` of the active table of `type` into the archive of its
// type, every field kept; a stop or a second copy leaves it in exactly one
// table. Throws dbf::Error (the tables then as they were).
tables::MoveOutcome archivePaper(const QString& dbPath, int type, qint64 recNo,
                                 const tables::MoveOptions& options = {});

// "Дисконт": nominal less purchase sum when both are set, else 0, to the
// kopeck.
double paperDiscount(const PaperField& paper);
// "Сумма продажи" of an interest paper (kinds 0, 2, none): nominal plus
// interest; nothing for discounted papers.
std::optional<double> paperSaleSum(const PaperField& paper);
inline constexpr char16_t kNoSaleFormula[] = u"Формула не задана";

// The interest calculator: whole days from `start` to `end` plus 2 plus the
// adjustment (-1 or -2), and the interest of those days on `nominal` at `rate`
// percent a year of `yearDays` days.
int interestDays(const QDate& start, const QDate& end, int adjustment);
double interestSum(int days, double nominal, double rate, double yearDays);

// Search of the register's list: a float as its "0.00" text, anything else as a
// blank and its text, upper-cased, holding `text` (already trimmed and
// upper-cased).
bool paperValueMatches(const QVariant& value, bool isFloat, const QString& text);

} // namespace securities
