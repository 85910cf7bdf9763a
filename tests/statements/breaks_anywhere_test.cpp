// Statement files broken by one line break (LF, CR or CR LF) at every place between two characters of their lines,
// in the file saved with CR LF, LF and CR line ends: key names, "=", section words, markers, values, blanks, line
// starts and ends; and broken twice inside their names and values. Each damaged file reads as its whole twin (free
// text differing in blanks only) or is refused naming a line of the file; a positional file, whose lines are known by
// their places alone, may also read as any such file reads, the clerk told of the line. The outcome is printed by the
// kind of place broken. Each line indented, or ending in blanks or a tab, reads the same way. Then the cases met one by
// one, texts in UTF-8 and UTF-16 with a byte out of place, and the positional layouts over files that end in blank
// lines.
#include "reader_support.h"
#include "statements/statement_source.h"
#include "support/case_name.h"

#include <QSet>
#include <cstdio>
#include <map>

using namespace statements;
using namespace readertest;

namespace {

// A fixture, every place of every line of which is broken, and the format code it is read with.
struct BrokenFixture {
    const char* name;
    int code;
};

const BrokenFixture kBrokenFixtures[] = {
    {"k99_transit.txt", 99}, {"k99.txt", 99}, {"k88_own.txt", 88}, {"k88.txt", 88},
    {"l90.txt", 90},         {"o91.txt", 91}, {"impex92.txt", 92}, {"pos866.txt", 10},
};

struct OwnLineEnd {
    const char* name;
    const char* bytes;
};
const OwnLineEnd kOwnLineEnds[] = {{"CRLF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
const OwnLineEnd kBreaks[] = {{"LF", "\n"}, {"CR", "\r"}, {"CR LF", "\r\n"}};

const QString kBrokenTransit = QStringLiteral("40702810000000000099");

// Free text compared with its blanks left out.
QString withoutBlanks(QString s)
{
    s.remove(u' ');
    s.remove(u'\t');
    return s;
}

// What a damaged file's read must share with its twin's: every field as the table keeps it (trailing blanks
// dropped), free text (purpose, names, bank) without its blanks, and every message.
QString twinForm(const StatementRead& r)
{
    QStringList out{balanceOf(r)};
    for (const StatementLine& l : r.lines) {
        QStringList fields;
        for (const LineMember& m : lineMembers()) {
            QString v = l.*m.member;
            while (v.endsWith(u' '))
                v.chop(1);
            const QByteArray name(m.field);
            if (name == "OSN" || name == "POL" || name == "PBN") {
                v = withoutBlanks(v);
            } else if (name == "nmpl") {
                // "~" + the payer's taxpayer number, a blank and the name: the number compared as it is.
                const qsizetype blank = v.startsWith(u'~') ? v.indexOf(u' ') : 0;
                v = blank < 0 ? v : v.left(blank) + u'|' + withoutBlanks(v.mid(blank));
            }
            fields << QString::fromLatin1(m.field) + u'=' + v;
        }
        out << fields.join(u'|');
    }
    // A note naming a line names it in the file read, where a line end more moves it.
    static const QRegularExpression lineNumbers(QStringLiteral("(строк[аи]) \\d+"));
    out << QString(r.closingMessage).replace(lineNumbers, QStringLiteral("\\1 N"))
        << r.notices.join(u'\n').replace(lineNumbers, QStringLiteral("\\1 N"));
    return out.join(u'\n');
}

struct Outcome {
    bool read = false;
    StatementRead statement;
    QString refused;
    mutable QString form;

    const QString& text() const
    {
        if (form.isNull())
            form = read ? twinForm(statement) : refused;
        return form;
    }
    // Whether it reads as `twin` does: the same statement, or one whose free text differs in blanks only.
    bool sameAs(const Outcome& twin) const
    {
        return read && twin.read && (statement == twin.statement || text() == twin.text());
    }
};

Outcome readBroken(const QByteArray& bytes, int code)
{
    StatementAccount a = account(code);
    a.transit = kBrokenTransit;
    Outcome o;
    o.refused = refusal([&] {
        o.statement =
            readStatementBytes(bytes, a, posSettings(), QStringLiteral("f"), [](const QString&) { return true; });
    });
    o.read = o.refused == u"(read)";
    return o;
}

// The line a refusal names, 0 when it names none.
int lineNamed(const QString& refused)
{
    static const QString prefix = QStringLiteral("Выписка f, строка ");
    if (!refused.startsWith(prefix))
        return 0;
    return refused.mid(prefix.size()).section(u':', 0, 0).toInt();
}

// A place at an end of a line, whatever the format: nullptr for one inside it.
const char* placeAtAnEnd(const QString& line, qsizetype at)
{
    if (line.trimmed().isEmpty())
        return "empty line";
    if (at == 0)
        return "line start";
    return at == line.size() ? "line end" : nullptr;
}

// The kind of a place of a 1C text line: where it stands against the key, its "=" and its value.
const char* placeIn1c(const QString& line, qsizetype at)
{
    static const QStringList markers{QStringLiteral("1CClientBankExchange"), QStringLiteral("СекцияРасчСчет"),
                                     QStringLiteral("КонецРасчСчет"), QStringLiteral("КонецДокумента"),
                                     QStringLiteral("КонецФайла")};
    if (const char* end = placeAtAnEnd(line, at))
        return end;
    const qsizetype eq = line.indexOf(u'=');
    if (markers.contains(line.trimmed()) || (line.startsWith(u"СекцияДокумент") && (eq < 0 || at < eq)))
        return "section word or marker";
    if (eq < 0)
        return "line without a key";
    if (at < eq)
        return "key name";
    if (at == eq)
        return "right before \"=\"";
    if (at == eq + 1)
        return "right after \"=\"";
    return line[at - 1] == u' ' || line[at] == u' ' ? "value, beside a blank" : "value";
}

// IMPEX blocks: markers, labels before the values ("Номер: "), the values, the account and BIC columns.
const char* placeInImpex(const QString& line, qsizetype at)
{
    if (const char* end = placeAtAnEnd(line, at))
        return end;
    if (!line.contains(u':') && line.startsWith(u' '))
        return "account and BIC columns";
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return "section word or marker";
    qsizetype value = colon + 1;
    while (value < line.size() && line[value] == u' ')
        ++value;
    if (at <= colon)
        return "label";
    return at < value ? "blanks before the value" : "value";
}

// Positional lines: the header and trailer, and in a document line the columns of its values.
const char* placeInPositional(const QString& line, qsizetype at, int number, int lines)
{
    const PositionalSettings s = posSettings();
    const int dateLine = std::max(s.X0, s.B) + 1;
    if (const char* end = placeAtAnEnd(line, at))
        return end;
    if (number <= dateLine)
        return number == s.X0 ? "incoming balance line" : "header line";
    if (number > lines - s.E)
        return number == lines - s.X1 - 1 ? "outgoing balance line" : "trailing line";
    const int column = int(at) + 1; // the character after the break
    const auto within = [&](int from, int length) { return column > from && column < from + length; };
    if (within(s.DT, s.LD))
        return "date column";
    if (within(s.KOM + 1, 5))
        return "number column";
    if (within(s.D0, 18) || within(s.K0, 18))
        return "amount column";
    if (column > s.LN)
        return "purpose column";
    return "blank columns";
}

struct PlaceTally {
    int tried = 0, twins = 0, refused = 0, atTheBreak = 0, told = 0, wrong = 0;
};

// A positional line is found by its place alone: a line end of the file's own inside a line makes lines of the
// layout of its pieces, which no reader can tell from the bank's. They load as any file of the layout loads (a line
// without an amount as an expense), and the clerk is told of the line and of balances the documents do not meet.
bool toldOfALine(const Outcome& got, const Outcome& twin)
{
    const QStringList& notices = got.statement.notices;
    return got.read && std::any_of(notices.begin(), notices.end(), [&](const QString& n) {
               return !twin.statement.notices.contains(n) && n.contains(QStringLiteral("строк")) &&
                      n.endsWith(QStringLiteral("Сверьте выписку с банком"));
           });
}

// Blanks or a tab before a line's text or after it, as an editor or a bank's program may leave them: each line
// indented by one blank, four blanks and a tab in turn, and ending in blanks (one to three, by the line) or a tab.
struct Padding {
    const char* kind;
    const char* bytes; // nullptr: blanks, as many as the line's turn gives
    bool before;
};
const Padding kPaddings[] = {{"indented by a blank", " ", true},
                             {"indented by four blanks", "    ", true},
                             {"indented by a tab", "\t", true},
                             {"ending in blanks", nullptr, false},
                             {"ending in a tab", "\t", false}};

// Whether every field of every line ends in the same blanks and tabs as the twin's: what the free text comparison
// of twinForm leaves out, and what the table keeps in a value ("412\t" no longer matches the order "412").
bool sameEnds(const StatementRead& got, const StatementRead& twin)
{
    const auto end = [](const QString& v) {
        qsizetype n = v.size();
        while (n > 0 && (v[n - 1] == u' ' || v[n - 1] == u'\t'))
            --n;
        return QStringView(v).mid(n);
    };
    if (got.lines.size() != twin.lines.size())
        return false;
    for (qsizetype i = 0; i < got.lines.size(); ++i)
        for (const LineMember& m : lineMembers())
            if (end(got.lines[i].*m.member) != end(twin.lines[i].*m.member))
                return false;
    return true;
}

// A wrong read as a failure shows it: the first line of the read that differs from the twin's, or the refusal.
QString howItDiffers(const Outcome& got, const Outcome& twin)
{
    if (!got.read)
        return got.text();
    const QStringList a = got.text().split(u'\n'), b = twin.text().split(u'\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("read\n      %1\n  twin %2").arg(a.value(i), b.value(i));
    return QStringLiteral("the same but for blanks or tabs at the end of a value");
}

class BreaksAnywhere : public ::testing::TestWithParam<std::size_t> {};

// Every place of the fixture's chosen lines, broken by an LF, a CR and a CR LF, in the file saved with one line end;
// and every line padded with blanks or a tab before or after its text, which reads exactly as the twin (free text
// but its inner blanks) or is refused naming a line.
TEST_P(BreaksAnywhere, ReadAsTheWholeTwinOrRefusedNamingALine)
{
    const BrokenFixture& f = kBrokenFixtures[GetParam() / std::size(kOwnLineEnds)];
    const OwnLineEnd& own = kOwnLineEnds[GetParam() % std::size(kOwnLineEnds)];
    const text::CodePage cp = f.code == 10 ? text::CodePage::Cp866 : text::CodePage::Cp1251;
    const QList<QByteArray> lines = splitLines(fixture(QString::fromLatin1(f.name)));
    const QByteArray whole = lines.join(own.bytes) + own.bytes;
    const Outcome twin = readBroken(whole, f.code);
    ASSERT_TRUE(twin.read) << twin.refused.toStdString();
    PlaceTally total;
    std::map<std::string, PlaceTally> kinds;
    std::map<std::string, QStringList> wrongs;
    qsizetype offset = 0;
    for (int n = 1; n <= lines.size(); offset += lines[n - 1].size() + qsizetype(qstrlen(own.bytes)), ++n) {
        const QString line = text::decode(lines[n - 1], cp);
        for (qsizetype at = 0; at <= lines[n - 1].size(); ++at) {
            const std::string kind = f.code == 10   ? placeInPositional(line, at, n, int(lines.size()))
                                     : f.code == 92 ? placeInImpex(line, at)
                                                    : placeIn1c(line, at);
            for (const OwnLineEnd& brk : kBreaks) {
                QByteArray damaged = whole;
                damaged.insert(offset + at, brk.bytes);
                const Outcome got = readBroken(damaged, f.code);
                PlaceTally& k = kinds[kind];
                ++total.tried;
                ++k.tried;
                if (got.sameAs(twin)) {
                    ++total.twins;
                    ++k.twins;
                    continue;
                }
                // One break makes at most one line more.
                const int named = got.read ? 0 : lineNamed(got.refused);
                if (named >= 1 && named <= lines.size() + 1) {
                    ++total.refused;
                    ++k.refused;
                    // The line broken or the line the break begins; a file whose lines moved may be refused where
                    // that shows.
                    total.atTheBreak += named == n || named == n + 1;
                    continue;
                }
                if (f.code == 10 && toldOfALine(got, twin)) {
                    ++total.told;
                    ++k.told;
                    continue;
                }
                ++total.wrong;
                ++k.wrong;
                QStringList& examples = wrongs[kind];
                if (examples.size() < 12) {
                    examples << QStringLiteral("line %1, %2 at %3: «%4|%5»: %6")
                                    .arg(n)
                                    .arg(QString::fromLatin1(brk.name))
                                    .arg(at)
                                    .arg(line.left(at), line.mid(at), howItDiffers(got, twin));
                }
            }
        }
    }
    // Every line padded in turn, read against the same twin.
    PlaceTally padded;
    std::map<std::string, PlaceTally> paddedKinds;
    QStringList paddedWrongs;
    offset = 0;
    for (int n = 1; n <= lines.size(); offset += lines[n - 1].size() + qsizetype(qstrlen(own.bytes)), ++n) {
        for (const Padding& p : kPaddings) {
            QByteArray damaged = whole;
            damaged.insert(offset + (p.before ? 0 : lines[n - 1].size()),
                           p.bytes ? QByteArray(p.bytes) : QByteArray(1 + n % 3, ' '));
            const Outcome got = readBroken(damaged, f.code);
            PlaceTally& k = paddedKinds[p.kind];
            ++padded.tried;
            ++k.tried;
            if (got.sameAs(twin) && sameEnds(got.statement, twin.statement)) {
                ++padded.twins;
                ++k.twins;
                continue;
            }
            const int named = got.read ? 0 : lineNamed(got.refused);
            if (named >= 1 && named <= lines.size()) {
                ++padded.refused;
                ++k.refused;
                padded.atTheBreak += named == n;
                continue;
            }
            if (f.code == 10 && toldOfALine(got, twin)) {
                ++padded.told;
                ++k.told;
                continue;
            }
            ++padded.wrong;
            ++k.wrong;
            if (paddedWrongs.size() < 12)
                paddedWrongs << QStringLiteral("line %1 «%2», %3: %4")
                                    .arg(n)
                                    .arg(text::decode(lines[n - 1], cp), QString::fromLatin1(p.kind),
                                         howItDiffers(got, twin));
        }
    }
    std::printf("[ padded   ] code %d, %s in %s: %d lines padded, %d read as the twin, %d refused naming a line (%d "
                "the line padded), %d read by the layout with a line told, %d wrong\n",
                f.code, f.name, own.name, padded.tried, padded.twins, padded.refused, padded.atTheBreak, padded.told,
                padded.wrong);
    for (const auto& [kind, t] : paddedKinds)
        std::printf("[ padded   ]   %s: %d tried, %d as the twin, %d refused, %d told, %d wrong\n", kind.c_str(),
                    t.tried, t.twins, t.refused, t.told, t.wrong);
    EXPECT_EQ(padded.wrong, 0) << paddedWrongs.join(u'\n').toStdString();
    std::printf(
        "[ breaks   ] code %d, %s in %s: %d places tried, %d read as the twin, %d refused naming a line (%d the "
        "line of the break), %d read by the layout with a line told, %d wrong\n",
        f.code, f.name, own.name, total.tried, total.twins, total.refused, total.atTheBreak, total.told, total.wrong);
    for (const auto& [kind, t] : kinds)
        std::printf("[ breaks   ]   %s: %d tried, %d as the twin, %d refused, %d told, %d wrong\n", kind.c_str(),
                    t.tried, t.twins, t.refused, t.told, t.wrong);
    for (const auto& [kind, examples] : wrongs)
        ADD_FAILURE() << kinds[kind].wrong << " wrong loads at " << kind << ":\n" << examples.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BreaksAnywhere,
                         ::testing::Range(std::size_t(0), std::size(kBrokenFixtures) * std::size(kOwnLineEnds)),
                         [](const auto& info) {
                             const std::size_t n = std::size(kOwnLineEnds);
                             return testsupport::caseName(kBrokenFixtures[info.param / n].name) + "_" +
                                    kOwnLineEnds[info.param % n].name;
                         });

} // namespace

namespace {

// The parts of a fixture broken twice: one section (or header) and one document of each kind, and the closing line,
// as ranges of its lines (1-based, inclusive).
struct TwiceBroken {
    const char* name;
    int code;
    std::vector<std::pair<int, int>> parts;
};

const TwiceBroken kTwiceBroken[] = {
    {"k99_transit.txt", 99, {{1, 1}, {21, 29}, {30, 69}, {70, 98}, {99, 114}, {131, 131}}},
    {"k99.txt", 99, {{1, 1}, {11, 19}, {20, 39}, {40, 53}, {54, 63}, {84, 84}}},
    {"k88_own.txt", 88, {{1, 1}, {12, 20}, {21, 60}, {61, 89}, {90, 102}, {103, 103}}},
    {"k88.txt", 88, {{1, 1}, {11, 16}, {17, 27}, {34, 44}, {51, 51}}},
    {"l90.txt", 90, {{1, 9}, {10, 37}, {38, 66}, {95, 95}}},
    {"o91.txt", 91, {{1, 15}, {16, 43}, {44, 72}}},
    {"impex92.txt", 92, {{1, 28}}},
    {"pos866.txt", 10, {{1, 12}}},
};

// Breaks of two characters, each put at one place.
const OwnLineEnd kDoubleBreaks[] = {
    {"LF CR", "\n\r"}, {"CR CR", "\r\r"}, {"LF LF", "\n\n"}, {"CR LF CR LF", "\r\n\r\n"}};

// What a program or an editor that breaks a line may leave beside the break.
const char* const kBlanksBeside[] = {" ", "  ", "\t"};

// The name a line of a fixture opens with, as bytes [0, size): a key before its "=", a section word or marker, an
// IMPEX label before its ":", the words a positional header or closing line opens with (up to 16 letters); 0 for
// a line that opens with a value.
qsizetype nameSize(const QString& line, int code)
{
    if (line.trimmed().isEmpty() || line.startsWith(u' '))
        return 0;
    if (code == 10) {
        qsizetype n = 0;
        while (n < line.size() && n < 16 && !line[n].isDigit())
            ++n;
        return n > 1 && !line[0].isDigit() ? QStringView(line).left(n).trimmed().size() : 0;
    }
    const qsizetype mark = line.indexOf(code == 92 ? u':' : u'=');
    return mark < 0 ? QStringView(line).trimmed().size() : mark;
}

// Pairs of places (byte offsets of the line, first < second) a value of `size` bytes at `from` is broken at: a
// sample, at its ends and its thirds.
std::vector<std::pair<qsizetype, qsizetype>> valuePairs(qsizetype from, qsizetype size)
{
    std::vector<std::pair<qsizetype, qsizetype>> pairs;
    for (const auto& [a, b] : {std::pair{qsizetype(1), size - 1}, {size / 3, 2 * size / 3}, {1, 2}})
        if (a > 0 && a < b && b < size &&
            std::find(pairs.begin(), pairs.end(), std::pair{from + a, from + b}) == pairs.end())
            pairs.emplace_back(from + a, from + b);
    return pairs;
}

// The outcome of the damaged files of one fixture and line end.
struct TwiceTally {
    std::map<std::string, PlaceTally> kinds;
    PlaceTally total;
    QStringList wrongs;
};

// Breaks `f`, saved with `own` line ends, at two places inside each name of its chosen parts (every name once, where
// it first stands: the same name elsewhere is judged alike), at one place by a break of two characters, at one place
// by a break with a blank, two blanks or a tab after it or before it, and at a sample of pairs of places inside each
// value; `turn` picks the kinds of breaks in turn.
TwiceTally breakTwice(const TwiceBroken& f, const OwnLineEnd& own, std::size_t turn)
{
    const text::CodePage cp = f.code == 10 ? text::CodePage::Cp866 : text::CodePage::Cp1251;
    const QList<QByteArray> lines = splitLines(fixture(QString::fromLatin1(f.name)));
    const QByteArray whole = lines.join(own.bytes) + own.bytes;
    const Outcome twin = readBroken(whole, f.code);
    EXPECT_TRUE(twin.read) << twin.refused.toStdString();
    TwiceTally tally;
    const auto tryBreaks = [&](const char* kind, int n, qsizetype offset, const std::vector<qsizetype>& at,
                               const std::vector<const char*>& breaks) {
        QByteArray damaged = whole;
        for (std::size_t k = at.size(); k-- > 0;)
            damaged.insert(offset + at[k], breaks[k]);
        const Outcome got = readBroken(damaged, f.code);
        PlaceTally& t = tally.kinds[kind];
        ++t.tried;
        ++tally.total.tried;
        if (got.sameAs(twin)) {
            ++t.twins;
            ++tally.total.twins;
            return;
        }
        const int named = got.read ? 0 : lineNamed(got.refused);
        if (named >= 1 && named <= splitLines(damaged).size()) {
            ++t.refused;
            ++tally.total.refused;
            return;
        }
        if (f.code == 10 && toldOfALine(got, twin)) {
            ++t.told;
            ++tally.total.told;
            return;
        }
        ++t.wrong;
        ++tally.total.wrong;
        if (tally.wrongs.size() < 20) {
            QString where = text::decode(lines[n - 1], cp);
            for (std::size_t k = at.size(); k-- > 0;)
                where.insert(at[k], u'|');
            tally.wrongs << QStringLiteral("%1 in %2, line %3 «%4» (%5): %6")
                                .arg(QString::fromLatin1(f.name), QString::fromLatin1(own.name))
                                .arg(n)
                                .arg(where, QString::fromLatin1(kind), got.text().left(400));
        }
    };
    QSet<QString> names;
    // The breaks with blanks beside them take their kinds in a turn of their own, the other cases theirs as before.
    std::size_t besideTurn = turn;
    qsizetype offset = 0;
    for (int n = 1; n <= lines.size(); offset += lines[n - 1].size() + qsizetype(qstrlen(own.bytes)), ++n) {
        if (std::none_of(f.parts.begin(), f.parts.end(), [n](const auto& p) { return n >= p.first && n <= p.second; }))
            continue;
        const QString line = text::decode(lines[n - 1], cp);
        const qsizetype name = nameSize(line, f.code);
        const bool first = !names.contains(line.left(name));
        names.insert(line.left(name));
        for (qsizetype a = 1; first && a < name; ++a) {
            for (qsizetype b = a + 1; b < name; ++b, ++turn)
                tryBreaks("two in a name", n, offset, {a, b}, {kBreaks[turn % 9 / 3].bytes, kBreaks[turn % 3].bytes});
            tryBreaks("two characters in a name", n, offset, {a}, {kDoubleBreaks[turn++ % 4].bytes});
            // Each place once, its side, blanks and break in turn: over the file's three line ends every place
            // has blanks after its break and before it.
            const bool after = besideTurn % 2 == 0;
            const std::string brk = kBreaks[besideTurn / 6 % 3].bytes, blanks = kBlanksBeside[besideTurn / 2 % 3];
            ++besideTurn;
            tryBreaks(after ? "blanks after a break in a name" : "blanks before a break in a name", n, offset, {a},
                      {(after ? brk + blanks : blanks + brk).c_str()});
        }
        // The value after the name and its "=" or ":", or the whole line of a value.
        const qsizetype value = name > 0 ? std::min<qsizetype>(name + 1, line.size()) : 0;
        for (const auto& [a, b] : valuePairs(value, line.size() - value))
            tryBreaks("two in a value", n, offset, {a, b}, {kBreaks[turn % 9 / 3].bytes, kBreaks[turn++ % 3].bytes});
    }
    std::printf("[ 2 breaks ] code %d, %s in %s: %d tried, %d read as the twin, %d refused naming a line, %d read by "
                "the layout with a line told, %d wrong\n",
                f.code, f.name, own.name, tally.total.tried, tally.total.twins, tally.total.refused, tally.total.told,
                tally.total.wrong);
    for (const auto& [kind, t] : tally.kinds)
        std::printf("[ 2 breaks ]   %s: %d tried, %d as the twin, %d refused, %d told, %d wrong\n", kind.c_str(),
                    t.tried, t.twins, t.refused, t.told, t.wrong);
    return tally;
}

class TwoBreaks : public ::testing::TestWithParam<std::size_t> {};

// Two breaks at every pair of places inside each key name, section word and marker of the fixture's chosen parts
// (each pair with one of the nine pairs of LF, CR and CR LF in turn, another one in each of the file's three line
// ends), a break of two characters at every place inside them (one of the four in turn), a break with blanks or a tab
// after it or before it at every place inside them (in turn, each side in one line end or two), and a sample of pairs
// inside the values: each read as the whole twin or refused naming a line of the file broken. One test per fixture, its
// three line ends in it: a run of the test program costs more than most of a fixture's reads under the sanitizers.
TEST_P(TwoBreaks, ReadAsTheWholeTwinOrRefusedNamingALine)
{
    const TwiceBroken& f = kTwiceBroken[GetParam()];
    for (std::size_t own = 0; own < std::size(kOwnLineEnds); ++own) {
        const TwiceTally t = breakTwice(f, kOwnLineEnds[own], own * 3);
        EXPECT_EQ(t.total.wrong, 0) << t.wrongs.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TwoBreaks, ::testing::Range(std::size_t(0), std::size(kTwiceBroken)),
                         [](const auto& info) { return testsupport::caseName(kTwiceBroken[info.param].name); });

} // namespace

namespace {

// What a purpose that goes on with "word=" text reads as when the file's own line end stands before that text.
enum class OwnEndBeforeText {
    KeyOfItsOwn,   // a key no reader reads: the purpose without the text
    LayoutShifted, // code 90: a key line out of its place in the fixed order, refused
    PurposeGoesOn, // code 91: the purpose takes every line up to the document's end
};

} // namespace

// Text like "НДС=18% 100-00" inside a purpose, after a break that is not the file's own line end, goes on with the
// purpose as in the whole file; after the file's own line end it opens a line of its own, read as any such line of
// a whole file is.
TEST(StatementBreaks, APurposeGoingOnWithKeyLikeTextAfterAStrayBreakReadsAsItsTwin)
{
    struct Case {
        const char* fixture;
        int code;
        const char16_t* purpose;
        OwnEndBeforeText ownEnd;
    };
    const Case cases[] = {
        {"k99_transit.txt", 99, u"Оплата по договору 7 через платежного агента", OwnEndBeforeText::KeyOfItsOwn},
        {"k88_own.txt", 88, u"Перевод собственных средств", OwnEndBeforeText::KeyOfItsOwn},
        {"l90.txt", 90, u"Оплата услуг связи", OwnEndBeforeText::LayoutShifted},
        {"o91.txt", 91, u"Оплата по договору 7", OwnEndBeforeText::PurposeGoesOn},
    };
    for (const Case& c : cases) {
        for (const char16_t* text : {u"НДС=18% 100-00", u"сумма=100 руб", u"ИНН=6164000001"}) {
            for (const OwnLineEnd& own : {kOwnLineEnds[0], kOwnLineEnds[1]}) {
                const QByteArray fixed =
                    splitLines(fixture(QString::fromLatin1(c.fixture))).join(own.bytes) + own.bytes;
                const QByteArray purpose = text::encode(QStringView(c.purpose)) + ' ',
                                 goesOn = text::encode(QStringView(text));
                QByteArray whole = fixed;
                whole.replace(purpose.chopped(1), purpose + goesOn);
                const Outcome twin = readBroken(whole, c.code);
                ASSERT_TRUE(twin.read) << c.fixture << ": " << twin.refused.toStdString();
                for (const OwnLineEnd& brk : kBreaks) {
                    SCOPED_TRACE(std::string(c.fixture) + " in " + own.name + ", " + brk.name + " before " +
                                 QString::fromUtf16(text).toStdString());
                    QByteArray damaged = whole;
                    damaged.replace(purpose + goesOn, purpose + brk.bytes + goesOn);
                    const Outcome got = readBroken(damaged, c.code);
                    if (qstrcmp(brk.bytes, own.bytes) != 0 && qstrcmp(brk.bytes, "\r\n") != 0) {
                        EXPECT_EQ(got.text(), twin.text());
                    } else if (c.ownEnd == OwnEndBeforeText::KeyOfItsOwn) {
                        EXPECT_EQ(got.text(), readBroken(fixed, c.code).text());
                    } else if (c.ownEnd == OwnEndBeforeText::PurposeGoesOn) {
                        EXPECT_EQ(got.text(), twin.text());
                    } else {
                        EXPECT_TRUE(got.refused.contains(QStringLiteral("строки документа сдвинуты")))
                            << got.text().toStdString();
                    }
                }
            }
        }
    }
}

namespace {

// A fixture saved with `own` line ends, a text of it (its `nth` occurrence, 0 the first) broken where `marked` has
// "|", each by the break of `breaks` in turn.
QByteArray brokenAt(const char* name, const char* own, const char16_t* marked, int nth,
                    const std::vector<const char*>& breaks)
{
    const QByteArray whole = splitLines(fixture(QString::fromLatin1(name))).join(own) + own;
    const QString text = QString::fromUtf16(marked);
    const QByteArray plain = text::encode(QString(text).remove(u'|'));
    qsizetype at = whole.indexOf(plain);
    for (int k = 0; k < nth && at >= 0; ++k)
        at = whole.indexOf(plain, at + 1);
    EXPECT_GE(at, 0) << text.toStdString();
    QByteArray damaged = whole.left(at);
    const QStringList pieces = text.split(u'|');
    for (qsizetype k = 0; k < pieces.size(); ++k)
        damaged += text::encode(pieces[k]) + (k + 1 < pieces.size() ? QByteArray(breaks[size_t(k)]) : QByteArray());
    return damaged + whole.mid(at + plain.size());
}

} // namespace

// Key names and section words broken twice, by line ends of the file's own or stray ones, or by a break of two
// characters that leaves a blank line between the pieces: each file is refused naming the line of the first piece,
// as a name broken once is, and never loads with the value lost or glued into the text before it.
TEST(StatementBreaks, AKeyOrSectionWordBrokenMoreThanOnceIsRefusedNamingItsFirstPiece)
{
    struct Case {
        const char* fixture;
        int code;
        const char* own;
        const char16_t* marked;
        int nth;
        const char* first;  // the break at the first "|"
        const char* second; // and at the second
        const char* refused;
    };
    const Case cases[] = {
        {"k99_transit.txt", 99, "\r\n", u"Плат|ельщи|кИНН=6166000003", 0, "\n", "\n",
         "строка 77: ключ ПлательщикИНН= разорван переводом строки после «Плат»"},
        {"k99_transit.txt", 99, "\r\n", u"С|е|кцияРасчСчет", 1, "\n", "\n",
         "строка 21: слово СекцияРасчСчет разорвано переводом строки после «С»"},
        {"k88_own.txt", 88, "\r\n", u"С|е|кцияРасчСчет", 0, "\n", "\n",
         "строка 12: слово СекцияРасчСчет разорвано переводом строки после «С»"},
        {"k99_transit.txt", 99, "\r\n", u"Дата|Нача|ла=01.02.2024", 2, "\r", "\r",
         "строка 22: ключ ДатаНачала= разорван переводом строки после «Дата»"},
        {"k99_transit.txt", 99, "\r\n", u"Дата|Спис|ано=31.01.2024", 0, "\r\n", "\r\n",
         "строка 75: ключ ДатаСписано= разорван переводом строки после «Дата»"},
        {"k99_transit.txt", 99, "\n", u"Полу|ча|тельБИК=046015001", 0, "\n", "\n",
         "строка 52: ключ ПолучательБИК= разорван переводом строки после «Полу»"},
        {"k99_transit.txt", 99, "\r\n", u"Назна|чениеПла|тежа=Оплата за", 0, "\r\n", "\n",
         "строка 96: ключ НазначениеПлатежа= разорван переводом строки после «Назна»"},
        {"k88_own.txt", 88, "\r\n", u"Плат|ельщик|Счет=40702810300000000333", 0, "\n", "\r",
         "строка 65: ключ ПлательщикСчет= разорван переводом строки после «Плат»"},
        {"l90.txt", 90, "\r\n", u"По|казательКБ|К=", 0, "\n", "\n",
         "строка 53: ключ ПоказательКБК= разорван переводом строки после «По»"},
        {"l90.txt", 90, "\r", u"Конец|Докум|ента", 0, "\r", "\n",
         "строка 37: слово КонецДокумента разорвано переводом строки после «Конец»"},
        // Breaks of two characters: the pieces stand around a blank line.
        {"k99_transit.txt", 99, "\r\n", u"Сум|ма=48000.00", 0, "\n\r", nullptr,
         "строка 73: ключ Сумма= разорван переводом строки после «Сум»"},
        {"k88_own.txt", 88, "\n", u"Сум|ма=48000.00", 0, "\r\r", nullptr,
         "строка 64: ключ Сумма= разорван переводом строки после «Сум»"},
        {"l90.txt", 90, "\r\n", u"Сум|ма=-1250.00", 0, "\n\n", nullptr,
         "строка 13: ключ Сумма= разорван переводом строки после «Сум»"},
        {"o91.txt", 91, "\n", u"Сум|ма=300.00", 0, "\r\n\r\n", nullptr,
         "строка 47: ключ Сумма= разорван переводом строки после «Сум»"},
        {"k99_transit.txt", 99, "\r\n", u"Секция|Документ=", 1, "\r\n\r\n", nullptr,
         "строка 70: слово СекцияДокумент разорвано переводом строки после «Секция»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ": " + QString::fromUtf16(c.marked).toStdString());
        const Outcome got = readBroken(brokenAt(c.fixture, c.own, c.marked, c.nth, {c.first, c.second}), c.code);
        EXPECT_EQ(got.text(), QStringLiteral("Выписка f, ") + QString::fromUtf8(c.refused));
    }
}

// Blanks or a tab that a program or an editor leaves before a break inside a name, or puts after it at the start of
// the next line, change nothing: the file is refused naming the line of the first piece with the same words as when
// the break stands alone, and never loads with the key lost, its value glued into the text before it, or a section
// or a document passed over.
TEST(StatementBreaks, BlanksOrATabBesideABreakInsideANameChangeNothing)
{
    struct Case {
        const char* fixture;
        int code;
        const char* own;
        const char16_t* marked; // the name with its break at "|"
        int nth;
        const char* alone;  // the break
        const char* beside; // the same break with blanks or a tab beside it
        const char* refused;
    };
    const Case cases[] = {
        {"k99_transit.txt", 99, "\r\n", u"Полу|чательБИК=046015001", 0, "\r\n", "\r\n  ",
         "строка 52: ключ ПолучательБИК= разорван переводом строки после «Полу»"},
        {"k88_own.txt", 88, "\r\n", u"Полу|чательБИК=", 0, "\r\n", "\r\n  ",
         "строка 43: ключ ПолучательБИК= разорван переводом строки после «Полу»"},
        {"k99_transit.txt", 99, "\r\n", u"СекцияРасч|Счет", 1, "\n", "\n ",
         "строка 21: слово СекцияРасчСчет разорвано переводом строки после «СекцияРасч»"},
        {"k88_own.txt", 88, "\r\n", u"СекцияРасч|Счет", 0, "\n", "\n ",
         "строка 12: слово СекцияРасчСчет разорвано переводом строки после «СекцияРасч»"},
        {"k99_transit.txt", 99, "\r\n", u"Секция|Документ=", 1, "\r\n", "\r\n ",
         "строка 70: слово СекцияДокумент разорвано переводом строки после «Секция»"},
        {"l90.txt", 90, "\n", u"Секция|Документ=", 0, "\n", " \n",
         "строка 10: слово СекцияДокумент разорвано переводом строки после «Секция»"},
        {"k99_transit.txt", 99, "\n", u"Ном|ер=87", 0, "\n", "\t\n",
         "строка 71: ключ Номер= разорван переводом строки после «Ном»"},
        {"k99_transit.txt", 99, "\r", u"Дата|Списано=31.01.2024", 0, "\r", "  \r\t",
         "строка 75: ключ ДатаСписано= разорван переводом строки после «Дата»"},
        {"k88_own.txt", 88, "\r\n", u"Назначение|Платежа=", 0, "\r", "\r\t",
         "строка 58: ключ НазначениеПлатежа= разорван переводом строки после «Назначение»"},
        {"k99_transit.txt", 99, "\r\n", u"Дата|Начала=01.02.2024", 2, "\r\n", "\t\r\n",
         "строка 22: ключ ДатаНачала= разорван переводом строки после «Дата»"},
        {"l90.txt", 90, "\r\n", u"Показатель|КБК=", 0, "\n", "\n\t",
         "строка 53: ключ ПоказательКБК= разорван переводом строки после «Показатель»"},
        {"o91.txt", 91, "\n", u"Конец|Документа", 0, "\n", "  \n  ",
         "строка 43: слово КонецДокумента разорвано переводом строки после «Конец»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ": " + QString::fromUtf16(c.marked).toStdString() + " with «" + c.beside +
                     "»");
        const QString refused = QStringLiteral("Выписка f, ") + QString::fromUtf8(c.refused);
        EXPECT_EQ(readBroken(brokenAt(c.fixture, c.own, c.marked, c.nth, {c.alone}), c.code).text(), refused);
        EXPECT_EQ(readBroken(brokenAt(c.fixture, c.own, c.marked, c.nth, {c.beside}), c.code).text(), refused);
    }
}

// A continuation key whose text stands on a line of its own joins the purpose with one blank; one that repeats the
// purpose and goes on there adds what goes on, once.
TEST(StatementReads, AContinuationOnALineOfItsOwnJoinsThePurposeWithOneBlankAndNeverTwice)
{
    struct Case {
        const char16_t* continuation; // in place of "НазначениеПлатежа1= за январь"
        const char* own;
    };
    const Case cases[] = {
        {u"НазначениеПлатежа1=\r\nза январь", "\r\n"},
        {u"НазначениеПлатежа1=\nза январь", "\n"},
        {u"НазначениеПлатежа1=\nза январь", "\r\n"},
        {u"НазначениеПлатежа1=Оплата по договору 12\r\nза январь", "\r\n"},
        {u"НазначениеПлатежа1=Оплата по договору 12\rза январь", "\r"},
        {u"НазначениеПлатежа1=Оплата по договору 12 за январь", "\r\n"},
        {u"НазначениеПлатежа1=Оплата по\r\nдоговору 12 за январь", "\r\n"},
        {u"НазначениеПлатежа1=\r\nОплата по договору 12\r\nза январь", "\r\n"},
    };
    for (const Case& c : cases) {
        QByteArray file = splitLines(fixture("k99.txt")).join(c.own) + c.own;
        file.replace(text::encode(u"НазначениеПлатежа1= за январь"),
                     text::encode(QString::fromUtf16(c.continuation)).replace("\r\n", c.own));
        const Outcome got = readBroken(file, 99);
        ASSERT_TRUE(got.read) << got.refused.toStdString();
        EXPECT_EQ(got.statement.lines.value(0).OSN, QStringLiteral("Оплата по договору 12 за январь"))
            << QString::fromUtf16(c.continuation).toStdString();
    }
}

// Every fixture saved in UTF-8 (with a byte order mark and without one) and in UTF-16 (the same), whole and with a
// byte (LF, CR, a blank, a lead byte of UTF-8) put inside each character of one of its lines: whole, it is refused as
// written in that code; damaged, it is refused naming that line as a text in that code that is damaged, never read
// in a code page of one byte.
TEST(StatementRefusals, ADamagedUtf8OrUtf16TextIsRefusedNamingTheLineOfItsFirstBadByte)
{
    struct Saved {
        const char* name;
        const char* mark; // the byte order mark, or none
        bool wide;        // UTF-16, little-endian
    };
    const Saved saves[] = {
        {"UTF-8", "", false}, {"UTF-8", "\xEF\xBB\xBF", false}, {"UTF-16", "\xFF\xFE", true}, {"UTF-16", "", true}};
    const auto bytesOf = [](const Saved& save, const QString& t) {
        return QByteArray(save.mark) +
               (save.wide ? QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2) : t.toUtf8());
    };
    const char kInserted[] = {'\n', '\r', ' ', '\xD0'};
    int tried = 0;
    for (const BrokenFixture& f : kBrokenFixtures) {
        const text::CodePage cp = f.code == 10 ? text::CodePage::Cp866 : text::CodePage::Cp1251;
        const QString wanted = f.code == 10 ? QStringLiteral("DOS (866)") : QStringLiteral("Windows (1251)");
        const QList<QByteArray> lines = splitLines(fixture(QString::fromLatin1(f.name)));
        QStringList texts;
        for (const QByteArray& l : lines)
            texts << text::decode(l, cp);
        // The first line from the middle on that holds a Cyrillic letter.
        int chosen = int(lines.size()) / 2;
        while (chosen < texts.size() && !texts[chosen].contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))))
            ++chosen;
        ASSERT_LT(chosen, texts.size()) << f.name;
        for (const Saved& save : saves) {
            const QString before = texts.mid(0, chosen).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            const QByteArray whole = bytesOf(save, texts.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
            const Outcome read = readBroken(whole, f.code);
            EXPECT_TRUE(read.refused.contains(QStringLiteral(": текст записан в кодировке %1, а выписка этого формата "
                                                             "читается в кодировке %2")
                                                  .arg(QString::fromLatin1(save.name), wanted)))
                << f.name << " " << save.name << ": " << read.text().toStdString();
            const qsizetype lineStart = bytesOf(save, before).size();
            const QString& line = texts[chosen];
            qsizetype at = lineStart;
            for (qsizetype c = 0; c < line.size(); ++c) {
                const qsizetype size = save.wide ? 2 : QString(line[c]).toUtf8().size();
                if (size > 1) {
                    QByteArray damaged = whole;
                    damaged.insert(at + 1, kInserted[tried++ % std::size(kInserted)]);
                    EXPECT_EQ(readBroken(damaged, f.code).text(),
                              QStringLiteral("Выписка f, строка %1: текст записан в кодировке %2 и испорчен в этой "
                                             "строке (байт не на своем месте), а выписка этого формата читается в "
                                             "кодировке %3")
                                  .arg(chosen + 1)
                                  .arg(QString::fromLatin1(save.name), wanted))
                        << f.name << " " << save.name << " inside character " << c << " of line " << chosen + 1;
                }
                at += size;
            }
        }
    }
    std::printf("[ damaged  ] %d UTF-8 and UTF-16 texts with a byte put inside a character\n", tried);
}

// A positional layout counts the outgoing balance (X1) and the dropped rows (E) back from the file's last line: a
// site whose settings count over the blank lines its bank's files end in reads them as it always has, and the usual
// settings, which would put the outgoing balance on a blank line or on the closing line before one, count from the
// last line that is not blank. Settings made for blank lines that the file lacks read the file as they say, and the
// clerk is told that its balances do not meet.
TEST(PositionalReader, TheOutgoingBalanceAndTheDroppedRowsCountFromTheLastLineAsTheLayoutSays)
{
    struct Case {
        const char* what;
        const char* own;
        const char* ending; // after the last line's line end
        int blanks;         // the settings count over this many blank lines
    };
    const Case cases[] = {
        {"the file alone", "\r\n", "", 0},
        {"three blank lines, the usual settings", "\r\n", "\r\n\r\n\r\n", 0},
        {"three blank lines, settings over them", "\r\n", "\r\n\r\n\r\n", 3},
        {"one blank line, the usual settings", "\r\n", "\r\n", 0},
        {"one blank line, settings over it", "\n", "\n", 1},
        {"a CR at the end, the usual settings", "\r\n", "\r", 0},
        {"a CR at the end, settings over it", "\r\n", "\r", 1},
        {"a CR file with three blank lines, the usual settings", "\r", "\r\r\r", 0},
        {"a CR file with three blank lines, settings over them", "\r", "\r\r\r", 3},
        {"blank lines with blanks in them, the usual settings", "\n", "   \n\t\n", 0},
    };
    const QList<QByteArray> lines = splitLines(fixture("pos866.txt"));
    const auto read = [](const QByteArray& bytes, int blanks) {
        PositionalSettings s = posSettings();
        s.X1 += blanks;
        s.E += blanks;
        StatementRead r;
        const QString refused = refusal([&] { r = readPositional(bytes, account(10), s, QStringLiteral("f")); });
        return refused == u"(read)" ? wholeRead(r) : refused;
    };
    const QString twin = read(lines.join("\r\n") + "\r\n", 0);
    ASSERT_TRUE(twin.startsWith(QStringLiteral("08-02-01 1000 253.1\n"))) << twin.toStdString();
    for (const Case& c : cases)
        EXPECT_EQ(read(lines.join(c.own) + c.own + c.ending, c.blanks), twin) << c.what;
    // Settings over three blank lines on the file without them: the outgoing balance from line 8, every row dropped.
    const QString without = read(lines.join("\r\n") + "\r\n", 3);
    EXPECT_TRUE(without.startsWith(QStringLiteral("08-02-01 1000 5\n"))) << without.toStdString();
    EXPECT_TRUE(without.endsWith(QStringLiteral("а исходящий остаток 5,00 (строка 8). Сверьте выписку с банком")))
        << without.toStdString();
    // A statement whose own balances do not meet reads with the usual settings as the same file without its blank
    // lines, the clerk told of the balances, however many blank lines it ends in.
    QList<QByteArray> off = lines;
    off[10].replace("253,10", "253,00");
    const QString offTwin = read(off.join("\r\n") + "\r\n", 0);
    ASSERT_TRUE(offTwin.endsWith(QStringLiteral("а исходящий остаток 253,00 (строка 11). Сверьте выписку с банком")))
        << offTwin.toStdString();
    for (const char* ending : {"\r\n", "\r\n\r\n\r\n", "\r"})
        EXPECT_EQ(read(off.join("\r\n") + "\r\n" + ending, 0), offTwin) << QByteArray(ending).toHex().constData();
}

// The positional fixture ending in 0 to 4 blank lines, read with layouts counted over 0 to 4 of them: each reads as
// the layout counts it (the file without its blank lines read with the layout less them), as the file without its
// blank lines (the usual settings), or is refused naming the line the layout's count lands on; never otherwise. The
// count from the last line that is not blank is taken only where the balances of its reading agree.
TEST(PositionalReader, ALayoutOverAnotherNumberOfBlankLinesReadsAsItCountsOrIsRefusedWhereItLands)
{
    // Row: blank lines in the file; column: blank lines the layout counts over. T: as the file without its blank
    // lines with the usual settings; P: as the layout counts; R: refused naming the line the count lands on.
    const char* const outcomes[] = {"TPRPR", "TTPRP", "TRTPR", "TRRTP", "TRRRT"};
    const QList<QByteArray> lines = splitLines(fixture("pos866.txt"));
    const auto read = [](const QByteArray& bytes, int over) {
        PositionalSettings s = posSettings();
        s.X1 += over;
        s.E += over;
        StatementRead r;
        const QString refused = refusal([&] { r = readPositional(bytes, account(10), s, QStringLiteral("f")); });
        return refused == u"(read)" ? wholeRead(r) : refused;
    };
    for (const char* own : {"\r\n", "\r"}) {
        const QByteArray alone = lines.join(own) + own;
        const QString twin = read(alone, 0);
        ASSERT_TRUE(twin.startsWith(QStringLiteral("08-02-01 1000 253.1\n"))) << twin.toStdString();
        for (int blanks = 0; blanks < 5; ++blanks) {
            QByteArray file = alone;
            for (int k = 0; k < blanks; ++k)
                file += QByteArray(k % 2 ? "  " : "") + own;
            for (int over = 0; over < 5; ++over) {
                SCOPED_TRACE(QStringLiteral("%1 blank lines, the layout over %2").arg(blanks).arg(over).toStdString());
                const QString got = read(file, over);
                switch (outcomes[blanks][over]) {
                case 'T':
                    EXPECT_EQ(got, twin);
                    break;
                case 'P': {
                    const QString counted = read(alone, over - blanks);
                    ASSERT_TRUE(counted.startsWith(QStringLiteral("08-02-01 1000 5\n"))) << counted.toStdString();
                    EXPECT_EQ(got, counted);
                    break;
                }
                default:
                    EXPECT_TRUE(got.startsWith(QStringLiteral("Выписка f, строка %1: в колонке 30 нет суммы")
                                                   .arg(lines.size() - 1 + blanks - over)))
                        << got.toStdString();
                }
            }
        }
    }
    // The site's layout over three blank lines on a file ending in one: counted from the last line that is not blank
    // it would drop every row and take 5,00 for the outgoing balance.
    EXPECT_EQ(
        read(lines.join("\r\n") + "\r\n\r\n", 3),
        QStringLiteral("Выписка f, строка 9: в колонке 30 нет суммы (исходящим остатком): «»; считая от последней "
                       "непустой строки 12, выписка не сходится: входящий остаток 1000,00 (строка 3) с приходом "
                       "0,00 и расходом 0,00 по строкам документов дает 1000,00, а исходящий остаток 5,00 (строка "
                       "8). Проверьте X1 и E в строке настройки формата (таблица NVIP)"));
    // A layout over one blank line on a file ending in three: the commission of 12,34 would be dropped.
    EXPECT_EQ(
        read(lines.join("\r\n") + "\r\n\r\n\r\n\r\n", 1),
        QStringLiteral("Выписка f, строка 13: в колонке 30 нет суммы (исходящим остатком): «»; считая от "
                       "последней непустой строки 12, выписка не сходится: входящий остаток 1000,00 (строка 3) с "
                       "приходом 500,00 и расходом 1234,56 по строкам документов дает 265,44, а исходящий остаток "
                       "5,00 (строка 10). Проверьте X1 и E в строке настройки формата (таблица NVIP)"));
}
