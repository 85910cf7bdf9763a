// Lays a report out: runs the layout's bands over the rows of a dataset and cuts them into pages.
#pragma once

#include "platform/report/document.h"
#include "platform/report/layout.h"

namespace report {

// Reads every row of the source and returns the laid-out pages (at least one: a report over no rows still
// prints its title, headers and summary). Throws Error on an unknown field or total, a text without a
// format for its value, a font that is not installed, or when there is no QGuiApplication to measure texts.
Document buildDocument(const Layout& layout, RowSource& rows);

} // namespace report
