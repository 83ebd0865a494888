#pragma once
// How the process keeps the memory of large arrays.

namespace zr {

// Column tools, grids and maps allocate arrays of tens of megabytes, free
// them and allocate the same sizes again at once (one column after another,
// one line after another). By default the C library hands every such block
// back to the system when it is freed, and the next one costs a page fault
// for every 4 KiB touched: on a large column that was most of a tool's time.
// Called once at start-up, this serves blocks up to 64 MiB from the heap and
// keeps up to 512 MiB of freed heap for reuse. False when the C library
// refused a setting (nothing else changes; the program works as before).
bool KeepLargeBlocksForReuse();

} // namespace zr
