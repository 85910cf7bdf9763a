// Values as the data-aware widgets show and take them, under Russian regional settings (text:: helpers):
// decimal comma, non-breaking space between thousands, dates dd.mm.yyyy.
#pragma once

#include "ui/cursor.h"

#include <QString>
#include <QVariant>

namespace ui {

// A value for display: numbers by a pattern such as "#,#.00" (general form when none), dates by a pattern such
// as "dd.mm.yy" (dd.mm.yyyy when none), blank as empty text.
QString displayText(const QVariant& value, const QString& pattern = {});

// Text typed for a field turned into its value; empty text is blank. Throws std::runtime_error when the text
// is not a number or a date the field can hold.
QVariant parseInput(const QString& text, const CursorField& field);

} // namespace ui
