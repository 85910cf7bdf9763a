// Column groups of a quarter budget row (budget_row) that the posting, the limit checks and the views add up.
#pragma once

#include <array>

namespace tables {

// The year's plan in the central reading, thousands: the own quarter (SO, corrections SM1T..SM3T), the earlier
// quarters (SK1..SK3 with their corrections) and the year's debt plan SB.
inline constexpr std::array<const char*, 17> yearPlanColumns = {"SM1T", "SM2T", "SM3T", "SO",  "zpd", "zpt",
                                                                "zpz",  "SK1",  "zod",  "zot", "zoz", "SK2",
                                                                "zid",  "zit",  "ziz",  "SK3", "SB"};
// What the year has prepared, roubles: the own quarter's S1T and the earlier quarters' SP1..SP3.
inline constexpr std::array<const char*, 4> yearPreparedColumns = {"S1T", "SP1", "SP2", "SP3"};

} // namespace tables
