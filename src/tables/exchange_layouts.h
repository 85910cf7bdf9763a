// Layouts of exchange tables written for outside systems.
#pragma once

#include "tables/layouts.h"

namespace tables {

extern const Layout pelsExchangeRecord; // etpels: request rows of the operational-planning system ПЕЛС

} // namespace tables
