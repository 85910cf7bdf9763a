// Printed forms of the paper register: the three list layouts over the report
// rows of vekotc, and the information sheet "Справка" of one paper.
#pragma once

#include "securities/paper_reports.h"

#include <QDateTime>
#include <QVariantMap>

namespace report {
struct Layout;
}

namespace securities {

// Layout 1 (kinds 0, 1), 2 (kinds 2, 3) or 3 (kinds 4, 5) of the labels, over
// the fields of PaperReport::fields; `printed` is shown in the page header.
report::Layout paperListLayout(const PaperListLabels& labels, const QDateTime& printed);

// The information sheet of a paper: its fields by name (blank: invalid), as the
// register's list gives them.
report::Layout paperSheetLayout(const QVariantMap& paper);

// The zoom the register's previews open with.
inline constexpr double kPaperPreviewZoom = 0.7;

} // namespace securities
