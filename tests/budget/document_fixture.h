// Payment documents and receipts for tests: rows given as field -> value, appended to a table of the database
// folder (made with its layout when missing).
#pragma once

#include "platform/dbf/table.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QVariant>
#include <map>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace budgettest {

using Values = std::map<QString, QVariant>;

inline void appendRows(const QString& db, const QString& name, const tables::Layout& layout,
                       const std::vector<Values>& list)
{
    if (!dbf::Table::exists(db, name))
        tables::createTable(db, name, layout);
    dbf::Table t = dbf::Table::open(db, name);
    for (const Values& r : list) {
        t.append();
        for (const auto& [field, value] : r)
            t.field(field).set(value);
        t.post();
    }
}

// Another copy of the program holding table `name` open (and, with `record`, that record locked) until the
// object goes.
class OtherCopy {
public:
    OtherCopy(const QString& db, const QString& name, qint64 record = 0)
    {
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            try {
                dbf::Table t = dbf::Table::open(db, name);
                if (record > 0) {
                    t.go(record);
                    t.edit();
                }
                char c = 1;
                (void)!::write(ready[1], &c, 1);
                (void)!::read(done[0], &c, 1);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
    }
    ~OtherCopy()
    {
        ::close(done_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

private:
    pid_t pid_ = -1;
    int done_ = -1;
};

} // namespace budgettest
