// The printed act of acceptance and transfer of bills (Takt) over the act's bill list.
#pragma once

#include <QString>
#include <QStringList>

namespace report {
struct Layout;
}

namespace securities {

struct ActPrint {
    QString number;          // NP
    QString date;            // D4 as it is shown
    QStringList body;        // the lines of M1
    QStringList signature;   // the lines of m2
    bool withDrawing = true; // the place and dates columns: false when the last bill of the list has no DS
};

// A4 portrait; the detail runs over the fields NM, SER, NOMER, NOM, MS, DS, DP of the act list VEK.
report::Layout actLayout(const ActPrint& act);

} // namespace securities
