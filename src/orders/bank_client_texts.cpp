// Bank-client text files: the three text formats and the exchange file merge.
#include "orders/bank_client_texts.h"

#include "orders/order_rules.h"
#include "platform/dbf/table.h"
#include "platform/text/case.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/line_breaks.h"
#include "platform/text/numbers.h"

#include <algorithm>
#include <vector>

namespace orders {

namespace {

// Both the text formats and the exchange merge rest on CR LF: mergeExchange takes a line start
// only at the text's start or after this pair, so a lone line feed would hide a key from it.
const QString kCrLf = QStringLiteral("\r\n");
// A correspondent account of twenty zeros stands for none: paymentText writes it empty, while
// exchangeSection does so only for type "8" with opt.dorn.
const QString kTwentyZeros = QString(20, u'0');

// The value as stored; only the purpose is read so, for its own rule on line breaks.
QString storedValue(const OrderValues& o, const char* field)
{
    // A date's own toString would give the ISO form (2016-01-31), so dates go through
    // text::formatDate, the same form the other date lines use.
    const QVariant value = o.value(QString::fromLatin1(field));
    return value.typeId() == QMetaType::QDate ? text::formatDate(value.toDate()) : value.toString();
}
// The value on one line: the bank's program reads the file by its lines, and a line break inside a name would
// start a line of its own, which may read as a key ("Сумма=") of the order.
QString v(const OrderValues& o, const char* field)
{
    return text::singleLine(storedValue(o, field));
}
QString t(const OrderValues& o, const char* field)
{
    return v(o, field).trimmed();
}
QDate d4(const OrderValues& o)
{
    return o.value(QStringLiteral("D4")).toDate();
}
// The value when its trimmed text has at least `chars` characters, else the fallback.
QString atLeast(const OrderValues& o, const char* field, qsizetype chars, const QString& fallback)
{
    // The length is measured without blanks but the value comes back with them, so a caller that
    // needs it bare trims the result again, as paymentText does for both KPP lines.
    return t(o, field).size() >= chars ? v(o, field) : fallback;
}
// Exactly two characters count here; taggedText and the NALOG_FLAG line take two or more, so the
// tests are not interchangeable.
bool taxPayment(const OrderValues& o)
{
    return t(o, "P101").size() == 2;
}
// The tax period "МС.01.2016"; the exchange texts trim its kind, the tagged text takes it as stored.
QString taxPeriod(const OrderValues& o, bool trimKind = true)
{
    // The dots are joined in unconditionally: three empty parts give "..", so each caller tests
    // the length of the kind or of the whole period before using it.
    return (trimKind ? t(o, "P1071") : v(o, "P1071")) + u'.' + v(o, "P1072") + u'.' + v(o, "P1073");
}

} // namespace

// Names are put in upper case because the writers look fields up by upper-case keys such as
// "NMPL".
OrderValues readOrderValues(dbf::Table& doc)
{
    OrderValues o;
    for (int i = 0; i < doc.fieldCount(); ++i) {
        dbf::Field f = doc.field(i);
        o.insert(f.name().toUpper(), f.value());
    }
    return o;
}

QString writtenNumber(const OrderValues& o, const BankClientOptions& opt)
{
    return opt.shortNumber ? newnum(t(o, "NP")) : v(o, "NP");
}

// Two decimals and a point whatever separator the formatter gives: 1234.5 becomes "1234.50".
// paymentText then removes the point to get the amount in kopecks, "123450".
QString amountText(double sum)
{
    return text::formatNumber(sum, u"0.00").replace(u',', u'.');
}

// Both parts come back in upper case, the mark staying with the city: "Банк г.Москва" gives "БАНК
// " (blank kept) and "Г.МОСКВА". Without a mark the name is empty and the whole text is the second
// part. No blank is required before the mark, unlike in splitPayeeBank.
std::pair<QString, QString> bankAndCity(const QString& bankName)
{
    const QString upper = text::upper(bankName);
    const qsizetype at = upper.indexOf(QStringLiteral("Г."));
    if (at < 0)
        return {QString(), upper};
    return {upper.left(at), upper.mid(at)};
}

// Returns bytes, not a QString, because the values are in two code pages within one file and no
// single decoding would read it back.
QByteArray taggedText(const OrderValues& o, const BankClientOptions& opt)
{
    const bool tax = t(o, "P101").size() >= 2;
    // An unfilled tax field is "0" in a tax order and a blank in others; the status itself (tag
    // 253) and both KPP tags fall back to a blank in either case.
    const QString fallback = tax ? QStringLiteral("0") : QStringLiteral(" ");
    const QString blank = QStringLiteral(" ");
    const QString period = taxPeriod(o, false);
    struct Item {
        int tag;
        QString value;
        bool dos; // written in code page 866
    };
    // The array's order is the order in the file, and it does not follow the tag numbers. Field
    // names mislead here: KPPP and KABPL are the payer's KPP and correspondent account, KPPL and
    // KABP the payee's. The seven characters asked of the period tell a real one ("МС.01.2016",
    // ten) from unfilled parts: blanks of widths 2, 2 and 4 trim down to ".  .", four characters.
    const Item items[] = {
        {129, v(o, "VPL"), true},
        {11, writtenNumber(o, opt), false},
        {6, text::formatDate(d4(o), u"ddmmyy"), false},
        {10, amountText(o.value(QStringLiteral("SUM")).toDouble()), false},
        {8, QStringLiteral("RUR"), false},
        {12, v(o, "NMPL"), true},
        {123, v(o, "INNPL"), false},
        {232, atLeast(o, "KPPP", 2, blank), false},
        {9, v(o, "ACCPL"), false},
        {15, v(o, "BICBPL"), false},
        {120, v(o, "KABPL"), false},
        {14, v(o, "BNKPL"), true},
        {1, v(o, "NMPOL"), true},
        {124, v(o, "INNPOL"), false},
        {231, atLeast(o, "KPPL", 2, blank), false},
        {121, v(o, "ACCPOL"), false},
        {7, v(o, "BICBPOL"), false},
        {18, v(o, "KABP"), false},
        {3, v(o, "BNKPOL"), true},
        {5, text::purposeOnOneLine(storedValue(o, "GROUND")), true},
        {118, v(o, "OPL"), false},
        {253, atLeast(o, "P101", 2, blank), false},
        {255, atLeast(o, "KBK", 2, fallback), false},
        {234, atLeast(o, "OKATO", 2, fallback), false},
        {256, atLeast(o, "P106", 2, fallback), true},
        {257, period.trimmed().size() >= 7 ? period : fallback, true},
        {258, atLeast(o, "P108", 2, fallback), true},
        {259, atLeast(o, "P109", 8, fallback), true},
        {260, atLeast(o, "P110", 2, fallback), true},
        {4, t(o, "SUMPR"), true},
        {117, QString(), false},
    };
    QByteArray out = " 61#" + QByteArray(48, ' ') + "11\r\n";
    // Each item takes three lines: the tag, "1" and the value. An empty value still leaves its
    // empty line, and no value may hold a line break, or all the lines after it would shift.
    for (const Item& item : items) {
        out += QByteArray::number(item.tag) + "\r\n1\r\n";
        out += text::encode(item.value, item.dos ? text::CodePage::Cp866 : text::CodePage::Cp1251) + "\r\n";
    }
    out += "#\r\n\r\n";
    return out;
}

QByteArray paymentText(const OrderValues& o, const BankClientOptions& opt)
{
    const bool tax = taxPayment(o);
    // The same codes as the POST column of dbfnotes.dbf, by the first capital letter: Э gives 2, П
    // gives 0, Т gives 1. Any other beginning, a small letter included, leaves TYPE empty.
    const QString vpl = v(o, "VPL");
    QString kind;
    if (vpl.startsWith(u'Э'))
        kind = QStringLiteral("2");
    else if (vpl.startsWith(u'П'))
        kind = QStringLiteral("0");
    else if (vpl.startsWith(u'Т'))
        kind = QStringLiteral("1");
    const auto [bank, city] = bankAndCity(v(o, "BNKPOL"));
    const QString kabp = v(o, "KABP");
    // Stands in for a missing tax period or document date only: "0" in a tax order, nothing in
    // others.
    const QString orIfTax = tax ? QStringLiteral("0") : QString();
    // One file holds one order, so its number and section name are fixed at 00000001. The keys are
    // written even when their values are empty.
    const QStringList lines = {
        QStringLiteral("[PAYMENT]"),
        QStringLiteral("NUM=00000001"),
        QStringLiteral("[00000001]"),
        QStringLiteral("Code=0"),
        QStringLiteral("NAME_PLAT=") + v(o, "NMPL"),
        QStringLiteral("ACC_PLAT=") + v(o, "ACCPL"),
        QStringLiteral("TYPE=") + kind,
        QStringLiteral("DATE=") + text::formatDate(d4(o)),
        QStringLiteral("PRIOR=") + v(o, "OPL"),
        QStringLiteral("PrintMode=1"),
        QStringLiteral("ExecDate="),
        QStringLiteral("NDOC=") + writtenNumber(o, opt),
        QStringLiteral("INN_PLAT=") + v(o, "INNPL"),
        QStringLiteral("BANK_REC=") + bank,
        QStringLiteral("CITY_REC=") + city,
        QStringLiteral("MFO_REC=") + v(o, "BICBPOL"),
        QStringLiteral("KS_REC=") + (kabp.trimmed() == kTwentyZeros ? QString() : kabp),
        QStringLiteral("ACC_REC=") + v(o, "ACCPOL"),
        QStringLiteral("INN=") + v(o, "INNPOL"),
        QStringLiteral("SUM=") + amountText(o.value(QStringLiteral("SUM")).toDouble()).remove(u'.'),
        QStringLiteral("KPP_FLAG=0"),
        QStringLiteral("KPP_PLAT=") + atLeast(o, "KPPP", 2, QString()).trimmed(),
        QStringLiteral("NAME_REC=") + v(o, "NMPOL"),
        QStringLiteral("NOTEBENE=") + text::purposeOnOneLine(storedValue(o, "GROUND")),
        QStringLiteral("SET_LONG=0"),
        QStringLiteral("NALOG_FLAG=") + (t(o, "P101").size() >= 2 ? u'1' : u'0'),
        QStringLiteral("KPP_REC=") + atLeast(o, "KPPL", 2, QString()).trimmed(),
        QStringLiteral("cCreatStatus=") + v(o, "P101"),
        QStringLiteral("cNalPeriod=") + (t(o, "P1071").size() >= 2 ? taxPeriod(o) : orIfTax),
        QStringLiteral("cBudCode=") + t(o, "KBK"),
        QStringLiteral("cNalPurp=") + t(o, "P106"),
        QStringLiteral("cOKATOCode=") + t(o, "OKATO"),
        QStringLiteral("cNalType=") + t(o, "P110"),
        QStringLiteral("cNalDocNum=") + t(o, "P108"),
        QStringLiteral("cNalDocDate=") + (t(o, "P109").size() >= 8 ? t(o, "P109") : orIfTax),
    };
    return text::encode(lines.join(kCrLf) + kCrLf);
}

// Only type "7" looks at the payer's bank, in any letter case, so type "7" orders of different
// banks may go to different files of one folder. The other types share one name.
QString exchangeFileName(const OrderValues& o, const QString& type)
{
    if (type == u"7" && !text::upper(v(o, "BNKPL")).contains(QStringLiteral("ВНЕШЭКОНОМБАНК")))
        return QStringLiteral("1c_to_kl.txt");
    return QStringLiteral("klbank.txt");
}

// Both ends of the period start as this order's date; mergeExchange widens them as orders are
// added. It changes nothing else here, so the creation time and РасчСчет stay those the header was
// made with.
QString exchangeHeader(const OrderValues& o, const BankClientOptions& opt)
{
    const QString date = text::formatDate(d4(o));
    const QStringList lines = {
        QStringLiteral("1CClientBankExchange"),
        QStringLiteral("ВерсияФормата=1.01"),
        QStringLiteral("Кодировка=Windows"),
        QStringLiteral("Отправитель=Zelto_Казначейство"),
        QStringLiteral("Получатель=Клиент банка InterBank v.5.1 R-Style Software Lab"),
        QStringLiteral("ДатаСоздания=") + text::formatDate(opt.now.date()),
        QStringLiteral("ВремяСоздания=") + text::formatTime(opt.now.time()),
        QStringLiteral("ДатаНачала=") + date,
        QStringLiteral("ДатаКонца=") + date,
        QStringLiteral("РасчСчет=") + v(o, "ACCPL"),
    };
    return lines.join(kCrLf) + kCrLf;
}

namespace {

// Payee bank lines of a payer bank that wants the city apart: the name up to the blank of the first " Г.", the
// rest; a second " Г." in the rest moves the text before it into the name. `keepMark` keeps "Г." in the rest.
std::pair<QString, QString> splitPayeeBank(const QString& bnkpol, bool keepMark)
{
    const QString mark = QStringLiteral(" Г.");
    // Positions found in the upper-cased text are used on the original, which needs upper-casing
    // to keep the length. The callers have already found a " Г." in the name, so this search
    // succeeds. "БАНК Г.УФА" gives "БАНК " and then "Г.УФА" with keepMark, "УФА" without.
    qsizetype at = text::upper(bnkpol).indexOf(mark);
    QString first = bnkpol.left(at + 1);
    QString second = bnkpol.mid(keepMark ? at + 1 : at + 3).trimmed();
    // With the mark kept, the rest begins with "Г." and no blank, so the first mark is not found
    // again. "БАНК Г.УФА Ф-Л Г.ОМСК" then becomes "БАНК Г.УФА Ф-Л" and "Г.ОМСК".
    at = text::upper(second).indexOf(mark);
    if (at >= 0) {
        // Without keepMark the first mark was cut off above; it is put back here because the town
        // after it now belongs to the name.
        first += (keepMark ? QString() : QStringLiteral(" Г.")) + second.left(at).trimmed();
        second = second.mid(keepMark ? at + 1 : at + 3).trimmed();
    }
    return {first, second};
}

} // namespace

// Makes the lines of one document, with no header or closing line. Most lines are the same for all
// types; the exceptions depend on the type, on words in the bank names and on opt. It may call
// opt.ask, so making the text can wait for an answer.
QString exchangeSection(const OrderValues& o, const QString& type, const BankClientOptions& opt)
{
    const bool tax = taxPayment(o);
    const QString amount = amountText(o.value(QStringLiteral("SUM")).toDouble());
    const QString bnkpl = v(o, "BNKPL"), bnkpol = v(o, "BNKPOL"), vpl = v(o, "VPL");
    const QString payerBank = text::upper(bnkpl), payeeBank = text::upper(bnkpol);
    QStringList l;
    l << QStringLiteral("СекцияДокумент=Платежное поручение") << QStringLiteral("Номер=") + writtenNumber(o, opt)
      << QStringLiteral("Дата=") + text::formatDate(d4(o)) << QStringLiteral("Сумма=") + amount
      << QStringLiteral("ПлательщикСчет=") + v(o, "ACCPL") << QStringLiteral("ПлательщикИНН=") + v(o, "INNPL");
    // Payer.
    const QString kppp = v(o, "KPPP"), nmpl = v(o, "NMPL");
    // Type "3" carries the payer's KPP inside the name ("КПП 123456789 " before it) and "0" on the
    // KPP line. A KPP shorter than two characters, such as "0", counts as none and the name stays
    // plain.
    if (type != u"3") {
        l << QStringLiteral("ПлательщикКПП=") + kppp << QStringLiteral("Плательщик=") + nmpl
          << QStringLiteral("Плательщик1=") + nmpl;
    } else {
        const QString name = kppp.trimmed().size() < 2 ? nmpl : QStringLiteral("КПП ") + kppp + u' ' + nmpl;
        l << QStringLiteral("ПлательщикКПП=0") << QStringLiteral("Плательщик=") + name
          << QStringLiteral("Плательщик1=") + name;
    }
    l << QStringLiteral("ПлательщикРасчСчет=") + v(o, "ACCPL");
    // Payer bank.
    const bool alpha = payerBank.contains(QStringLiteral("АЛЬФ"));
    // These banks get their name cut before "Г.МОСКВА", and АЛЬФ also gets the city on a second
    // line: "АЛЬФА-БАНК Г.МОСКВА" gives "АЛЬФА-БАНК " and "МОСКВА". A name without that text
    // leaves the first line empty.
    if (payerBank.contains(QStringLiteral("ВНЕШЭКОНОМБАНК")) || alpha) {
        const qsizetype moscow = payerBank.indexOf(QStringLiteral("Г.МОСКВА"));
        l << QStringLiteral("ПлательщикБанк1=") + (moscow < 0 ? QString() : bnkpl.left(moscow));
        if (!payerBank.contains(QStringLiteral("ВНЕШЭКОНОМБАНК")))
            l << QStringLiteral("ПлательщикБанк2=МОСКВА");
    } else {
        l << QStringLiteral("ПлательщикБанк1=") + bnkpl;
    }
    l << QStringLiteral("ПлательщикБИК=") + v(o, "BICBPL") << QStringLiteral("ПлательщикКорсчет=") + v(o, "KABPL")
      << QStringLiteral("ПолучательСчет=") + v(o, "ACCPOL") << QStringLiteral("ПолучательИНН=") + v(o, "INNPOL")
      << QStringLiteral("ПолучательКПП=") + atLeast(o, "KPPL", 2, QString()).trimmed()
      << QStringLiteral("Получатель=") + v(o, "NMPOL") << QStringLiteral("Получатель1=") + v(o, "NMPOL")
      << QStringLiteral("ПолучательРасчСчет=") + v(o, "ACCPOL");
    // Payee bank.
    const bool cityApart = payeeBank.contains(QStringLiteral(" Г."));
    // The payer's bank decides how the payee's bank is split: ИМПЭКС keeps "Г." before the city,
    // АЛЬФ drops it. Other payers, and names without " Г.", get the name on one line.
    if (!opt.dorn && payerBank.contains(QStringLiteral("ИМПЭКС")) && cityApart) {
        const auto [first, second] = splitPayeeBank(bnkpol, true);
        l << QStringLiteral("ПолучательБанк1=") + first << QStringLiteral("ПолучательБанк2=") + second;
    } else if (alpha && cityApart) {
        const auto [first, second] = splitPayeeBank(bnkpol, false);
        l << QStringLiteral("ПолучательБанк1=") + first << QStringLiteral("ПолучательБанк2=") + second;
    } else {
        l << QStringLiteral("ПолучательБанк1=") + bnkpol;
    }
    l << QStringLiteral("ПолучательБИК=") + v(o, "BICBPOL");
    const QString kabp = v(o, "KABP");
    l << QStringLiteral("ПолучательКорсчет=") +
             (opt.dorn && type == u"8" && kabp.trimmed() == kTwentyZeros ? QString() : kabp);
    // Kind of payment.
    QString kind = vpl;
    // The order of the branches matters: an АЛЬФ payer has only the letter case changed
    // ("ЭЛЕКТРОННО" to "Электронно") and is never asked the question below, even for type "8".
    if (alpha) {
        kind = text::upper(vpl.left(1)) + text::lower(vpl.mid(1));
    } else if (type == u"8" && vpl.startsWith(u'Э')) {
        // A yes writes a blank instead of the kind; a no, or no opt.ask at all, leaves VPL as
        // stored. "КЛУБ" is sought in the name as stored, so here, unlike in the other bank tests,
        // letter case counts.
        if (!bnkpl.contains(QStringLiteral("КЛУБ")) && opt.ask &&
            opt.ask(QStringLiteral("Платеж внутри московского региона (Банк получателя в Москве или Московской "
                                   "области)?\r\n") +
                    payeeBank))
            kind = QStringLiteral(" ");
    } else if (t(o, "BICBPL") == u"044525204" && vpl.trimmed().isEmpty()) {
        kind = QStringLiteral("ЭЛЕКТРОННО");
    }
    l << QStringLiteral("ВидПлатежа=") + kind << QStringLiteral("ВидОплаты=01")
      << QStringLiteral("Очередность=") + v(o, "OPL") << QStringLiteral("СтатусСоставителя=") + t(o, "P101")
      << QStringLiteral("ПоказательКБК=") + t(o, "KBK") << QStringLiteral("ОКАТО=") + t(o, "OKATO")
      << QStringLiteral("ПоказательОснования=") + t(o, "P106");
    // A kind shorter than two characters, "0" included, is not joined with the other parts: the
    // line gets "0" in a tax order and nothing in others.
    l << QStringLiteral("ПоказательПериода=") + (t(o, "P1071").size() >= 2 ? taxPeriod(o)
                                                 : tax                     ? QStringLiteral("0")
                                                                           : QString());
    l << QStringLiteral("ПоказательНомера=") + t(o, "P108");
    // A missing document date is a single blank, not an empty value, even in a tax order; "0"
    // needs opt.dorn as well.
    QString date = QStringLiteral(" ");
    if (t(o, "P109").size() >= 8)
        date = t(o, "P109");
    else if (tax && opt.dorn)
        date = QStringLiteral("0");
    l << QStringLiteral("ПоказательДаты=") + date << QStringLiteral("ПоказательТипа=") + t(o, "P110");
    // The two optional lines differ: Код is written whenever the option is on, even with R20
    // empty, while the type "9" line appears only when FPROG has text.
    if (opt.code)
        l << QStringLiteral("Код=") + t(o, "R20");
    if (type == u"9" && !t(o, "FPROG").isEmpty())
        l << QStringLiteral("АналитическийКлассификатор=") + t(o, "FPROG");
    // The purpose is taken as stored, not through v(), which would already have joined its lines
    // before purposeOnOneLine could apply its own rule.
    l << QStringLiteral("НазначениеПлатежа=") + text::purposeOnOneLine(storedValue(o, "GROUND"))
      << QStringLiteral("КонецДокумента");
    // The CR LF at the end is required: mergeExchange writes the closing line straight after the
    // section.
    return l.join(kCrLf) + kCrLf;
}

namespace {

constexpr std::string_view kCrLfBytes = "\r\n";

// Where the line beginning with `prefix` starts (at the text's start or after a CR LF), from `from` on; npos
// when none.
size_t lineStarting(std::string_view text, std::string_view prefix, size_t from = 0)
{
    // A match inside a line, such as the same words in a payment's purpose, is passed over and the
    // search goes on one byte further.
    for (size_t at = text.find(prefix, from); at != std::string_view::npos; at = text.find(prefix, at + 1))
        if (at == 0 || (at >= 2 && text[at - 1] == '\n' && text[at - 2] == '\r'))
            return at;
    return std::string_view::npos;
}

// A replacement noted by its place in the unchanged text; the edits are collected first and
// applied in one pass, so no place shifts under another.
struct DateEdit {
    size_t at, length;
    QByteArray date;
};

// The dates of the "ДатаНачала=" or "ДатаКонца=" lines to move to `date` when `wider` says so; one that cannot
// be read is left as it stands.
void widenDates(std::string_view text, std::string_view prefix, const QDate& date,
                bool (*wider)(const QDate&, const QDate&), std::vector<DateEdit>& edits)
{
    for (size_t at = lineStarting(text, prefix); at != std::string_view::npos;
         at = lineStarting(text, prefix, at + 1)) {
        size_t lineEnd = text.find(kCrLfBytes, at);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const size_t value = at + prefix.size();
        // At most ten characters ("31.01.2016") are read as the date, but the edit covers the line
        // to its end, so anything after the date goes with it.
        const std::string_view shown = text.substr(value, std::min<size_t>(10, lineEnd - value));
        const QDate d = text::parseDate(QString::fromLatin1(shown.data(), qsizetype(shown.size())));
        // Both comparisons are strict, so a line already holding the order's date is not
        // rewritten.
        if (d.isValid() && wider(d, date))
            edits.push_back({value, lineEnd - value, text::formatDate(date).toLatin1()});
    }
}

} // namespace

// The result goes to `write` piece by piece, in order, the kept parts as views into `existing`,
// which must stay unchanged until the return. No header is added: with `existing` empty, only the
// section and the closing line come out.
void mergeExchange(std::string_view existing, const QDate& date, std::string_view section,
                   const std::function<void(std::string_view)>& write)
{
    // The documents up to the first closing line; a file without one keeps all it holds.
    static const QByteArray closingBytes = text::encode(u"КонецФайла");
    const std::string_view closing(closingBytes.constData(), size_t(closingBytes.size()));
    std::string_view kept = existing;
    for (size_t at = lineStarting(existing, closing); at != std::string_view::npos;
         at = lineStarting(existing, closing, at + 1)) {
        const size_t after = at + closing.size();
        // Only a line that is the closing word alone ends the documents; a longer line beginning
        // with it is passed over. The cut drops the closing line and everything after it, and a
        // new one is written below.
        if (after == existing.size() || existing.substr(after).starts_with(kCrLfBytes)) {
            kept = existing.substr(0, at);
            break;
        }
    }
    static const QByteArray startBytes = text::encode(u"ДатаНачала="), endBytes = text::encode(u"ДатаКонца=");
    std::vector<DateEdit> edits;
    // The start can only move back and the end only forward. With both at 05.02.2016, an order of
    // 03.02.2016 moves the start to 03.02.2016 and leaves the end.
    widenDates(kept, std::string_view(startBytes.constData(), size_t(startBytes.size())), date,
               [](const QDate& d, const QDate& to) { return d > to; }, edits);
    widenDates(kept, std::string_view(endBytes.constData(), size_t(endBytes.size())), date,
               [](const QDate& d, const QDate& to) { return d < to; }, edits);
    // Starts and ends were collected in separate passes, but the loop copies forward only: an edit
    // lying before `from` would make the unsigned e.at - from wrap round.
    std::sort(edits.begin(), edits.end(), [](const DateEdit& a, const DateEdit& b) { return a.at < b.at; });
    size_t from = 0;
    for (const DateEdit& e : edits) {
        write(kept.substr(from, e.at - from));
        write(std::string_view(e.date.constData(), size_t(e.date.size())));
        from = e.at + e.length;
    }
    write(kept.substr(from));
    // Text cut at a closing line is empty or already ends with CR LF, so this serves a file with
    // no closing line whose last line is unfinished; without it the section's first key would join
    // that line.
    if (!kept.empty() && !kept.ends_with(kCrLfBytes))
        write(kCrLfBytes);
    write(section);
    write(closing);
    write(kCrLfBytes);
}

// The merge itself is done on bytes by the other overload, so both give the same result; here the
// pieces are gathered in memory and decoded.
QString mergeExchange(const QString& existing, const QDate& date, const QString& section)
{
    const QByteArray before = text::encode(existing), added = text::encode(section);
    QByteArray out;
    mergeExchange(std::string_view(before.constData(), size_t(before.size())), date,
                  std::string_view(added.constData(), size_t(added.size())),
                  [&](std::string_view piece) { out.append(piece.data(), qsizetype(piece.size())); });
    return text::decode(out);
}

} // namespace orders
