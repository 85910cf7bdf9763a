// Deposit deals of the demo folder: the bank, type and article-prefix lists, a deal at each stage, and the
// payments and receipts of the deposit articles in the archives of last month and this month, so that the
// operation search finds the orders of the active and the completed deal.
#include "demo.h"

#include "bill_files.h"

#include "platform/dbf/table.h"
#include "tables/archive_names.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>
#include <QVariant>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace newdb {

namespace {

using DepositValues = RowValues;

// Budget articles of deposit placements (payments), their returns and the interest received (receipts).
// Placements stand apart from every expense article of the budget, so ordinary payments never show as deposits.
const char* const placements = "20601";
const char* const returns = "10201";
const char* const interest = "10202";

const char* const sber = "ПАО СБЕРБАНК";
const char* const north = "АО \"БАНК СЕВЕРНЫЙ\"";

} // namespace

void addDemoDeposits(const QString& db, const QDate& today)
{
    writeListFile(QDir(db).filePath(QStringLiteral("typebnk.txt")), {s(sber), s(north), s("АО \"АЛЬФА-БАНК\"")});
    writeListFile(QDir(db).filePath(QStringLiteral("typedep.txt")), {s("депозит"), s("расч.сч."), s("неснижаемый")});
    writeListFile(QDir(db).filePath(QStringLiteral("typebud.txt")), {s(placements), s(returns), s(interest)});

    const QDate thisMonth(today.year(), today.month(), 1);
    const QDate lastMonth = thisMonth.addMonths(-1);
    const QDate recent = std::max(thisMonth, today.addDays(-3));   // inside the default search week
    dbf::Table depo = dbf::Table::open(db, QStringLiteral("depo"));
    appendRow(depo, {{"S", 0}, {"T", s("депозит")}, {"BNK", s(north)}, {"COM", s("Свободный остаток квартала")},
                  {"VAL", s("RUR")}, {"K", 1.0}, {"KG", 1}, {"ST", 0.0}, {"SUM1", 3000000.0}, {"DT1", today}});
    // Active: placed this month, its placement order is waiting in the archive to be matched.
    appendRow(depo, {{"S", 1}, {"T", s("депозит")}, {"BNK", s(sber)}, {"COM", s("Депозит на 91 день")},
                        {"VAL", s("RUR")}, {"K", 1.0}, {"KG", 1}, {"ST", 12.5}, {"SUM1", 1000000.0}, {"DT1", recent},
                  {"DT2", recent.addDays(91)}, {"KD", 91}, {"SUM2", 31164.38}});
    // Completed last month: placed and returned; the interest came this month.
    const QDate placed = lastMonth.addDays(2), returned = lastMonth.addDays(16);
    appendRow(depo, {{"S", 2}, {"T", s("неснижаемый")}, {"BNK", s(north)}, {"COM", s("Неснижаемый остаток 14 дней")},
                  {"VAL", s("RUR")}, {"K", 1.0}, {"KG", 1}, {"ST", 9.0}, {"SUM1", 2000000.0}, {"DT1", placed},
                  {"DT2", returned}, {"KD", 14}, {"SUM2", 6904.11}, {"NP1", s("5101")}, {"DP1", placed},
                  {"NP2", s("7101")}, {"DP2", returned}});
    appendRow(depo, {{"S", 3}, {"T", s("расч.сч.")}, {"BNK", s(sber)}, {"COM", s("Процент на остаток")},
                  {"VAL", s("RUR")}, {"K", 1.0}, {"KG", 0}, {"ST", 4.0}, {"SUM1", 500000.0},
                  {"DT1", lastMonth}, {"DT2", lastMonth.addDays(10)}, {"KD", 10}, {"SUM2", 555.56},
                  {"SUM3", 555.56}, {"NP1", s("5100")}, {"DP1", lastMonth}, {"NP2", s("7100")},
                  {"DP2", lastMonth.addDays(10)}, {"NP3", s("7102")}, {"DP3", lastMonth.addDays(11)}});

    // The archives of both months; a month with no archive yet gets one from its template.
    const auto archive = [&db](tables::ArchiveKind kind, const QDate& month) { return openArchive(db, kind, month); };
    const auto payment = [](dbf::Table& doc, const char* np, double sum, const char* bank, const QDate& date,
                            const char* basis) {
        appendRow(doc, {{"NP", s(np)}, {"SUM", sum}, {"SUMZ", sum}, {"VAL", s("RUR")}, {"VALZ", s("RUR")},
                     {"KURSZ", s("1")}, {"KURSO", s("1")}, {"KVIT", s("S")}, {"NBAL", s(placements)},
                     {"FIOZ", s("Казначейство")}, {"BNKPOL", s(bank)}, {"OSN", s(basis)}, {"NMPOL", s(bank)},
                     {"D3", date}, {"D4", date}});
    };
    const auto receipt = [](dbf::Table& docp, const char* np, double sum, const char* bank, const QDate& date,
                            const char* article, const char* basis) {
        appendRow(docp, {{"NP", s(np)},
                         {"SUMZ", sum},
                         {"VALZ", s("RUR")},
                         {"KURS", s("1")},
                         {"NBAL", s(article)},
                         {"FIOZ", s("Казначейство")},
                         {"BNKPOL", s(bank)},
                         {"GROUND", s(basis)},
                         {"NMPL", s(bank)},
                         {"D1", date},
                         {"D2", date},
                         {"KV", QString::number(tables::quarterOfMonth(date.month()))}});
    };
    dbf::Table lastPayments = archive(tables::ArchiveKind::Payments, lastMonth);
    payment(lastPayments, "5100", 500000.0, sber, lastMonth, "Размещение остатка на расчетном счете");
    payment(lastPayments, "5101", 2000000.0, north, placed, "Размещение неснижаемого остатка");
    dbf::Table lastReceipts = archive(tables::ArchiveKind::Receipts, lastMonth);
    receipt(lastReceipts, "7100", 500000.0, sber, lastMonth.addDays(10), returns, "Возврат остатка");
    receipt(lastReceipts, "7102", 555.56, sber, lastMonth.addDays(11), interest, "Проценты на остаток");
    receipt(lastReceipts, "7101", 2000000.0, north, returned, returns, "Возврат неснижаемого остатка");
    dbf::Table payments = archive(tables::ArchiveKind::Payments, thisMonth);
    payment(payments, "5102", 1000000.0, sber, recent, "Размещение депозита на 91 день");
    dbf::Table receipts = archive(tables::ArchiveKind::Receipts, thisMonth);
    receipt(receipts, "7103", 6904.11, north, recent, interest, "Проценты по неснижаемому остатку");
}

} // namespace newdb
