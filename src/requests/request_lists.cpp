// Conditions and marks of the requests window's lists.
#include "requests/request_lists.h"

#include "platform/sql/quote.h"
#include "platform/text/case.h"
#include "platform/text/numbers.h"
#include "requests/paydoc_states.h"
#include "ui/display_format.h"

namespace requests {

// The position of each caption must match the order of RequestList: "Готовые" is item 4, as is
// Ready. Reordering one without the other would pair captions with the wrong conditions.
const QStringList& listItems()
{
    static const QStringList items{QStringLiteral("Все (3 вида)"), QStringLiteral("Новые"),
                                   QStringLiteral("Оформлен"), QStringLiteral("К оплате"),
                                   QStringLiteral("Готовые")};
    return items;
}

// The position here is the number organisationCondition takes: 1 for "ДОРН", 2 for "ЛЮМА".
const QStringList& organisationItems()
{
    static const QStringList items{QStringLiteral("ВСЕ"), QStringLiteral("ДОРН"), QStringLiteral("ЛЮМА")};
    return items;
}

QString organisationCondition(int organisation)
{
    // The comparison is between texts, so an empty nomdoc falls under item 1 along with '1'. Item
    // 0 and a selector without a choice (-1) both reach the default and add no condition.
    switch (organisation) {
    case 1: return QStringLiteral("(nomdoc<'2')");
    case 2: return QStringLiteral("(nomdoc='2')");
    default: return {};
    }
}

QString listCondition(RequestList list, bool onlyUnsent)
{
    switch (list) {
    case RequestList::All: return QStringLiteral("(z='1')");
    case RequestList::New: return QStringLiteral("((kvit='')and(z='1'))");
    case RequestList::Prepared: return QStringLiteral("((kvit='А')and(z='1'))");
    case RequestList::ToPay: return QStringLiteral("((kvit='П')and(z='1'))");
    case RequestList::Ready:
        // Without onlyUnsent the text equals that of All; the two lists still differ because
        // listShowsPayments sends Ready to doc and All to docz.
        return onlyUnsent ? QStringLiteral("((kvit='O')and(z='1'))") : QStringLiteral("(z='1')");
    }
    return {};
}

// Relies on each part bringing its own parentheses, since none are added here: item 2 with All
// gives "(nomdoc='2') and (z='1')". Two empty parts give an empty condition.
QString joinConditions(const QString& organisation, const QString& list)
{
    if (organisation.isEmpty())
        return list;
    if (list.isEmpty())
        return organisation;
    return organisation + QStringLiteral(" and ") + list;
}

bool listShowsPayments(RequestList list)
{
    return list == RequestList::Ready;
}

// Both end days are included, so equal dates select that single day, and a from later than to
// selects nothing.
QString archiveFilter(const QDate& from, const QDate& to)
{
    return QStringLiteral("(d3>=") + sql::quote(from) + QStringLiteral(")and (d3<=") + sql::quote(to) + u')';
}

QString archiveDoneMessage(qint64 count)
{
    return QStringLiteral("Операция завершена . Отобрано ") + QString::number(count) + QStringLiteral(" заявок.");
}

// Test the optional itself, not the string: for New the state is an empty text, which is a real
// answer, while All and Ready return nothing.
std::optional<QString> listedState(RequestList list)
{
    switch (list) {
    case RequestList::New:
        return kvit::New;
    case RequestList::Prepared:
        return kvit::Prepared;
    case RequestList::ToPay:
        return kvit::Accepted;
    default:
        return std::nullopt;
    }
}

std::optional<QString> toggledRegisterMark(const QString& print, bool readyList, bool forecastRight)
{
    const QString mark = print.trimmed();
    // Must come before the clearing below, otherwise a user without the right could wipe a
    // forecast mark. The caller has to tell the two results apart: nothing means refused, an empty
    // string means clear the mark.
    if (mark == printMark::Forecast && !forecastRight)
        return std::nullopt;
    if (!mark.isEmpty())
        return QString();
    return readyList ? printMark::Postponed : printMark::InRegister;
}

// A register mark is overwritten, not kept: "V" becomes the forecast mark, and a second toggle
// leaves the field empty instead of restoring "V". The forecast right is not looked at here.
QString toggledForecastMark(const QString& print)
{
    return print.trimmed() == printMark::Forecast ? QString() : printMark::Forecast;
}

const QList<SearchField>& searchFields()
{
    static const QList<SearchField> fields{
        {QStringLiteral("N заявки Казн."), QStringLiteral("N")},
        {QStringLiteral("N п.п."), QStringLiteral("NP")},
        {QStringLiteral("N заявки ВИРС"), QStringLiteral("SEMN")},
        {QStringLiteral("Сумма заявки"), QStringLiteral("SUMZ")},
        {QStringLiteral("Сумма П.П."), QStringLiteral("SUM")},
        {QStringLiteral("ИНН получателя"), QStringLiteral("INNPOL")},
        {QStringLiteral("Счет получ."), QStringLiteral("ACCPOL")},
        {QStringLiteral("Наимен.получ"), QStringLiteral("NMPOL")},
        {QStringLiteral("N проекта"), QStringLiteral("PROEKT")},
    };
    return fields;
}

bool searchMatches(const QVariant& value, bool isFloat, const QString& typed)
{
    // An invalid value never matches as a float, even for an empty search text, whereas any valid
    // one then does. The search is for a substring: typing "500" finds 1500, whose text is
    // "1500.00".
    if (isFloat)
        return value.isValid() && text::formatNumber(value.toDouble(), u"0.00").contains(typed);
    return text::upper(ui::displayText(value)).contains(typed);
}

} // namespace requests
