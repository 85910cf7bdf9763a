// Layout of the balances that the budget summary report records, one row per recorded balance.
#pragma once

#include "tables/layouts.h"

namespace tables {

extern const Layout budgetBalances; // ostbud of the database folder: comment, date, balance in thousands

} // namespace tables
