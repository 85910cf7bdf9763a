// Texts of the securities cash desk: the transfer act, its bill list and total check, the cash orders' register,
// words and date, and the installation texts from vekorg.txt.
#include "securities/cash_desk.h"

#include "platform/text/codepage.h"
#include "platform/text/numbers.h"
#include "shell/amount_words.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace securities {

namespace {

const QString kCompany = QStringLiteral("ЖУВ \"ЦЭЛ России\"");

QString notNumber(const QString& text)
{
    return QStringLiteral("'%1' не является числом").arg(text);
}

// The amount in words as the cash desk prints it: with kopecks, trimmed.
QString words(double amount)
{
    // Formatting to two decimals first fixes the text that gets worded, so kopecks are passed on
    // even when they are 00.
    return shell::amountInWords(text::formatNumber(amount, u"0.00")).words.trimmed();
}

} // namespace

CashDeskTexts readCashDeskTexts(const QString& dbPath)
{
    // A file that does not open leaves `lines` empty, and each text below then reads empty instead
    // of failing.
    QStringList lines;
    QFile f(QDir(dbPath).filePath(kCashDeskTextsFile));
    if (f.open(QIODevice::ReadOnly))
        lines = text::decode(f.readAll()).split(u'\n');
    // Splitting at the line feed leaves the carriage return of a CRLF file on each line, so it is
    // removed here. The bounds check lets a file with fewer than six lines through.
    const auto line = [&lines](int i) { return i < lines.size() ? QString(lines[i]).remove(u'\r') : QString(); };
    return {{line(0), line(1), line(2)}, line(3), line(4), line(5)};
}

QStringList actBodyLines(const ActDocument& doc, const CashDeskTexts& texts)
{
    // Splits the amount at "руб" so that only the words before it stand in brackets. For "Сто
    // рублей 00 копеек" the index is 4 and p is 5: `before` takes 4 characters, "Сто ", and `from`
    // starts at "рублей". Without "руб" p is 0, the brackets stay empty and `from` is the first 30
    // characters of the text.
    const qsizetype p = doc.words.indexOf(QStringLiteral("руб")) + 1; // 1-based, 0 when absent
    const QString before = p > 1 ? doc.words.left(p - 1) : QString();
    const QString from = doc.words.mid(p > 0 ? p - 1 : 0, 30);
    return {
        QStringLiteral("          Нами , представителем ") + kCompany + QStringLiteral(" Финансовым Директором "),
        texts.directorBy + QStringLiteral(" (доверенность б/н от ") + texts.powerOfAttorney
            + QStringLiteral("),с одной стороны,и представителем"),
        doc.recipient + u' ' + doc.employee,
        QStringLiteral("с другой стороны , составлен настоящий акт в том , что ") + kCompany,
        QStringLiteral("передает , а ") + doc.recipient + QStringLiteral(" принимает векселя в количестве __ шт."),
        QStringLiteral("на общую сумму ") + text::formatNumber(doc.total, u"#,#.00") + QStringLiteral(" (") + before
            + QStringLiteral(") ") + from,
        doc.basis,
        QStringLiteral("в составе :"),
    };
}

QStringList actSignatureLines(const ActDocument& doc, const CashDeskTexts& texts)
{
    // leftJustified pads the director's name to 80 characters but does not cut a longer one, which
    // pushes "/ФИО/" to the right.
    return {
        QStringLiteral("Финансовый директор") + QString(53, u' ') + QStringLiteral("Представитель"),
        kCompany + QString(51, u' ') + doc.recipient,
        texts.director.leftJustified(80) + QStringLiteral("/ФИО/"),
    };
}

QString actTotalRefusal(double listTotal, double actTotal)
{
    // The formatted texts are compared, not the doubles, so a difference that the format rounds
    // away is no mismatch. The refusal shows the same two texts that were compared.
    const QString list = text::formatNumber(listTotal, u"0,00");
    const QString act = text::formatNumber(actTotal, u"0,00");
    if (list == act)
        return {};
    return QStringLiteral("Не совпадают сумма заявки и сумма списка векселей ") + list + QStringLiteral("  ") + act;
}

QString actBillList(const std::vector<ActBill>& bills)
{
    QString list;
    for (const ActBill& b : bills)
        list += b.issuer.left(5) + u' ' + b.series + u' ' + b.number + u' ' + text::formatNumber(b.nominal, u"0.00")
                + QStringLiteral("--");
    // The cut is made on the joined text, so it can fall inside an entry: with entries of 30
    // characters, six stay whole and the seventh keeps 20.
    return list.left(200);
}

QString orderRegister(const std::vector<OrderBill>& bills)
{
    // The limit counts bills, not characters: five are listed, six give an empty text, which is
    // also the result for no bills at all.
    if (bills.size() >= 6)
        return {};
    QString list;
    for (const OrderBill& b : bills)
        list += u' ' + b.issuer.left(10) + u'/' + b.series + u'-' + b.number;
    return list;
}

OrderWordsResult orderWords(const QString& sp, const QString& sn, const QString& kol)
{
    std::optional<double> values[3];
    const QString texts[3] = {sp, sn, kol};
    // Parsing stops at the first bad value in the order SP, SN, KOL, so one refusal names one
    // text. Past this loop all three values are set, which the dereferences below rely on.
    for (int i = 0; i < 3; ++i) {
        values[i] = text::parseNumber(texts[i]);
        if (!values[i])
            return {std::nullopt, notNumber(texts[i])};
    }
    // A std::invalid_argument raised while formatting or wording becomes the refusal, and the
    // half-filled `w` is dropped, so the caller gets either all four texts or none.
    try {
        OrderWords w;
        w.sp = text::formatNumber(*values[0], u"#,#.00");
        w.sn = text::formatNumber(*values[1], u"#,#.00");
        w.snpr = words(*values[1]);
        const QString count = words(*values[2]);
        // The count is worded like an amount of money, so everything from "руб" on is cut off
        // before the unit is added; a wording without "руб" is kept whole.
        const qsizetype at = count.indexOf(QStringLiteral("руб"));
        w.kolpr = (at < 0 ? count : count.left(at)) + QStringLiteral(" шт.");
        return {w, {}};
    } catch (const std::invalid_argument& e) {
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

QString orderDateWords(const QString& d1)
{
    if (d1.isEmpty())
        return {};
    static const char* const months[] = {" января ", " февраля ", " марта ",    " апреля ",  " мая ",    " июня ",
                                         " июля ",   " августа ", " сентября ", " октября ", " ноября ", " декабря "};
    bool ok = false;
    // Reads fixed positions: "05.03.2003" gives "03" from characters 4-5, hence index 2, " марта
    // "; the day is the first two characters and the year starts at the seventh. The month names
    // bring their own spaces on both sides.
    const int month = d1.mid(3, 2).toInt(&ok);
    const QString name = ok && month >= 1 && month <= 12 ? QString::fromUtf8(months[month - 1]) : QString();
    return d1.left(2) + name + d1.mid(6) + QStringLiteral(" г.");
}

} // namespace securities
