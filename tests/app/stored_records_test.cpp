// Every step acts on the record the clerk chose as it is stored when the button is pressed: another copy of the
// workstation on the same folder changes the record between its showing and the press (or while the step's question
// or notice stands), and the step either is refused with its own text and nothing written, or is done as the record
// now stored allows.
#include "budget/budget_picks.h"
#include "demo_session.h"
#include "orders/order_rules.h"
#include "requests/document_exports.h"
#include "requests/request_lists.h"
#include "requests/request_return.h"
#include "requests/request_rules.h"
#include "shell/department_book.h"
#include "statements/receipts.h"
#include "statements/twnd_acc.h"
#include "tables/record_move.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace storedrecords {

using namespace demosession;

// Every file of the working folder and of the exchange folder the settings name (tables, exchange and bank files) but
// the operation log of the month, which a step may make on its way, and the presence files of the copies.
std::map<QString, QByteArray> filesButLog(Session& s)
{
    static const QRegularExpression aside(QStringLiteral("(^|/)lg\\d{4}\\.dbf$|/db/logs/"),
                                          QRegularExpression::CaseInsensitiveOption);
    std::map<QString, QByteArray> files;
    for (const QString& folder : {s.folder(), s.ws().state.exchange_dir}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (aside.match(path).hasMatch())
                continue;
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            files[path] = file.readAll();
        }
    }
    return files;
}

QString stored(const Session& s, const char* table, qint64 rec, const char* field)
{
    dbf::Table t = dbf::Table::open(const_cast<Session&>(s).ws().state.db_path, QString::fromLatin1(table));
    t.go(rec);
    return t.field(field).asString().trimmed();
}

// A colleague of the demo user, with the same rights under another name, who works on another workstation.
constexpr char kColleague[] = "DEMO5";
const QString kColleagueName = QStringLiteral("Смирнова Т.Н.");

void addColleague(const QString& folder)
{
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    dbf::Table users = dbf::Table::open(db, QStringLiteral("nms"));
    for (users.first(); !users.eof() && users.field("KOD").asString().trimmed() != u"DEMO"; users.next()) {
    }
    ASSERT_FALSE(users.eof());
    dbf::Table to = dbf::Table::open(db, QStringLiteral("nms"));
    tables::copyRecord(
        users, to, {{QStringLiteral("KOD"), QString::fromLatin1(kColleague)}, {QStringLiteral("FIO"), kColleagueName}});
}

qint64 currentRecord(Session& s, const char* window, const char* grid)
{
    auto* g = s.ws().window(QString::fromLatin1(window))->findChild<ui::Grid*>(QString::fromLatin1(grid));
    ui::DataSource& source = *g->dataSource();
    return source.cursor()->recordOf(source.currentRow());
}

// The steps of a path pressed in a copy, each as Session::press takes it.
void pressAll(Session& s, std::initializer_list<const char*> steps)
{
    for (const char* step : steps)
        s.press(QString::fromLatin1(step));
}

// A window of a copy made the active one, as the user's click on it does.
ui::Window& activate(Session& s, const char* window)
{
    ui::Window& w = *s.ws().window(QString::fromLatin1(window));
    QApplication::setActiveWindow(&w);
    settle();
    return w;
}

// Typed into a cell of the current row and stored with Enter, as the user of that copy does.
void typeStored(Session& s, const char* window, const char* field, const QString& text)
{
    ui::Window& w = activate(s, window);
    typeInto(*w.findChild<ui::Grid*>(QStringLiteral("DBGrid1")), QString::fromLatin1(field), text);
    pressOn(Qt::Key_Return);
}

// The first leaf of the budget window's list picked with a double-click.
void pickFirstLeaf(Session& s)
{
    activate(s, "wnd_bud");
    s.press(QStringLiteral("wnd_bud.DBGrid1@@T=0"));
}

// What the clerk does and meets, and what the other copy does meanwhile. Texts may name the record's number as
// stored when it was shown ("%N").
struct StepCase {
    const char* what;
    std::vector<const char*> show;                   // the clerk's way to the record
    std::function<void(Session&)> change;            // what the other copy does to it
    QString during;                                  // empty: done before the press; else while this box stands
    const char* press;                               // the step's button in the record's window
    std::vector<std::pair<QString, bool>> asked;     // the questions answered on the way, and the answers
    QStringList told;                                // every box the step shows, in order
    std::function<void(Session&, qint64)> done = {}; // nothing: refused; else what is stored now
    // Before the record is shown: the other copy's first steps, the clerk's rights.
    std::function<void(Session&, Session&)> first = {};
    std::function<void(Session&)> act = {}; // the step when it is no button: what the clerk types
    const char* elsewhereUser = kColleague; // the other copy's user
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.what;
}

class StoredSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(StoredSteps, TheStepIsRefusedOrDoneOnTheRecordAsStored)
{
    const StepCase& c = GetParam();
    Session clerk(QStringLiteral("DEMO"));
    addColleague(clerk.folder());
    Session other(QString::fromLatin1(c.elsewhereUser), clerk);
    if (c.first)
        c.first(clerk, other);
    for (const char* step : c.show)
        clerk.press(QString::fromLatin1(step));
    const QString window = QString::fromLatin1(c.show.back()).section(u'.', 0, 0);
    const QString grid = QString::fromLatin1(c.show.back()).section(u'.', 1).section(u'@', 0, 0);
    ui::DataSource& source = *clerk.ws().window(window)->findChild<ui::Grid*>(grid)->dataSource();
    const qint64 rec = source.cursor()->recordOf(source.currentRow());
    const QString number =
        source.fieldIndex(QStringLiteral("N")) < 0 ? QString() : source.value(QStringLiteral("N")).toString().trimmed();
    const auto named = [&](QString text) { return text.replace(QStringLiteral("%N"), number); };

    const auto elsewhere = [&] {
        c.change(other);
        other.clerk.verifyDone();
    };
    std::map<QString, QByteArray> before;
    if (!c.during.isEmpty()) {
        clerk.clerk.whileShown(named(c.during), [&] {
            elsewhere();
            before = filesButLog(clerk);
        });
    } else {
        elsewhere();
        before = filesButLog(clerk);
    }
    for (const auto& [question, yes] : c.asked)
        clerk.clerk.expectAsk(named(question), yes ? ui::Answer::Yes : ui::Answer::No);
    clerk.clerk.clearShown();
    const size_t boxes = clerk.clerk.boxes.size();
    activate(clerk, window.toLatin1().constData());
    if (c.act)
        c.act(clerk);
    else
        clerk.press(window + u'.' + QString::fromLatin1(c.press));
    clerk.clerk.verifyDone();
    QStringList told;
    for (const QString& text : c.told)
        told << named(text);
    EXPECT_EQ(clerk.clerk.shown(), told);
    for (size_t i = boxes; i < clerk.clerk.boxes.size(); ++i)
        EXPECT_TRUE(clerk.clerk.boxes[i].locks.empty())
            << "\"" << clerk.clerk.boxes[i].text.toStdString() << "\" was shown while a lock was held";
    if (c.done) {
        c.done(clerk, rec);
        return;
    }
    EXPECT_EQ(changedTables(before, filesButLog(clerk)), QStringList{}) << "refused";
    // The window shows the record as stored now, and stays on it while its list holds it.
    if (source.cursor()->rowOfRecord(rec) >= 0) {
        EXPECT_EQ(source.cursor()->recordOf(source.currentRow()), rec);
    }
}

const auto kPrepareFirstNew = [](Session& other) {
    pressAll(other, {"Button2", "wnd_z.DBGrid2@-N", "wnd_z.BitBtn16"});
};

// The requests window's list of payment documents ("Готовые"), for a user who may delete there.
const auto kReadyList = [](Session& clerk) {
    clerk.ws().state.right_delete_requests = true;
    clerk.press(QStringLiteral("Button2"));
    clerk.clerk.expectAsk(requests::readyQuestion, ui::Answer::No);
    clickItem(*clerk.ws().window(QStringLiteral("wnd_z")), "rg1", 4);
    clerk.clerk.verifyDone();
};

// The demo's offset, its receipts article taken back by the other copy first; then picked again by it.
const auto kOffsetTakenBack = [](Session& clerk, Session& other) {
    pressAll(other, {"Button20", "wnd_zz.DBGrid1@N", "wnd_zz.Button4"});
    kReadyList(clerk);
};
const auto kOffsetBooked = [](Session& other) {
    activate(other, "wnd_zz");
    pressAll(other, {"wnd_zz.DBGrid1@N", "wnd_zz.Button1"});
    pickFirstLeaf(other);
};

// The demo user's order 2, sent to the bank by the other copy.
const auto kSendOrder2 = [](Session& other) {
    pressAll(other, {"Button4", "wnd_rpp.DBGrid1@NP=2"});
    other.clerk.expectAsk(QStringLiteral("БИК банка получателя в контрольном списке. Отменяем отправку?\n\n"
                                         "046015202 ЮЖНЫЙ КРЕДИТ\nподтверждать каждый платеж"),
                          ui::Answer::No);
    other.clerk.expectAsk(QStringLiteral("Отправляем документ в систему Клиент-Банк ?"), ui::Answer::Yes);
    other.press(QStringLiteral("wnd_rpp.BitBtn5"));
};

// The demo's tax order, completed ("Сумма пр.") by the clerk, then by the colleague in the other copy.
const auto kTaxOrderOfClerk = [](Session& clerk, Session&) {
    pressAll(clerk, {"Button4", "wnd_rpp.DBGrid1@SUM=254300", "wnd_rpp.Button2"});
};
const auto kTaxOrderCompleted = [](Session& other) {
    pressAll(other, {"Button4", "wnd_rpp.DBGrid1@SUM=254300", "wnd_rpp.Button2"});
};

const auto kSendCurrencyOrder = [](Session& other) {
    pressAll(other, {"Button5", "wnd_Cpp.DBGrid1@NP=101", "wnd_Cpp.BitBtn5"});
};
const QString kBudgetByHand = QStringLiteral("Корректировку выполнения статей бюджета проведите вручную");

// The tax order completed and marked for printing in the other copy.
const auto kTaxOrderMarked = [](Session& other) {
    pressAll(other, {"Button4", "wnd_rpp.DBGrid1@SUM=254300", "wnd_rpp.Button2", "wnd_rpp.BitBtn6"});
};

// The department book opened from a receipt, as the clerk does; the other copy types a business unit in.
const auto kDepartmentUnit = [](Session& other) {
    pressAll(other, {"Button18", "wnd_pos.DBGrid1@NP=123", "wnd_pos.Button11", "wnd_spr.DBGrid1@ND=6"});
    typeStored(other, "wnd_spr", "R1", QStringLiteral("2"));
};

const auto kAccountSwitched = [](Session& other) {
    pressAll(other, {"Button6", "wnd_acc.DBGrid1@ACC=40702840700000003003", "wnd_acc.Button3"});
};

const auto kReceiptClassified = [](Session& other) {
    pressAll(other, {"Button18", "wnd_pos.DBGrid1@NP=123", "wnd_pos.Button3"});
    pickFirstLeaf(other);
};

const QString kNewSender = QStringLiteral("ООО \"Новый отправитель\"");
const auto kReceiptSender = [](Session& other) {
    pressAll(other, {"Button18", "wnd_pos.DBGrid1@NP=123"});
    typeStored(other, "wnd_pos", "NMPL", kNewSender);
};
// The copy is the receipt as the other copy stored it, with amount 0; the receipt itself is as it was stored.
const auto kCopyHoldsTheStoredSender = [](Session& clerk, qint64 rec) {
    const QString db = clerk.ws().state.db_path;
    dbf::Table receipts = dbf::Table::open(db, QStringLiteral("docp"));
    receipts.last();
    ASSERT_NE(receipts.recNo(), rec);
    EXPECT_EQ(receipts.field("NMPL").asString().trimmed(), kNewSender);
    EXPECT_EQ(receipts.field("SUMZ").asDouble(), 0.0);
    EXPECT_EQ(receipts.field("NP").asString().trimmed(), QStringLiteral("123"));
    receipts.go(rec);
    EXPECT_EQ(receipts.field("NMPL").asString().trimmed(), kNewSender);
    EXPECT_EQ(receipts.field("SUMZ").asDouble(), 1000.0);
};

// The clerk may not change forecast marks; the other copy's user may, and marks the first new request so.
const auto kNoForecastRight = [](Session& clerk, Session&) {
    clerk.ws().state.right_forecast_requests = false;
    clerk.press(QStringLiteral("Button2"));
};
const auto kForecastMark = [](Session& other) {
    pressAll(other, {"Button2", "wnd_z.DBGrid2@-N"});
    auto* mark = other.ws().window(QStringLiteral("wnd_z"))->findChild<QWidget*>(QStringLiteral("DBEdit54"));
    ASSERT_TRUE(mark && mark->isVisible());
    QTest::mouseClick(mark, Qt::LeftButton);
    settle();
};

// The demo's first counterparty, blocked for picks in the other copy's book (opened there for another request).
const auto kCounterpartyBlocked = [](Session& other) {
    pressAll(other, {"Button2", "wnd_z.DBGrid2@SUMZ=48000", "wnd_z.payeeButton", "Wnd_k.DBGrid1@INNPOL=7704123450",
                     "Wnd_k.RadioGroup3/1"});
};

// The clerk types into the basis of the request shown.
const auto kTypeBasis = [](Session& clerk) {
    typeLine(*clerk.ws().window(QStringLiteral("wnd_z")), "editOSN", "Счет 5");
};

// The other copy gives the first new request another payee; the clerk's copy of it is of the request as stored.
const QString kNewPayee = QStringLiteral("ООО \"Новый получатель\"");
const auto kRequestPayee = [](Session& other) {
    pressAll(other, {"Button2", "wnd_z.DBGrid2@-N"});
    typeLine(activate(other, "wnd_z"), "editNMPOL", kNewPayee.toUtf8().constData());
    other.press(QStringLiteral("wnd_z.BitBtn3"));
};
const auto kRequestCopyHoldsTheStoredPayee = [](Session& clerk, qint64 rec) {
    dbf::Table requests = dbf::Table::open(clerk.ws().state.db_path, QStringLiteral("docz"));
    requests.last();
    ASSERT_NE(requests.recNo(), rec);
    EXPECT_EQ(requests.field("NMPOL").asString().trimmed(), kNewPayee);
    EXPECT_EQ(requests.field("SUMZ").asDouble(), 0.0);
};

// The tax order completed and blocked by the second demo user, who works outside the central mode.
const auto kTaxOrderBlocked = [](Session& other) {
    pressAll(other, {"Button4", "wnd_rpp.DBGrid1@SUM=254300", "wnd_rpp.Button2", "wnd_rpp.Button18"});
};

const StepCase kCases[] = {
    {"\"Уд\" on a request another copy prepared",
     {"Button2", "wnd_z.DBGrid2@-N"},
     kPrepareFirstNew,
     {},
     "BitBtn2",
     {},
     {QStringLiteral("Заявка отправлена в обработку . Удаление запрещено")}},
    {"\"Уд\" on a request another copy prepares while the question stands",
     {"Button2", "wnd_z.DBGrid2@-N"},
     kPrepareFirstNew,
     QStringLiteral("Удаляем заявку ? Номер "),
     "BitBtn2",
     {{QStringLiteral("Удаляем заявку ? Номер "), true}},
     {QStringLiteral("Удаляем заявку ? Номер "), QStringLiteral("Заявка отправлена в обработку . Удаление запрещено")}},
    {"\"Возв.ВИРС\" on a request another copy prepares while the question stands",
     {"Button2", "wnd_z.DBGrid2@-N"},
     kPrepareFirstNew,
     QStringLiteral("Отказать в платеже по заявке ВИРС  ? Заявка будет удалена"),
     "Button24",
     {{QStringLiteral("Отказать в платеже по заявке ВИРС  ? Заявка будет удалена"), true}},
     {QStringLiteral("Отказать в платеже по заявке ВИРС  ? Заявка будет удалена"),
      QStringLiteral("Отказ возможен только по новой заявке.Операция отменяется")}},
    {"\"−\" on an offset another copy books while the question stands",
     {"wnd_z.DBGrid2@KVIT=X"},
     kOffsetBooked,
     QStringLiteral("Удаляем заявку ? Номер %N"),
     "DBNavigator2/Delete",
     {{QStringLiteral("Удаляем заявку ? Номер %N"), true}},
     {QStringLiteral("Удаляем заявку ? Номер %N"), QString::fromUtf16(budget::kOffsetBookedAlready)},
     {},
     kOffsetTakenBack},
    {"\"Удалить\" on a rouble order another copy sent",
     {"Button4", "wnd_rpp.DBGrid1@NP=2"},
     kSendOrder2,
     {},
     "BitBtn3",
     {},
     {QStringLiteral("Невозможно удалить : п.п. отправлено или сформировано из заявки")}},
    {"\"Удалить\" on a rouble order of the clerk's another copy prepared anew",
     {"wnd_rpp.DBGrid1@SUM=254300"},
     kTaxOrderCompleted,
     {},
     "BitBtn3",
     {},
     {QStringLiteral("П.П подготовлено другим сотрудником.Вам нельзя его удалить")},
     {},
     kTaxOrderOfClerk},
    {"\"Удалить\" on a currency order another copy sent",
     {"Button5", "wnd_Cpp.DBGrid1@NP=101"},
     kSendCurrencyOrder,
     {},
     "BitBtn3",
     {},
     {QStringLiteral("Невозможно удалить : п.п. отправлено или сформировано из заявки")}},
    {"\"Удалить\" on a currency order another copy sends while the notice stands",
     {"Button5", "wnd_Cpp.DBGrid1@NP=101"},
     kSendCurrencyOrder,
     kBudgetByHand,
     "BitBtn3",
     {},
     {kBudgetByHand, QStringLiteral("Невозможно удалить : п.п. отправлено или сформировано из заявки")}},
    {"\"БИК\" on the order page for an order another copy marked for printing",
     {"wnd_rpp.DBGrid1@SUM=254300"},
     kTaxOrderMarked,
     {},
     "Button21",
     {},
     {QStringLiteral("П.п. отправлено в оплату или подготовлено к печати . Изменение запрещено")},
     {},
     kTaxOrderOfClerk},
    {"\"Удалить\" on a department another copy gave its business unit",
     {"Button18", "wnd_pos.DBGrid1@NP=123", "wnd_pos.Button11", "wnd_spr.DBGrid1@ND=6"},
     kDepartmentUnit,
     {},
     "DBNavigator1/Delete",
     {{QStringLiteral("Удалить запись?"), true}},
     {QStringLiteral("Удалить запись?"), QString::fromUtf16(shell::kDepartmentInUse)}},
    {"\"По умолчанию\" on an account another copy made inactive",
     {"Button6", "wnd_acc.DBGrid1@ACC=40702840700000003003"},
     kAccountSwitched,
     {},
     "Button2",
     {},
     {QString::fromUtf16(kInactiveNotDefault)}},
    {"\"Копия\" of a receipt another copy classified",
     {"Button18", "wnd_pos.DBGrid1@NP=123"},
     kReceiptClassified,
     {},
     "Button16",
     {},
     {QString::fromUtf16(statements::kCopyRefused)}},
    {"\"Копия\" of a receipt another copy gave another sender",
     {"Button18", "wnd_pos.DBGrid1@NP=123"},
     kReceiptSender,
     {},
     "Button16",
     {},
     {},
     kCopyHoldsTheStoredSender},
    {"\"Искл/Вкл\" on a request another copy gave a forecast mark",
     {"wnd_z.DBGrid2@-N"},
     kForecastMark,
     {},
     "markButton",
     {},
     {requests::forecastRefusal},
     {},
     kNoForecastRight},
    {"A new request typed into after another copy prepared it",
     {"Button2", "wnd_z.DBGrid2@-N"},
     kPrepareFirstNew,
     {},
     nullptr,
     {},
     {requests::kChangedRefusal},
     {},
     {},
     kTypeBasis},
    {"A counterparty another copy blocked, picked into a request",
     {"Button2", "wnd_z.DBGrid2@-N", "wnd_z.payeeButton", "Wnd_k.DBGrid1@INNPOL=7704123450"},
     kCounterpartyBlocked,
     {},
     "DBGrid1@@INNPOL=7704123450",
     {},
     {QStringLiteral("Эти реквизиты заблокированы для выбора. Операция отменяется")}},
    {"\"Копия\" of a request another copy gave another payee",
     {"Button2", "wnd_z.DBGrid2@-N"},
     kRequestPayee,
     {},
     "Button31",
     {},
     {},
     kRequestCopyHoldsTheStoredPayee},
    {"\"БИК\" on the order page for an order another copy blocked",
     {"Button4", "wnd_rpp.DBGrid1@SUM=254300"},
     kTaxOrderBlocked,
     {},
     "Button21",
     {},
     {QString::fromUtf16(orders::kBlockedNoChange)},
     {},
     {},
     {},
     newdb::branchDemoLogin},
};

INSTANTIATE_TEST_SUITE_P(Elsewhere, StoredSteps, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::to_string(info.index); });

} // namespace storedrecords
