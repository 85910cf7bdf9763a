// Printed payment orders: the print copy of the marked orders with its changes
// for the form, the payment order form 0401060 and the currency transfer order.
#pragma once

#include "platform/report/layout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace dbf {
class Table;
}

namespace orders {

// The fields of an order that its print copy changes for the form.
struct PrintFields {
    QString NP{}, P101{}, R20{}, ZR3{}, P1071{}, P1072{}, P1073{}, P109{}, ACCPOL{}, KABP{}, KBK{}, SUMPR{};
};

// The print copy of an order: the short number while `shortNumbers`; the code
// ("Код", R20) moved to ZR3 and the tax period into R20 for a tax order; a
// short P109 cut to its first character; placeholders of twenty zeros and the
// "SV" code emptied; the amount in words without its zero kopecks.
PrintFields printedFields(PrintFields order, bool shortNumbers);

// Copies every row of `orders` (in its order, under its filter) into the empty
// table `print` with the changes of printedFields; the orders stay as they are.
// Returns the number of rows copied.
int fillPrintTable(dbf::Table& orders, dbf::Table& print, bool shortNumbers);

// Clears the print mark of the orders `records` of `doc` in `dbPath` that still carry it, each under its record
// lock (another copy may have taken a mark back meanwhile); with `owner`, only marks that user set. `alsoSet`
// is written into every order cleared.
void clearPrintMarks(const QString& dbPath, const QList<qint64>& records, const std::optional<QString>& owner,
                     const QList<std::pair<QString, QString>>& alsoSet = {});

// "КОД (УИН) может не поместиться в печатную форму " + code: the warning of
// marking an order with a long code.
QString longCodeWarning(const QString& code);

// The payment order form 0401060 over the print table: one order to a page.
report::Layout paymentOrderLayout();

// The currency transfer order over the currency orders; `today` is its date of
// entering.
report::Layout customerTransferLayout(const QDate& today);

} // namespace orders
