// Amount in Russian words: groups of three digits with their scale words, then the kopecks.
#include "shell/amount_words.h"

#include <stdexcept>

namespace shell {
namespace {

// Writes an amount given as text in Russian words, working on the digits themselves, so no
// rounding comes in. amountInWords checks the text, strips leading zeros and adds the kopecks;
// roublesInWords cuts the roubles into groups of three, and appendGroup adds the words and the
// scale word of each. scaleForm picks the grammatical form for both scale words and kopecks. Table
// words carry their own leading blank, so pieces are joined without separators. For example,
// "1234.50" becomes " Одна тысяча двести тридцать четыре рубля 50 копеек".
constexpr const char16_t* kHundreds[10] = {u"", u" сто", u" двести", u" триста", u" четыреста", u" пятьсот",
                                           u" шестьсот", u" семьсот", u" восемьсот", u" девятьсот"};
// Entry 1 is empty because a tens digit of 1 is handled through kTeens.
constexpr const char16_t* kTens[10] = {u"", u"", u" двадцать", u" тридцать", u" сорок", u" пятьдесят",
                                       u" шестьдесят", u" семьдесят", u" восемьдесят", u" девяносто"};
// Indexed by the units digit: 0 gives "десять", 3 gives "тринадцать".
constexpr const char16_t* kTeens[10] = {u" десять", u" одиннадцать", u" двенадцать", u" тринадцать",
                                        u" четырнадцать", u" пятнадцать", u" шестнадцать", u" семнадцать",
                                        u" восемнадцать", u" девятнадцать"};
constexpr const char16_t* kUnits[10] = {u"", u" один", u" два", u" три", u" четыре",
                                        u" пять", u" шесть", u" семь", u" восемь", u" девять"};
// Used for group 2 alone, since "тысяча" is feminine; only the words for 1 and 2 differ from
// kUnits.
constexpr const char16_t* kUnitsFeminine[10] = {u"", u" одна", u" две", u" три", u" четыре",
                                                u" пять", u" шесть", u" семь", u" восемь", u" девять"};

// Scale words of groups 1 (roubles) to 4 (milliards): forms for 1; for 2, 3, 4; for the rest.
constexpr const char16_t* kScale[5][3] = {
    {u"", u"", u""},
    {u" рубль", u" рубля", u" рублей"},
    {u" тысяча", u" тысячи", u" тысяч"},
    {u" миллион", u" миллиона", u" миллионов"},
    {u" миллиард", u" миллиарда", u" миллиардов"},
};
// Must match the last row of kScale: a fifth group would index past the table.
constexpr int kMaxGroups = 4;

// Form 0, 1 or 2 of a scale word for the number made by the last two digits.
int scaleForm(int tensAndUnits, int units)
{
    // Has to come before the tests of the last digit: 11 ends in 1 but takes "рублей", while 21
    // falls through to "рубль".
    if (tensAndUnits >= 5 && tensAndUnits <= 20)
        return 2;
    if (units == 1)
        return 0;
    if (units >= 2 && units <= 4)
        return 1;
    // Reached by a last digit of 0 or of 5 to 9, such as 0 itself, 30 or 47.
    return 2;
}

// Appends the words of one group of one to three digits.
void appendGroup(QString& out, QStringView digits, int group, bool first)
{
    const int size = int(digits.size());
    // A place the leading group lacks gives -1, which the tests for positive digits below skip
    // like a zero.
    auto digitAt = [&](int fromEnd) { return fromEnd < size ? digits[size - 1 - fromEnd].digitValue() : -1; };
    const int hundreds = digitAt(2), tens = digitAt(1), units = digitAt(0);
    const qsizetype start = out.size();

    if (hundreds > 0)
        out += QString::fromUtf16(kHundreds[hundreds]);
    if (tens == 1) {
        out += QString::fromUtf16(kTeens[units]);
    } else {
        if (tens >= 2)
            out += QString::fromUtf16(kTens[tens]);
        if (units > 0)
            out += QString::fromUtf16(group == 2 ? kUnitsFeminine[units] : kUnits[units]);
    }
    // Position start holds the blank before the first word, so the letter to capitalise is the one
    // after it.
    if (first && out.size() > start + 1)
        out[start + 1] = out[start + 1].toUpper();

    const int tensAndUnits = tens > 0 ? tens * 10 + units : units;
    const bool allZero = hundreds <= 0 && tens <= 0 && units == 0;
    // The rouble word is added even to a group of zeros, other scale words are not: 1000000 gives
    // " Один миллион рублей", without "тысяч".
    if (group == 1 || !allZero)
        out += QString::fromUtf16(kScale[group][scaleForm(tensAndUnits, units)]);
}

QString roublesInWords(QStringView roubles)
{
    // Matches only a lone "0", so leading zeros must be stripped before the call.
    if (roubles == u"0")
        return QStringLiteral("Ноль рублей");
    // Rounds up, so an incomplete leading group counts: 4 digits make (4 + 2) / 3 = 2 groups.
    const int groups = int((roubles.size() + 2) / 3);
    QString out;
    qsizetype pos = 0;
    for (int group = groups; group >= 1; --group) {
        // The leading group takes what full groups leave over: 7 digits in 3 groups give widths 1,
        // 3 and 3.
        const qsizetype width = group == groups ? roubles.size() - 3 * (groups - 1) : 3;
        appendGroup(out, roubles.mid(pos, width), group, group == groups);
        pos += width;
    }
    return out;
}

QString kopeckWord(QStringView kopecks)
{
    static const QString forms[3] = {QStringLiteral(" копейка"), QStringLiteral(" копейки"), QStringLiteral(" копеек")};
    const int value = kopecks.toInt();
    // "21" gives " копейка", "11" and "00" give " копеек".
    return forms[scaleForm(value, value % 10)];
}

bool allDigits(QStringView s)
{
    // Compares with '0' to '9' because QChar::isDigit also accepts digits of other scripts.
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

AmountInWords amountInWords(const QString& amountText, bool noKopecks)
{
    const QString text = amountText.trimmed();
    const QStringView kopecks = QStringView(text).right(2);
    QStringView roubles = QStringView(text).left(text.size() - 3);
    // A digit where the separator stands would be a rouble digit read as nothing: "123450" is not 1234,50.
    if (text.size() < 4 || !allDigits(kopecks) || !allDigits(roubles) || text[text.size() - 3].isDigit())
        throw std::invalid_argument(QStringLiteral("Сумма \"%1\" не может быть записана прописью: ожидаются рубли, "
                                                   "разделитель и две цифры копеек")
                                        .arg(amountText)
                                        .toStdString());
    const QStringView significant = [&] {
        qsizetype i = 0;
        // Stops one short of the end, so "000" keeps a single "0" for roublesInWords to recognise.
        while (i + 1 < roubles.size() && roubles[i] == u'0')
            ++i;
        return roubles.mid(i);
    }();
    // Measured after the zeros are stripped, so padding does not count towards the 12 digits.
    if (significant.size() > 3 * kMaxGroups)
        throw std::invalid_argument(QStringLiteral("Сумма %1 слишком велика для записи прописью "
                                                   "(не более 999 999 999 999,99)")
                                        .arg(amountText)
                                        .toStdString());

    AmountInWords result;
    result.words = roublesInWords(significant);
    // Uses the roubles as given, leading zeros included: "007.05" becomes "007-05".
    result.amount = roubles.toString() + u'-' + kopecks.toString();
    // noKopecks shortens only the words; result.amount keeps the kopecks.
    if (!noKopecks)
        result.words += u' ' + kopecks.toString() + kopeckWord(kopecks);
    return result;
}

} // namespace shell
