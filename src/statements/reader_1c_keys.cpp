// The 1C exchange text read by keys: account sections give the balance row, documents the lines (codes 99, 88).
// Lines are matched as code page 1251 bytes, by the key before their first "="; only the values kept are decoded.
#include "platform/text/numbers.h"
#include "statements/readers.h"
#include "statements/statement_text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace statements {

namespace {

enum class Key {
    SectionFrom, SectionIn, SectionOut, SectionAccount, SectionReceived, SectionDebited,
    PayerAccountCentral, PayeeAccount88, PayerAccount99, PayeeAccount99,
    PayerInn, PayerKpp, Payer, PayerPart, Payee, PayeePart, PayeeInn, PayeeBic, PayeeKs, PayeeBank,
    Date, Number, Debited, Credited, Sum, Purpose, PurposePart1, PurposePart2, PurposePart3,
    Count
};

bool isSectionKey(Key k) { return k <= Key::SectionDebited; }

// Names, payees' banks and purposes may go on over several lines; every other value stands whole on its line.
bool isFreeText(Key k)
{
    switch (k) {
    case Key::Payer:
    case Key::PayerPart:
    case Key::Payee:
    case Key::PayeePart:
    case Key::PayeeBank:
    case Key::Purpose:
    case Key::PurposePart1:
    case Key::PurposePart2:
    case Key::PurposePart3: return true;
    default: return false;
    }
}

QByteArray cp1251(const char* utf8) { return text::encode(QString::fromUtf8(utf8)); }

// Every key with its "=", as 1251 bytes.
const std::unordered_map<std::string_view, Key>& keys()
{
    static const std::vector<std::pair<QByteArray, Key>> storage = [] {
        const std::pair<const char*, Key> list[] = {
            {"ДатаНачала=", Key::SectionFrom}, {"НачальныйОстаток=", Key::SectionIn},
            {"КонечныйОстаток=", Key::SectionOut}, {"РасчСчет=", Key::SectionAccount},
            {"ВсегоПоступило=", Key::SectionReceived}, {"ВсегоСписано=", Key::SectionDebited},
            {"ПлательщикСчет=", Key::PayerAccountCentral}, {"ПолучательСчет=", Key::PayeeAccount88},
            {"ПлательщикРасчСчет=", Key::PayerAccount99}, {"ПолучательРасчСчет=", Key::PayeeAccount99},
            {"ПлательщикИНН=", Key::PayerInn}, {"ПлательщикКПП=", Key::PayerKpp}, {"Плательщик=", Key::Payer},
            // Only key 1 goes on with a name: 2 holds the account, 3 the bank and 4 the bank's town.
            {"Плательщик1=", Key::PayerPart}, {"Получатель=", Key::Payee}, {"Получатель1=", Key::PayeePart},
            {"ПолучательИНН=", Key::PayeeInn}, {"ПолучательБИК=", Key::PayeeBic},
            {"ПолучательКорсчет=", Key::PayeeKs}, {"ПолучательБанк1=", Key::PayeeBank}, {"Дата=", Key::Date},
            {"Номер=", Key::Number}, {"ДатаСписано=", Key::Debited}, {"ДатаПоступило=", Key::Credited},
            {"Сумма=", Key::Sum}, {"НазначениеПлатежа=", Key::Purpose}, {"НазначениеПлатежа1=", Key::PurposePart1},
            {"НазначениеПлатежа2=", Key::PurposePart2}, {"НазначениеПлатежа3=", Key::PurposePart3},
        };
        std::vector<std::pair<QByteArray, Key>> v;
        for (const auto& [k, kind] : list)
            v.emplace_back(cp1251(k), kind);
        return v;
    }();
    static const std::unordered_map<std::string_view, Key> map = [] {
        std::unordered_map<std::string_view, Key> m;
        for (const auto& [bytes, kind] : storage)
            m.emplace(std::string_view(bytes.constData(), size_t(bytes.size())), kind);
        return m;
    }();
    return map;
}

struct Markers {
    QByteArray endOfFile = cp1251("КонецФайла"), section = cp1251("СекцияРасчСчет"),
               endOfSection = cp1251("КонецРасчСчет"), document = cp1251("СекцияДокумент"),
               endOfDocument = cp1251("КонецДокумента");
};
const Markers& markers()
{
    static const Markers m;
    return m;
}

bool blankByte(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view chopBlanks(std::string_view s)
{
    while (!s.empty() && blankByte(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view skipBlanks(std::string_view s)
{
    while (!s.empty() && blankByte(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trimBlanks(std::string_view s)
{
    return chopBlanks(skipBlanks(s));
}

// Marker lines are matched with blanks and tabs around them trimmed.
bool is(std::string_view line, const QByteArray& marker)
{
    return trimBlanks(line) == std::string_view(marker.constData(), size_t(marker.size()));
}

bool startsWith(std::string_view line, const QByteArray& marker)
{
    line = skipBlanks(line);
    return line.substr(0, size_t(marker.size())) == std::string_view(marker.constData(), size_t(marker.size()));
}

// The key of a line ("Сумма=") and its value, or nothing for a line without a known key.
std::optional<std::pair<Key, std::string_view>> keyed(std::string_view line)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    const auto& map = keys();
    const auto it = map.find(line.substr(0, eq + 1));
    if (it == map.end())
        return std::nullopt;
    return std::pair{it->second, line.substr(eq + 1)};
}

QString decoded(std::string_view v) { return text::decode(v, text::CodePage::Cp1251); }

// An account number as 1251 bytes without trailing blanks, to compare with the file's values.
QByteArray accountBytes(const QString& account) { return text::encode(account.trimmed()); }

bool sameAccount(std::string_view a, const QByteArray& b)
{
    const std::string_view x = chopBlanks(a);
    return !x.empty() && x == std::string_view(b.constData(), size_t(b.size()));
}

// A value with the line it came from, for messages.
struct Value {
    std::string_view text;
    int line = 0;
    bool present() const { return line > 0; }
};

// A text value of a document as 1251 bytes: the key's value, the continuations "Key1=" to "Key3=" that add to it
// (most add nothing, so the value is copied only once one does), and the lines without a key that go on with it.
// A continuation with the lines that go on with it is one part, which adds to the value or not as a whole: a
// repeated value broken over two lines adds nothing, an empty "Key1=" followed by its text on the next line adds.
// A part adds only what is not in the value already: one that repeats the value and goes on adds what goes on.
struct Text {
    std::string_view first;
    std::string joined;
    std::string part;
    bool inPart = false;
    bool ownLine = false; // the part's text began on a line of its own

    void set(std::string_view v)
    {
        first = v;
        joined.clear();
        inPart = false;
    }
    void startPart(std::string_view v)
    {
        settle();
        part.assign(v);
        inPart = true;
        ownLine = false;
    }
    // The part read so far added to the value when it adds to it. Text on the key's own line is appended as the
    // bank wrote it, unless the value ends in blanks or tabs (one is kept between them); text from a line of its own,
    // as every line that goes on, after one blank.
    void settle()
    {
        if (!inPart)
            return;
        inPart = false;
        if (!addsTo(value(), part))
            return;
        const std::string_view rest = beyond(value(), part);
        if (joined.empty())
            joined.assign(first);
        if (ownLine || (rest.size() < part.size() && blankByte(rest.front())) || (!joined.empty() && blankByte(joined.back())))
            join(joined, rest);
        else
            joined.append(rest);
    }
    // A line that goes on with the value (or with the part being read), joined with one blank.
    void goOn(std::string_view line)
    {
        line = trimBlanks(line);
        if (line.empty())
            return;
        if (inPart && trimBlanks(part).empty())
            ownLine = true;
        if (!inPart && joined.empty())
            joined.assign(first);
        join(inPart ? part : joined, line);
    }
    std::string_view value() const { return joined.empty() ? first : std::string_view(joined); }
    QString decode() const { return text::decode(value(), text::CodePage::Cp1251); }

private:
    static void join(std::string& to, std::string_view more)
    {
        more = trimBlanks(more);
        to.erase(chopBlanks(to).size());
        if (!to.empty())
            to.push_back(' ');
        to.append(more);
    }
    // What `part` holds beyond `value` when it begins with the whole value (blanks aside), else the whole part.
    static std::string_view beyond(std::string_view value, std::string_view part)
    {
        size_t p = 0;
        for (const char c : value) {
            if (blankByte(c))
                continue;
            while (p < part.size() && blankByte(part[p]))
                ++p;
            if (p == part.size() || part[p] != c)
                return part;
            ++p;
        }
        return part.substr(p);
    }
};

// What one document said, kept as bytes until it is classified; only the kept document's values are decoded.
struct Document {
    Value payerAccount, payeeAccount, amount, payeeInn;
    std::string_view payerInn, payerKpp, payeeBic, payeeKs;
    Text payer, payee, payeeBank, osn;
};

// The keys one part of the file (a section or a document) has given, to refuse one that stands again with another
// value: which of the two the bank meant nothing in the file tells.
class KeysSeen {
public:
    // Refuses when `key` was seen before in the part with another value (blanks around it aside).
    void take(const LineReader& in, Key key, std::string_view line, std::string_view value, int at)
    {
        const std::uint32_t bit = std::uint32_t(1) << unsigned(key);
        if (taken_ & bit) {
            again(in, seen_[size_t(key)], line, value, at);
            return;
        }
        taken_ |= bit;
        seen_[size_t(key)] = {value, at};
    }

private:
    struct Seen;
    // A key seen twice in a part is rare: kept out of the way of the common path.
    [[gnu::noinline]] static void again(const LineReader& in, const Seen& s, std::string_view line,
                                        std::string_view value, int at)
    {
        const std::string_view before = trimBlanks(s.value), now = trimBlanks(value);
        if (before == now)
            return;
        const std::string_view name = line.substr(0, line.find('=') + 1);
        in.refuseAt(at, repeatedKeyText(decoded(name), decoded(before), in.lineInFile(s.line), decoded(now)));
    }

    struct Seen {
        std::string_view value;
        int line;
    };
    static_assert(size_t(Key::Count) <= 32);
    std::uint32_t taken_ = 0;   // a bit per key seen; the others' entries are never read
    std::array<Seen, size_t(Key::Count)> seen_;
};

// How a document concerns the account: a receipt credited to it or to its transit account (the account itself
// when it has none), an expense debited from it.
struct Concern {
    bool credited = false, onTransit = false, expense = false;
    bool any() const { return credited || onTransit || expense; }
};

// The sections that stand together before a run of documents: a document belongs to the sections right before it.
// In the usual layout every section comes first and every document is the file's; a bank that writes each
// account's section followed by that account's documents lists a transfer between two of them under both.
struct Run {
    bool own = false, transit = false;
};

class KeyReader {
public:
    KeyReader(const QByteArray& bytes, const StatementAccount& account, const QString& file)
        : in_(bytes, file, 250, text::CodePage::Cp1251, StrayBreaks::UnlessKeyFollows), account_(account),
          sber_(account.code == 88)
    {
        const QString transit = account_.transit.trimmed();
        acc_ = accountBytes(account_.acc);
        transit_ = accountBytes(transit.isEmpty() || sber_ ? account_.acc : transit);
    }

    StatementRead read()
    {
        const Markers& m = markers();
        bool ended = false;
        bool afterDocument = true;   // a section after a document begins a new run
        while (!in_.atEnd()) {
            const std::string_view line = in_.nextRaw();
            if (is(line, m.endOfFile)) {
                ended = true;
                break;
            }
            if (is(line, m.section)) {
                if (afterDocument)
                    run_ = {};
                afterDocument = false;
                section(in_.number());
            } else if (startsWith(line, m.document)) {
                afterDocument = true;
                if (sber_ || run_.own || run_.transit) {
                    document(in_.number());
                } else if (passDocument(in_.number())) {
                    ended = true;   // the closing line stood inside it
                    break;
                }
            } else {
                in_.requireNoBrokenKey(in_.number());
            }
        }
        // Code 99 loads nothing of a file without the account's own section; its totals are then no concern.
        const bool loads = sber_ || ownSeen_;
        if (loads)
            load();
        else
            out_.lines.clear();
        const QString note = closingNote(in_, ended, loads ? totals_ : SectionTotals());
        if (sber_ && firstIncoming_ && out_.balance)
            out_.balance->SIN = *firstIncoming_;
        out_.closingMessage = withNote(withNote(closing(), inns_.note(in_.file())), note);
        return std::move(out_);
    }

private:
    std::string_view next(int start)
    {
        if (in_.atEnd())
            in_.refuseAt(start, QStringLiteral("документ обрывается: файл кончился раньше, чем он"));
        return in_.nextRaw();
    }

    // A line inside a part that starts or ends another part, or the file: the part lacks its end line.
    bool startsAnotherPart(std::string_view line) const
    {
        // Every marker begins with "С" or "К" (1251 bytes 0xD1, 0xCA); most lines are passed on their first letter.
        const std::string_view text = skipBlanks(line);
        if (text.empty() || (text.front() != '\xD1' && text.front() != '\xCA'))
            return false;
        const Markers& m = markers();
        return is(line, m.endOfFile) || is(line, m.section) || is(line, m.endOfSection) ||
               startsWith(line, m.document) || startsWith(line, m.endOfDocument);
    }

    [[noreturn]] void refuseUnclosed(int start, const char* endLine) const
    {
        in_.refuse(QStringLiteral("часть файла, начатая в строке %1, не закончена строкой %2")
                       .arg(in_.lineInFile(start))
                       .arg(QString::fromUtf8(endLine)));
    }

    // A line of a section or a document, with its key when it is one of the keys known.
    struct PartLine {
        std::string_view text;
        std::optional<std::pair<Key, std::string_view>> key;
    };

    // The next line of the section or document that began at `start`; nullopt at its end line. A line that starts
    // another part before it, that begins with "=" (a key line broken right before its "="), or that is the head of a
    // key or a section word broken by a line end, refuses the file.
    std::optional<PartLine> partLine(int start, bool document)
    {
        const std::string_view text = next(start);
        PartLine l{text, keyed(text)};
        if (l.key)
            return l;
        if (document ? startsWith(text, markers().endOfDocument) : is(text, markers().endOfSection))
            return std::nullopt;
        if (startsAnotherPart(text))
            refuseUnclosed(start, document ? "КонецДокумента" : "КонецРасчСчет");
        if (opensWithEquals(text))
            in_.refuse(keyBrokenBeforeEqualsText());
        in_.requireNoBrokenKey(in_.number());
        return l;
    }

    // A value read that is no free text stands whole on its line.
    void checkWhole(std::string_view line, Key key, std::string_view value, int at) const
    {
        if (!isFreeText(key) && in_.heldStrayBreak(at))
            requireWholeValue(in_, at, int(line.size() - value.size()), int(line.size()), keyName(line));
    }

    static QString keyName(std::string_view line)
    {
        return QStringLiteral("ключа ") + decoded(line.substr(0, line.find('=') + 1));
    }

    // A line without a key after the line of a value that stands whole: refused, the value broken over two lines.
    void refuseGoingOn(std::string_view keyLine, std::string_view line) const
    {
        in_.refuse(valueGoesOnText(keyName(keyLine), decoded(trimBlanks(line))));
    }

    double balanceNumber(const Value& v)
    {
        const QString text = decoded(v.text);
        if (!v.present() || text.trimmed().isEmpty())
            return 0;
        const std::optional<double> n = statementNumber(text);
        if (!n)
            in_.refuseAt(v.line, QStringLiteral("остаток «%1» не является числом").arg(text));
        return *n;
    }

    // Most documents of a statement carry the same dates: the last conversion is kept.
    QString date(std::string_view value, int line)
    {
        if (value == lastDateBytes_ && !lastDate_.isNull())
            return lastDate_;
        const QString text = decoded(value);
        const std::optional<QString> d = statementDate(text);
        if (!d)
            in_.refuseAt(line, dateFault(text, QStringLiteral("неверная дата «%1»").arg(text)));
        lastDateBytes_.assign(value);
        lastDate_ = *d;
        return *d;
    }

    void section(int start)
    {
        bool own = false;
        bool transit = false;   // a section of the transit account, whose totals are checked too
        Value from, incoming, outgoing, received, debited;
        KeysSeen seen;
        std::string_view whole;   // the line of the last value read, which no line without a key may go on with
        while (const std::optional<PartLine> l = partLine(start, false)) {
            const std::string_view line = l->text;
            const auto& k = l->key;
            const int at = in_.number();
            if (!k || !isSectionKey(k->first)) {
                if (!k && !opensKeyedLine(line) && !trimBlanks(line).empty() && !whole.empty())
                    refuseGoingOn(whole, line);
                if (k || opensKeyedLine(line))
                    whole = {};
                continue;
            }
            checkWhole(line, k->first, k->second, at);
            seen.take(in_, k->first, line, k->second, at);
            whole = line;
            const Value v{k->second, at};
            switch (k->first) {
            case Key::SectionFrom: from = v; break;
            case Key::SectionIn: incoming = v; break;
            case Key::SectionOut: outgoing = v; break;
            case Key::SectionReceived: received = v; break;
            case Key::SectionDebited: debited = v; break;
            case Key::SectionAccount: {
                const std::string_view acc = v.text.substr(0, 25);
                met_ << decoded(chopBlanks(acc));
                if (sameAccount(acc, acc_))
                    own = true;
                else if (sameAccount(acc, transit_))
                    transit = true;
                break;
            }
            default: break;
            }
        }
        const auto stated = [](const Value& v) { return SectionTotals::Stated{decoded(v.text), v.line}; };
        if (own || transit)
            totals_.section(in_, stated(incoming), stated(received), stated(debited), stated(outgoing), !own);
        run_.own = run_.own || own;
        run_.transit = run_.transit || transit;
        if (!own)
            return;
        ownSeen_ = true;
        StatementBalance b;
        b.DATA = from.present() ? date(from.text, from.line) : QStringLiteral("--");
        b.SIN = balanceNumber(incoming);
        b.SOUT = balanceNumber(outgoing);
        if (sber_ && !firstIncoming_)
            firstIncoming_ = b.SIN;
        out_.balance = b;
        statementDate_ = b.DATA;
        if (firstStatementDate_.isNull())
            firstStatementDate_ = b.DATA;
    }

    // A document of another account's run: not read. Refused when it runs into another part; true when the closing
    // line of the file stands inside it.
    bool passDocument(int start)
    {
        for (;;) {
            const std::string_view line = next(start);
            if (startsWith(line, markers().endOfDocument))
                return false;
            if (is(line, markers().endOfFile))
                return true;
            if (startsAnotherPart(line))
                refuseUnclosed(start, "КонецДокумента");
            in_.requireNoBrokenKey(in_.number());
        }
    }

    // The accounts and the amount of a document; false for any other key.
    bool takeAccountOrAmount(Document& d, Key key, const Value& v) const
    {
        switch (key) {
        case Key::PayerAccountCentral:
            if (sber_ || account_.central)
                d.payerAccount = v;
            return true;
        case Key::PayeeAccount88:
            if (sber_)
                d.payeeAccount = v;
            return true;
        case Key::PayerAccount99:
            if (!sber_)
                d.payerAccount = v;
            return true;
        case Key::PayeeAccount99:
            if (!sber_)
                d.payeeAccount = v;
            return true;
        case Key::Sum: d.amount = v; return true;
        default: return false;
        }
    }

    // Whether the document reader of this code reads the key.
    bool reads(Key k) const
    {
        switch (k) {
        case Key::PayerAccountCentral: return sber_ || account_.central;
        case Key::PayeeAccount88: return sber_;
        case Key::PayerAccount99:
        case Key::PayeeAccount99: return !sber_;
        default: return !isSectionKey(k);
        }
    }

    void document(int start)
    {
        Document d;
        StatementLine line = newLine(account_, statementDate_);
        Text* open = nullptr;     // the text the last key gave, which a line without a key goes on with
        std::string_view whole;   // the line of the last value read that stands whole
        KeysSeen seen;
        while (const std::optional<PartLine> l = partLine(start, true)) {
            const std::string_view text = l->text;
            const auto& k = l->key;
            const int at = in_.number();
            if (!k || !reads(k->first)) {
                // "НДС=18%" after a break inside a purpose goes on with it; after the file's own line end it is a
                // key of its own, which no reader reads.
                if (open && !k && in_.followsStrayBreak(at) && !opensFormatKey(text)) {
                    open->goOn(text);
                } else if (k || opensKeyedLine(text)) {
                    open = nullptr;
                    whole = {};
                } else if (open) {
                    open->goOn(text);
                } else if (!whole.empty() && !trimBlanks(text).empty()) {
                    refuseGoingOn(whole, text);
                }
                continue;
            }
            const std::string_view v = k->second;
            checkWhole(text, k->first, v, at);
            seen.take(in_, k->first, text, v, at);
            open = nullptr;
            whole = isFreeText(k->first) ? std::string_view() : text;
            if (takeAccountOrAmount(d, k->first, {v, at}))
                continue;
            switch (k->first) {
            case Key::PayerInn: d.payerInn = v; break;
            case Key::PayerKpp: d.payerKpp = v.substr(0, 9); break;
            case Key::Payer: d.payer.set(v); open = &d.payer; break;
            case Key::PayerPart: d.payer.startPart(v); open = &d.payer; break;
            case Key::Payee: d.payee.set(v); open = &d.payee; break;
            case Key::PayeePart: d.payee.startPart(v); open = &d.payee; break;
            case Key::PayeeInn: d.payeeInn = {v, at}; break;
            case Key::PayeeBic: d.payeeBic = v; break;
            case Key::PayeeKs: d.payeeKs = v.substr(0, 25); break;
            case Key::PayeeBank: d.payeeBank.set(v); open = &d.payeeBank; break;
            case Key::Date: line.dpp = date(v, at); break;
            case Key::Number:
                line.NUM = decoded(v.substr(0, 50));
                line.DATA = statementDate_;
                break;
            case Key::Debited:
            case Key::Credited:
                if (v.find_first_not_of(" \t") != std::string_view::npos)
                    line.DATA = date(v, at);
                break;
            case Key::Purpose: d.osn.set(v.substr(0, 250)); open = &d.osn; break;
            case Key::PurposePart1:
            case Key::PurposePart2:
            case Key::PurposePart3: d.osn.startPart(v); open = &d.osn; break;
            default: break;
            }
        }
        for (Text* t : {&d.payer, &d.payee, &d.osn})
            t->settle();
        const Concern c = concern(d);
        // A document under the transit account's section alone is read for its receipts on the transit account;
        // one that also concerns the account itself stands under the account's section too.
        const bool taken = (sber_ || run_.own) ? c.any() : c.onTransit && !c.expense;
        if (!taken)
            return;
        read_.push_back({classify(d, c, line, start), c, d.payeeInn});
        requirePlainFields(line, in_, start, in_.number());
        dropEndBlanks(line);
        if (sber_ && line.DATA.trimmed().isEmpty() && out_.balance)
            line.DATA = out_.balance->DATA;
        out_.lines.append(std::move(line));
    }

    Concern concern(const Document& d) const
    {
        Concern c;
        c.credited = sameAccount(d.payeeAccount.text, acc_);
        c.onTransit = !c.credited && sameAccount(d.payeeAccount.text, transit_);
        c.expense = sameAccount(d.payerAccount.text, acc_);
        return c;
    }

    // Fills the line of a document that concerns the account; returns its amount.
    double classify(const Document& d, const Concern& c, StatementLine& line, int start)
    {
        const bool receipt = c.credited || c.onTransit;
        if (!d.amount.present())
            in_.refuseAt(start, QStringLiteral("в документе нет суммы (Сумма=)"));
        const QString sum = decoded(d.amount.text);
        const std::optional<double> amount = statementNumber(sum);
        if (!amount)
            in_.refuseAt(d.amount.line, QStringLiteral("сумма «%1» не является числом").arg(sum));
        static const QString zero = QStringLiteral("0"), plus = QStringLiteral("+"), minus = QStringLiteral("-");
        line.OSN = d.osn.decode();
        if (receipt) {
            line.KRE = amountText(*amount);
            line.DEB = zero;
            line.DK = plus;
            line.R2 = decoded(d.payerAccount.text);
            line.nmpl = u'~' + decoded(chopBlanks(d.payerInn)) + u' ' + withoutEndBlanks(d.payer.decode());
            line.KPP = decoded(d.payerKpp);
        } else {
            line.DEB = amountText(*amount);
            line.KRE = zero;
            line.DK = minus;
            line.INNPOL = decoded(d.payeeInn.text);   // as written until loaded, for the control character check
            line.POL = d.payee.decode();
            line.PBIC = decoded(d.payeeBic);
            line.PAC = decoded(d.payeeAccount.text);
            line.PKS = decoded(d.payeeKs);
            line.PBN = d.payeeBank.decode();
        }
        return *amount;
    }

    // The documents read for the account, once the file has shown that it holds the account's own section: their
    // amounts into the totals they are held against, and what only the whole file tells.
    void load()
    {
        for (qsizetype i = 0; i < out_.lines.size(); ++i) {
            const ReadDocument& r = read_[size_t(i)];
            StatementLine& line = out_.lines[i];
            if (r.concern.credited || r.concern.expense)
                totals_.document(r.amount, r.concern.credited, r.concern.expense);
            if (r.concern.onTransit)
                totals_.transitReceipt(r.amount);
            if (line.DK == u"-")
                line.INNPOL = inns_.take(decoded(r.payeeInn.text), in_.lineInFile(r.payeeInn.line));
            // Read under the transit account's section before the account's own: the statement date came later.
            if (!sber_ && line.DATA.isEmpty())
                line.DATA = firstStatementDate_;
        }
    }

    QString closing() const
    {
        QString accounts;
        for (const QString& a : met_)
            accounts += u'\n' + a;
        const QString count = QString::number(out_.lines.size());
        if (!sber_)
            return QStringLiteral("По выбранному счету загружено ") + count + QStringLiteral(" документов") + u'\n' +
                   QStringLiteral("включая поступления по транзитному счету.") + QStringLiteral("\n\n") +
                   QStringLiteral("Всего в этом файле содержатся") + QStringLiteral(" документы") + u'\n' +
                   QStringLiteral("по счетам :") + u'\n' + accounts;
        const QString incoming = out_.balance ? text::formatGeneral(out_.balance->SIN) : QString();
        return QStringLiteral("По выбранному счету загружено ") + count + QStringLiteral(" документов.") +
               QStringLiteral("\n\n") + QStringLiteral("Всего в этом файле содержатся") +
               QStringLiteral(" документы") + u'\n' + QStringLiteral("по счетам :") + u'\n' + accounts + u'\n' +
               QStringLiteral("Вх.остаток (проверьте правильность) ") + incoming;
    }

    // What a document read for the account leaves to be done once the whole file is read.
    struct ReadDocument {
        double amount = 0;
        Concern concern;
        Value payeeInn;
    };

    LineReader in_;
    const StatementAccount& account_;
    const bool sber_;
    QByteArray acc_, transit_;
    std::string lastDateBytes_;
    QString lastDate_;
    StatementRead out_;
    QStringList met_;
    Run run_;
    bool ownSeen_ = false;
    QString statementDate_, firstStatementDate_;
    std::optional<double> firstIncoming_;
    std::vector<ReadDocument> read_;   // one per line of out_, loaded only when the file holds the account's section
    SectionTotals totals_;
    PayeeInns inns_;
};

} // namespace

StatementRead read1cKeys(const QByteArray& bytes, const StatementAccount& account, const QString& file)
{
    requireStatementText(bytes, text::CodePage::Cp1251, file);
    return KeyReader(bytes, account, file).read();
}

} // namespace statements
