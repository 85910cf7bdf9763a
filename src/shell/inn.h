// Taxpayer identification number (ИНН) checks: length and check digits.
#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// True when the ten-character number has the right check digit; false for any non-digit.
bool inn10(QStringView inn);
// True when both check digits of the twelve-character number are right; false for any non-digit.
bool inn12(QStringView inn);

struct InnVerdict {
    bool valid = true;
    QStringList messages; // shown to the user in this order
};

// Empty or one-character numbers are accepted; other lengths than 10 and 12 are refused with two messages.
InnVerdict checkInn(QStringView inn);

} // namespace shell
