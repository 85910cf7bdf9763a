// Payment orders from tax and payroll registers: the order of each register row, and the runs that write the
// orders, the budget postings and the base request together in one transaction.
#include "orders/register_runs.h"

#include "budget/budget_views.h"
#include "orders/bank_client_texts.h"
#include "contracts/limits.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/sql/filter.h"
#include "platform/text/numbers.h"
#include "tables/layouts.h"
#include "tables/tax_register_layout.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QFileInfo>

namespace orders {

namespace {

const QString kRunLineEnd = QStringLiteral("\r\n");
const QString kPartMark = QStringLiteral("-Ч"); // Cyrillic: the orders are parts of the request
// write() puts this mark in front of IMNS in the register's first row, and checksRefuse() looks
// for it there. The two must agree, or a register could be loaded twice.
const QString kDone = QStringLiteral("!");

QString textOf(const RecordValues& r, const char* field)
{
    const QVariant v = r.value(QString::fromLatin1(field));
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    return v.toString().trimmed();
}

QString taxBasis(const RecordValues& row)
{
    return textOf(row, "KODIMNS") + QStringLiteral(" код ИМНС .Сформировано из электронного налогового реестра ") +
           kRunLineEnd;
}

// The base request's fields the orders take: those of every base-request run, and the parent company's two more.
void addBase(OrderFields& o, const RecordValues& base, bool parent)
{
    // Values are copied under the same field names in both tables, so a name added here has to
    // exist in the request and in the order.
    for (const char* f : {"FIOZ", "NMBAL", "NBAL", "DEP", "VAYN", "KV", "ZFO", "PROEKT", "VIDDT", "SEMN", "SEMP",
                          "ZARB", "ZR1", "NOMDOG", "KNNOMER"})
        o.append({QString::fromLatin1(f), base.value(QString::fromLatin1(f))});
    if (parent)
        for (const char* f : {"DOGFIN", "ZR3"})
            o.append({QString::fromLatin1(f), base.value(QString::fromLatin1(f))});
}

// SUM and SUMZ start equal. TPOPL starts as "Ч" for every order; write() later changes it on the
// last order of a run that has a base request.
OrderFields common(const RunSettings& s, double amount)
{
    return {{QStringLiteral("VPL"), QStringLiteral("ЭЛЕКТРОННО")},
            {QStringLiteral("Z"), QStringLiteral("1")},
            {QStringLiteral("R1"), s.userFio},
            {QStringLiteral("FIOKV"), s.userFio},
            {QStringLiteral("SUMZ"), amount},
            {QStringLiteral("SUM"), amount},
            {QStringLiteral("D2"), s.date},
            {QStringLiteral("D4"), s.date},
            {QStringLiteral("VAL"), QStringLiteral("RUR")},
            {QStringLiteral("VALZ"), QStringLiteral("RUR")},
            {QStringLiteral("KURSZ"), QStringLiteral("1")},
            {QStringLiteral("KURSO"), QStringLiteral("1")},
            {QStringLiteral("TPOPL"), QStringLiteral("Ч")},
            {QStringLiteral("KVIT"), QStringLiteral("O")},
            {QStringLiteral("TBUD"), 1},
            {QStringLiteral("ZZ"), 0},
            {QStringLiteral("NDS"), 0}};
}

} // namespace

// Pads a one-character month: "3" becomes "03", while "12" and an empty text come back unchanged.
QString twoDigits(const QString& text)
{
    return text.size() == 1 ? u'0' + text : text;
}

// Builds the field list without touching a table; writeOrder() stores it. The KBK and the amount
// come separately from the row because one row of the central run can give up to three orders that
// differ in just these two.
OrderFields registerOrder(RegisterRun run, const RecordValues& row, const RunSettings& s, const RecordValues& base,
                          const QString& kbk, double amount)
{
    OrderFields o = common(s, amount);
    const auto add = [&o](const char* field, const QVariant& value) { o.append({QString::fromLatin1(field), value}); };
    const auto reg = [&row](const char* field) { return textOf(row, field); };
    // The number is taken from the request found, so request 125 gives orders numbered "125-Ч". In
    // the central run the base is empty and this value goes unused.
    const QString baseNumber = textOf(base, "N") + kPartMark;
    switch (run) {
    case RegisterRun::Central:
        add("OPL", QStringLiteral("5"));
        add("N", s.edit("Edit1") + kPartMark);
        add("FIOZ", s.edit("Edit2"));
        add("NMBAL", s.edit("Edit7"));
        add("NBAL", s.edit("Edit3"));
        add("DEP", s.edit("Edit6"));
        add("VAYN", s.edit("Edit5"));
        // KV is stored as a number. The checks require Edit4 to be filled but not to be numeric,
        // and text that is no number becomes 0.
        add("KV", s.edit("Edit4").toInt());
        add("ZFO", s.edit("Edit8"));
        add("PROEKT", s.edit("Edit9"));
        add("VIDDT", s.edit("Edit10"));
        // Without a chosen kind the field is left out of the list altogether, so the order keeps
        // whatever append() gave it.
        if (s.orgKindSet)
            add("NOMDOC", QString::number(s.orgKind));
        add("D1", s.date);
        add("D5", s.date);
        add("P101", QStringLiteral("01"));
        add("P106", reg("OSNPL"));
        add("P1071", reg("NALPER"));
        add("P1072", twoDigits(reg("NALMONTH")));
        add("P1073", reg("NALYEAR"));
        add("P108", QStringLiteral("0"));
        add("P109", reg("DATNAL"));
        add("P110", reg("VIDPL"));
        add("R10", reg("KODIMNS"));
        add("KPPP", reg("KPP"));
        add("KBK", kbk);
        add("OKATO", reg("OKATO"));
        add("NMPOL", reg("IMNS"));
        add("GROUND", reg("COMM"));
        add("OSN", taxBasis(row));
        break;
    case RegisterRun::SubsidiaryTax:
        add("OPL", s.edit("Edit16"));
        // In luma mode the number and the request's fields come from the base request; otherwise
        // the number is the typed one and those fields are not filled. The base request is looked
        // up and locked in both cases.
        add("N", s.lumaMode ? baseNumber : s.edit("Edit1") + kPartMark);
        if (s.lumaMode)
            addBase(o, base, false);
        add("D1", s.date);
        add("D5", s.date);
        add("P101", s.edit("Edit15"));
        add("P106", reg("OSNPL"));
        add("P1071", s.edit("Edit17"));
        add("P1072", twoDigits(s.edit("Edit18")));
        add("P1073", s.edit("Edit19"));
        add("P108", s.edit("Edit20"));
        add("P109", s.edit("Edit21"));
        add("P110", reg("VIDPL"));
        add("KPPP", reg("KPP"));
        add("KBK", kbk);
        add("OKATO", reg("OKATO"));
        add("NMPOL", reg("IMNS"));
        // This run reads several register columns in another role than the central run: SUBKBK and
        // MESTKBK hold payee details here, not codes of further payments. That is why write()
        // makes one order per row, from FED and FEDKBK.
        add("ACCPOL", reg("PODR"));
        add("BICBPOL", reg("SUBKBK"));
        add("INNPOL", reg("MESTKBK"));
        add("KPPL", reg("DATNAL"));
        add("GROUND", reg("COMM"));
        add("OSN", taxBasis(row));
        break;
    case RegisterRun::Salary: {
        add("OPL", s.edit("Edit13"));
        add("N", baseNumber);
        addBase(o, base, false);
        // D1 and D5 follow the base request here, while D2 and D4 still carry the run's date from
        // common().
        add("D1", base.value(QStringLiteral("D1")));
        add("D5", base.value(QStringLiteral("D5")));
        add("P101", QStringLiteral("0"));
        // In the payroll register FEDKBK holds the payee's account, so write() passes no KBK. The
        // payee's name is set only for accounts beginning with 4; for others NMPOL stays out of
        // the list.
        const QString account = reg("FEDKBK");
        if (account.startsWith(u'4'))
            add("NMPOL", reg("PODR"));
        add("ACCPOL", account);
        add("BICBPOL", reg("SUBKBK"));
        add("INNPOL", QStringLiteral("000000000000"));
        const QString purpose = s.edit("Edit12") + u' ' + reg("PODR");
        add("OSN", purpose + QStringLiteral(".Сформировано из электронного реестра ") + kRunLineEnd);
        // Trimming removes the space left when COMM is empty: purpose "Аванс", PODR "Цех 1" and no
        // COMM give "Аванс Цех 1", then the line about VAT.
        add("GROUND", (purpose + u' ' + reg("COMM")).trimmed() + kRunLineEnd + QStringLiteral("НДС не облагается"));
        break;
    }
    case RegisterRun::ParentTax:
        add("OPL", s.edit("Edit22"));
        add("N", baseNumber);
        addBase(o, base, true);
        add("D1", s.date);
        add("D5", s.date);
        add("P101", s.edit("Edit24"));
        add("P106", s.edit("Edit25"));
        add("P1071", reg("NALPER"));
        add("P1072", twoDigits(reg("NALMONTH")));
        add("P1073", reg("NALYEAR"));
        add("P108", s.edit("Edit23"));
        add("P109", reg("DATNAL"));
        add("P110", s.edit("Edit26"));
        add("R20", s.edit("Edit27"));
        add("KPPP", reg("KPP"));
        add("KBK", kbk);
        add("OKATO", reg("OKATO"));
        add("NMPOL", reg("IMNS"));
        // The payee account comes from KODIMNS in this run, whereas the subsidiary run takes it
        // from PODR. PODR goes into the payment text below instead.
        add("ACCPOL", reg("KODIMNS"));
        add("GROUND", reg("COMM") + QStringLiteral(" за ") + reg("PODR"));
        add("OSN", taxBasis(row));
        break;
    }
    return o;
}

QString baseRequestMissingText(RegisterRun run)
{
    // The wording follows the state that lookUpBase() filters by: "П" for the parent company's
    // run, "А" for the others. Change both together.
    return run == RegisterRun::ParentTax
               ? QStringLiteral("Базовая заявка с указанным номером в списке К ОПЛАТЕ не найдена.Операция отменяется")
               : QStringLiteral("Базовая заявка с указанным номером в списке ПРИНЯТЫХ не найдена.Операция отменяется");
}

QString runTotalsText(RegisterRun run, const RunResult& result)
{
    // The count is of orders written, not of register rows: a central row with FED and SUB filled
    // and MEST zero counts as two.
    return QStringLiteral("Сформированы платежные поручения , содержащие :\r\n") +
           (run == RegisterRun::Salary ? QStringLiteral("Документы") : QStringLiteral("Налоги")) +
           QStringLiteral(" на общую сумму  = ") + text::formatNumber(result.total, u"#,#.00") +
           QStringLiteral("\r\n\r\nКОЛИЧЕСТВО документов = ") + QString::number(result.count);
}

namespace {

bool isTaxRun(RegisterRun run)
{
    return run != RegisterRun::Salary;
}

// One run: what it checked, what it wrote and how to take it back.
class Run {
public:
    // Only references are kept, and s_ points into the request, so the state, the dialogs and the
    // request must outlive the run. Nothing is opened until go().
    Run(ui::WorkingState& state, ui::Dialogs& dialogs, const RunRequest& request)
        : st_(state), dialogs_(dialogs), rq_(request), s_(request.settings)
    {
    }

    std::optional<RunResult> go();

private:
    // Returns true in every case, so a check can show its warning and refuse in a single return
    // statement.
    bool refused(const QString& text)
    {
        dialogs_.message(text, ui::MessageKind::Warning);
        return true;
    }
    bool checksRefuse();
    bool lookUpBase();
    void readRegister();
    void write();
    void writeOrder(const RecordValues& row, const QString& kbk, double amount);
    void post(double amount);
    dbf::Table& doc();
    std::optional<qint64> articleRecord(dbf::Table& table);
    void finishBase();

    ui::WorkingState& st_;
    ui::Dialogs& dialogs_;
    const RunRequest& rq_;
    const RunSettings& s_;
    QList<RecordValues> rows_;
    std::optional<dbf::Table> docz_; // the base request, locked for the run
    // Copied from docz when the base request is locked; stays empty in the central run.
    RecordValues base_;
    std::optional<dbf::Table> doc_;    // the orders, open for the run
    std::optional<dbf::Table> budget_; // the quarter budget of the postings, open for the run
    // The outer optional tells whether the search was made, the inner one whether it found a row.
    // A failed search is thus remembered too and not repeated for each amount.
    std::optional<std::optional<qint64>> article_; // its article row, once looked for
    RunResult result_;
    // Zero means that no order has been written yet.
    qint64 lastOrder_ = 0;
};

void Run::readRegister()
{
    const QFileInfo info(rq_.registerPath);
    dbf::Table t = dbf::Table::open(info.absolutePath(), info.fileName());
    // All rows are held in memory before write() marks the file, so the "!" put into the first
    // row's IMNS does not reach the payee name of the orders.
    for (t.first(); !t.eof(); t.next()) {
        RecordValues row;
        for (const tables::Field& f : tables::taxRegister.fields) {
            // The length is passed explicitly, so the name need not end with a zero character.
            const QString name = QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
            row.insert(name, t.field(name).value());
        }
        rows_ << row;
    }
}

// True means stop: a check failed and was reported, or the user declined. The order matters: the
// register is read before the question is asked, and the base request is locked only after every
// other check has passed.
bool Run::checksRefuse()
{
    if (rq_.registerPath.isEmpty() || (rq_.run == RegisterRun::ParentTax && s_.edit("esum").isEmpty()))
        return refused(QStringLiteral("Сначала загрузите реестр.Операция отменяется"));
    readRegister();
    // Only the first row carries the mark, so an empty register passes this check.
    if (!rows_.isEmpty() && textOf(rows_.first(), "IMNS").startsWith(kDone))
        return refused(QStringLiteral("Этот реестр уже был загружен ранее.Операция отменяется"));
    const QString question = isTaxRun(rq_.run) ? QStringLiteral("Формируем налоговые платежные поручения ?")
                                               : QStringLiteral("Формируем платежные поручения по ЗП ?");
    if (!dialogs_.confirm(question))
        return true;
    // The central run has no base request and needs the payer's details typed in. Edit8 to Edit10,
    // the budget dimensions, may stay empty.
    if (rq_.run == RegisterRun::Central) {
        for (const char* e : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7"})
            if (s_.edit(e).isEmpty())
                return refused(QStringLiteral("Введена не вся информация по платежам.Операция отменяется"));
        return false;
    }
    if (s_.edit("Edit1").isEmpty())
        return refused(QStringLiteral("Укажите номер базовой заявки для этих платежей .Операция отменяется"));
    if (rq_.run == RegisterRun::Salary && s_.edit("Edit12").isEmpty())
        return refused(QStringLiteral("Укажите назначение платежа .Операция отменяется"));
    return !lookUpBase();
}

// The one request of the number in the state the run needs ('А' accepted, 'П' to pay: Cyrillic letters), locked
// until the run ends.
bool Run::lookUpBase()
{
    docz_.emplace(dbf::Table::open(st_.db_path, QStringLiteral("docz")));
    sql::Params params;
    params.set(QStringLiteral("kvit"), rq_.run == RegisterRun::ParentTax ? QStringLiteral("П") : QStringLiteral("А"));
    params.set(QStringLiteral("n"), s_.edit("Edit1"));
    sql::setFilter(*docz_, QStringLiteral("(kvit=:kvit)and(n=:n)"), {}, params);
    // The whole filtered set is counted, because the number must be unique in that state: none
    // found or two found both refuse the run.
    int found = 0;
    qint64 rec = 0;
    for (docz_->first(); !docz_->eof(); docz_->next())
        if (found++ == 0)
            rec = docz_->recNo();
    if (found != 1) {
        docz_.reset();
        refused(baseRequestMissingText(rq_.run));
        return false;
    }
    // The filter is dropped before moving by record number. The row is put into edit before its
    // values are read, so base_ holds what the lock protects.
    docz_->clearFilter();
    docz_->go(rec);
    docz_->edit();
    base_ = readOrderValues(*docz_);
    return true;
}

void Run::writeOrder(const RecordValues& row, const QString& kbk, double amount)
{
    // Anything below one kopeck, negative amounts included, gives no order. A central row with FED
    // 100 and SUB and MEST zero therefore produces one order, not three.
    if (amount < 0.009)
        return;
    dbf::Table& d = doc();
    d.append();
    for (const auto& [field, value] : registerOrder(rq_.run, row, s_, base_, kbk, amount))
        d.field(field).set(value);
    d.post();
    lastOrder_ = d.recNo();
    ++result_.count;
    result_.total += amount;
    // The callback is optional and gets the running count. It is called while the transaction is
    // still open, so the orders counted are not yet committed.
    if (rq_.afterOrder)
        rq_.afterOrder(result_.count);
}

// The budget posting of one amount of the central run: the article row found by the picked article (and, with
// the right to the budget dimensions, its ЦФО, project and kind of activity) takes the amount into S1T; the
// spending limits consume it.
dbf::Table& Run::doc()
{
    // Opened at the first order and then reused, so a run in which every amount is skipped does
    // not open the table.
    if (!doc_)
        doc_.emplace(dbf::Table::open(st_.db_path, QStringLiteral("doc")));
    return *doc_;
}

// The row of the picked article (with the budget dimensions where the user has that right), looked for once a run.
std::optional<qint64> Run::articleRecord(dbf::Table& table)
{
    if (article_)
        return *article_;
    const QString article = s_.edit("Edit3");
    sql::Params params;
    params.set(QStringLiteral("tpb"), article);
    QString filter = QStringLiteral("((t=0)or(t=9))and(tpb=:tpb)");
    if (st_.right_budget_dims) {
        filter += QStringLiteral("and(zfo=:zfo)and(proekt=:proekt)and(viddt=:viddt)");
        params.set(QStringLiteral("zfo"), s_.edit("Edit8"));
        params.set(QStringLiteral("proekt"), s_.edit("Edit9"));
        params.set(QStringLiteral("viddt"), s_.edit("Edit10"));
    }
    sql::setFilter(table, filter, {}, params);
    table.first();
    // The filter alone is not relied on: the row counts only if its trimmed TPB equals the article
    // exactly.
    if (table.eof() || table.field("TPB").asString().trimmed() != article)
        article_.emplace(std::nullopt);
    else
        article_.emplace(table.recNo());
    // post() goes on using this same table object and moves by record number, so the filter must
    // not stay on.
    table.clearFilter();
    return *article_;
}

void Run::post(double amount)
{
    // The same limit as in writeOrder(), so an amount that gives no order is not posted to the
    // budget either.
    if (amount < 0.009)
        return;
    const QString article = s_.edit("Edit3");
    if (!budget_)
        budget_.emplace(dbf::Table::open(st_.db_path, rq_.budgetTable));
    dbf::Table& table = *budget_;
    const std::optional<qint64> found = articleRecord(table);
    if (!found) {
        dialogs_.messageAfterLocks(QStringLiteral("Не найдена соответствующая статья бюджета ") + article +
                                   QStringLiteral(" .Операция отменяется"));
        return;
    }
    const qint64 rec = *found;
    table.go(rec);
    table.edit();
    const budget::ViewRow view{[&table](const char* f) { return table.field(f).asDouble(); }, st_.budget_scale, false};
    // The remainder is computed from the current row and must be taken before S1T is raised below,
    // or the amount would count twice.
    const double rest = budget::calculatedValue(budget::View::CentralPicker, QStringLiteral("ost"), view).toDouble();
    // Overspending only warns; the amount is still posted. With 1000 left and an amount of 2500
    // the message reports -1500 divided by 1000, that is -1.5 thousand.
    if (rest - amount < 0)
        dialogs_.messageAfterLocks(
            QStringLiteral("ВНИМАНИЕ : ПЕРЕРАСХОД т.р. ") + text::formatNumber((rest - amount) / 1000, u"0.000") +
            QStringLiteral(" по статье ") + table.field("TPB").asString().trimmed() + QStringLiteral(" остаток ") +
            text::formatGeneral(rest) + QStringLiteral(" сумма заявки ") + text::formatGeneral(amount));
    // S1T accumulates: the row is read again for every posting, so several amounts on one article
    // add up.
    table.field("S1T").set(table.field("S1T").asDouble() + amount);
    table.post();
    contracts::inlim(st_.db_path, dialogs_, {article, s_.edit("Edit8"), s_.edit("Edit9"), s_.edit("Edit10")}, -amount);
}

void Run::finishBase()
{
    // The central run has no base request, so nothing is settled there.
    if (!docz_)
        return;
    // What is subtracted is the loaded total given in the request, not the sum of the orders
    // written. A request of 1000 with 1000 loaded is removed; with 900 loaded it stays with 100,
    // and with 1100 loaded it stays with -100. Both leftovers bring the notice.
    const double rest = docz_->field("SUMZ").asDouble() - rq_.loadedTotal;
    if (qAbs(text::roundHalfAway(rest, 2)) < 0.01) {
        // The row has been in edit since lookUpBase(), so that edit is ended before the row is
        // removed.
        docz_->cancel();
        docz_->remove();
    } else {
        docz_->field("SUMZ").set(rest);
        docz_->post();
        dialogs_.messageAfterLocks(QStringLiteral("Внимание ! В принятых заявках у базовой заявки остался остаток или "
                                                  "перерасход расписанных по ведомости средств"));
    }
    docz_.reset();
}

void Run::write()
{
    {
        // The register is marked in a block of its own, so this table object is gone before the
        // orders are written. An empty register gets no mark.
        const QFileInfo info(rq_.registerPath);
        dbf::Table reg = dbf::Table::open(info.absolutePath(), info.fileName());
        reg.first();
        if (!reg.eof()) {
            reg.edit();
            reg.field("IMNS").set(kDone + reg.field("IMNS").asString());
            reg.post();
        }
    }
    for (const RecordValues& row : rows_) {
        const auto amount = [&row](const char* f) { return row.value(QString::fromLatin1(f)).toDouble(); };
        switch (rq_.run) {
        case RegisterRun::Central:
            // The three budget levels of a row become separate orders with their own KBK, while
            // their postings all go to the one article picked in Edit3.
            writeOrder(row, textOf(row, "FEDKBK"), amount("FED"));
            writeOrder(row, textOf(row, "SUBKBK"), amount("SUB"));
            writeOrder(row, textOf(row, "MESTKBK"), amount("MEST"));
            for (const char* f : {"FED", "SUB", "MEST"})
                post(amount(f));
            break;
        case RegisterRun::Salary:
            writeOrder(row, {}, amount("SUM"));
            break;
        default:
            writeOrder(row, textOf(row, "FEDKBK"), amount("FED"));
            break;
        }
    }
    // The last order of a run with a base request gets "Ф" in TPOPL, the earlier ones keep "Ч".
    // With three orders the result is Ч, Ч, Ф; with none there is nothing to change.
    if (rq_.run != RegisterRun::Central && lastOrder_ != 0) {
        dbf::Table& d = doc();
        d.go(lastOrder_);
        d.edit();
        d.field("TPOPL").set(QStringLiteral("Ф"));
        d.post();
    }
    finishBase();
}

// The run is one transaction: the orders, the postings, the register's mark and the base request are written
// together or not at all; its notices are shown once it has ended.
std::optional<RunResult> Run::go()
{
    // Opened before the checks because lookUpBase() already puts the base request into edit, and
    // write() finishes that same edit. A refusal returns without commit.
    dbf::Transaction tx;
    if (checksRefuse())
        return std::nullopt;
    write();
    tx.commit();
    return result_;
}

} // namespace

std::optional<RunResult> runRegister(ui::WorkingState& state, ui::Dialogs& dialogs, const RunRequest& request)
{
    // An empty result means the run was refused or declined. A run that wrote no orders still
    // returns a result, with a count of zero.
    Run run(state, dialogs, request);
    return run.go();
}

} // namespace orders
