// Step boundaries of Table::pack, so tests can end a process there and check what a crash leaves behind.
#pragma once

#include <functional>

namespace dbf::detail {

enum class PackStep { FilesBuilt, TableReplaced, MemoReplaced };

// Called at each boundary when set (never in the program itself).
extern std::function<void(PackStep)> packStepHook;

} // namespace dbf::detail
