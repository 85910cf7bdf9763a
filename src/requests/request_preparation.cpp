// Preparation and its undoing. The request is edited under its record lock for the whole run: checks fill the
// edit buffer, so a refusal cancels the edit and nothing of the request is written. The booking and the number
// are the only writes before the request's own, and each is given back when a later step fails.
#include "requests/request_preparation.h"

#include "budget/posting.h"
#include "contracts/contract_registers.h"
#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/sql/filter.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/kvartal.h"
#include "requests/paydoc_states.h"
#include "requests/request_numbers.h"
#include "requests/request_parts.h"
#include "shell/account_key.h"
#include "shell/classifier_lists.h"
#include "shell/currency_rates.h"
#include "shell/inn.h"
#include "shell/operation_log.h"
#include "shell/settings_record.h"
#include "shell/startup.h"
#include "tables/archive_names.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "tables/table_once.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <algorithm>

namespace requests {

namespace {

const QString kDocz = QStringLiteral("docz");
// Compared with the fault of a dbf::Error to tell a lock held elsewhere from other failures.
const QString kPreparationLockedText = QString::fromUtf8(dbf::recordLockedText);
const QString kContractRegister = QStringLiteral("dgvr8"); // register 8: the contracts of organisation variant 2

// Character fields are judged by their text, the other types by the field's own blank mark.
bool filled(dbf::Table& t, const char* field)
{
    return t.field(field).type() == 'C' ? !dbf::fieldText(t, field).isEmpty() : !t.field(field).isBlank();
}

// A code as the posting takes it: empty when blank.
QString codeText(dbf::Table& t, const char* field)
{
    // The empty text matters to bookContract(), which takes it as a request without a contract.
    return t.field(field).isBlank() ? QString() : text::formatGeneral(t.field(field).asDouble());
}

// The throw ends the run before its commit; prepareRequest() and undoPreparation() catch it and
// report failure.
[[noreturn]] void refusePreparation(ui::Dialogs& dialogs, const QString& message)
{
    dialogs.messageAfterLocks(message);
    throw ui::Abort();
}

// What is booked for a request: into the quarter budget through the posting routine, or (simplified control,
// organisation variant 2) into the prepared sums of its contract and stage in register 8.
struct Booking {
    // Held by reference because book() resets the overrun in it and the caller reads it back
    // afterwards.
    ui::WorkingState& st;
    bool off = false;
    bool intoContract = false;
    budget::Posting posting;

    // True when booked (the amount with its sign); false after the refusal's messages.
    bool book(ui::Dialogs& dialogs, double sign) const
    {
        // Reset first, since callers turn this value into BUD right after book(). Without it a
        // switched-off booking or one into a contract would show the overrun of an earlier
        // posting.
        st.post_overrun = 0;
        // A switched-off booking counts as done, so the request still changes its state.
        if (off)
            return true;
        budget::Posting p = posting;
        // The stored posting stays as it is and the copy gets the sign: for 500, preparation books
        // 500 and undoing books -500.
        p.amount = sign * posting.amount;
        if (!intoContract)
            return budget::addbddg(st, dialogs, p);
        return bookContract(dialogs, p.amount);
    }

    // Adds the amount to SPOD of the contract and, when a stage is given, of the stage too. The
    // amount is SUMZ as it stands: no rate is applied on this path. Both rows are found before
    // either is edited.
    bool bookContract(ui::Dialogs& dialogs, double amount) const
    {
        // A request without a contract has nothing to book here and passes.
        if (posting.contract.isEmpty())
            return true;
        const auto code = text::parseNumber(posting.contract);
        const auto stage = text::parseNumber(posting.stage);
        // A stage of -1 stands for no stage, just like an empty one.
        const bool withStage = !posting.stage.isEmpty() && posting.stage != u"-1";
        dbf::Table heads = dbf::Table::open(st.db_path, kContractRegister);
        sql::Params params;
        // The zeros merely fill the parameters when a code cannot be parsed; such a code is
        // refused below, whatever row the filter finds.
        params.set(QStringLiteral("cod"), code.value_or(0)).set(QStringLiteral("et"), stage.value_or(0));
        sql::setFilter(heads, QStringLiteral("cod = :cod"), {}, params);
        heads.first();
        std::optional<dbf::Table> stages;
        if (withStage) {
            stages.emplace(dbf::Table::open(st.db_path, contracts::stageTableName(kContractRegister)));
            sql::setFilter(*stages, QStringLiteral("cod = :cod and et = :et"), {}, params);
            stages->first();
        }
        // Refuses an unreadable code, a missing contract and, where a stage is named, an
        // unreadable or missing stage. No row has been edited yet, so nothing needs to be given
        // back.
        if (!code || heads.eof() || (stages && (!stage || stages->eof()))) {
            dialogs.messageAfterLocks(QStringLiteral("Договор с кодом ") + posting.contract +
                                      (withStage ? QStringLiteral(" (этап ") + posting.stage + u')' : QString()) +
                                      QStringLiteral(" не найден в ") + kContractRegister +
                                      QStringLiteral(". Данные не изменились. Операция отменяется"));
            return false;
        }
        // The contract and its stage must change together, or their prepared sums would drift
        // apart.
        dbf::Transaction tx;
        // The second entry is null when the request has no stage, hence the test inside the loop.
        for (dbf::Table* t : {&heads, stages ? &*stages : nullptr})
            if (t) {
                t->edit();
                t->field("SPOD").set(t->field("SPOD").asDouble() + amount);
                t->post();
            }
        tx.commit();
        return true;
    }
};

// Reads the request's edit buffer, so in prepare() it must come after Checks::run(), which may
// fill VAYN. Undoing builds the booking from the same fields, which is what leads the amount back
// to the row it came from. The rate falls back to 0 if KURSZ is no number, so both callers check
// KURSZ beforehand.
Booking bookingOf(ui::WorkingState& st, dbf::Table& t, const Quarter& q, bool off)
{
    Booking b{st, off, preparesIntoContract(st), {}};
    b.posting = {.month = q.quarter_month,
                 .table = q.budget_table,
                 .offset = int(t.field("ZZ").asInt()),
                 .funds = int(t.field("TBUD").asInt()),
                 .bills = 0,
                 .article = dbf::fieldText(t, "NBAL"),
                 .zfo = dbf::fieldText(t, "ZFO"),
                 .proekt = dbf::fieldText(t, "PROEKT"),
                 .viddt = dbf::fieldText(t, "VIDDT"),
                 .businessUnit = dbf::fieldText(t, "VAYN"),
                 .contract = codeText(t, "KDG"),
                 .stage = t.field("EDG").isBlank() ? QString() : QString::number(t.field("EDG").asInt()),
                 .kind = budget::PostingKind::Prepared,
                 .interactive = true,
                 .amount = t.field("SUMZ").asDouble(),
                 .rate = text::parseNumber(dbf::fieldText(t, "KURSZ")).value_or(0)};
    return b;
}

// The request record under its lock, in edit; a record another copy holds is refused.
dbf::Table lockRequest(const ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo)
{
    dbf::Table t = dbf::Table::open(st.db_path, kDocz);
    t.go(recNo);
    try {
        // Entering edit is what takes the record lock; the failure of another copy's lock surfaces
        // here.
        t.edit();
    } catch (const dbf::Error& e) {
        refusePreparation(dialogs, e.fault() == kPreparationLockedText ? kPreparationLockedText : e.message());
    }
    // Returned still in edit: the caller either posts it or drops it, which cancels the edit.
    return t;
}

// Looks the code up in the dictionary of the business date's year. A missing dictionary or an
// unknown code gives an empty name, not a refusal.
QString centreName(const ui::WorkingState& st, const QString& code)
{
    const QString folder = files::join(st.db_path, tables::dictionaryFolderName(shell::businessDate(st).year()));
    if (!dbf::Table::exists(folder, tables::centresDictionary))
        return {};
    for (const shell::ClassifierRow& row : shell::classifierRows(folder, tables::centresDictionary))
        if (row.code.trimmed() == code)
            return row.name.trimmed();
    return {};
}

// Steps before the booking, in order; each refusal throws ui::Abort after its message.
class Checks {
public:
    Checks(ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& t) : st_(st), dialogs_(dialogs), t_(t) {}

    // The order counts: default values are put into the edit buffer before the loop that demands
    // filled fields, so KV and VAYN can be completed here and then pass it. The values reach the
    // table only with the post at the end of prepare().
    void run()
    {
        // The two flags are independent, so the conditions below spell out what holds when both
        // are set.
        const bool central = st_.dorn_mode, subsidiary = st_.luma_mode;
        if (!central && !subsidiary && dbf::fieldText(t_, "NMBAL").isEmpty())
            refusePreparation(dialogs_, QStringLiteral("Укажите наименование статьи бюджета"));
        // Applies when the payee is named and all three bank fields are empty; a single filled one
        // leaves them as entered. With ACCPOL filled here, payeeAndRate() will run its account
        // check on these values.
        if (central && !subsidiary && !dbf::fieldText(t_, "NMPOL").isEmpty() &&
            dbf::fieldText(t_, "BICBPOL").isEmpty() && dbf::fieldText(t_, "KABP").isEmpty() &&
            dbf::fieldText(t_, "ACCPOL").isEmpty()) {
            t_.field("BICBPOL").set(QStringLiteral("000000000"));
            t_.field("KABP").set(QString(20, u'0'));
            t_.field("ACCPOL").set(QString(20, u'0'));
        }
        // Defaults are given only to a request whose four budget codes have their full length;
        // otherwise a blank KV or VAYN is refused further down.
        if ((central || subsidiary) && fullClassification()) {
            if (t_.field("KV").isBlank())
                t_.field("KV").set(kvartal(t_.field("D1").asDate()).cur_quarter.toInt());
            for (const char* f : {"VAYN", "DEP"})
                if (dbf::fieldText(t_, f).isEmpty())
                    t_.field(f).set(QStringLiteral("0"));
        }
        // A leading tilde counts as a customer not yet chosen, so it is refused although the field
        // is not empty.
        if (central && dbf::fieldText(t_, "FIOZ").startsWith(u'~'))
            refusePreparation(dialogs_, QStringLiteral("Укажите ЗАКАЗЧИКА заявки"));
        if (!budget::budluma(st_, dialogs_, dbf::fieldText(t_, "VIDDT"), dbf::fieldText(t_, "PROEKT")))
            throw ui::Abort();
        // With an unknown centre the name is empty and FIOZ holds the ZFO code and a space.
        if (central && dbf::fieldText(t_, "FIOZ").isEmpty())
            t_.field("FIOZ").set(dbf::fieldText(t_, "ZFO") + u' ' + centreName(st_, dbf::fieldText(t_, "ZFO")));
        if (subsidiary && !central && dbf::fieldText(t_, "FIOZ").isEmpty())
            refusePreparation(dialogs_, QStringLiteral("Укажите ЗАКАЗЧИКА заявки"));
        // A filled KPROG marks a salary request, which has to name its salary unit in R3.
        if (!central && !dbf::fieldText(t_, "KPROG").isEmpty() && dbf::fieldText(t_, "R3").isEmpty())
            refusePreparation(
                dialogs_, QStringLiteral("В зарпл.заявке не указано зарплатное подразделение. Операция отменяется"));
        // The first empty field ends the run. FIOZ is not in this list because its rule depends on
        // the mode.
        for (const char* f : {"NBAL", "KV", "OSN", "VALZ", "SUMZ", "NMPOL", "TBUD", "KURSZ", "VAYN"})
            if (!filled(t_, f))
                refusePreparation(dialogs_, QStringLiteral("Заявка оформлена неполностью.Операция отменяется"));
        // Reached with an empty FIOZ only when neither mode is set: the subsidiary one has refused
        // it above.
        if (!central && dbf::fieldText(t_, "FIOZ").isEmpty())
            refusePreparation(dialogs_, QStringLiteral("В заявке не указан департамент.Операция отменяется"));
        // One of the three codes is enough to pass; the refusal is for a request with none of
        // them.
        if (st_.right_budget_dims && dbf::fieldText(t_, "ZFO").isEmpty() && dbf::fieldText(t_, "PROEKT").isEmpty() &&
            dbf::fieldText(t_, "VIDDT").isEmpty())
            refusePreparation(dialogs_, QStringLiteral("Не указаны все бюджетные коды. Операция отменяется"));
        payeeAndRate();
        if (central)
            priority();
    }

private:
    // Only lengths are compared: 17, 8, 10 and 2 characters. Whether the codes exist is not looked
    // at here.
    bool fullClassification()
    {
        return dbf::fieldText(t_, "NBAL").size() == 17 && dbf::fieldText(t_, "ZFO").size() == 8 &&
               dbf::fieldText(t_, "PROEKT").size() == 10 && dbf::fieldText(t_, "VIDDT").size() == 2;
    }

    // The payee's taxpayer number and account, and the rate the amount is booked at.
    void payeeAndRate()
    {
        const shell::InnVerdict inn = shell::checkInn(dbf::fieldText(t_, "INNPOL"));
        // The messages are shown for a valid number too; it is the verdict alone that stops the
        // preparation.
        for (const QString& m : inn.messages)
            dialogs_.message(m, ui::MessageKind::Warning);
        if (!inn.valid)
            throw ui::Abort();
        // A payee without an account skips this check, as ACCPOL is not among the required fields.
        if (!dbf::fieldText(t_, "ACCPOL").isEmpty()) {
            const QString wrong = shell::payeeAccountCheck(dbf::fieldText(t_, "ACCPOL"), dbf::fieldText(t_, "BICBPOL"),
                                                           dbf::fieldText(t_, "KABP"));
            if (!wrong.isEmpty())
                refusePreparation(dialogs_, wrong + QStringLiteral(". Операция отменяется"));
        }
        // bookingOf() would turn an unreadable rate into 0 and book nothing of value, so the rate
        // has to be settled here.
        if (!text::parseNumber(dbf::fieldText(t_, "KURSZ")))
            refusePreparation(dialogs_, shell::rateNotNumberText(dbf::fieldText(t_, "KURSZ")));
    }

    void priority()
    {
        if (dbf::fieldText(t_, "NBAL").isEmpty())
            refusePreparation(dialogs_, kPriorityNoArticle);
        const Priority p = findPriority(st_.db_path, dbf::fieldText(t_, "NBAL"), dbf::fieldText(t_, "INNPOL"));
        // Rows may have been found and still carry no priority, which is refused like finding
        // none.
        if (!p.priority)
            refusePreparation(dialogs_, kPriorityMissing);
        t_.field("FPROG").set(*p.priority);
    }

    ui::WorkingState& st_;
    ui::Dialogs& dialogs_;
    dbf::Table& t_;
};

// The quarter of the request date, whose table must exist unless nothing is booked into it.
Quarter requestQuarter(const ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& t, bool needsTable)
{
    const QDate d1 = t.field("D1").asDate();
    if (!d1.isValid())
        refusePreparation(dialogs, QStringLiteral("Не указана дата заявки. Операция отменяется"));
    const Quarter q = kvartal(d1);
    // Checked before the booking so that the refusal can name the missing table and the date that
    // led to it.
    if (needsTable && !dbf::Table::exists(st.db_path, q.budget_table))
        refusePreparation(dialogs, QStringLiteral("Нет таблицы бюджета ") + q.budget_table +
                                       QStringLiteral(" на дату заявки ") + text::formatDate(d1) +
                                       QStringLiteral(". Операция отменяется"));
    return q;
}

const QString kStatistics = QStringLiteral("stat");

// Made before the preparation's transaction: a table's creation is no write the transaction could take back.
void makeStatistics(const ui::WorkingState& st)
{
    // The table is built under the scratch name handed to the callback, not under its final one.
    tables::createTableOnce(st.db_path, kStatistics, [&](const QString& scratch) {
        tables::createTable(st.db_path, scratch, tables::preparationStats);
    });
}

// Called inside the transaction of prepare(), so a preparation that fails leaves no row of
// statistics.
void writeStatistics(const ui::WorkingState& st, const QString& elapsed)
{
    dbf::Table t = dbf::Table::open(st.db_path, kStatistics);
    t.append();
    t.field("N").set(QString::number(statisticsKind(st)));
    t.field("TM").set(elapsed);
    t.field("R1").set(st.user_fio);
    t.field("R2").set(text::formatDate(text::today(), u"yyyy.mm.dd"));
    t.post();
}

QString elapsedText(const QDateTime& start)
{
    // Milliseconds become a fraction of a day, stored times 10000: 8.64 seconds are 0.0001 of a
    // day and give 1.000000.
    const double days = double(start.msecsTo(text::now())) / (24.0 * 3600 * 1000);
    return text::formatNumber(days * 10000, u"0.000000");
}

} // namespace

// Asked both when the quarter table is required and when the booking is made; the two must agree,
// or a request booked into its contract would be refused for a budget table it does not use.
bool preparesIntoContract(const ui::WorkingState& st)
{
    return st.right_simple_control && st.org_kind == 2 && st.dorn_mode && !st.luma_mode;
}

int statisticsKind(const ui::WorkingState& st)
{
    // luma_mode decides first, then dorn_mode with organisation variant 2. Without simplified
    // control the number is one higher, which gives 20 or 21, 5 or 6, and 3 or 4.
    const int kind = st.luma_mode ? 20 : st.dorn_mode && st.org_kind == 2 ? 5 : 3;
    return kind + (st.right_simple_control ? 0 : 1);
}

namespace {

// The preparation, one transaction: the request, its booking, its number and its row of statistics are written
// together or not at all; a refusal throws ui::Abort, its message shown once the transaction has ended.
PreparationResult prepare(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo, const PreparationOptions& options)
{
    // Taken before the lock and the checks, so the elapsed time covers them too.
    const QDateTime start = text::now();
    PreparationResult result;
    makeStatistics(st);
    dbf::Transaction tx;
    dbf::Table t = lockRequest(st, dialogs, recNo);
    // Tested under the lock: of two copies preparing the same request, the second finds KVIT
    // filled and is refused.
    if (!dbf::fieldText(t, "KVIT").isEmpty())
        refusePreparation(dialogs, QStringLiteral("Заявка уже оформлена. Операция отменяется"));
    Checks(st, dialogs, t).run();
    // The quarter table is needed only for a booking that goes into it, not when the budget is off
    // or the contract takes the amount.
    const Booking booking = bookingOf(
        st, t, requestQuarter(st, dialogs, t, !options.budgetOff && !preparesIntoContract(st)), options.budgetOff);
    // The booking comes before the number, so a refused one does not use up a number.
    if (!booking.book(dialogs, 1))
        throw ui::Abort();
    t.field("BUD").set(overrunText(st.post_overrun));
    // A number already there is kept: undoing a preparation leaves N in place, and the next
    // preparation uses it again.
    if (dbf::fieldText(t, "N").isEmpty()) {
        try {
            const qint64 raised = shell::raiseCounter(st.db_path, QStringLiteral("NUM"));
            // The counter is raised first and the value before the raise is used: if 43 comes
            // back, the number is made from 42.
            t.field("N").set(requestNumber(int(raised - 1), shell::businessDate(st)));
        } catch (const dbf::Error& e) {
            refusePreparation(dialogs, e.fault() == kPreparationLockedText ? kPreparationLockedText : e.message());
        }
    }
    t.field("KVIT").set(kvit::Prepared);
    t.field("FIOKV").set(st.user_fio);
    t.field("D5").set(shell::businessDate(st));
    // The caller's hook runs last before the request is stored; if it throws, the booking and the
    // number go with the transaction.
    if (options.beforeStore)
        options.beforeStore();
    t.post();
    // Measured before the statistics row is written, because that row stores it.
    result.elapsed = elapsedText(start);
    writeStatistics(st, result.elapsed);
    tx.commit();
    result.number = dbf::fieldText(t, "N");

    // The request is prepared now: what follows only tells, and a table it cannot read does not undo it.
    result.prepared = true;
    // The commit is done, so a failure here must not look like a failed preparation: it becomes a
    // warning that still names the number.
    try {
        if (!st.right_simple_control)
            for (const QString& warning :
                 duplicateWarnings(st.db_path, result.number, t.field("SUMZ").asDouble(), t.field("D1").asDate(),
                                   st.luma_mode && dbf::fieldText(t, "VIDDT") == u"42"))
                dialogs.message(warning, ui::MessageKind::Warning);
    } catch (const platform::MessageError& e) {
        dialogs.message(QStringLiteral("Заявка оформлена, номер ") + result.number + u'\n' + e.message(),
                        ui::MessageKind::Warning);
    }
    return result;
}

// Undoing a preparation, one transaction: the booking taken back and the request stored together.
void undo(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo, const UndoOptions& options)
{
    dbf::Transaction tx;
    dbf::Table t = lockRequest(st, dialogs, recNo);
    if (dbf::fieldText(t, "KVIT") != kvit::Prepared)
        refusePreparation(dialogs, QStringLiteral("Заявка не в состоянии \"оформлена\". Операция отменяется"));
    // An amount shared with other requests cannot be taken back through this one alone; KBK and
    // TPOPL tell whether it is.
    if (const CancelAction shared = sharedAmountRefusal(dbf::fieldText(t, "KBK"), dbf::fieldText(t, "TPOPL"));
        shared != CancelAction::None)
        refusePreparation(dialogs, cancelRefusal(shared));
    // Without this an unreadable KURSZ would become rate 0 in bookingOf(), and the amount given
    // back would not match the one booked.
    if (!text::parseNumber(dbf::fieldText(t, "KURSZ")))
        refusePreparation(dialogs, shell::rateNotNumberText(dbf::fieldText(t, "KURSZ")));
    const Quarter q = kvartal(t.field("D1").asDate());
    const Booking booking = bookingOf(st, t, q, options.budgetOff);
    if (!booking.book(dialogs, -1))
        throw ui::Abort();
    // BUD is rewritten from the overrun of this posting, replacing what the preparation left
    // there.
    t.field("BUD").set(overrunText(st.post_overrun));
    t.field("KVIT").set(kvit::New);
    // The date stays unless the caller asks for it to be cleared.
    if (options.clearAcceptanceDate)
        t.field("D5").setBlank();
    if (options.beforeStore)
        options.beforeStore();
    t.post();
    tx.commit();
}

} // namespace

// A refusal gives a default result; other exceptions, such as a failed write, pass through to the
// caller.
PreparationResult prepareRequest(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo,
                                 const PreparationOptions& options)
{
    try {
        return prepare(st, dialogs, recNo, options);
    } catch (const ui::Abort&) {
        return {};
    }
}

// False stands for a refusal whose message has been given; other failures are thrown.
bool undoPreparation(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo, const UndoOptions& options)
{
    try {
        undo(st, dialogs, recNo, options);
        return true;
    } catch (const ui::Abort&) {
        return false;
    }
}

// Collects the rows that match the article or the payee, sorts them by PRI and takes the first
// priority that is not blank. All matching rows are returned as text lines, also those without a
// priority.
Priority findPriority(const QString& dbPath, const QString& article, const QString& payeeInn)
{
    struct Row {
        QString pri, line;
    };
    QList<Row> found;
    dbf::Table t = dbf::Table::open(dbPath, QStringLiteral("prioritet"));
    const QString inn = payeeInn.trimmed();
    for (t.first(); !t.eof(); t.next()) {
        // A row is kept when either its article or its INN matches. An empty payee INN is not
        // compared, otherwise it would match the rows that have no INN.
        if (t.field("NBAL").asString().trimmed() != article.trimmed() &&
            (inn.isEmpty() || t.field("INN").asString().trimmed() != inn))
            continue;
        const QString pri = t.field("PRI").asString();
        found.append(
            {pri,
             QStringList{pri, t.field("NBAL").asString(), t.field("INN").asString(), t.field("COMM").asString()}.join(
                 u' ')});
    }
    // PRI is compared as text, so an unpadded "10" comes before "2"; equal values keep their table
    // order.
    std::stable_sort(found.begin(), found.end(), [](const Row& a, const Row& b) { return a.pri < b.pri; });
    Priority p;
    for (const Row& r : found) {
        p.rows << r.line;
        // Blank priorities may sort to the front, so the first non-blank one is taken and later
        // rows no longer change it.
        if (!p.priority && !r.pri.trimmed().isEmpty())
            p.priority = r.pri.trimmed();
    }
    return p;
}

// Counts, table by table, the rows with the same number and, for investment sums, the same amount.
// It expects the request to be stored in docz already, since one row there is taken as its own.
QStringList duplicateWarnings(const QString& dbPath, const QString& number, double amount, const QDate& requestDate,
                              bool investmentSums)
{
    struct Place {
        QString table;
        qint64 own;         // rows that are the request itself
        QString sameNumber; // message of the same number, empty: not looked for
        QString sameAmount; // message of the same amount, empty: not looked for
    };
    const QString twice = QStringLiteral("Этот номер заявки задвоился. Другая заявка находится ");
    const QString maybe = QStringLiteral("Эта инвестзаявка по сумме может быть задвоена. Другая заявка находится ");
    QList<Place> places = {
        {kDocz, 1, twice + QStringLiteral("в списке заявок на оплату"),
         maybe + QStringLiteral("в списке заявок на оплату")},
        {QStringLiteral("doc"), 0, twice + QStringLiteral("в списке оформленных заявок"),
         maybe + QStringLiteral("в списке оформл.заявок или п.п.")},
    };
    const char* const archiveWords[] = {"в архиве позапрошлого мес.", "в архиве прошлого мес.", "в архиве тек.мес."};
    // Goes from the oldest month to the request's own: for a date in March, back 2 is January with
    // word 0, and back 0 is March with word 2. Archives that do not exist are left out.
    for (int back = 2; back >= 0; --back) {
        const QString archive = tables::archiveTableBase(tables::ArchiveKind::Payments, requestDate.addMonths(-back));
        if (dbf::Table::exists(dbPath, archive))
            places.append(
                {archive, 0, twice + QStringLiteral("в архиве"), maybe + QString::fromUtf8(archiveWords[2 - back])});
    }
    // The empty second message switches off the search by amount for this table.
    places.append({QStringLiteral("docdel"), 0, twice + QStringLiteral("в удаленных"), QString()});

    sql::Params params;
    params.set(QStringLiteral("n"), number).set(QStringLiteral("s"), amount);
    // Exact comparison keeps number 12 from matching 123.
    const sql::FilterOptions exact{.caseInsensitive = false, .partialCompare = false};
    QStringList warnings, sums;
    for (const Place& place : places) {
        if (!dbf::Table::exists(dbPath, place.table))
            continue;
        const dbf::Scan scan(dbPath, place.table);
        const dbf::Predicate sameNumber = sql::compileFilter(scan.layout(), QStringLiteral("n = :n"), exact, params);
        const bool bySum = investmentSums && !place.sameAmount.isEmpty();
        // The empty predicate is never called, because the scan tests bySum first.
        const dbf::Predicate sameSum =
            bySum ? sql::compileFilter(scan.layout(), QStringLiteral("sumz = :s"), exact, params) : dbf::Predicate();
        qint64 numbers = 0, amounts = 0;
        scan.forEach([&](const dbf::RecordView& r) {
            numbers += sameNumber(r) ? 1 : 0;
            if (bySum)
                amounts += sameSum(r) ? 1 : 0;
        });
        // In docz the request itself makes the count 1, so a warning needs 2; in the other tables
        // a single row is enough.
        if (numbers > place.own)
            warnings << place.sameNumber;
        if (bySum && amounts > place.own)
            sums << place.sameAmount;
    }
    // Warnings about numbers come first, then those about amounts, each group in the order of the
    // places.
    return warnings + sums;
}

} // namespace requests
