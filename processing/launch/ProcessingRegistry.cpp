/*
 * Turns a command id into a callable function, or into a message saying why there is none. An id
 * is looked up in the command rows, its name in the function rows, and Resolve then picks an
 * implementation from two process-wide maps: one by kernel family, one by function name. The maps
 * start empty, so what a row resolves to depends on what has been installed by the time it is
 * asked. The fallback shows a message in the current language and returns -1.
 */
#include "processing/launch/ProcessingRegistry.h"

#include "processing/launch/ProcessingRegistryData.h"

#include <map>
#include <utility>

#include "app/CMainFrame.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::proc {

namespace {

// Built on first use, so an installer can register without depending on the order in which static
// objects are constructed.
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

struct ProcReasonText {
    const char* english;
    const char* chinese;
};

// The "not built yet" text of each family, for the rows that wait for it.
ProcReasonText ProcFamilyReason(Kernel family)
{
    // There is no default case, so a compiler that checks enum switches can point out a family
    // added without a text.
    switch (family) {
    case Kernel::ProfileFilters:
        return {"The space-domain profile filters are not built yet.", "空间域剖面滤波尚未实现。"};
    case Kernel::WavenumberFilters:
        return {"The wavenumber-domain profile filters are not built yet.", "波数域剖面滤波尚未实现。"};
    case Kernel::ReferenceReadings:
        return {"The base-station, drift and meter-calibration corrections are not built yet.",
                "基站、零点漂移和仪器格值改正尚未实现。"};
    case Kernel::GravityReductions:
        return {"The gravity reductions are not built yet.", "重力改正尚未实现。"};
    case Kernel::ReferenceField:
        return {"The geomagnetic reference field (IGRF) calculations are not built yet.",
                "地磁参考场(IGRF)计算尚未实现。"};
    case Kernel::SensorCorrections:
        return {"The sensor and position corrections are not built yet.", "传感器与位置改正尚未实现。"};
    case Kernel::Levelling:
        return {"The crossover and levelling tools are not built yet.", "交叉点与调平工具尚未实现。"};
    case Kernel::QualityControl:
        return {"The quality-control statistics and reports are not built yet.", "质量控制统计与报告尚未实现。"};
    case Kernel::LineEditing:
        return {"The line and array editing tools of the processing menus are not built yet.",
                "处理菜单中的测线与数组编辑工具尚未实现。"};
    case Kernel::Euler:
        return {"Euler deconvolution is not built yet.", "欧拉反褶积尚未实现。"};
    case Kernel::Transforms:
        return {"The MT, EM and DC transforms are not built yet.", "大地电磁、电磁与直流电法换算尚未实现。"};
    case Kernel::Prisms:
        return {"Prism modelling and the grid terrain corrections are not built yet.",
                "棱柱体正演与网格地形改正尚未实现。"};
    case Kernel::LayeredEarth:
        return {"1-D layered-earth modelling and inversion are not built yet.", "一维层状介质正反演尚未实现。"};
    case Kernel::SurveyLayout:
        return {"The survey-line layout is not built yet.", "测线布设尚未实现。"};
    // Leaves the switch for the general sentence below, which serves rows with neither a kernel
    // nor a planned family.
    case Kernel::NotAvailable:
        break;
    }
    return {"It is not part of this build.", "它不属于此版本。"};
}

// The reasons of the rows that are never built.
const ProcReasonText kProcFixedReasons[] = {
    {kReasonUndescribed, "此工具的计算内容没有说明，不属于此版本。"},
    {kReasonNeedsEngine, "它需要二维或三维建模与反演引擎及其模型编辑器，此版本不包含这些。"},
    {kReasonUnreachable, "此版本的菜单中没有它的入口。"},
};

} // namespace

std::span<const ProcessingFunction> ProcessingRegistry::Functions() { return ProcessingFunctionRows(); }
std::span<const ProcessingCommand> ProcessingRegistry::Commands() { return ProcessingCommandRows(); }

const ProcessingFunction* ProcessingRegistry::FindFunction(std::string_view name)
{
    // Linear scan in table order: of two rows with the same name, the first is found.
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
    // SameAs rows have a null name, which must not reach the string_view parameter. A name without
    // a function row also ends as null.
    return c && c->function ? FindFunction(c->function) : nullptr;
}

void ProcessingRegistry::SetKernel(Kernel kernel, ProcFunction fn) { Kernels()[kernel] = std::move(fn); }

bool ProcessingRegistry::HasKernel(Kernel kernel)
{
    // Uses find, because operator[] would insert an empty entry just by asking. Testing the stored
    // function as well means that a family set with an empty function counts as not installed.
    auto it = Kernels().find(kernel);
    return it != Kernels().end() && it->second;
}

void ProcessingRegistry::SetOverride(const QString& name, ProcFunction fn)
{
    // Erasing on an empty function keeps the map free of entries that cannot be called. Resolve
    // and IsAvailable rely on this, as they test only that the key is present.
    if (fn)
        Overrides()[name] = std::move(fn);
    else
        Overrides().erase(name);
}

void ProcessingRegistry::ClearOverrides() { Overrides().clear(); }

// Returns a copy, so a function already resolved is unaffected by later changes to the maps. For
// example, MovingAverageDlg gives the ProfileFilters kernel once that is installed and the
// fallback before; an override under its name wins in both cases.
ProcFunction ProcessingRegistry::Resolve(const ProcessingFunction& function)
{
    auto o = Overrides().find(QString::fromUtf8(function.name));
    if (o != Overrides().end())
        return o->second;
    if (function.kernel != Kernel::NotAvailable && HasKernel(function.kernel))
        return Kernels()[function.kernel];
    // Captures nothing: the row, caption and frame come from the ProcCall at run time, so the
    // caller has to fill those in before calling.
    return [](ProcCall& call) { return NotAvailable(call); };
}

// Repeats the tests of Resolve without copying a function. The two must change together, or a
// command could be reported available and still end in the message.
bool ProcessingRegistry::IsAvailable(const ProcessingFunction& function)
{
    if (Overrides().count(QString::fromUtf8(function.name)) != 0)
        return true;
    return function.kernel != Kernel::NotAvailable && HasKernel(function.kernel);
}

QString NotAvailableReason(const ProcessingFunction& function, bool english)
{
    // An empty reason is treated like a null one and falls through to the family text.
    if (function.reason && *function.reason) {
        // The English text doubles as the lookup key and is compared by content, so a reworded
        // constant still matches its translation here.
        for (const ProcReasonText& r : kProcFixedReasons) {
            if (std::string_view(r.english) == function.reason)
                return QString::fromUtf8(english ? r.english : r.chinese);
        }
        // A reason missing from the table has no translation and is shown as written, even when
        // Chinese was asked for.
        return QString::fromUtf8(function.reason);
    }
    // A row turned on whose kernel is not installed waits for its own family.
    const Kernel family = function.kernel != Kernel::NotAvailable ? function.kernel : function.planned;
    // A row with kernel NotAvailable and planned Euler, for example, gives "Euler deconvolution is
    // not built yet."
    const ProcReasonText r = ProcFamilyReason(family);
    return QString::fromUtf8(english ? r.english : r.chinese);
}

QString NotAvailableText(const QString& caption, const QString& reason, bool english)
{
    const QString first = english ? QStringLiteral("\u201C%1\u201D is not available in this build.").arg(caption)
                                  : QStringLiteral("\u201C%1\u201D在此版本中不可用。").arg(caption);
    // The reason is appended after the caption has been substituted, so a percent sign in it is
    // not taken for a placeholder.
    return reason.isEmpty() ? first : first + QLatin1Char('\n') + reason;
}

int NotAvailable(ProcCall& call)
{
    const bool english = zr::IsEnglish();
    // Without a function row the reason stays empty and the message is the first line alone.
    const QString reason = call.function ? NotAvailableReason(*call.function, english) : QString();
    zr::ZrMessageBox::Info(NotAvailableText(call.caption, reason, english), call.caption, call.frame);
    return -1;
}

} // namespace zr::proc
