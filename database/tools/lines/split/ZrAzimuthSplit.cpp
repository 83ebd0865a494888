#include "database/tools/lines/split/ZrAzimuthSplit.h"

#include <cmath>

#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrText.h"

namespace zrazimuth {

namespace {

constexpr double kAzimuthPi = 3.14159265358979323846;
constexpr int kAzimuthStepBlock = 65536;

bool AzimuthWithin(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

// Folds an angle into (0, 180]: 180 or more loses 180, then 0 or less gains 180.
double AzimuthFold(double v)
{
    if (v >= 180.0)
        v -= 180.0;
    if (v <= 0.0)
        v += 180.0;
    return v;
}

} // namespace

QString NumberText(double value)
{
    return zr::FormatTrimmed(value);
}

double OppositeDirection(double v)
{
    const double o = v > 180.0 ? v - 180.0 : v + 180.0;
    return o == 360.0 ? 0.0 : o;
}

double ReduceEnteredAzimuth(double a)
{
    if (a == 360.0)
        return 0.0;
    if (a >= 180.0)
        return a - 180.0;
    return a;
}

QString AzimuthListText(const std::vector<saLineAngle>& list)
{
    QString text;
    for (const saLineAngle& e : list)
        text += QStringLiteral(",(%1-%2)").arg(NumberText(e.azimuth), NumberText(e.azimuth + 180.0));
    if (!text.isEmpty())
        text.remove(0, 1);
    return text;
}

void FillAzimuthIntervals(std::vector<saLineAngle>& list)
{
    for (saLineAngle& entry : list) {
        double a = entry.azimuth;
        if (a >= 180.0)
            a -= 180.0;
        const double e = entry.error;
        const double centres[4] = {a, a + 180.0, a - 180.0, a + 360.0};
        for (int k = 0; k < 4; ++k) {
            entry.interval[2 * k] = centres[k] - e;
            entry.interval[2 * k + 1] = centres[k] + e;
        }
    }
}

bool StepDirection(double xp, double yp, double xq, double yq, double& direction)
{
    // A missing coordinate (the null value) would otherwise read as a place
    // four billion units away and bend the line towards it.
    if (xp == ZR_NULL_VALUE || yp == ZR_NULL_VALUE || xq == ZR_NULL_VALUE || yq == ZR_NULL_VALUE)
        return false;
    const double dx = xp - xq + 1e-13;
    const double dy = yp - yq;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    if (dx == 0.0 && dy == 0.0)
        return false;
    if (dx == 0.0) {
        // Due north or south: the limits of both neighbouring quadrants.
        direction = dy > 0.0 ? 0.0 : 180.0;
        return true;
    }
    const double a = std::atan(std::fabs(dy / dx)) * 180.0 / kAzimuthPi;
    if (dy >= 0.0 && dx > 0.0)
        direction = 90.0 - a;
    else if (dy >= 0.0 && dx < 0.0)
        direction = 270.0 + a;
    else if (dx < 0.0)
        direction = 270.0 - a;
    else
        direction = 90.0 + a;
    return true;
}

int ClassifyAzimuth(const std::vector<saLineAngle>& list, double direction)
{
    int best = -1;
    int matches = 0;
    double bestDiff = 0.0;
    const double folded = AzimuthFold(direction);
    for (size_t i = 0; i < list.size(); ++i) {
        const saLineAngle& e = list[i];
        bool hit = false;
        for (int k = 0; k < 4 && !hit; ++k)
            hit = AzimuthWithin(direction, e.interval[2 * k], e.interval[2 * k + 1]);
        if (!hit)
            continue;
        const double diff = std::fabs(folded - AzimuthFold(e.azimuth));
        if (matches == 0 || diff < bestDiff) {
            best = static_cast<int>(i);
            bestDiff = diff;
        }
        ++matches;
    }
    return best;
}

int AzimuthClassifier::Classify(double direction)
{
    const int f = ClassifyAzimuth(m_list, direction);
    if (f < 0)
        return -1;
    const double g = m_reference - 180.0;
    if (AzimuthWithin(direction, g - 45.0, g + 45.0) || AzimuthWithin(direction, g + 315.0, g + 405.0)
        || AzimuthWithin(direction, g - 405.0, g - 315.0))
        return f + static_cast<int>(m_list.size());
    m_reference = direction;
    return f;
}

std::optional<std::vector<AzimuthPiece>> FindAzimuthPieces(const double* x, const double* y, int count,
                                                            int decimate, const std::vector<saLineAngle>& list,
                                                            bool dropDeviating, const std::function<bool(int)>& step)
{
    std::vector<AzimuthPiece> pieces;
    if (count <= 0 || !x || !y)
        return pieces;
    const int k = decimate < 1 ? 1 : decimate;
    AzimuthClassifier classifier(list);
    int start = 0;          // first point of the open segment
    bool opening = true;    // the next evaluated step opens a segment
    bool recorded = false;  // a class was found on this line
    int segClass = -1;      // class of the open segment (last class found after a cut)
    int nextReport = kAzimuthStepBlock;
    // p + k < count, written so that it cannot overflow.
    for (int p = 0; p < count - k; p += k) {
        if (p >= nextReport) {
            nextReport = p + kAzimuthStepBlock;
            if (step && !step(p))
                return std::nullopt;
        }
        double d = 0.0;
        if (!StepDirection(x[p], y[p], x[p + k], y[p + k], d))
            continue;
        if (opening) {
            classifier.Open(d);
            segClass = classifier.Classify(d);
            recorded = true;
            opening = false;
            continue;
        }
        int f = classifier.Classify(d);
        if (f == segClass)
            continue;
        // The class changed within these k points: find the first single
        // step that leaves the segment's class.
        int end = p;
        for (int j = 0; j < k; ++j) {
            double dj = 0.0;
            if (!StepDirection(x[p + j], y[p + j], x[p + j + 1], y[p + j + 1], dj))
                continue;
            f = classifier.Classify(dj);
            if (f != segClass) {
                end = p + j;
                break;
            }
        }
        if (!(dropDeviating && segClass == -1))
            pieces.push_back({start, end});
        segClass = f;
        start = end + 1;
        opening = true;
    }
    // A line on which no class was found has nothing to deviate from: it is
    // kept whole.
    if (start <= count - 1 && !(dropDeviating && recorded && segClass == -1))
        pieces.push_back({start, count - 1});
    return pieces;
}

} // namespace zrazimuth
