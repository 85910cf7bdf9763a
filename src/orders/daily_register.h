// The daily register of payment orders with balances: its standing parameters (drgalt, dr1galt, dr2galt), the receipts
// of a day and the blocked orders to go out, and the one sheet written from them.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace dbf {
class Table;
}
namespace sheet {
class Sheet;
}

namespace orders {

inline constexpr int kDailySlots = 8;

struct DailySlot {
    QString account;               // ACi
    QString bank;                  // BKi; a name beginning "_" is listed only beside the receipts
    std::optional<double> balance; // Si, blank when unknown
};

struct DailyPlacement {
    QString name, term;
    double amount = 0;
};

struct DailyParams {
    std::array<QString, kDailySlots> signatures; // NM1..NM8: position, name in pairs
    std::array<DailySlot, kDailySlots> accounts;
    QList<DailyPlacement> placements; // drgalt, dr1galt, dr2galt in order; named ones only
};

// One receipt or order as the register lists it; `name` is the payer of a receipt, the payee of an order, `bank` the
// payee's bank of a receipt, the payer's bank of an order, `account` the account it counts on.
struct DailyDocument {
    QString NP{}, FIOZ{}, name{}, GROUND{}, bank{}, account{};
    double sum = 0;
};

enum class DailySort { Number, Applicant, Counterparty, Bank }; // rg1: "№ п.п.", "Департамент", ...

struct DailyChoice {
    QDate registerDate;      // dtp1
    QDate receiptsDate;      // dtp2
    bool receipts = true;    // ccb2
    bool onlyMarked = false; // cb1: write-offs marked for printing only
    DailySort sort = DailySort::Number;
    QString userFio;
};

// The balances S1..S8 of drgalt's record from koracc.SUM3 by account (an account koracc lacks, or whose SUM3 is no
// number, leaves its balance blank; an empty account keeps its balance). Returns the accounts whose SUM3 is no number.
QStringList refreshDailyBalances(dbf::Table& drgalt, const QString& dbPath);

// The parameters as the three tables of the database folder hold them (their first records).
DailyParams readDailyParams(const QString& dbPath);

// The receipts of the day from its month's archive in roubles, without returns of placements (NBAL 10305..., 10301...),
// in the chosen order. Throws platform::MessageError naming the archive when it is missing.
QList<DailyDocument> readDailyReceipts(const QString& dbPath, const QDate& day, DailySort sort);
// The orders in preparation blocked by their preparer (and marked for printing when onlyMarked), in order.
QList<DailyDocument> readDailyWriteOffs(const QString& dbPath, bool onlyMarked, DailySort sort);

// Writes the register into the template's sheet. Returns the cross-check messages (turnovers by account that do not add
// up to the grand total by more than a rouble), to be shown; the sheet is complete either way.
QStringList fillDailyRegister(sheet::Sheet& sheet, const DailyParams& params, const DailyChoice& choice,
                              const QList<DailyDocument>& receipts, const QList<DailyDocument>& writeOffs);

} // namespace orders
