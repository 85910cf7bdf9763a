// The printed cash orders of bills: the incoming order КО-1 with its receipt (landscape) and the outgoing order
// КО-2 (portrait), one page each over one row of printvek.
#pragma once

#include "securities/cash_desk.h"

namespace report {
struct Layout;
}

namespace securities {

// `kind` 0 gives КО-1, any other КО-2. The row source holds the printvek fields and d1pr; the document number
// cells print empty.
report::Layout cashOrderLayout(int kind, const CashDeskTexts& texts);

} // namespace securities
