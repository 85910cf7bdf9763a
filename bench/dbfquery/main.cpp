// dbfquery FOLDER "select ...": prints a query's result over the tables of FOLDER as tab-separated UTF-8 text,
// a header line of column names first. For checking queries and timing them by hand.
#include "platform/dbf/error.h"
#include "platform/sql/error.h"
#include "platform/sql/query.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: dbfquery FOLDER \"select ...\"\n");
        return 2;
    }
    try {
        sql::Query q(args[1], args[2]);
        QStringList names;
        for (const auto& c : q.columns())
            names << c.name;
        QByteArray out = names.join(u'\t').toUtf8() + '\n';
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (int c = 0; c < int(q.columns().size()); ++c)
                cells << q.field(c).asString();
            out += cells.join(u'\t').toUtf8() + '\n';
        }
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    } catch (const sql::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const dbf::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
