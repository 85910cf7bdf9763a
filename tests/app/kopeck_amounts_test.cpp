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

} // namespace
