/*
 * Breaks a proj4 text into separate fields and builds a text again from them. SetProj4String
 * resets the object, sorts the terms by key and then works out a missing semi-minor axis; the
 * setters change single fields, and GetProj4String prints what the fields hold at that time. The
 * unit and ellipsoid queries read the same fields and fall back from explicit terms to derived
 * ones. GetProjMethod steers how units are printed and named.
 */
#include "libs/geodesy/CProj4ParamAnalysis.h"

#include "libs/geodesy/CUnitList.h"
#include "libs/geodesy/CommTools.h"

#include <QRegularExpression>
#include <cmath>

namespace {

bool isGeographicKey(const QString& method)
{
    return method == QLatin1String("longlat") || method == QLatin1String("latlong") ||
           method == QLatin1String("lonlat") || method == QLatin1String("latlon");
}

// Terms that describe the datum frame rather than the projection method.
bool isFrameKey(const QString& key)
{
    // Keys listed here go to m_frameTerms and are printed after the ellipsoid; an unknown key
    // missing from the list lands in m_paramList, which callers may replace as a whole. Matching
    // is exact, case included.
    static const char* const keys[] = {"nadgrids", "pm", "axis", "geoidgrids", "vunits", "vto_meter",
                                       "over", "lon_wrap", "geoc", "es", "e"};
    for (const char* k : keys)
        if (key == QLatin1String(k))
            return true;
    return false;
}

// The ellipsoids of the datum keys PROJ knows by name.
QString ellipsoidOfDatum(const QString& datum)
{
    static const char* const table[][2] = {
        {"WGS84", "WGS84"},     {"GGRS87", "GRS80"}, {"NAD83", "GRS80"},           {"NAD27", "clrk66"},
        {"potsdam", "bessel"},  {"carthage", "clrk80ign"}, {"hermannskogel", "bessel"},
        {"ire65", "mod_airy"},  {"nzgd49", "intl"},  {"OSGB36", "airy"}};
    for (const auto& row : table)
        if (datum == QLatin1String(row[0]))
            return QString::fromLatin1(row[1]);
    return {};
}

void appendTerm(QString& out, const QString& key, const QString& value)
{
    // An empty value prints as a bare flag, so "+south" and "+south=" both come out as " +south".
    out += QStringLiteral(" +") + key;
    if (!value.isEmpty())
        out += QLatin1Char('=') + value;
}

} // namespace

void CProj4ParamAnalysis::SetProj4String(const QString& text)
{
    *this = CProj4ParamAnalysis();
    // These three wait until the loop ends because terms come in any order: "+rf=298 +a=6378137"
    // gives the shape before the axis it applies to.
    QString rf;
    QString f;
    QString sphere;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList tokens = text.split(blanks, Qt::SkipEmptyParts);
    for (QString token : tokens) {
        while (token.startsWith(QLatin1Char('+')))
            token.remove(0, 1);
        if (token.isEmpty())
            continue;
        QString key;
        QString value;
        // Only the first "=" splits, so a later one stays in the value.
        const qsizetype eq = token.indexOf(QLatin1Char('='));
        if (eq < 0) {
            key = token;
        } else {
            key = token.left(eq);
            value = token.mid(eq + 1);
        }
        if (key.isEmpty())
            continue;
        if (key == QLatin1String("proj")) {
            // The first non-empty +proj wins, while for keys such as +ellps or +a the last one
            // does.
            if (m_projMethod.isEmpty())
                m_projMethod = value;
        } else if (key == QLatin1String("ellps")) {
            m_ellipsoidName = value;
        } else if (key == QLatin1String("a")) {
            m_ellipsoidA = value;
        } else if (key == QLatin1String("b")) {
            m_ellipsoidB = value;
        } else if (key == QLatin1String("rf")) {
            rf = value;
        } else if (key == QLatin1String("f")) {
            f = value;
        } else if (key == QLatin1String("R")) {
            sphere = value;
        } else if (key == QLatin1String("datum")) {
            m_datum = value;
        } else if (key == QLatin1String("towgs84")) {
            m_strToWgs84 = value;
        } else if (key == QLatin1String("to_meter")) {
            m_toMeter = value;
        } else if (key == QLatin1String("units")) {
            m_units = value;
        } else if (key == QLatin1String("no_defs") || key == QLatin1String("type") ||
                   key == QLatin1String("wktext")) {
            // Dropped: "+no_defs" is printed anyway, the others are PROJ's own.
        } else if (isFrameKey(key)) {
            m_frameTerms.emplace_back(key, value);
        } else {
            m_paramList.emplace_back(key, value);
        }
    }
    // The shape as a semi-minor axis, so that A and B always describe it.
    if (!sphere.isEmpty() && m_ellipsoidA.isEmpty()) {
        // +R counts only without +a, and then it also replaces a +b given in the text.
        m_ellipsoidA = sphere;
        m_ellipsoidB = sphere;
    }
    // An explicit +b is kept. Otherwise +rf is looked at before +f: a = 6378137 with rf =
    // 298.257223563 gives a b of about 6356752.314. An unreadable shape, or rf = 0, leaves b equal
    // to a.
    if (!m_ellipsoidA.isEmpty() && m_ellipsoidB.isEmpty()) {
        bool okA = false;
        const double a = CommTools::toNumber(m_ellipsoidA, &okA);
        bool okShape = false;
        double b = a;
        if (!rf.isEmpty()) {
            const double inv = CommTools::toNumber(rf, &okShape);
            if (okShape && inv != 0.0)
                b = a * (1.0 - 1.0 / inv);
        } else if (!f.isEmpty()) {
            const double flat = CommTools::toNumber(f, &okShape);
            if (okShape)
                b = a * (1.0 - flat);
        }
        // With an unreadable +a, B stays empty and GetProj4String falls back to the ellipsoid
        // name, if there is one.
        if (okA)
            m_ellipsoidB = CommTools::exactText(b);  // "+a" alone is a sphere
    }
}

QString CProj4ParamAnalysis::GetProj4String() const
{
    QString out;
    if (!m_projMethod.isEmpty())
        appendTerm(out, QStringLiteral("proj"), m_projMethod);
    for (const Param& p : m_paramList)
        if (!p.first.isEmpty())
            appendTerm(out, p.first, p.second);
    if (!m_ellipsoidA.isEmpty() && !m_ellipsoidB.isEmpty()) {
        appendTerm(out, QStringLiteral("a"), m_ellipsoidA);
        appendTerm(out, QStringLiteral("b"), m_ellipsoidB);
    } else if (!m_ellipsoidName.isEmpty()) {
        appendTerm(out, QStringLiteral("ellps"), m_ellipsoidName);
    }
    if (!m_datum.isEmpty())
        appendTerm(out, QStringLiteral("datum"), m_datum);
    // Trimmed again here because callers can write the public member without going through
    // setToWgs84.
    if (!m_strToWgs84.trimmed().isEmpty())
        appendTerm(out, QStringLiteral("towgs84"), m_strToWgs84.trimmed());
    for (const Param& p : m_frameTerms)
        appendTerm(out, p.first, p.second);
    if (GetProjMethod() != 1) {
        if (!m_toMeter.isEmpty())
            appendTerm(out, QStringLiteral("to_meter"), m_toMeter);
        else if (!m_units.isEmpty())
            appendTerm(out, QStringLiteral("units"), m_units);
    }
    // Without this, an object with no terms would print " +no_defs" instead of an empty text.
    if (out.isEmpty())
        return out;
    appendTerm(out, QStringLiteral("no_defs"), QString());
    return out;
}

int CProj4ParamAnalysis::GetProjMethod() const
{
    if (m_projMethod.isEmpty() || m_projMethod.compare(QLatin1String("Unknown"), Qt::CaseInsensitive) == 0)
        return 0;
    if (isGeographicKey(m_projMethod))
        return 1;
    return 2;
}

void CProj4ParamAnalysis::setEllipsoidName(const QString& name)
{
    // The axes stay as they are, and printing prefers them: the new name shows up in the text only
    // while A or B is empty.
    m_ellipsoidName = name.trimmed();
    m_datum.clear();
}

void CProj4ParamAnalysis::setEllipsoidA(const QString& a)
{
    m_ellipsoidA = a.trimmed();
    m_datum.clear();
}

void CProj4ParamAnalysis::setEllipsoidB(const QString& b)
{
    m_ellipsoidB = b.trimmed();
    m_datum.clear();
}

void CProj4ParamAnalysis::setToWgs84(const QString& values)
{
    m_strToWgs84 = values.trimmed();
    m_datum.clear();
}

void CProj4ParamAnalysis::setto_meter(const QString& metresPerUnit)
{
    bool ok = false;
    const double ratio = CommTools::toNumber(metresPerUnit, &ok);
    if (!ok || !(ratio > 0.0)) {
        m_toMeter.clear();
        m_units.clear();
        return;
    }
    // "%lf" keeps six decimals: a US survey foot would come back as 0.304801.
    // A factor that is one of the known units within that rounding is that
    // unit, and is written with all its digits.
    const CUnitList units;
    // An empty name means that no known unit matches, and the caller's own ratio is kept.
    const QString name = units.findUnitnameInProj(ratio);
    const double exact = name.isEmpty() ? ratio : units.findRatioInProj(name);
    m_toMeter = CommTools::exactText(exact);
    // +units is dropped so that it cannot contradict the new factor in Units(), which looks at it
    // first.
    m_units.clear();
}

QString CProj4ParamAnalysis::EllipsoidName() const
{
    if (!m_ellipsoidName.isEmpty())
        return m_ellipsoidName;
    // A text with only "+datum=NAD27" reports "clrk66"; an unknown or absent datum gives an empty
    // name.
    return ellipsoidOfDatum(m_datum);
}

QString CProj4ParamAnalysis::Units() const
{
    const int method = GetProjMethod();
    if (method == 1)
        return CUnitList::degreeName();
    if (!m_units.isEmpty())
        return m_units;
    if (!m_toMeter.isEmpty()) {
        bool ok = false;
        const double ratio = CommTools::toNumber(m_toMeter, &ok);
        return ok ? CUnitList().findUnitnameInProj(ratio) : QString();
    }
    return method == 2 ? QStringLiteral("m") : QString();
}

double CProj4ParamAnalysis::calto_meters() const
{
    // A factor that is unreadable or not positive is passed over and +units gets its turn; a unit
    // name that is not in the list ends at 1.
    if (!m_toMeter.isEmpty()) {
        bool ok = false;
        const double ratio = CommTools::toNumber(m_toMeter, &ok);
        if (ok && ratio > 0.0)
            return ratio;
    }
    if (!m_units.isEmpty()) {
        const CUnitList units;
        for (const ZrUnit& u : units.lengthUnits())
            if (u.name == m_units)
                return u.factor;
    }
    return 1.0;
}

QString CProj4ParamAnalysis::findparamValue(const QString& key) const
{
    // The first match wins when a key occurs twice, since SetProj4String keeps duplicates in the
    // list.
    for (const Param& p : m_paramList)
        if (p.first == key)
            return p.second;
    return {};
}

QString CProj4ParamAnalysis::findDefaultparamValue(const QString& key)
{
    // Zero, the default for other keys, would not do here or for the scale below: UTM zones count
    // from 1, and a scale of 0 shrinks the plane to a point.
    if (key == QLatin1String("zone"))
        return QStringLiteral("1");
    if (key == QLatin1String("k") || key == QLatin1String("k_0"))
        return QStringLiteral("1");
    if (key == QLatin1String("lat_1"))
        return QStringLiteral("30");
    // Together with lat_1 = 30 this gives two distinct parallels; both at 0 would leave a conic
    // projection undefined.
    if (key == QLatin1String("lat_2"))
        return QStringLiteral("60");
    return QStringLiteral("0");
}
