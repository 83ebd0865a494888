/*
 * Cuts a voxel model along planes and shows the cuts as coloured triangles. CreateFromModel turns
 * the switched-on families and the custom planes into planes in index space, lets CTangent3DAlg
 * cut them and takes over the meshes; CreateFromFile loads the model first. A change of the meshes
 * raises m_generation, and Draw compiles the display list again when that number or the opacity
 * differs from what the list holds. SplitIntoLayers computes afresh and gives each non-empty slice
 * a layer of its own. Serialize stores the meshes, so a layer that has been read can draw without
 * the voxel file.
 */
#include "scene3d/voxel/layers/C3DTangentPlane.h"

#include "libs/linedb/ProcessTools.h"
#include "map/model/MapProgress.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "scene3d/voxel/layers/VoxelLayerGl.h"

#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

namespace zr::scene3d::voxel {

namespace {

// Records from this version on carry custom planes and meshes; Serialize skips the slice data of
// lower ones. It has to stay in step with the tag text below.
constexpr int kSliceLayerVersion = 20000;
constexpr std::int32_t kSliceMaxCount = std::numeric_limits<std::int32_t>::max();

QString SliceLayerTag() { return QStringLiteral("3DTangentPlane_2.0.0"); }

// Throws, so the code after a call can rely on the condition that was checked.
[[noreturn]] void RefuseSliceRecord(const QString& layer, const QString& english, const QString& chinese)
{
    throw C3DMapReadError(zr::IsEnglish()
                              ? QStringLiteral("The slice layer \"%1\" cannot be read: %2.").arg(layer, english)
                              : QStringLiteral("切片图层“%1”无法读取：%2。").arg(layer, chinese));
}

QString SliceTooManyText()
{
    return zr::IsEnglish() ? QStringLiteral("Too many slices: a direction asks for more than %1 positions, or its step "
                                            "is not positive.")
                                 .arg(kMaxSlicePositions)
                           : QStringLiteral("切片过多：某方向的位置超过 %1 个，或步长不为正。").arg(kMaxSlicePositions);
}

// Skips `bytes` of an old record, refusing a record that ends before.
void SkipSliceBytes(CArchive& ar, qint64 bytes, const QString& layer)
{
    // Checked before the first read, so a damaged length is refused as a whole and not halfway
    // through.
    if (bytes > ar.BytesLeft())
        RefuseSliceRecord(layer, QStringLiteral("its old slice data end early"), QStringLiteral("旧切片数据不完整"));
    char buffer[4096];
    // Reads in pieces of the buffer's size: 10000 bytes go as 4096, 4096 and 1808.
    while (bytes > 0) {
        const qint64 piece = std::min<qint64>(bytes, qint64(sizeof buffer));
        ar.Read(buffer, piece);
        bytes -= piece;
    }
}

// The field order is part of the record; ReadSliceFamily must read in the same order.
void WriteSliceFamily(CArchive& ar, const SliceFamily& f)
{
    ar << f.on << f.start << f.end << f.step << f.strike << f.dip;
}

SliceFamily ReadSliceFamily(CArchive& ar)
{
    SliceFamily f;
    ar >> f.on >> f.start >> f.end >> f.step >> f.strike >> f.dip;
    return f;
}

} // namespace

// Steps from start to end: 0 to 10 by 4 gives 0, 4, 8, so the end is a position only when a step
// lands on it. A start above the end gives an empty list and true; false means a refused family,
// with the list left empty.
bool SlicePositions(const SliceFamily& family, std::vector<double>& out)
{
    out.clear();
    // Written as !(step > 0) so that a NaN step is refused along with zero and negative ones.
    if (!(family.step > 0) || !std::isfinite(family.start) || !std::isfinite(family.end) ||
        !std::isfinite(family.step))
        return false;
    for (double t = family.start; t <= family.end; t += family.step) {
        // The second test stops a step too small to change t: at 1e17 a step of 1 is lost in
        // rounding, and the list would fill with copies of one position up to the limit.
        if (out.size() >= kMaxSlicePositions || (!out.empty() && !(t > out.back()))) {
            out.clear();
            return false;
        }
        out.push_back(t);
    }
    return true;
}

// Three decimals without trailing zeros: 12.5 gives "12.5", 3 gives "3" and 0.0004 gives "0".
QString SliceCoordinateText(double v)
{
    QString text = QString::asprintf("%0.3f", v);
    // Zeros are cut only behind a decimal point; text without one, such as "inf", stays whole.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

C3DTangentPlane::C3DTangentPlane() : C3DLayer(layer3d::kSlice)
{
    // Families as the slice dialog first shows them.
    Families[0].dip = 90;
    Families[1].strike = 90;
    Families[1].dip = 90;
}

C3DTangentPlane::~C3DTangentPlane() { Release3DDisplayList(m_scene, m_list); }

// Copies the settings only and computes nothing. The classes are needed by CreateFromModel, and
// Serialize does not store them.
void C3DTangentPlane::TakeSource(const C3DVoxel& source)
{
    VoxelPath = source.VoxelPath;
    RenderMethod = source.RenderMethod;
    ColorPath = source.ColorPath;
    ClassColors = source.ClassColors;
    ClassBreaks = source.ClassBreaks;
}

// False comes in two forms: a refused family sets LastError and keeps the present slices, while a
// pass that fails or is cancelled empties them. The model is changed too, as its classes are
// overwritten.
bool C3DTangentPlane::CreateFromModel(VoxelModel& model)
{
    m_lastError.clear();
    // The planes: the families X, Y, Z first, then the custom planes.
    std::vector<SlicePlane> slices;
    // Runs parallel to `slices`: entry i of both describes the same plane, so each push goes to
    // both.
    std::vector<IndexPlane> planes;
    std::vector<double> positions;
    for (int axis = 0; axis < 3; ++axis) {
        const SliceFamily& family = Families[axis];
        if (family.on != 1)
            continue;
        // A start above the end gives no plane; a step that is not
        // positive or too many positions are refused.
        if (!SlicePositions(family, positions)) {
            m_lastError = SliceTooManyText();
            return false;
        }
        const D3Point normal = StrikeDipNormal(family.strike, family.dip);
        for (double t : positions) {
            SlicePlane s;
            // axis + 1 has to match kSliceX, kSliceY and kSliceZ; SplitIntoLayers finds the family
            // again with kind - 1.
            s.kind = axis + 1;
            // The plane goes through t on its own axis and the model's corner on the other two,
            // which is index 0 in the call below. For Y at t the point is (x0, t, z0).
            s.x = axis == 0 ? t : model.x0;
            s.y = axis == 1 ? t : model.y0;
            s.z = axis == 2 ? t : model.z0;
            s.strike = family.strike;
            s.dip = family.dip;
            slices.push_back(s);
            planes.push_back(MakeIndexPlane(normal, model.dx, model.dy, model.dz, axis == 0 ? model.XToIndex(t) : 0.0,
                                            axis == 1 ? model.YToIndex(t) : 0.0, axis == 2 ? model.ZToIndex(t) : 0.0));
        }
    }
    for (const SlicePlane& custom : CustomPlanes) {
        SlicePlane s = custom;
        // Set whatever the caller stored, so that splitting treats the plane as a custom one.
        s.kind = kSliceCustom;
        slices.push_back(s);
        planes.push_back(MakeIndexPlane(StrikeDipNormal(s.strike, s.dip), model.dx, model.dy, model.dz,
                                        model.XToIndex(s.x), model.YToIndex(s.y), model.ZToIndex(s.z)));
    }

    // Must come before the pass, so that the slices are coloured by this layer's classes and not
    // the model's own.
    model.ClassColors = ClassColors;
    model.ClassBreaks = ClassBreaks;
    zr::model::SetGlobalProgressTitle(QStringLiteral("Slice"));
    zr::model::BeginGlobalProgress(500);
    zr::model::StepGlobalProgress(0, 100);
    CTangent3DAlg alg;
    if (!alg.ComputeSlices(&model, planes)) {
        // The pass has ended the progress. No slices: nothing walks the
        // descriptors past the meshes.
        Slices.clear();
        Meshes.clear();
        // The new number makes the next Draw compile an empty list, so the old slices vanish from
        // the view. LastError stays empty.
        ++m_generation;
        return false;
    }
    zr::model::StepGlobalProgress(100, 100);
    zr::model::EndGlobalProgress();

    std::vector<SliceMesh> meshes;
    meshes.swap(alg.m_sliceMeshes);
    // Draw places the whole layer with one matrix of constant cell size, so vertices of a grid
    // with uneven cells are first moved to the indices of the regular lattice.
    if (model.IsRectilinear())
        for (SliceMesh& mesh : meshes)
            for (SliceVertex& v : mesh.vertices) {
                v.x = model.RegularIndexX(v.x);
                v.y = model.RegularIndexY(v.y);
                v.z = model.RegularIndexZ(v.z);
            }
    // The geometry is copied because the model may be gone by the time the layer is drawn or
    // stored.
    x0 = model.x0;
    y0 = model.y0;
    z0 = model.z0;
    dx = model.dx;
    dy = model.dy;
    dz = model.dz;
    Extent = model.Extent;
    Slices = std::move(slices);
    Meshes = std::move(meshes);
    ++m_generation;
    // The result is ignored on purpose: without GL the slices are still valid, and Draw compiles
    // them later.
    Build();
    return true;
}

bool C3DTangentPlane::CreateFromFile()
{
    m_lastError.clear();
    // The model lives only for this call; the layer keeps the meshes and the geometry. A failed
    // read leaves the present slices as they were.
    VoxelModel model;
    if (!model.ReadFileByTag(VoxelPath)) {
        // Says whether the file is missing or damaged; nothing after a cancel.
        m_lastError = VoxelReadMessage(model.LastReadResult(), VoxelPath);
        return false;
    }
    return CreateFromModel(model);
}

// A layer "A" gives "A_X(12.5)" for an X slice and "A_Custom slice_2" for the second custom one;
// customNumber matters only for the latter.
QString C3DTangentPlane::SplitLayerName(const SlicePlane& plane, int customNumber) const
{
    switch (plane.kind) {
    case kSliceX:
        return QStringLiteral("%1_X(%2)").arg(Name, SliceCoordinateText(plane.x));
    case kSliceY:
        return QStringLiteral("%1_Y(%2)").arg(Name, SliceCoordinateText(plane.y));
    case kSliceZ:
        return QStringLiteral("%1_Z(%2)").arg(Name, SliceCoordinateText(plane.z));
    default:
        return QStringLiteral("%1_Custom slice_%2").arg(Name).arg(customNumber);
    }
}

// Computes first because Serialize leaves Slices empty, and the names need those descriptors.
// False when there is no scene, the computation fails or the replacement is declined; the scene's
// layers are then untouched, but this layer keeps its newly computed slices.
bool C3DTangentPlane::SplitIntoLayers(Zr3DBase* scene, const ReplaceQuestion& askReplace)
{
    if (!scene)
        return false;
    if (!CreateFromFile())
        return false;

    // Every new layer is complete before the scene changes: names first.
    struct Piece {
        std::size_t slice;
        QString name;
    };
    std::vector<Piece> pieces;
    int customNumber = 1;
    const std::size_t count = std::min(Slices.size(), Meshes.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A plane that misses the voxel gets no layer and uses up no number: of three custom
        // planes with the second one empty, the others become 1 and 2.
        if (Meshes[i].vertices.empty())
            continue;
        const int number = Slices[i].kind == kSliceCustom ? customNumber++ : 0;
        pieces.push_back({i, SplitLayerName(Slices[i], number)});
    }
    for (const Piece& piece : pieces)
        if (scene->FindLayer(piece.name)) {
            // One question for all the names the scene holds.
            if (!askReplace || !askReplace(piece.name))
                return false;
            break;
        }

    for (const Piece& piece : pieces) {
        const SlicePlane& plane = Slices[piece.slice];
        auto layer = std::make_unique<C3DTangentPlane>();
        layer->SetName(piece.name);
        layer->VoxelPath = VoxelPath;
        layer->RenderMethod = RenderMethod;
        layer->ColorPath = ColorPath;
        layer->ClassColors = ClassColors;
        layer->ClassBreaks = ClassBreaks;
        layer->Extent = Extent;
        layer->x0 = x0;
        layer->y0 = y0;
        layer->z0 = z0;
        layer->dx = dx;
        layer->dy = dy;
        layer->dz = dz;
        for (int axis = 0; axis < 3; ++axis) {
            layer->Families[axis] = Families[axis];
            // The settings of every family are kept for the dialog, but all are switched off so
            // that only this piece's plane is computed again.
            layer->Families[axis].on = 0;
        }
        // Computing the layer again gives this one slice.
        if (plane.kind >= kSliceX && plane.kind <= kSliceZ) {
            SliceFamily& family = layer->Families[plane.kind - 1];
            const double at = plane.kind == kSliceX ? plane.x : plane.kind == kSliceY ? plane.y : plane.z;
            family.on = 1;
            // Start equal to end gives one position, since the copied step is positive and the
            // next value lies past the end.
            family.start = at;
            family.end = at;
        } else {
            layer->CustomPlanes.push_back(plane);
        }
        // Copied, not moved: this layer goes on showing all its slices.
        layer->Meshes.push_back(Meshes[piece.slice]);
        ++layer->m_generation;

        // Looked up again for each piece, because earlier rounds have changed the scene.
        C3DLayer* existing = scene->FindLayer(piece.name);
        auto* same = dynamic_cast<C3DTangentPlane*>(existing);
        if (same && existing->LayerType == layer3d::kSlice) {
            // An existing slice layer is refilled in place and so keeps its own name, opacity and
            // display list; a layer of another type is removed and replaced.
            same->ReplaceContents(std::move(*layer));
            continue;
        }
        if (existing)
            scene->RemoveLayer(existing);
        // Taken before the move, as `layer` is null afterwards. Build follows AddLayer because it
        // compiles through m_scene.
        C3DTangentPlane* added = layer.get();
        scene->AddLayer(std::move(layer));
        added->Build();
    }
    return true;
}

// The display list is not taken over: this layer keeps its own and compiles it again, and `built`
// releases its list in its destructor.
void C3DTangentPlane::ReplaceContents(C3DTangentPlane&& built)
{
    VoxelPath = std::move(built.VoxelPath);
    RenderMethod = built.RenderMethod;
    ColorPath = std::move(built.ColorPath);
    ClassColors = std::move(built.ClassColors);
    ClassBreaks = std::move(built.ClassBreaks);
    x0 = built.x0;
    y0 = built.y0;
    z0 = built.z0;
    dx = built.dx;
    dy = built.dy;
    dz = built.dz;
    Extent = built.Extent;
    for (int axis = 0; axis < 3; ++axis)
        Families[axis] = built.Families[axis];
    CustomPlanes = std::move(built.CustomPlanes);
    Slices = std::move(built.Slices);
    Meshes = std::move(built.Meshes);
    built.Slices.clear();
    built.Meshes.clear();
    ++m_generation;
    Build();
}

bool C3DTangentPlane::Build()
{
    // Without a scene or GL the list is compiled at the first draw.
    return CompileInSceneContext(m_scene, [this] { return Compile(); });
}

bool C3DTangentPlane::Compile()
{
    if (!QOpenGLContext::currentContext())
        return false;
    // Opacity is baked into the vertex colours, so the value used is kept for Draw to compare.
    m_builtOpacity = Opacity;
    // The list number is created once and reused; glNewList replaces the old content.
    if (!m_list)
        m_list = glGenLists(1);
    if (!m_list)
        return false;
    glNewList(m_list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const SliceMesh& mesh : Meshes) {
        glNormal3d(mesh.normal[0], mesh.normal[1], mesh.normal[2]);
        // Guards against uneven arrays and broken triangles: 8 vertices with 7 colours give n = 7,
        // of which 6 are drawn.
        const std::size_t n = std::min(mesh.vertices.size(), mesh.colors.size());
        for (std::size_t v = 0; v < n - n % 3; ++v) {
            const std::uint32_t c = mesh.colors[v];
            // Red is in the lowest byte: 0x000080FF gives red 1, green 0.502 and blue 0. The top
            // byte is ignored, as alpha comes from the layer.
            glColor4f(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f,
                      Opacity);
            const SliceVertex& p = mesh.vertices[v];
            glVertex3f(float(p.x), float(p.y), float(p.z));
        }
    }
    glEnd();
    glEndList();
    // Set only after the list is complete, so an earlier return leaves it marked as out of date.
    m_compiledGeneration = m_generation;
    ++m_compiles;
    return true;
}

void C3DTangentPlane::Draw(const D3Point& origin)
{
    if (!QOpenGLContext::currentContext())
        return;
    if (!m_list || m_compiledGeneration != m_generation || m_builtOpacity != Opacity)
        if (!Compile())
            return;
    glPushMatrix();
    // Saves the enable flags and the depth mask changed below, so that later layers find them
    // unchanged.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    // With lighting on, the colours in the list take effect only through colour material.
    glEnable(GL_COLOR_MATERIAL);
    // The index-space normals are scaled with the cells below.
    glEnable(GL_NORMALIZE);
    // Turns index units into world units relative to `origin`, so moving the origin needs no new
    // list.
    MultLatticeMatrix(*this, origin, x0, y0, z0, dx, dy, dz);
    glCallList(m_list);
    glPopAttrib();
    glPopMatrix();
}

// Writing and reading must keep the same field order. Reading goes into local variables first, so
// a record refused halfway leaves this class's own fields as they were.
bool C3DTangentPlane::Serialize(CArchive& ar)
{
    if (!C3DLayer::Serialize(ar))
        return false;
    if (ar.IsStoring()) {
        ar << SliceLayerTag();
        // The two paths are made relative to different bases; the reading side below must pass the
        // same second arguments to get them back.
        ar << ProcessTools::GetRelativePathForProj(VoxelPath, QString()) << RenderMethod
           << ProcessTools::GetRelativePathForProj(ColorPath, ProcessTools::m_strExePATH);
        ar << x0 << y0 << z0 << dx << dy << dz;
        for (const SliceFamily& f : Families)
            WriteSliceFamily(ar, f);
        ar << std::int32_t(CustomPlanes.size());
        for (const SlicePlane& p : CustomPlanes)
            ar << p.kind << p.x << p.y << p.z << p.strike << p.dip;
        ar << std::int32_t(Meshes.size());
        for (const SliceMesh& mesh : Meshes) {
            ar << mesh.normal[0] << mesh.normal[1] << mesh.normal[2];
            // The colour count goes before the vertex count; reading relies on this to compare the
            // two before it takes the vertices.
            ar << std::int32_t(mesh.colors.size());
            for (std::uint32_t c : mesh.colors)
                ar << c;
            ar << std::int32_t(mesh.vertices.size());
            for (const SliceVertex& v : mesh.vertices)
                ar << v.x << v.y << v.z << v.value;
        }
        return true;
    }

    const int version = Read3DRecordTag(ar, QStringLiteral("3DTangentPlane"), kSliceLayerVersion);
    QString voxelPath, colorPath;
    std::int32_t method = 0;
    ar >> voxelPath >> method >> colorPath;
    double gx = 0, gy = 0, gz = 0, sx = 0, sy = 0, sz = 0;
    ar >> gx >> gy >> gz >> sx >> sy >> sz;
    SliceFamily families[3];
    for (SliceFamily& f : families)
        f = ReadSliceFamily(ar);
    std::vector<SlicePlane> custom;
    std::vector<SliceMesh> meshes;
    if (version >= kSliceLayerVersion) {
        // The last argument is the stored size of one plane: a 4-byte kind and five 8-byte
        // numbers, 44 bytes.
        const std::int32_t planeCount = ar.ReadCount(kSliceMaxCount, 4 + 5 * 8);
        custom.resize(std::size_t(planeCount));
        for (SlicePlane& p : custom)
            ar >> p.kind >> p.x >> p.y >> p.z >> p.strike >> p.dip;
        // Here it is the least a mesh can take, a normal and two counts: 32 bytes for a mesh
        // without vertices.
        const std::int32_t meshCount = ar.ReadCount(kSliceMaxCount, 3 * 8 + 4 + 4);
        meshes.resize(std::size_t(meshCount));
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            SliceMesh& mesh = meshes[m];
            ar >> mesh.normal[0] >> mesh.normal[1] >> mesh.normal[2];
            const std::int32_t colours = ar.ReadCount(kSliceMaxCount, 4);
            mesh.colors.resize(std::size_t(colours));
            for (std::uint32_t& c : mesh.colors)
                ar >> c;
            const std::int32_t vertices = ar.ReadCount(kSliceMaxCount, 4 * 8);
            // Nine vertices with nine colours pass; nine with eight, or ten with ten, are refused.
            if (vertices != colours || vertices % 3 != 0)
                RefuseSliceRecord(Name,
                                  QStringLiteral("slice %1 holds %2 vertices and %3 colours, not whole triangles "
                                                 "with one colour each")
                                      .arg(m + 1)
                                      .arg(vertices)
                                      .arg(colours),
                                  QStringLiteral("切片 %1 有 %2 个顶点、%3 个颜色，不成完整三角形")
                                      .arg(m + 1)
                                      .arg(vertices)
                                      .arg(colours));
            mesh.vertices.resize(std::size_t(vertices));
            for (SliceVertex& v : mesh.vertices)
                ar >> v.x >> v.y >> v.z >> v.value;
        }
    } else {
        // Older slice data: skipped; the layer shows nothing until it is
        // computed again.
        for (const SliceFamily& f : families) {
            // Old records hold slice data only for families that were switched on, so a skipped
            // family must not move the read position.
            if (f.on != 1)
                continue;
            SkipSliceBytes(ar, 12, Name);
            const std::int32_t n = ar.ReadCount(kSliceMaxCount, 4);
            // Widened before multiplying: 600 million entries of 4 bytes would overflow a 32-bit
            // integer.
            SkipSliceBytes(ar, qint64(n) * 4, Name);
            const std::int32_t groups = ar.ReadCount(kSliceMaxCount, 4);
            for (std::int32_t g = 0; g < groups; ++g) {
                const std::int32_t m = ar.ReadCount(kSliceMaxCount, 12);
                SkipSliceBytes(ar, qint64(m) * 12, Name);
            }
        }
    }

    VoxelPath = ProcessTools::GetAbsolutePathForProj(voxelPath, QString());
    ColorPath = ProcessTools::GetAbsolutePathForProj(colorPath, ProcessTools::m_strExePATH);
    RenderMethod = method;
    x0 = gx;
    y0 = gy;
    z0 = gz;
    dx = sx;
    dy = sy;
    dz = sz;
    for (int axis = 0; axis < 3; ++axis)
        Families[axis] = families[axis];
    CustomPlanes = std::move(custom);
    // The descriptors are not in the record, and old ones would not match the new meshes.
    Slices.clear();
    Meshes = std::move(meshes);
    // Nothing is compiled here; the next Draw sees the new number and does it.
    ++m_generation;
    return true;
}

// Gives the factory a maker of empty slice layers, which Serialize then fills; the integer passed
// to the maker is not used.
void RegisterSlice3DLayer()
{
    Zr3DBase::RegisterLayerType(layer3d::kSlice, [](int) { return std::make_unique<C3DTangentPlane>(); });
}

} // namespace zr::scene3d::voxel
