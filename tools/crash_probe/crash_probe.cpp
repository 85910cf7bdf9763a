// crash_probe: several copies work one folder of requests at once (prepare, undo, accept, take back, pay with a
// revaluation, pay in parts (dollars too, their parts and remainders at a new rate) and give parts back, join into a
// consolidated payment and separate it, take an unsent order back, return a department's request whole) while this
// program kills them with SIGKILL at random moments and starts new ones; at the end it counts what a stop could have
// left wrong: money booked twice or lost in the budget, the limit and the schedule, requests in no table or in two, and
// operations that cannot go on.
//   crash_probe <folder> [copies] [seconds] [seed] [--no-kills] [--check-each-step] [--trace]
// --no-kills lets the copies work undisturbed; --check-each-step has each copy count the books after every step it
// takes and print the step that put them off (meaningful with one copy: another copy's step may be half done);
// --trace prints every step a copy takes (its process, the step, the request, done or refused).
// Built on demand (cmake --build build --target crash_probe); run by hand, not by the tests.
#include "budget/posting.h"
#include "contracts/payment_schedule.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "requests/paydoc_states.h"
#include "requests/request_acceptance.h"
#include "requests/request_parts.h"
#include "requests/request_payment.h"
#include "requests/request_preparation.h"
#include "requests/request_return.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"
#include "ui/yes_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kArticle = QStringLiteral("10101000000000000");
const QString kQuarter = QStringLiteral("b20241");
constexpr int kRequests = 60;
// Department requests of three positions each, new requests of the treasury like the others until one is prepared.
constexpr int kDepartmentRequests = 30;
constexpr int kPositions = 3;
const QString kReturnReason = QStringLiteral("Нет лимита");
// The rate of every dollar request until its payment revalues it.
const QString kDollarRate = QStringLiteral("91,3717");

QString departmentRequest(int k)
{
    return QStringLiteral("27/24/%1").arg(k + 1);
}

// What a copy is doing, as it tells the killer through memory shared with it: the kills are counted per step.
enum Step {
    Looking,
    Preparation,
    UndoOfPreparation,
    Acceptance,
    UndoOfAcceptance,
    Payment,
    PartPayment,
    PartReturn,
    Consolidation,
    Separation,
    DocumentBack,
    DepartmentReturn,
    kSteps
};
constexpr const char* kStepNames[kSteps] = {
    "between steps", "preparation",      "undo of a preparation", "acceptance", "undo of an acceptance", "payment",
    "part payment",  "return of a part", "consolidation",         "separation", "document back",
    "department return"};

// Memory shared by the killer and the copies: the word to stop, the steps done, what each copy is doing.
struct Shared {
    int* stop;
    int* done;  // kSteps counts
    int* doing; // one per copy
};

QString text(dbf::Table& t, const char* field)
{
    return t.field(field).asString().trimmed();
}

void add(const QString& db, const QString& table, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    dbf::Table t = dbf::Table::open(db, table);
    t.append();
    for (const auto& [field, value] : values)
        t.field(QString::fromLatin1(field)).set(value);
    t.post();
}

// The folder: the tables the steps touch, the budget rows, the limit, a schedule row for each centre, the requests.
void makeFolder(const QString& db)
{
    QDir(db).removeRecursively();
    QDir().mkpath(db);
    const std::pair<const char*, const tables::Layout*> made[] = {
        {"docz", &tables::paydocRecord},
        {"doc", &tables::paydocRecord},
        {"docdel", &tables::paydocRecord},
        {"data", &tables::settingsRecord},
        {"prioritet", &tables::paymentPriorities},
        {"dep", &tables::departments},
        {"stat", &tables::preparationStats},
        {"b20241", &tables::budgetRow},
        {"dgvr", &tables::contractRecord},
        {"edgvr", &tables::contractRecord},
        {"aclog", &tables::contractJournal},
        {"limit", &tables::limits},
        {"limst", &tables::limitMasks},
        {"limin", &tables::investmentLinks},
        {"gp", &tables::paymentSchedule},
        {"gppn", &tables::schedulePeriods},
        {"finn", &tables::taxpayersOnControl},
    };
    for (const auto& [name, layout] : made)
        tables::createTable(db, QString::fromLatin1(name), *layout);
    const QString plan = QDir(db).filePath(QStringLiteral("plan"));
    QDir().mkpath(plan);
    tables::createTable(plan, tables::departmentRequestName(QStringLiteral("27")), tables::departmentRequests);
    const QString spr = QDir(db).filePath(tables::dictionaryFolderName(2024));
    QDir().mkpath(spr);
    tables::createTable(spr, tables::centresDictionary, tables::responsibilityCentres);
    add(spr, tables::centresDictionary, {{"ZFO", "1302"}, {"ZFON", "Капитальное строительство"}});
    add(spr, tables::centresDictionary, {{"ZFO", "1303"}, {"ZFON", "Закупки за рубежом"}});
    add(db, QStringLiteral("data"), {{"NUM", 1}, {"R2", "1"}});
    add(db, QStringLiteral("prioritet"), {{"PRI", "01"}, {"NBAL", kArticle}});
    // Rouble requests of centre 1302, dollar ones of 1303, each centre with its budget and schedule row; plans no
    // step goes beyond, so no step is refused for an overrun.
    QString week = QStringLiteral("2024031");
    for (int i = 0; i < 4; ++i, week = contracts::nextpn(week))
        contracts::appendPeriod(db, week);
    for (const char* zfo : {"1302", "1303"}) {
        add(db, kQuarter,
            {{"t", 0},
             {"KV", "1"},
             {"TPB", kArticle},
             {"NMB", "Материалы"},
             {"SM1T", 1.0e9},
             {"ZFO", zfo},
             {"PROEKT", "0102000000"},
             {"VIDDT", "05"},
             {"DEP", "1"},
             {"VAYN", "1"}});
        add(db, QStringLiteral("gp"), {{"PN", "2024033"}, {"KOD", zfo}, {"ZFO", zfo}, {"SP", 1.0e9}});
    }
    add(db, QStringLiteral("limst"), {{"IDL", 1}, {"TPB", "101"}});
    add(db, QStringLiteral("limit"), {{"IDL", 1}, {"NML", "Материалы"}, {"STEK", 1.0e9}});
    QRandomGenerator random(7);
    // Amounts with odd kopecks and rates with four places: what drifts when a booking is not given back exactly.
    const auto request = [&](const QString& basis, bool dollars,
                             std::initializer_list<std::pair<const char*, QVariant>> more) {
        const double amount = double(random.bounded(100000, 9999999)) / 100;
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
        t.append();
        for (const auto& [field, value] :
             {std::pair<const char*, QVariant>{"Z", "1"},
              {"D1", QDate(2024, 3, 10)},
              {"KV", 1},
              {"NBAL", kArticle},
              {"NMBAL", "Материалы"},
              {"FIOZ", "Казначейство"},
              {"VALZ", dollars ? "USD" : "RUR"},
              {"VAL", dollars ? "USD" : "RUR"},
              {"SUMZ", amount},
              {"OSN", basis},
              {"NMPOL", "ООО \"Поставщик\""},
              {"INNPOL", "7707083893"},
              {"ACCPOL", "40702810000000000777"},
              {"BICBPOL", "044525225"},
              {"KABP", "30101810400000000225"},
              {"TBUD", 1},
              {"ZZ", 0},
              {"KURSZ", dollars ? kDollarRate : QStringLiteral("1")},
              {"VAYN", "1"},
              {"ZFO", dollars ? "1303" : "1302"},
              {"PROEKT", "0102000000"},
              {"VIDDT", "05"},
              {"EDG", -1},
              {"VPL", "ЭЛЕКТРОННО"},
              {"GROUND", basis}})
            t.field(QString::fromLatin1(field)).set(value);
        for (const auto& [field, value] : more)
            t.field(QString::fromLatin1(field)).set(value);
        t.post();
    };
    for (int i = 0; i < kRequests; ++i)
        request(QStringLiteral("Счет %1").arg(i), i % 3 == 0, {});
    for (int k = 0; k < kDepartmentRequests; ++k) {
        for (int j = 0; j < kPositions; ++j)
            request(QStringLiteral("Позиция %1.%2").arg(k).arg(j), false,
                    {{"ZR3", departmentRequest(k)}, {"DOGFIN", "27"}, {"ZARB", QString::number(kPositions)}});
        add(plan, tables::departmentRequestName(QStringLiteral("27")),
            {{"NUM", departmentRequest(k)}, {"ND1", 27}, {"STAT", 4}});
    }
}

ui::WorkingState stateOf(const QString& db)
{
    ui::WorkingState st;
    st.db_path = db;
    st.work_date = QStringLiteral("15.03.2024");
    st.user_fio = QStringLiteral("Проба");
    st.dorn_mode = true;
    st.org_kind = 1;
    st.org_kind_set = true;
    st.budget_scale = 1000;
    st.inplan_dir = QDir(db).filePath(QStringLiteral("plan"));
    return st;
}

struct Books {
    double budget = 0;   // S1T − prepared roubles of the documents
    double limit = 0;    // STEK + them
    qint64 schedule = 0; // SPD units − accepted rouble units, both centres
    int documents = 0;   // requests, by their basis, in no table or in two
    int orphans = 0;     // parts in work or paid whose parent is neither accepted nor paid: paid outside the budget
    int halfReturns = 0; // department requests with some positions returned and some not, or returned but unmarked

    bool operator==(const Books&) const = default;
};

// The budget row and the schedule carry every record's own share at the rate it carries (the schedule the accepted
// ones only): a consolidated head its own amount SUM0 (its members theirs), a parent paid in parts its remainder, a
// part its amount, any other request its amount.
Books books(const QString& db)
{
    double prepared = 0;
    qint64 accepted = 0;
    std::map<QString, int> places;
    QStringList parents, accountedFor;
    std::map<QString, int> returned; // positions in docdel by department request
    const QString returnedBasis = QStringLiteral("ВОЗВРАТ ") + kReturnReason + QStringLiteral("  ");
    for (const char* name : {"docz", "doc", "docdel"}) {
        const bool requests = QString::fromLatin1(name) == u"docz";
        dbf::Table t = dbf::Table::open(db, QString::fromLatin1(name));
        for (t.first(); !t.eof(); t.next()) {
            if (t.isDeleted())
                continue;
            if (QString::fromLatin1(name) == u"docdel") {
                ++places[text(t, "OSN").remove(returnedBasis)];
                ++returned[text(t, "ZR3")];
                continue;
            }
            const QString kvit = text(t, "KVIT");
            const QString kind = text(t, "TPOPL");
            const bool part = kind == requests::tpopl::Part;
            if (part)
                parents << text(t, "N").chopped(2);
            else
                ++places[text(t, "OSN")];
            if (!part && (!requests || kvit == u"П"))
                accountedFor << text(t, "N");
            if (requests && kvit != u"А" && kvit != u"П")
                continue;
            const bool ownShare =
                text(t, "KBK") == u"SV" || kind == requests::tpopl::InParts || kind == requests::tpopl::RemainderPaid;
            const double roubles = budget::roubles(std::abs(t.field(ownShare ? "SUM0" : "SUMZ").asDouble()),
                                                   text::parseNumber(text(t, "KURSZ")).value_or(0));
            prepared += roubles;
            if (requests && kvit != u"П")
                continue;
            accepted += std::llround(text::roundHalfAway(double(text::kopecks(roubles)) / 100000, 4) * 10000);
        }
    }
    Books b;
    double booked = 0;
    dbf::Table budgetRows = dbf::Table::open(db, kQuarter);
    for (budgetRows.first(); !budgetRows.eof(); budgetRows.next())
        booked += budgetRows.field("S1T").asDouble();
    dbf::Table limit = dbf::Table::open(db, QStringLiteral("limit"));
    limit.first();
    qint64 scheduled = 0;
    dbf::Table gp = dbf::Table::open(db, QStringLiteral("gp"));
    for (gp.first(); !gp.eof(); gp.next())
        scheduled += std::llround(gp.field("SPD").asDouble() * 10000);
    // + 0.0: a difference rounded to nothing is shown as 0.00, not -0.00
    b.budget = text::roundHalfAway(booked - prepared, 2) + 0.0;
    b.limit = text::roundHalfAway(limit.field("STEK").asDouble() + prepared, 2) + 0.0;
    b.schedule = scheduled - accepted;
    for (int i = 0; i < kRequests; ++i)
        b.documents += places[QStringLiteral("Счет %1").arg(i)] != 1;
    for (const QString& parent : parents)
        b.orphans += accountedFor.contains(parent) ? 0 : 1;
    for (int k = 0; k < kDepartmentRequests; ++k)
        for (int j = 0; j < kPositions; ++j)
            b.documents += places[QStringLiteral("Позиция %1.%2").arg(k).arg(j)] != 1;
    dbf::Table department = dbf::Table::open(QDir(db).filePath(QStringLiteral("plan")),
                                             tables::departmentRequestName(QStringLiteral("27")));
    for (department.first(); !department.eof(); department.next()) {
        const int out = returned[text(department, "NUM")];
        const bool marked = department.field("STAT").asInt() != 4;
        b.halfReturns += (out != 0 && out != kPositions) || (out == kPositions) != marked;
    }
    return b;
}

// The live records of docz, or of doc, that `wanted` keeps.
QList<qint64> records(const QString& db, const char* table, const std::function<bool(dbf::Table&)>& wanted)
{
    QList<qint64> out;
    dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
    for (t.first(); !t.eof(); t.next())
        if (wanted(t))
            out << t.recNo();
    return out;
}

// The accepted parent of a part, 0 when it is no longer in docz.
qint64 parentOf(const QString& db, const QString& partNumber)
{
    const QString number = partNumber.chopped(2);
    const QList<qint64> found = records(db, "docz", [&](dbf::Table& t) {
        return text(t, "N") == number && text(t, "KVIT") == requests::kvit::Accepted;
    });
    return found.isEmpty() ? 0 : found.first();
}

QList<qint64> membersOf(const QString& db, const QString& headNumber)
{
    return records(db, "doc", [&](dbf::Table& t) {
        return text(t, "KVIT") == requests::kvit::Paid && text(t, "KBK") == u"SVV" && text(t, "OKATO") == headNumber;
    });
}

// Whether the consolidation's list offers the request at the table's record as a member of `head` (its number, payee
// account, request currency and document).
struct Head {
    QString number, inn, account, currency, document;
};
bool offered(dbf::Table& m, const Head& head)
{
    const QString kind = text(m, "TPOPL");
    return text(m, "KVIT") == requests::kvit::Accepted && text(m, "Z") == u"1" && text(m, "INNPOL") == head.inn &&
           text(m, "ACCPOL") == head.account && text(m, "N") != head.number && text(m, "KBK").isEmpty() &&
           text(m, "VALZ") == head.currency && text(m, "VAL") == u"RUR" && kind != requests::tpopl::Part &&
           kind != requests::tpopl::InParts && text(m, "NOMDOC") == head.document;
}

// Pays `amount` of the request at the table's record: dollars at a new rate (a revaluation), roubles as they are.
bool pay(ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& docz, double amount)
{
    const bool dollars = text(docz, "VALZ") == u"USD";
    const QString rate = dollars ? QStringLiteral("95,1234") : QStringLiteral("1");
    const QString sum = text::formatNumber(std::abs(amount), u"0.00");
    return requests::payRequest(st, dialogs, docz.recNo(),
                                {rate, sum, dollars ? QStringLiteral("USD") : QStringLiteral("RUR"), rate, sum, false})
        .has_value();
}

// One step on a request picked at random, the one its state allows as the requests window would take it; `number`
// tells which request. False when the step was refused or not taken.
bool takeStep(const QString& db, ui::WorkingState& st, ui::Dialogs& dialogs, QRandomGenerator& random,
              volatile int* doing, Step& step, QString& number)
{
    const auto in = [&](Step s) { *doing = step = s; };
    const auto any = [&random](const QList<qint64>& recs) {
        return recs[qsizetype(random.bounded(quint32(recs.size())))];
    };
    if (random.bounded(10) == 0) {
        // "Уд" of a position of a department's request: all its new positions back to the department, or none.
        const QString zr3 = departmentRequest(int(random.bounded(kDepartmentRequests)));
        const QList<qint64> positions =
            records(db, "docz", [&](dbf::Table& t) { return !t.isDeleted() && text(t, "ZR3") == zr3; });
        if (positions.isEmpty())
            return false;
        number = zr3;
        in(DepartmentReturn);
        return requests::returnDepartmentRequest(st, dialogs,
                                                 {positions.first(), zr3, QStringLiteral("27"),
                                                  QString::number(kPositions)},
                                                 kReturnReason) == requests::ReturnOutcome::Returned;
    }
    if (random.bounded(5) == 0) {
        // "Отм" of the payment mode's list "Готовые": an unsent order back into docz, where the window allows it.
        const QList<qint64> back = records(db, "doc", [](dbf::Table& d) {
            return requests::cancelAction(3, requests::RequestList::Ready,
                                          {text(d, "N"), text(d, "KVIT"), text(d, "TPOPL"), text(d, "KBK"),
                                           text(d, "ID")}) == requests::CancelAction::DocumentBack;
        });
        if (back.isEmpty())
            return false;
        const qint64 rec = any(back);
        dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
        doc.go(rec);
        number = text(doc, "N");
        in(DocumentBack);
        return requests::documentBack(st, dialogs, rec);
    }
    const QList<qint64> listed = records(db, "docz", [](dbf::Table&) { return true; });
    if (listed.isEmpty())
        return false;
    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    const qint64 rec = any(listed);
    docz.go(rec);
    if (docz.isDeleted())
        return false;
    number = text(docz, "N");
    const QString kvit = text(docz, "KVIT");
    const QString kbk = text(docz, "KBK");
    const QString kind = text(docz, "TPOPL");
    const bool dollars = text(docz, "VALZ") == u"USD";
    const int pick = int(random.bounded(10));
    if (kvit.isEmpty()) {
        // A department's positions wait longer for their preparation: their returns are probed too.
        if (!text(docz, "ZR3").isEmpty() && pick >= 2)
            return false;
        in(Preparation);
        return requests::prepareRequest(st, dialogs, rec, {}).prepared;
    }
    if (kvit == u"А") {
        in(pick < 7 ? Acceptance : UndoOfPreparation);
        return pick < 7 ? requests::acceptRequest(st, dialogs, rec) : requests::undoPreparation(st, dialogs, rec, {});
    }
    if (kvit != u"П")
        return false;
    if (pick < 3) {
        // "Отм" of the acceptance mode's list "К оплате": the user is refused where the window refuses.
        const requests::CancelAction action =
            requests::cancelAction(2, requests::RequestList::ToPay, {number, kvit, kind, kbk, text(docz, "ID")});
        in(UndoOfAcceptance);
        return action == requests::CancelAction::UndoAcceptance && requests::undoAcceptance(st, dialogs, rec, false);
    }
    if (kind == requests::tpopl::Part) {
        const qint64 parent = pick < 6 ? parentOf(db, number) : 0;
        in(parent ? PartReturn : Payment);
        return parent ? requests::returnPart(st, dialogs, rec, parent)
                      : pay(st, dialogs, docz, docz.field("SUMZ").asDouble());
    }
    if (kbk == u"SV" && pick < 5) {
        const QList<qint64> members = membersOf(db, number);
        if (members.isEmpty())
            return false;
        in(Separation);
        return requests::splitMember(st, dialogs, rec, any(members));
    }
    if (pick < 7) {
        in(Payment);
        return pay(st, dialogs, docz,
                   kind == requests::tpopl::InParts ? docz.field("SUM0").asDouble() : docz.field("SUMZ").asDouble());
    }
    if (kind == requests::tpopl::InParts)
        return false;
    if (pick < 8 && kbk.isEmpty()) {
        // Dollar parts too: paid at a new rate, taken back and given back to their parent.
        const double part = double(text::kopecks(docz.field("SUMZ").asDouble() * random.bounded(10, 60) / 100)) / 100;
        const QString sum = text::formatNumber(part, u"0.00");
        const QString rate = text(docz, "KURSZ");
        in(PartPayment);
        return requests::splitPart(st, dialogs, rec, {rate, sum, text(docz, "VAL"), rate, sum, false});
    }
    if (dollars)
        return false;
    const Head head{number, text(docz, "INNPOL"), text(docz, "ACCPOL"), text(docz, "VALZ"), text(docz, "NOMDOC")};
    const QList<qint64> members = records(db, "docz", [&](dbf::Table& t) { return offered(t, head); });
    if (members.isEmpty())
        return false;
    in(Consolidation);
    return requests::mergeMember(st, dialogs, rec, any(members));
}

// One copy: takes steps until it is killed or told to stop; `doing` tells which step it is in.
struct Switches {
    bool checkEach = false;
    bool trace = false;
};

[[noreturn]] void work(const QString& db, quint32 seed, const Shared& shared, int copy, const Switches& switches)
{
    text::setClock(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    ui::WorkingState st = stateOf(db);
    ui::YesDialogs dialogs;
    QRandomGenerator random(seed);
    volatile int* doing = &shared.doing[copy];
    Books last = switches.checkEach ? books(db) : Books{};
    while (!__atomic_load_n(shared.stop, __ATOMIC_SEQ_CST)) {
        *doing = Looking;
        Step step = Looking;
        QString number;
        bool done = false;
        try {
            done = takeStep(db, st, dialogs, random, doing, step, number);
        } catch (const std::exception&) {
            // a record another copy holds, a table being rolled back: the next step tries again
        }
        if (done)
            __atomic_add_fetch(&shared.done[step], 1, __ATOMIC_SEQ_CST);
        if (switches.trace && step != Looking)
            std::fprintf(stderr, "%d %s %s %s\n", int(::getpid()), kStepNames[step], qPrintable(number),
                         done ? "done" : "refused");
        if (!switches.checkEach || step == Looking)
            continue;
        const Books now = books(db);
        if (now == last)
            continue;
        std::fprintf(stderr,
                     "%s of %s (%s): budget %+.2f limit %+.2f schedule %+lld documents %+d orphans %+d half returns "
                     "%+d\n",
                     kStepNames[step], qPrintable(number), done ? "done" : "refused", now.budget - last.budget,
                     now.limit - last.limit, static_cast<long long>(now.schedule - last.schedule),
                     now.documents - last.documents, now.orphans - last.orphans, now.halfReturns - last.halfReturns);
        last = now;
    }
    ::_exit(0);
}

pid_t start(const QString& db, quint32 seed, const Shared& shared, int copy, const Switches& switches)
{
    shared.doing[copy] = Looking;
    const pid_t pid = ::fork();
    if (pid == 0)
        work(db, seed, shared, copy, switches);
    return pid;
}

// Every request still in docz takes its next steps in one copy, as a user would finish the day: consolidated heads
// separated, parts given back (or paid once their parent is), then new requests prepared, prepared ones accepted,
// accepted ones taken back (a parent whose part is paid has its remainder paid). The steps refused are counted.
int finishTheDay(const QString& db)
{
    ui::WorkingState st = stateOf(db);
    ui::YesDialogs dialogs;
    text::setClock(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    int stuck = 0;
    const auto accepted = [](dbf::Table& t) { return text(t, "KVIT") == requests::kvit::Accepted; };
    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    for (const qint64 rec :
         records(db, "docz", [&](dbf::Table& t) { return accepted(t) && text(t, "KBK") == u"SV"; })) {
        docz.go(rec);
        for (const qint64 member : membersOf(db, text(docz, "N")))
            stuck += requests::splitMember(st, dialogs, rec, member) ? 0 : 1;
    }
    for (const qint64 rec :
         records(db, "docz", [&](dbf::Table& t) { return accepted(t) && text(t, "TPOPL") == requests::tpopl::Part; })) {
        docz.go(rec);
        const qint64 parent = parentOf(db, text(docz, "N"));
        const bool ok = parent ? requests::returnPart(st, dialogs, rec, parent)
                               : pay(st, dialogs, docz, docz.field("SUMZ").asDouble());
        stuck += ok ? 0 : 1;
    }
    for (const qint64 rec : records(db, "docz", [](dbf::Table& t) { return !t.isDeleted(); })) {
        docz.go(rec);
        const QString kvit = text(docz, "KVIT");
        bool ok = true;
        if (kvit.isEmpty())
            ok = requests::prepareRequest(st, dialogs, rec, {}).prepared;
        else if (kvit == u"А")
            ok = requests::acceptRequest(st, dialogs, rec);
        else if (kvit == u"П" && text(docz, "TPOPL") == requests::tpopl::InParts)
            ok = pay(st, dialogs, docz, docz.field("SUM0").asDouble());
        else if (kvit == u"П")
            ok = requests::undoAcceptance(st, dialogs, rec, false);
        stuck += ok ? 0 : 1;
    }
    return stuck;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool noKills = args.removeAll(QStringLiteral("--no-kills")) > 0;
    Switches switches;
    switches.checkEach = args.removeAll(QStringLiteral("--check-each-step")) > 0;
    switches.trace = args.removeAll(QStringLiteral("--trace")) > 0;
    if (args.isEmpty() || args.first().startsWith(u'-')) {
        std::fprintf(stderr,
                     "crash_probe <folder> [copies] [seconds] [seed] [--no-kills] [--check-each-step] [--trace]\n");
        return 2;
    }
    const QString db = QDir(args.value(0)).absolutePath();
    const int copies = std::max(1, args.value(1, QStringLiteral("4")).toInt());
    const int seconds = args.value(2, QStringLiteral("60")).toInt();
    QRandomGenerator random(args.value(3, QStringLiteral("1")).toUInt());
    makeFolder(db);
    const Books before = books(db);
    void* area = ::mmap(nullptr, sizeof(int) * size_t(1 + kSteps + copies), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return 2;
    const Shared shared{static_cast<int*>(area), static_cast<int*>(area) + 1, static_cast<int*>(area) + 1 + kSteps};
    std::vector<pid_t> workers;
    for (int i = 0; i < copies; ++i)
        workers.push_back(start(db, random.generate(), shared, i, switches));
    int kills = 0;
    int killsIn[kSteps] = {};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (noKills) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(2000, 60000)));
        const int i = int(random.bounded(quint32(workers.size())));
        ::kill(workers[size_t(i)], SIGKILL);
        ::waitpid(workers[size_t(i)], nullptr, 0);
        ++kills;
        ++killsIn[shared.doing[i]];
        workers[size_t(i)] = start(db, random.generate(), shared, i, switches);
    }
    // The copies finish the step they are in.
    __atomic_store_n(shared.stop, 1, __ATOMIC_SEQ_CST);
    for (pid_t pid : workers)
        ::waitpid(pid, nullptr, 0);
    // What the next copy does first at its start.
    dbf::recoverJournals(db);
    const Books after = books(db);
    const int stuck = finishTheDay(db);
    const Books last = books(db);
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    std::printf("copies %d, %d s, %d kills\n", copies, seconds, kills);
    std::printf("  %-26s %6s %6s\n", "step", "kills", "done");
    for (int step = 0; step < kSteps; ++step)
        std::printf("  %-26s %6d %6d\n", kStepNames[step], killsIn[step], shared.done[step]);
    std::printf("documents paid %lld\n", static_cast<long long>(doc.recordCount()));
    std::printf("budget (S1T - prepared): before %.2f after %.2f  difference %.2f\n", before.budget, after.budget,
                after.budget - before.budget);
    std::printf("limit (STEK + prepared): before %.2f after %.2f  difference %.2f\n", before.limit, after.limit,
                after.limit - before.limit);
    std::printf("schedule (SPD - accepted, 0.0001 thousand): before %lld after %lld\n",
                static_cast<long long>(before.schedule), static_cast<long long>(after.schedule));
    std::printf("requests in no table or in two: %d\n", after.documents);
    std::printf("parts whose parent is neither accepted nor paid: %d\n", after.orphans);
    std::printf("department requests returned in part or unmarked: %d\n", after.halfReturns);
    std::printf(
        "requests stuck (next step refused): %d; books after those steps: budget %.2f limit %.2f schedule %lld\n",
        stuck, last.budget - before.budget, last.limit - before.limit,
        static_cast<long long>(last.schedule - before.schedule));
    const bool clean = after == before && last == before && stuck == 0;
    return clean ? 0 : 1;
}
