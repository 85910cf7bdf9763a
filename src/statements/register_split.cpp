// The register split: reading a register sheet into inrst and splitting a receipt by its lines.
#include "statements/register_split.h"

#include "contracts/limits.h"
#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/sheet/workbook.h"
#include "platform/text/numbers.h"
#include "statements/receipts.h"
#include "tables/record_move.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <cmath>
#include <stdexcept>

namespace statements {

namespace {

QString cell(const sheet::Sheet& s, int row, int column)
{
    return s.value(row, column).toString().trimmed();
}

[[noreturn]] void badCell(const sheet::Sheet& s, int row, int column, const QString& value)
{
    throw std::runtime_error(QStringLiteral("Лист \"%1\", строка %2, колонка %3: '%4' не является числом")
                                 .arg(s.name())
                                 .arg(row)
                                 .arg(column)
                                 .arg(value)
                                 .toStdString());
}

// The budget row of a split line; appended (type 0, no business unit or department) when there is none.
qint64 bookLine(dbf::Table& budget, const QString& quarter, const SplitClass& c, const QString& project,
                ui::Dialogs& dialogs)
{
    std::vector<qint64> rows;
    for (budget.first(); !budget.eof(); budget.next())
        if (dbf::fieldText(budget, "TPB") == c.article && dbf::fieldText(budget, "ZFO") == c.zfo &&
            dbf::fieldText(budget, "VIDDT") == c.viddt && dbf::fieldText(budget, "PROEKT") == project)
            rows.push_back(budget.recNo());
    if (!rows.empty()) {
        if (rows.size() > 1) {
            budget.go(rows.front());
            dialogs.message(QStringLiteral(" ОШИБКА - СТАТЕЙ БОЛЬШЕ 1 ") + dbf::fieldText(budget, "TPB"),
                            ui::MessageKind::Warning);
        }
        return rows.front();
    }
    budget.append();
    const std::pair<const char*, QVariant> values[] = {{"t", 0},
                                                       {"DEP", QStringLiteral("0")},
                                                       {"VAYN", QStringLiteral("0")},
                                                       {"KV", quarter},
                                                       {"TPB", c.article},
                                                       {"ZFO", c.zfo},
                                                       {"PROEKT", project},
                                                       {"VIDDT", c.viddt}};
    for (const auto& [field, value] : values)
        budget.field(field).set(value);
    budget.post();
    return budget.recNo();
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
        const QString raw = s.value(row, 40).toString();
        const QString number = registerNumber(raw, &ok);
        if (!ok)
            badCell(s, row, 40, raw.trimmed());
        if (number.isEmpty()) {
            ++list.unnumbered;
            dialogs.message(QString::fromUtf16(kUnnumbered), ui::MessageKind::Warning);
            continue;
        }
        if (number != (npOk ? wanted : orderNumber.trimmed()))
            continue;
        const sheet::Value amount = s.value(row, 16);
        std::optional<double> sum;
        if (amount.isNumber())
            sum = amount.number();
        else
            sum = text::parseNumber(amount.toString().trimmed());
        if (!sum)
            badCell(s, row, 16, amount.toString().trimmed());
        list.lines.push_back(
            {number, cell(s, row, 28), *sum, cell(s, row, 21) + QStringLiteral(" / ") + cell(s, row, 22)});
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
    const QDate d1 = receipts.field("D1").asDate();
    const QString quarter = quarterText(d1);
    const QString purpose =
        u'N' + c.invoice.trimmed() + QStringLiteral(" / ") + receipts.field("GROUND").asString().trimmed();
    dbf::Table copies = dbf::Table::open(st.db_path, kReceiptsTable);
    receipts.field("SUMZ").set(text::roundHalfAway(amount - list.total, 2));
    receipts.post();
    const QString budgetName = receiptQuarterTable(d1, quarter);
    if (!dbf::Table::exists(st.db_path, budgetName))
        throw dbf::Error(QStringLiteral("Не найдена таблица бюджета поступлений ") + budgetName, st.db_path);
    dbf::Table budget = dbf::Table::open(st.db_path, budgetName);
    for (const RegisterLine& line : list.lines) {
        receipts.go(rec);
        tables::copyRecord(receipts, copies,
                           {{QStringLiteral("GROUND"), purpose},
                            {QStringLiteral("SUMZ"), line.amount},
                            {QStringLiteral("PROEKT"), line.project.isEmpty() ? QVariant() : QVariant(line.project)},
                            {QStringLiteral("NBAL"), c.article},
                            {QStringLiteral("VIDDT"), c.viddt},
                            {QStringLiteral("ZFO"), c.zfo}});
        budget.go(bookLine(budget, quarter, c, line.project, dialogs));
        budget.edit();
        dbf::Field s2tr = budget.field("S2TR");
        s2tr.set(s2tr.asDouble() + line.amount);
        budget.post();
    }
    contracts::inlim(st.db_path, dialogs, {c.article, c.zfo, QString(), c.viddt}, list.total);
    tx.commit();
    dialogs.message(QString::fromUtf16(kSplitDone));
    return true;
}

} // namespace statements
