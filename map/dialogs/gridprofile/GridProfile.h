#pragma once
// Sampling grids along a drawn polyline into a new database line.
//
// The record of a profile run and the writer that makes the line. The new
// line holds the columns X, Y and Distance (metres along the polyline from
// its first point, in map units) and one column per sampled grid. Samples
// lie every `step` map units along the polyline, starting at its first
// point, plus every vertex and the last point (so the drawn shape is kept
// whatever the step); a step of zero samples the vertices only. A grid value
// is the grid's bilinear value at the sample; a point outside a grid, or
// next to one of its null nodes, is a missing value in that grid's column.
// The new line becomes the database's current line; the database is not
// saved.
#include "map/model/Geometry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CGrdData;
class ZrDataBase;

namespace zr {

struct GRIDPROFILES {
    // Paths of the grids to sample and, in the same order, their column
    // names in the new line.
    QStringList grids;
    QStringList columns;
    // Sample spacing along the line in map units; 0: the vertices only.
    double step = 0.0;
    // The new line's number (its type is "Line").
    QString lineName;
    // Names of the position columns.
    QString xColumn = QStringLiteral("X");
    QString yColumn = QStringLiteral("Y");
    QString distanceColumn = QStringLiteral("Distance");
};

// The most samples one profile line may hold.
inline constexpr long long kMaxProfileSamples = 10'000'000;

// The sample points of a polyline: every `step` along it plus its vertices,
// in order, with their distances from the first point. Empty with fewer than
// two points or a negative or non-finite step; `tooMany` is set (and the
// lists left empty) when more than kMaxProfileSamples would be made.
void ProfileSamples(const std::vector<model::D2DPoint>& points, double step, std::vector<model::D2DPoint>& samples,
                    std::vector<double>& distances, bool* tooMany = nullptr);

class CDBInterface {
public:
    using GridLookup = std::function<const CGrdData*(const QString& path)>;

    void SetDBFilePtr(ZrDataBase* db) { m_db = db; }
    void SetGridLookup(GridLookup lookup) { m_lookup = std::move(lookup); }

    // Writes the sampled line into the database and makes it current. False
    // with LastError() set when nothing could be written (no database, a grid
    // not open, no sample, an existing line of that name, a column that
    // cannot be made); the database is then as it was.
    bool CreateNewLine(const GRIDPROFILES& record, const model::D2DPoint* points, int count);

    // The index of the line made by the last successful CreateNewLine.
    int NewLineIndex() const { return m_newLine; }
    QString LastError() const { return m_error; }

private:
    ZrDataBase* m_db = nullptr;
    GridLookup m_lookup;
    int m_newLine = -1;
    QString m_error;
};

} // namespace zr
