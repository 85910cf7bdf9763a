// Values as the data-aware widgets show and take them, under Russian regional settings: decimal comma,
// non-breaking space between thousands, dates dd.mm.yyyy.
#pragma once

#include "ui/cursor.h"

#include <QString>
#include <QVariant>

namespace ui {

// A number by a display pattern: "0" a digit always shown, "#" a digit shown when significant, "," before the
// point turns on grouping, "." places the decimal comma ("#,#.00" of 1234567.891 is "1 234 567,89").
// Halves round away from zero on the decimal value (1.005 -> "1,01").
QString formatNumber(double value, QStringView pattern);

// A value for display: numbers by the pattern (general form when none), dates by a pattern such as
// "dd.mm.yyyy" (the default), blank as empty text.
QString displayText(const QVariant& value, const QString& pattern = {});

// Text typed for a field turned into its value; empty text is blank. Throws std::runtime_error when the text
// is not a number or a date the field can hold.
QVariant parseInput(const QString& text, const CursorField& field);

} // namespace ui
