// Helpers the reference book windows share: the name search of a list and the check of a typed rate.
#pragma once

#include "ui/data_source.h"

#include <QString>

namespace ui {
class Window;
}

namespace shell {

// Moves the list (a table cursor in an order) to the first row whose key is at or after `text`, or to its last
// row when none is; the row being edited is left first (ui::DataSource::settle). A closed list is left alone.
void locateNearest(ui::DataSource& list, const QString& text);

// Makes the source refuse to store a rate in `field` that is neither empty nor a number: the message is shown
// and the row stays in edit with what was typed.
void refuseRateNotNumber(ui::Window& window, ui::DataSource& source, const QString& field);

// The same for the daily rates, whose dates are kept as "yy-mm-dd" text, the key the rate of a day is looked up by:
// a date typed as "dd.mm.yyyy" is stored as "yy-mm-dd", one that is no date is refused as the rate is. Returns the
// events for the source.
ui::DataEvents dailyRateChecks(ui::Window& window, ui::DataSource& source);

} // namespace shell
