/*
 * Holds the rules for placing a grid on a map: its extent, the paper template, file names and
 * folders, and the conversion of ranges between coordinate systems. The functions keep no state
 * and work on what they are passed, reading file headers or property files where needed. Failure
 * is reported by a false or null result or by giving the input back unchanged, so the caller
 * decides what to tell the user. The range conversion builds on ProjMethodOf to tell whether it
 * applies and on LonLatRangeToMap to do the work.
 */
#include "map/dialogs/open/ZrGridPlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include <sys/stat.h>

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"
#include "libs/raster/image/GridProperty.h"
#include "map/dialogs/MapDialogText.h"
#include "map/model/PaperTables.h"

namespace zr::gridplace {

using mapdlg::Tr;

namespace {
// What the array conversion writes into a point it could not convert.
constexpr double kNotConverted = ZR_GEO_NULL_VALUE;
} // namespace

// Measures whole cells from the lower left corner: with a corner at 100, a cell size of 10 and a
// width of 50, the box runs from 100 to 600.
D2DBox GridExtent(const CmImage& image)
{
    const CGrdData& g = image.GetGrdData();
    D2DBox box;
    box.xmin = g.GetXllCorner();
    box.xmax = box.xmin + g.GetXCellSize() * image.GetRealWidth();
    box.ymin = g.GetYllCorner();
    box.ymax = box.ymin + g.GetYCellSize() * image.GetRealHeight();
    return box;
}

// Returns the largest box with the extent's proportions that fits in the rectangle, anchored at
// its lower left corner. A square extent in a rectangle 10 wide and 20 high takes the first branch
// and gives 10 by 10.
D2DBox FitGridInRect(const D2DBox& rect, const D2DBox& extent)
{
    const double rw = rect.xmax - rect.xmin;
    const double rh = rect.ymax - rect.ymin;
    const double ew = extent.xmax - extent.xmin;
    const double eh = extent.ymax - extent.ymin;
    // Written as negated comparisons so that a NaN side is caught as well as a zero or negative
    // one; the divisions below need all four sides above zero.
    if (!(rw > 0) || !(rh > 0) || !(ew > 0) || !(eh > 0))
        return rect;
    D2DBox out = rect;
    if (rh / rw > eh / ew)
        out.ymax = rect.ymin + rw / ew * eh;
    else
        out.xmax = rect.xmin + rh / eh * ew;
    return out;
}

const model::ZrTemplate* PortraitA4Template(const model::PaperTemplateTable& table)
{
    if (const model::ZrTemplate* t = table.FindTemplate(QStringLiteral("Portrait A4")))
        return t;
    // A table that lacks the exact name can still hold the same paper under another one, so the
    // first unrotated A4 entry is taken.
    for (int i = 0; i < table.GetCount(); ++i) {
        const model::ZrTemplate* t = table.GetAt(i);
        if (t && t->Rotation == 0 && t->paperName.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
            return t;
    }
    return nullptr;
}

const model::ZrTemplate* GridWindowTemplate(const model::PaperTemplateTable& table)
{
    if (const model::ZrTemplate* t = PortraitA4Template(table))
        return t;
    constexpr int kFallbackIndex = 3;
    if (table.GetCount() > kFallbackIndex)
        return table.GetAt(kFallbackIndex);
    return table.GetCount() > 0 ? table.GetAt(0) : nullptr;
}

bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    struct stat sa {};
    struct stat sb {};
    // When both files exist, device and inode decide, so two spellings or links that lead to one
    // file count as the same. If either file is missing, only the names can be compared, without
    // regard to case.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString GridLayerName(const QString& gridPath)
{
    return CComUtil::GetFileNameNotExt(gridPath) + QStringLiteral("_GRD");
}

// Only a grid suffix is removed: "dem.grd" gives "dem.map", while "dem.asc" gives "dem.asc.map".
QString MapNameForGrid(const QString& gridName)
{
    QString base = gridName;
    if (base.endsWith(QLatin1String(".grd"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral(".map");
}

QString WithGridSuffix(const QString& name)
{
    return name.endsWith(QLatin1String(".grd"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".grd");
}

QString WithTemplateSuffix(const QString& name)
{
    return name.endsWith(QLatin1String(".tbl"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".tbl");
}

// The inverse of FolderFromSettings for folders inside the project: with the project "/p/a/", the
// folder "/p/a/grids/" is stored as "grids/". The project folder itself is stored as empty text,
// which FolderFromSettings returns as empty, so its caller must supply the default.
QString FolderForSettings(const QString& folder, const QString& projectDir)
{
    if (projectDir.isEmpty() || !folder.startsWith(projectDir))
        return folder;
    return folder.mid(projectDir.size());
}

QString FolderFromSettings(const QString& stored, const QString& projectDir)
{
    if (stored.isEmpty() || QDir::isAbsolutePath(stored))
        return stored;
    return projectDir + stored;
}

bool ReadGridExtent(const QString& gridPath, D2DBox& extent, QString& message)
{
    message.clear();
    const GridFileType kind = SniffGridFileType(gridPath);
    if (kind == GridFileUnknown) {
        message = QFileInfo(gridPath).isReadable() ? Tr("Unsupported Format!", "不支持的格式！")
                                                   : Tr("Failed to open the grid!", "打开网格失败！");
        return false;
    }
    GridFileHeader header;
    if (!ReadGridFileHeader(gridPath, header).Ok())
        return false;
    // Finite origins and cell sizes can still overflow when multiplied by the counts, so the upper
    // ends are tested again on return. The extent may be written by then; use it only when the
    // result is true.
    if (header.columns <= 0 || header.rows <= 0 || !std::isfinite(header.originX) ||
        !std::isfinite(header.originY) || !std::isfinite(header.cellWidth) || !std::isfinite(header.cellHeight))
        return false;
    extent.xmin = header.originX;
    extent.xmax = header.originX + header.columns * header.cellWidth;
    extent.ymin = header.originY;
    extent.ymax = header.originY + header.rows * header.cellHeight;
    return std::isfinite(extent.xmax) && std::isfinite(extent.ymax);
}

// Spans the first to the last node, one cell less each way than ReadGridExtent: 50 columns of 10
// from 100 end at 590, not 600. The extent is written only on success, and each failure sets a
// message.
bool ReadGridNodeExtent(const QString& gridPath, D2DBox& extent, QString& message)
{
    message.clear();
    GridFileHeader header;
    const GridReadResult read = ReadGridFileHeader(gridPath, header);
    if (!read.Ok()) {
        message = read.Message();
        return false;
    }
    if (!std::isfinite(header.originX) || !std::isfinite(header.originY) || !std::isfinite(header.cellWidth) ||
        !std::isfinite(header.cellHeight)) {
        message = Tr("The grid header gives no usable origin or cell size.", "网格文件头的原点或网格间距无效。");
        return false;
    }
    const D2DBox box(header.originX, header.originX + double(header.columns - 1) * header.cellWidth,
                     header.originY, header.originY + double(header.rows - 1) * header.cellHeight);
    if (!std::isfinite(box.xmax) || !std::isfinite(box.ymax)) {
        message = Tr("The grid header gives no usable origin or cell size.", "网格文件头的原点或网格间距无效。");
        return false;
    }
    extent = box;
    return true;
}

bool ReadGridCoordinateSystem(const QString& gridPath, QString& name, QString& proj4)
{
    name.clear();
    proj4.clear();
    GridProperty property;
    if (!ReadGridProperty(CmImage::CreatePropertyFilePath(gridPath), property).ok)
        return false;
    name = property.coordSystemName;
    proj4 = property.projParams;
    return true;
}

int ProjMethodOf(const QString& proj4)
{
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(proj4);
    return analysis.GetProjMethod();
}

bool LonLatRangeToMap(const D2DBox& range, const QString& mapProj4, D2DBox& out)
{
    out = D2DBox();
    ZrTransform transform;
    constexpr int kLonLatToXY = 1;
    if (!transform.SetProjSingle(mapProj4, kLonLatToXY))
        return false;
    // 101 points on each edge (corners twice): an edge that bows under the
    // projection widens the box beyond its converted corners. One array call.
    constexpr int kSteps = 100;
    // Four edges of 101 points make 404. The first loop fills the left and right edges, the second
    // the bottom and top.
    constexpr int kCount = 4 * (kSteps + 1);
    const double dx = (range.xmax - range.xmin) / kSteps;
    const double dy = (range.ymax - range.ymin) / kSteps;
    double xs[kCount];
    double ys[kCount];
    int n = 0;
    for (int i = 0; i <= kSteps; ++i) {
        xs[n] = range.xmin, ys[n++] = range.ymin + i * dy;
        xs[n] = range.xmax, ys[n++] = range.ymin + i * dy;
    }
    for (int j = 0; j <= kSteps; ++j) {
        xs[n] = range.xmin + j * dx, ys[n++] = range.ymin;
        xs[n] = range.xmin + j * dx, ys[n++] = range.ymax;
    }
    // Converts both arrays in place, so the loop below reads map coordinates from the same slots.
    transform.ExecTransform(xs, ys, nullptr, kCount);
    bool any = false;
    for (int k = 0; k < kCount; ++k) {
        // A point the transformation cannot carry comes back as the null
        // value and would spoil the box.
        if (std::fabs(xs[k]) < kNotConverted && std::fabs(ys[k]) < kNotConverted && std::isfinite(xs[k]) &&
            std::isfinite(ys[k])) {
            out.AddPoint(xs[k], ys[k]);
            any = true;
        }
    }
    if (!any)
        out = D2DBox();
    return any;
}

// Converts only from method 1 to method 2, longitude and latitude to a projected map. For other
// pairs, or when no edge point can be converted, the range comes back unchanged.
D2DBox MapRangeFromSource(const D2DBox& range, const QString& sourceProj4, const QString& mapProj4)
{
    if (ProjMethodOf(sourceProj4) != 1 || ProjMethodOf(mapProj4) != 2)
        return range;
    D2DBox out;
    return LonLatRangeToMap(range, mapProj4, out) ? out : range;
}

} // namespace zr::gridplace
