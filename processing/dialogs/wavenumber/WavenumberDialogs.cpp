/*
 * Keeps a table from function name to handler and runs the handler that matches the called row, so
 * several dialogs can share one kernel entry.
 */
#include "processing/dialogs/wavenumber/WavenumberDialogs.h"

#include <map>
#include <string>
#include <utility>

namespace zr::proc {

namespace {

std::map<std::string, ProcFunction>& WavenumberFunctions()
{
    static std::map<std::string, ProcFunction> functions;
    return functions;
}

} // namespace

void RegisterWavenumberFunction(const char* name, ProcFunction fn)
{
    WavenumberFunctions()[name] = std::move(fn);
    // Repeated at each registration with the same dispatcher, so no separate set-up call is
    // needed.
    ProcessingRegistry::SetKernel(Kernel::WavenumberFilters, RunWavenumberFunction);
}

int RunWavenumberFunction(ProcCall& call)
{
    if (!call.function)
        return -1;
    const auto& functions = WavenumberFunctions();
    const auto it = functions.find(call.function->name);
    if (it == functions.end() || !it->second)
        return -1;
    return it->second(call);
}

} // namespace zr::proc
