/*
 * Draws data points as small solids, each coloured by the class its value falls in.
 * BuildFromDatabase fills the points, extent, colours and class breaks from a line database;
 * ReadBody and LoadOldVersion fill the points, colours and breaks from a map record. Points are
 * floats relative to the minimum corner of Extent, so the two must change together. Each
 * replacement of the points raises m_generation, and Draw compiles the display lists again when
 * the built generation or the opacity differs, so data may arrive before a GL context exists.
 * Geometry gives the same symbols as plain arrays, without GL.
 */
#include "scene3d/layers/C3DSymbolPlots.h"

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/ColorTemplate.h"
#include "map/items/ItemsFeedback.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zr::scene3d {

namespace {

// Versions are compared as one number: 2.1.0 is 2 × 10000 + 1 × 100 + 0 = 20100.
constexpr int kSymbolVersion = 20100;
constexpr int kSymbolLastOldVersion = 10000;
constexpr std::int32_t kSymbolMaxCount = std::numeric_limits<std::int32_t>::max();
// Start value for running minima and maxima. It lies just under the largest float, so the first
// ordinary coordinate replaces it.
constexpr double kSymbolBoxStart = 3.4e38;
constexpr std::int64_t kSymbolRowsPerStep = 10000;

// The version in this text has to agree with kSymbolVersion: Serialize writes the text, and on
// reading compares the number to choose the layout.
QString SymbolTag() { return QStringLiteral("3DSymbolPlots_2.1.0"); }

// Throws, so callers need no return after it. ReadBody and LoadOldVersion call it while the values
// are still in locals, before a field of this class has been replaced.
[[noreturn]] void RefuseSymbolRecord(const QString& layer)
{
    throw C3DMapReadError(
        zr::IsEnglish()
            ? QStringLiteral("The symbol plot layer \"%1\" cannot be read: the record is damaged.").arg(layer)
            : QStringLiteral("符号图层“%1”无法读取：记录已损坏。").arg(layer));
}

// Class breaks a record may hold: one more than the colours, ascending, or
// none at all (a single-colour layer, or a template without colours).
bool ClassesFit(const std::vector<double>& levels, const std::vector<std::uint32_t>& colors)
{
    if (levels.empty() && colors.empty())
        return true;
    // Breaks are class edges: 3 colours need 4 breaks, and GetValueColor reads Levels[i + 1] for
    // the last class.
    if (levels.size() != colors.size() + 1)
        return false;
    for (size_t i = 0; i < levels.size(); ++i) {
        // NaN needs its own test: each comparison with it is false, so the order test below would
        // let it through.
        if (std::isnan(levels[i]))
            return false;
        // Equal neighbours pass, so 0, 5, 5, 9 is accepted; only a falling break is refused.
        if (i > 0 && levels[i] < levels[i - 1])
            return false;
    }
    return true;
}

// Reads into a local and moves it over at the end, so an archive exception leaves the caller's
// list as it was. The 8 is the size in bytes of one stored double.
void ReadLevels(CArchive& ar, std::vector<double>& levels)
{
    const std::int32_t n = ar.ReadCount(kSymbolMaxCount, 8);
    std::vector<double> read(static_cast<size_t>(n));
    for (double& v : read)
        ar >> v;
    levels = std::move(read);
}

void ReadColors(CArchive& ar, std::vector<std::uint32_t>& colors)
{
    const std::int32_t n = ar.ReadCount(kSymbolMaxCount, 4);
    std::vector<std::uint32_t> read(static_cast<size_t>(n));
    for (std::uint32_t& c : read) {
        // Colours are stored as signed 32-bit numbers, as Serialize writes them. The cast back
        // keeps the bits: -1 becomes 0xFFFFFFFF.
        std::int32_t v = 0;
        ar >> v;
        c = std::uint32_t(v);
    }
    colors = std::move(read);
}

// Points as doubles x y z (records before 2.1.0): coloured by their height.
void ReadDoublePoints(CArchive& ar, std::vector<SymbolPoint>& points)
{
    const std::int32_t n = ar.ReadCount(kSymbolMaxCount, 24);
    std::vector<SymbolPoint> read(static_cast<size_t>(n));
    for (SymbolPoint& p : read) {
        double x = 0, y = 0, z = 0;
        ar >> x >> y >> z;
        // These records carry no value of their own, so z is used twice, as height and as the
        // value looked up in the classes.
        p = {float(x), float(y), float(z), float(z)};
    }
    points = std::move(read);
}

// Appends nine numbers to each array. Vertices and normals must stay in step, since both are read
// with the same index k × 3.
void AddTriangle(SymbolMesh& m, const double (&a)[3], const double (&b)[3], const double (&c)[3],
                 const double (&na)[3], const double (&nb)[3], const double (&nc)[3])
{
    for (const auto* v : {&a, &b, &c})
        m.vertices.insert(m.vertices.end(), std::begin(*v), std::end(*v));
    for (const auto* n : {&na, &nb, &nc})
        m.normals.insert(m.normals.end(), std::begin(*n), std::end(*n));
}

// One normal for all three corners gives the triangle an even shade and a hard edge to its
// neighbours.
void AddFlatTriangle(SymbolMesh& m, const double (&a)[3], const double (&b)[3], const double (&c)[3],
                     const double (&n)[3])
{
    AddTriangle(m, a, b, c, n, n, n);
}

// Five bands of 36° from pole to pole and ten slices around, the poles lying on the y axis. A
// point of the unit sphere is its own normal, so u gives the normals and the same points times r
// give the vertices, which shades the solid smoothly.
SymbolMesh SphereMesh(double r)
{
    SymbolMesh m;
    constexpr float kStep = float(2.0 * M_PI / 10.0);
    constexpr float kHalfPi = float(M_PI / 2.0);
    const auto u = [&](int i, int j, double (&out)[3]) {
        const float a = float(i) * kStep - kHalfPi;
        const float b = float(j) * kStep;
        out[0] = double(std::cos(a) * std::cos(b));
        out[1] = double(std::sin(a));
        out[2] = double(std::cos(a) * std::sin(b));
    };
    // 5 × 10 patches × 2 triangles × 3 corners × 3 coordinates = 900. At the poles one triangle of
    // each patch shrinks to a line, but it is still stored.
    m.vertices.reserve(900);
    m.normals.reserve(900);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 10; ++j) {
            double u00[3], u10[3], u01[3], u11[3];
            u(i, j, u00);
            u(i + 1, j, u10);
            u(i, j + 1, u01);
            u(i + 1, j + 1, u11);
            const auto scaled = [r](const double (&n)[3], double (&v)[3]) {
                for (int k = 0; k < 3; ++k)
                    v[k] = r * n[k];
            };
            double v00[3], v10[3], v01[3], v11[3];
            scaled(u00, v00);
            scaled(u10, v10);
            scaled(u01, v01);
            scaled(u11, v11);
            AddTriangle(m, v00, v10, v01, u00, u10, u01);
            AddTriangle(m, v01, v10, v11, u01, u10, u11);
        }
    return m;
}

SymbolMesh CubeMesh(double r)
{
    SymbolMesh m;
    // The bits of a corner's index give its place: bit 0 set means y = -r, bit 1 x = +r, bit 2 z =
    // +r. Corner 6 (binary 110) is therefore (r, r, r). The face table below depends on this
    // order.
    const double c[8][3] = {{-r, r, -r}, {-r, -r, -r}, {r, r, -r}, {r, -r, -r},
                            {-r, r, r},  {-r, -r, r},  {r, r, r},  {r, -r, r}};
    struct Face {
        int t[6];
        double n[3];
    };
    // Each face is two triangles as corner indices, then its outward normal. The corners run
    // counterclockwise seen from outside; for 0, 2, 3 the cross product of the edges points to -z,
    // as the stored normal does.
    const Face faces[6] = {
        {{0, 2, 3, 3, 1, 0}, {0, 0, -1}}, {{4, 5, 7, 7, 6, 4}, {0, 0, 1}}, {{0, 1, 5, 5, 4, 0}, {-1, 0, 0}},
        {{1, 3, 7, 7, 5, 1}, {0, -1, 0}}, {{3, 2, 6, 6, 7, 3}, {1, 0, 0}}, {{2, 0, 4, 4, 6, 2}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        AddFlatTriangle(m, c[f.t[0]], c[f.t[1]], c[f.t[2]], f.n);
        AddFlatTriangle(m, c[f.t[3]], c[f.t[4]], c[f.t[5]], f.n);
    }
    return m;
}

// The factor is 2π / 10, so ten steps of 36° go round once and index 10 closes the ring at the
// starting point.
double RimAngle(int i) { return double(i) * 0.6283185307179586; }

SymbolMesh CylinderMesh(double r)
{
    SymbolMesh m;
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    const auto rim = [r](int i, double z, double (&out)[3]) {
        out[0] = r * std::cos(RimAngle(i));
        out[1] = r * std::sin(RimAngle(i));
        out[2] = z;
    };
    // The two caps. z is a copy of r or -r, so the exact comparison below picks the normal
    // reliably for a positive size.
    for (const double z : {r, -r}) {
        const double centre[3] = {0, 0, z};
        for (int i = 0; i < 10; ++i) {
            double a[3], b[3];
            rim(i, z, a);
            rim(i + 1, z, b);
            AddFlatTriangle(m, centre, a, b, z == r ? up : down);
        }
    }
    for (int i = 0; i < 10; ++i) {
        double t0[3], t1[3], b0[3], b1[3];
        rim(i, r, t0);
        rim(i + 1, r, t1);
        rim(i, -r, b0);
        rim(i + 1, -r, b1);
        // The whole side facet takes the radial direction at its first rim point as its single
        // normal, so the side looks faceted rather than round.
        const double n[3] = {std::cos(RimAngle(i)), std::sin(RimAngle(i)), 0};
        AddFlatTriangle(m, t0, b0, b1, n);
        AddFlatTriangle(m, b1, t1, t0, n);
    }
    return m;
}

// The base has the radius of the other solids (half the symbol size), so
// every symbol type of one plot is of one size.
SymbolMesh ConeMesh(double r)
{
    SymbolMesh m;
    // The apex at +r and the base at -r make the cone as high as the symbol size, centred on the
    // point like the other solids.
    const double apex[3] = {0, 0, r}, centre[3] = {0, 0, -r}, down[3] = {0, 0, -1};
    const auto base = [r](int i, double (&out)[3]) {
        out[0] = r * std::cos(RimAngle(i));
        out[1] = r * std::sin(RimAngle(i));
        out[2] = -r;
    };
    for (int i = 0; i < 10; ++i) {
        double a[3], b[3];
        base(i, a);
        base(i + 1, b);
        AddFlatTriangle(m, centre, a, b, down);
    }
    for (int i = 0; i < 10; ++i) {
        double a[3], b[3];
        base(i, a);
        base(i + 1, b);
        const double n[3] = {std::cos(RimAngle(i)), std::sin(RimAngle(i)), 0};
        AddFlatTriangle(m, apex, a, b, n);
    }
    return m;
}

} // namespace

// The size is the full width, so the solids are built from half of it: a cube of size 10 has its
// corners at ±5. Types other than 1, 2 and 3 give the sphere, which also covers an unexpected type
// in a record.
SymbolMesh MakeSymbolMesh(int symbolType, double size)
{
    const double r = size / 2.0;
    switch (symbolType) {
    case 1:
        return CubeMesh(r);
    case 2:
        return CylinderMesh(r);
    case 3:
        return ConeMesh(r);
    default:
        return SphereMesh(r);
    }
}

// Integer division thins large databases: 25000 rows give step 2, so about 12500 are visited,
// while 19999 still give step 1. The number visited thus stays below about 20000, plus at most one
// extra row for each line.
std::int64_t SymbolDecimationStep(std::int64_t totalRows)
{
    return totalRows <= kSymbolRowsPerStep ? 1 : totalRows / kSymbolRowsPerStep;
}

C3DSymbolPlots::C3DSymbolPlots() : C3DLayer(layer3d::kSymbolPlots) {}

C3DSymbolPlots::~C3DSymbolPlots() { ReleaseGl(); }

void C3DSymbolPlots::ReleaseGl()
{
    // Without a list nothing was compiled, so there is nothing to release; this also makes a
    // second call harmless.
    if (!m_list)
        return;
    // The mesh list follows the symbols' list: both go together.
    unsigned mesh = m_list + 1;
    Release3DDisplayList(m_scene, mesh);
    Release3DDisplayList(m_scene, m_list);
    m_builtGeneration = 0;
}

// The points must already be relative to the minimum corner of Extent, which is not touched here.
// The raised generation makes the next Draw compile them.
void C3DSymbolPlots::SetPoints(std::vector<SymbolPoint> points)
{
    m_points = std::move(points);
    ++m_generation;
}

// Returns red in the lowest byte, then green, then blue. The lower class wins on a shared break:
// with breaks 0, 10, 20 the value 10 takes the first colour. Values outside the breaks take the
// colour of the nearest end class.
std::uint32_t C3DSymbolPlots::GetValueColor(float value) const
{
    if (ColorType == 0)
        return std::uint32_t(FixedColor);
    // A template without colours leaves no class to look up: the single
    // colour stands in rather than an index before the list.
    const size_t classes = Levels.size() < 2 ? 0 : std::min(Colors.size(), Levels.size() - 1);
    if (classes == 0)
        return std::uint32_t(FixedColor);
    const double v = value;
    for (size_t i = 0; i < classes; ++i)
        if (Levels[i] <= v && v <= Levels[i + 1])
            return Colors[i];
    // Points hold floats while breaks are doubles, so the largest value may round to just above
    // the last break; it still belongs to the last class.
    if (v >= Levels[classes])
        return Colors[classes - 1];
    if (v <= Levels[0])
        return Colors[0];
    // With ascending breaks only a NaN value gets here, and it is drawn black.
    return 0;
}

// Works in locals and replaces the layer's state only at the end, so a refusal leaves points,
// extent and classes as they were. Only selected lines are used, and Y, Z, value and mask are
// matched to X by row number.
bool C3DSymbolPlots::BuildFromDatabase(ZrDataBase* db)
{
    m_lastError.clear();
    // Keeps the text in the current language in m_lastError and shows it, and returns false so
    // that a caller can return the call itself.
    const auto refuse = [this](const QString& english, const QString& chinese) {
        m_lastError = zr::IsEnglish() ? english : chinese;
        zr::items::ShowMessage(english, chinese);
        return false;
    };
    // A null database is treated like one without X and Y columns, so it ends in the same refusal.
    const int xIndex = db ? db->GetXIndex() : -1;
    const int yIndex = db ? db->GetYIndex() : -1;
    if (xIndex == -1 || yIndex == -1)
        return refuse(QStringLiteral("The database does not specify the X and Y columns!"),
                      QStringLiteral("数据库未指定X和Y列！"));

    // The template first: a file that cannot be read changes nothing.
    std::vector<std::uint32_t> colors = Colors;
    if (ColorType == 1) {
        std::vector<zr::ColorRef> read;
        const zr::ColorTemplateResult result = zr::ReadColorTemplateFile(ColorTblPath, read);
        if (!result.Ok())
            return refuse(QStringLiteral("%1: %2").arg(ColorTblPath, result.english),
                          QStringLiteral("%1：%2").arg(ColorTblPath, result.chinese));
        colors.assign(read.begin(), read.end());
    }

    const int lineCount = db->GetLineCount();
    std::int64_t total = 0;
    for (int l = 0; l < lineCount; ++l) {
        if (!db->GetLineSelect(l))
            continue;
        if (ZrLine* line = db->GetLine(l))
            if (const ZrChannel* x = line->GetChannel(xIndex))
                total += x->GetChannelPointCount();
    }
    // The step comes from the rows of all selected lines together, so every line is thinned by the
    // same factor.
    const std::int64_t step = SymbolDecimationStep(total);

    struct Kept {
        double x, y, z;
        float v;
    };
    std::vector<Kept> kept;
    // Each line starts again at row 0, so it can add one row beyond total / step; lineCount covers
    // that. The cap of 1048576 limits only the reservation, not the number of points.
    kept.reserve(size_t(std::min<std::int64_t>(total / step + lineCount, 1 << 20)));
    double vmin = kSymbolBoxStart, vmax = -kSymbolBoxStart;
    D3DBox box(-kSymbolBoxStart, kSymbolBoxStart, -kSymbolBoxStart, kSymbolBoxStart, -kSymbolBoxStart, kSymbolBoxStart);
    const bool coloured = ColorType == 1;
    // A limit of exactly -1 means not set, and one such limit turns clipping off altogether.
    const bool clip = ClipMin != -1.0 && ClipMax != -1.0;
    const auto column = [](ZrLine* line, int index) {
        const ZrChannel* c = index >= 0 ? line->GetChannel(index) : nullptr;
        return c ? c->GetChannelValues() : std::vector<double>();
    };
    // A column that is missing or shorter than X reads as null beyond its end, so such a row is
    // skipped instead of being read out of bounds.
    const auto at = [](const std::vector<double>& values, std::int64_t k) {
        return k < std::int64_t(values.size()) ? values[size_t(k)] : ZR_NULL_VALUE;
    };
    for (int l = 0; l < lineCount; ++l) {
        if (!db->GetLineSelect(l))
            continue;
        ZrLine* line = db->GetLine(l);
        if (!line)
            continue;
        const ZrChannel* xChannel = line->GetChannel(xIndex);
        if (!xChannel)
            continue;
        const std::vector<double> xs = xChannel->GetChannelValues();
        const std::vector<double> ys = column(line, yIndex);
        const std::vector<double> zs = column(line, ZChannel);
        const std::vector<double> vs = coloured ? column(line, ColorChannel) : std::vector<double>();
        // MaskChannel counts from 1, with 0 for no mask: 3 means channel index 2. A line without
        // that channel is not masked at all, whereas a channel that is too short masks the rows
        // past its end.
        const bool masked = MaskChannel > 0 && line->GetChannel(MaskChannel - 1) != nullptr;
        const std::vector<double> ms = masked ? column(line, MaskChannel - 1) : std::vector<double>();
        for (std::int64_t k = 0; k < std::int64_t(xs.size()); k += step) {
            if (masked && at(ms, k) == ZR_NULL_VALUE)
                continue;
            const double x = xs[size_t(k)], y = at(ys, k), z = at(zs, k);
            if (x == ZR_NULL_VALUE || y == ZR_NULL_VALUE || z == ZR_NULL_VALUE)
                continue;
            double v = 0;
            // A coloured plot drops rows without a value. In a single-colour plot v stays 0 and is
            // not looked up.
            if (coloured) {
                v = at(vs, k);
                if (v == ZR_NULL_VALUE)
                    continue;
                vmin = std::min(vmin, v);
                vmax = std::max(vmax, v);
            }
            // The clipped point has widened the value range: the classes
            // span what the column holds, not only what is drawn.
            if (clip && (z > ClipMax || z < ClipMin))
                continue;
            kept.push_back({x, y, z, float(v)});
            box.maxX = std::max(box.maxX, x);
            box.minX = std::min(box.minX, x);
            box.maxY = std::max(box.maxY, y);
            box.minY = std::min(box.minY, y);
            box.maxZ = std::max(box.maxZ, z);
            box.minZ = std::min(box.minZ, z);
        }
    }

    std::vector<SymbolPoint> points;
    points.reserve(kept.size());
    // Subtracting in double before the cast keeps precision. At 4500000.25 a float can hold only
    // steps of 0.5, while the offset from a nearby corner keeps the quarter. This needs the final
    // box, so it waits until all lines are read.
    for (const Kept& p : kept)
        points.push_back({float(p.x - box.minX), float(p.y - box.minY), float(p.z - box.minZ), p.v});

    std::vector<double> levels = Levels;
    if (coloured) {
        const int n = int(colors.size());
        levels.clear();
        // Linear breaks use the range that includes clipped points; the range test fails when no
        // value was found. The quantile breaks below use only the points that are drawn.
        if (n > 0 && ColorMode == 0 && vmin <= vmax) {
            zr::MakeLinearLevels(vmin, vmax, n, levels);
        } else if (n > 0 && ColorMode != 0 && !points.empty()) {
            std::vector<double> values;
            values.reserve(points.size());
            for (const SymbolPoint& p : points)
                values.push_back(p.value);
            // If 8 colours come back with only 4 breaks, the list is cut below to the first 3
            // colours, which keeps the rule that ClassesFit demands of a record.
            zr::MakeQuantileLevels(values, n, levels);
        }
        // Fewer values than colours give fewer classes: only the first
        // colours can occur, so the list keeps just those and every class
        // has its two breaks. No class at all draws in the single colour.
        if (levels.size() < 2)
            levels.clear(), colors.clear();
        else if (levels.size() < colors.size() + 1)
            colors.resize(levels.size() - 1);
    }

    m_points = std::move(points);
    Extent = box;
    Colors = std::move(colors);
    Levels = std::move(levels);
    ++m_generation;
    // The result is not passed on: if no list could be made, Draw finds m_list still 0 and tries
    // again.
    Build();
    return true;
}

// Expands a range of symbols into triangles, placed relative to the corner of Extent and without
// the vertical scale. Shape and colour come from the same two functions Compile uses, so both show
// the same plot.
SymbolPlotGeometry C3DSymbolPlots::Geometry(int first, int count) const
{
    SymbolPlotGeometry g;
    const int total = int(m_points.size());
    first = std::clamp(first, 0, total);
    // The range is cut to what exists: with 10 points, first 8 and count 5 give 2 symbols, and a
    // negative count gives none.
    count = std::clamp(count, 0, total - first);
    const SymbolMesh mesh = MakeSymbolMesh(SymbolType, SymbolSize);
    const size_t n = size_t(count) * size_t(mesh.VertexCount());
    g.vertices.reserve(n * 3);
    g.normals.reserve(n * 3);
    g.colors.reserve(n * 4);
    const float alpha = Opacity;
    for (int i = first; i < first + count; ++i) {
        const SymbolPoint& p = m_points[size_t(i)];
        const std::uint32_t c = GetValueColor(p.value);
        const float rgba[4] = {float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                               float((c >> 16) & 0xFF) / 255.0f, alpha};
        for (int k = 0; k < mesh.VertexCount(); ++k) {
            g.vertices.push_back(float(double(p.x) + mesh.vertices[size_t(k) * 3]));
            g.vertices.push_back(float(double(p.y) + mesh.vertices[size_t(k) * 3 + 1]));
            g.vertices.push_back(float(double(p.z) + mesh.vertices[size_t(k) * 3 + 2]));
            for (int a = 0; a < 3; ++a)
                g.normals.push_back(float(mesh.normals[size_t(k) * 3 + size_t(a)]));
            g.colors.insert(g.colors.end(), std::begin(rgba), std::end(rgba));
        }
    }
    return g;
}

bool C3DSymbolPlots::Build()
{
    BuiltOpacity = Opacity;
    // Without a context the arrays wait: the first Draw compiles them.
    if (!QOpenGLContext::currentContext())
        return true;
    return Compile();
}

// Needs a current context. Builds two lists: m_list + 1 holds one shape at the origin, and m_list
// calls it once for each point, so the triangles are stored only once.
bool C3DSymbolPlots::Compile()
{
    BuiltOpacity = Opacity;
    if (!m_list) {
        // Two names: the symbols' list and the one shape it places.
        m_list = glGenLists(2);
        if (!m_list)
            return false;
    }
    // With a buffer bound, the pointers given below would be taken as offsets into it instead of
    // as addresses in memory.
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        context->functions()->glBindBuffer(GL_ARRAY_BUFFER, 0);
    const SymbolMesh mesh = MakeSymbolMesh(SymbolType, SymbolSize);
    std::vector<float> vertices(mesh.vertices.begin(), mesh.vertices.end());
    std::vector<float> normals(mesh.normals.begin(), mesh.normals.end());
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // With the colour array off, the shape's list records no colours and takes the current colour
    // set by the list that calls it.
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glNewList(m_list + 1, GL_COMPILE);
    // While a list is compiled, the arrays are read at this call and copied into it, so the local
    // vectors may go when the function ends.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(mesh.VertexCount()));
    glEndList();
    glPopClientAttrib();

    // Each symbol: its colour with the layer's opacity as alpha, the shape
    // moved to its centre (relative to the anchor, as the arrays hold it).
    glNewList(m_list, GL_COMPILE);
    // Recorded in the list, so each drawing puts back the texture switch and the current colour
    // afterwards.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    std::uint32_t last = 0xFFFFFFFFu;
    for (const SymbolPoint& p : m_points) {
        const std::uint32_t c = GetValueColor(p.value);
        // A colour is recorded only where it differs from the previous symbol's, so neighbours of
        // one class share a single call.
        if (c != last) {
            glColor4f(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f,
                      Opacity);
            last = c;
        }
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glCallList(m_list + 1);
        glPopMatrix();
    }
    glPopAttrib();
    glEndList();
    m_builtGeneration = m_generation;
    ++m_compiles;
    return true;
}

void C3DSymbolPlots::Draw(const D3Point& origin)
{
    if (!QOpenGLContext::currentContext())
        return;
    // Opacity is compiled into the colours as alpha, so a changed opacity needs new lists just as
    // changed points do.
    if (!m_list || m_builtGeneration != m_generation || BuiltOpacity != Opacity)
        if (!Compile())
            return;
    glPushMatrix();
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    // Together the three transforms give z = (minZ + p.z + zShift - zBase) × zScale - origin.z.
    // With minZ 100, p.z 10, zShift 5, zBase 80 and zScale 2 that is 70 less the origin. The
    // offset is computed in double and only the small remainder passes through floats.
    glTranslated(Extent.minX - origin.x, Extent.minY - origin.y, (Extent.minZ - zBase) * zScale - origin.z);
    glScaled(1.0, 1.0, zScale);
    glTranslated(0.0, 0.0, zShift);
    glCallList(m_list);
    glPopMatrix();
}

// Extent bounds the centres of the symbols, so the box is widened by a whole symbol size, twice
// the half size the solids are built from.
D3DBox C3DSymbolPlots::GetExtent() const
{
    const double s = SymbolSize;
    D3DBox box = Extent;
    box.maxX += s;
    box.minX -= s;
    box.maxY += s;
    box.minY -= s;
    box.maxZ = MapZ(Extent.maxZ) + s;
    box.minZ = MapZ(Extent.minZ) - s;
    return box;
}

bool C3DSymbolPlots::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    // The order written here is the format: ReadBody must read the same fields in the same order,
    // and a change needs a new version.
    if (ar.IsStoring()) {
        ar << SymbolTag();
        ar << ZChannel << MaskChannel << SymbolType << SymbolSize << ClipMin << ClipMax << ColorType << FixedColor
           << ColorChannel << ColorMode;
        // Stored relative to the program's folder, so a map can still find its template when that
        // folder has moved; ReadBody turns it back into an absolute path.
        ar << ProcessTools::GetRelativePathForProj(ColorTblPath, ProcessTools::m_strExePATH);
        ar << std::int32_t(Levels.size());
        for (const double v : Levels)
            ar << v;
        ar << std::int32_t(Colors.size());
        for (const std::uint32_t c : Colors)
            ar << std::int32_t(c);
        ar << std::int32_t(m_points.size());
        for (const SymbolPoint& p : m_points)
            ar << p.x << p.y << p.z << p.value;
        return true;
    }
    const int version = Read3DRecordTag(ar, QStringLiteral("3DSymbolPlots"), kSymbolVersion);
    if (version <= kSymbolLastOldVersion)
        return LoadOldVersion(ar, version);
    return ReadBody(ar, version);
}

// Reads everything into locals first, so a damaged record leaves the fields of this class
// unchanged. Extent is not set here, unlike in LoadOldVersion.
bool C3DSymbolPlots::ReadBody(CArchive& ar, int version)
{
    std::int32_t zChannel = 0, mask = 0, type = 0, colorType = 0, fixed = 0, colorChannel = 0, mode = 0;
    float size = 0;
    double clipMin = -1, clipMax = -1;
    QString path;
    std::vector<double> levels;
    std::vector<std::uint32_t> colors;
    std::vector<SymbolPoint> points;
    try {
        ar >> zChannel >> mask >> type >> size >> clipMin >> clipMax >> colorType >> fixed >> colorChannel >> mode;
        ar >> path;
        ReadLevels(ar, levels);
        ReadColors(ar, colors);
        if (!ClassesFit(levels, colors))
            RefuseSymbolRecord(Name);
        // Versions between the old layout and 2.1.0 differ only in the points: three doubles of 24
        // bytes, against four floats of 16 bytes from 2.1.0 on.
        if (version < kSymbolVersion) {
            ReadDoublePoints(ar, points);
        } else {
            const std::int32_t n = ar.ReadCount(kSymbolMaxCount, 16);
            points.resize(size_t(n));
            for (SymbolPoint& p : points)
                ar >> p.x >> p.y >> p.z >> p.value;
        }
    } catch (const C3DMapReadError&) {
        throw;
    } catch (const CArchiveException&) {
        RefuseSymbolRecord(Name);
    }
    ZChannel = zChannel;
    MaskChannel = mask;
    SymbolType = type;
    SymbolSize = size;
    ClipMin = clipMin;
    ClipMax = clipMax;
    ColorType = colorType;
    FixedColor = fixed;
    ColorChannel = colorChannel;
    ColorMode = mode;
    ColorTblPath = ProcessTools::GetAbsolutePathForProj(path, ProcessTools::m_strExePATH);
    Levels = std::move(levels);
    Colors = std::move(colors);
    m_points = std::move(points);
    // No opacity from 0 to 1 equals -1, so the next Draw compiles whatever the layer's opacity is.
    BuiltOpacity = -1.0f;
    ++m_generation;
    return true;
}

// This layout has another order than ReadBody: the fixed colour comes before the path, mode and
// colour type after it, the points before the classes, and its own box follows them.
bool C3DSymbolPlots::LoadOldVersion(CArchive& ar, int version)
{
    if (version > kSymbolLastOldVersion)
        return false;
    std::int32_t zChannel = 0, mask = 0, type = 0, fixed = 0, colorChannel = 0, mode = 0, colorType = 0;
    float size = 0;
    QString path;
    std::vector<SymbolPoint> points;
    std::vector<double> levels;
    std::vector<std::uint32_t> colors;
    D3DBox box;
    try {
        ar >> zChannel >> mask >> type >> size >> fixed >> colorChannel;
        ar >> path;
        ar >> mode >> colorType;
        ReadDoublePoints(ar, points);
        ReadLevels(ar, levels);
        ReadColors(ar, colors);
        if (!ClassesFit(levels, colors))
            RefuseSymbolRecord(Name);
        ar >> box.maxX >> box.minX >> box.maxY >> box.minY >> box.maxZ >> box.minZ;
        double reserved = 0;
        // Two doubles that are not used. They must still be read, or the next record would start
        // 16 bytes too early.
        ar >> reserved >> reserved;
    } catch (const C3DMapReadError&) {
        throw;
    } catch (const CArchiveException&) {
        RefuseSymbolRecord(Name);
    }
    ZChannel = zChannel;
    MaskChannel = mask;
    SymbolType = type;
    SymbolSize = size;
    FixedColor = fixed;
    ColorChannel = colorChannel;
    ColorTblPath = path;
    ColorMode = mode;
    ColorType = colorType;
    // These records hold no clip limits, so both get the value that turns clipping off.
    ClipMin = ClipMax = -1.0;
    Levels = std::move(levels);
    Colors = std::move(colors);
    m_points = std::move(points);
    Extent = box;
    BuiltOpacity = -1.0f;
    ++m_generation;
    return true;
}

// Ties the layer code to a function that makes an empty plot; the number passed to that function
// is ignored.
void RegisterSymbolPlotLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kSymbolPlots, [](int) { return std::make_unique<C3DSymbolPlots>(); });
}

} // namespace zr::scene3d
