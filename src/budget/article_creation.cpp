// Leaf rows added to a quarter table, checked and appended under the table's append hold.
#include "budget/article_creation.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/codepage.h"

#include <string_view>

namespace budget {

namespace {

// Takes the scan from its caller, so articleExists can look through the folder's table while
// addLeaf looks through the table whose appends it already holds. A table lacking one of the four
// fields throws before any row is read.
bool hasRow(const dbf::Scan& scan, const ArticleKey& key)
{
    const dbf::Layout& l = scan.layout();
    const int fields[] = {l.indexOf(u"TPB"), l.indexOf(u"ZFO"), l.indexOf(u"PROEKT"), l.indexOf(u"VIDDT")};
    for (int f : fields)
        if (f < 0)
            throw dbf::Error(QStringLiteral("В таблице бюджета нет поля статьи или ее классификации"), scan.path());
    // As the field stores it: cut to its width, trailing blanks dropped.
    const auto bytes = [&](const QString& s, int field) {
        // Cutting the key the way the field does makes an overlong code match the row it would be
        // stored as: with a width of 4, "12345" is looked for as "1234".
        QByteArray b = text::encode(s, l.codePage()).left(l.field(field).width);
        while (b.endsWith(' '))
            b.chop(1);
        return b;
    };
    const QByteArray wanted[] = {bytes(key.article, fields[0]), bytes(key.zfo, fields[1]),
                                 bytes(key.proekt, fields[2]), bytes(key.viddt, fields[3])};
    bool found = false;
    scan.forEach([&](const dbf::RecordView& r) {
        // Returning true moves on to the next record, so one differing field is enough to pass a
        // row over; false ends the scan at the first full match.
        for (int i = 0; i < 4; ++i)
            if (r.trimmed(fields[i]) != std::string_view(wanted[i]))
                return true;
        found = true;
        return false;
    });
    return found;
}

} // namespace

bool articleExists(const QString& folder, const QString& table, const ArticleKey& key)
{
    return hasRow(dbf::Scan(folder, table), key);
}

bool addLeaf(const QString& folder, const QString& table, const NewLeaf& leaf)
{
    dbf::Table t = dbf::Table::open(folder, table);
    // The hold has to come before the scan. Taken after it, another copy could append the same
    // article between the check and the append.
    t.holdAppends();
    if (hasRow(dbf::Scan(t), leaf.key))
        return false;
    t.append();
    t.field("t").set(0);
    t.field("KV").set(leaf.quarter);
    t.field("TPB").set(leaf.key.article);
    t.field("NMB").set(leaf.name);
    t.field("ZFO").set(leaf.key.zfo);
    t.field("PROEKT").set(leaf.key.proekt);
    t.field("VIDDT").set(leaf.key.viddt);
    t.field("DEP").set(QStringLiteral("0"));
    t.field("VAYN").set(QStringLiteral("0"));
    if (leaf.zeroAmounts) {
        t.field("S1T").set(0.0);
        t.field("S2TR").set(0.0);
    }
    t.post();
    return true;
}

} // namespace budget
