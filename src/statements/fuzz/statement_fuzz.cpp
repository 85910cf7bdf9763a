// libFuzzer targets: arbitrary bytes read as a bank statement by one family of readers (FUZZ_KEYS 99/88,
// FUZZ_LINES 90/91, FUZZ_IMPEX 92, FUZZ_POSITIONAL, FUZZ_BANK the dBase layouts). The first byte picks the
// format code where the family has several; the positional settings and the IMPEX answers come from the input.
// A read either succeeds or is refused with StatementError; anything else is a fault.
#include "platform/dbf/error.h"
#include "statements/readers.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <unistd.h>

using namespace statements;

namespace {

StatementAccount account(int code)
{
    StatementAccount a;
    a.acc = QStringLiteral("40702810900000000001");
    a.transit = QStringLiteral("40702810000000000099");
    a.name = QStringLiteral("БАНК");
    a.code = code;
    a.central = code % 2;
    a.ownOnly = code % 3 == 0;
    return a;
}

[[maybe_unused]] const QString& folder()
{
    static const QString dir = [] {
        const QString d = QDir::temp().filePath(QStringLiteral("statement-fuzz-%1").arg(::getpid()));
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

void read(const QByteArray& in)
{
    const int pick = in.isEmpty() ? 0 : static_cast<unsigned char>(in[0]);
    const QByteArray file = in.mid(1);
    const QString name = QStringLiteral("fuzz.txt");
#if defined(FUZZ_KEYS)
    read1cKeys(file, account(pick % 2 ? 99 : 88), name);
#elif defined(FUZZ_LINES)
    if (pick % 2)
        read1cLines(file, account(90), name);
    else
        read1cOld(file, account(91), name);
#elif defined(FUZZ_IMPEX)
    int asked = 0;
    readImpex(file, account(92), name, [&](const QString&) { return (pick >> (asked++ % 8)) & 1; });
#elif defined(FUZZ_POSITIONAL)
    const QByteArray s = in.left(13);
    const auto v = [&](int i, int mod) { return i < s.size() ? static_cast<unsigned char>(s[i]) % mod : 1; };
    PositionalSettings p{v(0, 20), v(1, 200), v(2, 20), v(3, 200), v(4, 200), v(5, 200), v(6, 200),
                         v(7, 200), v(8, 12),  v(9, 250), v(10, 8), v(11, 20), v(12, 20)};
    readPositional(in.mid(13), account(pick % 2 ? 70 : 15), p, name);
#elif defined(FUZZ_BANK)
    for (const char* table : {"/STATMNT.dbf", "/Statment.dbf"}) {
        QFile f(folder() + QLatin1String(table));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.write(file);
    }
    if (pick % 2)
        readStatmnt(folder() + QStringLiteral("/STATMNT.dbf"), account(98));
    else
        readStatment(folder(), account(80));
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const StatementError&) {
    }
    return 0;
}
