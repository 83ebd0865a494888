#include "map/dialogs/tools/GridExtraction.h"

#include "database/tools/frame/ZrRowLimit.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/MapDialogText.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zr::gridextract {

namespace {

// Samples between two progress steps inside a long line.
constexpr long long kExtractStepChunk = 1 << 16;

QString ExtractNumber(double v)
{
    return QString::asprintf("%.2f", v);
}

} // namespace

double ExtractionLength(const ExtractionPoint& line)
{
    return std::hypot(line.endX - line.startX, line.endY - line.startY);
}

long long ExtractionSampleCount(const ExtractionPoint& line)
{
    if (!(line.spacing > 0.0) || !std::isfinite(line.spacing))
        return 0;
    const double n = std::floor(ExtractionLength(line) / line.spacing);
    if (!(n >= 0.0)) // not a number: a point that is not finite
        return 0;
    const double cap = double(zrtool::kMaxLineRows) + 1.0;
    return n >= cap ? zrtool::kMaxLineRows + 1 : static_cast<long long>(n);
}

void ExtractionStep(const ExtractionPoint& line, double& dx, double& dy)
{
    const double ex = line.endX - line.startX;
    const double ey = line.endY - line.startY;
    const double s = line.spacing;
    dx = 0.0;
    dy = 0.0;
    if (ex == 0.0) {
        if (ey != 0.0)
            dy = ey < 0.0 ? -s : s;
        return;
    }
    if (ey == 0.0) {
        dx = ex < 0.0 ? -s : s;
        return;
    }
    const double length = std::hypot(ex, ey);
    dx = s * ex / length;
    dy = s * ey / length;
}

std::vector<ExtractionPoint> ExtractionLinesFromPicks(const std::vector<model::D2DPoint>& points)
{
    std::vector<ExtractionPoint> lines;
    lines.reserve(points.size() / 2);
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        ExtractionPoint l;
        l.lineName = QString::number(lines.size() + 1);
        l.spacing = kDrawnLineSpacing;
        l.startX = points[i].x;
        l.startY = points[i].y;
        l.endX = points[i + 1].x;
        l.endY = points[i + 1].y;
        lines.push_back(l);
    }
    return lines;
}

QStringList ExtractionRowTexts(const ExtractionPoint& line)
{
    return {line.lineName, ExtractNumber(line.spacing), QString::number(ExtractionSampleCount(line)),
            QStringLiteral("(%1,%2)-(%3,%4)")
                .arg(ExtractNumber(line.startX), ExtractNumber(line.startY), ExtractNumber(line.endX),
                     ExtractNumber(line.endY))};
}

QStringList ExtractionLineTypes()
{
    return {QStringLiteral("Line"), QStringLiteral("Base"),    QStringLiteral("Tie"),    QStringLiteral("Test"),
            QStringLiteral("Trend"), QStringLiteral("Special"), QStringLiteral("Defined")};
}

QString ExtractionRowLimitRefusal(const std::vector<ExtractionPoint>& lines)
{
    for (const ExtractionPoint& l : lines)
        if (!zrtool::RowsWithinLimit(ExtractionSampleCount(l)))
            return zrtool::RowLimitText(l.lineName);
    return QString();
}

void SampleExtractionLine(const CGrdData& grid, const ExtractionPoint& line, long long first, long long count,
                          double* xs, double* ys, double* zs)
{
    double dx = 0.0, dy = 0.0;
    ExtractionStep(line, dx, dy);
    const double none = grid.GetNodataValue();
    for (long long k = 0; k < count; ++k) {
        const double j = double(first + k);
        const double x = line.startX + j * dx;
        const double y = line.startY + j * dy;
        const double z = grid.Interpolation_IDW(x, y, 2);
        xs[k] = x;
        ys[k] = y;
        zs[k] = (z == none || !grid.IsValidateData(z)) ? ZR_NULL_VALUE : z;
    }
}

ExtractionResult WriteExtractionLines(ZrDataBase& db, const CGrdData& grid, const std::vector<ExtractionPoint>& lines,
                                      const ExtractionWrite& how, QString& message)
{
    message.clear();
    const QString refusal = ExtractionRowLimitRefusal(lines);
    if (!refusal.isEmpty()) {
        message = refusal;
        return ExtractionResult::Failed;
    }
    const int cx = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC, 0);
    const int cy = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC, 0);
    const int cz = db.AddChannel(how.gridColumn, ZR_STYLE_NUMERIC, 0);
    if (cx < 0 || cy < 0 || cz < 0) {
        message = mapdlg::Tr("The columns \"X\", \"Y\" and \"%1\" could not be added to the database.",
                             "无法向数据库添加列“X”、“Y”和“%1”。")
                      .arg(how.gridColumn);
        return ExtractionResult::Failed;
    }
    if (db.GetXIndex() < 0 && db.GetYIndex() < 0) {
        db.SetXIndex(cx);
        db.SetYIndex(cy);
    }

    long long total = 0;
    for (const ExtractionPoint& l : lines)
        total += ExtractionSampleCount(l); // each within the row limit: no overflow
    long long done = 0;
    int first = -1;
    std::vector<double> xs, ys, zs;
    ZrBulkChange bulk(db);
    for (const ExtractionPoint& l : lines) {
        const long long n = ExtractionSampleCount(l);
        const int rows = static_cast<int>(n);
        const int index = how.addLine ? how.addLine(db, rows, how.lineType, l.lineName)
                                      : db.AddLine(rows, how.lineType, l.lineName);
        if (index < 0) {
            const QString why = db.GetLastError();
            message = mapdlg::Tr("The line %1 could not be added to the database.", "无法向数据库添加测线%1。")
                          .arg(l.lineName);
            if (!why.isEmpty())
                message += QLatin1Char('\n') + why;
            return ExtractionResult::Failed;
        }
        if (first < 0) {
            first = index;
            db.SetIndex(index);
        }
        ZrLine* line = db.GetLine(index);
        ZrChannel* chX = line ? line->GetChannel(cx) : nullptr;
        ZrChannel* chY = line ? line->GetChannel(cy) : nullptr;
        ZrChannel* chZ = line ? line->GetChannel(cz) : nullptr;
        if (!chX || !chY || !chZ)
            continue; // as the engine made it: a line without rows
        xs.resize(std::size_t(n));
        ys.resize(std::size_t(n));
        zs.resize(std::size_t(n));
        for (long long from = 0; from < n; from += kExtractStepChunk) {
            if (how.step && !how.step(done, total))
                return ExtractionResult::Cancelled;
            const long long count = std::min(kExtractStepChunk, n - from);
            SampleExtractionLine(grid, l, from, count, xs.data() + from, ys.data() + from, zs.data() + from);
            done += count;
        }
        if (!chX->SetChannelData(xs.data(), rows) || !chY->SetChannelData(ys.data(), rows)
            || !chZ->SetChannelData(zs.data(), rows)) {
            const QString why = db.GetLastError();
            message = mapdlg::Tr("The values of line %1 could not be written.", "无法写入测线%1的数据。").arg(l.lineName);
            if (!why.isEmpty())
                message += QLatin1Char('\n') + why;
            return ExtractionResult::Failed;
        }
    }
    if (how.step && !how.step(total, total))
        return ExtractionResult::Cancelled;
    return ExtractionResult::Done;
}

ExtractionResult AppendExtractionLines(ZrDataBase& db, const void* busyKey, const CGrdData& grid,
                                       const std::vector<ExtractionPoint>& lines, const ExtractionWrite& how,
                                       QString& message)
{
    zrtool::ZrToolRun run(db, busyKey);
    const ExtractionResult r = WriteExtractionLines(db, grid, lines, how, message);
    // The bulk change has ended: the run keeps the lines or returns the
    // database to its checkpoint.
    if (r == ExtractionResult::Done)
        run.Commit();
    else
        run.Cancel();
    return r;
}

ExtractionResult WriteExtractionDatabase(const QString& path, const CGrdData& grid,
                                         const std::vector<ExtractionPoint>& lines, const ExtractionWrite& how,
                                         QString& message)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetCreateDateTime();
    db->SetDbPath(path);
    ExtractionResult r = WriteExtractionLines(*db, grid, lines, how, message);
    if (r == ExtractionResult::Done) {
        if (db->GetLineCount() == 0)
            db->AddDefaultDB();
        if (!db->SaveFile()) {
            message = db->GetLastError();
            if (message.isEmpty())
                message = mapdlg::Tr("The database could not be written!", "数据库无法写入！");
            r = ExtractionResult::Failed;
        }
    }
    // Released before the caller renames or removes the file: a database
    // still bound to the path would keep a journal under it.
    db.reset();
    return r;
}

} // namespace zr::gridextract
