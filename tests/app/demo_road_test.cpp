// The demo folder walked end to end as the user DEMO walks it: a new request to the budget's execution, a receipt
// from the statement pool to its archive, and the demo's own statements posted and its sent order reconciled.
// Every figure a clerk would check is checked, to the kopeck; the walks fail when the demo or a step breaks.
#include "demo.h"
#include "demo_road.h"
#include "demo_statement_files.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "support/qt_printers.h"
#include "support/unfinished_text.h"
#include "tables/names.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using demoroad::Booked;
using demoroad::Road;

namespace {

const QString kRepair = QStringLiteral("20401020000000000");   // "Ремонт ВЛ 10 кВ", ЦФО 13030000
const QString kSoftware = QStringLiteral("20201000000000000"); // the demo's sent order 8/yy is paid from it
const QString kPosted = QStringLiteral("Загрузка операций проведена (расход - в модуль КВИТОВКА , приход - в модуль "
                                       "ПОСТУПЛЕНИЯ)");

double parsed(const QString& text)
{
    return text::parseNumber(text).value_or(-1);
}

// The week code of the payment schedule for a day: yyyymm and the week 1..4 of the month.
QString weekOf(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMM")) + QString::number(std::min((d.day() - 1) / 7 + 1, 4));
}

// The settings counter's value as the next number it gives.
qint64 counter(const Road& road, const char* field)
{
    return road.column(QStringLiteral("data"), field).value(0).toLongLong();
}

// Documents reconciliation walks: those sent or paid by a bill act.
int reconcilable(const Road& road)
{
    const QStringList states = road.column(QStringLiteral("doc"), "KVIT");
    return int(states.count(QStringLiteral("S")) + states.count(QStringLiteral("V")));
}

// The calculation from the documents counts a request paid in parts by its remainder and a consolidated head
// together with its members, while the postings book each request by its own amount; the leaves holding such
// requests are compared by their paid sums alone.
QSet<QString> partsAndConsolidated(const Road& road)
{
    QSet<QString> articles;
    for (const char* table : {"docz", "doc"}) {
        dbf::Table t = dbf::Table::open(road.db(), QString::fromLatin1(table));
        for (t.first(); !t.eof(); t.next()) {
            const QString kind = t.field("TPOPL").asString().trimmed(), kbk = t.field("KBK").asString().trimmed();
            if (kind == u"Д" || kind == u"Ч" || kind == u"Ф" || kbk == u"SV" || kbk == u"SVV")
                articles.insert(t.field("NBAL").asString().trimmed());
        }
    }
    return articles;
}

// Every leaf of the budget as the calculation from the documents finds it and as the postings booked it.
void expectBudgetAgrees(Road& road)
{
    const QSet<QString> special = partsAndConsolidated(road);
    const std::vector<Road::Calculated> rows = road.calculateBudget();
    EXPECT_FALSE(rows.empty());
    for (const Road::Calculated& row : rows) {
        const Booked expected =
            special.contains(row.article) ? Booked{row.calculated.prepared, row.booked.paid} : row.booked;
        EXPECT_EQ(row.calculated, expected)
            << row.article.toStdString() << ' ' << row.zfo.toStdString() << ": " << row.calculated.prepared << '/'
            << row.calculated.paid << " against " << row.booked.prepared << '/' << row.booked.paid;
    }
}

} // namespace

TEST(DemoRoad, RequestToOrderToStatementToBudget)
{
    Road road;
    const QString yy = road.today().toString(QStringLiteral("yy"));
    const double amount = 12345.67;
    const Booked repair = road.booked(kRepair), software = road.booked(kSoftware);
    const qint64 requestCounter = counter(road, "NUM"), orderCounter = counter(road, "NUMPP2");

    // "Ввод заявок": a new request to a contractor on a repair article, "Оформить".
    const QString n = road.enterAndPrepare({QStringLiteral("ООО \"Энергоснаб\""), kRepair, QStringLiteral("12345,67"),
                                            QStringLiteral("Оплата ремонта опор ВЛ 10 кВ по счету № 204")});
    EXPECT_EQ(n, QStringLiteral("%1/%2").arg(requestCounter).arg(yy));
    EXPECT_EQ(counter(road, "NUM"), requestCounter + 1);
    EXPECT_EQ(road.booked(kRepair), (Booked{repair.prepared + amount, repair.paid}));

    // "Прием заявок", "Принять": the week of today in the schedule of ЦФО 13030000 takes the amount, in thousands.
    const QString week = weekOf(road.today());
    const auto scheduled = [&] {
        dbf::Table gp = dbf::Table::open(road.db(), QStringLiteral("gp"));
        for (gp.first(); !gp.eof(); gp.next())
            if (gp.field("PN").asString().trimmed() == week && gp.field("KOD").asString().trimmed() == u"13030000")
                return gp.field("SPD").asDouble();
        return -1.0;
    };
    const double weekBefore = scheduled();
    road.accept(n);
    EXPECT_EQ(road.column(QStringLiteral("docz"), "KVIT", "N", n), QStringList{QStringLiteral("П")});
    EXPECT_EQ(scheduled(), text::roundHalfAway(weekBefore + amount / 1000, 4)); // thousands to four places

    // "Заявки к оплате", "Оплата": the request leaves docz for doc as an order to prepare.
    road.pay(n);
    EXPECT_TRUE(road.column(QStringLiteral("docz"), "N", "N", n).isEmpty());
    EXPECT_EQ(road.column(QStringLiteral("doc"), "KVIT", "N", n), QStringList{QStringLiteral("O")});
    EXPECT_EQ(road.number(QStringLiteral("doc"), "SUM", "N", n), amount);

    // "Рублевые п.п": the payer by default, "Без НДС", "Сумма пр." gives the order its number and words.
    const QString np = road.completeOrder(n);
    EXPECT_EQ(np, QString::number(orderCounter));
    EXPECT_EQ(road.column(QStringLiteral("doc"), "SUMPR", "N", n),
              QStringList{QStringLiteral("Двенадцать тысяч триста сорок пять рублей 67 копеек")});
    EXPECT_EQ(road.column(QStringLiteral("doc"), "ACCPL", "N", n), QStringList{newdb::ownAccount()});

    // "Печать": the form carries the number, the amount in figures and words, the payer and the payee.
    const QString form = road.print(n);
    EXPECT_TRUE(form.contains(QRegularExpression(QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №\\s+%1\\s").arg(np))))
        << form.toStdString();
    for (const QString& printed :
         {QStringLiteral("12345-67"), QStringLiteral("Двенадцать тысяч триста сорок пять рублей 67 копеек"),
          QStringLiteral("ООО \"Энергоснаб\""), QStringLiteral("Северная сетевая компания")})
        EXPECT_TRUE(form.contains(printed)) << printed.toStdString() << "\n" << form.toStdString();

    // "Отправить": the order goes into the own account's 1C exchange file and is sent.
    road.send(n);
    EXPECT_EQ(road.column(QStringLiteral("doc"), "KVIT", "N", n), QStringList{QStringLiteral("S")});
    const QString bankFolder = road.folder() + QStringLiteral("/bank/1c");
    const QStringList files = QDir(bankFolder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    QFile sent(bankFolder + u'/' + files.first());
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    const QStringList exchange = text::decode(sent.readAll()).split(QStringLiteral("\r\n"));
    for (const QString& line :
         {QStringLiteral("СекцияДокумент=Платежное поручение"), QStringLiteral("Номер=") + np,
          QStringLiteral("Сумма=12345.67"), QStringLiteral("ПлательщикСчет=") + newdb::ownAccount(),
          QStringLiteral("Получатель=ООО \"Энергоснаб\""), QStringLiteral("КонецДокумента")})
        EXPECT_TRUE(exchange.contains(line)) << line.toStdString() << "\n" << exchange.join(u'\n').toStdString();

    // "Прием выписок" of today's statement of the own account, now holding this order too: "Обработать".
    const newdb::DayStatement statement = newdb::ownAccountStatement(road.db(), road.today());
    ASSERT_EQ(statement.operations.size(), 3); // the demo's sent order, this one and a receipt
    const QString acc = newdb::ownAccount();
    newdb::writeStatementText(road.column(QStringLiteral("koracc"), "VIP", "ACC", acc).value(0),
                              newdb::statement1cKeys(statement));
    const double incoming = parsed(road.column(QStringLiteral("koracc"), "SUM3", "ACC", acc).value(0));
    EXPECT_EQ(statement.incoming, incoming);
    road.loadAndPost(acc);
    EXPECT_EQ(road.dialogs.lastShown(), kPosted);
    const auto account = [&](const char* field) {
        return parsed(road.column(QStringLiteral("koracc"), field, "ACC", acc).value(0));
    };
    EXPECT_EQ(account("SUM0"), incoming);
    EXPECT_EQ(account("OB1"), 64000.00 + amount);
    EXPECT_EQ(account("OB0"), 150000.00);
    EXPECT_EQ(account("SUM3"), text::roundHalfAway(incoming - 64000.00 - amount + 150000.00, 2));
    EXPECT_EQ(account("SUM1"), account("SUM3"));

    // "Квитовка", "Автоквитовка": both sent orders find their lines; each is paid from its article once.
    const int walked = reconcilable(road);
    EXPECT_EQ(road.reconcile(), QStringLiteral("ПРОВЕРЕНО %1 ЗАЯВОК. СКВИТОВАНО 2").arg(walked));
    EXPECT_EQ(road.booked(kRepair), (Booked{repair.prepared + amount, repair.paid + amount}));
    EXPECT_EQ(road.booked(kSoftware), (Booked{software.prepared, software.paid + 64000.00}));

    // "В архив": both go to this month's archive with the next identifiers, none of them given before.
    const qint64 id = counter(road, "R2");
    EXPECT_EQ(road.archive(), QStringLiteral("В архив передано 2 документов"));
    const QString archive = tables::paymentArchiveName(road.today());
    EXPECT_EQ(road.column(archive, "ID", "N", n), QStringList{QString::number(id + 2)});
    EXPECT_EQ(road.column(archive, "NP", "N", n), QStringList{np});
    EXPECT_EQ(road.column(archive, "ID", "N", QStringLiteral("8/%1").arg(yy)), QStringList{QString::number(id + 1)});
    EXPECT_TRUE(road.column(QStringLiteral("doc"), "N", "N", n).isEmpty());

    // "Бюджет": the calculation from the documents finds every leaf's prepared and paid as the postings booked them.
    expectBudgetAgrees(road);

    // "Исполнение БДДС": the quarter's execution report shows the paid sum of the article, in thousands.
    const std::map<QString, double> paid = road.executionReport();
    EXPECT_EQ(paid.count(kRepair), 1u);
    EXPECT_EQ(paid.count(kRepair) ? paid.at(kRepair) : -1, text::roundHalfAway((repair.paid + amount) / 1000, 4));
}

TEST(DemoRoad, ReceiptFromThePoolToTheArchive)
{
    Road road;
    const QString article = QStringLiteral("10101000000000000"); // "Выручка от передачи электроэнергии"
    const QString receipts = tables::receiptBudgetName(road.today());
    const Booked before = road.booked(article, receipts);
    const QStringList pool = road.column(tables::operationsPoolName, "DK");
    const qint64 id = counter(road, "R2");

    EXPECT_EQ(road.takeReceiptsIn(), QStringLiteral("Добавлено %1 поступлений").arg(pool.count(QStringLiteral("+"))));
    EXPECT_FALSE(road.column(tables::operationsPoolName, "DK").contains(QStringLiteral("+")));

    // The payment of ООО "Энергоснаб" (order 311, 245 000,00) classified by its article.
    road.classifyReceipt(QStringLiteral("311"), article);
    EXPECT_EQ(road.column(QStringLiteral("docp"), "NBAL", "NP", QStringLiteral("311")), QStringList{article});
    EXPECT_EQ(road.column(QStringLiteral("docp"), "ZFO", "NP", QStringLiteral("311")),
              QStringList{QStringLiteral("13010000")});
    EXPECT_EQ(road.booked(article, receipts), (Booked{before.prepared, before.paid + 245000.00}));

    // "В АРХИВ": every classified receipt with a sender goes, each with its own next identifier; the others stay.
    int classified = 0;
    {
        dbf::Table docp = dbf::Table::open(road.db(), QStringLiteral("docp"));
        for (docp.first(); !docp.eof(); docp.next())
            classified += !docp.field("NBAL").asString().trimmed().isEmpty() &&
                          !docp.field("NMPL").asString().trimmed().isEmpty();
    }
    const int waiting = road.column(QStringLiteral("docp"), "NP").size() - classified;
    EXPECT_EQ(road.archiveReceipts(), QStringLiteral("В архив передано %1 документов").arg(classified));
    EXPECT_EQ(road.column(QStringLiteral("docp"), "NP").size(), waiting);
    EXPECT_EQ(counter(road, "R2"), id + classified);
    const QString archive = tables::receiptArchiveName(road.today());
    EXPECT_EQ(road.column(archive, "DOGFIN", "NP", QStringLiteral("311")), QStringList{QStringLiteral("245000")});

    // The receipts budget calculated from the archives agrees with what the classification booked.
    for (const Road::Calculated& row : road.calculateBudget(true))
        EXPECT_EQ(row.calculated.paid, row.booked.paid) << row.article.toStdString();
}

TEST(DemoRoad, DemoStatementsPostAndItsSentOrderReconciles)
{
    Road road;
    struct Account {
        QString acc;
        int code;
        double in, out;
    };
    std::vector<Account> accounts;
    {
        dbf::Table koracc = dbf::Table::open(road.db(), QStringLiteral("koracc"));
        for (koracc.first(); !koracc.eof(); koracc.next())
            accounts.push_back({koracc.field("ACC").asString().trimmed(), int(koracc.field("N").asInt()),
                                parsed(koracc.field("SUM3").asString()), 0});
    }
    const Booked software = road.booked(kSoftware);
    int posted = 0;
    for (const Account& a : accounts) {
        SCOPED_TRACE(a.code);
        if (a.code == 3)
            continue; // the dollar account's statements are entered by hand
        // The texts without balances (90, 92) get them typed: the incoming one the account's, the outgoing one
        // the incoming one with the statement's turnovers; the IMPEX text asks which documents are receipts.
        std::optional<std::pair<double, double>> typed;
        if (a.code == 90)
            typed = std::pair{a.in, a.in - 12750.40 + 31000.00};
        if (a.code == 92) {
            typed = std::pair{a.in, a.in - 6300.00 + 15500.00};
            // A correspondent account other than the settlement centre's names no bank: the question's BIC is empty.
            const auto question = [](const char* sum, const QString& account) {
                return QStringLiteral("Обнаружен документ на сумму %1 Счет корреспонденции %2 БИК Банка-корреспондента "
                                      "\n ЭТО ПОСТУПЛЕНИЕ СРЕДСТВ ?.ВЫ УВЕРЕНЫ?")
                    .arg(QLatin1String(sum), account);
            };
            road.dialogs
                .expectAsk(question("6300.00", newdb::withAccountKey(QStringLiteral("044525101"),
                                                                     QStringLiteral("40702810000000000404"))),
                           ui::Answer::No)
                .expectAsk(question("15500.00", newdb::withAccountKey(QStringLiteral("044525101"),
                                                                      QStringLiteral("40702810000000000101"))),
                           ui::Answer::Yes);
        }
        road.loadAndPost(a.acc, typed);
        EXPECT_EQ(road.dialogs.lastShown(), kPosted);
        ++posted;
    }
    EXPECT_EQ(posted, 10);
    const int walked = reconcilable(road);
    EXPECT_EQ(road.reconcile(), QStringLiteral("ПРОВЕРЕНО %1 ЗАЯВОК. СКВИТОВАНО 1").arg(walked));
    EXPECT_EQ(road.booked(kSoftware), (Booked{software.prepared, software.paid + 64000.00}));
    expectBudgetAgrees(road);
}

// "Оплата" of an accepted request on a disk that refuses every write into the requests' table (a failing disk): the
// order already made in doc cannot be taken back either, so the clerk is told that the payment is not finished, which
// table refused and what to do, instead of a refusal saying nothing changed. The next start, the disk well again, takes
// the payment back whole; paying again makes one order.
TEST(DemoRoad, APaymentTheDiskCannotTakeBackIsToldUnfinishedAndTheNextStartTakesItBack)
{
    Road road;
    const QString n = road.column(QStringLiteral("docz"), "N", "KVIT", QStringLiteral("П")).value(0).trimmed();
    ASSERT_FALSE(n.isEmpty());
    const QString docz = dbf::Table::resolve(road.db(), QStringLiteral("docz"));
    dbf::detail::diskRefuses = [docz](const dbf::detail::IoPoint& p) { return p.path == docz ? EIO : 0; };
    road.pay(n, testsupport::unfinishedText(
                    QStringLiteral("Не удалось записать в таблицу %1: диск не подтвердил запись (ошибка ввода-вывода)")
                        .arg(docz)));
    dbf::detail::diskRefuses = nullptr;
    road.dialogs.verifyDone();

    dbf::recoverJournals(road.db()); // as the next start does first
    EXPECT_EQ(road.column(QStringLiteral("docz"), "KVIT", "N", n), QStringList{QStringLiteral("П")});
    EXPECT_TRUE(road.column(QStringLiteral("doc"), "N", "N", n).isEmpty());
    road.pay(n);
    EXPECT_TRUE(road.column(QStringLiteral("docz"), "N", "N", n).isEmpty());
    EXPECT_EQ(road.column(QStringLiteral("doc"), "KVIT", "N", n), QStringList{QStringLiteral("O")});
}
