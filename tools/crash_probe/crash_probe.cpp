// crash_probe: several copies work one folder of requests at once (prepare, undo, accept, take back, pay with a
// revaluation, join into a consolidated payment) while this program kills them with SIGKILL at random moments and
// starts new ones; at the end it counts what a stop could have left wrong: money booked twice or lost in the
// budget, the limit and the schedule, requests in no table or in two, and operations that cannot go on.
//   crash_probe <folder> [copies] [seconds] [seed]
// Built on demand (cmake --build build --target crash_probe); run by hand, not by the tests.
#include "budget/posting.h"
#include "contracts/payment_schedule.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "requests/request_acceptance.h"
#include "requests/request_parts.h"
#include "requests/request_payment.h"
#include "requests/request_preparation.h"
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
#include <map>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kArticle = QStringLiteral("10101000000000000");
const QString kQuarter = QStringLiteral("b20241");
constexpr int kRequests = 60;

// What a copy is doing, as it tells the killer through memory shared with it: the kills are counted per step.
enum Step { Looking, Preparation, UndoOfPreparation, Acceptance, UndoOfAcceptance, Payment, Consolidation, kSteps };
constexpr const char* kStepNames[kSteps] = {"between steps", "preparation",           "undo of a preparation",
                                            "acceptance",    "undo of an acceptance", "payment with revaluation",
                                            "consolidation"};

void add(const QString& db, const QString& table, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    dbf::Table t = dbf::Table::open(db, table);
    t.append();
    for (const auto& [field, value] : values)
        t.field(QString::fromLatin1(field)).set(value);
    t.post();
}

// The folder: the tables the steps touch, the budget row, the limit, one schedule row, the requests.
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
    const QString spr = QDir(db).filePath(tables::dictionaryFolderName(2024));
    QDir().mkpath(spr);
    tables::createTable(spr, tables::centresDictionary, tables::responsibilityCentres);
    add(spr, tables::centresDictionary, {{"ZFO", "1302"}, {"ZFON", "Капитальное строительство"}});
    add(spr, tables::centresDictionary, {{"ZFO", "1303"}, {"ZFON", "Закупки за рубежом"}});
    add(db, QStringLiteral("data"), {{"NUM", 1}, {"R2", "1"}});
    add(db, QStringLiteral("prioritet"), {{"PRI", "01"}, {"NBAL", kArticle}});
    // Rouble requests of centre 1302, dollar ones of 1303: the schedule row of 1302 holds rouble bookings only,
    // whose amount no payment revalues.
    for (const char* zfo : {"1302", "1303"})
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
    add(db, QStringLiteral("limst"), {{"IDL", 1}, {"TPB", "101"}});
    add(db, QStringLiteral("limit"), {{"IDL", 1}, {"NML", "Материалы"}, {"STEK", 1.0e9}});
    QString week = QStringLiteral("2024031");
    for (int i = 0; i < 4; ++i, week = contracts::nextpn(week))
        contracts::appendPeriod(db, week);
    add(db, QStringLiteral("gp"), {{"PN", "2024033"}, {"KOD", "1302"}, {"ZFO", "1302"}, {"SP", 1.0e9}});
    QRandomGenerator random(7);
    for (int i = 0; i < kRequests; ++i) {
        const bool dollars = i % 3 == 0;
        // Amounts with odd kopecks and rates with four places: what drifts when a booking is not given back exactly.
        const double amount = double(random.bounded(100000, 9999999)) / 100;
        add(db, QStringLiteral("docz"),
            {{"Z", "1"},
             {"D1", QDate(2024, 3, 10)},
             {"KV", 1},
             {"NBAL", kArticle},
             {"NMBAL", "Материалы"},
             {"FIOZ", "Казначейство"},
             {"VALZ", dollars ? "USD" : "RUR"},
             {"VAL", dollars ? "USD" : "RUR"},
             {"SUMZ", amount},
             {"OSN", QStringLiteral("Счет %1").arg(i)},
             {"NMPOL", "ООО \"Поставщик\""},
             {"INNPOL", "7707083893"},
             {"ACCPOL", "40702810000000000777"},
             {"BICBPOL", "044525225"},
             {"KABP", "30101810400000000225"},
             {"TBUD", 1},
             {"ZZ", 0},
             {"KURSZ", dollars ? "91,3717" : "1"},
             {"VAYN", "1"},
             {"ZFO", dollars ? "1303" : "1302"},
             {"PROEKT", "0102000000"},
             {"VIDDT", "05"},
             {"EDG", -1},
             {"VPL", "ЭЛЕКТРОННО"},
             {"GROUND", QStringLiteral("Заказ %1").arg(i)}});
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
    return st;
}

// One copy: picks requests at random and takes the step their state allows, until it is killed; `doing` tells
// which step it is in.
[[noreturn]] void work(const QString& db, quint32 seed, volatile int* doing)
{
    text::setClock(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    ui::WorkingState st = stateOf(db);
    ui::YesDialogs dialogs;
    QRandomGenerator random(seed);
    const auto in = [doing](Step step) { *doing = step; };
    for (;;) {
        in(Looking);
        try {
            dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
            const qint64 n = docz.physicalCount();
            const qint64 rec = 1 + qint64(random.bounded(quint32(n)));
            docz.go(rec);
            if (docz.isDeleted())
                continue;
            const QString kvit = docz.field("KVIT").asString().trimmed();
            const QString kbk = docz.field("KBK").asString().trimmed();
            const bool dollars = docz.field("VALZ").asString().trimmed() == u"USD";
            const int pick = int(random.bounded(10));
            if (kvit.isEmpty()) {
                in(Preparation);
                requests::prepareRequest(st, dialogs, rec, {});
            } else if (kvit == u"А") {
                in(pick < 7 ? Acceptance : UndoOfPreparation);
                if (pick < 7)
                    requests::acceptRequest(st, dialogs, rec);
                else
                    requests::undoPreparation(st, dialogs, rec, {});
            } else if (kvit == u"П" && pick < 5) {
                in(UndoOfAcceptance);
                requests::undoAcceptance(st, dialogs, rec, false);
            } else if (kvit == u"П" && pick < 8 && kbk.isEmpty()) {
                const QString rate = dollars ? QStringLiteral("95,1234") : QStringLiteral("1");
                const QString sum = text::formatNumber(docz.field("SUMZ").asDouble(), u"0.00");
                in(Payment);
                requests::payRequest(
                    st, dialogs, rec,
                    {rate, sum, dollars ? QStringLiteral("USD") : QStringLiteral("RUR"), rate, sum, false});
            } else if (kvit == u"П" && !dollars) {
                const qint64 other = 1 + qint64(random.bounded(quint32(n)));
                in(Consolidation);
                if (other != rec)
                    requests::mergeMember(st, dialogs, rec, other);
            }
        } catch (const std::exception&) {
            // a record another copy holds, a table being rolled back: the next step tries again
        }
    }
}

pid_t start(const QString& db, quint32 seed, volatile int* doing)
{
    *doing = Looking;
    const pid_t pid = ::fork();
    if (pid == 0)
        work(db, seed, doing);
    return pid;
}

struct Books {
    double budget = 0;   // S1T − prepared roubles of the documents
    double limit = 0;    // STEK + them
    qint64 schedule = 0; // SPD units − accepted rouble units
    int documents = 0;   // requests, by their basis, in no table or in two
};

Books books(const QString& db)
{
    double prepared = 0;
    qint64 accepted = 0;
    std::map<QString, int> places;
    for (const char* name : {"docz", "doc"}) {
        dbf::Table t = dbf::Table::open(db, QString::fromLatin1(name));
        for (t.first(); !t.eof(); t.next()) {
            const QString kvit = t.field("KVIT").asString().trimmed();
            ++places[t.field("OSN").asString().trimmed()];
            if (QString::fromLatin1(name) == u"docz" && kvit != u"А" && kvit != u"П")
                continue;
            const bool head = t.field("KBK").asString().trimmed() == u"SV";
            const double amount = head ? t.field("SUM0").asDouble() : t.field("SUMZ").asDouble();
            const double roubles = budget::roubles(amount, text::parseNumber(t.field("KURSZ").asString()).value_or(0));
            prepared += roubles;
            if ((QString::fromLatin1(name) != u"docz" || kvit == u"П") &&
                t.field("ZFO").asString().trimmed() == u"1302")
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
    dbf::Table gp = dbf::Table::open(db, QStringLiteral("gp"));
    gp.first(); // the row of 1302, added first
    b.budget = text::roundHalfAway(booked - prepared, 2);
    b.limit = text::roundHalfAway(limit.field("STEK").asDouble() + prepared, 2);
    b.schedule = std::llround(gp.field("SPD").asDouble() * 10000) - accepted;
    for (int i = 0; i < kRequests; ++i)
        b.documents += places[QStringLiteral("Счет %1").arg(i)] != 1;
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "crash_probe <folder> [copies] [seconds] [seed]\n");
        return 2;
    }
    const QString db = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int copies = argc > 2 ? std::atoi(argv[2]) : 4;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
    QRandomGenerator random(argc > 4 ? quint32(std::atoi(argv[4])) : 1);
    makeFolder(db);
    const Books before = books(db);
    auto* doing = static_cast<volatile int*>(
        ::mmap(nullptr, sizeof(int) * size_t(copies), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (doing == MAP_FAILED)
        return 2;
    std::vector<pid_t> workers;
    for (int i = 0; i < copies; ++i)
        workers.push_back(start(db, random.generate(), doing + i));
    int kills = 0;
    int killsIn[kSteps] = {};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(2000, 60000)));
        const quint32 i = random.bounded(quint32(workers.size()));
        ::kill(workers[i], SIGKILL);
        ::waitpid(workers[i], nullptr, 0);
        ++kills;
        ++killsIn[doing[i]];
        workers[i] = start(db, random.generate(), doing + i);
    }
    for (pid_t pid : workers) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // What the next copy does first at its start.
    dbf::recoverJournals(db);
    const Books after = books(db);
    // Every request still in docz takes its next steps in one copy: none is stuck.
    int stuck = 0;
    {
        ui::WorkingState st = stateOf(db);
        ui::YesDialogs dialogs;
        text::setClock(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
        dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
        for (docz.first(); !docz.eof(); docz.next()) {
            const qint64 rec = docz.recNo();
            const QString kvit = docz.field("KVIT").asString().trimmed();
            bool ok = true;
            if (kvit.isEmpty())
                ok = requests::prepareRequest(st, dialogs, rec, {}).prepared;
            else if (kvit == u"А")
                ok = requests::acceptRequest(st, dialogs, rec);
            else if (kvit == u"П")
                ok = requests::undoAcceptance(st, dialogs, rec, false);
            stuck += ok ? 0 : 1;
        }
    }
    const Books last = books(db);
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    std::printf("copies %d, %d s, %d kills\n", copies, seconds, kills);
    for (int step = 0; step < kSteps; ++step)
        std::printf("  kills in %-26s %d\n", kStepNames[step], killsIn[step]);
    std::printf("documents paid %lld\n", static_cast<long long>(doc.recordCount()));
    std::printf("budget (S1T - prepared): before %.2f after %.2f  difference %.2f\n", before.budget, after.budget,
                after.budget - before.budget);
    std::printf("limit (STEK + prepared): before %.2f after %.2f  difference %.2f\n", before.limit, after.limit,
                after.limit - before.limit);
    std::printf("schedule (SPD - accepted, 0.0001 thousand): before %lld after %lld\n",
                static_cast<long long>(before.schedule), static_cast<long long>(after.schedule));
    std::printf("requests in no table or in two: %d\n", after.documents);
    std::printf(
        "requests stuck (next step refused): %d; books after those steps: budget %.2f limit %.2f schedule %lld\n",
        stuck, last.budget - before.budget, last.limit - before.limit,
        static_cast<long long>(last.schedule - before.schedule));
    const bool clean = after.budget == before.budget && after.limit == before.limit &&
                       after.schedule == before.schedule && after.documents == 0 && stuck == 0;
    return clean ? 0 : 1;
}
