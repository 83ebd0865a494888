/*
 * Computes two synthetic earth models from formulas and stores them as sample files. Resistivity
 * is sampled along survey lines into a database, which is then read back and interpolated onto a
 * regular grid; susceptibility is evaluated directly at the cell centres of a rectilinear mesh.
 * Both models are centred horizontally on SampleVoxelBody, so their anomalies line up.
 * WriteSampleVoxels runs the three writers in order, and the interpolation depends on the database
 * written just before it.
 */
#include "tools/ZrSampleVoxel.h"

#include <QFile>
#include <QString>

#include <cmath>
#include <cstddef>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/paths/ZrPath.h"
#include "tools/ZrSampleSurvey.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/interp/VoxelInterpolator.h"

namespace zr {

namespace sample_voxel {

constexpr int kLines = 60;
constexpr int kStations = 200;
constexpr int kLevels = 30;
constexpr double kLineStep = 30.0;    // m between lines
constexpr double kStationStep = 25.0; // m between soundings
// The offsets centre the survey on the body. Sixty lines span 59 x 30 = 1770 m, hence 885 m to
// either side; 200 stations span 4975 m, from 2500 m west to 2475 m east. Changing a count or step
// means changing these too.
constexpr double kFirstEast = SampleVoxelBody::kEast - 2500.0;
constexpr double kFirstNorth = SampleVoxelBody::kNorth - 885.0;

// The levels of a sounding: 2 m to 300 m below the ground, closer near the top.
double LevelDepth(int k) { return 2.0 * std::pow(150.0, double(k) / (kLevels - 1)); }

// A resistive cover over a moderately conductive host on a resistive
// basement, with the conductive body blended in over 40 m around it.
double Resistivity(double east, double north, double depth)
{
    // A depth exactly on a boundary belongs to the lower layer: 40 m gives 60 ohm-m and 200 m
    // gives 900.
    const double layer = depth < 40.0 ? 250.0 : (depth < 200.0 ? 60.0 : 900.0);
    const double ex = (east - SampleVoxelBody::kEast) / SampleVoxelBody::kHalfEast;
    const double ey = (north - SampleVoxelBody::kNorth) / SampleVoxelBody::kHalfNorth;
    const double ez = (depth - SampleVoxelBody::kDepth) / SampleVoxelBody::kHalfHeight;
    const double r = std::sqrt(ex * ex + ey * ey + ez * ez);
    // r is 1 on the ellipsoid's surface, so everything inside has full weight. The fade is
    // measured in r and stretches with the half axes: r = 1.5, where the weight is about 0.22,
    // lies 225 m outside the body to the east but only 35 m above or below it.
    const double weight = r <= 1.0 ? 1.0 : std::exp(-(r - 1.0) * (r - 1.0) * 6.0);
    // Blending logarithms keeps the mix even across values that differ by orders of magnitude. At
    // r = 1.5 in the 60 ohm-m host the result is about 34.5 ohm-m.
    const double logValue = (1.0 - weight) * std::log10(layer) + weight * std::log10(5.0);
    return std::round(std::pow(10.0, logValue) * 100.0) / 100.0;
}

// Cell boundaries of one axis of the inversion mesh: `core` cells of `size`
// from `first`, and `padding` cells before (unless `below` is false) and
// after, each `growth` times the one inside it. Increasing.
std::vector<double> MeshNodes(double first, double size, int core, int padding, double growth, bool before)
{
    std::vector<double> nodes;
    if (before) {
        std::vector<double> pad;
        double edge = first, step = size;
        for (int p = 0; p < padding; ++p) {
            step *= growth;
            edge -= step;
            pad.push_back(edge);
        }
        // The padding was built outwards from the core, so it is reversed to keep the nodes
        // increasing.
        nodes.assign(pad.rbegin(), pad.rend());
    }
    // One more edge than cells, so the last one closes the final core cell and is where the outer
    // padding starts.
    for (int c = 0; c <= core; ++c)
        nodes.push_back(first + c * size);
    double edge = nodes.back(), step = size;
    for (int p = 0; p < padding; ++p) {
        step *= growth;
        edge += step;
        nodes.push_back(edge);
    }
    return nodes;
}

// Susceptibility (SI) of the magnetic body under the strong dipole, 60 m
// deep, in a weakly magnetic host; three significant digits.
double Susceptibility(double east, double north, double depth)
{
    const double ex = (east - SampleVoxelBody::kEast) / 110.0;
    const double ey = (north - SampleVoxelBody::kNorth) / 90.0;
    const double ez = (depth - 60.0) / 70.0;
    // Peaks at 0.0405 in the centre and falls to the host's 0.0005. At 130 m depth straight below
    // the centre ez is 1, giving about 0.0152.
    const double value = 0.0005 + 0.04 * std::exp(-(ex * ex + ey * ey + ez * ez));
    return zr::SampleThreeDigits(value);
}

} // namespace sample_voxel

bool WriteSampleSoundings(const QString& path, QString& error)
{
    using namespace sample_voxel;
    zr::RemoveSampleDatabase(path);
    ZrDataBase db;
    db.SetCreateDateTime();
    const int x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    std::vector<int> depthChannels, resChannels;
    // The sizes are checked because the loops below index both lists up to kLevels.
    if (x < 0 || y < 0 || !db.AddArrayChannel(QStringLiteral("Depth"), kLevels, 0, depthChannels)
        || !db.AddArrayChannel(QStringLiteral("Res"), kLevels, 0, resChannels)
        || depthChannels.size() != std::size_t(kLevels) || resChannels.size() != std::size_t(kLevels)) {
        error = QStringLiteral("cannot make the columns of %1").arg(path);
        return false;
    }
    for (int c : {x, y})
        db.SetChannelUnit(c, QStringLiteral("m"));
    db.SetProjName(QStringLiteral("WGS 84 / UTM zone 50N"));
    db.SetProjParam(QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));
    for (int l = 0; l < kLines; ++l) {
        const int index = db.AddLine(kStations, QStringLiteral("Line"), QString::number(100 + 10 * l));
        ZrLine* line = index >= 0 ? db.GetLine(index) : nullptr;
        if (!line) {
            error = QStringLiteral("cannot add line %1 to %2").arg(l + 1).arg(path);
            return false;
        }
        const double north = kFirstNorth + kLineStep * l;
        std::vector<double> xs(kStations), ys(kStations);
        // Indexed by level first, then station, because each level is a channel of its own and is
        // handed over as one contiguous run of stations.
        std::vector<std::vector<double>> depth(kLevels, std::vector<double>(kStations));
        std::vector<std::vector<double>> res(kLevels, std::vector<double>(kStations));
        for (int s = 0; s < kStations; ++s) {
            const double east = kFirstEast + kStationStep * s;
            xs[std::size_t(s)] = east;
            ys[std::size_t(s)] = north;
            for (int k = 0; k < kLevels; ++k) {
                // The depth is rounded to centimetres before the resistivity is computed, so each
                // stored pair agrees exactly. Level 1 comes to 2.377 m and is stored as -2.38,
                // while Resistivity takes the positive 2.38.
                const double d = std::round(LevelDepth(k) * 100.0) / 100.0;
                depth[std::size_t(k)][std::size_t(s)] = -d;
                res[std::size_t(k)][std::size_t(s)] = Resistivity(east, north, d);
            }
        }
        bool ok = line->GetChannel(x)->SetChannelData(xs.data(), kStations)
                  && line->GetChannel(y)->SetChannelData(ys.data(), kStations);
        // The ok test in the loop condition stops at the first failed channel, and the line is
        // then reported as unwritable.
        for (int k = 0; k < kLevels && ok; ++k)
            ok = line->GetChannel(depthChannels[std::size_t(k)])->SetChannelData(depth[std::size_t(k)].data(), kStations)
                 && line->GetChannel(resChannels[std::size_t(k)])->SetChannelData(res[std::size_t(k)].data(), kStations);
        if (!ok) {
            error = QStringLiteral("cannot write line %1 of %2").arg(l + 1).arg(path);
            return false;
        }
    }
    db.SetXIndex(x);
    db.SetYIndex(y);
    db.SetIndex(0);
    if (!db.SaveAsFile(path)) {
        error = db.GetLastError();
        return false;
    }
    return true;
}

bool WriteSampleSoundingsVoxel(const QString& databasePath, const QString& voxelPath, QString& error)
{
    using namespace scene3d::voxel;
    ZrDataBase db;
    if (!db.ReadFile(databasePath)) {
        error = QStringLiteral("cannot read %1").arg(databasePath);
        return false;
    }
    ZrLine* first = db.GetLineCount() > 0 ? db.GetLine(0) : nullptr;
    std::vector<int> depth, res;
    db.GetArChannelIndex(QStringLiteral("Depth"), depth);
    db.GetArChannelIndex(QStringLiteral("Res"), res);
    // Depth and Res channels are paired by position, so lists of different lengths cannot be used.
    if (!first || depth.empty() || depth.size() != res.size()) {
        error = QStringLiteral("%1 holds no Depth and Res arrays").arg(databasePath);
        return false;
    }
    // As the interpolation dialog fills the job: the ranges of the data,
    // cell counts and sizes, the inverse-distance defaults.
    VoxelInterpolator job;
    // The job keeps a pointer to db, which must outlive it; declaring db first ensures that.
    job.Database = &db;
    job.XChannel = first->GetChannelIndex(QStringLiteral("X"));
    job.YChannel = first->GetChannelIndex(QStringLiteral("Y"));
    job.ZChannels = depth;
    job.PropertyChannels = res;
    job.MaxSearchPoints = 200;
    // The grid covers 60 x 83 = 4980 m by 50 x 36 = 1800 m, against data spanning 4975 m by 1770
    // m. That leaves margins of 2.5 m and 15 m on each side.
    job.XMin = sample_voxel::kFirstEast - 2.5;
    job.YMin = sample_voxel::kFirstNorth - 15.0;
    job.ZMin = -300.0;
    job.XMax = job.XMin + 60 * 83.0;
    job.YMax = job.YMin + 50 * 36.0;
    job.ZMax = 0.0;
    // A reference into the job, so these settings define the grid Run fills. Counts, cell sizes
    // and origin must agree with the ranges above.
    VoxelModel& m = job.OutputModel;
    m.GridType = kRegularGrid;
    m.SurfaceMode = kNoSurface;
    m.nx = 60;
    m.ny = 50;
    m.nz = 30;
    m.x0 = job.XMin;
    m.y0 = job.YMin;
    m.z0 = job.ZMin;
    m.dx = 83.0;
    m.dy = 36.0;
    m.dz = 10.0;
    // Saving is tried only after Run returns 1. A general message stands in when the job gives
    // none.
    if (job.Run() != 1 || !job.SaveVoxel(voxelPath)) {
        error = job.LastError().isEmpty() ? QStringLiteral("cannot interpolate %1").arg(voxelPath) : job.LastError();
        return false;
    }
    return true;
}

bool WriteSampleInversionMesh(const QString& path, QString& error)
{
    using namespace sample_voxel;
    using namespace scene3d::voxel;
    VoxelModel m;
    m.GridType = kRectilinearGrid;
    m.SurfaceMode = kNoSurface;
    m.XNodes = MeshNodes(SampleVoxelBody::kEast - 1000.0, 50.0, 40, 5, 1.5, true);
    m.YNodes = MeshNodes(SampleVoxelBody::kNorth - 750.0, 50.0, 30, 5, 1.5, true);
    // Depth below the ground, negative downwards: padding only below the core.
    std::vector<double> down = MeshNodes(0.0, 25.0, 16, 5, 1.5, false);
    m.ZNodes.clear();
    // Reversing and negating the depths gives increasing elevations from about -894.5 m up to 0,
    // so k = 0 is the deepest layer.
    for (auto it = down.rbegin(); it != down.rend(); ++it)
        m.ZNodes.push_back(-*it);
    // Nodes outnumber cells by one on each axis, which gives 50 x 40 x 21 cells here. The counts
    // must be set before CellCount and Index are used.
    m.nx = int(m.XNodes.size()) - 1;
    m.ny = int(m.YNodes.size()) - 1;
    m.nz = int(m.ZNodes.size()) - 1;
    m.x0 = m.XNodes.front();
    m.y0 = m.YNodes.front();
    m.z0 = m.ZNodes.front();
    // Only averages, since the padding cells are larger than the core ones; the node lists hold
    // the real boundaries.
    m.dx = (m.XNodes.back() - m.XNodes.front()) / m.nx;
    m.dy = (m.YNodes.back() - m.YNodes.front()) / m.ny;
    m.dz = (m.ZNodes.back() - m.ZNodes.front()) / m.nz;
    m.Values.resize(m.CellCount());
    for (int k = 0; k < m.nz; ++k) {
        // The sign is turned back to a positive depth for Susceptibility. The top layer, between
        // -25 and 0, gives 12.5 m.
        const double depth = -0.5 * (m.ZNodes[std::size_t(k)] + m.ZNodes[std::size_t(k) + 1]);
        for (int j = 0; j < m.ny; ++j) {
            const double north = 0.5 * (m.YNodes[std::size_t(j)] + m.YNodes[std::size_t(j) + 1]);
            for (int i = 0; i < m.nx; ++i) {
                const double east = 0.5 * (m.XNodes[std::size_t(i)] + m.XNodes[std::size_t(i) + 1]);
                m.Values[m.Index(i, j, k)] = Susceptibility(east, north, depth);
            }
        }
    }
    // Comes after the loops because the range depends on the filled values.
    m.ComputeRange();
    m.UpdateExtent();
    if (!m.SaveFile(path)) {
        error = VoxelWriteMessage(path);
        return false;
    }
    return true;
}

bool WriteSampleVoxels(const QString& folder, QString& error)
{
    const QString soundings = folder + QStringLiteral("soundings.zdb");
    // Stops at the first failure with that step's error; files already written stay in the folder.
    return WriteSampleSoundings(soundings, error)
           && WriteSampleSoundingsVoxel(soundings, folder + QStringLiteral("soundings.zrvox"), error)
           && WriteSampleInversionMesh(folder + QStringLiteral("inversion.zr3DMesh"), error);
}

} // namespace zr
