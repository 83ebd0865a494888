#include "ZrHtyStack.h"

#include "HtyRecordStackImpl.h"
#include "ZrBase.h"

namespace zr::model {

template class HtyRecordStack<ZrHtyObject, ZrBase, 1000>;

// The list itself is HtyRecordStack's; the records and recorders are in
// ZrHtyRecords.cpp.
ZrHtyStack::ZrHtyStack() = default;

ZrHtyStack::~ZrHtyStack() = default;

} // namespace zr::model
