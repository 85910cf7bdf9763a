// The booking of a receipt or an offset into the receipts budget: its key read from the document, its row found,
// locked and changed, with the limits in the central mode.
#include "budget/document_booking.h"

#include "contracts/limits.h"
#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "tables/names.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <QDate>
#include <QRegularExpression>

namespace budget {

namespace {

QString textOf(const DocumentFields& document, const char* field)
{
    return document(field).toString().trimmed();
}

// The column a receipt's amount goes to outside the central mode, by its form of money TO.
const char* formColumn(int form)
{
    switch (form) {
    case 1:
        return "S2DV";
    case 2:
        return "S2ZV";
    default:
        return "S2DR";
    }
}

// The quarter table of a document's D1 and KV ("1" to "4").
void placeInQuarter(Booking& b, const DocumentFields& document)
{
    const QDate d1 = document("D1").toDate();
    const QString kv = textOf(document, "KV");
    const bool quarter = kv.size() == 1 && kv >= u"1" && kv <= u"4";
    b.dateMissing = !d1.isValid();
    b.quarterMissing = !quarter;
    if (!b.dateMissing && !b.quarterMissing)
        b.table = tables::receiptBudgetName(d1.year(), kv.toInt());
}

bool rowHasKey(dbf::Table& t, const Booking& b)
{
    if (dbf::fieldText(t, "TPB") != b.article)
        return false;
    const std::pair<const char*, const std::optional<QString>*> dims[] = {
        {"ZFO", &b.zfo}, {"PROEKT", &b.proekt}, {"VIDDT", &b.viddt}, {"DEP", &b.dep}};
    for (const auto& [field, value] : dims)
        if (*value && dbf::fieldText(t, field) != (*value)->trimmed())
            return false;
    return true;
}

// The first row of the booking's table with its key; 0 when there is none (or no such table).
qint64 findRow(const QString& db, const Booking& b, std::optional<dbf::Table>& table)
{
    if (b.article.isEmpty() || dbf::Table::resolve(db, b.table).isEmpty())
        return 0;
    table.emplace(dbf::Table::open(db, b.table));
    for (table->first(); !table->eof(); table->next())
        if (rowHasKey(*table, b))
            return table->recNo();
    return 0;
}

[[noreturn]] void refuse(ui::Dialogs& dialogs, const QString& text)
{
    dialogs.messageAfterLocks(text, ui::MessageKind::Warning);
    throw ui::Abort();
}

} // namespace

std::optional<double> receiptRoubles(const QVariant& sumz, const QString& kurs)
{
    if (!sumz.isValid() || sumz.isNull())
        return std::nullopt;
    const auto rate = text::parseNumber(kurs.trimmed());
    if (!rate)
        return std::nullopt;
    return text::roundHalfAway(text::roundHalfAway(sumz.toDouble(), 2) * text::roundHalfAway(*rate, 4), 2);
}

QString articleNotFound(const QString& article)
{
    return QStringLiteral("Не найдена статья ") + article + QStringLiteral(" Операция отменяется");
}

QString offsetArticleNotFound(const QString& article)
{
    return QStringLiteral("Статья %1 в бюджете не найдена.Операция отменяется").arg(article);
}

Booking bookingOf(const ui::WorkingState& st, BookedDocument kind, const DocumentFields& document)
{
    Booking b;
    b.kind = kind;
    placeInQuarter(b, document);
    if (kind == BookedDocument::Offset) {
        b.article = textOf(document, "KABP");
        b.column = "S2ZV";
        b.amount = document("SUM").toDouble();
        return b;
    }
    b.article = textOf(document, "NBAL");
    b.amount = receiptRoubles(document("SUMZ"), document("KURS").toString());
    if (!st.dorn_mode) {
        b.column = formColumn(document("TO").toInt());
        b.dep = textOf(document, "VAYN");
        return b;
    }
    b.column = "S2TR";
    b.zfo = textOf(document, "ZFO");
    b.proekt = textOf(document, "PROEKT");
    b.viddt = textOf(document, "VIDDT");
    if (st.vayn_mode)
        b.dep = textOf(document, "VAYN");
    b.consumesLimits = true;
    return b;
}

QString missingQuarterText(const Booking& b, const QString& tail)
{
    const bool receipt = b.kind == BookedDocument::Receipt;
    const QString date =
        receipt ? QStringLiteral("дата поступления (\"Дата пост\")") : QStringLiteral("дата заявки (\"за\")");
    const QString quarter =
        receipt ? QStringLiteral("квартал поступления (KV)") : QStringLiteral("квартал заявки (\"Кв.\")");
    QString text;
    if (b.dateMissing && b.quarterMissing)
        text = QStringLiteral("Не указаны ") + date + QStringLiteral(" и ") + quarter;
    else if (b.dateMissing)
        text = QStringLiteral("Не указана ") + date;
    else
        text = QStringLiteral("Не указан ") + quarter;
    return text + u'.' + tail;
}

QString quarterBudgetMissing(const QString& db, const Booking& b, const QString& tail)
{
    if (b.table.isEmpty())
        return missingQuarterText(b, tail);
    if (dbf::Table::resolve(db, b.table).isEmpty())
        return QStringLiteral("Нет бюджета поступлений %1. ").arg(quarterOfTable(b.table)) + tail;
    return {};
}

QString quarterOfTable(const QString& table)
{
    static const QRegularExpression quarterTable(QStringLiteral("^bp(\\d{4})([1-4])$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = quarterTable.match(table.trimmed());
    if (!m.hasMatch())
        return table;
    return QStringLiteral("%1 квартала %2 г. (%3)").arg(m.captured(2), m.captured(1), table.trimmed());
}

QString otherQuarterText(const QString& documentTable, const QString& pickedTable)
{
    return QStringLiteral("Документ относится к бюджету %1, а статья выбрана в бюджете %2. Выбор статьи отменяется")
        .arg(quarterOfTable(documentTable), quarterOfTable(pickedTable));
}

void bookDocument(const ui::WorkingState& st, ui::Dialogs& dialogs, BookedDocument kind, const DocumentFields& document,
                  int sign, const QString& pickedTable)
{
    const Booking b = bookingOf(st, kind, document);
    if (b.table.isEmpty())
        refuse(dialogs, missingQuarterText(b, QStringLiteral("Операция отменяется")));
    if (!pickedTable.isEmpty() && b.table.compare(pickedTable.trimmed(), Qt::CaseInsensitive) != 0)
        refuse(dialogs, otherQuarterText(b.table, pickedTable));
    if (!b.amount)
        refuse(dialogs, QString::fromUtf16(kRateFirst));
    std::optional<dbf::Table> table;
    const qint64 row = findRow(st.db_path, b, table);
    if (row == 0)
        refuse(dialogs,
               kind == BookedDocument::Receipt ? articleNotFound(b.article) : offsetArticleNotFound(b.article));
    table->go(row);
    table->edit();
    if (!rowHasKey(*table, b))
        throw dbf::Error(QStringLiteral("Статья %1 изменена другим пользователем. Повторите выбор").arg(b.article),
                         table->path(), row);
    const double amount = sign * *b.amount;
    dbf::Field column = table->field(b.column);
    column.set(text::addInUnits(column.asDouble(), amount, column.decimals()));
    table->post();
    if (!b.consumesLimits)
        return;
    contracts::LimitConsumption limits =
        contracts::LimitConsumption::find(st.db_path, {b.article, *b.zfo, *b.proekt, *b.viddt});
    limits.lock();
    const QStringList warnings = limits.apply(amount);
    limits.post();
    dbf::Transaction::whenDone([&dialogs, warnings] {
        for (const QString& warning : warnings)
            dialogs.message(warning, ui::MessageKind::Warning);
    });
}

bool holdsBooking(const QString& folder, const QString& table, qint64 rec, BookedDocument kind)
{
    dbf::Table t = dbf::Table::open(folder, table);
    t.go(rec);
    if (t.isDeleted())
        return false;
    t.edit();
    const bool offset = kind == BookedDocument::Offset;
    const bool held = offset ? dbf::fieldText(t, "KVIT") == u"X" && !dbf::fieldText(t, "KABP").isEmpty()
                             : !dbf::fieldText(t, "NBAL").isEmpty();
    t.cancel();
    return held;
}

} // namespace budget
