// What a receipt or an offset books into the receipts budget, read from the document's own fields, and the one
// routine that adds it into, or takes it back from, the row those fields name.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace dbf {
class RecordView;
}
namespace ui {
class Dialogs;
struct WorkingState;
} // namespace ui

namespace budget {

// A field of the document as it is (or will be) stored: a table's record under its lock, or a pick's record with
// what the clerk typed and what the pick writes.
using DocumentFields = std::function<QVariant(const char* field)>;

enum class BookedDocument {
    Receipt, // docp: NBAL, its amount SUMZ at its rate KURS, D1 and KV (or the executed offset's booking, below)
    Offset,  // doc with KVIT 'X': KABP, its amount SUM, D1 and KV
};

// The receipt an executed offset makes takes the offset's booking over (its table, the first row of its article, the
// column S2ZV, the offset's SUM, which is the receipt's SUMZ): R1 says so with "2" (made by an offset) and the
// table, "2 bp20264". Once that booking is taken back ("-") R1 keeps the "2" alone, and the receipt books as any
// other. The quarter table is named in full since the receipt's date is the offset's, which may lie in another year
// than the request whose quarter the offset was booked in.
QString executedOffsetMark(const QString& table);
inline constexpr char16_t kOffsetReceiptMark[] = u"2";
// The quarter table an executed offset's receipt holds the booking of, read from its R1; nothing for any other R1.
std::optional<QString> executedOffsetTable(const QVariant& r1);

// A document's fields read from a raw record (dbf::Scan).
DocumentFields fieldsOfRecord(const dbf::RecordView& record);

// The rouble equivalent of a receipt: the amount to kopecks times the rate to four decimals, to kopecks. Nothing
// when the amount is blank or the rate is blank or not a number.
std::optional<double> receiptRoubles(const QVariant& sumz, const QString& kurs);

// The column a receipt's amount goes to: S2TR in the central mode, otherwise by its form of money TO (0 S2DR money,
// 1 S2DV bills, 2 S2ZV offsets).
const char* receiptColumn(bool central, int form);

// What a document books: the quarter table its date and quarter name, the row its article and dimensions name (the
// dimensions not given are not compared), the column its form of money chooses and the amount.
struct Booking {
    BookedDocument kind = BookedDocument::Receipt;
    QString table; // "bp" + year + quarter; empty when the date or the quarter (KV "1" to "4") is missing
    bool dateMissing = false, quarterMissing = false;
    QString article;
    std::optional<QString> zfo, proekt, viddt, dep;
    const char* column = "S2TR";
    std::optional<double> amount; // nothing when the amount or the rate does not read
    bool consumesLimits = false;  // central mode: the amount consumes the limits of the article and its dimensions
};

// The booking of a document by the mode: a receipt books into S2TR in the central mode (its ЦФО, project and
// activity kind keying the row, in the regional branch its business unit too), otherwise into the column of its form
// TO keyed by its business unit; an offset books SUM into S2ZV of the first row of its article, and so does, in every
// mode, the receipt its execution made (executedOffsetMark): its SUMZ, in the table its R1 names.
Booking bookingOf(const ui::WorkingState& st, BookedDocument kind, const DocumentFields& document);

// The rows of the booking's table that carry its key, in table order (the first is the one it books into); none when
// the article is blank or the table missing. Throws dbf::Error.
std::vector<qint64> rowsWithKey(const QString& db, const Booking& b);

// Appends an empty leaf (type 0, KV the table's quarter, S1T and S2TR 0) carrying the booking's key: its article, the
// document's ЦФО, project and activity kind, DEP the business unit the key compares ("0" when it compares none), VAYN
// "0". Done under the hold of the table's appends; returns the row appended, nothing (nothing added) when a row with
// the key is there already. Inside the caller's transaction. Throws dbf::Error.
std::optional<qint64> addRowFor(const QString& db, const Booking& b, const DocumentFields& document);

// A refusal naming what is missing for a document's quarter table, ended by `tail`.
QString missingQuarterText(const Booking& b, const QString& tail);

// What a budget opener tells instead of opening the document's quarter table in `db`: what is missing to name it, or
// that no such table was made, ended by `tail`; empty when the table is there.
QString quarterBudgetMissing(const QString& db, const Booking& b, const QString& tail);

// "4 квартала 2026 г. (bp20264)": the quarter of a receipts quarter table, for the refusals.
QString quarterOfTable(const QString& table);

// The refusal of a pick from the budget of another quarter than the document's own.
QString otherQuarterText(const QString& documentTable, const QString& pickedTable);

// Where a pick took its article from: the quarter table and the record of the row double-clicked.
struct PickedFrom {
    QString table;
    qint64 rec = 0;
};

// What a booking does when no row of its table carries the document's key.
enum class MissingRow {
    Refuse, // refused: articleNotFound, offsetArticleNotFound
    Make,   // an empty leaf with the key made first (addRowFor), the amount booked into it
};

// The row a booking went into, whether it was made for it, and whether other rows carry the key too (the booking took
// the first of them, as "-" will).
struct BookedRow {
    qint64 rec = 0;
    bool made = false;
    bool shared = false;
};

// Inside the caller's dbf::Transaction, with the document locked: adds the document's amount into (sign +1) or takes
// it back from (sign -1) the row its fields name, that row locked and read again, and in the central mode the limits
// with it (their warnings told after the commit). `picked`, when given, is the row the article was picked from: a
// document of another quarter is refused, and so is, for a receipt, a row another row shares its key with (the
// receipt could not tell them apart: both are named) and, for an offset, a row after the first of its article (the
// offset keeps the article alone: the first row and the one picked are named). Refusals (another quarter, a shared
// key, no date or quarter, an amount or rate that does not read, no such row) are told once the locks are let go and
// thrown as ui::Abort. With MissingRow::Make a key no row carries gets its row (in a quarter table that is there).
// Throws dbf::Error when a record is held by another copy past the wait, or the row no longer has the key it was
// found by.
BookedRow bookDocument(const ui::WorkingState& st, ui::Dialogs& dialogs, BookedDocument kind,
                       const DocumentFields& document, int sign, const std::optional<PickedFrom>& picked = std::nullopt,
                       MissingRow missing = MissingRow::Refuse);

// "-" and "---": as bookDocument with sign -1, inside the caller's transaction with the document locked. A document
// whose key names no table (no date or quarter, no such quarter table) or no row is not stuck with its article: the
// clerk is asked noRowQuestion (only the document's own lock held); Yes returns with no budget changed, for the
// caller to clear the article alone, No ends it (ui::Abort, nothing said). A document without an article is refused
// as before (articleNotFound, offsetArticleNotFound).
void takeBackDocument(const ui::WorkingState& st, ui::Dialogs& dialogs, BookedDocument kind,
                      const DocumentFields& document);
QString noRowQuestion(const QString& article);

// A document of docp (a receipt) or doc (an offset) whose key names the row `rec` of the receipts quarter table
// `table`: a refusal of the row's delete naming it; empty when none does. Read once from the raw records.
QString documentBookedToRow(const ui::WorkingState& st, const QString& table, qint64 rec);

// Whether the record `rec` of `table` holds money booked into the receipts budget: a receipt its article, an offset
// (KVIT 'X') its receipts article. Read under the record's lock, which a dbf::Transaction of the caller keeps until it
// ends (so that a delete refused on it stands); a deleted record holds nothing. Throws dbf::Error when another copy
// holds the record past the wait.
bool holdsBooking(const QString& folder, const QString& table, qint64 rec, BookedDocument kind);

// Refusals of the booking.
inline constexpr char16_t kRateFirst[] = u"Сначала укажите курс валюты документа";
QString articleNotFound(const QString& article);       // a receipt's
QString offsetArticleNotFound(const QString& article); // an offset's

} // namespace budget
