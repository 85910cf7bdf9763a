// How the paper register's reports read papers: dates compared as calendar
// dates with an empty date earlier than any, and a walk over a register table
// handing each paper's fields over as the checks read them.
#pragma once

#include "securities/paper_register.h"

#include <QDate>
#include <functional>

namespace dbf {
class Table;
}

namespace securities {

inline bool dateBefore(const QDate& a, const QDate& b)
{
    if (!a.isValid())
        return b.isValid();
    return b.isValid() && a < b;
}

// A set date within d1..d2.
inline bool dateWithin(const QDate& date, const QDate& d1, const QDate& d2)
{
    return date.isValid() && !dateBefore(date, d1) && !dateBefore(d2, date);
}

QDate paperDate(const PaperField& paper, const char* field);

// Calls fn for every paper of `table` in `folder`, in table order, with its
// fields and the cursor standing on it. Throws the engine's error when the
// table cannot be read.
void forEachPaper(const QString& folder, const QString& table,
                  const std::function<void(const PaperField&, dbf::Table&)>& fn);

} // namespace securities
