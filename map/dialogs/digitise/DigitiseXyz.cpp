#include "map/dialogs/digitise/DigitiseXyz.h"

#include "map/model/MapHelpers.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace zr::digitise {

namespace {

bool DigitiseNodeIsNull(double v, double nullValue)
{
    return !std::isfinite(v) || std::abs(v) > kGridNullMagnitude || std::abs(v - nullValue) < kGridNullTolerance;
}

// The cell index and fraction of a coordinate `t` (in node steps) along an
// axis of `count` nodes; on the last node the fraction is 0 and the index
// that node, so no node past the end is needed.
void DigitiseAxisCell(double t, int count, int& index, double& fraction)
{
    const double f = std::floor(t);
    if (f >= count - 1) {
        index = count - 1;
        fraction = 0.0;
        return;
    }
    index = std::max(0, int(f));
    fraction = t - index;
}

} // namespace

std::optional<double> InterpolateBilinear(const GridRaster& grid, double x, double y)
{
    const GridGeometry& g = grid.geometry;
    if (g.IsEmpty() || qsizetype(grid.values.size()) != g.NodeCount())
        return std::nullopt;
    if (!(g.cellWidth > 0.0) || !(g.cellHeight > 0.0) || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    const double xmax = g.originX + (g.columns - 1) * g.cellWidth;
    const double ymax = g.originY + (g.rows - 1) * g.cellHeight;
    if (x < g.originX || x > xmax || y < g.originY || y > ymax)
        return std::nullopt;

    int i = 0;
    int k = 0;
    double fu = 0.0;
    double fv = 0.0;
    DigitiseAxisCell((x - g.originX) / g.cellWidth, g.columns, i, fu);
    DigitiseAxisCell((y - g.originY) / g.cellHeight, g.rows, k, fv);

    // Only the nodes with weight take part: column i + 1 only when fu > 0,
    // row k + 1 only when fv > 0.
    double sum = 0.0;
    for (int dk = 0; dk < 2; ++dk) {
        const double wv = dk == 0 ? 1.0 - fv : fv;
        if (wv <= 0.0)
            continue;
        // Node row k counted from the south is buffer row rows - 1 - k.
        const qsizetype row = qsizetype(g.rows - 1 - (k + dk));
        for (int di = 0; di < 2; ++di) {
            const double wu = di == 0 ? 1.0 - fu : fu;
            if (wu <= 0.0)
                continue;
            const double v = grid.values[size_t(row * g.columns + (i + di))];
            if (DigitiseNodeIsNull(v, g.nullValue))
                return std::nullopt;
            sum += wu * wv * v;
        }
    }
    return sum;
}

QString XyzRow(const QString& prefix, const QString& separator, double x, double y, std::optional<double> z,
               int digits)
{
    const QString zText = z ? model::FormatSignificantDigits(*z, digits) : QStringLiteral("*");
    return prefix + model::FormatSignificantDigits(x, digits) + separator + model::FormatSignificantDigits(y, digits)
           + separator + zText;
}

QStringList XyzRows(const std::vector<model::D2DPoint>& points, const GridRaster& grid, const QString& prefix,
                    const QString& separator, int digits)
{
    QStringList rows;
    rows.reserve(qsizetype(points.size()));
    for (const model::D2DPoint& p : points)
        rows << XyzRow(prefix, separator, p.x, p.y, InterpolateBilinear(grid, p.x, p.y), digits);
    return rows;
}

QString WithXyzSuffix(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.mid(dot + 1).compare(QLatin1String("xyz"), Qt::CaseInsensitive) == 0)
        return name;
    return name + QLatin1String(".xyz");
}

bool WriteXyzFile(const QString& path, const QStringList& rows, bool append, QString* error)
{
    QByteArray bytes;
    for (const QString& row : rows) {
        bytes += row.toLocal8Bit();
        bytes += "\r\n";
    }
    if (append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            if (error)
                *error = file.errorString();
            return false;
        }
        return true;
    }
    // A replaced file appears whole or not at all.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace zr::digitise
