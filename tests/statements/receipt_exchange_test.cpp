// Receipt exchange files: the export for both targets in both modes compared byte for byte with its marks, the
// copies and their status, the list postypl.txt, the finance department rows, and the split by a register workbook.
#include "../tables/dbf_read.h"
#include "platform/sheet/workbook.h"
#include "platform/text/codepage.h"
#include "recon_fixture.h"
#include "shell/export_copies.h"
#include "statements/receipt_exports.h"
#include "statements/register_split.h"
#include "support/damaged_text.h"
#include "support/played_disk.h"
#include "support/temp_home.h"

#include <QDirIterator>
#include <cstdio>
#include <gtest/gtest.h>

using statementtest::ReconFolder;
using statementtest::Values;

namespace {

// Name of the archive table. The fixture copies the template etdocp under it, then adds three
// receipts, and each test of that fixture opens it anew by this name.
const QString kExchangeArchive = QStringLiteral("docp0908");

// Builds the expected text of an exchange file: cells joined by tabs, with CR LF after each row,
// the last one included. A list holding only the header therefore gives one ended line, not an
// empty file.
QString lines(std::initializer_list<QStringList> rows)
{
    QString out;
    for (const QStringList& r : rows)
        out += r.join(u'\t') + QStringLiteral("\r\n");
    return out;
}

// A file that cannot be opened reads as empty bytes, the same as an empty file. The checks on its
// result compare with text that is not empty, so a missing file still fails them.
QByteArray exchangeFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The 22 columns of the budgeting file. The accounting header begins with the same columns, so an
// index into the first 22 cells, such as 13 for the purpose, holds for both targets.
const QStringList kHeader = QStringLiteral(
                                "ID|ЦФО|Статья|ПРОЕКТ|ВИД ДЕЯТЕЛЬНОСТИ|Заявка ZUZ|Позиция ZUZ|Подпозиция|Договор|"
                                "Получатель|Инн пол|Кпп пол|Условный получатель|Назначение|Номер п.п|Дата оплаты|"
                                "Сумма в руб|Сумма в вал|Валюта оплаты|Сумма заявки|Валюта заявки|Приход/Расход")
                                .split(u'|');
// The call to split binds tighter than the plus, so only the added literal is split, and its 11
// names are appended to the 22 above, giving 33. It reads kHeader during static initialisation, so
// it has to stay below it.
const QStringList kAccountingHeader =
    kHeader + QStringLiteral("Тип финансирования|Тип оплаты|Дата п.п.|Основание|Сум.НДС|Код контрагента|Банк.счет|"
                             "ПоказательТипа|ПоказательКБК|ОКАТО|КппПлат")
                  .split(u'|');

// Expected row of receipt 101. Article 10102 is written with a leading zero, 010102, and the
// roubles are 100,25 × 31.2346 = 3131,26865, written 3131,27. In the accounting tail the last
// cell, 770101001, is the receipt's NOMDOC 77010 and NOMDOG 1001 put together. The centre is a
// parameter because the luma option changes it.
QStringList lineA(bool accounting, const QString& zfo = QStringLiteral("1401"))
{
    QStringList l{"101", zfo, "010102", "П1", accounting ? "A01" : "01", "", "", "", "", "ООО Абонент",
                  "7701000022", "", "К5", "Оплата по счету 5", "15", "05.08.2009", "3131,27", "100,25", "USD",
                  "100,25", "USD", "0"};
    if (accounting)
        l << "" << "" << "04.08.2009" << "Оплата по счету 5" << "" << "" << statementtest::kOwnAccount << "0"
          << "" << "" << "770101001";
    return l;
}
// Expected row of receipt 102. It has no VIDDT, yet accounting still writes the bare prefix A,
// since the activity callback is applied to an empty code too. The amount is written 1234,5
// without a closing zero, unlike in the plain list, where it is 1234,50.
QStringList lineB(bool accounting)
{
    QStringList l{"102", "", "030101", "", accounting ? "A" : "", "", "", "", "", "АО Второй", "", "", "", "",
                  "16", "06.08.2009", "1234,5", "1234,5", "RUR", "1234,5", "RUR", "0"};
    if (accounting)
        l << "" << "" << "06.08.2009" << "" << "" << "" << "" << "0" << "" << "" << "";
    return l;
}
// Expected row of receipt 103. It has no D2, so the payment order date in the accounting tail is
// empty, while the 0 of the type column is written all the same.
QStringList lineC(bool accounting)
{
    QStringList l{"103", "", "090101", "", accounting ? "A" : "", "", "", "", "", "Третий", "", "", "", "",
                  "17", "07.08.2009", "10", "10", "RUR", "10", "RUR", "0"};
    if (accounting)
        l << "" << "" << "" << "" << "" << "" << "" << "0" << "" << "" << "";
    return l;
}

// The three receipts differ in article group (1…, 3…, 9…) and in the mark TIPP (unset, 1, 6),
// which are what the export chooses by. A change to either value of a receipt moves it in or out
// of several expected files below.
class ReceiptExchange : public ::testing::Test, public ReconFolder {
protected:
    ReceiptExchange()
    {
        dbf::Table::copyTemplate(db, QStringLiteral("etdocp"), kExchangeArchive);
        // A dollar receipt of centre 1401, a rouble one of article 3…, one sent to both systems already.
        add(kExchangeArchive, {{"ID", "101"}, {"ZFO", "1401"}, {"NBAL", "10102"}, {"PROEKT", "П1"}, {"VIDDT", "01"},
                       {"NMPL", "ООО Абонент"}, {"INNPL", "7701000022"}, {"KNNOMER", "К5"},
                       {"GROUND", "Оплата\r\nпо счету 5 "}, {"NP", "15"}, {"D1", QDate(2009, 8, 5)},
                       {"D2", QDate(2009, 8, 4)}, {"SUMZ", 100.25}, {"KURS", "31.2346"}, {"VALZ", "USD"},
                       {"ACCPOL", statementtest::kOwnAccount}, {"NOMDOC", "77010"}, {"NOMDOG", "1001"},
                       {"DOGFIN", "3131,27"}, {"BNKPOL", "ПАО БАНК"}, {"KV", "3"}, {"TO", 1}});
        add(kExchangeArchive, {{"ID", "102"}, {"NBAL", "30101"}, {"NMPL", "АО Второй"}, {"NP", "16"},
                       {"D1", QDate(2009, 8, 6)}, {"D2", QDate(2009, 8, 6)}, {"SUMZ", 1234.5}, {"KURS", "1"},
                       {"VALZ", "RUR"}, {"TIPP", 1}, {"DOGFIN", "1234,5"}, {"KV", "3"}, {"TO", 0}});
        // TO and D2 are left unset here on purpose of contrast with the first two: the plain list
        // has to show an empty payment method and an empty order date for it. DOGFIN is unset as
        // well, so its rouble amount can come only from the sum and the rate.
        add(kExchangeArchive, {{"ID", "103"}, {"NBAL", "90101"}, {"NMPL", "Третий"}, {"NP", "17"}, {"D1", QDate(2009, 8, 7)},
                       {"SUMZ", 10.0}, {"KURS", "1"}, {"VALZ", "RUR"}, {"TIPP", 6}, {"KV", "3"}});
    }

    // Options with the activity code callback filled in: accounting puts A before the code, so 01
    // becomes A01, and budgeting passes it through. The lambda holds its flag by value because it
    // is called after this function has returned.
    statements::ReceiptExportOptions options(bool accounting, bool onlyNew) const
    {
        statements::ReceiptExportOptions o;
        o.accounting = accounting;
        o.onlyNew = onlyNew;
        o.activityCode = [accounting](const QString& code) { return accounting ? u'A' + code : code; };
        return o;
    }

    // Runs one export to a fixed path and returns the file decoded. The table is opened anew on
    // each call, and an only-new export changes its marks, so a second call may give a different
    // file. The count is handed out only when asked for.
    QString exportFile(const statements::ReceiptExportOptions& o, int* count = nullptr)
    {
        dbf::Table t = dbf::Table::open(db, kExchangeArchive);
        const QString path = QDir(home.path()).filePath(QStringLiteral("qel/db/out.txt"));
        const int n = statements::writeReceiptExport(t, o, path);
        if (count)
            *count = n;
        return text::decode(exchangeFileBytes(path));
    }

    // TIPP of the receipts in record order; an unset mark reads as an empty string, which is how
    // the expected lists below write it.
    QStringList marks() const { return column(kExchangeArchive, "TIPP"); }

};

// Marks follow one rule in the only-new mode: budgeting turns an unset mark into 1, accounting
// turns an unset one into 5 and a 1 into 6. The mode that exports all leaves the marks as they
// were, so their expected values there equal the starting ones.
TEST_F(ReceiptExchange, ExportForEachTargetAndMode)
{
    struct Case {
        const char* name;
        bool accounting, onlyNew, articles0305, luma;
        QString extraValues;
        QString expected;
        QStringList marksAfter;
    };
    // Budgeting takes articles 1…, and 3… only when articles0305 is set; article 9… stays out even
    // then. Accounting takes 3… without that flag and 9… too, as the last case shows. There the
    // luma flag turns centre 1401 into 4401 and leaves an empty centre empty, and the extra value
    // 30101 drops receipt 102.
    const Case cases[] = {
        {"budgeting, only new: articles 1…, not yet sent", false, true, false, false, {},
         lines({kHeader, lineA(false)}), {"1", "1", "6"}},
        {"budgeting, all, with articles 3…", false, false, true, false, {},
         lines({kHeader, lineA(false), lineB(false)}), {"", "1", "6"}},
        {"accounting, only new: 1 becomes 6, 6 passed over", true, true, false, false, {},
         lines({kAccountingHeader, lineA(true), lineB(true)}),
         {"5", "6", "6"}},
        {"accounting, all, luma centre, extra values left out", true, false, false, true, QStringLiteral("30101,555"),
         lines({kAccountingHeader, lineA(true, QStringLiteral("4401")), lineC(true)}),
         {"", "1", "6"}},
    };
    // The cases share one table and one output path. Each round must therefore put the marks back
    // first, and the export must replace the file of the round before, or the byte comparison
    // fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks as the fixture set them.
        const int marksBefore[] = {0, 1, 6};
        {
            // The inner block ends this table object before the export opens its own. A starting
            // value of 0 stands for no mark and is stored as null, not as the number 0; the array
            // has one entry for each of the three receipts, in record order.
            dbf::Table t = dbf::Table::open(db, kExchangeArchive);
            int i = 0;
            for (t.first(); !t.eof(); t.next(), ++i) {
                t.edit();
                t.field("TIPP").set(marksBefore[i] ? QVariant(marksBefore[i]) : QVariant());
                t.post();
            }
        }
        statements::ReceiptExportOptions o = options(c.accounting, c.onlyNew);
        o.articles0305 = c.articles0305;
        o.luma = c.luma;
        o.extraValues = c.extraValues;
        const QString path = QDir(home.path()).filePath(QStringLiteral("qel/db/out.txt"));
        dbf::Table t = dbf::Table::open(db, kExchangeArchive);
        statements::writeReceiptExport(t, o, path);
        // The expected text is encoded and compared with the raw bytes, so a wrong code page or
        // line ending fails here, which a comparison of decoded text could hide.
        EXPECT_EQ(exchangeFileBytes(path), text::encode(c.expected));
        EXPECT_EQ(marks(), c.marksAfter);
    }
}

// A purpose over two lines is written on one, whatever line break it holds: a carriage return takes the character
// after it along, a line feed left alone is a blank too; the receiving system reads the file by its lines.
TEST_F(ReceiptExchange, APurposeOverTwoLinesIsWrittenOnOne)
{
    // In the third pair the letter п is lost: the carriage return and the character after it give
    // way to one blank together. With CR LF that character is the line feed, so one blank results.
    // Two line feeds give two blanks, and a blank at the end is trimmed.
    const struct {
        const char* ground;
        const char* written;
    } cases[] = {
        {"Оплата\r\nпо счету 5 ", "Оплата по счету 5"},
        {"Оплата\nпо счету 5", "Оплата по счету 5"},
        {"Оплата\rпо счету 5", "Оплата о счету 5"},
        {"Оплата\n\nпо счету 5\n", "Оплата  по счету 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ground);
        {
            // Only the first receipt is changed, the one lineA describes. The exports below run in
            // the mode that takes all receipts, so no mark is set and the same receipt is written
            // again in each round.
            dbf::Table t = dbf::Table::open(db, kExchangeArchive);
            t.first();
            t.edit();
            t.field("GROUND").set(QString::fromUtf8(c.ground));
            t.post();
        }
        for (const bool accounting : {false, true}) {
            QStringList expected = lineA(accounting);
            // Cell 13 is the purpose; the accounting row repeats it as the basis in cell 25, that
            // is three cells into the tail that starts at 22. Both have to be joined to one line.
            expected[13] = QString::fromUtf8(c.written);
            if (accounting)
                expected[25] = expected[13];
            // Piece 0 is the header and piece 1 the first receipt. A break left in the purpose
            // would cut this piece short, and value(1) gives an empty string, not a crash, if the
            // row is absent.
            EXPECT_EQ(exportFile(options(accounting, false)).split(QStringLiteral("\r\n")).value(1),
                      expected.join(u'\t'));
        }
    }
}

// The first run marks receipt 101 with 1, and receipts 102 and 103 are not taken by it, so the
// second run finds nothing new. It still writes the file with its header, and the count leaves the
// header out: 1, then 0.
TEST_F(ReceiptExchange, OnlyNewTwiceWritesTheHeaderOnly)
{
    int first = 0, second = 0;
    exportFile(options(false, true), &first);
    EXPECT_EQ(exportFile(options(false, true), &second), lines({kHeader}));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(statements::receiptExportMessage(false, 1),
              QStringLiteral("Завершена выгрузка поступлений  для системы Бюджетирования. Количество 1\r\n"));
}

TEST_F(ReceiptExchange, FileNamesAndCopies)
{
    // The name is built from the period, the moment and the number: 090801-090831, then
    // 090831_140509, then 12_3. The slash of 12/3 becomes an underscore, as it would otherwise
    // split the path. Accounting names carry sim_p and budgeting ones doc_p; without a number the
    // name ends after the seconds.
    const QDateTime moment(QDate(2009, 8, 31), QTime(14, 5, 9));
    const auto n = statements::receiptExportName(true, QDate(2009, 8, 1), QDate(2009, 8, 31), moment,
                                                 QStringLiteral("12/3"));
    EXPECT_EQ(n.name, QStringLiteral("\\expsim_p_090801-090831090831_140509_12_3.txt"));
    EXPECT_EQ(n.archiveName, QStringLiteral("\\arh\\sim_p_090801-090831090831_140509_12_3.txt"));
    EXPECT_EQ(statements::receiptExportName(false, QDate(2009, 8, 1), QDate(2009, 8, 31), moment, {}).archiveName,
              QStringLiteral("\\arh\\doc_p_090801-090831090831_140509.txt"));

    const QString local = QDir(home.path()).filePath(QStringLiteral("qel/db"));
    const QString exchange = QDir(home.path()).filePath(QStringLiteral("sim"));
    // Returns a function from a moment to a set of names, which freeExportNames can call again
    // with a later moment when a name is taken. The folder is captured by value because the inner
    // function outlives the parameter; the two folders' strings above outlive it and are held by
    // reference.
    const auto names = [&](const QString& folder) {
        return [&, folder](const QDateTime& m) {
            const auto e = statements::receiptExportName(true, QDate(2009, 8, 1), QDate(2009, 8, 31), m, {});
            return shell::exportNames(local, {}, folder, false, e.name, e.archiveName);
        };
    };
    // A name taken already goes to the next second.
    const shell::ExportNames first = shell::freeExportNames(moment, names(exchange));
    QDir().mkpath(local);
    // Creating the file under the first name is what makes that name taken: asked again for
    // 14:05:09, the search must answer with 14:05:10.
    QFile f(first.file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const shell::ExportNames next = shell::freeExportNames(moment, names(exchange));
    EXPECT_TRUE(next.file.contains(u"_140510.txt")) << next.file;

    // Both copies succeed, so the local file is removed and its content is to be found only in the
    // sending folder and the archive. The status names each copy in turn and ends with a blank.
    const shell::ExportCopies ok = shell::copyExport(first, false);
    EXPECT_EQ(ok.status, QStringLiteral("ОК фин ОК арх "));
    EXPECT_FALSE(ok.localKept);
    EXPECT_FALSE(QFile::exists(first.file));
    EXPECT_EQ(exchangeFileBytes(first.sendCopy), QByteArray("x"));
    EXPECT_EQ(exchangeFileBytes(first.archiveCopy), QByteArray("x"));

    // No exchange folder set: both copies fail and the file stays.
    const shell::ExportNames nowhere = shell::freeExportNames(moment, names(QString()));
    // The QFile still carries the first name, so opening it again recreates the local file that
    // the successful copy removed. The rename then puts it under the name the next call expects;
    // if the two names are equal, it does nothing and the file is in place already.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("y");
    f.close();
    QFile::rename(first.file, nowhere.file);
    const shell::ExportCopies failed = shell::copyExport(nowhere, true);
    EXPECT_EQ(failed.status, QStringLiteral("ERR док ERR арх "));
    EXPECT_EQ(failed.message,
              QStringLiteral("ОШИБКА создания файла для вн.системы\r\nОШИБКА создания файла архива\r\n"));
    EXPECT_TRUE(failed.localKept);
    EXPECT_TRUE(QFile::exists(nowhere.file));
}

// Copies the receiving system's disk refuses: no short copy is left to pass for the file, and the file stays.
TEST_F(ReceiptExchange, CopiesOnAFullDiskLeaveNothingThereAndKeepTheFile)
{
    const QString local = QDir(home.path()).filePath(QStringLiteral("qel/db"));
    const QString exchange = QDir(home.path()).filePath(QStringLiteral("sim"));
    // The names are given directly, without a moment, so both rounds below work on the same local
    // file and the same two targets.
    const shell::ExportNames names = shell::exportNames(local, {}, exchange, false, QStringLiteral("\\expsim_p.txt"),
                                                        QStringLiteral("\\arh\\sim_p.txt"));
    QDir().mkpath(local);
    QFile f(names.file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'x'));
    f.close();
    // The local file is written once, before the loop: the second round can run only because the
    // first one kept it. The fault is started at call 1 and then at call 2, and both copies have
    // to be reported as failed either way.
    for (const int fromCall : {1, 2}) {
        SCOPED_TRACE(fromCall);
        const testsupport::PlayedDisk full(exchange, testsupport::DiskFault::Full, fromCall);
        const shell::ExportCopies failed = shell::copyExport(names, false);
        EXPECT_EQ(failed.status, QStringLiteral("ERR док ERR арх "));
        EXPECT_TRUE(failed.localKept);
        EXPECT_EQ(exchangeFileBytes(names.file), QByteArray(100000, 'x'));
        QStringList left;
        // Hidden files and subfolders are searched too, so a partial file left under a dot name or
        // in the archive folder also counts. The played fault is still in force while the folder
        // is listed.
        for (QDirIterator it(exchange, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            left << it.next();
        EXPECT_EQ(left, QStringList());
    }
}

// The list takes all three receipts, whatever their article or mark, and the returned count leaves
// the header out. It differs from the export in its details: articles stay as stored (10102),
// amounts have two decimals, the rate is copied with its point, and CR LF in a purpose is dropped
// without a blank.
TEST_F(ReceiptExchange, PlainList)
{
    dbf::Table t = dbf::Table::open(db, kExchangeArchive);
    const QString path = QDir(home.path()).filePath(QStringLiteral("qel/db/postypl.txt"));
    EXPECT_EQ(statements::writeReceiptList(t, path), 3);
    // The first date is D1 and the second D2. TO gives the payment method: 1 is written as ВЕК, 0
    // as ДЕН, each after a blank, and an unset value as nothing, so 0 and null must be kept apart.
    const QString expected = lines({
        QStringLiteral("Дата пост|Дата п.п.|Номер|Сумма|Вал|Курс|Руб.экв.|Основание|Инн отпр.|Счет отпр.|"
                       "Отправитель|Счет получ.|Банк получ.|Ст.бюджета|Квартал|Способ оплаты|Наименование статьи")
            .split(u'|'),
        {"05.08.2009", "04.08.2009", "15", "100,25", "USD", "31.2346", "3131,27", "Оплатапо счету 5", "7701000022",
         "", "ООО Абонент", statementtest::kOwnAccount, "ПАО БАНК", "10102", "3", " ВЕК", ""},
        {"06.08.2009", "06.08.2009", "16", "1234,50", "RUR", "1", "1234,50", "", "", "", "АО Второй", "", "", "30101",
         "3", " ДЕН", ""},
        {"07.08.2009", "", "17", "10,00", "RUR", "1", "10,00", "", "", "", "Третий", "", "", "90101", "3", "", ""},
    });
    EXPECT_EQ(exchangeFileBytes(path), text::encode(expected));
}

TEST_F(ReceiptExchange, FinanceDepartmentRows)
{
    dbf::Table t = dbf::Table::open(db, kExchangeArchive);
    // The rows go into a table built after the template finfile, which does not exist yet at this
    // point. The call has to throw, and the same call has to succeed once the template is created
    // below.
    EXPECT_THROW(statements::appendFinanceRows(t, db), dbf::Error);   // no template
    dbf::Table::create(db, QStringLiteral("finfile"),
                       {{"IDENT", 'F', 20, 0},    {"ZFO", 'C', 8, 0},      {"STATIA", 'C', 14, 0},
                        {"PROEKT", 'C', 10, 0},   {"VIDDT", 'C', 2, 0},    {"NOMDOC", 'F', 20, 2},
                        {"NOMDOG", 'F', 20, 2},   {"KNNOMER", 'F', 20, 0}, {"KNNAZV", 'C', 200, 0},
                        {"KNINN", 'C', 10, 0},    {"KNKPP", 'C', 9, 0},    {"PPNAZN", 'C', 200, 0},
                        {"PPNOMER", 'C', 8, 0},   {"PPDATA", 'D', 8, 0},   {"SUMMA", 'F', 20, 2},
                        {"SUMMAVAL", 'F', 20, 2}, {"KODVAL", 'C', 3, 0},   {"FLAGPR", 'N', 6, 0},
                        {"RESERV", 'C', 20, 0},   {"NOMDOK", 'C', 200, 0}});
    // Receipt 102 is appended though it is already marked 1, so that mark does not hold a receipt
    // back here.
    EXPECT_EQ(statements::appendFinanceRows(t, db), 2);   // article 9… is not sent
    const QList<QJsonObject> rows = testsupport::readBackRecords(QDir(db).filePath(QStringLiteral("depfin/depfin.dbf")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("IDENT").toDouble(), 101);
    EXPECT_EQ(rows[0].value("STATIA").toString(), QStringLiteral("010102"));
    // NOMDOC of the row holds the rouble amount 3131.27, not the receipt's own NOMDOC, which is
    // 77010. SUMMA repeats the roubles and SUMMAVAL keeps the 100.25 dollars.
    EXPECT_EQ(rows[0].value("NOMDOC").toDouble(), 3131.27);
    EXPECT_EQ(rows[0].value("SUMMA").toDouble(), 3131.27);
    EXPECT_EQ(rows[0].value("SUMMAVAL").toDouble(), 100.25);
    EXPECT_EQ(rows[0].value("KODVAL").toString(), QStringLiteral("USD"));
    // The date is the receipt's D1, 5 August, and not its D2, 4 August.
    EXPECT_EQ(rows[0].value("PPDATA").toString(), QStringLiteral("2009-08-05"));
    EXPECT_EQ(rows[0].value("KNNAZV").toString(), QStringLiteral("ООО Абонент"));
    EXPECT_EQ(rows[1].value("FLAGPR").toInt(), 0);
    EXPECT_EQ(rows[1].value("IDENT").toDouble(), 102);
}

// --- split by a register ---

class RegisterSplit : public ::testing::Test, public ReconFolder {
protected:
    // Sets up one rouble receipt of 1000 under order number 123 with no article yet. Its date and
    // KV, 2009 and 3, lead to the budget table bp20093 that the tests below open.
    RegisterSplit()
    {
        // The register's classification (ЦФО, activity kind, project) keys the receipts budget's rows in the central
        // mode, where "-" finds each copy's row by it.
        ws.state.dorn_mode = true;
        ws.state.local_db_dir = QDir(home.path()).filePath(QStringLiteral("qel/db"));
        QDir().mkpath(ws.state.local_db_dir);
        tables::createTable(db, QStringLiteral("limit"), tables::limits);
        tables::createTable(db, QStringLiteral("limst"), tables::limitMasks);
        // The record number is kept because the split appends its copies to the same table: the
        // tests find them at the next numbers, receipt + 1 and receipt + 2.
        receipt = add(QStringLiteral("docp"), {{"D1", QDate(2009, 8, 5)}, {"NP", "123"}, {"SUMZ", 1000.0},
                                               {"VALZ", "RUR"}, {"KURS", "1"}, {"KV", "3"}, {"NMPL", "ООО Абонент"},
                                               {"FIOZ", "Отдел"}, {"GROUND", "Оплата по реестру"}});
    }

    // Reads one sheet of a sample workbook for order 123. The workbook is closed when this
    // returns, and the list is used after that. Reading may show a message through dialogs, so
    // tests that compare messages clear them afterwards.
    statements::RegisterList read(const QString& file, const QString& sheet)
    {
        sheet::Workbook book =
            sheet::Workbook::open(testsupport::fixturePath(QStringLiteral("statements/") + file));
        return statements::readRegister(book.sheet(sheet), QStringLiteral("123"), dialogs);
    }

    qint64 receipt = 0;
    // The order of the values matters: the invoice number, which ends up in the purpose as N77,
    // the article, the activity kind and the centre. They are copied to each line's receipt; the
    // project comes from the register line.
    const statements::SplitClass cls{"77", "10102", "42", "14000100"};
};

// The old and the new workbook format must give the same list: two lines with a total of 1000, one
// line without a number that is counted and told once, and the description joined from two cells
// with a slash between them.
TEST_F(RegisterSplit, ReadsTheLinesOfTheOrderNumber)
{
    for (const char* file : {"register.xls", "register.xlsx"}) {
        SCOPED_TRACE(file);
        dialogs.clearShown();
        const statements::RegisterList l = read(QString::fromLatin1(file), QStringLiteral("Реестр"));
        ASSERT_EQ(l.lines.size(), 2u);
        EXPECT_EQ(l.lines[0].number, QStringLiteral("123"));
        EXPECT_EQ(l.lines[1].number, QStringLiteral("123"));
        EXPECT_EQ(l.lines[0].project, QStringLiteral("П1"));
        EXPECT_EQ(l.lines[0].description, QStringLiteral("Абонент 1 / дог. 5"));
        EXPECT_DOUBLE_EQ(l.total, 1000);
        EXPECT_EQ(l.unnumbered, 1);
        EXPECT_EQ(dialogs.shown(), QStringList{QString::fromUtf16(statements::kUnnumbered)});
        try {
            // The second sheet has a word in the amount column. Reading must throw; if it returns,
            // the next line reports the failure, since no check after it would run.
            read(QString::fromLatin1(file), QStringLiteral("Ошибка"));
            ADD_FAILURE() << "a text amount was read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromStdString(e.what()),
                      QStringLiteral("Лист \"Ошибка\", строка 3, колонка 16: 'сто' не является числом"));
        }
    }
    bool ok = false;
    // Orders are matched by the last three digits, so 45123 counts as 123. Text that is not a
    // number gives an empty string and clears the flag.
    EXPECT_EQ(statements::registerNumber(QStringLiteral("45123"), &ok), QStringLiteral("123"));
    EXPECT_EQ(statements::registerNumber(QStringLiteral("12а"), &ok), QString());
    EXPECT_FALSE(ok);
}

// A line break in a register cell: inside a description it reads as a blank; inside the order number, the amount or
// the project the sheet is refused naming the row and the column.
TEST_F(RegisterSplit, LineBreaksInCells)
{
    // One field holds either outcome, as each case has exactly one. The letters and the messages
    // name the same columns: P is 16, U is 21, AB is 28 and AN is 40.
    struct Case {
        const char* cell;
        const char* value;   // "|" for the line break
        const char* outcome; // the description read, or the refusal
    } cases[] = {
        {"U2", "Абонент|1", "Абонент 1 / дог. 5"},
        {"V2", "дог.|5", "Абонент 1 / дог. 5"},
        {"AN2", "12|3", "Лист \"Реестр\", строка 2, колонка 40: перенос строки"},
        {"AN2", "123|", "Лист \"Реестр\", строка 2, колонка 40: перенос строки"}, // cut before trimmed: "23"
        {"P2", "600|,00", "Лист \"Реестр\", строка 2, колонка 16: перенос строки"},
        {"AB2", "П|1", "Лист \"Реестр\", строка 2, колонка 28: перенос строки"},
    };
    for (const Case& c : cases) {
        for (const char* lineBreak : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::string(c.cell) + ' ' + c.value + (lineBreak[0] == '\r' ? " CR LF" : " LF"));
            // The sheet is saved and opened again before reading, so the line break has to pass
            // through a real workbook file and not just through memory.
            sheet::Workbook book;
            sheet::Sheet& s = book.addSheet(QStringLiteral("Реестр"));
            for (const auto& [cell, value] : {std::pair<const char*, sheet::Value>{"A2", 1},
                                              {"AN2", "123"},
                                              {"P2", 600},
                                              {"AB2", "П1"},
                                              {"U2", "Абонент 1"},
                                              {"V2", "дог. 5"}})
                s.set(QString::fromLatin1(cell), value);
            // Set after the whole cells, so it replaces one of them. An amount that was the number
            // 600 becomes text with a break in it here.
            s.set(QString::fromLatin1(c.cell), QString::fromUtf8(c.value).replace(u'|', lineBreak));
            const QString path = QDir(home.path()).filePath(QStringLiteral("register.xlsx"));
            book.save(path);
            sheet::Workbook read = sheet::Workbook::open(path);
            try {
                const statements::RegisterList l =
                    statements::readRegister(read.sheet(QStringLiteral("Реестр")), QStringLiteral("123"), dialogs);
                // Guards the access to the first line below. A list without exactly one line is
                // reported, and the loop goes on with the next break.
                if (l.lines.size() != 1) {
                    ADD_FAILURE() << l.lines.size() << " lines of the order";
                    continue;
                }
                // A sheet that should be refused but is read fails here, because the description
                // is compared with the refusal text. The opposite mistake fails in the catch
                // branch, where the message is compared with a description.
                EXPECT_EQ(l.lines[0].description, QString::fromUtf8(c.outcome));
                EXPECT_EQ(l.lines[0].project, QStringLiteral("П1"));
                EXPECT_EQ(l.total, 600);
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(QString::fromStdString(e.what()), QString::fromUtf8(c.outcome));
            }
        }
    }
}

// Every text cell of a register broken at every place (LF, CR, CR LF, two of them, a blank or a tab beside it) and
// padded with blanks or a tab: the list reads as the whole register does, a description with a blank for the break
// (compared without its blanks and tabs), or the sheet is refused naming the broken cell's row and column. A blank
// after an order number never makes it another number.
TEST_F(RegisterSplit, EveryPlaceOfEveryCellBrokenReadsAsTheWholeRegisterOrIsRefusedNamingTheCell)
{
    struct Cell {
        int row, column;
        sheet::Value value;
    };
    // Rows 2 and 3 belong to order 123, written as 000123 and 45123, and row 4 to order 124, so it
    // must stay out of the list. Amounts come both as numbers and as text.
    const Cell cells[] = {
        {2, 1, "1"}, {2, 40, "000123"}, {2, 16, 600.0},    {2, 28, "П1"}, {2, 21, "Абонент 1"}, {2, 22, "дог. 5"},
        {3, 1, "2"}, {3, 40, "45123"},  {3, 16, "400,00"}, {3, 28, "П2"}, {3, 21, "Абонент 2"}, {3, 22, "дог. 6"},
        {4, 1, "3"}, {4, 40, "124"},    {4, 16, "10"},     {4, 28, "П3"}, {4, 21, "Прочие"},
    };
    // The list as read, descriptions without their blanks and tabs; or the refusal.
    const auto read = [&](const Cell* broken, const QString& value) {
        sheet::Workbook book;
        sheet::Sheet& s = book.sheet(1);
        s.rename(QStringLiteral("Реестр"));
        for (const Cell& c : cells)
            s.set(c.row, c.column, &c == broken ? sheet::Value(value) : c.value);
        try {
            const statements::RegisterList l = statements::readRegister(s, QStringLiteral("123"), dialogs);
            // The total and the count of unnumbered lines come first, so a damaged row number or
            // amount that silently drops or alters a line shows up as a difference.
            QStringList out{QString::number(l.total), QString::number(l.unnumbered)};
            for (const statements::RegisterLine& line : l.lines)
                out << QStringList{line.number, line.project, QString::number(line.amount),
                                   QString(line.description).remove(u' ').remove(u'\t')}
                           .join(u'|');
            return out.join(u'\n');
        } catch (const std::runtime_error& e) {
            return QString::fromStdString(e.what());
        }
    };
    // The result of the undamaged sheet is the yardstick for the rest, so the test stops here if
    // it is wrong: 600 + 400 = 1000, and both orders read as 123.
    const QString twin = read(nullptr, {});
    ASSERT_EQ(twin, QStringLiteral("1000\n0\n123|П1|600|Абонент1/дог.5\n123|П2|400|Абонент2/дог.6"));
    int tried = 0, twins = 0, refused = 0;
    QStringList wrong;
    for (const Cell& c : cells) {
        // A cell stored as a number has no text that could be broken; only the 600 of row 2 is
        // passed over by this.
        if (c.value.isNumber())
            continue;
        const QString value = c.value.toString();
        const QString refusal = QStringLiteral("Лист \"Реестр\", строка %1, колонка %2: ").arg(c.row).arg(c.column);
        // Sorts each damaged value into one of three outcomes. Only the beginning of a refusal is
        // compared, that is the sheet, row and column, so the reason may vary. At most ten wrong
        // results are kept for the message, while the printed number of wrong ones is worked out
        // from the counters and stays exact.
        const auto judge = [&](const QString& damaged) {
            const QString got = read(&c, damaged);
            ++tried;
            if (got == twin)
                ++twins;
            else if (got.startsWith(refusal))
                ++refused;
            else if (wrong.size() < 10)
                wrong << QStringLiteral("row %1, column %2 «%3»: %4").arg(c.row).arg(c.column).arg(damaged, got);
        };
        testsupport::damageValue(value, judge);
    }
    std::printf(
        "[ damaged  ] register: %d tried, %d read as the whole register, %d refused naming the cell, %d wrong\n", tried,
        twins, refused, tried - twins - refused);
    EXPECT_EQ(tried, twins + refused) << wrong.join(u'\n').toStdString();
}

// A line's amount is read in roubles and kopecks, as a number or as text: one with a part of a kopeck is refused
// naming its sheet, row and column, so no receipt of a part of a kopeck is made.
TEST_F(RegisterSplit, ALineWithAPartOfAKopeckIsRefused)
{
    // An empty refusal marks a case that has to be read. Each amount is given as a number and as
    // text, except 0.001, which would vanish if it were rounded to kopecks.
    struct Case {
        QVariant second; // the second line's amount cell; the first holds 600
        const char* refusal;
    } cases[] = {
        {400.01, ""},
        {QStringLiteral("400,01"), ""},
        {400.005, "Лист \"Реестр\", строка 3, колонка 16: Сумма 400,005 указана с долями копейки. Укажите не более "
                  "двух знаков после запятой"},
        {QStringLiteral("400,005"), "Лист \"Реестр\", строка 3, колонка 16: Сумма 400,005 указана с долями копейки. "
                                    "Укажите не более двух знаков после запятой"},
        {0.001, "Лист \"Реестр\", строка 3, колонка 16: Сумма 0,001 указана с долями копейки. Укажите не более "
                "двух знаков после запятой"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second.toString().toStdString());
        sheet::Workbook book;
        sheet::Sheet& list = book.sheet(1);
        list.rename(QStringLiteral("Реестр"));
        // Sheet rows 2 and 3 take entries 0 and 1, so the amount under test always stands in row
        // 3, the row named in the refusals.
        const QVariant amounts[] = {600.0, c.second};
        for (int r = 2; r <= 3; ++r) {
            list.set(r, 1, QString::number(r - 1));
            list.set(r, 40, QStringLiteral("000123"));
            // Keeps the kind of the cell: a double is stored as a number and a string as text, as
            // the two may be read in different ways.
            if (amounts[r - 2].typeId() == QMetaType::Double)
                list.set(r, 16, amounts[r - 2].toDouble());
            else
                list.set(r, 16, amounts[r - 2].toString());
        }
        try {
            const statements::RegisterList l = statements::readRegister(list, QStringLiteral("123"), dialogs);
            // Reached only when the sheet was read, so a case that expects a refusal fails here.
            // The accepted amounts give 600 + 400,01 = 1000,01.
            EXPECT_STREQ(c.refusal, "");
            EXPECT_DOUBLE_EQ(l.total, 1000.01);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), QString::fromUtf8(c.refusal));
        }
    }
}

TEST_F(RegisterSplit, SplitsTheReceiptAndBooksEachLine)
{
    const statements::RegisterList l = read(QStringLiteral("register.xls"), QStringLiteral("Реестр"));
    // Writes the two lines to the table inrst in the local folder. The split takes the list
    // itself, and the other tests call it without this step.
    statements::writeRegisterList(ws.state.local_db_dir, l);
    EXPECT_EQ(testsupport::readBackRecords(QDir(ws.state.local_db_dir).filePath(QStringLiteral("inrst.dbf"))).size(),
              2);
    ASSERT_TRUE(statements::splitReceipt(ws.state, dialogs, receipt, cls, l));
    // The lines are taken off the original receipt: 1000 − 600 − 400 = 0. It stays in the table as
    // the first of three records and gets no article, since only the copies are classified.
    EXPECT_EQ(value(QStringLiteral("docp"), receipt, "SUMZ").toDouble(), 0);
    EXPECT_EQ(text(QStringLiteral("docp"), receipt, "NBAL"), QString());
    EXPECT_EQ(column(QStringLiteral("docp"), "SUMZ").size(), 3);
    for (qint64 rec : {receipt + 1, receipt + 2}) {
        // The invoice number is put before the receipt's own purpose, while the department is
        // carried over unchanged. Article and centre come from the given classification.
        EXPECT_EQ(text(QStringLiteral("docp"), rec, "GROUND"), QStringLiteral("N77 / Оплата по реестру"));
        EXPECT_EQ(text(QStringLiteral("docp"), rec, "NBAL"), QStringLiteral("10102"));
        EXPECT_EQ(text(QStringLiteral("docp"), rec, "ZFO"), QStringLiteral("14000100"));
        EXPECT_EQ(text(QStringLiteral("docp"), rec, "FIOZ"), QStringLiteral("Отдел"));
    }
    EXPECT_EQ(value(QStringLiteral("docp"), receipt + 2, "SUMZ").toDouble(), 400);
    EXPECT_EQ(text(QStringLiteral("docp"), receipt + 2, "PROEKT"), QStringLiteral("П2"));
    // The rows of the lines' projects were made in the quarter's receipts budget.
    dbf::Table budget = dbf::Table::open(db, QStringLiteral("bp20093"));
    QStringList made;
    // Only rows of the classified centre are gathered, in record order, which is also the order of
    // the register lines.
    for (budget.first(); !budget.eof(); budget.next())
        if (budget.field("ZFO").asString().trimmed() == u"14000100")
            made << budget.field("PROEKT").asString().trimmed() + u'=' +
                        QString::number(budget.field("S2TR").asDouble());
    EXPECT_EQ(made, (QStringList{"П1=600", "П2=400"}));
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(statements::kSplitDone));
}

// Two rows carrying the key of a line's copy: the copy books into the first, where "-" takes it back, and the clerk is
// told; the other line's row is made as ever.
TEST_F(RegisterSplit, ACopyOfAKeyTwoRowsCarryGoesIntoTheFirstAndIsTold)
{
    const statements::RegisterList l = read(QStringLiteral("register.xls"), QStringLiteral("Реестр"));
    // The row carries the full key of the first line's copy: quarter, article, centre, project and
    // activity kind. It starts at 5, so the booking shows as 5 + 600 = 605 and cannot be mistaken
    // for a newly made row.
    const Values twin = {{"t", 0},         {"KV", "3"},     {"TPB", "10102"}, {"ZFO", "14000100"},
                         {"PROEKT", "П1"}, {"VIDDT", "42"}, {"S2TR", 5.0}};
    const qint64 first = add(QStringLiteral("bp20093"), twin);
    const qint64 second = add(QStringLiteral("bp20093"), twin);
    // Reading the register has already shown a message about an unnumbered line; it is cleared so
    // that the exact list below holds only what the split says.
    dialogs.clearShown();
    ASSERT_TRUE(statements::splitReceipt(ws.state, dialogs, receipt, cls, l));
    EXPECT_EQ(value(QStringLiteral("bp20093"), first, "S2TR").toDouble(), 605);
    EXPECT_EQ(value(QStringLiteral("bp20093"), second, "S2TR").toDouble(), 5);
    // The warning comes once, for the article of the doubled key, and before the closing message.
    // It does not stop the split, which still returns true.
    EXPECT_EQ(dialogs.shown(), (QStringList{QStringLiteral(" ОШИБКА - СТАТЕЙ БОЛЬШЕ 1 10102"),
                                            QString::fromUtf16(statements::kSplitDone)}));
    dbf::Table budget = dbf::Table::open(db, QStringLiteral("bp20093"));
    QStringList made;
    for (budget.first(); !budget.eof(); budget.next())
        if (budget.field("PROEKT").asString().trimmed() == u"П2")
            made << budget.field("ZFO").asString().trimmed() + u'=' + QString::number(budget.field("S2TR").asDouble());
    EXPECT_EQ(made, QStringList{"14000100=400"});
}

TEST_F(RegisterSplit, PartOfTheAmountAndRefusals)
{
    // The sheet adds up to 600, which is 400,00 short of the receipt. The difference is only
    // worded here; splitReceipt itself accepts a smaller list, as the end of this test shows.
    const statements::RegisterList part = read(QStringLiteral("register.xlsx"), QStringLiteral("Часть"));
    EXPECT_EQ(statements::registerDifference(part.total, 1000),
              QStringLiteral("Ошибка выбора списка документов - сумма списка не равна сумме документа поступления. "
                             "Разница 400,00"));
    // Half a kopeck of difference counts as none and gives an empty text.
    EXPECT_EQ(statements::registerDifference(1000.005, 1000), QString());

    // An invoice number of blanks is treated as missing. The refused calls come before the one
    // that succeeds, so that the record count of 1 proves they added nothing.
    statements::SplitClass noInvoice = cls;
    noInvoice.invoice = QStringLiteral("  ");
    EXPECT_FALSE(statements::splitReceipt(ws.state, dialogs, receipt, noInvoice, part));
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(statements::kNoInvoice));
    const statements::RegisterList over = read(QStringLiteral("register.xlsx"), QStringLiteral("Больше"));
    EXPECT_FALSE(statements::splitReceipt(ws.state, dialogs, receipt, cls, over));
    EXPECT_EQ(dialogs.lastShown(), QString::fromUtf16(statements::kSplitOverReceipt));
    EXPECT_EQ(column(QStringLiteral("docp"), "SUMZ").size(), 1);

    // The unlisted part stays on the original receipt: 1000 − 600 = 400, with one copy beside it.
    ASSERT_TRUE(statements::splitReceipt(ws.state, dialogs, receipt, cls, part));
    EXPECT_EQ(value(QStringLiteral("docp"), receipt, "SUMZ").toDouble(), 400);
    EXPECT_EQ(column(QStringLiteral("docp"), "SUMZ").size(), 2);
}

// A receipt whose copies "-" could not take back is not split: without its quarter, or in dollars without a rate.
TEST_F(RegisterSplit, AReceiptItsCopiesCouldNotBeTakenBackFromIsNotSplit)
{
    const statements::RegisterList l = read(QStringLiteral("register.xls"), QStringLiteral("Реестр"));
    const struct {
        // Fields laid over an otherwise good receipt; a null value empties the field. The first
        // case removes the quarter, the second makes it a dollar receipt and removes the rate.
        Values receipt;
        const char* told;
    } cases[] = {
        {{{"KV", QVariant()}}, "Не указан квартал поступления (KV).Разбивка отменяется"},
        {{{"VALZ", "USD"}, {"KURS", QVariant()}}, "Сначала укажите курс валюты документа"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        // Each case gets a new receipt, so what one case empties does not carry over to the next.
        const qint64 rec = add(QStringLiteral("docp"), {{"D1", QDate(2009, 8, 5)}, {"NP", "123"}, {"SUMZ", 1000.0},
                                                        {"VALZ", "RUR"}, {"KURS", "1"}, {"KV", "3"},
                                                        {"NMPL", "ООО Абонент"}, {"FIOZ", "Отдел"}});
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docp"));
        t.go(rec);
        t.edit();
        for (const auto& [field, value] : c.receipt)
            t.field(field).set(value);
        t.post();
        // The raw records of both tables are taken after the change and before the split.
        // Comparing them again afterwards shows that a refusal writes neither a copy nor a budget
        // row, nor alters the receipt.
        const QByteArray before = records(QStringLiteral("docp")) + records(QStringLiteral("bp20093"));
        EXPECT_FALSE(statements::splitReceipt(ws.state, dialogs, rec, cls, l));
        EXPECT_EQ(dialogs.lastShown(), QString::fromUtf8(c.told));
        EXPECT_EQ(records(QStringLiteral("docp")) + records(QStringLiteral("bp20093")), before);
    }
}

TEST_F(RegisterSplit, AFailurePartWayUndoesTheSplit)
{
    const statements::RegisterList l = read(QStringLiteral("register.xls"), QStringLiteral("Реестр"));
    // With the budget table gone the lines cannot be booked, so the split throws a table error and
    // does not return false. The receipt must then be back at 1000 with no copy left beside it.
    dbf::Table::remove(db, QStringLiteral("bp20093"));
    EXPECT_THROW(statements::splitReceipt(ws.state, dialogs, receipt, cls, l), dbf::Error);
    EXPECT_EQ(value(QStringLiteral("docp"), receipt, "SUMZ").toDouble(), 1000);
    EXPECT_EQ(column(QStringLiteral("docp"), "SUMZ").size(), 1);
}

} // namespace
