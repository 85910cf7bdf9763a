// Step boundaries of Table::pack, so tests can end a process there and check what a crash leaves behind.
#pragma once

namespace dbf::detail {

enum class PackStep { FilesBuilt, TableReplaced, MemoReplaced };

// Called at each boundary when set (never in the program itself).
extern void (*packStepHook)(PackStep);

} // namespace dbf::detail
