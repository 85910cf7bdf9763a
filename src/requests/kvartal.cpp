// Quarter computation shared by every subsystem that posts into a quarter budget table.
#include "requests/kvartal.h"

#include "tables/names.h"

namespace requests {

Quarter kvartal(const QDate& date)
{
    if (!date.isValid())
        return {};
    const int month = date.month();
    const int quarter = tables::quarterOfMonth(month);
    return {QString::number(quarter), (month - 1) % 3 + 1, month, tables::expenseBudgetName(date.year(), quarter)};
}

} // namespace requests
