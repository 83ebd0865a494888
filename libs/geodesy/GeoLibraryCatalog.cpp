/*
 * Builds the library's catalogue of ellipsoids, datum shifts, coordinate systems and projection
 * methods from PROJ's built-in lists and its EPSG database. Catalog() runs build() once and hands
 * out the same object from then on. The steps depend on each other: ellipsoids come first because
 * datums and systems refer to them by acronym, and projection methods come last because their
 * parameter lists are gathered from the systems already added. EllipsoidAxes and
 * FindEllipsoidByAxes give the steps a common way to recognise an ellipsoid by its shape.
 */
#include "libs/geodesy/GeoLibraryCatalog.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CommTools.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>

namespace zrgeo {

namespace {

// Stands for the inverse flattening of a sphere, where a / (a - b) would divide by zero.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Keys in the order a method's dictionary lists them.
const char* const kKeyOrder[] = {"zone", "lat_0", "lon_0", "lat_1", "lat_2", "lat_ts", "lonc", "alpha", "gamma",
                                 "k", "k_0", "x_0", "y_0", "h", "lon_1", "lon_2", "lat_b", "n", "m", "q",
                                 "theta", "lsat", "path", "azi", "tilt", "W"};

// Position of a key in kKeyOrder, used as the sort key for a method's parameters. Unknown keys all
// share the rank after the last entry, so the sort must be stable to keep their order of
// appearance.
int keyRank(const QString& key)
{
    int i = 0;
    for (const char* k : kKeyOrder) {
        if (key == QLatin1String(k))
            return i;
        ++i;
    }
    return i;  // unknown keys after the known ones, in order of appearance
}

// Methods listed first; the rest follow by name.
const char* const kLeadingMethods[] = {"utm", "tmerc", "lcc", "merc", "aea", "stere", "sterea", "laea"};

// Owns one PROJ object and destroys it at the end of the scope, which lets the loops below leave
// an iteration with `continue` at any point. Copying is disabled because two guards would destroy
// the same object twice. A guard must end before the context its object was made with is
// destroyed.
struct PjGuard {
    PJ* p = nullptr;
    explicit PjGuard(PJ* pj) : p(pj) {}
    ~PjGuard() { proj_destroy(p); }
    PjGuard(const PjGuard&) = delete;
    PjGuard& operator=(const PjGuard&) = delete;
};

QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A code that is not a plain integer counts as 0, so it cannot raise the largest code.
int codeNumber(const char* code)
{
    bool ok = false;
    const int n = text(code).toInt(&ok);
    return ok ? n : 0;
}

void addBuiltinEllipsoids(LibraryCatalog& cat)
{
    for (const PJ_ELLPS* e = proj_list_ellps(); e && e->id; ++e) {
        Ellipsoid row{text(e->id), text(e->name), text(e->major), text(e->ell), ZR_GEO_LIBRARY_ROW};
        double a = 0.0;
        double rf = 0.0;
        // Rows whose axes cannot be read are left out, since the searches by axes could not find
        // them.
        if (EllipsoidAxes(row, a, rf))
            cat.ellipsoids.push_back(row);
    }
}

// EPSG ellipsoids that PROJ does not know by a name of its own are added with
// their axes; the others map to PROJ's name. Returns code -> acronym.
std::map<QString, QString> addDatabaseEllipsoids(PJ_CONTEXT* ctx, LibraryCatalog& cat)
{
    std::map<QString, QString> acronymOfCode;
    PROJ_STRING_LIST codes = proj_get_codes_from_database(ctx, "EPSG", PJ_TYPE_ELLIPSOID, 0);
    if (!codes)
        return acronymOfCode;
    for (PROJ_STRING_LIST c = codes; *c; ++c) {
        PjGuard ell(proj_create_from_database(ctx, "EPSG", *c, PJ_CATEGORY_ELLIPSOID, 0, nullptr));
        if (!ell.p)
            continue;
        double a = 0.0, b = 0.0, rf = 0.0;
        int computed = 0;
        // Written as !(a > 0.0) rather than a <= 0.0 so that NaN is refused as well.
        if (!proj_ellipsoid_get_parameters(ctx, ell.p, &a, &b, &computed, &rf) || !(a > 0.0) || !(b > 0.0))
            continue;
        // A sphere is brought to the same infinite value that EllipsoidAxes returns; otherwise it
        // would not match a sphere already in the table.
        const double inv = (a == b || rf == 0.0) ? kInf : rf;
        // Against every row so far: two codes with the same axes are one row.
        const int hit = FindEllipsoidByAxes(cat.ellipsoids, a, inv);
        const QString code = text(*c);
        if (hit >= 0) {
            acronymOfCode[code] = cat.ellipsoids[static_cast<size_t>(hit)].acronym;
            continue;
        }
        Ellipsoid row;
        row.acronym = QStringLiteral("EPSG:") + code;
        row.name = text(proj_get_name(ell.p));
        row.radius = QStringLiteral("a=") + CommTools::exactText(a);
        // The prefixes must stay those EllipsoidAxes reads. A sphere is written with "b=" because
        // its inverse flattening has no finite number.
        row.second = std::isinf(inv) ? QStringLiteral("b=") + CommTools::exactText(b)
                                     : QStringLiteral("rf=") + CommTools::exactText(inv);
        row.marker = ZR_GEO_USER_ROW;  // shipped, but PROJ needs its axes
        cat.ellipsoids.push_back(row);
        acronymOfCode[code] = row.acronym;
        cat.largestCode = std::max(cat.largestCode, codeNumber(*c));
    }
    proj_string_list_destroy(codes);
    return acronymOfCode;
}

// Goes from a coordinate system to the acronym of its ellipsoid by way of the EPSG code. The
// result is empty when the system has no ellipsoid or its code is not in the map, and callers have
// to check for that.
QString acronymOfCrsEllipsoid(PJ_CONTEXT* ctx, PJ* crs, const std::map<QString, QString>& acronymOfCode)
{
    PjGuard ell(proj_get_ellipsoid(ctx, crs));
    if (!ell.p)
        return {};
    const auto it = acronymOfCode.find(text(proj_get_id_code(ell.p, 0)));
    return it == acronymOfCode.end() ? QString() : it->second;
}

// Writes three values when rotations and scale are all zero, otherwise seven: {1, 2, 3, 0, 0, 0,
// 0} becomes "1,2,3". The comparison with 0.0 also turns a negative zero into a plain "0".
QString shiftText(const double v[7])
{
    const int n = (v[3] == 0.0 && v[4] == 0.0 && v[5] == 0.0 && v[6] == 0.0) ? 3 : 7;
    QStringList parts;
    for (int i = 0; i < n; ++i)
        // Fifteen digits: the sign change between rotation conventions leaves
        // binary noise ("0.8199999999999998") that the published value has not.
        parts.append(QString::number(v[i] == 0.0 ? 0.0 : v[i], 'g', 15));
    return parts.join(QLatin1Char(','));
}

void addDatums(PJ_CONTEXT* ctx, LibraryCatalog& cat, const std::map<QString, QString>& acronymOfCode)
{
    PROJ_STRING_LIST codes = proj_get_codes_from_database(ctx, "EPSG", PJ_TYPE_TRANSFORMATION, 0);
    if (!codes)
        return;
    for (PROJ_STRING_LIST c = codes; *c; ++c) {
        PjGuard op(proj_create_from_database(ctx, "EPSG", *c, PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr));
        if (!op.p)
            continue;
        double v[7] = {0, 0, 0, 0, 0, 0, 0};
        // Operations that cannot be expressed as a seven-parameter shift are passed over here; the
        // final 0 asks PROJ not to report them as errors.
        if (!proj_coordoperation_get_towgs84_values(ctx, op.p, v, 7, 0))
            continue;
        PjGuard target(proj_get_target_crs(ctx, op.p));
        // The rows are shifts to WGS 84, so a transformation must lead directly to EPSG:4326;
        // those to other targets are dropped.
        if (!target.p || text(proj_get_id_code(target.p, 0)) != QLatin1String("4326"))
            continue;
        PjGuard source(proj_get_source_crs(ctx, op.p));
        if (!source.p)
            continue;
        // The datum is filed under the ellipsoid of the source system, the one the shift starts
        // from.
        const QString ellipse = acronymOfCrsEllipsoid(ctx, source.p, acronymOfCode);
        if (ellipse.isEmpty())
            continue;
        bool finite = true;
        for (double x : v)
            finite = finite && std::isfinite(x);
        if (!finite)
            continue;
        cat.datums.push_back({ellipse, QStringLiteral("towgs84=") + shiftText(v), text(proj_get_name(op.p)),
                              QStringLiteral("EPSG:") + text(*c), ZR_GEO_LIBRARY_ROW});
        cat.largestCode = std::max(cat.largestCode, codeNumber(*c));
    }
    proj_string_list_destroy(codes);
}

// Called once per kind of system, with `isGeo` stored in each row as "0" for projected and "1" for
// geographic. The ellipsoids must already be in the catalogue.
void addSystems(PJ_CONTEXT* ctx, LibraryCatalog& cat, PJ_TYPE type, const QString& isGeo)
{
    PROJ_STRING_LIST codes = proj_get_codes_from_database(ctx, "EPSG", type, 0);
    if (!codes)
        return;
    for (PROJ_STRING_LIST c = codes; *c; ++c) {
        PjGuard crs(proj_create_from_database(ctx, "EPSG", *c, PJ_CATEGORY_CRS, 0, nullptr));
        if (!crs.p)
            continue;
        const char* s = proj_as_proj_string(ctx, crs.p, PJ_PROJ_4, nullptr);
        if (!s)
            continue;  // a method proj4 texts cannot express
        CProj4ParamAnalysis analysis;
        // PROJ owns the returned string and it lives no longer than `crs`, so it is copied into a
        // QString here.
        analysis.SetProj4String(text(s));
        if (analysis.GetProjMethod() == 0)
            continue;
        QString ellipse;
        const QString named = analysis.EllipsoidName();
        // A name given in the text is tried first; the axes serve as the fallback. When neither
        // finds a row, the system is still added, with an empty ellipse acronym.
        for (const Ellipsoid& e : cat.ellipsoids)
            if (!named.isEmpty() && e.acronym == named) {
                ellipse = e.acronym;
                break;
            }
        if (ellipse.isEmpty() && !analysis.EllipsoidA().isEmpty()) {
            const double a = CommTools::toNumber(analysis.EllipsoidA());
            const double b = CommTools::toNumber(analysis.EllipsoidB());
            // Equal axes are handled apart to avoid dividing by zero. If `b` cannot be read it is
            // 0, the quotient becomes 1, and no ordinary ellipsoid matches.
            const int hit = FindEllipsoidByAxes(cat.ellipsoids, a, a == b ? kInf : a / (a - b));
            if (hit >= 0)
                ellipse = cat.ellipsoids[static_cast<size_t>(hit)].acronym;
        }
        const QString code = text(*c);
        Srs row;
        // Numbers run from 1 without gaps, also across the two calls, because they follow the rows
        // added and not the codes visited.
        row.srs_id = QString::number(cat.systems.size() + 1);
        row.description = text(proj_get_name(crs.p));
        row.projection_acronym = analysis.projMethod();
        row.ellipse_acronym = ellipse;
        row.parameters = analysis.GetProj4String();
        row.srid = code;
        row.auth_name = QStringLiteral("EPSG");
        row.auth_id = code;
        row.is_geo = isGeo;
        row.deprecated = QStringLiteral("0");
        row.marker = ZR_GEO_LIBRARY_ROW;
        cat.systems.push_back(row);
        cat.largestCode = std::max(cat.largestCode, codeNumber(*c));
    }
    proj_string_list_destroy(codes);
}

// Derives each method's parameter list from the systems that use it: the union of all keys with a
// value in the projected systems. A method that no projected system uses gets no row. Must run
// after addSystems.
void addProjections(LibraryCatalog& cat)
{
    std::map<QString, std::vector<QString>> keysOfMethod;
    for (const Srs& s : cat.systems) {
        if (s.is_geo != QLatin1String("0"))
            continue;
        CProj4ParamAnalysis analysis;
        analysis.SetProj4String(s.parameters);
        std::vector<QString>& keys = keysOfMethod[s.projection_acronym];
        for (const auto& p : analysis.m_paramList)
            if (!p.second.isEmpty() && std::find(keys.begin(), keys.end(), p.first) == keys.end())
                keys.push_back(p.first);
    }
    std::map<QString, std::pair<QString, QString>> descriptions;
    for (const PJ_OPERATIONS* op = proj_list_operations(); op && op->id; ++op) {
        const QString all = op->descr ? text(*op->descr) : QString();
        const qsizetype nl = all.indexOf(QLatin1Char('\n'));
        // The first line of PROJ's description serves as the name, the remaining lines, joined
        // with single blanks, as the notes.
        const QString name = (nl < 0 ? all : all.left(nl)).trimmed();
        const QString notes = nl < 0 ? QString() : all.mid(nl + 1).simplified();
        descriptions[text(op->id)] = {name, notes};
    }
    std::vector<Projection> rows;
    for (auto& [method, keys] : keysOfMethod) {
        // Sorting comes before the cut to eight entries below, so that what is cut are the keys
        // ranked last.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const QString& l, const QString& r) { return keyRank(l) < keyRank(r); });
        ParamDictionary dict;
        if (method == QLatin1String("utm")) {
            // The zone alone: callers show the central meridian in the next row.
            dict.emplace_back(QStringLiteral("zone"), ParamLabel(QStringLiteral("zone")));
        } else {
            for (const QString& k : keys) {
                if (dict.size() == 8)
                    break;
                dict.emplace_back(k, ParamLabel(k));
            }
        }
        QStringList dictKeys;
        for (const auto& d : dict)
            dictKeys.append(d.first);
        const auto it = descriptions.find(method);
        Projection row;
        row.acronym = method;
        row.name = it != descriptions.end() && !it->second.first.isEmpty() ? it->second.first : method;
        row.notes = it != descriptions.end() ? it->second.second : QString();
        row.parameters = dictKeys.join(QLatin1Char(','));
        rows.push_back(row);
        cat.dictionaries[method] = dict;
    }
    // Methods outside kLeadingMethods share the rank 8, one past its last index, and are then
    // ordered among themselves by name.
    auto rank = [](const QString& acronym) {
        int i = 0;
        for (const char* m : kLeadingMethods) {
            if (acronym == QLatin1String(m))
                return i;
            ++i;
        }
        return i;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Projection& l, const Projection& r) {
        const int rl = rank(l.acronym);
        const int rr = rank(r.acronym);
        if (rl != rr)
            return rl < rr;
        return l.name < r.name;
    });
    cat.projections = std::move(rows);
}

// Fills the catalogue in the order its parts need. Without a readable database the error text is
// set and the remaining steps still run, so the built-in ellipsoids stay available.
LibraryCatalog build()
{
    LibraryCatalog cat;
    PJ_CONTEXT* ctx = proj_context_create();
    proj_log_level(ctx, PJ_LOG_NONE);
    addBuiltinEllipsoids(cat);
    const std::map<QString, QString> acronymOfCode = addDatabaseEllipsoids(ctx, cat);
    // The error is read before the next PROJ calls, which could change the context's error number.
    if (acronymOfCode.empty())
        cat.error = QStringLiteral("PROJ's database could not be read (%1)")
                        .arg(text(proj_context_errno_string(ctx, proj_context_errno(ctx))));
    addDatums(ctx, cat, acronymOfCode);
    addSystems(ctx, cat, PJ_TYPE_PROJECTED_CRS, QStringLiteral("0"));
    addSystems(ctx, cat, PJ_TYPE_GEOGRAPHIC_2D_CRS, QStringLiteral("1"));
    // The running srs_id values are covered too, so largestCode is at least as large as every
    // identifier given to a system.
    cat.largestCode = std::max(cat.largestCode, static_cast<int>(cat.systems.size()));
    addProjections(cat);
    proj_context_destroy(ctx);
    return cat;
}

} // namespace

// The first call does the whole build and is slow for that reason; callers arriving meanwhile wait
// for it. A catalogue built without the database is kept as well, and is not tried again until the
// program restarts.
const LibraryCatalog& Catalog()
{
    static std::once_flag once;
    static LibraryCatalog catalog;
    std::call_once(once, [] { catalog = build(); });
    return catalog;
}

// Reads "a=..." from `radius` and either "rf=..." or "b=..." from `second`. The outputs count only
// when the result is true, since `a` may already be written when the second field fails.
bool EllipsoidAxes(const Ellipsoid& row, double& a, double& rf)
{
    QString key, value;
    CommTools::splitStringByChar(row.radius, QLatin1Char('='), key, value);
    bool ok = false;
    a = CommTools::toNumber(value, &ok);
    if (!ok || !(a > 0.0))
        return false;
    CommTools::splitStringByChar(row.second, QLatin1Char('='), key, value);
    const double p = CommTools::toNumber(value, &ok);
    if (!ok)
        return false;
    if (key == QLatin1String("rf")) {
        // An inverse flattening of 0 is taken as a sphere and becomes infinity; a negative one
        // makes the result false.
        rf = p == 0.0 ? kInf : p;
        return p >= 0.0;
    }
    if (key == QLatin1String("b")) {
        if (!(p > 0.0) || p > a)
            return false;
        // With a = 6378137 and b = 6356752.3142 the difference is 21384.6858 and rf about
        // 298.25722. A `b` above `a` was refused before, so rf is positive.
        rf = p == a ? kInf : a / (a - p);
        return true;
    }
    return false;
}

// Returns the index of the closest row within 1e-4 metres in the axis and 1e-7 in the inverse
// flattening, or -1. Infinity is a valid `rf` and means a sphere.
int FindEllipsoidByAxes(const std::vector<Ellipsoid>& rows, double a, double rf)
{
    if (!std::isfinite(a) || std::isnan(rf))
        return -1;
    int best = -1;
    double bestScore = 0.0;
    for (size_t i = 0; i < rows.size(); ++i) {
        double ra = 0.0, rrf = 0.0;
        if (!EllipsoidAxes(rows[i], ra, rrf))
            continue;
        const double da = std::fabs(ra - a);
        if (da > 1e-4)
            continue;
        double drf = 0.0;
        // Infinity minus infinity is NaN, so spheres are compared here without subtracting: both
        // sides must be spheres, and the difference stays 0.
        if (std::isinf(rrf) || std::isinf(rf)) {
            if (!(std::isinf(rrf) && std::isinf(rf)))
                continue;
        } else {
            drf = std::fabs(rrf - rf);
            if (drf > 1e-7)
                continue;
        }
        // The factor 1e3 gives both tolerances equal weight: 1e-7 in the flattening counts as much
        // as 1e-4 metres. On a tie the earlier row stays, which favours PROJ's own names over
        // added EPSG rows.
        const double score = da + drf * 1e3;
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

// Keys without an entry are their own label, so "lon_1" is shown as "lon_1". "k" and "k_0" share
// one label, hence a label cannot be turned back into its key.
QString ParamLabel(const QString& key)
{
    static const char* const labels[][2] = {
        {"zone", "Zone Number"},        {"lat_0", "Latitude of Origin"},    {"lon_0", "Longitude of Origin"},
        {"lat_1", "Standard Parallel 1"}, {"lat_2", "Standard Parallel 2"}, {"lat_ts", "Latitude of True Scale"},
        {"lonc", "Longitude of Centre"}, {"alpha", "Azimuth"},               {"gamma", "Rectified Grid Angle"},
        {"k", "Scale Factor"},          {"k_0", "Scale Factor"},            {"x_0", "False Easting"},
        {"y_0", "False Northing"},      {"h", "Height"},                    {"south", "Southern Hemisphere"}};
    for (const auto& row : labels)
        if (key == QLatin1String(row[0]))
            return QString::fromLatin1(row[1]);
    return key;
}

} // namespace zrgeo
