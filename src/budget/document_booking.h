// What a receipt or an offset books into the receipts budget, read from the document's own fields, and the one
// routine that adds it into, or takes it back from, the row those fields name.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace ui {
class Dialogs;
struct WorkingState;
} // namespace ui

namespace budget {

// A field of the document as it is (or will be) stored: a table's record under its lock, or a pick's record with
// what the clerk typed and what the pick writes.
using DocumentFields = std::function<QVariant(const char* field)>;

enum class BookedDocument {
    Receipt, // docp: NBAL, its amount SUMZ at its rate KURS, D1 and KV
    Offset,  // doc with KVIT 'X': KABP, its amount SUM, D1 and KV
};

// The rouble equivalent of a receipt: the amount to kopecks times the rate to four decimals, to kopecks. Nothing
// when the amount is blank or the rate is blank or not a number.
std::optional<double> receiptRoubles(const QVariant& sumz, const QString& kurs);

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
// TO keyed by its business unit; an offset books SUM into S2ZV of the first row of its article.
Booking bookingOf(const ui::WorkingState& st, BookedDocument kind, const DocumentFields& document);

// A refusal naming what is missing for a document's quarter table, ended by `tail`.
QString missingQuarterText(const Booking& b, const QString& tail);

// What a budget opener tells instead of opening the document's quarter table in `db`: what is missing to name it, or
// that no such table was made, ended by `tail`; empty when the table is there.
QString quarterBudgetMissing(const QString& db, const Booking& b, const QString& tail);

// "4 квартала 2026 г. (bp20264)": the quarter of a receipts quarter table, for the refusals.
QString quarterOfTable(const QString& table);

// The refusal of a pick from the budget of another quarter than the document's own.
QString otherQuarterText(const QString& documentTable, const QString& pickedTable);

// Inside the caller's dbf::Transaction, with the document locked: adds the document's amount into (sign +1) or takes
// it back from (sign -1) the row its fields name, that row locked and read again, and in the central mode the limits
// with it (their warnings told after the commit). `pickedTable`, when given, is the quarter table the article was
// picked from: a document of another quarter is refused. Refusals (another quarter, no date or quarter, an amount or
// rate that does not read, no such row) are told once the locks are let go and thrown as ui::Abort. Throws dbf::Error
// when a record is held by another copy past the wait, or the row no longer has the key it was found by.
void bookDocument(const ui::WorkingState& st, ui::Dialogs& dialogs, BookedDocument kind, const DocumentFields& document,
                  int sign, const QString& pickedTable = {});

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
