// Rules of the second-generation bill register that need no window: new and copied bills with their codes,
// what a deletion or a stage step requires, and the search by series and number.
#pragma once

#include "platform/dbf/table.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace securities {

// States of a bill (field T); an empty state counts as new.
inline constexpr char16_t stateNew[] = u"0";
inline constexpr char16_t stateActive[] = u"1";
inline constexpr char16_t stateArchive[] = u"2";

// Captions of the register's state filter and the state each one lists ("все": none).
QStringList stateFilterItems();

// The lines of a list file of the database folder (1251, CRLF or LF; trailing empty lines dropped), or nothing
// when the file is missing.
std::optional<QStringList> readListFile(const QString& dbPath, const QString& name);
// Message for a missing list file: "Не найден файл <path>".
QString listFileMissing(const QString& dbPath, const QString& name);

// The deal kinds of vks_s.txt in the database folder, one per line, or nothing when the file is missing.
std::optional<QStringList> readDealKinds(const QString& dbPath);
// Message for a missing vks_s.txt.
QString dealKindsMissing(const QString& dbPath);

// A bill's field as text, as the register's checks read it (blank numbers and dates are empty).
using BillField = std::function<QString(const QString& field)>;

// Why a bill may not be deleted ("" when it may): linked to a deal or a pledge, or no longer new.
QString deleteRefusal(const BillField& bill);

// Which panels of the register's card take changes at the bill's state: the main parameters while it is new and
// attached to no deal (`attached`: new, but given to a deal already), the rate and the book rows while it is new or
// active.
struct BillPanels {
    bool main = false;
    bool attached = false;
    bool others = false;
};
BillPanels billPanels(const BillField& bill);

// What "Этап ->" does with a bill in its state: the message naming missing fields, or nothing.
struct StageStep {
    bool moves = false;     // the state rises by one
    QString refusal;        // shown instead when required fields are empty
};
StageStep stageForward(const BillField& bill);

// Appends a new bill with `code` to the open register in one post: state "0" and the defaults of type, kind
// and condition of maturity. The cursor ends on it. Throws dbf::Error.
void appendNewBill(dbf::Table& register_, const QString& code);

// Appends a copy of the register's current bill as a new bill with `code`, in one post: the series and number,
// the booking dates and every link to a deal emptied. The cursor ends on the copy. Throws dbf::Error.
void appendBillCopy(dbf::Table& register_, const QString& code);

// Backward search for `text` inside the series and number of the rows (case-sensitive), from row `from`
// down to the first row: the row found, or -1.
int findSeriesBackward(const std::function<QString(int row)>& seriesOf, int from, const QString& text);

} // namespace securities
