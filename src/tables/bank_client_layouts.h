// Layouts of the bank-client tables that a sent rouble order is appended to, as the banks' programs read them.
#pragma once

#include "tables/layouts.h"

namespace tables {

extern const Layout bankNotes; // dbfnotes: type "2", template and table
extern const Layout bankWork;  // work: type "6", template and table
extern const Layout bankSber;  // ettab3: the template of sber.dbf, type "5"

} // namespace tables
