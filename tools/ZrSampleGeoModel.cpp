#include "tools/ZrSampleGeoModel.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "libs/linedb/ZrDataBase.h"
#include "libs/strata/GeoModelFile.h"
#include "libs/strata/kernel/GeoModelOutputs.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "scene3d/layers/C3DStrataSurface.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tools/ZrSampleVoxel.h"

namespace zr {

namespace sample_geomodel {

using strata::GMPoint5d;
using strata::Point3d;
using namespace scene3d::drillholes;

constexpr double kPi = 3.141592653589793;
// The holes were laid out 6 across the body and 5 along it, column by
// column: hole i is in row i % 5. Rows 1 and 3 are the fences the sections
// follow.
constexpr int kHoleRows = 5;
constexpr int kFenceRows[2] = {1, 3};

struct SampleRock {
    const char* code;
    const char* name;
    const char* series;
    std::uint32_t colour; // COLORREF
};
// Youngest first: the altered andesite body intruded into the sediments,
// the sandstone over the shale, the granite basement. The gravel under the
// collars, a few metres thick, is thinner than a cell of the model: its base
// is not modelled and the sandstone comes up to the ground.
constexpr SampleRock kRocks[] = {
    {"AND", "Altered andesite", "Intrusion", 0x3F3FD0},
    {"SST", "Sandstone", "Sediments", 0x66C8F5},
    {"SHL", "Shale", "Sediments", 0x8C8C8C},
    {"GRN", "Granite", "Basement", 0x9AA6E8},
};

int RockIndex(const QString& code)
{
    for (int i = 0; i < int(std::size(kRocks)); ++i)
        if (code.compare(QLatin1String(kRocks[i].code), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pole of the body's surface at p, pointing into the body (the younger
// rock), as a dip direction and dip; overturned where it points down.
GMPoint5d BodyDip(const Point3d& p)
{
    const double kz = -SampleVoxelBody::kDepth;
    double nx = -(p.x - SampleVoxelBody::kEast) / (SampleVoxelBody::kHalfEast * SampleVoxelBody::kHalfEast);
    double ny = -(p.y - SampleVoxelBody::kNorth) / (SampleVoxelBody::kHalfNorth * SampleVoxelBody::kHalfNorth);
    double nz = -(p.z - kz) / (SampleVoxelBody::kHalfHeight * SampleVoxelBody::kHalfHeight);
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len, ny /= len, nz /= len;
    GMPoint5d o{p.x, p.y, p.z, 0, 0, 0};
    if (nz < 0) { // the pole points down: an overturned reading of the plane
        o.flag = 1;
        nx = -nx, ny = -ny, nz = -nz;
    }
    o.dip = std::acos(std::clamp(nz, -1.0, 1.0)) * 180.0 / kPi;
    o.dipDirection = std::fmod(std::atan2(nx, ny) * 180.0 / kPi + 360.0, 360.0);
    return o;
}

struct Contact {
    int hole = 0;
    int rock = 0; // the stratum whose base this is (the rock above)
    Point3d at;
};

} // namespace sample_geomodel

bool WriteSampleGeoModel(const QString& folder, QString& error)
{
    using namespace sample_geomodel;
    ZrDataBase collarDb, surveyDb, lithDb;
    if (!collarDb.ReadFile(folder + QStringLiteral("collars.zdb")) ||
        !surveyDb.ReadFile(folder + QStringLiteral("surveys.zdb")) ||
        !lithDb.ReadFile(folder + QStringLiteral("lithology.zdb"))) {
        error = QStringLiteral("cannot read the sample drill-hole tables in %1").arg(folder);
        return false;
    }
    std::vector<DrillHoleTrace> traces;
    const DrillTableResult made = ComputeDrillHoleTraces(&collarDb, &surveyDb, DrillHoleChannels::InTableOrder(), traces);
    if (!made.ok || traces.empty()) {
        error = made.ok ? QStringLiteral("the sample holes made no trace") : made.message;
        return false;
    }
    const DrillIntervalRows logs = ReadDrillIntervals(&lithDb, 0, 1, 2, {}, 3);
    if (!logs.error.isEmpty()) {
        error = logs.error;
        return false;
    }

    // Contacts: where the logged rock changes down a hole, the base of the
    // rock above.
    const DrillHoleTraceIndex index(traces);
    std::vector<Contact> contacts;
    for (std::size_t r = 1; r < logs.rows.size(); ++r) {
        const DrillIntervalRow& above = logs.rows[r - 1];
        const DrillIntervalRow& below = logs.rows[r];
        if (above.id != below.id)
            continue;
        const int upper = RockIndex(logs.extraTexts[r - 1]);
        const int lower = RockIndex(logs.extraTexts[r]);
        const int hole = index.Find(below.id);
        if (upper < 0 || lower < 0 || upper == lower || hole < 0)
            continue;
        const TracePoint p = PointAtDepth(traces[std::size_t(hole)], below.from);
        // Leaving the body, the contact is the base of the body's host only
        // where the host is younger than the body's rock; the body's surface
        // is the base of the andesite either way.
        const int base = (kRocks[upper].code == QLatin1String("AND") || kRocks[lower].code == QLatin1String("AND"))
                             ? RockIndex(QStringLiteral("AND"))
                             : upper;
        contacts.push_back({hole, base, {p.x, p.y, p.z}});
    }

    // The box: every trace with a margin, down below the holes, up over the
    // terrain.
    strata::Box3D box{std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), -300.0, 0.0};
    for (const DrillHoleTrace& t : traces)
        for (const TracePoint& p : t.Points) {
            box.minX = std::min(box.minX, p.x), box.maxX = std::max(box.maxX, p.x);
            box.minY = std::min(box.minY, p.y), box.maxY = std::max(box.maxY, p.y);
            box.maxZ = std::max(box.maxZ, p.z);
        }
    box.minX = std::floor((box.minX - 150.0) / 10.0) * 10.0;
    box.maxX = std::ceil((box.maxX + 150.0) / 10.0) * 10.0;
    box.minY = std::floor((box.minY - 150.0) / 10.0) * 10.0;
    box.maxY = std::ceil((box.maxY + 150.0) / 10.0) * 10.0;
    box.maxZ = std::ceil((box.maxZ + 40.0) / 10.0) * 10.0;

    const QString modelPath = folder + QStringLiteral("Sample.zrGModel");
    strata::ZrGeoModelBase model;
    model.Set3DBox(box);
    model.SetGeoModelIni(modelPath);
    model.SetSurfaceGrdPath(folder + QStringLiteral("SampleDEM.grd"));
    model.AddDefaultSurfacePlan();
    for (const SampleRock& rock : kRocks) {
        const QString series = QString::fromLatin1(rock.series);
        if (model.Series().empty() || model.Series().back().name != series)
            model.Series().push_back({series, false});
        model.Strata().push_back({strata::kStrataKindStratum, QString::fromLatin1(rock.name), series, false, rock.colour});
    }

    // Sections along the two fences, from one side of the box to the other
    // through the first and last collar of the fence.
    strata::C2DGMLayer* plan = model.Get2DLayerByID(model.Get2DPlanActive());
    strata::C2DGMLayer* sections[2] = {nullptr, nullptr};
    for (int f = 0; f < 2; ++f) {
        std::vector<QPointF> collars;
        for (std::size_t i = std::size_t(kFenceRows[f]); i < traces.size(); i += kHoleRows)
            collars.push_back({traces[i].Points.front().x, traces[i].Points.front().y});
        if (collars.size() < 2) {
            error = QStringLiteral("too few sample holes for a fence");
            return false;
        }
        const QPointF a = collars.front(), b = collars.back();
        const double ux = b.x() - a.x(), uy = b.y() - a.y();
        const double tMin = (box.minX + 20.0 - a.x()) / ux, tMax = (box.maxX - 20.0 - a.x()) / ux;
        sections[f] = model.AddSection(QStringLiteral("Section %1").arg(f + 1),
                                       {{a.x() + tMin * ux, a.y() + tMin * uy}, {a.x() + tMax * ux, a.y() + tMax * uy}});
    }
    if (!plan || !sections[0] || !sections[1]) {
        error = QStringLiteral("cannot make the sample model's plan and sections");
        return false;
    }
    auto layerOf = [&](int hole) -> strata::C2DGMLayer* {
        for (int f = 0; f < 2; ++f)
            if (hole % kHoleRows == kFenceRows[f])
                return sections[f];
        return plan;
    };
    // One feature line per hole and stratum base: a contact of a hole is a
    // point of the boundary where the hole crosses it.
    for (const Contact& c : contacts) {
        auto& data = layerOf(c.hole)->strataData[QString::fromLatin1(kRocks[c.rock].name)];
        data.featureLines.push_back({c.at});
    }
    // Dips from the oriented core: the bedding lies flat; on the body, every
    // third contact was measured.
    int bodyContacts = 0;
    for (const Contact& c : contacts) {
        auto& data = layerOf(c.hole)->strataData[QString::fromLatin1(kRocks[c.rock].name)];
        if (kRocks[c.rock].code == QLatin1String("AND")) {
            if (bodyContacts++ % 3 == 0)
                data.occurrences.push_back(BodyDip(c.at));
        } else if (data.occurrences.size() < 3) {
            data.occurrences.push_back({c.at.x, c.at.y, c.at.z, 0.0, 0.0, 0});
        }
    }
    // Each plan and section opens showing all of itself in a pane of the
    // model window's first size.
    for (int i = 0; i < model.Get2DLayerCount(); ++i)
        model.Get2DLayer(i)->FitToClient(QRect(0, 0, 420, 270));
    model.ComputeSettings().nx = 72;
    model.ComputeSettings().ny = 48;
    model.ComputeSettings().nz = 40;
    model.InputsChanged();
    if (!model.Compute(&error)) {
        if (error.isEmpty())
            error = QStringLiteral("the sample model was not computed");
        return false;
    }
    const QString base = folder + QStringLiteral("Sample_Geology");
    return strata::WriteGeoModelFile(modelPath, model, &error) &&
           strata::WriteLithologyBlock(model.Result(), base + QStringLiteral(".zrGmod"), &error) &&
           strata::WriteLithologyLegend(model.Result(), base + QStringLiteral(".lith"), &error) &&
           strata::WriteModelInterfaces(model.Result(), base + QStringLiteral(".zrface"), &error);
}

bool AddSampleGeoModelLayers(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                             QString& error)
{
    const QString base = folder + QStringLiteral("Sample_Geology");
    auto block = std::make_unique<scene3d::voxel::C3DVoxel>();
    block->SetName(QStringLiteral("Voxel_Sample_Geology"));
    block->FileKind = 1;
    block->VoxelPath = base + QStringLiteral(".zrGmod");
    block->RenderMethod = 0;
    block->ColorPath = base + QStringLiteral(".lith");
    block->Smoothing = 0;
    block->zBase = terrain.zBase;
    block->zScale = terrain.zScale;
    // Shown on request: it hides what lies inside it.
    block->Visible = 0;
    if (!block->LoadVoxel()) {
        error = block->LastError().isEmpty() ? QStringLiteral("cannot build the voxel of %1").arg(block->VoxelPath)
                                             : block->LastError();
        return false;
    }
    scene.AddLayer(std::move(block));
    auto faces = std::make_unique<scene3d::C3DStrataSurface>();
    faces->SetName(QStringLiteral("Sample_Geology"));
    if (faces->ReadFaceFile(base + QStringLiteral(".zrface")) != scene3d::FaceFileRead::Ok) {
        error = scene3d::DamagedFaceFileMessage(base + QStringLiteral(".zrface"));
        return false;
    }
    faces->zBase = terrain.zBase;
    faces->zScale = terrain.zScale;
    faces->CalcExtent();
    scene.AddLayer(std::move(faces));
    return true;
}

} // namespace zr
