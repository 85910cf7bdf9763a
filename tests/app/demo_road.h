// A demo folder made by the newdb program as scripts/demo makes it (a relative folder), the whole workstation
// over it with DEMO logged in through the login window, and one helper per step of the money's road through the
// windows' handlers, as the user walks it.
#pragma once

#include "platform/text/clock.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "ui/workstation.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPushButton;

namespace ui {
class DataSource;
}

namespace demoroad {

// A new request as the user fills it in: payee from the counterparties, article from the budget window, the
// request's and the payment's currency from the currency book.
struct NewRequest {
    QString payee;   // NMPOL of the counterparty
    QString article; // TPB of the budget leaf
    QString amount;  // as typed, "123456,78"
    QString basis;
    QString currency = QStringLiteral("RUR"); // VAL of the currency book
};

// A budget row's booked sums, roubles.
struct Booked {
    double prepared = 0, paid = 0;
    bool operator==(const Booked&) const = default;
};

class Road {
public:
    Road();
    ~Road();
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    const QString& db() const { return db_; }
    const QString& folder() const { return folder_; }
    const QDate& today() const { return today_; }
    testsupport::TestDialogs dialogs;

    // --- the main window ---
    QPushButton* mainButton(const char* name) const;
    // Turns to the main window's page holding the button and clicks it, as the user opens a module.
    void open(const char* button);

    // --- requests ---
    // "Ввод заявок", the new request's pickers and fields, "Оформить": the request's number.
    QString enterAndPrepare(const NewRequest& r);
    // "Прием заявок", the request of number `n`, "Принять".
    void accept(const QString& n);
    // "Заявки к оплате", the request, "Оплата" with the dialog as it comes (amount, currency and rates preset); the
    // error message `refusal`, when given, expected once the dialog is closed.
    void pay(const QString& n, const QString& refusal = {});

    // --- rouble orders ---
    // "Рублевые п.п": the order of request `n`; the payer "По умолчанию", "Без НДС", "Сумма пр.": its number.
    QString completeOrder(const QString& n);
    // Marks the order and prints: the text of the printed form (pdftotext).
    QString print(const QString& n);
    // "Отправить (Выгрузить в Кл-Банк)".
    void send(const QString& n);

    // --- statements ---
    // "Прием выписок": the account `acc`, "Загр.вып.из файла" (then, for a text without balances, the balances typed
    // as the user enters them), "Обработать".
    void loadAndPost(const QString& acc, std::optional<std::pair<double, double>> typedBalances = std::nullopt);
    // "Квитовка", "Автоквитовка": its closing message.
    QString reconcile();
    // "В архив": its closing message.
    QString archive();

    // --- budget ---
    // The quarter table's booked sums of a leaf (article and its classification as the leaf holds them).
    Booked booked(const QString& article, const QString& table = {}) const;
    // "Бюджет" of the budget window on expenses (or receipts) from the quarter's first day to today: the rows of the
    // calculation, leaf by leaf, against the quarter table's.
    struct Calculated {
        QString article, zfo;
        Booked booked, calculated;
    };
    std::vector<Calculated> calculateBudget(bool receipts = false);
    // "Исполнение БДДС" for the current quarter: the report's work table, paid in money (S2DR) by leaf article.
    std::map<QString, double> executionReport();

    // --- receipts ---
    // "Поступления", "Новые": the message.
    QString takeReceiptsIn();
    // The receipt of order `np` classified through "Статья бюджета" with the budget window's pick of `article`.
    void classifyReceipt(const QString& np, const QString& article);
    // "В АРХИВ": the message.
    QString archiveReceipts();

    // --- what the clerk reads ---
    // The values of a field in the rows of a table whose field `key` holds `value`.
    QStringList column(const QString& table, const char* field, const char* key = nullptr,
                       const QString& value = {}) const;
    double number(const QString& table, const char* field, const char* key, const QString& value) const;
    // Moves the data source to the row whose field holds the value; fails the test when none does.
    static void select(ui::DataSource& source, const char* field, const QString& value);

private:
    void makeDemo();
    void logIn();

    testsupport::TempHome home_;
    QDate today_;
    std::optional<text::ScopedClock> clock_;
    QString folder_, db_, previousCurrent_;
    std::unique_ptr<ui::Workstation> ws_;
};

} // namespace demoroad
