// dbfcat TABLE.dbf: prints a table as tab-separated UTF-8 (field names, then one line per live record),
// for comparing the engine with other readers. Numbers as stored, dates yyyy-mm-dd, blanks empty.
#include "platform/dbf/error.h"
#include "platform/dbf/scan.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

namespace {

// Tabs and line breaks inside values would break the columns.
void appendEscaped(std::string& out, const QString& s)
{
    for (const char c : s.toStdString()) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
}

void appendValue(std::string& out, const dbf::RecordView& r, int f)
{
    if (r.isBlank(f))
        return;
    switch (r.layout().field(f).type) {
    case 'N':
    case 'F':
        out.append(r.trimmed(f).substr(r.trimmed(f).find_first_not_of(' ')));
        return;
    case 'D':
        out += r.date(f)->toString(Qt::ISODate).toStdString();
        return;
    default:
        appendEscaped(out, r.string(f));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dbfcat TABLE.dbf\n");
        return 2;
    }
    try {
        const dbf::Scan scan(QString::fromLocal8Bit(argv[1]));
        const int n = scan.layout().fieldCount();
        std::string out;
        for (int f = 0; f < n; ++f)
            out += (f ? "\t" : "") + scan.layout().field(f).name.toStdString();
        out += '\n';
        scan.forEach([&](const dbf::RecordView& r) {
            for (int f = 0; f < n; ++f) {
                if (f)
                    out += '\t';
                appendValue(out, r, f);
            }
            out += '\n';
            if (out.size() > (1 << 20)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        });
        std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const dbf::Error& e) {
        std::fprintf(stderr, "dbfcat: %s\n", e.what());
        return 1;
    }
    return 0;
}
