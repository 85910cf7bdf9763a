// The register split: reading a register sheet into inrst and splitting a receipt by its lines.
#include "statements/register_split.h"

#include "budget/document_booking.h"
#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/sheet/workbook.h"
#include "platform/text/kopecks.h"
#include "platform/text/line_breaks.h"
#include "platform/text/numbers.h"
#include "statements/receipts.h"
#include "tables/record_move.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <cmath>
#include <stdexcept>
#include <string_view>

namespace statements {

namespace {

QString cell(const sheet::Sheet& s, int row, int column)
{
    return s.value(row, column).toString().trimmed();
}

[[noreturn]] void refuseCell(const sheet::Sheet& s, int row, int column, const QString& what)
{
    throw std::runtime_error(QStringLiteral("Лист \"%1\", строка %2, колонка %3: %4")
                                 .arg(s.name())
                                 .arg(row)
                                 .arg(column)
                                 .arg(what)
                                 .toStdString());
}

[[noreturn]] void badCell(const sheet::Sheet& s, int row, int column, const QString& value)
{
    refuseCell(s, row, column, QStringLiteral("'%1' не является числом").arg(value));
}

// A description: a line break inside the cell reads as a blank.
QString textCell(const sheet::Sheet& s, int row, int column)
{
    return text::singleLine(cell(s, row, column));
}

// An order number, a project or an amount holding a line break, even at its end, refuses the sheet: a number is cut
// to its last characters before it is trimmed.
void checkOneLine(const sheet::Sheet& s, int row, int column)
{
    if (text::hasLineBreak(s.value(row, column).text()))
        refuseCell(s, row, column, QStringLiteral("перенос строки"));
}

// A split-off copy booked as "-" will read it: its amount (SUMZ at the receipt's rate KURS, in roubles) into the row
// its own key names, made first when the table has none (an empty leaf of its article and classification).
void bookCopy(const ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& copy)
{
    const budget::DocumentFields fields = [&copy](const char* field) { return copy.field(field).value(); };
    const budget::BookedRow booked = budget::bookDocument(st, dialogs, budget::BookedDocument::Receipt, fields, +1,
                                                          std::nullopt, budget::MissingRow::Make);
    if (booked.shared) // booked into the first, as "-" takes it back
        dialogs.messageAfterLocks(QStringLiteral(" ОШИБКА - СТАТЕЙ БОЛЬШЕ 1 ") + dbf::fieldText(copy, "NBAL"),
                                  ui::MessageKind::Warning);
}

} // namespace

QString registerNumber(const QString& cellText, bool* ok)
{
    QString s = cellText;
    if (s.size() > 3)
        s = s.right(3);
    s = s.trimmed();
    *ok = true;
    if (s.isEmpty())
        return {};
    const long long n = s.toLongLong(ok);
    return *ok ? QString::number(n) : QString();
}

RegisterList readRegister(const sheet::Sheet& s, const QString& orderNumber, ui::Dialogs& dialogs)
{
    bool npOk = false;
    const QString wanted = registerNumber(orderNumber.trimmed(), &npOk);
    RegisterList list;
    for (int row = 2; !cell(s, row, 1).isEmpty(); ++row) {
        bool ok = false;
        checkOneLine(s, row, 40);
        // Trimmed before it is cut to its last characters: a blank or a tab after the number must not make it
        // another number ("123 " read as 23) or none.
        const QString raw = s.value(row, 40).toString().trimmed();
        const QString number = registerNumber(raw, &ok);
        if (!ok)
            badCell(s, row, 40, raw);
        if (number.isEmpty()) {
            ++list.unnumbered;
            dialogs.message(QString::fromUtf16(kUnnumbered), ui::MessageKind::Warning);
            continue;
        }
        if (number != (npOk ? wanted : orderNumber.trimmed()))
            continue;
        const sheet::Value amount = s.value(row, 16);
        std::optional<double> sum;
        checkOneLine(s, row, 16);
        if (amount.isNumber())
            sum = amount.number();
        else
            sum = text::parseNumber(amount.toString().trimmed());
        if (!sum)
            badCell(s, row, 16, amount.toString().trimmed());
        checkOneLine(s, row, 28);
        // A line of a part of a kopeck would make a receipt that can be booked only rounded.
        if (!text::wholeKopecks(*sum))
            throw std::runtime_error(
                (QStringLiteral("Лист \"%1\", строка %2, колонка %3: ").arg(s.name()).arg(row).arg(16) +
                 text::partOfKopeckText(amount.isNumber() ? text::formatGeneral(*sum) : amount.toString()))
                    .toStdString());
        list.lines.push_back(
            {number, cell(s, row, 28), *sum, textCell(s, row, 21) + QStringLiteral(" / ") + textCell(s, row, 22)});
        list.total += *sum;
    }
    list.total = text::roundHalfAway(list.total, 2);
    return list;
}

void writeRegisterList(const QString& folder, const RegisterList& list)
{
    const QString name = QStringLiteral("inrst");
    if (dbf::Table::exists(folder, name))
        dbf::Table::remove(folder, name);
    dbf::Table::create(folder, name,
                       {{QStringLiteral("R2"), 'C', 80, 0},
                        {QStringLiteral("CPR"), 'C', 10, 0},
                        {QStringLiteral("CSUM"), 'F', 20, 2},
                        {QStringLiteral("R3"), 'C', 250, 0},
                        {QStringLiteral("R1"), 'C', 10, 0}});
    dbf::Table t = dbf::Table::open(folder, name);
    for (const RegisterLine& l : list.lines) {
        t.append();
        t.field("R2").set(l.number);
        t.field("CPR").set(l.project);
        t.field("CSUM").set(l.amount);
        t.field("R3").set(l.description);
        t.post();
    }
}

QString registerLoadedMessage(double total)
{
    return QStringLiteral("Загрузка Документов завершена. Общая сумма ") + text::formatNumber(total, u"#,#.00");
}

QString registerDifference(double total, double receiptAmount)
{
    const double diff = std::abs(total - receiptAmount);
    if (diff <= 0.01)
        return {};
    return QStringLiteral("Ошибка выбора списка документов - сумма списка не равна сумме документа поступления. "
                          "Разница ") +
           text::formatNumber(diff, u"#,#.00");
}

bool splitReceipt(const ui::WorkingState& st, ui::Dialogs& dialogs, qint64 rec, const SplitClass& c,
                  const RegisterList& list)
{
    if (c.invoice.trimmed().isEmpty()) {
        dialogs.message(QString::fromUtf16(kNoInvoice), ui::MessageKind::Warning);
        return false;
    }
    dbf::Table receipts = dbf::Table::open(st.db_path, kReceiptsTable);
    receipts.go(rec);
    if (receipts.isDeleted())
        return false;
    // One transaction: the receipt reduced, its copies, their budget rows and the limits. The receipt is locked and
    // read again first: its amount and its article are checked as stored, another copy having had the dialog's time.
    dbf::Transaction tx;
    receipts.edit();
    const double amount = receipts.field("SUMZ").asDouble();
    if (list.total - amount > 0.01) {
        receipts.cancel();
        dialogs.messageAfterLocks(QString::fromUtf16(kSplitOverReceipt), ui::MessageKind::Warning);
        return false;
    }
    if (!dbf::fieldText(receipts, "NBAL").isEmpty()) {
        receipts.cancel();
        dialogs.messageAfterLocks(QString::fromUtf16(kSplitClassified), ui::MessageKind::Warning);
        return false;
    }
    // What each copy will book, checked before anything is written: its quarter table (the receipt's date and quarter)
    // and its rate.
    const budget::Booking asCopy = budget::bookingOf(st, budget::BookedDocument::Receipt, [&](const char* field) {
        return std::string_view(field) == "NBAL" ? QVariant(c.article) : receipts.field(field).value();
    });
    if (asCopy.table.isEmpty() || !asCopy.amount) {
        receipts.cancel();
        dialogs.messageAfterLocks(asCopy.table.isEmpty()
                                      ? budget::missingQuarterText(asCopy, QStringLiteral("Разбивка отменяется"))
                                      : QString::fromUtf16(budget::kRateFirst),
                                  ui::MessageKind::Warning);
        return false;
    }
    if (dbf::Table::resolve(st.db_path, asCopy.table).isEmpty())
        throw dbf::Error(QStringLiteral("Не найдена таблица бюджета поступлений ") + asCopy.table, st.db_path);
    const QString purpose =
        u'N' + c.invoice.trimmed() + QStringLiteral(" / ") + receipts.field("GROUND").asString().trimmed();
    dbf::Table copies = dbf::Table::open(st.db_path, kReceiptsTable);
    // The register's amounts are in the receipt's currency (they are taken off its SUMZ): each copy keeps its VALZ and
    // KURS and books its rouble equivalent, which is what "-" takes back from it.
    try {
        receipts.field("SUMZ").set(text::roundHalfAway(amount - list.total, 2));
        receipts.post();
        for (const RegisterLine& line : list.lines) {
            receipts.go(rec);
            tables::copyRecord(
                receipts, copies,
                {{QStringLiteral("GROUND"), purpose},
                 {QStringLiteral("SUMZ"), line.amount},
                 {QStringLiteral("PROEKT"), line.project.isEmpty() ? QVariant() : QVariant(line.project)},
                 {QStringLiteral("NBAL"), c.article},
                 {QStringLiteral("VIDDT"), c.viddt},
                 {QStringLiteral("ZFO"), c.zfo}});
            bookCopy(st, dialogs, copies);
        }
        tx.commit();
    } catch (const ui::Abort&) {
        return false; // told once the locks were let go
    }
    dialogs.message(QString::fromUtf16(kSplitDone));
    return true;
}

} // namespace statements
