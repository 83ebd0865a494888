/*
 * Draws a made-up geological map as a picture and ties it to the terrain, so that it can be draped
 * over the 3-D scene. WriteSampleGeologyMap saves the picture, then lays a regular grid of control
 * points over it, each pairing a picture position with a ground position and a height read from
 * the terrain. AddSampleGeologyMap needs both files on disk first, because it builds the image
 * layer from their paths. The terrain is only read, and a failure in either step returns false
 * with the error text set.
 */
#include "tools/ZrSampleGeologyMap.h"

#include "platform/text/ZrText.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLoadImage.h"
#include "scene3d/layers/C3DSurface.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace zr {

namespace {

// Both sizes divide evenly by the grid's 64 by 40 intervals, which puts a control point every 10
// pixels. The width is also a multiple of the 8-pixel step in FoldedBand, so the bands end exactly
// at the right edge.
constexpr int kWidth = 640, kHeight = 400;
// Points close enough that the flat triangles between them follow the
// terrain's hills to well within the lift (a sag below half a metre).
constexpr int kPointColumns = 65, kPointRows = 41;

// The part of the terrain the map covers, as fractions of its extent.
constexpr double kWest = 0.08, kEast = 0.72, kSouth = 0.1, kNorth = 0.9;

// The terrain's height at a map point, bilinear between its nodes (row 0
// the southernmost); nodes without a value count as the lowest node.
double TerrainHeight(const scene3d::C3DSurface& t, double x, double y)
{
    // Positions outside the terrain are clamped to its border and take the height there.
    const double fc = std::clamp((x - t.XOrigin) / t.CellWidth, 0.0, double(t.Columns - 1));
    const double fr = std::clamp((y - t.YOrigin) / t.CellHeight, 0.0, double(t.Rows - 1));
    // Stopping at the last cell but one keeps c0 + 1 and r0 + 1 inside the grid. With 5 columns, a
    // point on the east edge has fc = 4, c0 = 3 and u = 1, so column 4 alone counts. This needs at
    // least two rows and two columns, which WriteSampleGeologyMap checks.
    const int c0 = std::min(int(fc), t.Columns - 2), r0 = std::min(int(fr), t.Rows - 2);
    const double u = fc - c0, v = fr - r0;
    const auto at = [&](int r, int c) {
        const double z = t.Elevations[size_t(r) * size_t(t.Columns) + size_t(c)];
        // The null marker is replaced before the blend; otherwise it would be averaged in as if it
        // were a height.
        return z == scene3d::kSurfaceNull ? t.Extent.minZ : z;
    };
    return (1 - v) * ((1 - u) * at(r0, c0) + u * at(r0, c0 + 1)) + v * ((1 - u) * at(r0 + 1, c0) + u * at(r0 + 1, c0 + 1));
}

// A folded boundary across the map: y = base + amplitude sin(...) in pixels.
QPolygonF FoldedBand(double top, double bottom, double phase)
{
    QPolygonF band;
    for (int x = 0; x <= kWidth; x += 8)
        band << QPointF(x, top + 28 * std::sin(x / 95.0 + phase));
    // The lower edge runs back from right to left, so that the outline closes without crossing
    // itself.
    for (int x = kWidth; x >= 0; x -= 8)
        band << QPointF(x, bottom + 28 * std::sin(x / 95.0 + phase));
    return band;
}

QImage DrawGeologyMap()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    // The cover is what stays visible above the first band and below the last one.
    image.fill(QColor(0xF6, 0xE8, 0xA6)); // Quaternary cover
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    struct Unit {
        double top, bottom;
        QColor colour;
    } units[] = {
        {40, 120, QColor(0xE8, 0x9A, 0x4C)},  // sandstone
        {120, 190, QColor(0x9C, 0xB8, 0x8C)}, // shale
        {190, 270, QColor(0x6F, 0x9C, 0xD6)}, // limestone
        {270, 330, QColor(0xB7, 0x8F, 0xC8)}, // schist
    };
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
    for (const Unit& u : units) {
        p.setBrush(u.colour);
        // One phase for all units makes neighbours share a boundary: the sandstone's bottom and
        // the shale's top are the same curve around 120.
        p.drawPolygon(FoldedBand(u.top, u.bottom, 0.6));
    }
    // The granite under the terrain's eastern peak, and a dyke from it.
    p.setBrush(QColor(0xE0, 0x5A, 0x6A));
    p.drawEllipse(QPointF(kWidth * 0.82, kHeight * 0.55), 70, 95);
    p.setPen(QPen(QColor(0x8B, 0x1A, 0x1A), 5));
    // Starts at (460.8, 200), just inside the granite's outline, so the two join.
    p.drawLine(QPointF(kWidth * 0.72, kHeight * 0.5), QPointF(kWidth * 0.35, kHeight * 0.12));
    // A fault offsetting the units.
    p.setPen(QPen(Qt::black, 3, Qt::DashLine));
    p.drawLine(QPointF(kWidth * 0.28, kHeight), QPointF(kWidth * 0.5, 0));
    // Neat line, title and legend.
    p.setPen(QPen(Qt::black, 2));
    // Without this the frame would be filled with the granite's colour and cover the map.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, kWidth - 2, kHeight - 2));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(10, 6, 300, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Geological Map"));
    font.setPixelSize(11);
    font.setBold(false);
    p.setFont(font);
    // These colours repeat the fills used above and must be changed along with them. The count of
    // 6 also sits in the box height and in the loop.
    const std::pair<QColor, const char*> legend[] = {
        {QColor(0xF6, 0xE8, 0xA6), "Quaternary"}, {QColor(0xE8, 0x9A, 0x4C), "Sandstone"},
        {QColor(0x9C, 0xB8, 0x8C), "Shale"},      {QColor(0x6F, 0x9C, 0xD6), "Limestone"},
        {QColor(0xB7, 0x8F, 0xC8), "Schist"},     {QColor(0xE0, 0x5A, 0x6A), "Granite"}};
    // The box spans 288 to 392 from the top; its swatches start at 294 and follow every 16 pixels.
    const QRectF box(8, kHeight - 8 - 6 * 16 - 8, 100, 6 * 16 + 8);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(box);
    for (int i = 0; i < 6; ++i) {
        const double y = box.top() + 6 + i * 16;
        p.setBrush(legend[i].first);
        p.drawRect(QRectF(box.left() + 6, y, 18, 11));
        p.drawText(QRectF(box.left() + 30, y - 2, 70, 15), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(legend[i].second));
    }
    // Releases the image before it is returned, so that no painter is still active on it.
    p.end();
    return image;
}

} // namespace

bool WriteSampleGeologyMap(const QString& folder, const scene3d::C3DSurface& terrain, QString& error)
{
    // TerrainHeight reads the next row and column and indexes the heights by rows times columns,
    // without checks of its own.
    if (terrain.Rows < 2 || terrain.Columns < 2
        || terrain.Elevations.size() != size_t(terrain.Rows) * size_t(terrain.Columns)) {
        error = QStringLiteral("the terrain has no heights for the geological map");
        return false;
    }
    // The name is appended as it is, so the folder must end with a separator.
    const QString picture = folder + QStringLiteral("GeologyMap.png");
    if (!DrawGeologyMap().save(picture, "PNG")) {
        error = QStringLiteral("Cannot write %1").arg(picture);
        return false;
    }
    // Extents are measured between nodes, hence one cell fewer than there are columns or rows.
    const double width = (terrain.Columns - 1) * terrain.CellWidth;
    const double height = (terrain.Rows - 1) * terrain.CellHeight;
    const double west = terrain.XOrigin + kWest * width, east = terrain.XOrigin + kEast * width;
    const double south = terrain.YOrigin + kSouth * height, north = terrain.YOrigin + kNorth * height;
    // A little above the ground, so that the picture is not mixed with the
    // terrain's own colours between the points.
    const double lift = std::max(3.0, 0.01 * (terrain.Extent.maxZ - terrain.Extent.minZ));

    QByteArray text = "\"GeologyMap.png\"\r\n";
    int id = 1;
    for (int j = 0; j < kPointRows; ++j)
        for (int i = 0; i < kPointColumns; ++i) {
            // Runs from 0 to 640 inclusive, so the outermost points lie on the picture's edges,
            // not on the centres of its last pixels.
            const double column = double(kWidth) * i / (kPointColumns - 1);
            const double row = double(kHeight) * j / (kPointRows - 1);
            const double x = west + (east - west) * column / kWidth;
            // Picture rows count downwards, so row 0 is the north edge.
            const double y = north - (north - south) * row / kHeight;
            // With 200 m of relief the lift is the minimum of 3; with 500 m it is 5.
            const double z = TerrainHeight(terrain, x, y) + lift;
            const bool left = i == 0, right = i == kPointColumns - 1, top = j == 0, bottom = j == kPointRows - 1;
            // The number advances only when it is used, so the named corners leave no gaps: the
            // top row holds GCP1 to GCP63, the second starts at GCP64, and the last is GCP2661.
            QByteArray key = QByteArray("GCP") + QByteArray::number(id);
            if (top && left)
                key = "GCPLT";
            else if (top && right)
                key = "GCPRT";
            else if (bottom && right)
                key = "GCPRB";
            else if (bottom && left)
                key = "GCPLB";
            else
                ++id;
            text += key + Format("=%.2f,%.2f,%.2f,%.2f,%.2f\r\n", column, row, x, y, z).toLatin1();
        }
    const QString gcp = folder + QStringLiteral("GeologyMap.gcp");
    QSaveFile file(gcp);
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier
    // registration file as it was. The new picture is already saved by then.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(gcp, file.errorString());
        return false;
    }
    return true;
}

bool AddSampleGeologyMap(const QString& folder, const scene3d::C3DSurface& terrain, scene3d::Zr3DBase& scene,
                         QString& error)
{
    if (!WriteSampleGeologyMap(folder, terrain, error))
        return false;
    auto layer = std::make_unique<scene3d::C3DLoadImage>();
    layer->SetName(QStringLiteral("Image_GeologyMap"));
    layer->ImagePath = folder + QStringLiteral("GeologyMap.png");
    layer->GcpPath = folder + QStringLiteral("GeologyMap.gcp");
    if (!layer->BuildFromGCP()) {
        error = layer->LastError();
        return false;
    }
    // The control heights were taken from this terrain, so the layer needs the same vertical base
    // and scale to stay just above it.
    layer->zBase = terrain.zBase;
    layer->zScale = terrain.zScale;
    scene.AddLayer(std::move(layer));
    return true;
}

} // namespace zr
