// The branch workstation's own settlement of its bank documents: statement lines of the pool matched with the
// requests imported from ВИРС, lines made into requests, receipt lines classified, and both archived.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace ui {
struct WorkingState;
}

namespace statements::branch {

inline constexpr char16_t kNoDocument[] = u"Документ не выбран. Операция отменяется";
inline constexpr char16_t kAmountsDiffer[] = u"Эти документы сквитовать нельзя - не совпадает сумма документов";
inline constexpr char16_t kAlreadyMatched[] = u"Операция отменяется - заявка уже сквитована";
inline constexpr char16_t kProcessedNoDelete[] = u"Обработанную заявку удалять запрещено";
inline constexpr char16_t kWrongPart[] = u"Неверно указана сумма части";
inline constexpr char16_t kWrongParameters[] = u"Неверно указаны параметры БДДС";
inline constexpr char16_t kPartAdded[] = u"Выделенная часть добавлена в последней строке таблицы";
inline constexpr char16_t kMovedToDeleted[] = u"Заявка перенесена в модуль УДАЛЕННЫЕ";

// "yy-mm-dd" of a statement line as "dd.mm.20yy".
QString fullDate(const QString& lineDate);

// Whether a part may be split off an amount: at least 0.01, and the amount exceeds it by at least 0.01.
bool validPart(double amount, double part);

// Whether the budget parameters of the dialog have their lengths: article 17, project 10, activity kind 2, ЦФО 8.
bool validParameters(const QString& article, const QString& project, const QString& kind, const QString& zfo);

struct Classification {
    QString article, name, project, kind, zfo;
};

// Splits `part` off the pool line `rec`: a copy of the line with the part as its amount (KRE for receipts, DEB
// for expenses), the line itself reduced by it, both "0.00", in one transaction (tables::splitRecord).
void splitLine(const QString& dbPath, qint64 rec, bool receipts, double part);

// "По БДДС" of a receipt line: R3..R6 and DK "V".
void classifyReceipt(const QString& dbPath, qint64 rec, const Classification& c);
// "По БДДС" of an expense line: a matched request made from the line in docz, the line then deleted. False
// (nothing written) when the line has no own account longer than 19 characters.
bool requestFromLine(const ui::WorkingState& st, qint64 rec, const Classification& c);

// Whether a line's amount and a request's amount match: they differ by less than 1.
bool amountsMatch(double line, double request);
// Whether a line's taxpayer number and a request's agree: the first 10 characters equal (two empty ones too).
bool taxpayersMatch(const QString& line, const QString& request);

// Matches every unmatched request of docz with the first expense line that fits; returns how many.
int autoMatch(const ui::WorkingState& st);
// Matches the request `requestRec` with the line `lineRec` by hand, one transaction. Both records are locked and read
// again: false, with the refusal in `refusal`, when another copy matched or removed either meanwhile
// (kAlreadyMatched) or made their amounts differ (kAmountsDiffer).
bool matchByHand(const ui::WorkingState& st, qint64 requestRec, qint64 lineRec, QString* refusal = nullptr);

// Moves an unmatched request of docz into docdel.
void deleteRequest(const QString& dbPath, qint64 rec);

// "В архив": classified receipt lines into docp<yymm> of their date, matched requests into doc<yymm> of their
// payment date, each with a new identifier, the source deleted after the archive row is written. Returns how many.
int archiveReceipts(const ui::WorkingState& st);
int archiveRequests(const ui::WorkingState& st);

} // namespace statements::branch
