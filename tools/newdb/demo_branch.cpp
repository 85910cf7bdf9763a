// The demo's branch exchange and accounting-data preparation: a branch ЦФО, prepared requests marked for the
// regional branch, a branch's archive waiting in the exchange folder, and the contract registers of ~/qel/db/d_sap.
#include "demo.h"
#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/files/programs.h"
#include "platform/sheet/workbook.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace newdb {
namespace {

// A branch ЦФО: the exchange lists only the centres whose names hold "_".
void addBranchCentre(const QString& db, int year)
{
    const QString folder = QDir(db).filePath(tables::dictionaryFolderName(year));
    dbf::Table centres = dbf::Table::open(folder, tables::centresDictionary);
    appendRow(centres, {{"ZFO", s("0312")}, {"ZFON", s("Филиал_Северные сети")}});
}

void prepared(dbf::Table& t, const char* n, double sum, const QDate& day, const char* payee)
{
    appendRow(t, {{"N", s(n)},
                  {"KVIT", s("А")},
                  {"Z", s("1")},
                  {"D1", day},
                  {"VALZ", s("RUR")},
                  {"SUMZ", sum},
                  {"FIOKV", s("Иванова А.П.")},
                  {"NMPOL", s(payee)},
                  {"OSN", s("Оплата по договору")},
                  {"R3", s("срочно")}});
}

// A branch's archive in the exchange folder, made with the installation's own script; the archiver's talk is
// kept, and told only when it failed.
void addBranchArchive(const QString& db, const QString& exchange, const QDate& today)
{
    const QString tmp = QDir(db).filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    const QString table = QStringLiteral("docz0312");
    dbf::Table::copy(db, QStringLiteral("etdoc"), tmp, table);
    {
        dbf::Table t = dbf::Table::open(tmp, table);
        prepared(t, "31/z0312", 45200.0, today.addDays(-2), "ООО \"Северная энергия\"");
        prepared(t, "32/z0312", 7800.5, today.addDays(-1), "АО \"Кабель\"");
    }
    QDir().mkpath(exchange);
    const QString archive = QDir(exchange).filePath(QStringLiteral("z12_") + today.toString(QStringLiteral("MMdd")));
    const files::RunResult packed =
        files::run(QDir(db).filePath(QStringLiteral("ARH.bat")),
                   {archive, QDir(tmp).filePath(table + QStringLiteral(".dbf"))}, true, db, files::ProgramOutput::Keep);
    dbf::Table::remove(tmp, table);
    if (packed.succeeded())
        return;
    QString why = QString::fromLocal8Bit(packed.output).trimmed();
    if (why.isEmpty())
        why = packed.started ? QStringLiteral("код завершения %1").arg(packed.exitCode)
                             : QStringLiteral("архиватор не запущен");
    throw std::runtime_error(QStringLiteral("Архив филиала %1 не упакован: %2").arg(archive, why).toStdString());
}

// Ten head registers and ten stage registers with a few contracts, one stage without its head, and the workbook
// template; written only when the folder holds no registers yet, so a user's own preparation is never touched.
void addPreparationFolder()
{
    const QString folder = QDir(files::localDbFolder()).filePath(QStringLiteral("d_sap"));
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("dgvr.dbf"))))
        return;
    QDir().mkpath(folder);
    for (int n = 0; n < 10; ++n) {
        const QString head = n == 0 ? QStringLiteral("dgvr") : QStringLiteral("dgvr%1").arg(n);
        tables::createTable(folder, head, tables::contractRecord);
        tables::createTable(folder, u'e' + head, tables::contractRecord);
        dbf::Table h = dbf::Table::open(folder, head);
        dbf::Table e = dbf::Table::open(folder, u'e' + head);
        const double cod = 100 + n;
        appendRow(h, {{"COD", cod},
                      {"ET", 0},
                      {"NDOG", QStringLiteral("Д-%1").arg(cod)},
                      {"NMPOL", s("ООО \"Энергоснаб\"")},
                      {"VAL", s("RUR")},
                      {"SPLAN", 10000.0 * (n + 1)}});
        if (n % 3 == 0)
            appendRow(e, {{"COD", cod},
                          {"ET", 1},
                          {"NDOG", QStringLiteral("Д-%1 этап 1").arg(cod)},
                          {"VAL", s("RUR")},
                          {"SPLAN", 5000.0}});
    }
    dbf::Table orphan = dbf::Table::open(folder, QStringLiteral("edgvr9"));
    appendRow(orphan, {{"COD", 999.0}, {"ET", 2}, {"NDOG", s("Этап без договора")}, {"VAL", s("RUR")}});
    sheet::Workbook book;
    book.sheet(1).set(1, 1, s("Договоры для переноса"));
    book.save(QDir(folder).filePath(QStringLiteral("et_fpk.xlsx")));
}

// An archived rouble payment of the payment-planning system, ready for "Замена ВИРС": exported (TIPP 1), with
// its request, position and contractor code.
void addVirsPayment(const QString& db, const QDate& today)
{
    const QDate paid = QDate(today.year(), today.month(), 1).addMonths(-1).addDays(9);
    dbf::Table t = openArchive(db, tables::ArchiveKind::Payments, paid);
    appendRow(t, {{"ID", s("9001")},
                  {"KVIT", s("S")},
                  {"N", s("50211/1")},
                  {"NP", s("731")},
                  {"SUM", 84500.0},
                  {"SUMZ", 84500.0},
                  {"VAL", s("RUR")},
                  {"VALZ", s("RUR")},
                  {"KURSO", s("1")},
                  {"KURSZ", s("1")},
                  {"NBAL", s("X20101000000")},
                  {"NMBAL", s("Оплата поставщикам материалов")},
                  {"PROEKT", s("0102000000")},
                  {"VIDDT", s("05")},
                  {"ZFO", s("13020000")},
                  {"FIOZ", s("Департамент капитального строительства")},
                  {"SEMN", 50211.0},
                  {"SEMP", 3},
                  {"ZR1", s("1")},
                  {"NOMDOG", s("Д-118")},
                  {"KNNOMER", s("K1")},
                  {"ZARB", s("~K0001877")},
                  {"NMPOL", s("ООО \"Энергоснаб\"")},
                  {"INNPOL", s("7704123450")},
                  {"KPPL", s("770401001")},
                  {"OSN", s("Оплата кабельной продукции по счету 118")},
                  {"GROUND", s("Счет 118")},
                  {"D1", paid.addDays(-3)},
                  {"D3", paid},
                  {"D4", paid.addDays(-1)},
                  {"TBUD", 1},
                  {"TPOPL", s("Т")},
                  {"SNDS", 14083.33},
                  {"TIPP", 1}});
}

} // namespace

void addDemoBranch(const QString& folder, const QDate& today)
{
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    addBranchCentre(db, today.year());
    {
        // Two of the prepared requests are marked for the branch export; new rows here would stand outside the
        // demo's numbering, budget bookings and rates.
        dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
        int marked = 0;
        for (docz.first(); !docz.eof() && marked < 2; docz.next()) {
            if (docz.field("KVIT").asString().trimmed() != QStringLiteral("А"))
                continue;
            docz.edit();
            docz.field("Z").set(s("1"));
            docz.post();
            ++marked;
        }
    }
    // The exchange folder the program works with is in_out of the working folder.
    addBranchArchive(db, QDir(folder).filePath(QStringLiteral("in_out")), today);
    addPreparationFolder();
    addVirsPayment(db, today);
}

} // namespace newdb
