// Part (a) of the map import benchmark: the vector-file reader over a
// shapefile of 10^5 polylines (10^6 vertices) and one of 10^5 polygons, both
// written with GDAL's own driver, over the bare walk in the same process that
// opens the same file, takes every feature and its geometry and copies its
// points into a vector (the floor no reader of these files can go below).
#include "bench/map_import_bench.h"
#include "bench/map_view_bench.h"

#include "map/model/CBaseGroup.h"
#include "map/model/import/VectorFileImport.h"
#include "platform/gdal/ZrGdal.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gdal.h>
#include <gdal_priv.h>
#include <ogr_core.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace importbench {

namespace {

using mapbench::Clock;
using mapbench::SecondsSince;

constexpr int kOgrFeatures = 100000;
constexpr int kOgrLineVertices = 10;   // 10^6 vertices in all
constexpr int kOgrRingVertices = 9;    // eight corners and the closing vertex
constexpr int kOgrRuns = 7;

// Rows of wavy polylines, and small octagons on a grid, over a 100 km square.
bool WriteOgrShapefile(const QString& path, bool polygons)
{
    zr::gdal::RegisterDrivers();
    zr::gdal::QuietErrors quiet;
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    if (!driver)
        return false;
    GDALDatasetUniquePtr ds(driver->Create(QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        return false;
    OGRLayer* layer = ds->CreateLayer("shapes", nullptr, polygons ? wkbPolygon : wkbLineString, nullptr);
    if (!layer)
        return false;
    OGRFieldDefn id("id", OFTInteger);
    if (layer->CreateField(&id) != OGRERR_NONE)
        return false;
    const double west = 500000.0, south = 3000000.0;
    for (int f = 0; f < kOgrFeatures; ++f) {
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetField(0, f);
        const double cx = west + 300.0 * (f % 316);
        const double cy = south + 300.0 * (f / 316);
        if (polygons) {
            auto ring = std::make_unique<OGRLinearRing>();
            for (int v = 0; v < kOgrRingVertices - 1; ++v) {
                const double a = v * (2.0 * M_PI / (kOgrRingVertices - 1));
                ring->addPoint(cx + 100.0 * std::cos(a), cy + 100.0 * std::sin(a));
            }
            ring->closeRings();
            auto polygon = std::make_unique<OGRPolygon>();
            polygon->addRingDirectly(ring.release());
            feature.SetGeometryDirectly(polygon.release());
        } else {
            auto line = std::make_unique<OGRLineString>();
            for (int v = 0; v < kOgrLineVertices; ++v)
                line->addPoint(cx + 30.0 * v, cy + 20.0 * std::sin(0.7 * v + f));
            feature.SetGeometryDirectly(line.release());
        }
        if (layer->CreateFeature(&feature) != OGRERR_NONE)
            return false;
    }
    return true;
}

// The floor: the same OGR walk, copying each feature's points into a vector.
// Returns the number of points copied (so nothing is optimised away), -1 on failure.
long long OgrWalk(const QString& path)
{
    GDALDatasetUniquePtr ds(GDALDataset::Open(QFile::encodeName(path).constData(), 0));
    if (!ds || ds->GetLayerCount() != 1)
        return -1;
    OGRLayer* layer = ds->GetLayer(0);
    std::vector<double> xy;
    long long points = 0;
    while (OGRFeature* feature = layer->GetNextFeature()) {
        if (const OGRGeometry* g = feature->GetGeometryRef()) {
            const OGRSimpleCurve* curve = nullptr;
            const OGRwkbGeometryType type = OGR_GT_Flatten(g->getGeometryType());
            if (type == wkbLineString)
                curve = g->toLineString();
            else if (type == wkbPolygon)
                curve = g->toPolygon()->getExteriorRing();
            if (curve) {
                const int n = curve->getNumPoints();
                xy.resize(2 * static_cast<size_t>(n));
                curve->getPoints(xy.data(), 2 * sizeof(double), xy.data() + 1, 2 * sizeof(double));
                points += n;
            }
        }
        OGRFeature::DestroyFeature(feature);
    }
    return points;
}

} // namespace

double OgrVsWalk(const QString& folder)
{
    const QString lines = QDir(folder).filePath(QStringLiteral("ogr_lines.shp"));
    const QString areas = QDir(folder).filePath(QStringLiteral("ogr_areas.shp"));
    if (!WriteOgrShapefile(lines, false) || !WriteOgrShapefile(areas, true)) {
        std::fprintf(stderr, "(a) cannot write the shapefiles in %s\n", qPrintable(folder));
        return -1.0;
    }
    const QString files[2] = {lines, areas};
    double oursBest[2] = {1e300, 1e300};
    double floorBest[2] = {1e300, 1e300};
    for (int run = 0; run < kOgrRuns; ++run) {
        for (int f = 0; f < 2; ++f) {
            auto t0 = Clock::now();
            const long long walked = OgrWalk(files[f]);
            floorBest[f] = std::min(floorBest[f], SecondsSince(t0));
            t0 = Clock::now();
            std::unique_ptr<zr::model::CBaseGroup> layer = zr::mapimport::ImportVectorFile(files[f]);
            oursBest[f] = std::min(oursBest[f], SecondsSince(t0));
            const int made = !layer ? 0 : (f == 0 ? layer->GetCurveCount() : layer->GetPolygonCount());
            const long long expectedPoints =
                static_cast<long long>(kOgrFeatures) * (f == 0 ? kOgrLineVertices : kOgrRingVertices);
            if (made != kOgrFeatures || walked != expectedPoints) {
                std::fprintf(stderr, "(a) %s: %d features read, %lld points walked\n", qPrintable(files[f]), made,
                             walked);
                return -1.0;
            }
        }
    }
    std::fprintf(stderr, "(a) polylines: ours %.3f s, walk %.3f s; polygons: ours %.3f s, walk %.3f s\n", oursBest[0],
                 floorBest[0], oursBest[1], floorBest[1]);
    return (oursBest[0] + oursBest[1]) / (floorBest[0] + floorBest[1]);
}

} // namespace importbench
