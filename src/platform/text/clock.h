// The workstation's one clock: today's date and the time of day. Quarters, archives, due dates and counters all
// depend on "today", so a test can move the clock to any moment (31 December, 29 February) and time goes on from there.
#pragma once

#include <QDate>
#include <QDateTime>

namespace text {

// The moment now, and today's date, by the clock (the system clock unless a test moved it).
QDateTime now();
QDate today();

// Moves the clock so that now() reads `moment` at once and goes on from there; an invalid moment puts the
// system clock back. For tests; safe to read from any thread.
void setClock(const QDateTime& moment);

// Moves the clock for the lifetime of the object (a test's scope), then puts the system clock back.
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& moment) { setClock(moment); }
    explicit ScopedClock(const QDate& day) { setClock(QDateTime(day, QTime(12, 0))); }
    ~ScopedClock() { setClock({}); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace text
