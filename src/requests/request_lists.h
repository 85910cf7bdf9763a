// The lists of the requests window: list and organisation conditions, the archive period filter, register
// and forecast marks, and the search match rule.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace requests {

// Items of the list selector rg1, in order.
enum class RequestList { All, New, Prepared, ToPay, Ready };
// The state letter of the requests a list of docz shows ("Новые" '', "Оформлен" 'А', "К оплате" 'П'); nothing for the
// lists of every state and of payment documents.
std::optional<QString> listedState(RequestList list);
const QStringList& listItems();
// Items of the organisation selector rg14, in order: "ВСЕ", "ДОРН", "ЛЮМА".
const QStringList& organisationItems();

inline const QString readyQuestion =
    QStringLiteral("Отбираем только НЕОТПРАВЛЕННЫЕ п.п.? (для ФОРМИРОВАНИЯ реестра отложенных)");

// The organisation condition of item `organisation` of rg14 (empty for "ВСЕ" or no choice).
QString organisationCondition(int organisation);
// The list condition; `onlyUnsent` is the answer to readyQuestion and matters for "Готовые" only.
QString listCondition(RequestList list, bool onlyUnsent = false);
// The two joined by " and ", or either alone when the other is empty.
QString joinConditions(const QString& organisation, const QString& list);
// "Готовые" lists doc; every other list docz.
bool listShowsPayments(RequestList list);

// Archive documents paid from `from` to `to` (D3), dates as quoted literals.
QString archiveFilter(const QDate& from, const QDate& to);
QString archiveDoneMessage(qint64 count);

// Register mark ("Искл/Вкл", Ctrl+A): any mark is cleared; an empty one becomes "H" in the list "Готовые"
// and "V" elsewhere. Nothing when the request is a forecast one and the user lacks the forecast right.
std::optional<QString> toggledRegisterMark(const QString& print, bool readyList, bool forecastRight);
inline const QString forecastRefusal = QStringLiteral(
    "Это прогнозная заявка. Изменять ее для реестра заявок Вам запрещено.Операция отменяется");
// Forecast mark (Ctrl+P, the forecast field): "П" and empty in turn.
QString toggledForecastMark(const QString& print);

// Search fields offered by the selector cbf: caption and field.
struct SearchField {
    QString caption;
    QString field;
};
const QList<SearchField>& searchFields();
// A float value matches when its "0.00" form contains the text; any other value when its text in capitals
// contains the text as typed (so small letters never match a text column); the text is the one the grid shows.
bool searchMatches(const QVariant& value, bool isFloat, const QString& typed);

} // namespace requests
