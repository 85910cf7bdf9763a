// The quarter of a date as every posting into a quarter budget table needs it.
#pragma once

#include <QDate>
#include <QString>

namespace requests {

struct Quarter {
    QString cur_quarter;   // "1".."4"
    int quarter_month = 0; // 1..3, the month within the quarter
    int kvartal_month = 0; // 1..12
    QString budget_table;  // "b" + yyyy + quarter: the expenses quarter table of the date
};

// The quarter of `date`; a null date gives an empty Quarter.
Quarter kvartal(const QDate& date);

} // namespace requests
