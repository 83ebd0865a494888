/*
 * Builds two tables of units, lengths in metres per unit and angles in radians per unit, and
 * answers lookups in both directions by scanning them. Name lookups compare exactly; factor
 * lookups allow a tolerance, because a length factor may arrive rounded to six decimals. The
 * tables are filled in the constructor, so the captions keep the language that was set at that
 * moment.
 */
#include "libs/geodesy/CUnitList.h"

#include "platform/text/ZrLanguage.h"

#include <cmath>
#include <numbers>

namespace {
// Half a unit of the sixth decimal: what "%lf" may have rounded away.
constexpr double kPrintedTolerance = 5.0000001e-7;
constexpr double kWgs84SemiMajor = 6378137.0;
} // namespace

const QString& CUnitList::degreeName()
{
    static const QString name = QStringLiteral("Degree");
    return name;
}

CUnitList::CUnitList()
{
    // Exact factors as PROJ defines its unit keys (survey units from their
    // legal ratios), metre first: it is the unit of most systems. PROJ's
    // "us-in" is left out: printed with six decimals it is the inch, and
    // every name must come back from its printed factor.
    const double usFoot = 1200.0 / 3937.0;
    m_lengthUnits = {
        {QStringLiteral("m"), 1.0},
        {QStringLiteral("km"), 1000.0},
        {QStringLiteral("dm"), 0.1},
        {QStringLiteral("cm"), 0.01},
        {QStringLiteral("mm"), 0.001},
        {QStringLiteral("kmi"), 1852.0},
        {QStringLiteral("in"), 0.0254},
        {QStringLiteral("ft"), 0.3048},
        {QStringLiteral("yd"), 0.9144},
        {QStringLiteral("mi"), 1609.344},
        {QStringLiteral("fath"), 1.8288},
        {QStringLiteral("ch"), 20.1168},
        {QStringLiteral("link"), 0.201168},
        {QStringLiteral("us-ft"), usFoot},
        {QStringLiteral("us-yd"), 3.0 * usFoot},
        {QStringLiteral("us-ch"), 66.0 * usFoot},
        {QStringLiteral("us-mi"), 5280.0 * usFoot},
        {QStringLiteral("ind-yd"), 0.91439523},
        {QStringLiteral("ind-ft"), 0.30479841},
        {QStringLiteral("ind-ch"), 20.11669506},
    };
    const double pi = std::numbers::pi;
    m_angleUnits = {
        {degreeName(), pi / 180.0},
        {QStringLiteral("Radian"), 1.0},
        {QStringLiteral("Grad"), pi / 200.0},
        {QStringLiteral("Arc-minute"), pi / 10800.0},
        {QStringLiteral("Arc-second"), pi / 648000.0},
    };
    m_lengthCaption = zr::IsEnglish() ? QStringLiteral("Linear Units") : QStringLiteral("长度单位");
    m_angleCaption = zr::IsEnglish() ? QStringLiteral("Angular Units") : QStringLiteral("角度单位");
}

double CUnitList::findRatioInProj(const QString& name) const
{
    for (const ZrUnit& u : m_lengthUnits)
        if (u.name == name)
            return u.factor;
    // An angle becomes an arc length at the equatorial radius: "Grad" gives pi / 200 * 6378137,
    // about 100187.54 metres.
    for (const ZrUnit& u : m_angleUnits)
        if (u.name == name)
            return u.factor * kWgs84SemiMajor;
    return 1.0;
}

double CUnitList::findRatioInGeo(const QString& name) const
{
    for (const ZrUnit& u : m_angleUnits)
        if (u.name == name)
            return u.factor;
    return 0.0;
}

QString CUnitList::findUnitnameInProj(double ratio) const
{
    if (!std::isfinite(ratio) || ratio <= 0.0)
        return {};
    const ZrUnit* best = nullptr;
    double bestDiff = 0.0;
    // The closest factor wins, not the first within tolerance, so the result does not depend on
    // the order of the table.
    for (const ZrUnit& u : m_lengthUnits) {
        const double diff = std::fabs(u.factor - ratio);
        // The relative term exceeds the absolute one for factors above about 500, such as "km" or
        // "mi". A printed 0.304801 lies 3.9e-7 from "us-ft" but 1e-6 from "ft", so it comes back
        // as "us-ft".
        if (diff <= std::max(kPrintedTolerance, 1e-9 * u.factor) && (!best || diff < bestDiff)) {
            best = &u;
            bestDiff = diff;
        }
    }
    return best ? best->name : QString();
}

QString CUnitList::findUnitnameInGeo(double radiansPerUnit) const
{
    if (!std::isfinite(radiansPerUnit) || radiansPerUnit <= 0.0)
        return {};
    // The tolerance is purely relative because angle factors are small: an arc-second is about
    // 4.85e-6, and the absolute tolerance used for lengths would accept values a tenth off. A
    // degree factor rounded to 0.017453 therefore finds no unit.
    for (const ZrUnit& u : m_angleUnits)
        if (std::fabs(u.factor - radiansPerUnit) <= 1e-9 * u.factor)
            return u.name;
    return {};
}
