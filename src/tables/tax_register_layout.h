// The layout of tax and payroll registers: the template etnal, the registers supplied as dBase tables and the
// work table text of the register folder.
#pragma once

#include "tables/layouts.h"

namespace tables {

extern const Layout taxRegister; // etnal

} // namespace tables
