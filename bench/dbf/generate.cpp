// dbf_generate FOLDER NAME ROWS: writes a monthly archive of payment documents for the benchmarks.
#include "paydoc_layout.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: dbf_generate FOLDER NAME ROWS\n");
        return 2;
    }
    try {
        benchdbf::generateArchive(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
