// Layouts of the securities cash desk: the bill list of a transfer act and the cash orders of bills.
#pragma once

#include "tables/layouts.h"

namespace tables {

extern const Layout actBills;   // VEK: the bills of the act being drawn up; installed, never made by the program
extern const Layout cashOrders; // printvek: one incoming or outgoing cash order of bills per row

} // namespace tables
