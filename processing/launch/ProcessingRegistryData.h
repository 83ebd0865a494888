#pragma once
// The registry's tables (ProcessingRegistryData.cpp).
#include "processing/launch/ProcessingRegistry.h"

#include <span>

namespace zr::proc {

std::span<const ProcessingFunction> ProcessingFunctionRows();
std::span<const ProcessingCommand> ProcessingCommandRows();

} // namespace zr::proc
