/*
 * Provides what 3-D layers have in common: names and tree groups looked up by type code, the base
 * record in the map file, the mapping from data height to displayed height, and the life of an
 * optional shader program. Both shader sources must be set before InitShaders is called with a
 * context current; the program then stays until DeleteShaders or the destructor. Serialize runs
 * both ways, the archive's direction deciding, so its two halves must keep one field order.
 */
#include "scene3d/core/C3DLayer.h"

#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>

#include <cstdint>

namespace zr::scene3d {

namespace {

// Major, minor and patch as two decimal digits each: 1.1.0 becomes 1 * 10000 + 1 * 100 + 0.
constexpr int kLayerRecordVersion = 10100; // "3DLayer_1.1.0"

struct KindNames {
    const char* english;
    const char* chinese;
};

// Indexed by type code.
constexpr KindNames kKindNames[] = {
    {"surface", "曲面"},
    {"symbol plot", "符号"},
    {"contour", "等值线"},
    {"voxel", "体素"},
    {"isosurface", "等值面"},
    {"slice", "切片"},
    {"threshold", "阈值体"},
    {"chair clipping", "剖切体"},
    {"line path", "测线"},
    {"surface legend", "曲面图例"},
    {"voxel legend", "体素图例"},
    {"image", "图像"},
    {"thick slice", "厚切片"},
    {"drill trace", "钻孔轨迹"},
    {"lithology", "岩性"},
    {"assay", "化验"},
    {"vector body", "矢量体"},
    {"vector plane", "矢量面"},
    {"line slice", "沿线切片"},
    {"XYZ label", "XYZ标注"},
    {"north arrow", "指北针"},
    {"stratigraphic surface", "地层界面"},
};
// Stops the build when a code is added without a row. It checks the count only: two swapped rows
// would still pass, so the rows must follow the order of the codes.
static_assert(sizeof(kKindNames) / sizeof(kKindNames[0]) == layer3d::kLastCode + 1);

// Guards the table lookup, since a type code may be any integer, for instance one read from a
// record.
bool IsKnownCode(int code)
{
    return code >= layer3d::kFirstCode && code <= layer3d::kLastCode;
}

} // namespace

QString Layer3DGroupName(int code)
{
    switch (code) {
    case layer3d::kSurface:
    case layer3d::kContour:
    case layer3d::kSurfaceLegend:
    case layer3d::kImage:
        return QStringLiteral("3D Surface");
    case layer3d::kSymbolPlots:
    case layer3d::kLinePath:
    case layer3d::kXYZLabel:
        return QStringLiteral("3D Symbol");
    case layer3d::kDrillTrace:
    case layer3d::kLithology:
    case layer3d::kAssay:
        return QStringLiteral("3D Drillhole");
    case layer3d::kVectorBody:
    case layer3d::kVectorPlane:
        return QStringLiteral("3D Vector");
    // Known codes without a case above are filed under voxels, including the slices, the voxel
    // legend and the north arrow. A new code lands here too unless it gets its own case; 22 gives
    // an empty name.
    default:
        return IsKnownCode(code) ? QStringLiteral("3D Voxel") : QString();
    }
}

QString Layer3DKindName(int code)
{
    if (!IsKnownCode(code))
        return zr::IsEnglish() ? QStringLiteral("unknown") : QStringLiteral("未知");
    const KindNames& names = kKindNames[code];
    return zr::IsEnglish() ? QString::fromUtf8(names.english) : QString::fromUtf8(names.chinese);
}

bool Layer3DIsOverlay(int code)
{
    return code == layer3d::kSurfaceLegend || code == layer3d::kVoxelLegend || code == layer3d::kNorthArrow;
}

C3DLayer::C3DLayer(int layerType) : LayerType(layerType) {}

C3DLayer::~C3DLayer()
{
    if (!m_program)
        return;
    // The program lives in the share group: any context of the group may
    // delete it. Without one, Qt frees it when a context of the group is
    // next current or the group goes.
    Gl3DContextScope scope = m_scene ? m_scene->MakeCurrent() : Gl3DContextScope(nullptr);
    // Done here and not left to the member's own destructor, which would run only after the
    // context scope above has ended.
    DeleteShaders();
}

bool C3DLayer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << QStringLiteral("3DLayer_1.1.0") << Name << static_cast<std::int32_t>(LayerType) << Opacity
           << static_cast<std::int32_t>(Visible);
        Extent.Write(ar);
        ar << zShift << zBase << zScale << RangeMin << RangeMax;
        return true;
    }
    // The version found in the tag decides below which fields the record holds.
    const int version = Read3DRecordTag(ar, QStringLiteral("3DLayer"), kLayerRecordVersion);
    std::int32_t type = 0, visible = 0;
    ar >> Name >> type >> Opacity >> visible;
    LayerType = type;
    Visible = visible;
    Extent.Read(ar);
    // A 1.0.0 record ends after the extent. Reading on would eat into the data that follows, so
    // these five fields keep their present values.
    if (version >= 10100)
        ar >> zShift >> zBase >> zScale >> RangeMin >> RangeMax;
    return true;
}

bool C3DLayer::Build()
{
    return true;
}

void C3DLayer::Draw(const D3Point&) {}

D3DBox C3DLayer::GetExtent() const
{
    return Extent;
}

double C3DLayer::MapZ(double z) const
{
    // With zBase 100, zShift 20 and zScale 2, a height of 150 gives (150 - 100 + 20) * 2 = 140.
    // The defaults return z unchanged.
    return (z - static_cast<double>(zBase) + static_cast<double>(zShift)) * static_cast<double>(zScale);
}

D3DBox C3DLayer::MappedExtent() const
{
    // Works on a copy: Extent stays in data heights, so repeated calls do not apply the scale
    // twice.
    D3DBox box = Extent;
    box.maxZ = MapZ(Extent.maxZ);
    box.minZ = MapZ(Extent.minZ);
    return box;
}

int C3DLayer::Rebuild()
{
    Build();
    return 1;
}

bool C3DLayer::InitShaders()
{
    if (m_program)
        return true;
    if (!QOpenGLContext::currentContext() || !VertexSource || !FragmentSource)
        return false;
    // Held in a local until the link succeeds, so each failure return discards it and m_program
    // stays null.
    auto program = std::make_unique<QOpenGLShaderProgram>();
    const bool vertexOk = program->addShaderFromSourceCode(QOpenGLShader::Vertex, VertexSource);
    qDebug().noquote() << "3-D layer" << Name << "vertex shader:" << (vertexOk ? "compiled" : "failed")
                       << program->log();
    const bool fragmentOk = program->addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentSource);
    qDebug().noquote() << "3-D layer" << Name << "fragment shader:" << (fragmentOk ? "compiled" : "failed")
                       << program->log();
    // Checked only after both compilations, so that one call logs the errors of both shaders.
    if (!vertexOk || !fragmentOk)
        return false;
    if (!program->link()) {
        // Dropped rather than kept: a program that did not link would make
        // every later call report success and draw nothing.
        qDebug().noquote() << "3-D layer" << Name << "program did not link:" << program->log();
        return false;
    }
    // Leaves no shader program bound, so that later fixed-function drawing is not affected by the
    // build.
    program->release();
    m_program = std::move(program);
    return true;
}

void C3DLayer::DeleteShaders()
{
    m_program.reset();
}

} // namespace zr::scene3d
