// The KBK and OKATO directories (kbkf, okato): the lists the directory window shows, the control sum of the
// social-tax codes, the prefix search and where a picked code goes.
#pragma once

#include "platform/sql/expr.h"

#include <QString>
#include <QStringList>

namespace ui {
class Workstation;
}

namespace orders {

// A list of the directory window: query text with its parameters.
struct KbkList {
    QString text;
    sql::Params params;
};
KbkList allKbkList();                      // kbkf by code
KbkList socialTaxKbkList();                // kbkf codes marked "ЕСН", by name
KbkList okatoList();                       // okato by code
// kbkf codes of one kind ("0" profit, "1" VAT, "2" other) and type ("0" tax, "1" penalty, "2" fines); an
// unchosen group (-1) matches nothing.
KbkList kbkListOf(int kind, int type);

// The row of the first code (in list order) that begins with `prefix`, letter case counting; -1 when none.
int firstCodeWithPrefix(const QStringList& codes, const QString& prefix);

// The sum of the filled control sums. A value that is not a number throws std::runtime_error
// "Контрольная сумма '…' не является числом".
double controlSum(const QStringList& values);
// "Общая контрольная сумма " + the sum as "#,#.00".
QString controlSumText(double sum);

inline constexpr char16_t kKindAndTypeFirst[] = u"Предварительно укажите ВИД и ТИП КБК";

// Writes the picked code where the selectors send it (kbk_target, kbk_for_request): the request's basis, the
// order's KBK or OKATO, or the tax template's; the target's current record is posted. A target without a record
// is refused with a message (ui::Abort).
void pickKbk(ui::Workstation& ws, const QString& code);

} // namespace orders
