/*
 * Declares the constant tables as arrays of unknown size, each paired with a count, because code
 * that sees only these declarations cannot work out the lengths itself.
 */
#pragma once
// The arrays behind ZrCommandTable (ZrCommandTableData.cpp).
#include "app/commands/ZrCommandTable.h"

#include <cstddef>
#include <iterator>

namespace zr::cmdtable {

// Must stay sorted by ascending id, since Find bisects it.
extern const ZrCommandInfo kCommands[];
extern const std::size_t kCommandCount;
extern const ZrFrameEntry kFrameEntries[];
extern const std::size_t kFrameEntryCount;
extern const ZrMenuNode kMenu150[];
extern const std::size_t kMenu150Count;
extern const ZrMenuNode kMenu152[];
extern const std::size_t kMenu152Count;
extern const ZrAccelerator kAccelerators[];
extern const std::size_t kAcceleratorCount;

} // namespace zr::cmdtable
