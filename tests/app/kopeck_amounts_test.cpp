// Amounts split off a document are typed in roubles and kopecks: one with a part of a kopeck is refused and changes
// nothing. "Замена ВИРС" on the demo's archived payment of the payment-planning system, as the clerk works it (the
// archive of its month viewed, the payment chosen, the dialog's lists filled and an amount typed), splits off a part
// whose amount, with the rest, is the payment's to the kopeck in the archive and in the correction file; a receipt
// split by hand ("Копия", then its amount typed) stores kopecks only.
#include "demo_session.h"
#include "platform/dbf/table.h"
#include "platform/text/codepage.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "requests/twnd_z.h"
#include "statements/twnd_pos.h"
#include "tables/names.h"
#include "ui/grid.h"

#include <QDateEdit>

namespace {

using namespace demosession;

const QString kPartOfKopeck = QStringLiteral(" указана с долями копейки. Укажите не более двух знаков после запятой");

struct VirsAmount {
    const char* typed;
    const char* refusal; // empty: the change is made
    double part;         // the part split off; 0: the whole payment changed
};

const VirsAmount kVirsAmounts[] = {
    {"400,01", "", 400.01},          {"0,01", "", 0.01},          {"84500,00", "", 0},
    {"400,005", "Сумма 400,005", 0}, {"0,005", "Сумма 0,005", 0}, {"333,335", "Сумма 333,335", 0},
};

// The amounts of the payment's documents in the archive (order number 731): the payment and its part.
QList<double> amountsOfThePayment(const QString& db, const QString& archive)
{
    QList<double> out;
    dbf::Table t = dbf::Table::open(db, archive);
    for (t.first(); !t.eof(); t.next())
        if (t.field("NP").asString().trimmed() == u"731")
            out << t.field("SUM").asDouble();
    return out;
}

TEST(KopeckAmounts, AnAmountWithAPartOfAKopeckIsRefusedAndASplitKeepsThePaymentToTheKopeck)
{
    const QDate month = QDate(text::today().year(), text::today().month(), 1).addMonths(-1);
    for (const VirsAmount& c : kVirsAmounts) {
        SCOPED_TRACE(c.typed);
        Session s(QStringLiteral("DEMO4")); // the branch workstation, whose archive offers "Замена ВИРС"
        const QString db = s.ws().state.db_path;
        const QString archive = tables::paymentArchiveName(month);
        const QString exchange = s.ws().state.exchange_dir;
        const auto before = everyTable(s.folder());
        const QStringList filesBefore = QDir(exchange).entryList({QStringLiteral("kor_r_*")}, QDir::Files);

        s.press(QStringLiteral("Button16"));
        Twnd_z& z = *s.ws().wnd_z;
        z.dp1->setDate(month);
        z.dp2->setDate(month.addMonths(1).addDays(-1));
        s.press(QStringLiteral("wnd_z.Button2"));
        s.press(QStringLiteral("wnd_z.DBGrid2@NP=731"));
        s.clerk.clearShown();
        s.clerk.expectModal(QStringLiteral("w_virs"), [&](ui::Window& w) {
            clickButton(Session::buttonAt(w, QStringLiteral("Button3")));
            for (const char* list : {"cb1", "cb2", "cb3", "cb4"})
                chooseItem(w, list, 0);
            typeLine(w, "e1", c.typed);
            clickButton(Session::buttonAt(w, QStringLiteral("Button1")));
            if (w.isVisible())
                clickButton(Session::buttonAt(w, QStringLiteral("Button2")));
        });
        s.press(QStringLiteral("wnd_z.Button47"));
        s.clerk.verifyDone();

        const QStringList made = QDir(exchange).entryList({QStringLiteral("kor_r_*")}, QDir::Files);
        if (*c.refusal) {
            EXPECT_EQ(s.clerk.shown(), QStringList{QString::fromUtf8(c.refusal) + kPartOfKopeck});
            EXPECT_EQ(changedTables(before, everyTable(s.folder())), QStringList{});
            EXPECT_EQ(made, filesBefore);
            continue;
        }
        const QList<double> amounts = amountsOfThePayment(db, archive);
        ASSERT_EQ(amounts.size(), c.part ? 2 : 1);
        qint64 kept = 0;
        for (double a : amounts) {
            EXPECT_TRUE(text::wholeKopecks(a)) << a;
            kept += text::kopecks(a);
        }
        EXPECT_EQ(kept, 8450000);
        if (c.part) {
            EXPECT_EQ(amounts.back(), c.part);
        }
        ASSERT_EQ(made.size(), filesBefore.size() + 1);

        // The file's changed document and its part (or the whole payment): the amounts of the lines after the old
        // values add up to the payment, in roubles and in the payment's currency.
        QFile file(QDir(exchange).filePath(made.back()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QStringList lines = text::decode(std::string_view(bytes.constData(), size_t(bytes.size())))
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.part ? 4 : 3);
        qint64 roubles = 0, currency = 0;
        double lastPart = 0;
        for (const QString& line : lines.mid(2)) {
            const QStringList columns = line.split(u'\t');
            roubles += text::kopecks(text::parseNumber(columns.at(16)).value_or(-1));
            currency += text::kopecks(text::parseNumber(columns.at(17)).value_or(-1));
            lastPart = text::parseNumber(columns.at(17)).value_or(-1);
        }
        EXPECT_EQ(roubles, 8450000);
        EXPECT_EQ(currency, 8450000);
        if (c.part) {
            EXPECT_EQ(lastPart, c.part);
        }
    }
}

// "Копия" of the receipt waiting in work, and the copy's amount typed into its cell and stored.
TEST(KopeckAmounts, AReceiptSplitByHandTakesAnAmountInKopecksOnly)
{
    Session s(QStringLiteral("DEMO"));
    const QString db = s.ws().state.db_path;
    s.press(QStringLiteral("Button18"));
    ui::Window& w = *s.ws().window(QStringLiteral("wnd_pos"));
    s.press(QStringLiteral("wnd_pos.DBGrid1@NP=123"));
    s.press(QStringLiteral("wnd_pos.Button16"));
    auto* grid = w.findChild<ui::Grid*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    ui::DataSource& source = *grid->dataSource();
    const qint64 copy = source.cursor()->recordOf(source.currentRow());
    ASSERT_EQ(storedText(db, QStringLiteral("docp"), copy, "SUMZ"), "0");

    s.clerk.clearShown();
    typeInto(*grid, QStringLiteral("SUMZ"), QStringLiteral("400,005"));
    s.press(QStringLiteral("wnd_pos.DBNavigator1/Post"));
    EXPECT_EQ(s.clerk.shown(), QStringList{QStringLiteral("Сумма 400,005") + kPartOfKopeck});
    EXPECT_EQ(storedText(db, QStringLiteral("docp"), copy, "SUMZ"), "0");

    // Typed over the refused amount, which the cell shows as it was typed, and stored by Enter.
    ASSERT_TRUE(source.editing());
    typeOn(QStringLiteral("400,01"));
    pressOn(Qt::Key_Return);
    EXPECT_FALSE(source.editing());
    EXPECT_EQ(storedText(db, QStringLiteral("docp"), copy, "SUMZ"), "400,01");
    s.clerk.verifyDone();
}

// The archived dollar receipt split in "Архив поступлений" ("Замена", "разделить"): an amount with a part of a kopeck
// is refused, the box ready for the amount to be typed over it; the split then keeps the receipt to the cent and its
// rouble equivalent, which the archive keeps beside it for the finance department's file, to the kopeck.
TEST(KopeckAmounts, AnArchivedReceiptSplitKeepsItsAmountAndItsRoubleEquivalentToTheKopeck)
{
    Session s(QStringLiteral("DEMO"));
    const QString db = s.ws().state.db_path;
    dbf::Table work = dbf::Table::open(db, QStringLiteral("docp"));
    QDate d1;
    double rate = 0;
    for (work.first(); !work.eof(); work.next())
        if (work.field("NP").asString().trimmed() == u"306") {
            d1 = work.field("D1").asDate();
            rate = text::parseNumber(work.field("KURS").asString()).value_or(0);
        }
    ASSERT_TRUE(d1.isValid()) << "the demo's dollar receipt 306";
    s.press(QStringLiteral("Button18"));
    s.press(QStringLiteral("wnd_pos.Button10")); // "В АРХИВ"
    s.press(QStringLiteral("wnd_pos.Button1"));
    s.press(QStringLiteral("Button21"));
    auto& pos = static_cast<Twnd_pos&>(*s.ws().window(QStringLiteral("wnd_pos")));
    pos.dtp1->setDate(d1);
    pos.dtp2->setDate(d1);
    s.press(QStringLiteral("wnd_pos.Button6"));
    s.press(QStringLiteral("wnd_pos.DBGrid1@NP=306"));
    const QString archive = tables::receiptArchiveName(d1);
    const auto parts = [&] { // the receipt's documents in the archive: amount and rouble equivalent
        std::vector<std::pair<QString, QString>> out;
        dbf::Table t = dbf::Table::open(db, archive);
        for (t.first(); !t.eof(); t.next())
            if (!t.isDeleted() && t.field("NP").asString().trimmed() == u"306")
                out.push_back({t.field("SUMZ").asString().trimmed(), t.field("DOGFIN").asString().trimmed()});
        return out;
    };
    ASSERT_EQ(parts().size(), 1u);
    ASSERT_EQ(parts().front().first, QStringLiteral("2000"));
    const QString whole = parts().front().second;
    ASSERT_FALSE(whole.isEmpty()) << "archived with its rouble equivalent";

    s.clerk.clearShown();
    s.workIn({"wnd_pos.Button15"}, QStringLiteral("wnd_ar"), [&](ui::Window& ar) {
        clickButton(Session::buttonAt(ar, QStringLiteral("rg1/0"))); // "разделить"
        typeLine(ar, "DBEdit8", "500,005");
        const auto before = everyTable(s.folder());
        clickButton(Session::buttonAt(ar, QStringLiteral("Button3")));
        EXPECT_EQ(s.clerk.shown(), QStringList{QStringLiteral("Сумма 500,005") + kPartOfKopeck});
        EXPECT_EQ(changedTables(before, everyTable(s.folder())), QStringList{});
        ASSERT_TRUE(ar.isVisible());
        // What the box asks for, typed at once, lands in the amount.
        typeOn(QStringLiteral("500,01"));
        clickButton(Session::buttonAt(ar, QStringLiteral("Button3")));
    });
    s.clerk.verifyDone();
    const auto split = parts();
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].first, QStringLiteral("1499,99"));
    EXPECT_EQ(split[1].first, QStringLiteral("500,01"));
    // The parts' rouble equivalents add up to the whole's, the part split off holding its own.
    qint64 roubles = 0;
    for (const auto& [amount, rouble] : split)
        roubles += text::kopecks(text::parseNumber(rouble).value_or(-1));
    EXPECT_EQ(roubles, text::kopecks(text::parseNumber(whole).value_or(-2)));
    EXPECT_EQ(text::kopecks(text::parseNumber(split[1].second).value_or(-1)), text::kopecks(500.01 * rate));
}

} // namespace
