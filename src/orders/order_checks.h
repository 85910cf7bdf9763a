// The checks a rouble payment order passes before it is marked for printing or sent (Twnd_rpp.checkpp), with
// the payer-KPP check (Twnd_rpp.kppqel) and the account key of the payee's account.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace ui {
class Dialogs;
}

namespace orders {

// What the checks read of the order.
struct CheckedOrder {
    QString NP, SUMPR, INNPL, INNPOL, P101, KPPP, KPPL, KBK, OKATO, P106, P1071, P108, P109, R20;
    QString BICBPOL, KABP, ACCPOL;
    QDate D4;
};

struct CheckModes {
    bool dorn = false;   // central company
    bool vayn = false;   // regional branch
    bool luma = false;   // engineering subsidiary
    QDate workDate;
};

struct CheckResult {
    bool passed = false;
    std::optional<QDate> newDate{}; // the order date the subsidiary's check moved to the business date
};

// Runs the checks in order, each failure shown (questions asked) through `dialogs`; the first that fails ends
// them. `settingsKpp` reads the company's KPP from the settings record when the payer-KPP check needs it.
CheckResult checkOrder(const CheckedOrder& order, const CheckModes& modes, ui::Dialogs& dialogs,
                       const std::function<QString()>& settingsKpp);

// Twnd_rpp.kppqel: true to go on (the payer's KPP is the company's, or the user goes on anyway).
bool kppqel(const QString& kppp, const QString& companyKpp, ui::Dialogs& dialogs);

inline constexpr char16_t kIncompleteOrder[] = u"Основные параметры П.П оформлены неполностью.Операция отменяется";

} // namespace orders
