// Payment marks for the departments, cash-flow tables for the computing centre and the finance file.
#include "requests/department_files.h"

#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/report_values.h"
#include "shell/operation_log.h"
#include "tables/archive_names.h"
#include "tables/finance_file.h"
#include "tables/names.h"
#include "tables/table_once.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <vector>

namespace requests {

namespace {

// Carries paid documents from a source table into other tables in three separate runs: payment
// marks in department request tables, a monthly cash-flow table in the sending folder, and rows of
// the finance file. The first two record their progress in the document's TIPP, while the finance
// export leaves the source unchanged. markDepartmentPayments hands each document it takes up to
// MarkRun, which updates the request named in ZR3 or creates one when ZR3 is empty. Both marking
// runs write the target before they mark the source, so a stop in between leaves the document to a
// later run.
QString text(dbf::Table& t, const char* f)
{
    return t.field(f).asString().trimmed();
}

// The document's rouble amount (SUM x KURSO), nothing while either is empty.
std::optional<double> paidRoubles(dbf::Table& doc)
{
    const QString rate = text(doc, "KURSO");
    // An empty amount or rate gives nothing instead of 0, and the callers choose: markRequest
    // counts it as 0, while addPaidRequest and appendToFinanceFile leave the amount field unset.
    if (doc.field("SUM").isBlank() || rate.isEmpty())
        return std::nullopt;
    const double k = *storedNumber(rate, QStringLiteral("Курс"), QStringLiteral("документа ") + text(doc, "N"));
    return roubles(doc.field("SUM").asDouble(), k);
}

// Records of a department table whose NUM is `num` and whose ND1 is the department.
std::vector<qint64> requestsNumbered(dbf::Table& t, const QString& num, const QString& department)
{
    // Collects all matches, since the callers act only on exactly one. toLongLong gives 0 for text
    // that is no integer, so a blank ND1 is ruled out before the comparison. The scan leaves the
    // table at its end, and the caller has to go to the record found.
    std::vector<qint64> found;
    for (t.first(); !t.eof(); t.next())
        if (t.field("NUM").asString().trimmed() == num && !t.field("ND1").isBlank() &&
            t.field("ND1").asInt() == department.toLongLong())
            found.push_back(t.recNo());
    return found;
}

// State of one marking run. markRequest and addPaidRequest return true when the caller may mark
// the document, also when an earlier run had already entered it. Only totals.approved is raised in
// here; the other counters belong to the loop in markDepartmentPayments. The dialogs and working
// state are held by reference and have to outlive the run.
struct MarkRun {
    ui::WorkingState& st;
    ui::Dialogs& dialogs;
    DepartmentMarkTotals totals;

    // Only reports. The caller still has to cancel an open edit and return false.
    void refuse(const QString& message, const QString& logText)
    {
        dialogs.message(message, ui::MessageKind::Warning);
        shell::lgop(st.db_path, st.user_fio, QStringLiteral("отм.оплаты "), logText);
    }

    // Expects req to be in an edit or a fresh append, and leaves the posting to the caller.
    void paymentInto(dbf::Table& req, dbf::Table& doc)
    {
        req.field("NUMPP").set(text(doc, "NP"));
        req.field("DPP").set(doc.field("D4").asDate());
        req.field("DFIN").set(doc.field("D3").asDate());
    }

    // The department request named by ZR3: true when the document is handled.
    bool markRequest(dbf::Table& doc, const QString& zr3)
    {
        const QString dept = text(doc, "DOGFIN"), id = text(doc, "ID");
        const QString name = tables::departmentRequestName(dept);
        std::optional<dbf::Table> req;
        std::vector<qint64> found;
        if (!name.isEmpty() && dbf::Table::exists(st.inplan_dir, name)) {
            req.emplace(dbf::Table::open(st.inplan_dir, name));
            found = requestsNumbered(*req, zr3, dept);
        }
        // A department without a table name, a missing table, no match and several matches all end
        // here. Past this check req is certain to hold an open table.
        if (found.size() != 1) {
            refuse(kRequestNotFound, QStringLiteral("Ошибка поиска исходной Заявки ") + id);
            return false;
        }
        req->go(found.front());
        req->edit();
        const QString sr2 = req->field("SR2").asString();
        // SR2 lists the booked IDs in the form ",12,15". Splitting compares whole entries, so ID 1
        // is not mistaken for 12 or 15.
        if (sr2.split(u',').contains(id)) {
            req->cancel(); // an earlier run booked this payment and stopped before marking the document
            return true;
        }
        const double paid = paidRoubles(doc).value_or(0);
        const double due = req->field("KURSZ").asDouble() * req->field("SUMZ").asDouble();
        double sumo = paid;
        // A filled NUMPP means a payment was booked before: its number and dates stay, the new
        // payment is added as text to SPRPP and its amount to SUMO. Otherwise SUMO starts from
        // this payment alone.
        if (!text(*req, "NUMPP").isEmpty()) {
            req->field("SPRPP").set(req->field("SPRPP").asString() + QStringLiteral(" № ") + text(doc, "NP") +
                                    QStringLiteral(" от ") + doc.field("D4").asString() + QStringLiteral(" опл ") +
                                    doc.field("D3").asString() + u';');
            sumo = req->field("SUMO").asDouble() + paid;
            // An excess of up to 5 is accepted. With 1000 due and 600 already paid, 404 passes and
            // 406 is refused; cancel then drops the SPRPP text set just above.
            if (sumo - due > 5) {
                req->cancel();
                refuse(kOverpaidMessage, QStringLiteral("Ошибка - сумма заявки меньше сумм оплат ") + id);
                return false;
            }
        } else {
            paymentInto(*req, doc);
        }
        req->field("SUMO").set(sumo);
        req->field("SR4").set(req->field("SR4").asString() + u',' + text(doc, "KNNOMER"));
        req->field("STAT").set(5);
        // A difference below 1 counts as full payment: with 1000 due, 999.50 gives "ОПЛАЧЕНО" and
        // 900 gives "ЧАСТ.ОПЛ.".
        req->field("SSOGL").set(std::abs(sumo - due) >= 1 ? QStringLiteral("ЧАСТ.ОПЛ.") : QStringLiteral("ОПЛАЧЕНО"));
        // The ID is posted together with the new SUMO. If they were stored separately, a stop
        // between the two could make the next run add the payment twice.
        req->field("SR2").set(sr2 + u',' + id);
        const QString from = req->field("NSO").asString().trimmed();
        req->post();

        // The department the request came from sees it paid too.
        const QString fromName = tables::departmentRequestName(from);
        // This second mark is optional: a missing table, or anything but one match, is passed over
        // without a message and the document still counts as handled.
        if (!fromName.isEmpty() && dbf::Table::exists(st.inplan_dir, fromName)) {
            dbf::Table source = dbf::Table::open(st.inplan_dir, fromName);
            const std::vector<qint64> same = requestsNumbered(source, zr3, from);
            if (same.size() == 1) {
                source.go(same.front());
                source.edit();
                paymentInto(source, doc);
                source.field("SSOGL").set(QStringLiteral("ОПЛАЧЕНО"));
                source.post();
                ++totals.approved;
            }
        }
        return true;
    }

    // A payment without a department request: a paid request of its own in the customer's table.
    bool addPaidRequest(dbf::Table& doc)
    {
        const QString customer = text(doc, "FIOZ"), id = text(doc, "ID");
        // The customer has to lead to exactly one department, so two rows of dep with the same DEP
        // are refused just as none is. The inner block ends the use of dep before the request
        // table is opened.
        QStringList numbers;
        {
            dbf::Table dep = dbf::Table::open(st.db_path, QStringLiteral("dep"));
            for (dep.first(); !dep.eof(); dep.next())
                if (dep.field("DEP").asString().trimmed() == customer)
                    numbers << dep.field("ND").asString().trimmed();
        }
        if (numbers.size() != 1) {
            refuse(kCustomerUnknown, QStringLiteral("Неверно указан Заказчик Заявки. ") + id);
            return false;
        }
        const QString name = tables::departmentRequestName(numbers.front());
        if (name.isEmpty() || !dbf::Table::exists(st.inplan_dir, name)) {
            refuse(kCustomerTableMissing, QStringLiteral("Не найдена База ") + id);
            return false;
        }
        dbf::Table req = dbf::Table::open(st.inplan_dir, name);
        // Derived from the document's own number, so "15" becomes "К/15". The scan below asks for
        // this number and the ID together, because either a new request or a repeated run may meet
        // the same number.
        const QString num = QStringLiteral("К/") + text(doc, "N");
        // The order is hold, scan, append: the search for an earlier copy and the new record
        // belong together, and scanning before the hold would leave a gap between them.
        req.holdAppends();
        for (req.first(); !req.eof(); req.next())
            if (text(req, "NUM") == num && req.field("SR2").asString().split(u',').contains(id))
                return true; // entered by an earlier run that stopped before marking the document
        const QString kvit = text(doc, "KVIT");
        req.append();
        req.field("STAT").set(5);
        req.field("SSOGL").set(QStringLiteral("ОПЛАЧЕНО БЕЗ ЭЛ.ЗАЯВКИ"));
        paymentInto(req, doc);
        if (const std::optional<double> paid = paidRoubles(doc))
            req.field("SUMO").set(*paid);
        // Uses the comma form that markRequest also writes, so the split in the scan above finds
        // the ID on a repeated run.
        req.field("SR2").set(u',' + id);
        req.field("DZ").set(doc.field("D1").asDate());
        // SROKZ is read as text and parsed, unlike the dates next to it, which are taken from the
        // document as dates.
        req.field("DS").set(text::parseDate(text(doc, "SROKZ")));
        req.field("DP").set(doc.field("D5").asDate());
        req.field("ORG").set(QStringLiteral("ОАО ХОЛДИНГ ГАЛЬТ"));
        // V gives 1, Z gives 2, and any other value, an empty KVIT included, gives 0.
        req.field("TIPD").set(kvit == u"V" ? 1 : kvit == u"Z" ? 2 : 0);
        req.field("TIPP").set(2);
        req.field("VALZ").set(text(doc, "VALZ"));
        req.field("KURSZ").set(text::parseNumber(text(doc, "KURSZ")).value_or(0));
        req.field("SUMZ").set(doc.field("SUMZ").asDouble());
        req.field("SUMZ1").set(doc.field("SUMZ").asDouble());
        req.field("ND1").set(numbers.front().toLongLong());
        req.field("NS1").set(text(doc, "NBAL"));
        req.field("FIOZ").set(customer);
        req.field("INN").set(text(doc, "INNPOL"));
        req.field("NMPOL").set(doc.field("NMPOL").asString());
        req.field("OSN").set(doc.field("OSN").asString());
        req.field("NUM").set(num);
        req.post();
        return true;
    }
};

// Yields "qel_r" or "dorn_r" for payments and "qel_p" or "dorn_p" for receipts. The export's file
// name and the search for a waiting file both build on it, so a change here affects both.
QString cashFlowPrefix(CashFlowKind kind, bool dorn)
{
    return QString::fromLatin1(dorn ? "dorn_" : "qel_") + (kind == CashFlowKind::Payments ? u'r' : u'p');
}

} // namespace

// The two dates go only into the log text; which documents are visited depends on source alone.
DepartmentMarkTotals markDepartmentPayments(ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& source,
                                            const QDate& from, const QDate& to)
{
    MarkRun run{st, dialogs, {}};
    DepartmentMarkTotals& t = run.totals;
    for (source.first(); !source.eof(); source.next()) {
        ++t.listed;
        // A document with a non-zero TIPP is counted in listed and otherwise left alone; an empty
        // TIPP is treated like 0.
        if (!source.field("TIPP").isBlank() && source.field("TIPP").asInt() != 0)
            continue;
        ++t.considered;
        const QString zr3 = text(source, "ZR3");
        // Starts as false, so a table error leaves the document unmarked and the loop moves on to
        // the next one.
        bool handled = false;
        try {
            handled = zr3.isEmpty() ? run.addPaidRequest(source) : run.markRequest(source, zr3);
        } catch (const dbf::Error& e) {
            // A department table held by a planning user: this document waits for the next run.
            dialogs.message(e.message(), ui::MessageKind::Warning);
        }
        if (!handled)
            continue;
        // The request is already posted at this point. Marking the document first could lose the
        // payment if the run stopped in between, whereas this order lets the next run recognise
        // the ID in SR2.
        ++t.exported;
        const qint64 mark = source.field("TIPP").asInt();
        source.edit();
        source.field("TIPP").set(mark == 5 ? 6 : 1);
        source.post();
    }
    dialogs.message(QStringLiteral("Выгружено документов %1\nРассмотрено платежей %2\nВсего платежей %3\n\n"
                                   "в т.ч. согласованных %4")
                        .arg(t.exported)
                        .arg(t.considered)
                        .arg(t.listed)
                        .arg(t.approved));
    shell::lgop(st.db_path, st.user_fio, QStringLiteral("отм.оплаты "),
                text::formatDate(from) + u' ' + text::formatDate(to) +
                    QStringLiteral(" Выгр %1 Рассм %2 Всего %3").arg(t.exported).arg(t.considered).arg(t.listed));
    return t;
}

// The kind is told by the prefix alone, so a file of any month counts. The listing is sorted by
// name and the first match is returned; a folder that does not exist lists no files and gives
// nothing.
std::optional<QString> waitingCashFlowFile(const QString& outSbudDir, CashFlowKind kind, bool dorn)
{
    const QString prefix = cashFlowPrefix(kind, dorn);
    const QDir folder(files::join(outSbudDir, QStringLiteral("doc")));
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files, QDir::Name))
        if (f.fileName().startsWith(prefix, Qt::CaseInsensitive) &&
            f.suffix().compare(u"dbf", Qt::CaseInsensitive) == 0)
            return f.filePath();
    return std::nullopt;
}

QString waitingCashFlowMessage(const QString& outSbudDir, const QString& file)
{
    // The time shown after "создан" is the file's last modification time.
    const QFileInfo f(file);
    return QStringLiteral("В каталоге отправки ") + outSbudDir + QStringLiteral("\\doc\nуже есть файл данных ") +
           f.fileName() + QStringLiteral("\nсоздан ") + text::formatDateTime(f.lastModified(), u"dd.mm.yyyy hh:nn:ss") +
           QStringLiteral("\n\nОПЕРАЦИЯ ОТМЕНЯЕТСЯ.\n\nДля НОВОЙ выгрузки данных отправьте и УДАЛИТЕ этот файл .");
}

bool writeCashFlowFile(ui::WorkingState& st, ui::Dialogs& dialogs, CashFlowKind kind, bool onlyNew, const QDate& from,
                       const QDate& to)
{
    const bool payments = kind == CashFlowKind::Payments;
    const tables::ArchiveKind archiveKind = payments ? tables::ArchiveKind::Payments : tables::ArchiveKind::Receipts;
    // The archive is chosen by the start date alone, so the period is meant to stay within that
    // month. ensureArchiveTable has to run before the archive is opened below.
    const QString archive = tables::archiveTableBase(archiveKind, from);
    const QString templateName = tables::archiveTemplate(archiveKind);
    tables::ensureArchiveTable(st.db_path, templateName, archive);
    const QString folder = files::join(st.out_sbud_dir, QStringLiteral("doc"));
    QDir().mkpath(folder);
    const QString name = cashFlowPrefix(kind, st.dorn_mode) + text::formatDate(from, u"yymm");

    dbf::Table source = dbf::Table::open(st.db_path, archive);
    // Payments are placed in the period by D3 and receipts by D1.
    const char* dateField = payments ? "D3" : "D1";
    std::vector<qint64> rows;
    int written = 0;
    const bool linked = tables::createTableOnce(folder, name, [&](const QString& scratch) {
        dbf::Table::copy(st.db_path, templateName, folder, scratch);
        dbf::Table file = dbf::Table::open(folder, scratch, dbf::OpenMode::Exclusive);
        for (source.first(); !source.eof(); source.next()) {
            const QDate d = source.field(dateField).asDate();
            // Both ends of the period are included, and rows without a valid date are left out.
            if (!d.isValid() || d < from || d > to)
                continue;
            // Noted before the onlyNew test, so rows counts the whole period and written only what
            // was exported. Of 10 rows with 4 at TIPP 5 or above, an onlyNew run reports 10 and 6.
            rows.push_back(source.recNo());
            const dbf::Field tipp = source.field("TIPP");
            if (onlyNew && !tipp.isBlank() && tipp.asInt() >= 5)
                continue;
            file.append();
            file.copyRecordByName(source);
            file.post();
            ++written;
        }
        // Comes after the last post and before the callback returns, so the records are written
        // out before the scratch table gets its final name.
        file.sync();
    });
    if (!linked) {
        // Names the first waiting file of the kind. If the search finds none, for instance because
        // it has just been removed, the message falls back to the path this export wanted.
        const std::optional<QString> waiting = waitingCashFlowFile(st.out_sbud_dir, kind, st.dorn_mode);
        dialogs.message(waitingCashFlowMessage(st.out_sbud_dir, waiting.value_or(files::join(folder, name + ".dbf"))),
                        ui::MessageKind::Warning);
        return false;
    }
    // Marked once the file is in place: a stop before leaves the rows to the next file.
    for (qint64 rec : rows) {
        source.go(rec);
        const dbf::Field tipp = source.field("TIPP");
        const qint64 old = tipp.isBlank() ? 0 : tipp.asInt();
        // Only 0, empty and 1 move on, to 5 and 6. Rows already at 5 or 6 keep their value when a
        // period is exported again.
        if (old != 0 && old != 1)
            continue;
        source.edit();
        source.field("TIPP").set(old == 1 ? 6 : 5);
        source.post();
    }
    const QString arh = files::join(st.out_sbud_dir, QStringLiteral("arh"));
    QDir().mkpath(arh);
    // Keeps a copy of the finished file under "rd_" for payments or "pd_" for receipts. The time
    // down to the second keeps later copies from sharing a name unless they fall within the same
    // second.
    dbf::Table::copy(folder, name, arh,
                     (payments ? QStringLiteral("rd_") : QStringLiteral("pd_")) +
                         text::formatDateTime(text::now(), u"yymmddhhnnss"));
    const QString path = dbf::Table::resolve(folder, name);
    dialogs.message((payments ? QStringLiteral("Файл по учету движения потоков наличности (для ЯРТ)- ")
                              : QStringLiteral("Файл по учету движения потоков наличности - поступления - ")) +
                    path +
                    QStringLiteral("\nВсего документов %1 Выгружено документов %2\n\nОтправьте этот файл а "
                                   "затем УДАЛИТЕ его .")
                        .arg(rows.size())
                        .arg(written));
    const QDir kor(files::join(st.out_sbud_dir, QStringLiteral("kor")));
    // Only a reminder: the export is already complete and the result stays true. The message names
    // the first file found, and a missing folder counts as empty.
    const QFileInfoList corrections =
        kor.entryInfoList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files);
    if (!corrections.isEmpty())
        dialogs.message(QStringLiteral("В каталоге корректировок документов ") + st.out_sbud_dir +
                        QStringLiteral("\\kor\nЕсть файл данных ") + corrections.front().fileName() +
                        QStringLiteral("\nсоздан ") +
                        text::formatDateTime(corrections.front().lastModified(), u"dd.mm.yyyy hh:nn:ss") +
                        QStringLiteral("\n\nкоторый содержит изменения архивных документов\n\nОтправьте также этот "
                                       "файл а затем УДАЛИТЕ его ."));
    return true;
}

int appendToFinanceFile(const ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& source)
{
    // Two passes: the first checks the documents and notes their record numbers, the second
    // appends. A bad ID in the last document thus still stops the run before the first row is
    // written.
    std::vector<qint64> rows;
    for (source.first(); !source.eof(); source.next()) {
        const QString nbal = text(source, "NBAL");
        if (nbal.startsWith(u'8') || nbal.startsWith(u'9'))
            continue;
        const QString id = text(source, "ID");
        if (!text::parseNumber(id)) {
            dialogs.message(QStringLiteral("Идентификатор '") + id + QStringLiteral("' документа ") +
                                text(source, "N") +
                                QStringLiteral(" не является числом. Документы в файл не выгружены"),
                            ui::MessageKind::Warning);
            return 0;
        }
        paidRoubles(source); // a rate that is no number stops the run before anything is appended
        rows.push_back(source.recNo());
    }
    // Opened only after the checks have passed, so a refused run does not touch the finance file.
    dbf::Table fin = tables::openFinanceFile(st.db_path);
    for (qint64 rec : rows) {
        source.go(rec);
        fin.append();
        // The dereference relies on the first pass, which let only numeric IDs into rows.
        fin.field("IDENT").set(*text::parseNumber(text(source, "ID")));
        fin.field("ZFO").set(text(source, "ZFO"));
        // A zero is put before at most 14 characters of the article, so "1234" becomes "01234" and
        // the result never exceeds 15 characters.
        fin.field("STATIA").set(u'0' + text(source, "NBAL").left(14));
        fin.field("PROEKT").set(text(source, "PROEKT"));
        fin.field("VIDDT").set(text(source, "VIDDT"));
        fin.field("KNNAZV").set(source.field("NMPOL").asString());
        fin.field("KNINN").set(text(source, "INNPOL"));
        fin.field("KNKPP").set(text(source, "KPPL"));
        fin.field("PPNAZN").set(source.field("OSN").asString());
        fin.field("PPNOMER").set(text(source, "NP"));
        fin.field("PPDATA").set(source.field("D3").asDate());
        fin.field("NOMDOK").set(text(source, "DOGFIN"));
        if (const std::optional<double> paid = paidRoubles(source))
            fin.field("SUMMA").set(*paid);
        // An empty SUMZ leaves SUMMAVAL unset, which keeps a missing amount apart from a real
        // zero.
        if (!source.field("SUMZ").isBlank())
            fin.field("SUMMAVAL").set(source.field("SUMZ").asDouble());
        fin.field("KODVAL").set(text(source, "VALZ"));
        fin.field("FLAGPR").set(1);
        fin.post();
    }
    dialogs.message(QStringLiteral("Завершена выгрузка заявок"));
    return int(rows.size());
}

} // namespace requests
