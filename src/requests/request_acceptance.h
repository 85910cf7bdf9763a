// Acceptance of a prepared request ("Принять"): the taxpayer control, the week of the payment schedule the request
// falls into and the booking of its amount there, then state 'П' with its dates. One step for the user: when the
// request cannot be written after the booking, the booking is taken back.
#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

namespace dbf {
class Table;
}
namespace ui {
class Dialogs;
struct WorkingState;
}

namespace requests {

// What the schedule check reads of a request.
struct ScheduleRequest {
    QString number;        // N
    QDate date;            // D1
    QDate term;            // SROKZ, invalid when blank
    QString zfo;
    QString dogfin;
    QString fioz;
    double amount = 0;     // SUMZ
    double rate = 0;       // KURSZ
    // The day that stands for today in the week: an accepted request's acceptance date D5, so that its undo and every
    // later move of its booking find the week its acceptance booked it into, on whatever day they are made. Invalid
    // (the acceptance itself): today.
    QDate day;
};

// What the schedule check reads of the request at the table's current record (an accepted one with its D5).
ScheduleRequest scheduleRequestOf(dbf::Table& table);

// Twnd_z.getpn: the week code of the request (the latest of its term, or its date when there is none, its date
// and its booking day `day`, today when it has none); nothing after the message and the log line when the month's
// periods are not defined.
std::optional<QString> getpn(const ui::WorkingState& state, ui::Dialogs& dialogs, const ScheduleRequest& request);

// A booking made by inpn.
struct ScheduleBooking {
    qint64 recNo = 0;      // the gp row; 0 when nothing was booked (no periods for the month)
    double thousands = 0;  // what was added to SPD: the request's roubles to the kopeck, in thousands
};

// Twnd_z.inpn: the schedule check and booking; `sign` 1 books the request's rouble amount into SPD of its week
// and centre, -1 takes the same amount back from the week of the same day (the acceptance's: an acceptance that
// booked nothing, its month having no weeks, takes nothing back). Nothing when the booking is refused (two rows, the
// overrun question answered Yes, the row locked by another copy), after its message; Yes to the overrun question writes
// nothing, neither a row for a week without one nor a log line. Inside the caller's transaction the row stays locked
// until it ends, and the log lines of the booking belong to that transaction too.
std::optional<ScheduleBooking> inpn(const ui::WorkingState& state, ui::Dialogs& dialogs,
                                    const ScheduleRequest& request, int sign);

// The amount a record in work stands booked with in the schedule, at its own rate KURSZ: a consolidated head its own
// amount SUM0 (its members in doc theirs), a parent paid in parts its remainder SUM0, a part and any other request
// SUMZ; as a positive amount.
double scheduledAmount(const QString& kbk, const QString& paymentKind, double sumz, double sum0);

// An amount in the request's currency booked in the schedule at a rate.
struct ScheduleShare {
    double amount = 0;
    double rate = 0;
};

// Moves bookings within the schedule row of the request's week and centre: the shares `given` are given back and the
// shares `booked` booked, each as the acceptance and its undo store it, in one write of the difference (none when
// there is none), without the overrun question. So the row keeps every record's own booking when amounts pass from
// one record to another or a record changes its rate. False after the message when the booking is refused (two rows,
// the row locked by another copy).
bool rebook(const ui::WorkingState& state, ui::Dialogs& dialogs, const ScheduleRequest& request,
            std::initializer_list<ScheduleShare> given, std::initializer_list<ScheduleShare> booked);

// A payment at a new rate (a revaluation): the request's amount `request.amount` booked at its old rate
// `request.rate` is booked at `newRate` instead, so that the undo of the acceptance, which reads the new rate off the
// request, takes back what is booked.
bool rebookAtRate(const ui::WorkingState& state, ui::Dialogs& dialogs, const ScheduleRequest& request, double newRate);

struct AcceptanceOptions {
    // Called with the request complete in its edit, just before it is written (tests make it fail there).
    std::function<void()> beforeStore;
};

// Accepts the prepared request at record `recNo` of docz (the caller posts its own pending edit first): the
// schedule booking and the request are one transaction. A refusal shows its message and leaves the request and
// the schedule as they were; a failure throws with nothing written.
bool acceptRequest(ui::WorkingState& state, ui::Dialogs& dialogs, qint64 recNo, const AcceptanceOptions& options = {});

} // namespace requests
