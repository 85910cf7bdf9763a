// The demo folder's department requests: department codes and counters, the plan folder's employees, templates
// and plans of the year, requests in every state, the minimum rates and a department user.
#include "demo.h"

#include "demo_data.h"
#include "installation.h"
#include "platform/dbf/table.h"
#include "platform/docs/document.h"
#include "tables/archive_names.h"
#include "tables/create.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>
#include <QFile>

namespace newdb {

namespace {

// A one-page PDF showing `title`.
QByteArray minimalPdf(const char* title)
{
    // The title goes into a PDF literal string without escaping, so it must hold no backslash or
    // unbalanced parenthesis.
    const QByteArray text = QByteArray("BT /F1 24 Tf 72 720 Td (") + title + ") Tj ET";
    // The position in this list fixes the object number: entry 0 becomes object 1, and references
    // such as "4 0 R" rely on it. Inserting an object in the middle means renumbering them. The
    // stream length is taken from the built text, so a longer title needs no other change.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, because the cross-reference table
        // must point at the first byte of "N 0 obj". The header is 9 bytes long, so object 1 is
        // listed as 0000000009.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table counts one entry more than there are objects, 6 for 5, because entry 0 is the head
    // of the free list. PDF readers expect entries of exactly 20 bytes, so the ten-digit padding
    // and the space before each newline must stay.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    // The number after startxref is the byte position of the word "xref", which is why it was
    // saved before the table was appended.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Codes in the planning system and request counters; department 3 has never numbered a request.
struct DepartmentCode {
    // Compared as text with the trimmed ND of dep.
    const char* nd;
    // Department 2's value here is also written out literally as the "101" prefix of its NUM and
    // ORG values and of the scan file names, so a change has to be made in all of them.
    const char* pels;
    // Department 2's value, 11, equals the highest number used by its requests: 1 to 9 in
    // demoRequests, 10 and 11 in addReceptionRequests. Raise it when adding a request with a
    // higher number.
    const char* counter;
    // Set only for department 4, the one the requests in state 2 are sent to through NDO.
    const char* approves;
};
constexpr DepartmentCode departmentCodes[] = {
    {"2", "101", "11", ""}, {"3", "102", "", ""}, {"4", "103", "12", "1"}, {"5", "104", "0", ""}};

// Plan rows of the year: department, article (index in expenseArticles), roubles a month.
struct PlanRow {
    int dep;
    int article;
    double monthly;
};
// The article indexes point into demo::expenseArticles, so reordering that array silently moves
// these plans to other articles.
constexpr PlanRow planRows[] = {{2, 2, 150000}, {2, 7, 400000}, {2, 9, 250000}, {3, 3, 90000}, {3, 10, 80000},
                                {4, 5, 60000}};

// Only departments already in dep are updated; a code whose department is missing there is passed
// over and no row is added.
void addDepartmentCodes(const QString& db)
{
    dbf::Table dep = dbf::Table::open(db, QStringLiteral("dep"));
    for (dep.first(); !dep.eof(); dep.next()) {
        const QString nd = dep.field("ND").asString().trimmed();
        for (const DepartmentCode& c : departmentCodes) {
            if (nd != QLatin1String(c.nd))
                continue;
            dep.edit();
            dep.field("PELS").set(s(c.pels));
            dep.field("R2").set(s(c.counter));
            dep.field("PER").set(s(c.approves));
            dep.post();
        }
    }
}

void addBooks(const QString& plan)
{
    dbf::Table podp = dbf::Table::open(plan, tables::planEmployeesName);
    appendRow(podp, {{"DEP", 2}, {"FIO", s("Смирнов П.И.")}, {"DOL", s("Директор департамента")}});
    appendRow(podp, {{"DEP", 2}, {"FIO", s("Козлова Е.В., т. 21-45")}, {"DOL", s("Ведущий специалист")}});
    appendRow(podp, {{"DEP", 3}, {"FIO", s("Орлов В.С.")}, {"DOL", s("Начальник департамента")}});
    dbf::Table klp = dbf::Table::open(plan, tables::payeeTemplatesName);
    // The payee and contract templates use the same COM words, so each payee here has a contract
    // template of the same name. DEP is written as text in the template tables but as a number in
    // the employees table above.
    appendRow(klp, {{"DEP", s("2")}, {"COM", s("масло")}, {"INN", withInnCheckDigit(s("771234567"))},
                    {"POL", s("ООО \"Энергоснаб\"")}});
    appendRow(klp, {{"DEP", s("2")}, {"COM", s("трансформаторы")}, {"INN", withInnCheckDigit(s("502345678"))},
                    {"POL", s("АО \"Трансформатор\"")}});
    dbf::Table nazn = dbf::Table::open(plan, tables::purposeTemplatesName);
    appendRow(nazn, {{"DEP", s("2")}, {"COM", s("поставка")}, {"NAZN", s("Оплата по договору поставки материалов")}});
    appendRow(nazn, {{"DEP", s("2")}, {"COM", s("аванс")}, {"NAZN", s("Аванс по договору подряда")}});
    dbf::Table dogov = dbf::Table::open(plan, tables::contractTemplatesName);
    appendRow(dogov, {{"DEP", s("2")}, {"COM", s("масло")}, {"NDOG", s("15")}, {"DDOG", s("12.01.2026")}});
    appendRow(dogov, {{"DEP", s("2")}, {"COM", s("трансформаторы")}, {"NDOG", s("7-КС")}, {"DDOG", s("")}});
}

// Creates the year's table only when it is missing, but appends the rows on every call, so a
// second run over the same folder would double them. addDemoPlanInput opens the same table without
// creating it and needs it to exist by then.
void addPlan(const QString& plan, int year)
{
    const QString name = tables::departmentPlanName(year);
    if (!dbf::Table::exists(plan, name))
        tables::createTable(plan, name, tables::departmentPlan);
    dbf::Table bdds = dbf::Table::open(plan, name);
    for (const PlanRow& row : planRows) {
        const demo::Article& a = demo::expenseArticles[row.article];
        bdds.append();
        bdds.field("DEP").set(row.dep);
        bdds.field("TPB").set(s(a.tpb));
        bdds.field("NMB").set(s(a.name));
        // The same monthly amount goes into all twelve columns, SP1 to SP12: 150000 a month makes
        // 1800000 for the year.
        for (int m = 1; m <= 12; ++m)
            bdds.field(QStringLiteral("SP%1").arg(m)).set(row.monthly);
        bdds.post();
    }
}

// One request of department 2 ("Департамент капитального строительства", code 101).
struct DemoRequest {
    // Decides which extra fields addRequests fills: 2 adds the approval fields and a mailbox copy,
    // 4 and 5 add DP, and 5 also adds the payment order and the paid sum.
    int stat;
    // The last part of NUM, and also what spreads the request dates. It should be unique within
    // the department, with 10 and 11 already taken by addReceptionRequests.
    int counter;
    int article;
    // In the request's own currency, not in roubles: 1000 at the rate 92.45 stands for 92450
    // roubles.
    double amount;
    const char* currency;
    double rate;
    const char* payee;
    const char* basis;
    // Has no effect on a request in state 2, whose SR2 addRequests overwrites with the transfer
    // text.
    const char* sr2 = "";
    const char* ssogl = "";
    // Read only for state 2, where it turns the department numbers of the mailbox copy negative.
    bool handedBack = false;   // sent for approval and returned by the approver
};
constexpr DemoRequest demoRequests[] = {
    {1, 1, 2, 120000, "RUR", 1, "ООО \"Энергоснаб\"", "Оплата по договору поставки № 15 за масло"},
    {1, 2, 7, 2500000, "RUR", 1, "АО \"Трансформатор\"", "Аванс за трансформаторы ТДН-16000", "! ! "},
    {2, 3, 9, 90000, "RUR", 1, "ООО \"Сетьремонт\"", "Реконструкция ПС 110 кВ, этап 1"},
    {3, 4, 2, 1000, "USD", 92.45, "Siemens AG", "Запасные части к выключателям"},
    {4, 5, 7, 300000, "RUR", 1, "АО \"Трансформатор\"", "Оплата поставки трансформаторов"},
    {5, 6, 2, 60000, "RUR", 1, "ООО \"Энергоснаб\"", "Оплата по счету № 112", "", "ЧАСТ.ОПЛ."},
    {6, 7, 9, 45000, "RUR", 1, "ООО \"Сетьремонт\"", "Проектные работы", "", "Нет договора"},
    {7, 8, 2, 15000, "RUR", 1, "ООО \"Энергоснаб\"", "Доставка материалов"},
    {2, 9, 3, 45000, "RUR", 1, "ООО \"Энергоснаб\"", "Кабельная продукция", "", "", true},
};

// For the treasury's reception: admitted with overrun, in USD, of three positions; sent from last quarter.
void addReceptionRequests(const QString& plan, const QDate& today)
{
    // Opened without being created: addRequests has to run first, since it makes this table.
    dbf::Table t = dbf::Table::open(plan, tables::departmentRequestName(QStringLiteral("2")));
    const QString yy = today.toString(QStringLiteral("yy"));
    // Going back three months always lands in the previous quarter, whatever today's date is,
    // while two days back usually stays in the current one.
    const struct {
        int counter;
        QDate dz;
        const char* sr2;
    } rows[] = {{10, today.addDays(-2), "ДОПУЩЕНА С ПЕРЕРАСХОДОМ "}, {11, today.addMonths(-3), ""}};
    for (const auto& r : rows) {
        t.append();
        t.field("STAT").set(3);
        t.field("NUM").set(QStringLiteral("101/%1/%2").arg(yy).arg(r.counter));
        t.field("ORG").set(QStringLiteral("101-%1-%2a0s0").arg(yy).arg(r.counter));
        t.field("DZ").set(r.dz);
        t.field("DS").set(today.addDays(7));
        t.field("VALZ").set(QStringLiteral("USD"));
        t.field("KURSZ").set(92.45);
        t.field("FIOZ").set(s(demo::departmentList[1].name));
        t.field("SDOL").set(s("Директор департамента"));
        t.field("FBOS").set(s("Смирнов П.И."));
        t.field("FISP").set(s("Козлова Е.В., т. 21-45"));
        t.field("INN").set(withInnCheckDigit(s("771234567")));
        t.field("NMPOL").set(s("Siemens AG"));
        t.field("TIPD").set(0);
        t.field("TIPP").set(2);
        t.field("OSN").set(s("Запасные части и наладка"));
        t.field("SR2").set(s(r.sr2));
        const int articles[] = {2, 7, 9};
        const double amounts[] = {1500, 700, 300};
        // Positions are numbered from 1 in the field names, so index 0 fills ND1, NS1 and SUMZ1.
        for (int i = 0; i < 3; ++i) {
            t.field(QStringLiteral("ND%1").arg(i + 1)).set(2);
            t.field(QStringLiteral("NS%1").arg(i + 1)).set(s(demo::expenseArticles[articles[i]].tpb));
            t.field(QStringLiteral("SUMZ%1").arg(i + 1)).set(amounts[i]);
        }
        // The total is not computed: it has to equal the sum of the positions above, 1500 + 700 +
        // 300 = 2500.
        t.field("SUMZ").set(2500.0);
        t.post();
    }
}

void addRequests(const QString& plan, const QString& planDb, const QDate& today)
{
    const QString name = tables::departmentRequestName(QStringLiteral("2"));
    tables::ensureArchiveTable(plan, tables::departmentRequestTemplate, name);
    dbf::Table t = dbf::Table::open(plan, name);
    const QString yy = today.toString(QStringLiteral("yy"));
    for (const DemoRequest& r : demoRequests) {
        t.append();
        t.field("STAT").set(r.stat);
        t.field("NUM").set(QStringLiteral("101/%1/%2").arg(yy).arg(r.counter));
        // The first request has an act and an invoice in the scan store.
        t.field("ORG").set(QStringLiteral("101-%1-%2a%3s%3").arg(yy).arg(r.counter).arg(r.counter == 1 ? 1 : 0));
        // Later numbers get later dates: request 1 is dated nine days ago and request 9 yesterday.
        // A counter above 10 would give a date in the future.
        t.field("DZ").set(today.addDays(-10 + r.counter));
        t.field("DS").set(today.addDays(10));
        t.field("SUMZ").set(r.amount);
        t.field("VALZ").set(s(r.currency));
        t.field("KURSZ").set(r.rate);
        t.field("FIOZ").set(s(demo::departmentList[1].name));
        t.field("SDOL").set(s("Директор департамента"));
        t.field("FBOS").set(s("Смирнов П.И."));
        t.field("FISP").set(s("Козлова Е.В., т. 21-45"));
        t.field("INN").set(withInnCheckDigit(s("771234567")));
        t.field("NMPOL").set(s(r.payee));
        t.field("TIPD").set(0);
        t.field("TIPP").set(2);
        t.field("OSN").set(s(r.basis));
        t.field("SDOG").set(s("15 от 12.01.2026"));
        t.field("SAKT").set(s("б/н"));
        t.field("SSHET").set(s("112"));
        t.field("ND1").set(2);
        t.field("NS1").set(s(demo::expenseArticles[r.article].tpb));
        // Each of these requests has a single position, so it carries the whole of SUMZ.
        t.field("SUMZ1").set(r.amount);
        t.field("SR2").set(s(r.sr2));
        t.field("SSOGL").set(s(r.ssogl));
        // This has to come after SR2 is set from the row, because it replaces that value.
        // Department 4 is the one marked as approving in departmentCodes, and the approver's login
        // is tied to it.
        if (r.stat == 2) {
            t.field("DO").set(today.addDays(-1));
            t.field("NDO").set(4);
            t.field("SR2").set(s("ПЕРЕДАНО В Департамент информационных технологий"));
        }
        if (r.stat >= 4 && r.stat <= 5)
            t.field("DP").set(today.addDays(-3));
        if (r.stat == 5) {
            t.field("NUMPP").set(s("1045"));
            t.field("DPP").set(today.addDays(-1));
            t.field("DFIN").set(today.addDays(-1));
            // Half of the amount, 30000 of 60000, so that the request agrees with the partial
            // payment noted in its SSOGL.
            t.field("SUMO").set(r.amount / 2);
        }
        t.post();
        // The request sent for approval waits in the mailbox of the approving department.
        if (r.stat == 2) {
            dbf::Table mailbox = dbf::Table::open(planDb, tables::approvalMailboxName);
            mailbox.append();
            // The copy is taken from the record t stands on, so it has to be made before the next
            // append moves t. The fields set below then override what was copied.
            mailbox.copyRecordByName(t);
            // The copy carries the state the request had when it left.
            mailbox.field("STAT").set(1);
            // SR2 and DO were filled above for the department's own record and came along with the
            // copy; the mailbox record must have them empty.
            mailbox.field("SR2").set(QVariant());
            mailbox.field("DO").set(QVariant());
            // A returned request has both department numbers negated: request 9 gets NSO -2 and
            // NDO -4, request 3 gets 2 and 4. The department's own record keeps NDO 4 in either
            // case.
            mailbox.field("NSO").set(s(r.handedBack ? "-2" : "2"));
            mailbox.field("NDO").set(r.handedBack ? -4 : 4);
            mailbox.post();
        }
    }
}

// The scans of the first request in the scan store (the settings' SIM outside the central mode).
void addScans(const QString& db, const QDate& today)
{
    const QString store = QDir(db).filePath(QStringLiteral("scans"));
    QDir().mkpath(store);
    // The stem must match the first request's ORG. With the year 26 that ORG is 101-26-1a1s1, one
    // act and one invoice, and the files are 101-26-1.a1 and 101-26-1.s1. They hold PDF data
    // although the extension gives the kind and number of the scan.
    const QString stem = QStringLiteral("101-%1-1").arg(today.toString(QStringLiteral("yy")));
    for (const char* kind : {"a1", "s1"}) {
        QFile pdf(QDir(store).filePath(stem + u'.' + QLatin1String(kind)));
        if (pdf.open(QIODevice::WriteOnly))
            pdf.write(minimalPdf(kind[0] == 'a' ? "Act" : "Invoice"));
    }
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    data.edit();
    data.field("SIM").set(store);
    data.post();
}

// The request form with every placeholder the print fills.
void addRequestForm(const QString& plan)
{
    QStringList form = {
        s("<SERROR>"),
        s("<OTP>"),
        s("ЗАЯВКА НА ОПЛАТУ № <NUMZ> от <SDR>"),
        s("Подразделение: <DEP>"),
        s("Получатель: <POL>, ИНН <INN>"),
        s("Сумма: <SUMZ> <VALZ> (<SUMPR>), инструмент платежа: <IZ>"),
        s("Срок оплаты: <SDZ>"),
        s("Назначение: <NAZN>"),
        s("В соответствии с: <YS>"),
        s("Договор: <DOG>   Акт: <AKT>   Счет: <SHF>"),
        s("Статьи бюджета:"),
    };
    // One argument replaces every %1 in the line, so each row carries its own number in all three
    // placeholders. There are ten rows, though the demo requests use three positions at most.
    for (int i = 1; i <= 10; ++i)
        form << QStringLiteral("<NS%1>  <ND%1>  <SUMZ%1>").arg(i);
    form << s("<SDOL>  ____________  <FBOS>") << s("Исполнитель: <FISP>");
    docs::Document::plain(form).save(QDir(plan).filePath(QStringLiteral("zin.docx")));
}

// Department 101 (four-digit numbers exist in dep) with one request paid yesterday, for the report over every
// department.
void addDepartment101(const QString& plan, const QDate& today)
{
    // Here 101 is the department number from ND, not the code 101 that department 2 has in its
    // request numbers. This department's requests are numbered with 301 instead.
    const QString name = tables::departmentRequestName(QStringLiteral("101"));
    tables::ensureArchiveTable(plan, tables::departmentRequestTemplate, name);
    dbf::Table t = dbf::Table::open(plan, name);
    t.append();
    t.field("STAT").set(5);
    t.field("NUM").set(QStringLiteral("301/%1/1").arg(today.toString(QStringLiteral("yy"))));
    t.field("DZ").set(today.addDays(-20));
    t.field("DP").set(today.addDays(-15));
    t.field("DFIN").set(today.addDays(-1));
    t.field("DPP").set(today.addDays(-1));
    t.field("NUMPP").set(QStringLiteral("1050"));
    t.field("SUMZ").set(80000.0);
    // Equal to SUMZ, so this request is paid in full, unlike the half-paid one of department 2.
    t.field("SUMO").set(80000.0);
    t.field("VALZ").set(QStringLiteral("RUR"));
    t.field("KURSZ").set(1.0);
    t.field("FIOZ").set(s("Служба главного энергетика"));
    t.field("NMPOL").set(s("ООО \"Энергоснаб\""));
    t.field("INN").set(withInnCheckDigit(s("771234567")));
    t.field("OSN").set(s("Оплата ремонта"));
    t.field("ND1").set(101);
    t.field("NS1").set(s(demo::expenseArticles[3].tpb));
    t.field("SUMZ1").set(80000.0);
    t.field("SSOGL").set(s("ОПЛАЧЕНО"));
    t.post();
}

void addDepartmentUser(const QString& db)
{
    Rights rights{};
    // Rights are numbered from 1 but the array starts at 0, hence the subtraction.
    rights[38 - 1] = true;
    // The department's user also holds the finance workstation, which keeps the treasury's views of the plan page
    // for them: the budgets, the paid and received documents and the settlement accounts.
    Rights finance = rights;
    // Set on the copy only, so the approver, who is added with the plain rights, does not get
    // right 39.
    finance[39 - 1] = true;
    dbf::Table users = dbf::Table::open(db, QStringLiteral("nms"));
    appendUser(users, QString::fromLatin1(departmentDemoLogin), s("Козлова Е.В."), demoPasswordHash(), finance);
    // DEPS is not among the values given to appendUser, so the record just added is found again as
    // the last one and completed. Nothing may be appended between the two steps.
    users.last();
    users.edit();
    users.field("DEPS").set(QStringLiteral("2"));
    users.post();
    // The approving department's user.
    appendUser(users, QString::fromLatin1(approverDemoLogin), s("Орлов С.Н."), demoPasswordHash(), rights);
    users.last();
    users.edit();
    // Must be the department the state 2 requests name in NDO, or their mailbox copies would be
    // addressed to a department other than this user's.
    users.field("DEPS").set(QStringLiteral("4"));
    users.post();
}

} // namespace

// The order matters in one place: addRequests creates department 2's table, which
// addReceptionRequests then opens. The books, dep, nms, data and the approval mailbox are opened
// without being created, so they must exist before the call.
void addDemoPlanning(const QString& folder, const QDate& today)
{
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    const QString plan = QDir::cleanPath(db + u'/' + tables::planFolder);
    const QString planDb = QDir::cleanPath(db + u'/' + tables::planDatabaseFolder);
    addDepartmentCodes(db);
    addBooks(plan);
    addPlan(plan, today.year());
    addRequests(plan, planDb, today);
    addDepartmentUser(db);
    addScans(db, today);
    addDepartment101(plan, today);
    addReceptionRequests(plan, today);
    addRequestForm(plan);
    // Minimum rates of USD, EUR and GBP for department requests.
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.first();
    data.edit();
    // The three rates take exactly 8 characters, and mid(8) keeps whatever followed them in the
    // field. If the rates change length, the 8 has to stay the width of the part being replaced. A
    // stored value of 8 characters or fewer leaves just the new rates.
    data.field("NRN").set(QStringLiteral("30 40 50") + data.field("NRN").asString().mid(8));
    data.post();
    // "Показать ВСЕ статьи бюджета" lists the first quarter's budget of the year.
    const QString first = tables::expenseBudgetName(today.year(), 1);
    // An existing first-quarter budget is left as it is. Otherwise the current quarter's budget is
    // copied under that name, so it must have been created before this call.
    if (!dbf::Table::exists(db, first))
        dbf::Table::copy(db, tables::expenseBudgetName(today), db, first);
}

} // namespace newdb
