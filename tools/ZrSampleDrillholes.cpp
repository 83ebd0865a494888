#include "tools/ZrSampleDrillholes.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "libs/raster/GridFile.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "tools/ZrSampleScene3D.h"
#include "tools/ZrSampleSurvey.h"
#include "tools/ZrSampleVoxel.h"

namespace zr {

namespace sample_drill {

using scene3d::drillholes::DrillHoleTrace;

constexpr int kColumns = 6;     // holes across the body, west to east
constexpr int kRows = 5;        // holes along it, south to north
constexpr double kStationStep = 30.0;
constexpr double kSampleLength = 2.0;
constexpr double kBottomElevation = -260.0; // holes end below the body
constexpr double kPi = 3.141592653589793;

// The body's centre as an elevation: the soundings' ground is at 0.
constexpr double kBodyZ = -SampleVoxelBody::kDepth;

// A fixed sequence of numbers in [0, 1): the same on every platform.
class Noise {
public:
    double Next() { return double(m_rng()) / 4294967296.0; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Next(); }

private:
    std::mt19937 m_rng{20240521u};
};

// The terrain surface between its nodes, as the 3-D map draws it.
class Terrain {
public:
    bool Load(const QString& folder, QString& error)
    {
        GridFileHeader survey;
        const GridReadResult header = ReadGridFileHeader(folder + QStringLiteral("MagSurvey.grd"), survey);
        if (!header.Ok()) {
            error = header.Message();
            return false;
        }
        m_g.columns = survey.columns;
        m_g.rows = survey.rows;
        m_g.originX = survey.originX;
        m_g.originY = survey.originY;
        m_g.cellWidth = survey.cellWidth;
        m_g.cellHeight = survey.cellHeight;
        if (m_g.columns < 2 || m_g.rows < 2 || !(m_g.cellWidth > 0) || !(m_g.cellHeight > 0)) {
            error = QStringLiteral("the grid of MagSurvey.grd is too small for a terrain");
            return false;
        }
        m_z = SampleTerrain(m_g);
        return m_z.size() == std::size_t(m_g.NodeCount());
    }
    double At(double x, double y) const
    {
        const double fc = std::clamp((x - m_g.originX) / m_g.cellWidth, 0.0, double(m_g.columns - 1) - 1e-9);
        const double fs = std::clamp((y - m_g.originY) / m_g.cellHeight, 0.0, double(m_g.rows - 1) - 1e-9);
        const int c = int(fc), s = int(fs);
        const double u = fc - c, v = fs - s;
        auto node = [&](int col, int south) {
            return m_z[std::size_t(m_g.rows - 1 - south) * std::size_t(m_g.columns) + std::size_t(col)];
        };
        return (1 - v) * ((1 - u) * node(c, s) + u * node(c + 1, s)) + v * ((1 - u) * node(c, s + 1) + u * node(c + 1, s + 1));
    }

private:
    GridGeometry m_g;
    std::vector<double> m_z;
};

struct Hole {
    QString id;
    double x = 0, y = 0, z = 0, depth = 0;
    double azimuth = 0, dip = 0; // at the collar; dip negative downwards
};

// How the holes bend: they swing clockwise and flatten with depth.
double AzimuthAt(const Hole& h, double d) { return h.azimuth + 0.015 * d; }
double DipAt(const Hole& h, double d) { return h.dip + 0.012 * d; }

// 0 at the body's centre, 1 on its surface.
double BodyRadius(double x, double y, double z)
{
    const double ex = (x - SampleVoxelBody::kEast) / SampleVoxelBody::kHalfEast;
    const double ey = (y - SampleVoxelBody::kNorth) / SampleVoxelBody::kHalfNorth;
    const double ez = (z - kBodyZ) / SampleVoxelBody::kHalfHeight;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

// Holes on a grid of targets in the body, each collared up-dip of its target
// so that it reaches it at about the body's centre level.
std::vector<Hole> LayOutHoles(const Terrain& terrain, Noise& noise)
{
    std::vector<Hole> holes;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            Hole h;
            h.id = QStringLiteral("DH-%1").arg(int(holes.size()) + 1, 2, 10, QLatin1Char('0'));
            h.azimuth = SampleFixed(noise.Between(2.0, 18.0), 1);
            h.dip = SampleFixed(-noise.Between(68.0, 76.0), 1);
            const double tx = SampleVoxelBody::kEast - 300.0 + 120.0 * c + noise.Between(-15.0, 15.0);
            const double ty = SampleVoxelBody::kNorth - 160.0 + 80.0 * r + noise.Between(-10.0, 10.0);
            // Up-dip of the target by the run of a straight hole at the mean
            // dip of its upper part; the collar's height moves it a little.
            const double a = h.azimuth * kPi / 180.0;
            double x = tx, y = ty;
            for (int pass = 0; pass < 4; ++pass) {
                const double drop = terrain.At(x, y) - kBodyZ;
                const double run = drop / std::tan(std::fabs(DipAt(h, drop * 0.5)) * kPi / 180.0);
                x = tx - std::sin(a) * run;
                y = ty - std::cos(a) * run;
            }
            h.x = SampleFixed(x, 2);
            h.y = SampleFixed(y, 2);
            h.z = SampleFixed(terrain.At(h.x, h.y), 2);
            const double drop = h.z - kBottomElevation;
            const double length = drop / std::sin(std::fabs(DipAt(h, drop * 0.6)) * kPi / 180.0);
            h.depth = std::round(length / 5.0) * 5.0;
            holes.push_back(h);
        }
    }
    return holes;
}

// A database of `columns` (a leading '$' marks a text column) with its
// lines of rows; cells hold texts ("" missing).
using Row = std::vector<QString>;
bool WriteTable(const QString& path, const QStringList& columns, const QStringList& units,
                const std::vector<std::vector<Row>>& lines, QString& error, bool coordinates = false)
{
    RemoveSampleDatabase(path);
    ZrDataBase db;
    db.SetCreateDateTime();
    for (int c = 0; c < columns.size(); ++c) {
        const bool text = columns[c].startsWith(QLatin1Char('$'));
        const int index = db.AddChannel(text ? columns[c].mid(1) : columns[c], text ? ZR_STYLE_TEXT : ZR_STYLE_NUMERIC);
        if (index != c) {
            error = QStringLiteral("cannot make the columns of %1").arg(path);
            return false;
        }
        if (!units.value(c).isEmpty())
            db.SetChannelUnit(c, units[c]);
    }
    db.SetProjName(QStringLiteral("WGS 84 / UTM zone 50N"));
    db.SetProjParam(QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const int rows = int(lines[l].size());
        const int index = db.AddLine(rows, QStringLiteral("Line"), QString::number(10 * (l + 1)));
        ZrLine* line = index >= 0 ? db.GetLine(index) : nullptr;
        if (!line) {
            error = QStringLiteral("cannot add line %1 to %2").arg(l + 1).arg(path);
            return false;
        }
        for (int c = 0; c < columns.size(); ++c) {
            std::vector<QString> cells(static_cast<std::size_t>(rows));
            for (int r = 0; r < rows; ++r)
                cells[std::size_t(r)] = lines[l][std::size_t(r)][std::size_t(c)];
            if (!line->GetChannel(c)->SetChannelTexts(cells)) {
                error = QStringLiteral("cannot write line %1 of %2").arg(l + 1).arg(path);
                return false;
            }
        }
    }
    if (coordinates) {
        db.SetXIndex(1);
        db.SetYIndex(2);
    }
    db.SetIndex(0);
    if (!db.SaveAsFile(path)) {
        error = db.GetLastError();
        return false;
    }
    return true;
}

QString Fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// The rock at a point of a hole: gravel under the collar, then by the
// soundings' layers (a resistive cover to 40 m below their ground, a
// conductive host to 200 m, a resistive basement), with the body itself
// logged as altered andesite.
QString RockAt(double depthAlongHole, const scene3d::drillholes::TracePoint& p)
{
    if (depthAlongHole < 12.0)
        return QStringLiteral("GRV");
    if (BodyRadius(p.x, p.y, p.z) <= 1.0)
        return QStringLiteral("AND");
    if (p.z > -40.0)
        return QStringLiteral("SST");
    if (p.z > -200.0)
        return QStringLiteral("SHL");
    return QStringLiteral("GRN");
}

} // namespace sample_drill

bool WriteSampleDrillholes(const QString& folder, QString& error)
{
    using namespace sample_drill;
    using namespace scene3d::drillholes;
    Terrain terrain;
    if (!terrain.Load(folder, error))
        return false;
    Noise noise;
    const std::vector<Hole> holes = LayOutHoles(terrain, noise);
    const int half = int(holes.size()) / 2; // two drilling campaigns, one line each

    std::vector<Row> collarRows;
    std::vector<std::vector<Row>> surveyLines(2);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const Hole& h = holes[i];
        collarRows.push_back({h.id, Fixed(h.x, 2), Fixed(h.y, 2), Fixed(h.z, 2), Fixed(h.depth, 1)});
        auto& survey = surveyLines[int(i) < half ? 0 : 1];
        for (double d = 0.0; d < h.depth; d += kStationStep) {
            const double az = AzimuthAt(h, d) + noise.Between(-0.3, 0.3);
            const double dip = DipAt(h, d) + noise.Between(-0.2, 0.2);
            survey.push_back({h.id, Fixed(d, 1), Fixed(az, 1), Fixed(dip, 1)});
        }
    }
    const QString collars = folder + QStringLiteral("collars.zdb");
    const QString surveys = folder + QStringLiteral("surveys.zdb");
    const QStringList collarColumns = {QStringLiteral("$HoleID"), QStringLiteral("X"), QStringLiteral("Y"),
                                       QStringLiteral("Elevation"), QStringLiteral("Depth")};
    const QStringList surveyColumns = {QStringLiteral("$HoleID"), QStringLiteral("To"), QStringLiteral("Azimuth"),
                                       QStringLiteral("Dip")};
    if (!WriteTable(collars, collarColumns, {QString(), "m", "m", "m", "m"}, {collarRows}, error, true)
        || !WriteTable(surveys, surveyColumns, {QString(), "m", "deg", "deg"}, surveyLines, error))
        return false;

    // The logs follow the traces the program itself computes from the tables.
    ZrDataBase collarDb, surveyDb;
    if (!collarDb.ReadFile(collars) || !surveyDb.ReadFile(surveys)) {
        error = QStringLiteral("cannot read %1 back").arg(collars);
        return false;
    }
    DrillHoleChannels ch;
    ch.DrillHoleID = 0;
    ch.DrillHoleX = 1;
    ch.DrillHoleY = 2;
    ch.DrillHoleZ = 3;
    ch.DrillHoleDepth = 4;
    ch.SurveyID = 0;
    ch.SurveyExtend = 1;
    ch.SurveyAzimuth = 2;
    ch.SurveyDip = 3;
    std::vector<DrillHoleTrace> traces;
    const DrillTableResult made = ComputeDrillHoleTraces(&collarDb, &surveyDb, ch, traces);
    if (!made.ok || traces.size() != holes.size()) {
        error = made.ok ? QStringLiteral("the sample holes did not all make a trace") : made.message;
        return false;
    }

    std::vector<std::vector<Row>> lithLines(2), assayLines(2);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const Hole& h = holes[i];
        const DrillHoleTrace& trace = traces[i];
        // Logged intervals of 3 to 9 m, neighbours of one rock merged.
        auto& lith = lithLines[int(i) < half ? 0 : 1];
        double top = 0.0;
        QString code;
        double start = 0.0;
        while (top < h.depth) {
            const double bottom = std::min(h.depth, SampleFixed(top + noise.Between(3.0, 9.0), 1));
            const QString rock = RockAt(0.5 * (top + bottom), PointAtDepth(trace, 0.5 * (top + bottom)));
            if (rock != code) {
                if (!code.isEmpty())
                    lith.push_back({h.id, Fixed(start, 1), Fixed(top, 1), code});
                code = rock;
                start = top;
            }
            top = bottom;
        }
        lith.push_back({h.id, Fixed(start, 1), Fixed(h.depth, 1), code});
        // 2 m samples below the gravel; the grades rise towards the body's
        // centre over a low background, with the spread of real assays.
        auto& assays = assayLines[int(i) < half ? 0 : 1];
        for (double from = 12.0; from + kSampleLength <= h.depth; from += kSampleLength) {
            const TracePoint p = PointAtDepth(trace, from + 0.5 * kSampleLength);
            const double r = BodyRadius(p.x, p.y, p.z);
            const double spread = std::exp(noise.Between(-0.5, 0.5));
            const double cu = SampleThreeDigits((0.015 + 2.2 * std::exp(-2.5 * r * r)) * spread);
            const double au = SampleThreeDigits((0.008 + 2.8 * std::exp(-3.5 * r * r)) * std::exp(noise.Between(-0.7, 0.7)));
            // Now and then a sample whose gold was not assayed.
            const bool noGold = noise.Next() < 0.02;
            assays.push_back({h.id, Fixed(from, 1), Fixed(from + kSampleLength, 1), QString::number(cu, 'g', 3),
                              noGold ? QString() : QString::number(au, 'g', 3)});
        }
    }
    return WriteTable(folder + QStringLiteral("lithology.zdb"),
                      {QStringLiteral("$HoleID"), QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("$LithCode")},
                      {QString(), "m", "m", QString()}, lithLines, error)
           && WriteTable(folder + QStringLiteral("assays.zdb"),
                         {QStringLiteral("$HoleID"), QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Cu"),
                          QStringLiteral("Au")},
                         {QString(), "m", "m", "%", "g/t"}, assayLines, error);
}

} // namespace zr
