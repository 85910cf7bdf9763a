// Deposit deals: list files, days and planned interest, stage checks, the archive search and the matching.
#include "securities/deposits.h"

#include "platform/dbf/error.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table_writer.h"
#include "platform/sql/filter.h"
#include "platform/sql/quote.h"
#include "platform/text/numbers.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"

#include <cmath>
#include <vector>

namespace securities {

namespace {

// Holds the deal rules: list files, day count, planned interest, stage checks, and the search for
// payment orders with their matching. searchOperations has collect read the payment and receipt
// archives into Operation records, then writeOperations stores them in the table top.
// matchOperation takes the values of one operation and returns field changes or a refusal, writing
// nothing itself. The search and the matching meet in the type strings kPlacement, kReturn and
// kInterest, so both sides must use the same constants.
struct Operation {
    QString type;
    double sum = 0;
    QString bank;
    QString basis;
    QDate date;
    QString number;
    QDate orderDate;
    QString article;
};

// The fields one archive family is read by: number, amount, basis, bank, operation date, order date, article.
struct Source {
    QString table;
    // collect addresses these by position, for instance 4 for the operation date and 6 for the
    // article, so each archive family must list its names in this order.
    const char* fields[7];
    QString filter;
};

QString prefix(const QStringList& prefixes, int line)
{
    return line < prefixes.size() ? prefixes[line] : QString();
}

// The trailing * asks for a prefix match: 123 gives nbal='123*'.
QString prefixMatch(const QString& p)
{
    return QStringLiteral("nbal=") + sql::quote(p + u'*');
}

// Appends the source's rows dated from `from` on; the type of each comes from `typeOf(article)`.
void collect(const QString& dbPath, const Source& source, const QDate& from,
             const std::function<QString(const QString&)>& typeOf, std::vector<Operation>& out)
{
    // Field positions are resolved once before the scan, so a missing field stops the work with
    // its name before any row is taken.
    dbf::Scan scan(dbPath, source.table);
    const dbf::Layout& layout = scan.layout();
    int f[7];
    for (int i = 0; i < 7; ++i) {
        f[i] = layout.indexOf(QString::fromLatin1(source.fields[i]));
        if (f[i] < 0)
            throw dbf::Error(QStringLiteral("Нет поля"), scan.path(), 0, QString::fromLatin1(source.fields[i]));
    }
    const dbf::Predicate listed = sql::compileFilter(layout, source.filter);
    scan.forEach([&](const dbf::RecordView& r) {
        // An empty predicate means that there is no filter, and each row passes.
        if (listed && !listed(r))
            return;
        // Rows without an operation date are dropped along with the earlier ones; a row dated
        // exactly `from` is kept.
        const std::optional<QDate> date = r.date(f[4]);
        if (!date || *date < from)
            return;
        Operation op;
        op.article = r.string(f[6]);
        op.type = typeOf(op.article);
        op.sum = r.number(f[1]).value_or(0);
        op.basis = r.string(f[2]);
        op.bank = r.string(f[3]);
        op.date = *date;
        op.number = r.string(f[0]);
        // A blank order date does not drop the row; it is carried as a null QDate.
        op.orderDate = r.date(f[5]).value_or(QDate());
        out.push_back(std::move(op));
    });
}

void writeOperations(const QString& folder, const std::vector<Operation>& ops)
{
    // The name is passed with its length, so it need not end in a zero character.
    dbf::TableWriter top(folder, QString::fromUtf8(tables::depositOperations.name.data(),
                                                   qsizetype(tables::depositOperations.name.size())),
                         tables::fieldList(tables::depositOperations));
    const auto at = [&top](const char* f) { return top.fieldIndex(QString::fromLatin1(f)); };
    const int tp = at("TP"), s1 = at("S1"), bnk = at("BNK"), osn = at("OSN"), dO = at("DO"), np = at("NP"),
              dp = at("DP"), r1 = at("R1");
    dbf::RecordBuffer records = top.records();
    for (const Operation& op : ops) {
        records.beginRecord();
        records.setText(tp, op.type);
        records.setNumber(s1, op.sum);
        records.setText(bnk, op.bank);
        records.setText(osn, op.basis);
        records.setDate(dO, op.date);
        records.setText(np, op.number);
        records.setDate(dp, op.orderDate);
        records.setText(r1, op.article);
        records.endRecord();
    }
    // The rows are gathered in the buffer and appended in one go, then committed. An empty list
    // still goes through both steps.
    top.append(records);
    top.commit();
}

// Whole kopecks let amounts be compared as integers, free of binary fractions: 1234.56 becomes
// 123456.
qint64 kopecks(double amount)
{
    return std::llround(text::roundHalfAway(amount, 2) * 100);
}

} // namespace

// The position is the stage number, and the report title indexes this list by it. "все" must stay
// last, after the real stages.
QStringList depositStageItems()
{
    return {QStringLiteral("новая"), QStringLiteral("действующая"), QStringLiteral("завершена"),
            QStringLiteral("закрыта"), QStringLiteral("все")};
}

QStringList builtInDepositTypes()
{
    return {QStringLiteral("депозит"), QStringLiteral("расч.сч.")};
}

DepositLists readDepositLists(const QString& dbPath)
{
    DepositLists lists;
    // Set before reading, so the built-in types remain if the bank file is already missing. A
    // typedep.txt that is read replaces them and does not add to them.
    lists.types = builtInDepositTypes();
    QStringList* targets[] = {&lists.banks, &lists.types, &lists.prefixes};
    const char* names[] = {"typebnk.txt", "typedep.txt", "typebud.txt"};
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(names[i]);
        const std::optional<QStringList> lines = readListFile(dbPath, name);
        if (!lines) {
            lists.missing = listFileMissing(dbPath, name);
            break;
        }
        *targets[i] = *lines;
    }
    return lists;
}

// Equal dates, consecutive dates and an end before the start all give 1; 1 March to 31 March gives
// 30.
int dealDays(const QDate& start, const QDate& end)
{
    const qint64 days = start.daysTo(end);
    return days >= 2 ? int(days) : 1;
}

// `rate` is in percent a year and `basis` is the number of days in the year. For example, 8 % on
// 1000000 for 30 days with basis 365 gives 6575.34.
double plannedInterest(double rate, double amount, int days, int basis)
{
    return text::roundHalfAway(rate * amount * days / (basis * 100.0), 2);
}

QString depositStageRefusal(const DealField& deal)
{
    struct Check {
        std::initializer_list<const char*> fields;
        const char* refusal;
    };
    // Indexed by the stage the deal is leaving: entry 0 lists what a new deal must have filled in
    // before it moves on.
    static const Check checks[] = {
        {{"T", "COM", "BNK", "SUM1", "DT1", "DT2", "KD", "ST", "SUM2"},
         "Введены не все основные данные сделки.Операция отменяется"},
        {{"NP1", "NP2", "DP1", "DP2"},
         "Не указаны номера и даты п.п. перечисления и возврата средств.Операция отменяется"},
        {{"NP3", "SUM3", "DP3"}, "Не указан номер/дата п.п./фактическая сумма полученых %.Операция отменяется"},
    };
    // Text that is no number converts to 0, so a deal with a blank stage is checked as a new one.
    // Stages outside 0..2 have no requirements here.
    const int stage = deal(QStringLiteral("S")).toInt();
    if (stage < 0 || stage > 2)
        return {};
    for (const char* f : checks[stage].fields)
        if (deal(QString::fromLatin1(f)).trimmed().isEmpty())
            return QString::fromUtf8(checks[stage].refusal);
    return {};
}

// Exactly 30 days back is still allowed and 31 is refused. A date after today gives a negative
// difference and passes.
bool searchTooOld(const QDate& from, const QDate& today)
{
    return from.daysTo(today) > 30;
}

QString paymentsFilter(const QStringList& prefixes)
{
    return prefixMatch(prefix(prefixes, 0));
}

QString receiptsFilter(const QStringList& prefixes)
{
    return prefixMatch(prefix(prefixes, 1)) + QStringLiteral("or ") + prefixMatch(prefix(prefixes, 2));
}

QString searchOperations(const OperationSearch& search)
{
    const QString interest = prefix(search.prefixes, 2);
    const auto receiptType = [&interest](const QString& article) {
        // Each text starts with an empty prefix, so without the first test a missing interest line
        // would mark all receipts as interest.
        return !interest.isEmpty() && article.startsWith(interest) ? kInterest : kReturn;
    };
    const auto paymentType = [](const QString&) { return kPlacement; };
    std::vector<QDate> months = {search.from};
    // Archive names are compared instead of dates: when both dates share an archive it is read
    // once and its operations are not doubled.
    if (tables::paymentArchiveName(search.today) != tables::paymentArchiveName(search.from))
        months.push_back(search.today);

    // Declared outside the try block, so rows collected before a failure survive it and are still
    // written.
    std::vector<Operation> ops;
    QString failure;
    try {
        for (const QDate& month : months) {
            collect(search.dbPath,
                    {tables::paymentArchiveName(month), {"NP", "SUM", "OSN", "BNKPOL", "D3", "D4", "NBAL"},
                     paymentsFilter(search.prefixes)},
                    search.from, paymentType, ops);
            // Receipts use other field names than payments, but in the same seven positions.
            collect(search.dbPath,
                    {tables::receiptArchiveName(month), {"NP", "SUMZ", "GROUND", "BNKPOL", "D1", "D2", "NBAL"},
                     receiptsFilter(search.prefixes)},
                    search.from, receiptType, ops);
        }
    } catch (const platform::MessageError& e) {
        failure = e.message();
    }
    // Stands after the try block, so a failure to write top reaches the caller as an exception and
    // is not returned as text.
    writeOperations(search.workFolder, ops);
    return failure;
}

OperationMatch matchOperation(const QString& type, double sum, const QString& number, const QDate& date,
                              std::optional<double> amount, std::optional<double> planned)
{
    OperationMatch m;
    // The order's number and date go to the pair NPn and DPn: 1 for placement, 2 for return, 3 for
    // interest.
    const auto order = [&](int n) {
        m.changes = {{QStringLiteral("NP%1").arg(n), number}, {QStringLiteral("DP%1").arg(n), date}};
    };
    const QString t = type.trimmed();
    if (t == kPlacement || t == kReturn) {
        // The sums may differ by up to 100 kopecks: against 1000.00 a payment of 1001.00 is
        // accepted and 1001.01 refused. A blank amount counts as 0.
        if (std::llabs(kopecks(sum) - kopecks(amount.value_or(0))) > 100) {
            m.refusal = QStringLiteral("Суммы сделки и п.п не совпадают. операция отменена");
            return m;
        }
        order(t == kPlacement ? 1 : 2);
    } else if (t == kInterest) {
        // A blank or zero plan counts as no plan: the sum is then not compared, and SUM3 is not
        // among the changes. With a plan the limit is 500000 kopecks, that is 5000 rubles.
        const bool hasPlan = planned.value_or(0) > 0.001;
        if (hasPlan && std::llabs(kopecks(sum) - kopecks(*planned)) > 500000) {
            m.refusal =
                QStringLiteral("Плановая и фактическая суммы % не совпадают более чем на 5000 р. операция отменена");
            return m;
        }
        order(3);
        if (hasPlan)
            m.changes.append({QStringLiteral("SUM3"), sum});
    }
    // An unknown type arrives here with neither refusal nor changes, so there is nothing to write.
    return m;
}

} // namespace securities
