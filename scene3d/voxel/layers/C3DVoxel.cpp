/*
 * Makes the coloured skin of a voxel file's valid cells, and defines the colour-table shaders, the
 * class builder and the valid-cell test as functions and constants outside the class. LoadVoxel
 * reads the file, derives colours and breaks and computes the skin; BuildMesh starts from a loaded
 * model and the classes the layer already has. Both collect the result in a BuiltSkin, move it in
 * with TakeSkin and then call AdoptNewSkin, so a failure or cancel leaves the earlier skin in
 * place. EstimateVolume reads the file anew.
 */
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "scene3d/voxel/layers/C3DChairClipping.h"
#include "scene3d/voxel/layers/C3DIsosurface.h"
#include "scene3d/voxel/layers/C3DLineTangentPlane.h"
#include "scene3d/voxel/layers/C3DTangentPlane.h"
#include "scene3d/voxel/layers/C3DThickTangentPlane.h"
#include "scene3d/voxel/layers/C3DThreshold.h"

#include "libs/raster/ColorTemplate.h"
#include "libs/strata/CStrataLithFile.h"
#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/VoxelLayerVolume.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>

namespace zr::scene3d::voxel {

namespace {

// In step with the 2.2.0 of the tag below. Records under this number hold cell values in their
// vertices, and those under 20100 also lack the reserved and smoothing fields.
constexpr int kVersion = 20200;
constexpr int kOldestVersion = 20000;
constexpr int kSmoothingVersion = 20100;
// Templates list a few hundred colours; the colour texture holds at most this many.
constexpr std::size_t kMaxTemplateColors = 1024;
// The range test of the shown cells: a single-precision 1e-6 widened to double.
constexpr double kRangeTolerance = double(1e-6f);

QString VoxelTag() { return QStringLiteral("3DVoxel_2.2.0"); }

// One more break than colours: a histogram can give one too many (the last
// bin's break beside the maximum) or, without values, none.
void FitBreaks(const VoxelModel& model, int colours, std::vector<double>& breaks)
{
    if (colours <= 0)
        return;
    if (breaks.empty())
        zr::MakeLinearLevels(model.Min, model.Max, colours, breaks);
    // A short list repeats its last break, which gives the extra classes zero width; a long one is
    // cut. With 3 colours, 0, 1, 2 becomes 0, 1, 2, 2, and 0, 1, 2, 3, 3 becomes 0, 1, 2, 3.
    while (breaks.size() < std::size_t(colours) + 1)
        breaks.push_back(breaks.back());
    breaks.resize(std::size_t(colours) + 1);
}

// What BuildMesh makes from a model before the layer takes it.
struct BuiltSkin {
    std::int32_t nx = 0, ny = 0, nz = 0;
    double x0 = 0, y0 = 0, z0 = 0, dx = 0, dy = 0, dz = 0;
    double Min = 0, Max = 0;
    D3DBox extent;
    std::vector<VoxelFaceVertex> z, y, x;
};

// The skin of the valid cells of `model`, coloured by `classes`; false
// when the user cancelled.
bool ComputeSkin(VoxelModel& model, const VoxelClasses& classes, bool smoothing, BuiltSkin& out)
{
    out.nx = model.nx;
    out.ny = model.ny;
    out.nz = model.nz;
    out.x0 = model.x0;
    out.y0 = model.y0;
    out.z0 = model.z0;
    out.dx = model.dx;
    out.dy = model.dy;
    out.dz = model.dz;
    out.Min = model.Min;
    out.Max = model.Max;
    out.extent = model.Extent;

    zr::model::SetGlobalProgressTitle(QStringLiteral("Create Voxel Map"));
    zr::model::ScopedGlobalProgress progress(500);
    if (!zr::model::StepGlobalProgress(0, 100))
        return false;
    VoxelFaceFlags flags;
    if (!MakeValidCellFlags(model, flags))
        return false;
    // The extraction colours vertices through the model's own classes, so these must be in place
    // before it runs; the model keeps them afterwards.
    model.ClassColors = classes.Colors;
    model.ClassBreaks = classes.Breaks;
    if (!model.ExtractBoundaryFaces(flags, smoothing, out.z, out.y, out.x))
        return false;

    // The extent of the skin itself, in world coordinates; no skin gives a
    // box the scene leaves out of its own.
    double lo[3] = {3.4e38, 3.4e38, 3.4e38};
    double hi[3] = {-3.4e38, -3.4e38, -3.4e38};
    for (const std::vector<VoxelFaceVertex>* faces : {&out.z, &out.y, &out.x})
        for (const VoxelFaceVertex& v : *faces) {
            lo[0] = std::min(lo[0], double(v.x));
            hi[0] = std::max(hi[0], double(v.x));
            lo[1] = std::min(lo[1], double(v.y));
            hi[1] = std::max(hi[1], double(v.y));
            lo[2] = std::min(lo[2], double(v.z));
            hi[2] = std::max(hi[2], double(v.z));
        }
    if (out.z.empty() && out.y.empty() && out.x.empty()) {
        // The same inverted ends that lo and hi started with, passed high end first as in the
        // other branch.
        out.extent = D3DBox(-3.4e38, 3.4e38, -3.4e38, 3.4e38, -3.4e38, 3.4e38);
    } else {
        out.extent = D3DBox(model.IndexToX(hi[0]), model.IndexToX(lo[0]), model.IndexToY(hi[1]), model.IndexToY(lo[1]),
                            model.IndexToZ(hi[2]), model.IndexToZ(lo[2]));
    }

    // Has to come after the extent: IndexToX and its siblings convert the model's own cell
    // indices, and on a rectilinear model the vertices no longer hold those once they are moved.
    MoveToRegularLattice(model, out.z, out.y, out.x);
    zr::model::StepGlobalProgress(100, 100);
    return true;
}

} // namespace

// The light vector runs from the vertex to light 0 in eye coordinates, so the light acts as a
// point with a position. The colour coordinate passes through unchanged and is interpolated across
// the triangle.
const char* const kColorTableVertexShader = R"(#version 120
attribute float vertexAttribute;
varying float temperature;
varying vec3 N;
varying vec3 L;
void main()
{
    temperature = vertexAttribute;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    N = normalize(gl_NormalMatrix * gl_Normal);
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    L = normalize(gl_LightSource[0].position.xyz - eye.xyz);
}
)";

// A negative colour coordinate drops the fragment, as does zero opacity. Normals of back faces are
// turned round, so both sides of a surface are lit by the same rule. The product with intensity
// and lightness scales alpha too, which is why alpha is set afterwards.
const char* const kColorTableFragmentShader = R"(#version 120
uniform sampler1D colortable;
uniform float a;
uniform float lightness;
varying float temperature;
varying vec3 N;
varying vec3 L;
void main()
{
    if (a == 0.0 || temperature < 0.0)
        discard;
    vec4 colour = texture1D(colortable, temperature);
    vec3 n = normalize(N);
    if (!gl_FrontFacing)
        n = -n;
    float intensity = max(0.0, dot(n, normalize(L)));
    colour = colour * intensity * lightness;
    colour.a = a;
    gl_FragColor = clamp(colour, 0.0, 1.0);
}
)";

// Writes classes only on success; after a failure they stay as passed in, and message, which may
// be null, gets the text. Lithology grids take their colours from a legend, other grids from a
// colour template.
VoxelClassResult MakeVoxelClasses(const VoxelModel& model, const QString& colorPath, int renderMethod,
                                  VoxelClasses& classes, QString* message)
{
    if (model.GridType == kLithologyGrid) {
        zr::strata::CStrataLithFile legend;
        if (!legend.LoadFile(colorPath)) {
            if (message)
                *message = LithologyLegendMessage(colorPath);
            return VoxelClassResult::LegendUnreadable;
        }
        VoxelClasses made;
        for (const zr::strata::StrataLithEntry& e : legend.Entries())
            made.Colors.push_back(e.Color);
        // Breaks lie halfway between whole codes, one more than the colours: three entries give
        // 0.5, 1.5, 2.5 and 3.5, so a cell of value 2 falls in the second class. An entry's place
        // in the legend decides which value it colours.
        for (std::size_t c = 0; c <= made.Colors.size(); ++c)
            made.Breaks.push_back(double(c) + 0.5);
        classes = std::move(made);
        return VoxelClassResult::Ok;
    }

    std::vector<std::uint32_t> colours;
    if (const zr::ColorTemplateResult read = zr::ReadColorTemplateFile(colorPath, colours); !read.Ok()) {
        if (message)
            *message = zr::IsEnglish() ? read.english : read.chinese;
        return VoxelClassResult::TemplateUnreadable;
    }
    if (colours.size() > kMaxTemplateColors)
        colours.resize(kMaxTemplateColors);
    const int n = int(colours.size());
    std::vector<double> breaks;
    // A nonzero method computes the breaks from Min and Max alone; zero derives them from the
    // distribution of the values.
    if (renderMethod != 0) {
        zr::MakeLinearLevels(model.Min, model.Max, n, breaks);
    } else {
        // The histogram needs the values without nulls: a copy only when
        // the model holds nulls.
        const std::size_t nulls = std::size_t(std::count(model.Values.begin(), model.Values.end(), kVoxelNull));
        if (nulls == 0) {
            zr::MakeEqualizedLevels(model.Values, n, breaks);
        } else {
            // When the model holds nothing but nulls this list stays empty and the histogram
            // yields no breaks; FitBreaks then falls back on linear levels.
            std::vector<double> values;
            values.reserve(model.Values.size() - nulls);
            for (double v : model.Values)
                if (v != kVoxelNull)
                    values.push_back(v);
            zr::MakeEqualizedLevels(values, n, breaks);
        }
    }
    FitBreaks(model, n, breaks);
    classes.Colors = std::move(colours);
    classes.Breaks = std::move(breaks);
    return VoxelClassResult::Ok;
}

bool MakeValidCellFlags(const VoxelModel& model, VoxelFaceFlags& flags)
{
    const std::size_t cells = model.CellCount();
    flags.assign(cells, 0);
    if (model.Values.size() != cells || cells == 0)
        return true;
    // The comparison is strict, so the tolerance is what lets in cells equal to Min or Max: with
    // Min 0 and Max 10, a cell of 10 passes as 10 < 10.000001. Null has no test of its own; such a
    // cell drops out when its value lies outside this range.
    const double low = model.Min - kRangeTolerance;
    const double high = model.Max + kRangeTolerance;
    const std::size_t layer = std::size_t(model.nx) * std::size_t(model.ny);
    for (int k = 0; k < model.nz; ++k) {
        const double* v = model.Values.data() + std::size_t(k) * layer;
        std::uint8_t* f = flags.data() + std::size_t(k) * layer;
        for (std::size_t c = 0; c < layer; ++c)
            f[c] = low < v[c] && v[c] < high ? 0x3F : 0;
        if (!zr::model::StepGlobalProgress(qint64(k) * 10 / model.nz, 100))
            return false;
    }
    return true;
}

C3DVoxel::C3DVoxel() : C3DVoxelFaceLayer(layer3d::kVoxel, "voxel", "体素", 1.0f) {}

namespace {

// A built skin and the grid it was built on become the layer's.
void TakeSkin(C3DVoxel& layer, BuiltSkin& skin)
{
    // The caller has to run AdoptNewSkin afterwards, so that the faces moved in here count as a
    // new generation.
    layer.nx = skin.nx;
    layer.ny = skin.ny;
    layer.nz = skin.nz;
    layer.x0 = skin.x0;
    layer.y0 = skin.y0;
    layer.z0 = skin.z0;
    layer.dx = skin.dx;
    layer.dy = skin.dy;
    layer.dz = skin.dz;
    layer.Min = skin.Min;
    layer.Max = skin.Max;
    layer.Extent = skin.extent;
    layer.ZFaces = std::move(skin.z);
    layer.YFaces = std::move(skin.y);
    layer.XFaces = std::move(skin.x);
}

} // namespace

int C3DVoxel::LoadVoxel()
{
    m_lastError.clear();
    VoxelModel model;
    if (!model.LoadFile(VoxelPath)) {
        // A cancelled read returns 0 with an empty error text, which sets it apart from a failed
        // one.
        const VoxelReadResult why = model.LastReadResult();
        if (why != VoxelReadResult::Cancelled)
            m_lastError = VoxelReadMessage(why, VoxelPath);
        return 0;
    }
    VoxelClasses classes{ClassColors, ClassBreaks};
    if (MakeVoxelClasses(model, ColorPath, RenderMethod, classes, &m_lastError) != VoxelClassResult::Ok)
        return 0;
    const bool lithology = model.GridType == kLithologyGrid;
    BuiltSkin skin;
    // Lithology values are codes, so they are not smoothed: a mean of codes 1 and 3 would show as
    // 2, a class found in neither cell.
    if (!ComputeSkin(model, classes, lithology ? false : Smoothing != 0, skin))
        return 0;
    // Set only after the last step that can fail, so a cancelled load does not change the layer's
    // setting.
    if (lithology)
        Smoothing = 0;
    ClassColors = std::move(classes.Colors);
    ClassBreaks = std::move(classes.Breaks);
    TakeSkin(*this, skin);
    AdoptNewSkin();
    return 1;
}

int C3DVoxel::BuildMesh(VoxelModel& model)
{
    m_lastError.clear();
    BuiltSkin skin;
    // No classes are made here: the caller must already have set ClassColors and ClassBreaks to
    // suit the model.
    if (!ComputeSkin(model, VoxelClasses{ClassColors, ClassBreaks}, Smoothing != 0, skin))
        return 0;
    TakeSkin(*this, skin);
    AdoptNewSkin();
    return 1;
}

void C3DVoxel::ReplaceContents(C3DVoxel&& built)
{
    TakeFaceContents(std::move(built));
    FileKind = built.FileKind;
    Reserved = built.Reserved;
    Smoothing = built.Smoothing;
    nx = built.nx;
    ny = built.ny;
    nz = built.nz;
    Min = built.Min;
    Max = built.Max;
    AdoptNewSkin();
}

double C3DVoxel::EstimateVolume()
{
    VoxelModel model;
    if (!ReadVoxelFile(model))
        return kVoxelNull;
    // The layer's grid, never beyond the file's own.
    const int ni = std::min(nx, model.nx), nj = std::min(ny, model.ny), nk = std::min(nz, model.nz);
    if (model.Values.size() != model.CellCount())
        return 0.0;
    // The range comes from the file as it is now, not from the layer's Min and Max, and repeats
    // the test of MakeValidCellFlags, so volume and skin agree on which cells are valid.
    const double low = model.Min - kRangeTolerance;
    const double high = model.Max + kRangeTolerance;
    return CountedCellVolume(model, ni, nj, nk, dx, dy, dz,
                             [low, high](double v) { return low < v && v < high; });
}

bool C3DVoxel::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << VoxelTag();
        WriteSourcePaths(ar);
        ar << nx << ny << nz;
        WriteGrid(ar);
        ar << Min << Max;
        ar << Reserved << Smoothing;
        WriteClassesAndFaces(ar);
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DVoxel"), kVersion);
    if (version < kOldestVersion)
        return false;
    SourcePaths paths = ReadSourcePaths(ar);
    std::int32_t cx = 0, cy = 0, cz = 0;
    ar >> cx >> cy >> cz;
    if (cx < 0 || cy < 0 || cz < 0)
        RefuseRecord(QStringLiteral("negative cell counts"), QStringLiteral("单元数为负"));
    const GridRecord grid = ReadGrid(ar);
    double low = 0, high = 0;
    ar >> low >> high;
    // A 2.0.0 record has neither field and keeps these values, so it loads with smoothing on.
    std::int32_t reserved = 1, smoothing = 1;
    if (version >= kSmoothingVersion)
        ar >> reserved >> smoothing;
    // Older records hold each vertex's cell value instead of its colour coordinate.
    FaceRecord record = ReadClassesAndFaces(ar, version < kVersion);

    // The whole record has been read by now; an exception during the reads leaves the fields below
    // untouched.
    TakeSourcePaths(std::move(paths));
    nx = cx;
    ny = cy;
    nz = cz;
    TakeGrid(grid);
    Min = low;
    Max = high;
    Reserved = reserved;
    Smoothing = smoothing;
    TakeClassesAndFaces(std::move(record));
    return true;
}

void RegisterVoxel3DLayers()
{
    Zr3DBase::RegisterLayerType(layer3d::kVoxel, [](int) { return std::make_unique<C3DVoxel>(); });
    // Each related type registers through its own function, so a new one needs its call added here
    // to be covered by this entry point.
    RegisterThreshold3DLayer();
    RegisterChairClipping3DLayer();
    RegisterThickSlice3DLayer();
    RegisterIsosurface3DLayer();
    RegisterSlice3DLayer();
    RegisterLineSlice3DLayer();
}

} // namespace zr::scene3d::voxel
