// Account control key: weights 7, 1, 3 over the three last BIC digits and the twenty account characters.
#include "shell/account_key.h"

namespace shell {

namespace {

constexpr int kWeights[] = {7, 1, 3};
const QString kZeros20 = QStringLiteral("00000000000000000000");

// Letters allowed in the sixth place and the digits they stand for; Latin and Cyrillic of the same shape.
QChar currencyPlaceDigit(QChar c)
{
    static const QString latin = QStringLiteral("ABCEHKMPTX");
    static const QString cyrillic = QStringLiteral("АВСЕНКМРТХ");
    int at = latin.indexOf(c);
    if (at < 0)
        at = cyrillic.indexOf(c);
    return at < 0 ? c : QChar(u'0' + at);
}

QChar latinUpper(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c;
}

} // namespace

int mlrazr(QChar c, int weight)
{
    const int value = c >= u'1' && c <= u'9' ? c.unicode() - u'0' : 0;
    return value * weight % 10;
}

QString getaccount(const QString& account, const QString& bic3)
{
    int sum = 0;
    int place = 0;
    for (QChar c : bic3)
        sum += mlrazr(c, kWeights[place++ % 3]);
    for (int i = 0; i < account.size(); ++i) {
        QChar c = latinUpper(account[i]);
        if (i == 5)
            c = currencyPlaceDigit(c);
        sum += mlrazr(c, kWeights[place++ % 3]);
    }
    return QString::number(sum % 10 * 3 % 10);
}

QString payeeAccountCheck(const QString& account, const QString& bic, const QString& kabp)
{
    const QString acc = account.trimmed();
    const QString b = bic.trimmed();
    const QString ks = kabp.trimmed();
    if (acc.size() != 20)
        return QStringLiteral("Неверная длина счета  ") + acc;
    if (b.size() != 9)
        return QStringLiteral("Неверная длина БИК ") + b;
    if (ks == kZeros20)
        return {};
    if (ks.size() != 20)
        return QStringLiteral("Неверная длина корсчета  ") + ks;
    if (acc == kZeros20)
        return {};
    if (getaccount(acc, b.mid(6, 3)) != u"0")
        return QStringLiteral("Неверный контрольный разряд счета  ") + acc;
    return {};
}

} // namespace shell
