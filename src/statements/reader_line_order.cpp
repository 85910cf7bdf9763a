// Statement texts whose values stand on fixed lines: the 1C text of code 90, the older 1C text of codes 91 and
// 95, and the IMPEX text in blocks of 14 lines (code 92).
#include "statements/readers.h"
#include "statements/statement_text.h"

#include <QHash>
#include <limits>

namespace statements {

namespace {

const QString kEndOfFile = QStringLiteral("КонецФайла");

QString convertDate(const LineReader& in, int line, const QString& value)
{
    const std::optional<QString> d = statementDate(value);
    if (!d)
        in.refuseAt(line, dateFault(value, QStringLiteral("неверная дата «%1»").arg(value)));
    return *d;
}

// Characters yy, mm, dd of `text`, line `line` (1-based positions), joined as "yy-mm-dd".
QString datePieces(const LineReader& in, int line, const QString& text, int yy, int mm, int dd)
{
    const std::optional<QString> d = joinDate(piece(text, yy, 2), piece(text, mm, 2), piece(text, dd, 2));
    if (!d)
        in.refuseAt(line, dateFault(text, QStringLiteral("неверная дата в строке «%1»").arg(text.trimmed())));
    return *d;
}

double amount(const LineReader& in, int line, const QString& value)
{
    const std::optional<double> n = statementNumber(value);
    if (!n)
        in.refuseAt(line, QStringLiteral("сумма «%1» не является числом").arg(value.trimmed()));
    return *n;
}

// Whether a line of a 1C text starts another part of the file or ends it.
bool startsPart(std::string_view raw)
{
    const QString line = text::decode(raw).trimmed();
    return line.startsWith(u"СекцияДокумент") || line == u"СекцияРасчСчет" || line == kEndOfFile;
}

// --- 1C texts read by the place of their lines ---

// A line of a 1C text with the lines after it that open with no key and so go on with its value (a purpose or a
// name typed over several lines). Places in the fixed order count such lines as one.
struct KeyLine {
    QString head;            // the line itself
    QString text;            // the line and what goes on with it, each part after one blank
    int first = 0, last = 0; // its lines, as the LineReader numbers them
    int more = 0;            // the first line going on with it that holds more than blanks, 0 when none

    // The key with its "=" ("Сумма="), or the line itself when it holds none ("КонецДокумента").
    QString key() const
    {
        const qsizetype eq = head.indexOf(u'=');
        return eq < 0 ? head.trimmed() : head.left(eq + 1);
    }
};

// Names, banks and purposes: the values that may go on over several lines.
bool isFreeTextKey(const QString& key)
{
    static const QStringList names{QStringLiteral("Плательщик"), QStringLiteral("Получатель"),
                                   QStringLiteral("ПлательщикБанк"), QStringLiteral("ПолучательБанк"),
                                   QStringLiteral("НазначениеПлатежа")};
    if (!key.endsWith(u'='))
        return false;
    QStringView name = QStringView(key).chopped(1);
    while (!name.isEmpty() && name.back().isDigit())
        name.chop(1);
    return names.contains(name);
}

KeyLine nextKeyLine(LineReader& in, int start)
{
    KeyLine l;
    l.head = in.nextOf(start);
    l.text = l.head;
    l.first = l.last = in.number();
    if (opensWithEquals(in.raw(l.first)))
        in.refuse(keyBrokenBeforeEqualsText());
    in.requireNoBrokenKey(l.first);
    // "НДС=18%" after a break inside a purpose goes on with it; after the file's own line end it is a key of its own.
    const bool freeText = isFreeTextKey(l.key());
    while (!in.atEnd()) {
        const int n = in.number() + 1;
        const std::string_view next = in.raw(n);
        const bool goesOn = freeText && in.followsStrayBreak(n) && !opensFormatKey(next) && !opensWithEquals(next);
        if (!goesOn && (opensKeyedLine(next) || opensWithEquals(next)))
            break;
        const QString more = in.next().trimmed();
        in.requireNoBrokenKey(n);
        l.last = in.number();
        if (more.isEmpty())
            continue;
        if (!l.more)
            l.more = l.last;
        l.text = withoutEndBlanks(l.text) + u' ' + more;
    }
    return l;
}

// The text from character `from` (`length` of them, -1 the rest) of a key line whose value is no free text: it
// stands whole on its line, or the file is refused.
QString wholeValue(const LineReader& in, const KeyLine& l, int from, int length = -1)
{
    const QString what = QStringLiteral("ключа ") + l.key();
    if (l.more)
        refuseLine(in.file(), in.lineInFile(l.more), valueGoesOnText(what, text::decode(in.raw(l.more)).trimmed()));
    requireWholeValue(in, l.first, from - 1, length < 0 ? std::numeric_limits<int>::max() : from - 1 + length, what);
    return piece(l.head, from, length);
}

// A free text value: the text from character `from` of the line and what goes on with it.
QString freeValue(const KeyLine& l, int from, int length = -1)
{
    return piece(l.text, from, length);
}

// The keys one part of the file has given, to refuse one that stands again with another value.
class SeenKeys {
public:
    void take(const LineReader& in, const KeyLine& l)
    {
        const QString key = l.key();
        const QString value = l.head.mid(key.size()).trimmed();
        const auto it = seen_.constFind(key);
        if (it == seen_.cend()) {
            seen_.insert(key, {value, l.first});
            return;
        }
        if (it->first != value)
            in.refuseAt(l.first, repeatedKeyText(key, it->first, in.lineInFile(it->second), value));
    }

private:
    QHash<QString, std::pair<QString, int>> seen_;
};

// The key line at a place of a fixed order of lines: refused when the place holds another key or no line at all.
const KeyLine& placed(const LineReader& in, const QList<KeyLine>& lines, int end, int place, const QString& key,
                      const QString& part)
{
    if (place > lines.size())
        in.refuseAt(end, QStringLiteral("нет строки %1 %2 с ключом %3").arg(place).arg(part, key));
    const KeyLine& l = lines[place - 1];
    if (l.key() != key)
        in.refuseAt(l.first, QStringLiteral("строка %1 %2 должна начинаться с ключа %3, а в ней «%4»")
                                 .arg(place)
                                 .arg(part, key, l.key().left(60)));
    return l;
}

// The key lines of a document, after its first line `s` up to its line "КонецДокумента" (or, without one, up to
// the next part of the file); `end` gets the end line, or the last line of the document.
QList<KeyLine> documentLines(LineReader& in, int s, int& end, bool& closed)
{
    QList<KeyLine> lines;
    end = s;
    closed = false;
    for (;;) {
        if (in.atEnd())
            in.refuseAt(s, QStringLiteral("документ обрывается: файл кончился раньше, чем он"));
        if (startsPart(in.raw(in.number() + 1)))
            return lines;
        KeyLine l = nextKeyLine(in, s);
        end = l.first;
        if (l.head.startsWith(u"КонецДокумента")) {
            closed = true;
            return lines;
        }
        end = l.last;
        lines << std::move(l);
    }
}

// --- code 90 ---

class LinesReader {
public:
    LinesReader(const QByteArray& bytes, const StatementAccount& account, const QString& file)
        : in_(bytes, file, 0, text::CodePage::Cp1251, StrayBreaks::UnlessKeyFollows), account_(account)
    {
    }

    StatementRead read()
    {
        QList<KeyLine> header;
        while (header.size() < 8) {
            if (in_.atEnd())
                in_.refuseAt(in_.count(), QStringLiteral("нет строки 8 с датой выписки: файл выписки обрезан"));
            header << nextKeyLine(in_, 1);
        }
        const KeyLine& dated = placed(in_, header, in_.number(), 8, QStringLiteral("ДатаКонца="),
                                      QStringLiteral("заголовка выписки"));
        date_ = convertDate(in_, dated.first, wholeValue(in_, dated, 11, 10));
        out_.balance = StatementBalance{date_, 0, 0};
        bool ended = false;
        while (!in_.atEnd()) {
            const QString line = in_.next();
            if (line.trimmed() == kEndOfFile) {
                ended = true;
                break;
            }
            if (line.trimmed() == u"СекцияРасчСчет")
                section(in_.number());
            else if (line.left(14) == u"СекцияДокумент")
                document(in_.number());
            else
                in_.requireNoBrokenKey(in_.number());
        }
        const QString note = closingNote(in_, ended, totals_);
        if (account_.ownOnly)
            out_.closingMessage = QStringLiteral("Загружено ") + QString::number(out_.lines.size()) +
                                  QStringLiteral(" документов");
        out_.closingMessage = withNote(withNote(out_.closingMessage, inns_.note(in_.file())), note);
        return std::move(out_);
    }

private:
    // An account section: the totals of the account's own sections are held against its documents.
    void section(int s)
    {
        SectionTotals::Stated incoming, received, debited, outgoing;
        const std::pair<const char16_t*, SectionTotals::Stated*> stated[] = {
            {u"НачальныйОстаток=", &incoming}, {u"ВсегоПоступило=", &received}, {u"ВсегоСписано=", &debited},
            {u"КонечныйОстаток=", &outgoing}};
        bool own = false;
        SeenKeys seen;
        for (KeyLine l = nextKeyLine(in_, s); l.head.trimmed() != u"КонецРасчСчет"; l = nextKeyLine(in_, s)) {
            const QString key = l.key();
            if (key == u"РасчСчет=") {
                seen.take(in_, l);
                own = wholeValue(in_, l, key.size() + 1).trimmed() == account_.acc.trimmed();
            }
            for (const auto& [name, value] : stated)
                if (key == name) {
                    seen.take(in_, l);
                    *value = {wholeValue(in_, l, key.size() + 1), l.first};
                }
        }
        if (own)
            totals_.section(in_, incoming, received, debited, outgoing);
    }

    void document(int s)
    {
        int end = 0;
        bool closed = false;
        const QList<KeyLine> lines = documentLines(in_, s, end, closed);
        const QString part = QStringLiteral("документа");
        const auto at = [&](int place, const char16_t* key) -> const KeyLine& {
            return placed(in_, lines, end, place, QString::fromUtf16(key), part);
        };
        StatementLine line = newLine(account_, date_);
        const KeyLine& dated = at(1, u"Дата=");
        line.dpp = convertDate(in_, dated.first, wholeValue(in_, dated, 6, 10));
        line.NUM = wholeValue(in_, at(2, u"Номер="), 7, 50);
        line.DATA = date_;
        const KeyLine& summed = at(3, u"Сумма=");
        const QString sum = wholeValue(in_, summed, 7, 50);
        const bool expense = sum.startsWith(u'-');
        const double value = amount(in_, summed.first, sum);
        const QString text = amountText(value);
        line.DK = expense ? QStringLiteral("-") : QStringLiteral("+");
        (expense ? line.DEB : line.KRE) = text;
        (expense ? line.KRE : line.DEB) = QStringLiteral("0");
        const QString payerAccount = wholeValue(in_, at(4, u"ПлательщикСчет="), 16);
        const QString payeeAccount = wholeValue(in_, at(5, u"ПолучательСчет="), 16);
        if (expense)
            line.PAC = payeeAccount.left(50);
        else
            line.R2 = payerAccount.left(50);
        const auto isOwn = [&](const QString& a) {
            return withoutEndBlanks(a.left(20)) == withoutEndBlanks(account_.acc);
        };
        const bool ownAccount = isOwn(expense ? payerAccount : payeeAccount);
        // A transfer from the account to itself is in both of its totals, as the bank counts it.
        const bool toItself = isOwn(payerAccount) && isOwn(payeeAccount);
        if (account_.ownOnly && !ownAccount)
            return;
        const bool status = lines.size() >= 15 && lines[14].key() == u"СтатусСоставителя=";
        const int kppPlace = status ? 16 : 17;
        const int datesPlace = kppPlace + 10;
        const bool dates = datesPlace <= lines.size() && isDatesKey(lines[datesPlace - 1].key());
        requireKeysInPlace(lines, kppPlace, datesPlace, dates);
        const QString payerInn = withoutEndBlanks(wholeValue(in_, at(6, u"ПлательщикИНН="), 15, 200));
        const QString payer = withoutEndBlanks(freeValue(at(7, u"Плательщик1="), 13, 200));
        if (!expense)
            line.nmpl = u'~' + payerInn + QStringLiteral("  ") + payer;
        const KeyLine& payeeInn = at(10, u"ПолучательИНН=");
        const QString payeeInnText = wholeValue(in_, payeeInn, 15, 200);
        const QString payee = freeValue(at(11, u"Получатель1="), 13, 200);
        const QString payeeBic = wholeValue(in_, at(12, u"ПолучательБИК="), 15, 200);
        const QString payeeBank = freeValue(at(13, u"ПолучательБанк1="), 17, 200);
        if (expense) {
            line.INNPOL = inns_.take(payeeInnText, in_.lineInFile(payeeInn.first));
            line.POL = payee;
            line.PBIC = payeeBic;
            line.PBN = payeeBank;
        }
        const KeyLine& purpose = at(14, u"НазначениеПлатежа=");
        line.OSN = freeValue(purpose, 19, 250).trimmed();
        // A line feed typed into the purpose was read as a blank; in central mode the clerk is told.
        if (account_.central && (purpose.more || heldStrayBreak(purpose)))
            out_.notices << QStringLiteral("В тексте назначения платежа есть управляющие символы ");
        const QString kpp = wholeValue(in_, at(kppPlace, u"ПлательщикКПП="), 15, 200);
        if (!expense)
            line.KPP = kpp;
        if (dates) {
            const KeyLine& d = lines[datesPlace - 1];
            if (const QString v = wholeValue(in_, d, d.key().size() + 1, 10); !v.trimmed().isEmpty())
                line.DATA = convertDate(in_, d.first, v);
        }
        if (ownAccount)
            totals_.document(value, !expense || toItself, expense || toItself);
        requirePlainFields(line, in_, s, end);
        dropEndBlanks(line);
        out_.lines.append(line);
    }

    static bool isDatesKey(const QString& key) { return key == u"ДатаСписано=" || key == u"ДатаПоступило="; }

    bool heldStrayBreak(const KeyLine& l) const
    {
        for (int n = l.first; n <= l.last; ++n)
            if (in_.heldStrayBreak(n))
                return true;
        return false;
    }

    // Each key the fixed order reads stands at its own place only: standing at another, it shows the lines moved
    // (a line inserted or lost, a purpose going on on a line that opens like a key), so the places read may hold
    // other values than the bank's.
    void requireKeysInPlace(const QList<KeyLine>& lines, int kppPlace, int datesPlace, bool dates) const
    {
        const std::pair<const char16_t*, int> places[] = {
            {u"Дата=", 1}, {u"Номер=", 2}, {u"Сумма=", 3}, {u"ПлательщикСчет=", 4}, {u"ПолучательСчет=", 5},
            {u"ПлательщикИНН=", 6}, {u"Плательщик1=", 7}, {u"ПолучательИНН=", 10}, {u"Получатель1=", 11},
            {u"ПолучательБИК=", 12}, {u"ПолучательБанк1=", 13}, {u"НазначениеПлатежа=", 14},
            {u"СтатусСоставителя=", 15}, {u"ПлательщикКПП=", kppPlace}};
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString key = lines[i].key();
            const int place = int(i) + 1;
            int own = 0;
            for (const auto& [name, at] : places)
                if (key == name)
                    own = at;
            // A second line of dates may follow the one read; one standing anywhere while its place holds none
            // is out of place.
            if (isDatesKey(key) && !dates)
                own = datesPlace;
            if (own && own != place)
                in_.refuseAt(lines[i].first, QStringLiteral("ключ %1 стоит в строке %2 документа, а его место в строке "
                                                            "%3: строки документа сдвинуты")
                                                 .arg(key)
                                                 .arg(place)
                                                 .arg(own));
        }
    }

    LineReader in_;
    const StatementAccount& account_;
    StatementRead out_;
    QString date_;
    SectionTotals totals_;
    PayeeInns inns_;
};

// --- codes 91, 95 ---

class OldReader {
public:
    OldReader(const QByteArray& bytes, const StatementAccount& account, const QString& file)
        : in_(bytes, file, 250, text::CodePage::Cp1251, StrayBreaks::UnlessKeyFollows), account_(account)
    {
    }

    StatementRead read()
    {
        QList<KeyLine> header;
        while (header.size() < 15) {
            if (in_.atEnd())
                in_.refuseAt(in_.count(), QStringLiteral("нет заголовка выписки из 15 строк: файл выписки обрезан"));
            header << nextKeyLine(in_, 1);
        }
        const QString part = QStringLiteral("заголовка выписки");
        const auto at = [&](int place, const char16_t* key) -> const KeyLine& {
            return placed(in_, header, in_.number(), place, QString::fromUtf16(key), part);
        };
        StatementBalance b;
        const KeyLine& dated = at(9, u"ДатаКонца=");
        wholeValue(in_, dated, 11, 10);
        b.DATA = datePieces(in_, dated.first, dated.head, 19, 14, 11);
        const KeyLine& incoming = at(11, u"НачальныйОстаток=");
        b.SIN = balance(incoming.first, wholeValue(in_, incoming, 18, 50));
        const KeyLine& outgoing = at(14, u"КонечныйОстаток=");
        b.SOUT = balance(outgoing.first, wholeValue(in_, outgoing, 17, 50));
        out_.balance = b;
        while (!in_.atEnd()) {
            const QString s = in_.next();
            if (s.trimmed() == kEndOfFile)
                break;
            document(in_.number());
        }
        return std::move(out_);
    }

private:
    double balance(int line, const QString& value)
    {
        if (value.trimmed().isEmpty())
            return 0;
        const std::optional<double> n = statementNumber(value);
        if (!n)
            in_.refuseAt(line, QStringLiteral("остаток «%1» не является числом").arg(value.trimmed()));
        return *n;
    }

    // "Плательщик1=", "Плательщик2=", ...: the payer's name, line by line.
    static bool isPayerName(const QString& key)
    {
        static const QString payer = QStringLiteral("Плательщик");
        if (!key.startsWith(payer) || !key.endsWith(u'=') || key.size() < payer.size() + 2)
            return false;
        return allDigits(QStringView(key).mid(payer.size(), key.size() - payer.size() - 1));
    }

    // A document's fields come from its own lines only, each by its key; one the document lacks stays empty. The
    // purpose goes on, as the bank's program writes it, over every line after its own up to the end line.
    void document(int s)
    {
        int end = 0;
        bool closed = false;
        const QList<KeyLine> lines = documentLines(in_, s, end, closed);
        StatementLine line = newLine(account_, QString());
        SeenKeys seen;
        const KeyLine* summed = nullptr;
        const KeyLine* debited = nullptr;
        const KeyLine* purpose = nullptr;
        QString sum, payer;
        QStringList names;
        for (const KeyLine& l : lines) {
            const QString key = l.key();
            const bool name = isPayerName(key);
            if (name || key == u"Номер=" || key == u"Дата=" || key == u"Сумма=" || key == u"ПлательщикСчет=" ||
                key == u"ДатаСписано=" || key == u"НазначениеПлатежа=")
                seen.take(in_, l);
            if (purpose)
                continue;
            if (key == u"НазначениеПлатежа=") {
                purpose = &l;
            } else if (key == u"Номер=") {
                line.NUM = wholeValue(in_, l, 7, 50);
            } else if (key == u"Дата=") {
                line.DATA = wholeValue(in_, l, 6, 20).trimmed().isEmpty()
                                ? QString()
                                : datePieces(in_, l.first, l.head, 14, 9, 6);
            } else if (key == u"Сумма=") {
                summed = &l;
                sum = wholeValue(in_, l, 7, 50);
            } else if (key == u"ПлательщикСчет=") {
                payer = wholeValue(in_, l, 16, 20);
            } else if (key == u"ДатаСписано=") {
                wholeValue(in_, l, 13, 10);
                debited = &l;
            } else if (name) {
                names << freeValue(l, int(key.size()) + 1, names.isEmpty() ? 200 : -1).trimmed();
            }
        }
        if (!summed)
            in_.refuseAt(s, QStringLiteral("в документе нет суммы (Сумма=)"));
        const QString money = amountText(amount(in_, summed->first, sum));
        const bool expense = withoutEndBlanks(payer) == withoutEndBlanks(account_.acc);
        if (expense) {
            line.DATA = debited ? datePieces(in_, debited->first, debited->head, 21, 16, 13) : QString();
        } else {
            line.R2 = payer;
            for (const QString& part : names)
                if (line.nmpl.isEmpty() || addsTo(line.nmpl, part))
                    line.nmpl += u' ' + part;
        }
        if (purpose) {
            QString osn = piece(purpose->head, 19, 250);
            for (int n = purpose->first + 1; n <= end; ++n)
                osn += text::decode(in_.raw(n));
            // The purpose runs up to its end line less the line's 14 characters; blanks or tabs after them are none
            // of the purpose either.
            if (closed)
                osn = withoutEndBlanks(std::move(osn));
            line.OSN = closed ? osn.left(osn.size() - 14) : osn;
        }
        line.DK = expense ? QStringLiteral("-") : QStringLiteral("+");
        line.DEB = expense ? money : QStringLiteral("0,00");
        line.KRE = expense ? QStringLiteral("0,00") : money;
        requirePlainFields(line, in_, s, end);
        dropEndBlanks(line);
        out_.lines.append(line);
    }

    LineReader in_;
    const StatementAccount& account_;
    StatementRead out_;
};

// --- code 92 ---

struct ImpexDocument {
    QString num, date, sum, corr, bic;
    double amount = 0;

    bool operator==(const ImpexDocument&) const = default;
};

// Refuses `value` of line `line` unless it is `count` digits (an account, a BIC).
void requireDigits(const LineReader& in, int line, const QString& what, const QString& value, int count)
{
    if (value.size() != count || !allDigits(value))
        in.refuseAt(line, QStringLiteral("%1 «%2» не из %3 цифр").arg(what, value).arg(count));
}

// The lines of an IMPEX block that hold a value, and the character the value starts at.
constexpr std::pair<int, int> kImpexValueLines[] = {{3, 8}, {4, 13}, {5, 12}, {8, 15}};
constexpr int kImpexBlock = 14;

// The texts before the values (the labels) of the block that begins at line `s`.
QStringList impexLabels(const LineReader& in, int s)
{
    QStringList labels;
    for (const auto& [k, from] : kImpexValueLines)
        labels << withoutEndBlanks(piece(text::decode(in.raw(s + k - 1), in.codePage()), 1, from - 1));
    return labels;
}

// Whether the lines from `from` on are blank ones alone (none included).
bool onlyBlankLinesFrom(const LineReader& in, int from)
{
    for (int n = from; n <= in.count(); ++n)
        if (!text::decode(in.raw(n), in.codePage()).trimmed().isEmpty())
            return false;
    return true;
}

// A block whose correspondent account is empty keeps its layout, and its lines 9 to 14 hold whatever the bank put
// there (a date, a taxpayer number, an amount, an account with a BIC), unless the file reads as well with the
// account's line ended right before its digits, or broken again inside them: the lines that would carry the digits
// (from line 9 on, each without the blanks and tabs a program or an editor may leave beside a break) make an account
// of 20 digits, and the file has the lines the block then grows by, followed by the next block in its place or by
// nothing but blank lines. Then the account is empty or that one, nothing in the file tells which, and the file is
// refused naming the first line that would carry it.
void refuseCarriedAccount(const LineReader& in, int s, const QStringList& labels)
{
    QString carried = piece(text::decode(in.raw(s + 7), in.codePage()), 15).trimmed();
    int first = 0;
    for (int more = 1; more <= kImpexBlock - 8; ++more) {
        const int n = s + 7 + more;
        const QString line = text::decode(in.raw(n), in.codePage()).trimmed();
        carried += line;
        if (!first && !line.isEmpty())
            first = n;
        const QString& account = carried;
        if (account.size() < 20 || !allDigits(QStringView(account).left(20)))
            continue;
        const int next = s + kImpexBlock + more;
        if (next - 1 > in.count())
            return;
        if (onlyBlankLinesFrom(in, next) || (next + kImpexBlock - 1 <= in.count() && impexLabels(in, next) == labels))
            in.refuseAt(first, valueGoesOnText(QStringLiteral("корр.счета"),
                                               text::decode(in.raw(first), in.codePage()).trimmed()));
    }
}

// The documents of an IMPEX text, every block of 14 lines one document. A value stands whole on its line, and the
// text before each value (its label) is the same in every block: a block whose lines moved is refused.
QList<ImpexDocument> impexDocuments(const LineReader& in)
{
    QList<ImpexDocument> docs;
    QStringList labels;
    for (int s = 1; s <= in.count(); s += kImpexBlock) {
        const auto line = [&](int k) { return text::decode(in.raw(s + k - 1), in.codePage()); };
        if (s + kImpexBlock - 1 > in.count()) {
            if (!onlyBlankLinesFrom(in, s))
                in.refuseAt(s, QStringLiteral("документ обрывается: файл кончился раньше, чем он"));
            break;
        }
        const QStringList these = impexLabels(in, s);
        if (labels.isEmpty())
            labels = these;
        for (qsizetype i = 0; i < these.size(); ++i)
            if (these[i] != labels[i])
                in.refuseAt(s + kImpexValueLines[i].first - 1,
                            QStringLiteral("в строке %1 документа стоит «%2», а в первом документе «%3»: строки "
                                           "документа сдвинуты")
                                .arg(kImpexValueLines[i].first)
                                .arg(these[i], labels[i]));
        ImpexDocument d;
        requireWholeValue(in, s + 2, 7, 57, QStringLiteral("номера документа"));
        d.num = piece(line(3), 8, 50).trimmed();
        requireWholeValue(in, s + 3, 12, 22, QStringLiteral("даты документа"));
        d.date = datePieces(in, s + 3, line(4), 21, 16, 13);
        requireWholeValue(in, s + 4, 11, 61, QStringLiteral("суммы"));
        d.sum = piece(line(5), 12, 50).trimmed();
        d.amount = amount(in, s + 4, d.sum);
        requireWholeValue(in, s + 7, 14, 264, QStringLiteral("корр.счета"));
        d.corr = piece(line(8), 15, 250).trimmed();
        // The last value of a block: nothing after it in the block shows a line of it moved, but its own form: an
        // account of 20 digits, which may be followed by more text.
        if (!d.corr.isEmpty())
            requireDigits(in, s + 7, QStringLiteral("корр.счет"), d.corr.left(20), 20);
        if (d.corr.isEmpty())
            refuseCarriedAccount(in, s, labels);
        if (d.corr == u"30102810900000000762") {
            // The account and the BIC stand in fixed columns, which a break before them would move.
            if (in.strayBreakWithin(s + 9, 0, 63))
                in.refuseAt(s + 9, brokenValueText(QStringLiteral("счета и БИК банка-корреспондента"),
                                                   piece(line(10), 1, 63).trimmed()));
            const QString account = piece(line(10), 32, 20).trimmed();
            d.bic = piece(line(10), 55, 9).trimmed();
            requireDigits(in, s + 9, QStringLiteral("счет"), account, 20);
            requireDigits(in, s + 9, QStringLiteral("БИК"), d.bic, 9);
            d.corr = account + u'/' + d.corr;
        }
        for (const auto& [field, value] : {std::pair{"NUM", &d.num}, {"R2", &d.corr}, {"nmpl", &d.bic}})
            requirePlainValue(in, s, s + 13, field, *value);
        docs << d;
    }
    return docs;
}

} // namespace

StatementRead read1cLines(const QByteArray& bytes, const StatementAccount& account, const QString& file)
{
    requireStatementText(bytes, text::CodePage::Cp1251, file);
    return LinesReader(bytes, account, file).read();
}

StatementRead read1cOld(const QByteArray& bytes, const StatementAccount& account, const QString& file)
{
    requireStatementText(bytes, text::CodePage::Cp1251, file);
    return OldReader(bytes, account, file).read();
}

StatementRead readImpex(const QByteArray& bytes, const StatementAccount& account, const QString& file,
                        const AskReceipt& ask)
{
    requireStatementText(bytes, text::CodePage::Cp1251, file);
    const QList<ImpexDocument> docs = readEitherWay(bytes, file, text::CodePage::Cp1251, impexDocuments);
    StatementRead out;
    out.balance = StatementBalance{};
    for (const ImpexDocument& d : docs) {
        out.balance->DATA = d.date;
        StatementLine line = newLine(account, d.date);
        line.NUM = d.num;
        line.DATA = d.date;
        const QString question = QStringLiteral("Обнаружен документ на сумму ") + d.sum +
                                 QStringLiteral(" Счет корреспонденции ") + d.corr +
                                 QStringLiteral(" БИК Банка-корреспондента ") + d.bic + u'\n' +
                                 QStringLiteral(" ЭТО ПОСТУПЛЕНИЕ СРЕДСТВ ?.ВЫ УВЕРЕНЫ?");
        if (ask(question)) {
            line.KRE = amountText(d.amount);
            line.DK = QStringLiteral("+");
            line.R2 = d.corr.left(20);
            line.nmpl = d.bic + u' ' + d.corr;
        } else {
            line.DEB = amountText(d.amount);
        }
        dropEndBlanks(line);
        out.lines << line;
    }
    return out;
}

} // namespace statements
