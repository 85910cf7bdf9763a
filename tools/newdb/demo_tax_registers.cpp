// The demo's currency orders and tax and payroll registers: orders in a foreign currency to prepare, sent and
// marked for printing; in the register folder a text register, a dBase register and the three kinds of workbook,
// with the base requests their totals use up.
#include "bill_files.h"
#include "demo.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/tax_register_layout.h"
#include "utf8.h"

#include <QDir>

namespace newdb {

namespace {

// Appends three orders to the existing doc table. KVIT and PRINT set them apart: 101 has O and no
// print mark, 102 has O with PRINT X, and 100 has S.
void addCurrencyOrders(const QString& db, const QDate& today)
{
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    // Fetched once and used as ACCPL in all three rows, the EUR one included, so VAL holds the
    // currency of the order and does not follow the account.
    const QString account = dollarAccount();
    appendRow(doc, {{"KVIT", s("O")},
                    {"VAL", s("USD")},
                    {"NP", s("101")},
                    {"D4", today},
                    {"SUM", 12500.0},
                    {"ACCPL", account},
                    {"NMPOL", s("Global Parts Ltd")},
                    {"KABP", s("GB29NWBK60161331926819")},
                    {"GROUND", s("NatWest Bank, London")},
                    {"OSN", s("Invoice 77 for spare parts")},
                    {"FIOZ", s("Служба снабжения")},
                    {"NMPL", s("АО \"Электросети\"")},
                    {"R2", s("1")}});
    // PRINT and R1 are filled in this row only; the other two orders leave them unset.
    appendRow(doc, {{"KVIT", s("O")},
                    {"VAL", s("EUR")},
                    {"NP", s("102")},
                    {"D4", today},
                    {"SUM", 3400.0},
                    {"ACCPL", account},
                    {"NMPOL", s("Energo Service GmbH")},
                    {"KABP", s("DE89370400440532013000")},
                    {"GROUND", s("Commerzbank, Koeln")},
                    {"OSN", s("Service contract 12")},
                    {"PRINT", s("X")},
                    {"R1", s("DEMO")},
                    {"FIOZ", s("Служба эксплуатации")},
                    {"R2", s("1")}});
    // Dated a day earlier and numbered before the two orders above. ownStatement also selects doc
    // rows by KVIT S, so with the own account in ACCPL this order would be listed there as paid.
    appendRow(doc, {{"KVIT", s("S")},
                    {"VAL", s("USD")},
                    {"NP", s("100")},
                    {"D4", today.addDays(-1)},
                    {"SUM", 800.0},
                    {"ACCPL", account},
                    {"NMPOL", s("Cable Systems Inc")},
                    {"GROUND", s("Citibank, New York")},
                    {"OSN", s("Licence fee")},
                    {"R2", s("1")}});
}

// Appends one request through the caller's open docz table. The amount goes into both SUMZ and
// SUM, which agree because both currencies are RUR and the rate in KURSZ is 1; D1 and D5 are both
// today.
void addBaseRequest(dbf::Table& docz, const QString& number, const QString& state, double amount, const QDate& today,
                    const char* purpose)
{
    appendRow(docz, {{"N", number},
                     {"KVIT", state},
                     {"SUMZ", amount},
                     {"SUM", amount},
                     {"VAL", s("RUR")},
                     {"VALZ", s("RUR")},
                     {"D1", today},
                     {"D5", today},
                     {"FIOZ", s("Бухгалтерия")},
                     {"GROUND", s(purpose)},
                     {"KURSZ", s("1")}});
}

} // namespace

// Needs doc and docz to exist in db already, since they are opened here and not created; the
// register folder and its files are made here.
void addDemoTaxRegisters(const QString& db, const QDate& today)
{
    addCurrencyOrders(db, today);
    const QString folder = QDir(db).filePath(QStringLiteral("nalog"));
    // Must come before the writes below, which all put their files into this folder.
    QDir().mkpath(folder);
    const QString year = QString::number(today.year());
    // Not padded: March gives "3" in the text and dBase registers, while the parent company's
    // workbook pads its month separately.
    const QString month = QString::number(today.month());

    // The accounting department's register as text (tab-separated, no header) and as a dBase table.
    const QStringList lines{
        s("7701\tИФНС России № 1 по г. Москве\t770101001\t45382000\tАппарат управления\t15000.00\t12000.00\t"
          "3000.00\t0\t18210102010011000110\t18210102010012000110\t\tТП\tМС\t") +
            month + u'\t' + year + s("\t0\tНДФЛ за ") + month + s(" месяц"),
        s("7702\tИФНС России № 2 по г. Москве\t770201001\t45379000\tФилиал Восточный\t8200.50\t8200.50\t0\t0\t"
          "18210102010011000110\t\t\tТП\tМС\t") +
            month + u'\t' + year + s("\t0\tНДФЛ за ") + month + s(" месяц\t0"),
    };
    // In each line the total equals the parts after it: 15000.00 = 12000.00 + 3000.00 + 0, and
    // 8200.50 = 8200.50 + 0 + 0. The second line has no second budget code, as that part is 0, and
    // it carries one extra field after the comment, 19 against 18.
    writeListFile(QDir(folder).filePath(QStringLiteral("reestr.txt")), lines);
    tables::createTable(folder, QStringLiteral("reestr"), tables::taxRegister);
    {
        // The table must have been created just above. The enclosing block ends the life of this
        // handle as soon as the row is added.
        dbf::Table reg = dbf::Table::open(folder, QStringLiteral("reestr"));
        // The whole sum is in one part, so SUM equals FED. KODIMNS is given as a number, while
        // month and year are the same strings as in the text register.
        appendRow(reg, {{"KODIMNS", 7701},
                        {"KPP", s("770101001")},
                        {"PODR", s("Аппарат управления")},
                        {"SUM", 5400.0},
                        {"FED", 5400.0},
                        {"FEDKBK", s("18210101011011000110")},
                        {"OKATO", s("45382000")},
                        {"OSNPL", s("ТП")},
                        {"NALPER", s("МС")},
                        {"NALMONTH", month},
                        {"NALYEAR", year},
                        {"VIDPL", s("0")},
                        {"COMM", s("Налог на прибыль")},
                        {"IMNS", s("ИФНС России № 1 по г. Москве")},
                        {"DATNAL", s("0")}});
    }

    // The engineering subsidiary's salary register from row 6 and its tax register from row 5.
    {
        sheet::Workbook book;
        sheet::Sheet& sh = book.sheet(1);
        sh.set(4, 3, s("Ведомость на перечисление заработной платы"));
        // The order of the tuple members must match the names bound in the loop below. The first
        // and third rows name the same bank, with its code once without and once with the leading
        // zero.
        const std::tuple<const char*, double, const char*, const char*, const char*, const char*> rows[] = {
            {"Смирнов Алексей Петрович", 45300.0, "1001", "40817810938000000001", "44525225", "ПАО Сбербанк"},
            {"Кузнецова Ольга Игоревна", 38750.5, "1002", "40817810400000000002", "44525593", "АО Альфа-Банк"},
            {"Волков Игорь Сергеевич", 12000.0, "1003", "30232810100000000003", "044525225", "ПАО Сбербанк"},
        };
        // Three people fill rows 6 to 8, columns 3 to 8; a further one would go to row 9 and raise
        // the total that request 901 has to match.
        int r = 6;
        for (const auto& [name, amount, personal, acc, bic, bank] : rows) {
            sh.set(r, 3, s(name));
            // The amount is a numeric cell, while the identifiers around it are text: a
            // twenty-digit account would lose its last digits as a spreadsheet number.
            sh.set(r, 4, amount);
            sh.set(r, 5, s(personal));
            sh.set(r, 6, s(acc));
            sh.set(r, 7, s(bic));
            sh.set(r, 8, s(bank));
            ++r;
        }
        book.save(QDir(folder).filePath(QStringLiteral("zp_luma.xlsx")));
    }
    {
        sheet::Workbook book;
        sheet::Sheet& sh = book.sheet(1);
        sh.set(3, 2, s("Налоги ЛЮМА"));
        sh.set(5, 2, s("1"));
        sh.set(5, 3, s("772501001"));
        sh.set(5, 4, s("18210102010011000110"));
        sh.set(5, 5, s("004525988"));
        sh.set(5, 8, s("УФК по г. Москве (ИФНС России № 25 по г. Москве)"));
        sh.set(5, 9, s("7725074789"));
        sh.set(5, 10, s("772501001"));
        sh.set(5, 11, s("03100643000000017300"));
        sh.set(5, 12, s("45914000"));
        // The only amount in this workbook, so it must equal request 902 below.
        sh.set(5, 14, 21600.0);
        sh.set(5, 15, s("ТП"));
        sh.set(5, 16, s("0"));
        sh.set(5, 17, s("НДФЛ за квартал"));
        book.save(QDir(folder).filePath(QStringLiteral("nalog_luma.xlsx")));
    }
    // The parent company's register: header cells D7 to D10, rows from 14.
    {
        sheet::Workbook book;
        sheet::Sheet& sh = book.sheet(1);
        // Arguments are row, then column, both counted from 1: (7, 4) is cell D7.
        sh.set(7, 4, s("18210102010011000110"));
        sh.set(8, 4, s("МС.") + QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')) + u'.' + year);
        // The month is padded to two digits, so March 2025 gives "МС.03.2025".
        sh.set(9, 4, s("0"));
        sh.set(10, 4, s("НДФЛ"));
        sh.set(13, 3, s("ИМНС"));
        sh.set(14, 2, s("0"));
        sh.set(14, 3, 7701);
        sh.set(14, 4, s("4538200"));
        sh.set(14, 5, s("77010100"));
        sh.set(14, 6, s("ИФНС России № 1 по г. Москве"));
        sh.set(14, 7, s("Аппарат управления"));
        sh.set(14, 8, 9100.0);
        sh.set(15, 2, s("0"));
        sh.set(15, 3, 7702);
        sh.set(15, 4, s("45379000"));
        sh.set(15, 5, s("770201001"));
        sh.set(15, 6, s("ИФНС России № 2 по г. Москве"));
        sh.set(15, 7, s("Филиал Восточный"));
        // The two amounts, 9100 and 4550, add up to the 13650 of request 903.
        sh.set(15, 8, 4550.0);
        book.save(QDir(folder).filePath(QStringLiteral("nalog_ormida.xlsx")));
    }

    // The base requests: salary and subsidiary taxes accepted ('А'), the parent company's taxes to pay ('П').
    const QString yy = today.toString(QStringLiteral("yy"));
    // Only the three workbooks get requests; the text and dBase registers have none here.
    dbf::Table docz = dbf::Table::open(db, QStringLiteral("docz"));
    // The number ends in the two-digit year, such as 901/25 in 2025. The amount is the sum of the
    // salary rows, 45300 + 38750.5 + 12000 = 96050.5, and has to be changed together with them.
    addBaseRequest(docz, QStringLiteral("901/") + yy, s("А"), 96050.5, today, "Заработная плата по ведомости");
    addBaseRequest(docz, QStringLiteral("902/") + yy, s("А"), 21600.0, today, "НДФЛ ЛЮМА");
    addBaseRequest(docz, QStringLiteral("903/") + yy, s("П"), 13650.0, today, "НДФЛ Ормида");
}

} // namespace newdb
