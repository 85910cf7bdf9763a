// Acceptance and payment modes of the requests window: "Принять" with the schedule check, "Оплата" through the
// payment dialog, and the schedule routines other operations call on the current request.
#include "requests/request_acceptance.h"
#include "requests/paydoc_states.h"
#include "requests/request_payment.h"
#include "requests/twnd_ost.h"
#include "requests/twnd_z.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "ui/workstation.h"

#include <QPushButton>

namespace {

// Reads the record current in the data source into the plain request the schedule routines take;
// getpn() and inpn() both start from it, so both act on the row the window stands on.
requests::ScheduleRequest scheduleRequest(const ui::DataSource& s)
{
    const auto value = [&](const char* f) { return s.value(QString::fromLatin1(f)); };
    const auto text = [&](const char* f) { return value(f).toString().trimmed(); };
    requests::ScheduleRequest r;
    r.number = text("N");
    r.date = value("D1").toDate();
    r.term = value("SROKZ").toDate();
    // A term that doesn't convert to a date but isn't blank is parsed as text; a blank one stays
    // an invalid date.
    if (!r.term.isValid() && !text("SROKZ").isEmpty())
        r.term = text::parseDate(text("SROKZ"));
    r.zfo = text("ZFO");
    r.dogfin = text("DOGFIN");
    r.fioz = text("FIOZ");
    r.amount = value("SUMZ").toDouble();
    // An empty or unreadable rate becomes 0.
    r.rate = text::parseNumber(text("KURSZ")).value_or(0);
    // D5 is passed on only for a request in the accepted state; in any other state the day keeps
    // its default.
    if (text("KVIT") == requests::kvit::Accepted)
        r.day = value("D5").toDate();
    return r;
}

} // namespace

void Twnd_z::connectAcceptance()
{
    on(BitBtn5, &QPushButton::clicked, &Twnd_z::BitBtn5Click);
    on(BitBtn11, &QPushButton::clicked, &Twnd_z::BitBtn11Click);
}

// `date` replaces the request's own D1 for the lookup. On failure sched_week is emptied, so the
// week of an earlier call can't be mistaken for this one's.
bool Twnd_z::getpn(const QDate& date)
{
    requests::ScheduleRequest r = scheduleRequest(*DataSource1);
    r.date = date;
    const std::optional<QString> week = requests::getpn(ws.state, dialogs(), r);
    sched_week = week.value_or(QString());
    return week.has_value();
}

// False means either no current row or a refusal; callers can't tell the two apart.
bool Twnd_z::inpn(int sign)
{
    if (!DataSource1->active() || DataSource1->currentRow() < 0)
        return false;
    return requests::inpn(ws.state, dialogs(), scheduleRequest(*DataSource1), sign).has_value();
}

void Twnd_z::BitBtn5Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    // The grid row is noted before the write and handed to keepRowAfterWrite() after it, while the
    // request itself goes by record number.
    const int row = DataSource1->currentRow();
    requests::acceptRequest(ws.state, dialogs(), table().recNo());
    keepRowAfterWrite(row);
}

void Twnd_z::BitBtn11Click()
{
    if (!ws.wnd_ost || !DataSource1->settleOnRecord())
        return;
    const int row = DataSource1->currentRow();
    const auto text = [this](const char* f) { return DataSource1->value(QString::fromLatin1(f)).toString(); };
    Twnd_ost& ost = *ws.wnd_ost;
    // The dialog object is shared through the workstation, so its mode, title and request are set
    // anew before each showing.
    ost.ost_full_payment = 1;
    ost.setWindowTitle(QStringLiteral("Oплата заявки"));
    ost.setRequest({text("N").trimmed(), text("VALZ"), text("KURSZ"), text("VAL"), text("TPOPL").trimmed(),
                    DataSource1->value(QStringLiteral("SUMZ")).toDouble(),
                    DataSource1->value(QStringLiteral("SUM0")).toDouble()});
    // Any answer but Ok leaves before payRequest() is called.
    if (ost.showModal() != ui::ModalResult::Ok)
        return;
    const qint64 recNo = table().recNo();
    requests::payRequest(ws.state, dialogs(), recNo, ost.choice());
    keepRowAfterWrite(row);
}
