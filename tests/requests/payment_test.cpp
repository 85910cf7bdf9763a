// Payment of accepted requests: the payment dialog's preset, recomputation and checks, the move into doc as an order, a
// bill or an offset, the revaluation of the budget amount and its taking back, and a payment stopped after the document
// was written, finished by the next start or the next opening of the requests window.
#include "preparation_fixture.h"

#include "platform/text/clock.h"
#include "requests/request_payment.h"
#include "requests/twnd_ost.h"
#include "shell/currency_rates.h"
#include "platform/dbf/transaction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using preptest::Mode;

const Mode paymentTreasury{};

struct Payment : preptest::PrepWindow, ::testing::Test {
    text::ScopedClock clock{QDate(2024, 3, 20)};

    Payment() { setMode(ws.state, paymentTreasury); }

    qint64 accepted(const preptest::Values& changes = {})
    {
        preptest::Values v = {
            {"N", "41/24"}, {"KVIT", "П"}, {"VAL", "RUR"}, {"BUD", "Перерасхода нет"}, {"D5", QDate(2024, 3, 12)}};
        v.insert(v.end(), changes.begin(), changes.end());
        return addRequest(v);
    }

    std::optional<QString> pay(qint64 rec, const requests::PaymentChoice& choice)
    {
        return requests::payRequest(ws.state, dialogs, rec, choice);
    }

    // The live records of doc, by record number.
    QList<qint64> documents() const
    {
        QList<qint64> out;
        dbf::Table t = dbf::Table::open(db, QStringLiteral("doc"));
        for (t.first(); !t.eof(); t.next())
            if (!t.isDeleted())
                out << t.recNo();
        return out;
    }
    bool inRequests(qint64 rec) const
    {
        dbf::Table t = dbf::Table::open(db, QStringLiteral("docz"));
        t.go(rec);
        return !t.isDeleted();
    }
};

const requests::PaymentChoice kRoubles{"1", "1000,00", "RUR", "1", "1000,00", false};
// 100 dollars accepted at 90, paid in euro at 100: 91 euro, so the dollar is now worth 91.
const requests::PaymentChoice kEuro{"91", "100,00", "EUR", "100", "91,00", false};

TEST_F(Payment, MovesTheRequestIntoDocAsOrderBillOrOffset)
{
    struct Case {
        const char* what;
        bool bills;
        int offset;
        const char* state;
    };
    for (const Case& c : {Case{"order", false, 0, "O"}, Case{"bills", true, 0, "B"}, Case{"offset", true, 1, "X"}}) {
        SCOPED_TRACE(c.what);
        const qint64 rec = accepted({{"ZZ", c.offset}});
        requests::PaymentChoice choice = kRoubles;
        choice.bills = c.bills;
        EXPECT_EQ(pay(rec, choice), QString::fromLatin1(c.state));
        EXPECT_FALSE(inRequests(rec));
        ASSERT_FALSE(documents().isEmpty());
        const qint64 doc = documents().last();
        EXPECT_EQ(field("doc", doc, "KVIT"), c.state);
        EXPECT_EQ(field("doc", doc, "TPOPL"), "П");
        EXPECT_EQ(field("doc", doc, "N"), "41/24");
        EXPECT_DOUBLE_EQ(number("doc", doc, "SUM"), 1000);
        EXPECT_EQ(field("doc", doc, "KURSO"), "1");
        EXPECT_EQ(value("doc", doc, "D2").toDate(), QDate(2024, 3, 15));
        EXPECT_EQ(value("doc", doc, "D4").toDate(), QDate(2024, 3, 15));
        EXPECT_EQ(field("doc", doc, "BUD"),
                  "Перерасхода нет");   // no revaluation, nothing posted
        EXPECT_DOUBLE_EQ(prepared(), 250);
    }
}

TEST_F(Payment, CurrencyPaymentRevaluesTheBudgetAmount)
{
    const qint64 rec = accepted({{"VALZ", "USD"}, {"KURSZ", "90"}, {"VAL", "USD"}, {"SUMZ", 100.0}, {"KKDG", "!12"}});
    EXPECT_EQ(pay(rec, kEuro), "O");
    EXPECT_TRUE(dialogs.shown().contains(QStringLiteral("Переоценка суммы по статье бюджета составляет 100,00")));
    EXPECT_TRUE(dialogs.shown().contains(QStringLiteral("Внимание ! Производится корректировка рублевой суммы по "
                                                        "заявке , которая относится к договору "
                                                        ", находящемуся на спец.контроле.")));
    EXPECT_DOUBLE_EQ(prepared(), 350);
    const qint64 doc = documents().value(0);
    EXPECT_EQ(field("doc", doc, "KURSZ"), "91");
    EXPECT_EQ(field("doc", doc, "KURSO"), "100");
    EXPECT_EQ(field("doc", doc, "VAL"), "EUR");
    EXPECT_DOUBLE_EQ(number("doc", doc, "SUM"), 91);
    EXPECT_EQ(field("doc", doc, "BUD"), "Перерасхода нет Переоценка 100,00");
    EXPECT_FALSE(inRequests(rec));
}

// The remainder of a request paid in parts is paid as "Ф", its remainder stored negative.
TEST_F(Payment, RemainderOfARequestPaidInParts)
{
    const qint64 rec = accepted({{"TPOPL", "Д"}, {"SUM0", 400.0}});
    EXPECT_EQ(pay(rec, {"1", "400,00", "RUR", "1", "400,00", false}), "O");
    const qint64 doc = documents().value(0);
    EXPECT_EQ(field("doc", doc, "TPOPL"), "Ф");
    EXPECT_DOUBLE_EQ(number("doc", doc, "SUM0"), -400);
    EXPECT_DOUBLE_EQ(prepared(), 250);
}

// A value that is not a number, an amount above or below the request's, a request no longer accepted or a refused
// revaluation: the message, and nothing written anywhere.
TEST_F(Payment, RefusalsWriteNothing)
{
    const qint64 rec = accepted();
    const qint64 notAccepted = accepted({{"N", "42/24"}, {"KVIT", "А"}});
    const qint64 unknownArticle =
        accepted({{"N", "43/24"}, {"NBAL", "19999000000000000"}, {"VALZ", "USD"}, {"KURSZ", "90"}, {"SUMZ", 100.0}});
    const auto with = [](auto change) {
        requests::PaymentChoice c = kRoubles;
        change(c);
        return c;
    };
    struct Case {
        const char* what;
        qint64 rec;
        requests::PaymentChoice choice;
        QString message;
    };
    const Case cases[] = {
        {"rate", rec, with([](auto& c) { c.requestRate = "1,0x"; }), shell::rateNotNumberText("1,0x")},
        {"payment rate", rec, with([](auto& c) { c.paymentRate = "один"; }), shell::rateNotNumberText("один")},
        {"amount", rec, with([](auto& c) { c.actualAmount = "10OO"; }),
         QStringLiteral("Сумма '10OO' не является числом. Операция отменяется")},
        {"above the request", rec, with([](auto& c) { c.amountToPay = "1000,01"; }),
         QStringLiteral("Сумма оплаты превышает сумму заявки")},
        // The dialog read the remainder 400 of a request whose part another copy has given back since.
        {"below the request", rec, with([](auto& c) {
             c.amountToPay = "400,00";
             c.actualAmount = "400,00";
         }),
         QStringLiteral("Заявка изменена или оплачена другим пользователем. Операция отменяется")},
        {"not accepted", notAccepted, kRoubles,
         QStringLiteral("Заявка изменена или оплачена другим пользователем. "
                        "Операция отменяется")},
        {"revaluation refused", unknownArticle, kEuro, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray listed = records(QStringLiteral("docz")), docs = records(QStringLiteral("doc")),
                         budget = records(kQuarter);
        dialogs.clearShown();
        EXPECT_EQ(pay(c.rec, c.choice), std::nullopt);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(dialogs.lastShown(), c.message);
        }
        EXPECT_EQ(records(QStringLiteral("docz")), listed);
        EXPECT_EQ(records(QStringLiteral("doc")), docs);
        EXPECT_EQ(records(kQuarter), budget);
    }
}

// A move that fails after the revaluation was posted takes the revaluation back; the request stays as it was.
// The writes of a payment, in order: the budget row (record, header date), the document appended to doc (record,
// count), the request's deletion mark in docz.
constexpr int kRequestDeletedWrite = 5;

// Fails (or stops the program) just before the request's deletion mark is written.
void atTheRequestsDeletion(const std::function<void()>& then)
{
    dbf::detail::ioHook = [writes = 0, then](dbf::detail::IoStep s) mutable {
        if (s == dbf::detail::IoStep::TableWrite && ++writes == kRequestDeletedWrite)
            then();
    };
}

TEST_F(Payment, AFailedWriteLeavesTheRequestAndTheBudgetAsTheyWere)
{
    const qint64 rec = accepted({{"VALZ", "USD"}, {"KURSZ", "90"}, {"VAL", "USD"}, {"SUMZ", 100.0}});
    const QByteArray listed = records(QStringLiteral("docz"));
    atTheRequestsDeletion([] { throw std::runtime_error("disk full"); });
    EXPECT_THROW(pay(rec, kEuro), std::runtime_error);
    dbf::detail::ioHook = nullptr;
    EXPECT_DOUBLE_EQ(prepared(), 250);
    EXPECT_EQ(records(QStringLiteral("docz")), listed);
    EXPECT_TRUE(documents().isEmpty());
}

// A copy stopped once the document is written and before the request leaves docz: the next start, or the next
// opening of the requests window, rolls the payment back whole (no document, no revaluation), and the payment
// made again books the revaluation once.
TEST_F(Payment, StoppedPaymentIsRolledBackWholeAndPaidOnce)
{
    struct Case {
        const char* what;
        std::function<void()> next;
    };
    const Case cases[] = {
        {"start", [&] { dbf::recoverJournals(db); }},
        {"requests window", [&] { open(paymentTreasury, requests::RequestList::ToPay); }},
    };
    const double budget = prepared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws.wnd_z->hide();
        const qint64 rec = accepted({{"VALZ", "USD"}, {"KURSZ", "90"}, {"VAL", "USD"}, {"SUMZ", 100.0}});
        const int before = int(documents().size());
        const pid_t pid = fork();
        if (pid == 0) {
            ui::WorkingState st;
            setMode(st, paymentTreasury);
            ui::ScriptedDialogs quiet([](const QString&) {});
            atTheRequestsDeletion([] { _exit(0); });
            requests::payRequest(st, quiet, rec, kEuro);
            _exit(1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(QDir(db + QStringLiteral("/journal")).isEmpty());   // left by the stopped copy

        c.next();
        EXPECT_TRUE(inRequests(rec));
        EXPECT_EQ(documents().size(), before);
        EXPECT_FALSE(dbf::namedByJournal(db, QStringLiteral("docz")));
        EXPECT_DOUBLE_EQ(prepared(), budget);

        ws.wnd_z->hide();
        EXPECT_EQ(pay(rec, kEuro), QStringLiteral("O"));
        EXPECT_FALSE(inRequests(rec));
        EXPECT_EQ(documents().size(), before + 1);
        EXPECT_DOUBLE_EQ(prepared(), budget + 100);
        EXPECT_EQ(field("doc", documents().last(), "KURSZ"), "91");
        dbf::Table t = dbf::Table::open(db, QStringLiteral("doc"));
        t.go(documents().last());
        t.remove();   // the next case starts without it
        dbf::Table b = dbf::Table::open(db, kQuarter);
        b.go(budgetRow);
        b.edit();
        b.field("S1T").set(budget);
        b.post();
    }
}

// "Оплата" of the payment mode opens the dialog on the current request of the list "К оплате" and pays it.
TEST_F(Payment, PayButtonOfThePaymentMode)
{
    const qint64 rec = accepted();
    ws.create(ws.wnd_ost);
    ws.state.req_mode = 3;
    ws.wnd_z->hide();
    ws.wnd_z->show();
    Twnd_z& w = *ws.wnd_z;
    ASSERT_TRUE(w.BitBtn11->isVisible());
    select(rec);
    dialogs.expectModal(QStringLiteral("wnd_ost"), [](ui::Window& win) {
        auto& ost = static_cast<Twnd_ost&>(win);
        EXPECT_EQ(ost.windowTitle(), "Oплата заявки");
        EXPECT_EQ(ost.Edit5->text(), "1000,00");
        EXPECT_EQ(ost.Edit4->text(), "1000,00");
        ost.cb1->setCurrentIndex(1);   // "ВЕКСЕЛЬ"
        ost.Button1->click();
    });
    w.BitBtn11->click();
    EXPECT_FALSE(inRequests(rec));
    EXPECT_EQ(field("doc", documents().value(0), "KVIT"), "B");
    EXPECT_EQ(w.DataSource1->rowCount(), 0);
}

// The payment dialog: its preset, the rouble rows, the rate corrected from a currency payment, and OK's checks.
struct PaymentDialog : Payment {
    Twnd_ost* ost = nullptr;

    PaymentDialog() { ost = &ws.create(ws.wnd_ost); }
    ~PaymentDialog() override { ost->hide(); }

    void show(const OstRequest& request, bool full = true)
    {
        ost->hide();
        ost->ost_full_payment = full ? 1 : 0;
        ost->setRequest(request);
        ost->show();
    }
    // OK with the dialog as it stands: true when it closed.
    bool ok()
    {
        ost->Button1->click();
        return !ost->isVisible();
    }
};

const OstRequest kRoubleRequest{"41/24", "RUR", "1", "RUR", "П", 1000, 0};
const OstRequest kDollarRequest{"41/24", "USD", "90", "EUR", "П", -100, 0};

TEST_F(PaymentDialog, PresetFromTheRequest)
{
    show(kRoubleRequest);
    EXPECT_EQ(ost->Edit2->text(), "1000,00");
    EXPECT_EQ(ost->Edit5->text(), "1000,00");
    EXPECT_TRUE(ost->Edit5->isReadOnly());
    EXPECT_EQ(ost->Edit6->text(), "1");
    EXPECT_EQ(ost->Edit4->text(), "1000,00");
    EXPECT_EQ(ost->Edit9->text(), "1000,00");
    EXPECT_EQ(ost->Edit10->text(), "1000,00");
    EXPECT_EQ(ost->cb1->currentText(), "БАНК");
    EXPECT_FALSE(ost->BitBtn2->isEnabled());
    EXPECT_DOUBLE_EQ(ost->ost_required, 1000);

    // The payment currency differs: no payment rate until one is picked; the request's rate may be corrected.
    show(kDollarRequest);
    EXPECT_EQ(ost->Edit2->text(), "100,00");
    EXPECT_EQ(ost->Edit6->text(), "");
    EXPECT_EQ(ost->Edit4->text(), "");
    EXPECT_EQ(ost->Edit9->text(), "9000,00");
    EXPECT_TRUE(ost->BitBtn2->isEnabled());

    // A part: the amount is typed, the payment rows are hidden.
    show(kRoubleRequest, false);
    EXPECT_EQ(ost->Edit5->text(), "");
    EXPECT_FALSE(ost->Edit5->isReadOnly());
    EXPECT_FALSE(ost->Edit4->isVisible());
    EXPECT_FALSE(ost->Edit10->isVisible());
}

// Leaving the actual amount: a rouble side may not change; a currency payment corrects the request's rate.
TEST_F(PaymentDialog, ActualAmountOfACurrencyPaymentCorrectsTheRate)
{
    show(kDollarRequest);
    ost->Edit6->setText(QStringLiteral("100"));
    ost->Edit4->setText(QStringLiteral("90,01"));
    ost->Edit4KeyUp();
    EXPECT_EQ(ost->Edit10->text(), "9001,00");
    ost->Edit4Exit();
    EXPECT_EQ(ost->Edit7->text(), "90,0100");
    EXPECT_EQ(ost->Edit9->text(), "9001,00");
    EXPECT_EQ(dialogs.lastShown(), QStringLiteral("Разница рублевого покрытия для оплаты составляет 1,00\r\nДля "
                                                  "сохранения учета по бюджету и договору курс валюты заявки изменен "
                                                  "с 90 на 90,0100"));
    EXPECT_TRUE(ok());
    EXPECT_EQ(ost->choice().requestRate, "90,0100");
    EXPECT_EQ(ost->choice().actualAmount, "90,01");

    show(kRoubleRequest);
    ost->Edit4->setText(QStringLiteral("1000,01"));
    ost->Edit4KeyUp();
    ost->Edit4Exit();
    EXPECT_EQ(dialogs.lastShown(), "Сумму оплаты изменять нельзя . Это ошибка. "
                                   "Вы должны изменить сумму заявки");
    EXPECT_EQ(ost->Edit7->text(), "1");
    EXPECT_FALSE(ok());
}

TEST_F(PaymentDialog, OkChecks)
{
    struct Case {
        const char* what;
        bool full;
        std::function<void(Twnd_ost&)> fill;
        const char* refusal;   // nothing: accepted
    };
    const Case cases[] = {
        {"part a little below the total", false, [](Twnd_ost& o) { o.Edit5->setText("999,995"); },
         "Указана неверная сумма Частичной оплаты"},
        {"part below the total", false, [](Twnd_ost& o) { o.Edit5->setText("999,98"); }, nullptr},
        {"part above the total", false, [](Twnd_ost& o) { o.Edit5->setText("1000,01"); },
         "Сумма оплаты превышает сумму заявки"},
        {"part empty", false, [](Twnd_ost&) {}, "Укажите сумму оплаты"},
        {"part not a number", false, [](Twnd_ost& o) { o.Edit5->setText("сто"); }, "Сумма 'сто' не является числом"},
        {"full", true, [](Twnd_ost&) {}, nullptr},
        {"full without an actual amount", true, [](Twnd_ost& o) { o.Edit4->clear(); },
         "Укажите сумму и валюту фактической оплаты"},
        {"full with two rates of one currency", true, [](Twnd_ost& o) { o.Edit6->setText("1,5"); },
         "Ошибка - курс заявки и курс оплаты не должны отличаться"},
        {"full with one rate written as the currency book writes it", true,
         [](Twnd_ost& o) { o.Edit6->setText("1,0000"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(kRoubleRequest, c.full);
        c.fill(*ost);
        dialogs.clearShown();
        EXPECT_EQ(ok(), c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(dialogs.lastShown(), QString::fromUtf8(c.refusal));
        }
    }
}

}   // namespace
