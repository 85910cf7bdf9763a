// The ВИРС correction of an archived payment: the refusals, the correction file byte for byte (whole change and
// split), which marks get a file, a failed write (a full disk too) that leaves the archive as it was, a split stopped
// between its two writes (and its log line with it), and a change made from a stale view.
#include "planning/virs_correction.h"
#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/text/codepage.h"
#include "support/crash_points.h"
#include "support/played_disk.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using planning::VirsChoice;

// virsRefusal returns the text of the first rule broken, or an empty text when the change is
// allowed. The paid sum is 1000.5 in each case, so 1000,51 is one kopeck too much while 1000,50 is
// the highest amount accepted.
TEST(VirsRefusals, InTheDialogsOrder)
{
    const VirsChoice ok{"X20202", "Ремонт", "0102000000", "42", "1302"};
    // An article starting with 4 is refused on either side: as the new choice, as here, or as the
    // article the document already has.
    const VirsChoice four{"40101", "", "0102000000", "42", "1302"};
    // The order of the rules shows in 1000,509: it is above the paid sum, yet the answer is about
    // the fraction of a kopeck. Trailing zeros are no fraction, so 400,010 passes while 400,005
    // does not.
    struct Case {
        bool chosen;
        VirsChoice choice;
        const char* docArticle;
        const char* amount;
        const char* refusal; // empty: allowed
    } cases[] = {
        {false, ok, "X10101", "100", "Укажите новые параметры БДДС"},
        {true, ok, "40101", "100", "Запрещено изменять документ со статьей БДДС 4*. Используйте операцию ЗАМЕНА"},
        {true, four, "X10101", "100", "Запрещено изменять документ со статьей БДДС 4*. Используйте операцию ЗАМЕНА"},
        {true, ok, "X10101", " ", "Укажите новую сумму"},
        {true, ok, "X10101", "сто", "Сумма указана неверно: сто"},
        {true, ok, "X10101", "0", "Новая сумма должна быть больше нуля"},
        {true, ok, "X10101", "-5", "Новая сумма должна быть больше нуля"},
        {true, ok, "X10101", "1000,51", "Новая сумма не может быть больше суммы оплаты"},
        {true, ok, "X10101", "1000,509",
         "Сумма 1000,509 указана с долями копейки. Укажите не более двух знаков после запятой"},
        {true, ok, "X10101", "400,005",
         "Сумма 400,005 указана с долями копейки. Укажите не более двух знаков после запятой"},
        {true, ok, "X10101", "0,005",
         "Сумма 0,005 указана с долями копейки. Укажите не более двух знаков после запятой"},
        {true, ok, "X10101", "1000,50", ""},
        {true, ok, "X10101", "400,010", ""},
        {true, ok, "X10101", "0,01", ""},
    };
    for (const Case& c : cases) {
        double amount = -1;
        EXPECT_EQ(planning::virsRefusal(c.choice, c.chosen, QString::fromUtf8(c.docArticle),
                                        QString::fromUtf8(c.amount), 1000.5, &amount),
                  QString::fromUtf8(c.refusal))
            << c.amount;
    }
    // A leading tilde is replaced by three zeros, and a code without one passes unchanged. The
    // result is cut to 80 characters: a tilde and 100 digits would otherwise give 103.
    EXPECT_EQ(planning::virsContractorCode(QStringLiteral("~ABC")), u"000ABC");
    EXPECT_EQ(planning::virsContractorCode(QStringLiteral("K0001877")), u"K0001877");
    EXPECT_EQ(planning::virsContractorCode(u'~' + QString(100, u'7')).size(), 80);
}

struct VirsArchive : ::testing::Test {
    // Declared before db and exchange, whose initial values are paths inside it; members are
    // initialised in the order of declaration.
    testsupport::TempHome home;
    QString db = home.file(QStringLiteral("db"));
    QString exchange = home.file(QStringLiteral("obmen"));
    // Fixed, because the name of the correction file is made from it: this moment gives
    // 261214_102030.
    const QDateTime moment{QDate(2026, 12, 14), QTime(10, 20, 30)};
    const VirsChoice choice{"X20202", "Ремонт сетей", "0102000000", "42", "1302"};

    // The work is in build() so that the crash test can also make the same starting state again
    // before each of its runs.
    VirsArchive() { build(); }

    // The settings record and the archive with its one ВИРС payment, made anew; no operation log yet.
    void build()
    {
        QDir().mkpath(db);
        QDir().mkpath(exchange);
        // Logs left by an earlier run have to go, or logged() would count their lines together
        // with those of the current run.
        for (const QString& log : QDir(db).entryList({QStringLiteral("lg*.dbf")}, QDir::Files))
            QFile::remove(QDir(db).filePath(log));
        tables::createTable(db, QStringLiteral("DATA"), tables::settingsRecord);
        dbf::Table data = dbf::Table::open(db, QStringLiteral("DATA"));
        data.append();
        // The tests count on this starting value: the new identifiers they expect after it are 1
        // and 2.
        data.field("R2").set(QStringLiteral("0"));
        data.post();
        tables::createTable(db, QStringLiteral("doc2612"), tables::paydocRecord);
        dbf::Table t = dbf::Table::open(db, QStringLiteral("doc2612"));
        t.append();
        // Several values are picked for what the file makes of them: SEMP 3 is written as 03, ~ABC
        // as 000ABC, and the line break and trailing space in OSN disappear, since a break inside
        // a field would split the line of the file.
        const std::pair<const char*, QVariant> values[] = {
            {"ID", "15"},
            {"SUM", 1000.5},
            {"SUMZ", 1000.5},
            {"VAL", "RUR"},
            {"VALZ", "RUR"},
            {"KURSO", "1"},
            {"KURSZ", "1"},
            {"NBAL", "X10101"},
            {"NMBAL", "Материалы"},
            {"PROEKT", "0101100000"},
            {"VIDDT", "05"},
            {"ZFO", "1301"},
            {"SEMN", 50211.0},
            {"SEMP", 3},
            {"ZR1", "1"},
            {"NOMDOG", "Д-1"},
            {"KNNOMER", "K1"},
            {"ZARB", "~ABC"},
            {"NMPOL", "ООО Ромашка"},
            {"INNPOL", "7701234567"},
            {"KPPL", "770101001"},
            {"OSN", "Оплата\r\nпо счету "},
            {"GROUND", "Осн"},
            {"NP", "12"},
            {"D3", QDate(2026, 12, 1)},
            {"D4", QDate(2026, 11, 30)},
            {"TBUD", 1},
            {"TPOPL", "Т"},
            {"SNDS", 152.62},
            {"TIPP", 1},
        };
        for (const auto& [f, v] : values)
            t.field(QString::fromLatin1(f)).set(v);
        t.post();
    }

    // Describes the payment as a user has it on screen: record 1, identifier 15, sum 1000.5. After
    // a successful change record 1 carries another identifier, so the same target is then out of
    // date.
    planning::VirsTarget target() const
    {
        return {db, db, QStringLiteral("doc2612"), 1, QStringLiteral("15"), 1000.5, QStringLiteral("Петрова А.А.")};
    }
    planning::VirsFileSettings settings(bool central = false) const { return {central, exchange, QString()}; }

    // The log lines of the change.
    int logged() const
    {
        int n = 0;
        // The log tables are found by pattern, so the count is simply 0 while no log exists.
        for (const QString& name : QDir(db).entryList({QStringLiteral("lg*.dbf")}, QDir::Files)) {
            dbf::Table t = dbf::Table::open(db, name);
            for (t.first(); !t.eof(); t.next())
                n += t.field("op").asString().trimmed() == u"Кор.(разд.)платежа вирс";
        }
        return n;
    }

    // The marker text keeps an absent file from comparing equal to an empty one.
    QByteArray bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The table is opened anew for each call, so the value comes from the stored archive and not
    // from a cursor left open. Numbers come back with a decimal comma, as in 600,5.
    QString field(qint64 rec, const char* name) const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("doc2612"));
        t.go(rec);
        return t.field(name).asString();
    }

    void setTipp(int tipp) const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("doc2612"));
        t.go(1);
        t.edit();
        t.field("TIPP").set(tipp);
        t.post();
    }

    // Builds the expected bytes: each line goes through the program's own text encoding and ends
    // in CR LF, the last one included.
    static QByteArray file(const QStringList& lines)
    {
        QByteArray out;
        for (const QString& l : lines)
            out += text::encode(l) + "\r\n";
        return out;
    }
};

// The data lines give their 28 values in exactly this order, separated by tabs. A blank value
// still needs its tab, or the later columns would shift to the left.
const QString kHeader = QStringLiteral(
    "ID\tЦФО\tСтатья\tПРОЕКТ\tВИД ДЕЯТЕЛЬНОСТИ\tЗаявка ZUZ\tПозиция ZUZ\tПодпозиция\tДоговор\tПолучатель\tИнн пол\t"
    "Кпп пол\tУсловный получатель\tНазначение\tНомер п.п\tДата оплаты\tСумма в руб\tСумма в вал\tВалюта оплаты\t"
    "Сумма заявки\tВалюта заявки\tПриход/Расход\tТип финансирования\tТип оплаты\tДата п.п.\tОснование\tСум.НДС\t"
    "Код контрагента");

// An amount equal to the paid sum changes the record in place and makes no second one. The payment
// gets a new identifier and the new attributes and loses its tie to the request.
TEST_F(VirsArchive, WholeChangeDetachesAndWritesTheFile)
{
    const planning::VirsResult r = planning::changeVirsDocument(target(), choice, 1000.5, settings(), moment);
    EXPECT_FALSE(r.split);
    EXPECT_EQ(r.newId, u"1");
    // The name is built from SEMN, SEMP and the moment. SEMP stands here without the leading zero
    // that it gets in the file's column.
    const QString name = QStringLiteral("kor_r_50211_3_261214_102030.txt");
    // The first data line sets both paid sums of the old identifier 15 to zero, and the second
    // brings the payment back under identifier 1 with the request columns empty. The number
    // formats are part of the check: 1000,5 for the paid sums, 1000,50 for the request sum.
    const QByteArray expected = file({
        kHeader,
        QStringLiteral(
            "15\t1301\t0X10101\t0101100000\t05\t50211\t03\t1\tД-1\tООО Ромашка\t7701234567\t770101001\tK1\t"
            "Оплата по счету\t12\t01.12.2026\t0\t0\tRUR\t1000,50\tRUR\t1\t1\tТ\t30.11.2026\tОсн\t152,62\t000ABC"),
        QStringLiteral("1\t1302\t0X20202\t0102000000\t42\t\t\t\t\tООО Ромашка\t7701234567\t770101001\t\t"
                       "Оплата по счету\t12\t01.12.2026\t1000,5\t1000,5\tRUR\t1000,50\tRUR\t1\t1\tТ\t30.11.2026\tОсн\t"
                       "152,62\t"),
    });
    EXPECT_EQ(bytes(exchange + u'/' + name), expected);
    // The same bytes are also kept in the arh subfolder, which build() does not make.
    EXPECT_EQ(bytes(exchange + QStringLiteral("/arh/") + name), expected);
    EXPECT_EQ(field(1, "ID"), u"1");
    EXPECT_EQ(field(1, "NBAL"), u"X20202");
    EXPECT_EQ(field(1, "NMBAL"), u"Ремонт сетей");
    // These are the fields whose columns are empty in the second data line above.
    for (const char* f : {"SEMN", "SEMP", "ZARB", "ZR1", "KNNOMER", "NOMDOG"})
        EXPECT_EQ(field(1, f), QString()) << f;
}

// 400 out of 1000.5 leaves 600.5. The existing record keeps the remainder and its old attributes,
// while a new record takes the 400 with the chosen ones. Both get new identifiers, the part first
// (1) and then the remainder (2).
TEST_F(VirsArchive, SplitMakesAPartWithTheNewAttributes)
{
    const planning::VirsResult r = planning::changeVirsDocument(target(), choice, 400, settings(), moment);
    EXPECT_TRUE(r.split);
    EXPECT_EQ(r.partId, u"1");
    EXPECT_EQ(r.newId, u"2");
    // Three data lines: identifier 15 set to zero, the remainder of 600,5 under identifier 2 still
    // tied to the request, and the part of 400 under identifier 1 without that tie.
    const QByteArray expected = file({
        kHeader,
        QStringLiteral(
            "15\t1301\t0X10101\t0101100000\t05\t50211\t03\t1\tД-1\tООО Ромашка\t7701234567\t770101001\tK1\t"
            "Оплата по счету\t12\t01.12.2026\t0\t0\tRUR\t600,50\tRUR\t1\t1\tТ\t30.11.2026\tОсн\t152,62\t000ABC"),
        QStringLiteral("2\t1301\t0X10101\t0101100000\t05\t50211\t03\t1\tД-1\tООО Ромашка\t7701234567\t770101001\tK1\t"
                       "Оплата по счету\t12\t01.12.2026\t600,5\t600,5\tRUR\t600,50\tRUR\t1\t1\tТ\t30.11.2026\tОсн\t"
                       "152,62\t000ABC"),
        QStringLiteral("1\t1302\t0X20202\t0102000000\t42\t\t\t\t\tООО Ромашка\t7701234567\t770101001\t\t"
                       "Оплата по счету\t12\t01.12.2026\t400,00\t400\tRUR\t400,00\tRUR\t1\t1\tТ\t30.11.2026\tОсн\t"
                       "152,62\t"),
    });
    EXPECT_EQ(bytes(exchange + QStringLiteral("/kor_r_50211_3_261214_102030.txt")), expected);
    // Record 1 stays in its place with the smaller sum and keeps its article and request number;
    // only its identifier is new.
    EXPECT_EQ(field(1, "SUM"), u"600,5");
    EXPECT_EQ(field(1, "ID"), u"2");
    EXPECT_EQ(field(1, "NBAL"), u"X10101");
    EXPECT_EQ(field(1, "SEMN"), u"50211");
    EXPECT_EQ(field(2, "ID"), u"1");
    EXPECT_EQ(field(2, "SUMZ"), u"400");
    EXPECT_EQ(field(2, "SUM0"), u"0");
    EXPECT_EQ(field(2, "ZFO"), u"1302");
    EXPECT_EQ(field(2, "ZARB"), QString());
}

TEST_F(VirsArchive, FileOnlyForItsMarks)
{
    // Marks 1 and 6 want a file without the central setting, mark 5 only with it, and mark 0 not
    // even then.
    struct Case {
        int tipp;
        bool central, file;
    } cases[] = {{1, false, true}, {6, false, true}, {5, false, false}, {5, true, true}, {0, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(planning::virsFileWanted(c.tipp, c.central), c.file) << c.tipp << c.central;
    // With mark 5 and no central setting the archive is changed all the same; only the file is
    // left out.
    setTipp(5);
    const planning::VirsResult r = planning::changeVirsDocument(target(), choice, 1000.5, settings(false), moment);
    EXPECT_TRUE(r.file.isEmpty());
    EXPECT_TRUE(QDir(exchange).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(field(1, "ZFO"), u"1302");
    EXPECT_EQ(field(1, "SEMN"), QString());
}

TEST_F(VirsArchive, AFailedWriteLeavesTheArchiveAsItWas)
{
    const QByteArray before = bytes(db + QStringLiteral("/doc2612.dbf"));
    // The temporary file's place is taken by a folder: the file cannot be written.
    QDir().mkpath(exchange + QStringLiteral("/.kor_r_50211_3_261214_102030.txt.tmp"));
    // The whole table is compared byte by byte, so even a change in its header or an added record
    // would show.
    EXPECT_THROW(planning::changeVirsDocument(target(), choice, 400, settings(), moment), platform::MessageError);
    EXPECT_EQ(bytes(db + QStringLiteral("/doc2612.dbf")), before);
    // An existing file of the same second is never overwritten: the next free second is taken.
    QDir(exchange).rmdir(QStringLiteral(".kor_r_50211_3_261214_102030.txt.tmp"));
    // The refused change left the archive alone, so the same target still fits here and the split
    // can go through at the second attempt.
    QFile old(exchange + QStringLiteral("/kor_r_50211_3_261214_102030.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const planning::VirsResult r = planning::changeVirsDocument(target(), choice, 400, settings(), moment);
    // The second 30 is taken by the old file, so the name moves on to 31.
    EXPECT_TRUE(r.file.endsWith(u"kor_r_50211_3_261214_102031.txt"));
    EXPECT_EQ(bytes(exchange + QStringLiteral("/kor_r_50211_3_261214_102030.txt")), "old");
}

// A correction file the disk refuses, at its write or its sync: the change is refused naming the correction file
// and the cause, the archive and the exchange folder as they were.
TEST_F(VirsArchive, AFullDiskRefusesTheChangeNamingItsFile)
{
    const QByteArray before = bytes(db + QStringLiteral("/doc2612.dbf"));
    // Made in advance so that the folder is already in the listing and its creation cannot be
    // mistaken for something left behind.
    QDir().mkpath(exchange + QStringLiteral("/arh"));
    // Hidden entries are listed too, because the temporary file's name starts with a dot and would
    // otherwise be missed if it stayed.
    const QStringList files = QDir(exchange).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const int fromCall : {1, 2}) {
        SCOPED_TRACE(fromCall);
        // Lives for one pass of the loop, so each pass starts with a new played disk and its own
        // first failing call.
        const testsupport::PlayedDisk full(exchange, testsupport::DiskFault::Full, fromCall);
        try {
            planning::changeVirsDocument(target(), choice, 400, settings(), moment);
            ADD_FAILURE() << "changed";
        } catch (const platform::MessageError& e) {
            // The text names the final file, not the temporary one that was being written.
            EXPECT_EQ(e.message(), "Не удалось записать файл корректировки " + exchange +
                                       "/kor_r_50211_3_261214_102030.txt: на диске нет места");
        }
        EXPECT_EQ(bytes(db + QStringLiteral("/doc2612.dbf")), before);
        EXPECT_EQ(QDir(exchange).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
    }
}

// A split stopped at any of its writes and syncs is there whole or not at all for the next copy (the
// identifiers taken back with it); the change made again then splits the document once.
TEST_F(VirsArchive, AStoppedSplitIsWholeOrNotAtAll)
{
    // A global switch, so it is set back after the run; the tests that follow would otherwise work
    // with it off.
    dbf::detail::syncToDisk = false;
    // Gives each record as sum/identifier, in table order, so one comparison covers the number of
    // records, the sums and the identifiers.
    const auto live = [&] {
        QStringList out;
        dbf::Table t = dbf::Table::open(db, QStringLiteral("doc2612"));
        for (t.first(); !t.eof(); t.next())
            out << t.field("SUM").asString() + u'/' + t.field("ID").asString();
        return out;
    };
    const QStringList split{"600,5/2", "400/1"};
    // Each run rebuilds the archive, starts the split and is stopped at another point; the last
    // callback then looks at what is left. The number of points comes back for the check at the
    // end.
    const int points = testsupport::forEachCrashPoint(
        [&] { build(); },
        [&] { planning::changeVirsDocument(target(), choice, 400, settings(), moment); },
        [&](int k) {
            SCOPED_TRACE(k);
            const QStringList found = live();   // the next copy rolls back first
            EXPECT_TRUE(found == QStringList{"1000,5/15"} || found == split) << found.join(u' ').toStdString();
            EXPECT_EQ(logged(), found == split ? 1 : 0); // the log line with the change, or neither
            // After a rollback the record is again 1000,5/15, so the same target fits and the
            // change can be repeated. Where the split is already there, repeating it would be a
            // change from a stale view.
            if (found != split)
                planning::changeVirsDocument(target(), choice, 400, settings(), moment);
            EXPECT_EQ(live(), split);
            EXPECT_EQ(logged(), 1);
        });
    dbf::detail::syncToDisk = true;
    // Without a lower bound the test would also pass if the split were hardly ever stopped.
    EXPECT_GT(points, 10);
}

// A whole change leaves the sum at 1000.5, so the identifier, now 1 and no longer 15, is what
// tells that the target is out of date. The moment five seconds later keeps a taken file name from
// playing a part.
TEST_F(VirsArchive, AChangeFromAStaleViewIsRefused)
{
    planning::changeVirsDocument(target(), choice, 1000.5, settings(), moment);
    const QByteArray after = bytes(db + QStringLiteral("/doc2612.dbf"));
    // A second copy still showing the document as it was.
    EXPECT_THROW(planning::changeVirsDocument(target(), choice, 400, settings(), moment.addSecs(5)),
                 platform::MessageError);
    EXPECT_EQ(bytes(db + QStringLiteral("/doc2612.dbf")), after);
}

} // namespace
