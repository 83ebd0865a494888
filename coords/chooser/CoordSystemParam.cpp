/*
 * Turns a proj4 text into the chooser's starting selection, and an ellipsoid row into the name and
 * axis texts of its terms. The projection method read from the text picks the branch: 1 is
 * geographic, 0 is undefined and anything else is projected. Ellipsoids are looked up in the
 * table, and one that is not found leaves the acronym empty.
 */
#include "coords/chooser/CoordSystemParam.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CProjectionTable.h"
#include "libs/geodesy/CUnitList.h"
#include "libs/geodesy/CommTools.h"

#include <cmath>

namespace {

// Puts the key back in front of the bare shift values; without a shift the result is empty rather
// than a lone "towgs84=".
QString DatumDefinitionOf(const CProj4ParamAnalysis& analysis)
{
    const QString shift = analysis.ToWgs84().trimmed();
    return shift.isEmpty() ? QString() : QStringLiteral("towgs84=") + shift;
}

// The unit of a to_meter text: 1 when it cannot be read.
QString UnitOfToMeter(const QString& toMeter)
{
    bool ok = false;
    double ratio = CommTools::toNumber(toMeter, &ok);
    // Written as a negated comparison so that NaN also falls back to 1, along with zero and
    // negative ratios.
    if (!ok || !(ratio > 0.0))
        ratio = 1.0;
    return CUnitList().findUnitnameInProj(ratio);
}

} // namespace

void CoordSystemParam::SetFromProj4(const CProjectionTable& table, const QString& name, const QString& proj4)
{
    if (proj4.trimmed().isEmpty()) {
        *this = CoordSystemParam();
        return;
    }
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(proj4);
    const int method = analysis.GetProjMethod();

    if (method == 1) {
        m_nSystemKind = kGeographic;
        m_strSystemName.clear();
        Ellipsoid row;
        bool found = false;
        const QString ellipsoidName = analysis.EllipsoidName();
        if (!ellipsoidName.isEmpty()) {
            // A named ellipsoid is looked up by name alone; the axes are tried only when the text
            // has no name.
            found = table.ellipsoids().selectByFieldAcronym(ellipsoidName, row);
        } else {
            bool okA = false;
            bool okB = false;
            const double a = CommTools::toNumber(analysis.EllipsoidA(), &okA);
            const double b = CommTools::toNumber(analysis.EllipsoidB(), &okB);
            // Only axes with 0 < b <= a are looked up. For a = 6378137 and b = 6356752.314245, a /
            // (a - b) gives about 298.257.
            if (okA && okB && a > 0.0 && b > 0.0 && b <= a) {
                // A sphere has an infinite inverse flattening; the table takes that.
                const double rf = (a == b) ? INFINITY : a / (a - b);
                found = table.ellipsoids().selectByFieldRadiusAndParametre2(a, rf, row);
            }
        }
        m_strEllipsoidAcronym = found ? row.acronym : QString();
        m_strDatumDefinition = DatumDefinitionOf(analysis);
        m_strUnitName = CUnitList::degreeName();
        return;
    }

    if (method != 0) {
        // A projected system is identified by its name, so without one the whole selection is
        // reset.
        if (name.trimmed().isEmpty()) {
            *this = CoordSystemParam();
            return;
        }
        m_nSystemKind = kProjected;
        m_strSystemName = name;
        m_strEllipsoidAcronym.clear();
        Srs system;
        Ellipsoid row;
        // The table's own record of the system decides the ellipsoid; the one in the proj4 text is
        // used only when the name is unknown.
        if (table.systems().selectByFieldDescription(name, system)) {
            if (table.ellipsoids().selectByFieldAcronym(system.ellipse_acronym, row))
                m_strEllipsoidAcronym = row.acronym;
        } else if (table.ellipsoids().selectByFieldAcronym(analysis.EllipsoidName(), row)) {
            // A system this machine does not hold still opens on its own ellipsoid.
            m_strEllipsoidAcronym = row.acronym;
        }
        m_strDatumDefinition = DatumDefinitionOf(analysis);
        m_strUnitName = analysis.Units();
        // A named unit wins here and to_meter is the fallback; the undefined kind below tries
        // to_meter first.
        if (m_strUnitName.isEmpty() && !analysis.to_meter().isEmpty())
            m_strUnitName = UnitOfToMeter(analysis.to_meter());
        return;
    }

    m_nSystemKind = kUndefined;
    m_strUnitName = !analysis.to_meter().isEmpty() ? UnitOfToMeter(analysis.to_meter()) : analysis.Units();
}

namespace zr::chooser {

EllipsoidTerms EllipsoidTermsOf(const Ellipsoid& row)
{
    EllipsoidTerms terms;
    terms.name = row.acronym;
    // Rows with marker "1" are described by name alone, without axes.
    if (row.marker == QLatin1String("1"))
        return terms;
    QString key;
    QString value;
    CommTools::splitStringByChar(row.radius, QLatin1Char('='), key, value);
    bool okA = false;
    const double a = CommTools::toNumber(value, &okA);
    // This overwrites key, so the tests below see the key of the second parameter, not that of the
    // radius.
    CommTools::splitStringByChar(row.second, QLatin1Char('='), key, value);
    bool okP = false;
    const double p = CommTools::toNumber(value, &okP);
    double b = 0.0;
    bool okB = false;
    if (okA && okP) {
        if (key == QLatin1String("rf") && p != 0.0) {
            // From a = 6378137 and rf = 298.257223563 this gives b of about 6356752.314245.
            b = (1.0 - 1.0 / p) * a;
            okB = true;
        } else if (key == QLatin1String("b")) {
            b = p;
            okB = true;
        }
    }
    // Axes that do not make an ellipsoid are left out; the name term remains.
    if (!okB || !(a > 0.0) || !(b > 0.0) || b > a || !std::isfinite(a) || !std::isfinite(b))
        return terms;
    // %lf writes six decimals, so 6378137 becomes "6378137.000000".
    terms.a = QString::asprintf("%lf", a);
    terms.b = QString::asprintf("%lf", b);
    return terms;
}

} // namespace zr::chooser
