// Fixed contents of the demo folder shared by its two writers (reference books, and budgets with requests).
#pragma once

#include <QDate>
#include <QString>

namespace newdb::demo {

struct Bank { const char* bic; const char* name; const char* place; const char* corrAccount; };
inline constexpr Bank banks[] = {
    {"044525101", "АО \"БАНК СЕВЕРНЫЙ\"", "МОСКВА", "30101810100000000101"},
    {"046015202", "ПАО \"ЮЖНЫЙ КРЕДИТ\"", "РОСТОВ-НА-ДОНУ", "30101810200000000202"},
    {"040407303", "АО \"СИБИРСКИЙ РАСЧЕТНЫЙ БАНК\"", "КРАСНОЯРСК", "30101810300000000303"},
};

// Accounts are written without their key (ninth character 0); the writer sets it.
struct Counterparty { const char* comment; const char* innBase; const char* name; int bank; const char* account; const char* kpp; };
inline constexpr Counterparty counterparties[] = {
    {"ЭНЕРГОСНАБ", "770412345", "ООО \"Энергоснаб\"", 0, "40702810000000000101", "770401001"},
    {"ТРАНСФОРМАТОРНЫЙ ЗАВОД", "616398765", "АО \"Трансформаторный завод\"", 1, "40702810000000000202", "616301001"},
    {"ИТ-СЕРВИС", "246512340", "ООО \"ИТ-Сервис\"", 2, "40702810000000000303", "246501001"},
    {"КАБЕЛЬНЫЕ СИСТЕМЫ", "771055501", "ПАО \"Кабельные системы\"", 0, "40702810000000000404", "771001001"},
};

// The company itself: payer of every order, holder of the own account at the first bank.
inline constexpr const char* companyName = "АО \"Северная сетевая компания\"";
inline constexpr const char* companyInnBase = "770100123";
inline constexpr const char* companyKpp = "770101001";
inline constexpr const char* companyAccount = "40702810000000001001";
inline constexpr const char* dollarAccount = "40702840000000003003"; // at the second bank

struct Unit { const char* num; const char* name; };
inline constexpr Unit units[] = {
    {"1", "АО \"Северная сетевая компания\""},
    {"2", "Филиал \"Южные электросети\""},
    {"3", "Филиал \"Восточные электросети\""},
};

struct Department { const char* nd; const char* name; const char* unit; };
inline constexpr Department departmentList[] = {
    {"1", "Казначейство", "1"},
    {"2", "Департамент капитального строительства", "1"},
    {"3", "Департамент эксплуатации сетей", "2"},
    {"4", "Департамент информационных технологий", "1"},
    {"5", "Служба персонала", "3"},
    {"6", "Архив документов", ""},
};

struct Code { const char* code; const char* name; };
inline constexpr Code centres[] = {
    {"13010000", "Казначейство"}, {"13020000", "Капитальное строительство"}, {"13030000", "Эксплуатация сетей"},
};
inline constexpr Code projectList[] = {
    {"0101100000", "Текущая деятельность"}, {"0102000000", "Ремонтная программа"},
    {"0200000000", "Инвестиционная программа"},
};
struct Activity { int code; const char* name; };
inline constexpr Activity activities[] = {{5, "Операционная деятельность"}, {42, "Инвестиционная деятельность"}};

// Budget articles of the current quarter: type, code, name, classification, plan by month (thousands). Totals
// carry the plan of their leaves; what was booked stands in the leaves alone until "Расчет " rolls it up.
struct Article {
    int type; const char* tpb; const char* name;
    const char* centre; const char* project; const char* activity; const char* unit; const char* department;
    double plan[3];
};
inline constexpr Article expenseArticles[] = {
    {8, "20000000000000000", "РАСХОДЫ", "", "", "", "", "", {}},
    {7, "20100000000000000", "Операционные расходы", "", "", "", "", "", {}},
    {0, "20101000000000000", "Оплата поставщикам материалов", "13020000", "0102000000", "05", "1", "2", {700, 600, 600}},
    {0, "20102000000000000", "Оплата подрядчикам", "13030000", "0101100000", "05", "2", "3", {600, 500, 500}},
    {7, "20200000000000000", "Информационные технологии", "", "", "", "", "", {}},
    {0, "20201000000000000", "Сопровождение программ", "13010000", "0101100000", "05", "1", "4", {100, 200, 50}},
    {7, "20300000000000000", "Капитальные вложения", "", "", "", "", "", {}},
    {0, "20301000000000000", "Строительство подстанций", "13020000", "0200000000", "42", "1", "2", {700, 700, 1100}},
    {6, "20302000000000000", "Реконструкция сетей", "", "", "", "", "", {}},
    {0, "20302010000000000", "Реконструкция ПС 110 кВ", "13020000", "0200000000", "42", "1", "2", {300, 300, 400}},
    {0, "20302020000000000", "Реконструкция ВЛ 10 кВ", "13030000", "0200000000", "42", "2", "3", {200, 200, 200}},
    // A branch down to the lowest level, with leaves under several of its totals.
    {7, "20400000000000000", "Ремонтная программа", "", "", "", "", "", {}},
    {6, "20401000000000000", "Ремонт электросетевых объектов", "", "", "", "", "", {}},
    {0, "20401020000000000", "Ремонт ВЛ 10 кВ", "13030000", "0101100000", "05", "2", "3", {80, 90, 100}},
    {5, "20401010000000000", "Подстанции 35-110 кВ", "", "", "", "", "", {}},
    {4, "20401010100000000", "Северный район", "", "", "", "", "", {}},
    {0, "20401010102000000", "ПС Луговая, ремонт кровли", "13030000", "0101100000", "05", "2", "3", {40, 0, 0}},
    {3, "20401010101000000", "ПС Заречная", "", "", "", "", "", {}},
    {2, "20401010101010000", "Оборудование", "", "", "", "", "", {}},
    {0, "20401010101010200", "Ремонт выключателей", "13030000", "0101100000", "05", "2", "3", {30, 30, 30}},
    {1, "20401010101010100", "Трансформаторы", "", "", "", "", "", {}},
    {0, "20401010101010101", "Ремонт силовых трансформаторов", "13030000", "0101100000", "05", "2", "3", {120, 60, 60}},
    {0, "20401010101010102", "Замена вводов 110 кВ", "13030000", "0101100000", "05", "2", "3", {25, 25, 0}},
};
inline constexpr Article receiptArticles[] = {
    {8, "10000000000000000", "ПОСТУПЛЕНИЯ", "", "", "", "", "", {}},
    {0, "10101000000000000", "Выручка от передачи электроэнергии", "13010000", "0101100000", "05", "1", "1", {9000, 9500, 9800}},
    {0, "10102000000000000", "Прочие поступления", "13010000", "0101100000", "05", "1", "1", {250, 250, 250}},
};

// A receipts leaf of the current quarter that only the budget carries, not the budgeting system's receipts file
// (demo_budget_load.cpp), with its first month's plan (thousands).
inline constexpr Article loanReturns = {0, "19501000000000000", "Возврат займов", "", "", "", "1", "", {50, 0, 0}};

// Payment requests: state, leaf article (index in expenseArticles), payee, amount, offset, basis, organisation
// (NOMDOC: 1 ДОРН, 2 ЛЮМА).
struct Request {
    const char* state; int article; int payee; double amount; bool offset; const char* basis; const char* org = "1";
};
inline constexpr Request requests[] = {
    {"", 2, 0, 150000.00, false, "Оплата по договору поставки № 15 за трансформаторное масло"},
    {"", 5, 2, 48000.00, false, "Абонентское обслуживание программ за месяц"},
    {"А", 7, 1, 320000.00, false, "Аванс по договору № 7-КС на поставку трансформаторов"},
    {"А", 3, 3, 75500.50, false, "Оплата работ по ремонту кабельной линии"},
    {"П", 2, 0, 210000.00, false, "Оплата по счету № 112 за изоляторы"},
    {"П", 5, 2, 36000.00, false, "Оплата лицензий на рабочие места"},
    {"O", 7, 1, 540000.00, false, "Оплата по договору № 7-КС, второй этап"},
    {"B", 3, 3, 100000.00, false, "Оплата работ векселем по договору № 21"},
    {"X", 2, 0, 88000.00, true, "Зачет встречных требований по договору № 15"},
    {"S", 5, 2, 64000.00, false, "Оплата технической поддержки серверов"},
    {"V", 3, 3, 120000.00, false, "Передача векселя по акту за работы по договору № 21"},
    {"Z", 2, 0, 45000.00, true, "Зачет по акту сверки за квартал"},
    {"", 3, 3, 27000.00, false, "Аванс за ремонт опор ВЛ по договору № 30", "2"},
};
// The one order sent to the bank (state S) carries this number and amount in words.
inline constexpr const char* sentOrderNumber = "1";
inline constexpr const char* sentOrderWords = " Шестьдесят четыре тысячи рублей 00 копеек";

// The contract of register 0 (two stages, the supplier of the transformer requests) and the spending limits:
// a limit's mask rows name prefixes of the article and the ЦФО and a direction; investment links group request
// articles under a main investment article.
inline constexpr int contractCode = 1;
inline constexpr int contractPayee = 1;
// A limit's start is what its masks' leaves prepared in the quarter and what is left of it. The receipts that raise
// the capital limit are the returned deposits (demo_deposits.cpp), which stand in no row of the quarter's receipts
// budget: no receipt booked there has raised it, and taking one back lowers no limit.
struct Limit { int idl; const char* name; double left; };
inline constexpr Limit limitList[] = {{1, "Капитальные вложения", 1140000}, {2, "ИТ-расходы", 40000}};
struct LimitMask { int idl; const char* dk; const char* tpb; const char* zfo; };
inline constexpr LimitMask limitMasks[] = {{1, "-", "203", ""}, {1, "+", "10201", ""}, {2, "-", "202", "13010000"}};
struct InvestmentLink { const char* request; const char* centre; const char* activity; const char* main; };
inline constexpr InvestmentLink investmentLinks[] = {
    {"20302010000000000", "=", "=", "20300000000000000"},
    {"20302020000000000", "=", "=", "20300000000000000"},
    {"20301000000000000", "13020000", "42", "20300000000000000"},
};

// Writes the current quarter's budgets, the requests and the schedule into the database folder `db`, and moves
// the settings counters past the numbers used (demo_records.cpp).
void addBudgetsAndRequests(const QString& db, const QDate& today);

} // namespace newdb::demo
