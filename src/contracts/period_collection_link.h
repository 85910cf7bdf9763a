// What the contracts windows use of the period collection docot, which the budget keeps above them: an interface
// src/app wires to the main window's getdocd, so this folder never includes the budget's headers.
#pragma once

#include <QDate>
#include <QString>

namespace contracts {

class PeriodCollection {
public:
    virtual ~PeriodCollection() = default;
    // Rebuilds docot (Twnd_main.getdocd): kind 1 expenses, 2 receipts, 3 both; contract and stage -1 for any;
    // `inWork` adds the requests in work of the period. Throws dbf::Error, leaving the previous docot.
    virtual void getdocd(int kind, qint64 contract, const QDate& first, const QDate& last, qint64 stage,
                         bool inWork) = 0;
    // Rebuilds docot for the payment schedule (Twnd_main.getdoc): kind 4 expenses, 5 receipts, from the archives
    // of the period; `budgetOnly` takes budget documents only. Throws dbf::Error, leaving the previous docot.
    virtual void getdoc(int kind, const QDate& first, const QDate& last, bool budgetOnly) = 0;
    // The folder docot is in.
    virtual QString folder() const = 0;
};

} // namespace contracts
