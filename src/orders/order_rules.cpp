// Rules of rouble payment orders as plain functions.
#include "orders/order_rules.h"

#include "platform/sql/quote.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

namespace orders {

// Decides from plain values what may be done with a rouble payment order and how its number,
// amounts and tax fields are written. No function here reads or writes a table or keeps state
// between calls, so the caller must pass current values. The refusal functions return the text to
// show, and an empty text means the action is allowed. Stricter rules build on simpler ones:
// deletion starts from the sent-or-requested check, and the lock on details includes the register
// lock.
QString orderListFilter(int listItem, bool orgKindSet, int orgItem)
{
    QString org;
    if (orgKindSet && orgItem == int(Organisation::Dorn))
        org = QStringLiteral("(nomdoc<%1)").arg(sql::quote(QStringLiteral("2")));
    else if (orgKindSet && orgItem == int(Organisation::Luma))
        org = QStringLiteral("(nomdoc=%1)").arg(sql::quote(QString::number(orgItem)));
    static const QString states[] = {
        QStringLiteral("((kvit='S')or(kvit='O'))and(val='RUR')"),
        QStringLiteral("(kvit='O')and(val='RUR')"),
        QStringLiteral("((kvit='S')or(kvit='O'))and(val='RUR')and(print='X')"),
        QStringLiteral("(kvit='S')and(val='RUR')"),
    };
    // An item outside 0 to 3 gives no state part, which also keeps the array index in range. The
    // states with "or" parenthesise it, so the organisation part can be put in front with a plain
    // " and ".
    const QString state = listItem >= 0 && listItem < 4 ? states[listItem] : QString();
    if (!org.isEmpty() && !state.isEmpty())
        return org + QStringLiteral(" and ") + state;
    return org + state;
}

qint64 orderNumberFor(qint64 counter)
{
    // 1000 becomes 1001 because newnum would turn "1000" into an empty text. One step is enough,
    // since the next value cannot end in "000" as well.
    return QString::number(counter).endsWith(u"000") ? counter + 1 : counter;
}

QString numberTooLongText(qint64 number)
{
    return QStringLiteral("Номер п.п. %1 не помещается в поле номера").arg(number);
}

QString newnum(const QString& number)
{
    QString tail = number.right(3);
    // "001005" is first cut to "005" and then stripped to "5". A tail of "000" ends up empty,
    // which stops the loop.
    while (tail.startsWith(u'0'))
        tail.remove(0, 1);
    return tail;
}

QString amountInFigures(double sum)
{
    const QString text = text::formatNumber(sum, u"0.00");
    // The format always yields two decimals, so the last three characters are the separator and
    // the kopecks. 1250 gives "1250=" and 1250.5 gives "1250-50".
    const QString roubles = text.left(text.size() - 3);
    const QString kopecks = text.right(2);
    return kopecks == u"00" ? roubles + u'=' : roubles + u'-' + kopecks;
}

TaxFields blankShortTaxFields(TaxFields f)
{
    const QString blank = QStringLiteral(" ");
    // Lengths are taken without trimming, so a value padded with spaces to nine characters is
    // kept.
    for (QString* kpp : {&f.KPPP, &f.KPPL})
        if (kpp->size() < 9)
            *kpp = blank;
    for (QString* code : {&f.P101, &f.P106, &f.KBK, &f.OKATO})
        if (code->size() < 2)
            *code = blank;
    if (f.P108.isEmpty())
        f.P108 = blank;
    // The three parts of the period stand or fall together: when the first is too short, the other
    // two are emptied even if they were filled.
    if (f.P1071.size() < 2) {
        f.P1071 = blank;
        f.P1072.clear();
        f.P1073.clear();
    }
    // A single "0" is a value in its own right for these two fields and is kept. "1" and an empty
    // text become a blank, and "10" stays.
    for (QString* tax : {&f.P110, &f.P109})
        if (tax->size() < 2 && *tax != u"0")
            *tax = blank;
    return f;
}

bool lockedByRegister(const QString& zr1)
{
    const QString v = zr1.trimmed();
    // Both bounds are exclusive and compared as text: "5" and "8" lock the order, "4", "9" and a
    // blank do not, while "45" does because it sorts after "4".
    return text::compare1251(v, u"4") > 0 && text::compare1251(v, u"9") < 0;
}

bool detailsLocked(const QString& id, const QString& zr1)
{
    return id.trimmed() == u"V" || lockedByRegister(zr1);
}

QString sentOrFromRequestRefusal(const QString& kvit, const QString& z)
{
    if (kvit.trimmed() == u"S" || !z.trimmed().isEmpty())
        return QStringLiteral("Невозможно удалить : п.п. отправлено или сформировано из заявки");
    return {};
}

QString deleteRefusal(const QString& kvit, const QString& z, const QString& r1, const QString& userFio)
{
    if (const QString refusal = sentOrFromRequestRefusal(kvit, z); !refusal.isEmpty())
        return refusal;
    // The blank owner is tested separately because it would otherwise equal a blank user name and
    // let the order be deleted.
    if (r1.trimmed() != userFio.trimmed() || r1.trimmed().isEmpty())
        return QStringLiteral("П.П подготовлено другим сотрудником.Вам нельзя его удалить");
    return {};
}

QString blockRefusal(const QString& r1, const QString& userFio)
{
    const QString owner = r1.trimmed();
    if (owner == userFio.trimmed())
        return {};
    // An order nobody has prepared gets its own wording, since the last message ends with the
    // owner's name.
    if (owner.isEmpty())
        return QStringLiteral("Операция ОТМЕНЯЕТСЯ . Это п.п. не Ваше. Оно еще не подготовлено никем");
    return QStringLiteral("Операция ОТМЕНЯЕТСЯ . Это п.п. не Ваше. Оно принадлежит ") + owner;
}

QString vatAmountText(double sum, int rate)
{
    // The tax is taken out of a sum that already contains it: 20/120 is one sixth, so 120 at 20
    // per cent gives 20.00, and 110 at 10 per cent gives 10.00.
    const double vat = rate == 20 ? sum / 6 : sum * rate / (100 + rate);
    return text::formatNumber(vat, u"0.00");
}

QString withVatPhrase(const QString& ground, int rate, const QString& amount)
{
    // Only the literal goes through arg(), so a "%1" typed in the purpose stays as it is.
    return ground + QStringLiteral(".\r\nВ т.ч. НДС (%1%) ").arg(rate) + amount + QStringLiteral(" руб.");
}

QString withNoVatPhrase(const QString& ground)
{
    return ground + QStringLiteral(".\r\nНДС не облагается. ");
}

QString withoutVatPhrase(const QString& ground)
{
    return ground + QStringLiteral(".\r\n Без НДС.");
}

std::optional<double> typedNumber(const QString& text)
{
    return text::parseNumber(text);
}

QString notNumberText(const QString& text)
{
    return QStringLiteral("'%1' не является числом").arg(text);
}

QString turnoverText(const QList<TurnoverRow>& rows, const QString& bic, const QString& bankName)
{
    double total = 0, preparing = 0, preparingInside = 0, sent = 0, sentInside = 0;
    int incomplete = 0;
    for (const TurnoverRow& r : rows) {
        // Orders without a payer's bank name are only counted, whatever their BIC, and enter no
        // sum. This test has to come before the BIC comparison, which would skip them uncounted.
        if (r.bnkpl.trimmed().isEmpty()) {
            ++incomplete;
            continue;
        }
        if (r.bicbpl.trimmed() != bic.trimmed())
            continue;
        const bool inside = r.bicbpol.trimmed() == bic.trimmed();
        total += r.sum;
        // Every state other than "O" counts as sent, so preparing and sent together make up the
        // total. The inside sums are the parts where the payee's BIC is the same bank.
        if (r.kvit.trimmed() == u"O") {
            preparing += r.sum;
            preparingInside += inside ? r.sum : 0;
        } else {
            sent += r.sum;
            sentInside += inside ? r.sum : 0;
        }
    }
    const auto money = [](double v) { return text::formatNumber(v, u"#,#.00"); };
    return QStringLiteral("Обороты по банку без учета дат ") + bic + u'\n' + bankName + QStringLiteral("\n\n") +
           QStringLiteral("Всего на сумму ") + money(total) + u'\n' + QStringLiteral("вкл. на оформлении ") +
           money(preparing) + u'\n' + u'\t' + QStringLiteral("в т.ч. внутри банка ") + money(preparingInside) +
           u'\n' + QStringLiteral("вкл.отправленные    ") + money(sent) + u'\n' + u'\t' +
           QStringLiteral("в т.ч. внутри банка ") + money(sentInside) + QStringLiteral("\n\n") +
           QStringLiteral("НЕ ВКЛ. недооформленные ") + QString::number(incomplete) + QStringLiteral(" шт.") +
           QStringLiteral("\n\n") + QStringLiteral("ИТОГО ВНУТРИ БАНКА ") + money(preparingInside + sentInside);
}

bool searchMatches(SearchKind kind, const OrderSearchValues& order, const QString& text)
{
    // Only the order's side is normalised here, so the text must arrive in the same form: an
    // amount of 100.5 is found by "100.50" and not by "100.5".
    switch (kind) {
    case SearchKind::Request:
        return order.n.trimmed() == text;
    case SearchKind::Number:
        return order.np.trimmed() == text;
    case SearchKind::Amount:
        return text::formatNumber(order.sum, u"0.00") == text;
    case SearchKind::Purpose:
        return text::upper(order.ground).contains(text);
    }
    return false;
}

QString columnSearchText(const QVariant& value, char fieldType)
{
    if (!value.isValid())
        return {};
    // An 'N' column gets two decimals only when its value arrives as a double. An integer one
    // falls through to plain text, so 15 is searched as "15" and not "15.00".
    if (fieldType == 'F' || (fieldType == 'N' && value.typeId() == QMetaType::Double))
        return text::formatNumber(value.toDouble(), u"0.00");
    if (value.typeId() == QMetaType::QDate)
        return text::formatDate(value.toDate());
    return text::upper(value.toString());
}

} // namespace orders
