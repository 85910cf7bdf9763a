// Correction texts and ПЕЛС notices of corrected archived documents: the lines column by column, the names, the
// file written byte for byte without overwriting, and the notice read back by an outside reader.
#include "../tables/dbf_read.h"
#include "platform/dbf/table.h"
#include "platform/files/error.h"
#include "platform/message_error.h"
#include "platform/text/codepage.h"
#include "requests/report_values.h"
#include "statements/correction_files.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/exchange_layouts.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>
#include <QVariant>
#include <gtest/gtest.h>

using namespace statements;

namespace {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// Checks how a correction of an archived document is turned into a two-line text or a ПЕЛС notice,
// using real tables in a temporary home. The usual path is to store a record, take a snapshot,
// change the record, then build one line that reverses the old state and one that shows the new.
// The snapshot has to come before the change, because the reversal takes its old values from it.
// The lines then go to a writer, which picks a free name from the given moment and returns where
// the file went. Column, name and currency rules are also checked without writing files.
class CorrectionFiles : public ::testing::Test {
protected:
    CorrectionFiles() : db(QDir(home.path()).filePath(QStringLiteral("db"))), exchange(home.path() + "/exch")
    {
        QDir().mkpath(db);
        // Payments and receipts live in separate tables with different layouts; etpels is needed
        // by the notice writer, which throws once that table is gone.
        tables::createTable(db, QStringLiteral("doc2303"), tables::paydocRecord);
        tables::createTable(db, QStringLiteral("docp2303"), tables::receiptRecord);
        tables::createTable(db, QStringLiteral("etpels"), tables::pelsExchangeRecord);
    }

    dbf::Table record(const QString& table, Values values)
    {
        dbf::Table t = dbf::Table::open(db, table);
        t.append();
        for (const auto& [f, v] : values)
            t.field(f).set(v);
        t.post();
        // The handle is returned still standing on the new record, so callers can go straight to
        // current() or change() without looking the record up.
        return t;
    }
    // Edits whichever record the handle stands on, so a test can alter a document after its
    // snapshot was taken.
    static void change(dbf::Table& t, Values values)
    {
        t.edit();
        for (const auto& [f, v] : values)
            t.field(f).set(v);
        t.post();
    }
    // Values is an initializer_list, a view of the caller's braces that lives just as long as the
    // call, so it must be used up here and not stored.
    dbf::Table payment(Values more = {})
    {
        dbf::Table t = record(QStringLiteral("doc2303"), {{"ID", "501"},
                                                          {"ZFO", "14010000"},
                                                          {"NBAL", "20101000000000000"},
                                                          {"PROEKT", "P1"},
                                                          {"VIDDT", "01"},
                                                          {"SEMN", 77001.0},
                                                          {"SEMP", 3},
                                                          {"ZR1", "A"},
                                                          {"NOMDOG", "D-5"},
                                                          {"NMPOL", "ООО Тест"},
                                                          {"INNPOL", "7701000001"},
                                                          {"KPPL", "770101001"},
                                                          {"KNNOMER", "K1"},
                                                          {"OSN", "ОПЛАТА\r\nПО СЧЕТУ"},
                                                          {"NP", "15"},
                                                          {"D3", QDate(2023, 3, 3)},
                                                          {"SUM", 1000.5},
                                                          {"KURSO", "1"},
                                                          {"VAL", "RUR"},
                                                          {"SUMZ", 1000.5},
                                                          {"VALZ", "RUR"},
                                                          {"TBUD", 1},
                                                          {"TPOPL", "П"},
                                                          {"D4", QDate(2023, 3, 2)},
                                                          {"GROUND", "Счет 5"},
                                                          {"SNDS", 166.75},
                                                          {"ZARB", "~12345"},
                                                          {"ACCPL", "40702810900000000001"},
                                                          {"KBK", "18210102010011000110"},
                                                          {"OKATO", "45000000"},
                                                          {"KPPP", "770201001"},
                                                          {"SROKZ", "10.03.2023"},
                                                          {"ZR3", "Z-9"},
                                                          {"DOGFIN", "C-1"},
                                                          {"D1", QDate(2023, 2, 20)},
                                                          {"NMBAL", "Услуги"}});
        // Applied after the defaults, so a test states just the fields that matter to it and they
        // win over the full payment above.
        change(t, more);
        return t;
    }

    // Must stay declared before db and exchange: members are initialised in declaration order, and
    // both paths are built from home.path().
    testsupport::TempHome home;
    QString db, exchange;
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A file that can't be opened gives empty bytes, so a missing file fails the comparisons below
    // instead of ending the test program.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Appears in file names as 230320_140509, or run together as 230320140509 in notices.
const QDateTime kMoment(QDate(2023, 3, 20), QTime(14, 5, 9));

TEST_F(CorrectionFiles, PaymentChangeTextIsWrittenByteForByteWithItsReversalLine)
{
    dbf::Table doc = payment();
    // Keeps the state of document 501; the next statement overwrites the same record, after which
    // the old values exist nowhere else.
    const CorrectionSnapshot before = takeSnapshot(doc.current(), true);
    change(doc, {{"ID", "502"},
                 {"NBAL", "20102000000000000"},
                 {"ZFO", "14020000"},
                 {"ZR1", "B"},
                 {"NP", "16"},
                 {"D3", QDate(2023, 3, 31)}});

    // The reversal starts as a full line of the changed record; makeReversalLine then puts the
    // snapshot's ID, centre, article, number and date back and sets both payment amounts to 0.
    // Fields that did not change are right already.
    QStringList reversal = paymentCorrectionColumns(doc.current(), false);
    makeReversalLine(reversal, before);
    const QStringList changed = paymentCorrectionColumns(doc.current(), false);
    // The name is passed as a function of the moment, not as finished text, so that the writer can
    // ask for another name when the first is taken.
    const WrittenFile w = writeCorrectionText(
        exchange,
        [&](const QDateTime& m) { return correctionNames(true, before.semn + u'_' + before.semp, m, QString()); },
        kMoment, correctionHeader(true, false), {reversal, changed});

    EXPECT_EQ(w.path, exchange + "/kor_r_77001_3_230320_140509.txt");
    // Shared by both lines because the change leaves the payee and purpose alone. The line break
    // inside OSN becomes one space; left in, it would split the row.
    const QString tail = "ООО Тест\t7701000001\t770101001\tK1\tОПЛАТА ПО СЧЕТУ\t";
    // The values are reshaped on the way: the article gains a leading zero, position 3 becomes 03,
    // and ~12345 becomes 00012345. The payment amount is written 1000,5 but the request total
    // 1000,50, and the latter stays in the reversal line too.
    const QString expected =
        "ID\tЦФО\tСтатья\tПРОЕКТ\tВИД ДЕЯТЕЛЬНОСТИ\tЗаявка ZUZ\tПозиция ZUZ\tПодпозиция\tДоговор\tПолучатель\tИнн "
        "пол\tКпп пол\tУсловный получатель\tНазначение\tНомер п.п\tДата оплаты\tСумма в руб\tСумма в вал\tВалюта "
        "оплаты\tСумма заявки\tВалюта заявки\tПриход/Расход\tТип финансирования\tТип оплаты\tДата п.п.\tОснование\t"
        "Сум.НДС\tКод контрагента\r\n"
        "501\t14010000\t020101000000000000\tP1\t01\t77001\t03\tA\tD-5\t" +
        tail +
        "15\t03.03.2023\t0\t0\tRUR\t1000,50\tRUR\t1\t1\tП\t02.03.2023\tСчет 5\t166,75\t00012345\r\n"
        "502\t14020000\t020102000000000000\tP1\t01\t77001\t03\tB\tD-5\t" +
        tail + "16\t31.03.2023\t1000,5\t1000,5\tRUR\t1000,50\tRUR\t1\t1\tП\t02.03.2023\tСчет 5\t166,75\t00012345\r\n";
    EXPECT_EQ(fileBytes(w.path), text::encode(expected));
    EXPECT_EQ(fileBytes(w.archivePath), text::encode(expected));
    EXPECT_EQ(w.archivePath, exchange + "/arh/kor_r_77001_3_230320_140509.txt");
}

TEST_F(CorrectionFiles, AccountingColumnsFollowTheTaxFields)
{
    struct Case {
        const char* p101;
        const char* kbk;
        QStringList tail; // columns 29 to 33
    };
    // An empty P101 is written as 0, with KBK and OKATO passed through. The second case, with 01
    // and SVV, leaves both of those columns blank; the accounts and KPPP are the same in each.
    const Case cases[] = {
        {"", "18210102010011000110", {"40702810900000000001", "0", "18210102010011000110", "45000000", "770201001"}},
        {"01", "SVV", {"40702810900000000001", "01", "", "", "770201001"}},
    };
    for (const Case& c : cases) {
        dbf::Table doc = payment({{"P101", c.p101}, {"KBK", c.kbk}});
        const QStringList cols = paymentCorrectionColumns(doc.current(), true);
        ASSERT_EQ(cols.size(), 33);
        // mid counts from zero, so 28 is column 29, the first one added to the 28 of the plain
        // payment text.
        EXPECT_EQ(cols.mid(28), c.tail) << c.kbk;
    }
    EXPECT_EQ(correctionHeader(true, true).size(), 33);
    EXPECT_EQ(correctionHeader(false, true).size(), 33);
    // The plain receipt text is shorter than the payment one, 22 columns against 28, yet both
    // reach 33 with the accounting columns, so the number added differs: 11 and 5.
    EXPECT_EQ(correctionHeader(false, false).size(), 22);
}

TEST_F(CorrectionFiles, RequestTotalAndRoublesOfACurrencyPayment)
{
    dbf::Table doc = payment({{"VAL", "USD"},
                              {"VALZ", "USD"},
                              {"SUM", 100.0},
                              {"KURSO", "31,5"},
                              {"TPOPL", "Ф"},
                              {"SUMZ", 300.0},
                              {"SUM0", -120.0}});
    const QStringList cols = paymentCorrectionColumns(doc.current(), false);
    // Roubles are the currency sum times the rate, 100.0 · 31,5 = 3150, with the rate read from
    // text with a decimal comma.
    EXPECT_EQ(cols[16], "3150");
    // The request total here comes from SUM0 with its minus dropped, 120,00, and not from the
    // 300.0 in SUMZ.
    EXPECT_EQ(cols[19], "120,00");

    change(doc, {{"KURSO", "abc"}});
    // A rate that is not a number stops the line with an error, so no rouble amount is made up for
    // it.
    EXPECT_THROW(paymentCorrectionColumns(doc.current(), false), requests::ReportError);
}

TEST_F(CorrectionFiles, ReceiptLinesAndTheirReversal)
{
    dbf::Table r = record(QStringLiteral("docp2303"), {{"ID", "700"},
                                                       {"ZFO", "Z1"},
                                                       {"NBAL", "40101000000000000"},
                                                       {"NMPL", "АО Плательщик"},
                                                       {"INNPL", "7702000002"},
                                                       {"GROUND", " Аванс\r\nпо договору "},
                                                       {"NP", "9"},
                                                       {"D1", QDate(2023, 3, 14)},
                                                       {"D2", QDate(2023, 3, 13)},
                                                       {"SUMZ", 200.0},
                                                       {"VALZ", "USD"},
                                                       {"KURS", "80,5"},
                                                       {"ACCPOL", "40702810000000000002"},
                                                       {"TO", 2}});
    // The false marks a receipt; the snapshot is taken before the article and account are changed
    // below.
    const CorrectionSnapshot before = takeSnapshot(r.current(), false);
    change(r, {{"NBAL", "20101000000000000"}, {"ACCPOL", "40702810000000000003"}});

    QStringList rev = receiptCorrectionColumns(r.current(), true);
    makeReversalLine(rev, before);
    const QStringList now = receiptCorrectionColumns(r.current(), true);
    EXPECT_EQ(now.mid(0, 3), QStringList({"700", "Z1", "020101000000000000"}));
    // GROUND loses its outer spaces and its line break becomes a space; the same cleaned text
    // appears again further on, at index 25.
    EXPECT_EQ(now[13], "Аванс по договору");
    // 200 USD at 80,5 gives the 16100 roubles at index 16, while the currency amount stays 200.
    EXPECT_EQ(now.mid(15, 7), QStringList({"14.03.2023", "16100", "200", "USD", "200", "USD", "0"}));
    EXPECT_EQ(now.mid(22), QStringList({"", "", "13.03.2023", "Аванс по договору", "", "", "40702810000000000003", "0",
                                        "", "", ""}));
    EXPECT_EQ(rev[2], "040101000000000000");
    // A receipt's reversal also zeroes the request sum at index 19, which a payment's reversal
    // leaves standing; the currency stays.
    EXPECT_EQ(rev.mid(16, 4), QStringList({"0", "0", "USD", "0"}));
    // The account sits among the accounting columns and has to be restored as well: the reversal
    // shows the one ending in 2, the new line the one ending in 3.
    EXPECT_EQ(rev[28], "40702810000000000002");
    EXPECT_EQ(receiptCorrectionColumns(r.current(), false).size(), 22);
}

TEST(CorrectionNamesTest, NamesOfEachKind)
{
    EXPECT_EQ(correctionNames(true, "77001_3", kMoment, "").name, "\\kor_r_77001_3_230320_140509.txt");
    // The extra part is trimmed, and its slash becomes an underscore, since a slash would
    // otherwise be read as a folder: " 12/4 " ends up as _12_4 after the time.
    EXPECT_EQ(correctionNames(false, "700", kMoment, " 12/4 ").archiveName, "\\arh\\kor_p_700_230320_140509_12_4.txt");
    const CorrectionNames sim = sectionFourNames(false, QDate(2023, 3, 14), kMoment, "");
    // The one document date fills both ends of the period, 230314-230314, ahead of the moment of
    // writing. The archive copy starts with sim, not expsim.
    EXPECT_EQ(sim.name, "\\expsim_p_230314-230314_230320_140509.txt");
    EXPECT_EQ(sim.archiveName, "\\arh\\sim_p_230314-230314_230320_140509.txt");
    EXPECT_EQ(sectionFourNames(true, QDate(2023, 3, 3), kMoment, "5").name,
              "\\expsim_r_230303-230303_230320_140509_5.txt");
    // Unlike the extra part, a slash in the main key is not replaced but refused; a folder setting
    // of nothing but blanks is refused as well, with a message error.
    EXPECT_THROW(correctionNames(true, "1/2", kMoment, ""), files::Error);
    EXPECT_THROW(correctionFolder("  ", true), platform::MessageError);
}

TEST_F(CorrectionFiles, AnExistingFileIsNeverOverwritten)
{
    const auto names = [](const QDateTime& m) { return correctionNames(false, "700", m, ""); };
    QDir().mkpath(exchange + "/arh");
    // Just the archive name of this second is taken; the name in the exchange folder itself is
    // free.
    QFile taken(exchange + "/arh/kor_p_700_230320_140509.txt");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("old");
    taken.close();

    const WrittenFile w = writeCorrectionText(exchange, names, kMoment, {"ID"}, {{"1"}});
    // Both files move on to 140510 together, so the exchange file and its archive copy keep the
    // same time in their names.
    EXPECT_EQ(w.path, exchange + "/kor_p_700_230320_140510.txt");
    EXPECT_EQ(fileBytes(exchange + "/arh/kor_p_700_230320_140509.txt"), "old");
    EXPECT_EQ(fileBytes(w.archivePath), "ID\r\n1\r\n");
}

TEST_F(CorrectionFiles, PelsNoticeHoldsTheReversalAndTheDocument)
{
    dbf::Table doc = payment({{"VALZ", "rur"}, {"NMPOL", "ООО Очень длинное название получателя"}});
    const CorrectionSnapshot before = takeSnapshot(doc.current(), true);
    change(doc, {{"NBAL", "20102000000000000"}, {"NMPOL", "ИП Новый"}, {"NP", "16"}, {"D3", QDate(2023, 3, 30)}});

    // The order of the list is the order of the rows: the reversal comes first and the corrected
    // document second.
    const QString path =
        writePelsNotice(db, exchange, kMoment, {pelsReversal(doc.current(), before), pelsRecord(doc.current())});
    EXPECT_EQ(path, exchange + "/out/out_230320140509.dbf");
    const QList<QJsonObject> rows = testsupport::readBackRecords(path);
    ASSERT_EQ(rows.size(), 2);
    const auto field = [&](int row, const char* f) { return rows[row].value(QString::fromLatin1(f)).toVariant(); };
    // The payee is cut to 20 characters, and the reversal carries the old name, not ИП Новый.
    EXPECT_EQ(field(0, "CONTRAG").toString(), "ООО Очень длинное на");
    EXPECT_EQ(field(1, "CONTRAG").toString(), "ИП Новый");
    // A notice reverses by sign, -1000.5 against 1000.5, so its two rows add up to zero; the text
    // file writes 0 in the reversal instead.
    EXPECT_EQ(field(0, "PAY_SUM").toDouble(), -1000.5);
    EXPECT_EQ(field(1, "PAY_SUM").toDouble(), 1000.5);
    EXPECT_EQ(field(0, "DPN_CODE").toString(), "20101000000000000");
    EXPECT_EQ(field(1, "DPN_CODE").toString(), "20102000000000000");
    EXPECT_EQ(field(0, "PAY_NUMB").toString(), "15");
    EXPECT_EQ(field(0, "DOC_DATE").toString(), "2023-03-03");
    EXPECT_EQ(field(1, "DOC_DATE").toString(), "2023-03-30");
    // These fields were not touched by the change and must agree in both rows. The lower-case rur
    // still gives РУБ, and PAY_DATE is the text 10.03.2023 from SROKZ turned into a date.
    for (int i : {0, 1}) {
        EXPECT_EQ(field(i, "IS_EDIT").toString(), "KK");
        EXPECT_EQ(field(i, "REQ_CURR").toString(), "РУБ");
        EXPECT_EQ(field(i, "PAY_DATE").toString(), "2023-03-10");
        EXPECT_EQ(field(i, "REQ_CODE").toString(), "Z-9");
        EXPECT_EQ(field(i, "R_CODE").toString(), "");
    }
    // After a successful write, no file under the partial_ name may be left beside the finished
    // notice.
    EXPECT_FALSE(QFile::exists(exchange + "/out/partial_out_230320140509.dbf"));

    // A second notice of the same second takes the next one.
    EXPECT_EQ(writePelsNotice(db, exchange, kMoment, {pelsRecord(doc.current())}),
              exchange + "/out/out_230320140510.dbf");
    // With etpels gone the notice can't be made; the folder must still hold just the two earlier
    // files, so a failed attempt leaves nothing behind.
    dbf::Table::remove(db, "etpels");
    EXPECT_ANY_THROW(writePelsNotice(db, exchange, kMoment, {}));
    EXPECT_EQ(QDir(exchange + "/out").entryList(QDir::Files).size(), 2);
}

TEST(PelsCurrencyTest, OnlyRoublesAreNamed)
{
    // Letter case and outer spaces do not matter for RUR; another currency, or none, gives an
    // empty text and no error.
    const std::pair<const char*, const char*> cases[] = {
        {"RUR", "РУБ"}, {"rur", "РУБ"}, {" Rur ", "РУБ"}, {"USD", ""}, {"", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(pelsCurrency(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
