#include "section/pseudo3d/Pseudo3DBuild.h"

#include <QString>

namespace zr::pseudo3d {

bool NeedsPseudo3DBuild(const Pseudo3DBase& set, const Pseudo3DBuildSettings& settings)
{
    if (!set.Built || set.XYLog != settings.XYLog || set.ZLog != settings.ZLog)
        return true;
    if (settings.XYLog && set.XYBaseLog != settings.XYBaseLog)
        return true;
    if (settings.ZLog && (set.ZBaseLog != settings.ZBaseLog || set.VerticalAxisType != settings.VerticalAxisType))
        return true;
    return false;
}

Pseudo3DBuildResult BuildCdiSection(const Pseudo3DBuildSettings&, Pseudo3DBase&, const Pseudo3DProgress&)
{
    return {Pseudo3DBuildStatus::NoLine, QString()};
}

Pseudo3DBuildResult BuildGridSection(const Pseudo3DBuildSettings&, Pseudo3DBase&, const Pseudo3DProgress&)
{
    return {Pseudo3DBuildStatus::NoLine, QString()};
}

Pseudo3DBuildResult BuildCurveSection(const Pseudo3DBuildSettings&, Pseudo3DBase&, const QString&,
                                      const Pseudo3DProgress&)
{
    return {Pseudo3DBuildStatus::NoLine, QString()};
}

Pseudo3DBuildResult BuildPseudo3DSection(const Pseudo3DBuildSettings& settings, Pseudo3DBase& set,
                                         const QString& colorTemplatePath, const Pseudo3DProgress& progress)
{
    switch (set.SectionType) {
    case kPseudo3DCdi:
        return BuildCdiSection(settings, set, progress);
    case kPseudo3DGriding:
        return BuildGridSection(settings, set, progress);
    case kPseudo3DLine:
        return BuildCurveSection(settings, set, colorTemplatePath, progress);
    default:
        return {Pseudo3DBuildStatus::WrongKind, QString()};
    }
}

} // namespace zr::pseudo3d
