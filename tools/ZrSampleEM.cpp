/*
 * Builds a synthetic electromagnetic survey from formulas and saves it as a line database.
 * WriteSampleEM makes the channels first, then computes and stores one survey line at a time, and
 * saves once at the end. The decay at a sounding is derived from the same resistivity function
 * that fills the resistivity array, so both show the conductive body in the same place. No random
 * numbers enter the formulas.
 */
#include "tools/ZrSampleEM.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/paths/ZrPath.h"
#include "tools/ZrSampleSurvey.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zr {

// Named, so that the sample writers built together keep their constants apart.
namespace sample_em {

// Also sizes kEmLineNorth: a higher count without further offsets would leave the added entries at
// 0, a line straight over the body's centre.
constexpr int kEmLines = 4;
constexpr int kEmSoundings = 400;
// The level and gate spacings divide by the count less one, so this and kEmGates must each be at
// least 2.
constexpr int kEmLevels = 30;
constexpr int kEmGates = 20;
constexpr double kEmStation = 5.0; // m between soundings
// The magnetic survey's strong dipole (see ZrSampleSurvey).
constexpr double kEmDipoleEast = SampleEmBody::kEast;
constexpr double kEmDipoleNorth = SampleEmBody::kNorth;
// The inner lines cross the body's core. The outer ones lie 150 / 120 = 1.25 half-widths from its
// centre and meet only the blended edge.
constexpr double kEmLineNorth[kEmLines] = {-150.0, -50.0, 50.0, 150.0};

} // namespace sample_em

double SampleEmGroundElevation(double east)
{
    // The ground swings between 295 and 345 m, rounded to 0.1 m.
    return std::round((320.0 + 25.0 * std::sin((east - 500000.0) / 1900.0)) * 10.0) / 10.0;
}

namespace sample_em {

// Depth of level k (m, positive): 2 m to 300 m, spaced evenly in log.
double EmLevelDepth(int k) { return 2.0 * std::pow(150.0, static_cast<double>(k) / (kEmLevels - 1)); }

// Resistivity at (east, north) and depth: three layers, and a body of 5
// ohm-m whose edges blend over 30 m into them.
double EmResistivity(double east, double north, double depth)
{
    // The comparisons are strict, so a depth equal to a layer's top belongs to that layer: 20 m
    // gives 40 and 90 m gives 800.
    double layer = depth < kSampleEmLayerTops[1] ? 200.0 : (depth < kSampleEmLayerTops[2] ? 40.0 : 800.0);
    const double dx = (east - SampleEmBody::kEast) / SampleEmBody::kHalfEast;
    const double dy = (north - SampleEmBody::kNorth) / SampleEmBody::kHalfNorth;
    const double dz = (depth - SampleEmBody::kDepth) / SampleEmBody::kHalfHeight;
    const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
    // r is 1 on the ellipsoid's surface. Abreast of the centre on an outer line, at 70 m depth, r
    // is 1.25 and the weight exp(-0.5) = 0.61, which takes the 40 ohm-m layer down to about 11.3.
    const double weight = r <= 1.0 ? 1.0 : std::exp(-(r - 1.0) * (r - 1.0) * 8.0);
    // The body mixes in by the logarithm, as resistivities blend.
    const double logValue = (1.0 - weight) * std::log10(layer) + weight * std::log10(5.0);
    return std::round(std::pow(10.0, logValue) * 100.0) / 100.0;
}

// Centre of gate g (ms): 0.01 ms to 10 ms, spaced evenly in log.
double EmGateTime(int g) { return 0.01 * std::pow(1000.0, static_cast<double>(g) / (kEmGates - 1)); }

// The decay at gate time t (ms): the late-time response of the 200 ohm-m
// half-space (conductivity^1.5 x t^-2.5) plus the slow exponential decay of
// the conductive body (time constant 2 ms), weighted by how much of the body
// lies under the sounding at its depth.
double EmDecay(double east, double north, double timeMs)
{
    const double sigma = 1.0 / 200.0;
    // Falls from about 35355 at 0.01 ms to 0.001 at 10 ms, while the full body term only goes from
    // 995 to 6.7. The body therefore shows in the late gates.
    const double halfSpace = 1.0e3 * std::pow(sigma, 1.5) * std::pow(timeMs, -2.5);
    // Undoes the logarithmic mix of EmResistivity to get the body's weight back. The 40 is the
    // layer at 70 m, so these constants must change together with the layer tops and the body's
    // depth or resistivity.
    const double weight = (std::log10(40.0) - std::log10(EmResistivity(east, north, 70.0)))
                          / (std::log10(40.0) - std::log10(5.0));
    const double value = halfSpace + 1000.0 * std::clamp(weight, 0.0, 1.0) * std::exp(-timeMs / 2.0);
    return zr::SampleThreeDigits(value);
}

} // namespace sample_em

bool WriteSampleEM(const QString& path, QString& error)
{
    using namespace sample_em;
    zr::RemoveSampleDatabase(path);
    ZrDataBase db;
    db.SetCreateDateTime();
    const int x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    const int elev = db.AddChannel(QStringLiteral("Elev"), ZR_STYLE_NUMERIC);
    std::vector<int> depthChannels;
    std::vector<int> resChannels;
    std::vector<int> timeChannels;
    std::vector<int> decayChannels;
    // The sizes are checked because the write loops below index these vectors up to kEmLevels and
    // kEmGates without a further test.
    if (x < 0 || y < 0 || elev < 0 || !db.AddArrayChannel(QStringLiteral("Depth"), kEmLevels, 0, depthChannels)
        || !db.AddArrayChannel(QStringLiteral("Res"), kEmLevels, 0, resChannels)
        || !db.AddArrayChannel(QStringLiteral("Time"), kEmGates, 0, timeChannels)
        || !db.AddArrayChannel(QStringLiteral("Decay"), kEmGates, 0, decayChannels)
        || depthChannels.size() != static_cast<size_t>(kEmLevels) || resChannels.size() != static_cast<size_t>(kEmLevels)
        || timeChannels.size() != static_cast<size_t>(kEmGates) || decayChannels.size() != static_cast<size_t>(kEmGates)) {
        error = QStringLiteral("cannot make the columns of %1").arg(path);
        return false;
    }
    for (int l = 0; l < kEmLines; ++l) {
        const int line = db.AddLine(kEmSoundings, QStringLiteral("L"), QString::number(l + 1));
        // A negative index means the line was not added, so it is never looked up.
        ZrLine* target = line >= 0 ? db.GetLine(line) : nullptr;
        if (!target) {
            error = QStringLiteral("cannot add line %1 to %2").arg(l + 1).arg(path);
            return false;
        }
        const double north = kEmDipoleNorth + kEmLineNorth[l];
        std::vector<double> xs(kEmSoundings), ys(kEmSoundings), zs(kEmSoundings);
        // Indexed by level or gate first and sounding second, since each element has its own
        // channel and SetChannelData takes one channel's values for the whole line.
        std::vector<std::vector<double>> depth(kEmLevels, std::vector<double>(kEmSoundings));
        std::vector<std::vector<double>> res(kEmLevels, std::vector<double>(kEmSoundings));
        std::vector<std::vector<double>> times(kEmGates, std::vector<double>(kEmSoundings));
        std::vector<std::vector<double>> decay(kEmGates, std::vector<double>(kEmSoundings));
        for (int s = 0; s < kEmSoundings; ++s) {
            // Sounding 200 stands over the dipole; the line runs from 1000 m west of it to 995 m
            // east.
            const double east = kEmDipoleEast + kEmStation * (s - kEmSoundings / 2);
            xs[size_t(s)] = east;
            ys[size_t(s)] = north;
            zs[size_t(s)] = SampleEmGroundElevation(east);
            for (int k = 0; k < kEmLevels; ++k) {
                const double d = EmLevelDepth(k);
                // Only the stored depth is negative and rounded to centimetres; the resistivity
                // uses the positive, unrounded one.
                depth[size_t(k)][size_t(s)] = -std::round(d * 100.0) / 100.0;
                res[size_t(k)][size_t(s)] = EmResistivity(east, north, d);
            }
            for (int g = 0; g < kEmGates; ++g) {
                // The decay is computed from the rounded time, so that each stored pair agrees:
                // gate 1 is 0.0144 ms in both.
                const double t = std::round(EmGateTime(g) * 1e4) / 1e4;
                times[size_t(g)][size_t(s)] = t;
                decay[size_t(g)][size_t(s)] = EmDecay(east, north, t);
            }
        }
        // The first failed write clears ok, which also ends both loops below.
        bool ok = target->GetChannel(x)->SetChannelData(xs.data(), kEmSoundings)
                  && target->GetChannel(y)->SetChannelData(ys.data(), kEmSoundings)
                  && target->GetChannel(elev)->SetChannelData(zs.data(), kEmSoundings);
        for (int k = 0; k < kEmLevels && ok; ++k) {
            ok = target->GetChannel(depthChannels[size_t(k)])->SetChannelData(depth[size_t(k)].data(), kEmSoundings)
                 && target->GetChannel(resChannels[size_t(k)])->SetChannelData(res[size_t(k)].data(), kEmSoundings);
        }
        for (int g = 0; g < kEmGates && ok; ++g) {
            ok = target->GetChannel(timeChannels[size_t(g)])->SetChannelData(times[size_t(g)].data(), kEmSoundings)
                 && target->GetChannel(decayChannels[size_t(g)])->SetChannelData(decay[size_t(g)].data(), kEmSoundings);
        }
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

} // namespace zr
