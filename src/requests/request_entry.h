// Entry of requests without a window: the values a new request starts with, what a copy of a request clears,
// the salary department a typed request takes, and where a standard text goes.
#pragma once

#include "tables/record_move.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

namespace ui {
struct WorkingState;
}

namespace requests {

// Field and value of a new request, in the order they are set. `luma` is true when the organisation selector
// shows "ЛЮМА".
QList<std::pair<QString, QVariant>> newRequestValues(const ui::WorkingState& state, const QDate& businessDate,
                                                     bool luma);

// "Копия": the copy starts as a new request of today, without number, amount, state, budget marks, dates and
// payment fields of the request it was made from.
tables::FieldChanges requestCopyChanges(const QString& userFio, const QDate& businessDate);
inline const QString kExternalCopyRefusal = QStringLiteral("Копирование внешней заявки запрещено");

// The salary department of typed requests: the first department with R2 "0"; its name (FIOZ) and the number
// the department picker writes into DEP (ND in the central company mode, else its business unit R1).
struct SalaryDepartment {
    QString name;
    QString number;
};
std::optional<SalaryDepartment> salaryDepartment(const QString& dbPath, bool dornMode);

// A standard text added to a request's note or basis: after the text there is, a blank between.
QString appendedText(const QString& current, const QString& added);

} // namespace requests
