#include "processing/launch/ProcessingRegistry.h"

#include "processing/launch/ProcessingRegistryData.h"

#include <map>

namespace zr::proc {

namespace {

std::map<Kernel, ProcFunction>& Kernels()
{
    static std::map<Kernel, ProcFunction> kernels;
    return kernels;
}

std::map<QString, ProcFunction>& Overrides()
{
    static std::map<QString, ProcFunction> overrides;
    return overrides;
}

} // namespace

std::span<const ProcessingFunction> ProcessingRegistry::Functions() { return ProcessingFunctionRows(); }
std::span<const ProcessingCommand> ProcessingRegistry::Commands() { return ProcessingCommandRows(); }

const ProcessingFunction* ProcessingRegistry::FindFunction(std::string_view name)
{
    for (const ProcessingFunction& f : Functions())
        if (name == f.name)
            return &f;
    return nullptr;
}

const ProcessingCommand* ProcessingRegistry::FindCommand(int id)
{
    for (const ProcessingCommand& c : Commands())
        if (c.id == id)
            return &c;
    return nullptr;
}

const ProcessingFunction* ProcessingRegistry::FunctionOfCommand(int id)
{
    const ProcessingCommand* c = FindCommand(id);
    return c && c->function ? FindFunction(c->function) : nullptr;
}

void ProcessingRegistry::SetKernel(Kernel kernel, ProcFunction fn) { Kernels()[kernel] = std::move(fn); }

bool ProcessingRegistry::HasKernel(Kernel kernel)
{
    auto it = Kernels().find(kernel);
    return it != Kernels().end() && it->second;
}

void ProcessingRegistry::SetOverride(const QString& name, ProcFunction fn)
{
    if (fn)
        Overrides()[name] = std::move(fn);
    else
        Overrides().erase(name);
}

void ProcessingRegistry::ClearOverrides() { Overrides().clear(); }

ProcFunction ProcessingRegistry::Resolve(const ProcessingFunction& function)
{
    auto o = Overrides().find(QString::fromUtf8(function.name));
    if (o != Overrides().end())
        return o->second;
    if (function.kernel != Kernel::NotAvailable && HasKernel(function.kernel))
        return Kernels()[function.kernel];
    return [](ProcCall& call) { return NotAvailable(call); };
}

int NotAvailable(ProcCall&) { return -1; }

} // namespace zr::proc
