#include "section/layers/AxisTicks.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace zr::section {

namespace {

// The multipliers of a power of ten a tick step is chosen from, finest first.
constexpr double kStepMultipliers[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 2.5,
                                       5,    10,   20,   25,  50,  100, 200, 250, 500};

} // namespace

void CalcAxisTickStep(double& maximum, double& minimum, double& step)
{
    step = 1.0;
    if (maximum < minimum)
        std::swap(maximum, minimum);
    // The threshold is the single-precision 0.001, as the stored sections
    // were made with; a range this narrow would give infinite scales.
    if (maximum - minimum < static_cast<double>(0.001f)) {
        maximum += 0.05;
        minimum -= 0.05;
    }
    const double range = maximum - minimum;
    if (!std::isfinite(range) || !(range > 0.0))
        return;
    // ln 10 in single precision puts an exact power of ten just below the
    // integer (range 100 gives 1.99999998), so its step is the coarser one.
    const double decade = std::log(range) / static_cast<double>(std::log(10.0f));
    const int e = static_cast<int>(std::trunc(decade)) - 1;
    double magnitude = 1.0;
    if (e >= 0) {
        for (int i = 0; i < e; ++i)
            magnitude *= 10.0;
    } else {
        double inverse = 1.0;
        for (int i = 0; i < -e; ++i)
            inverse *= 10.0;
        magnitude = 1.0 / inverse;
    }
    // range / magnitude stays below about 100, so the multiplier 20 always
    // qualifies; the coarsest one stands in should rounding ever say no.
    double multiplier = kStepMultipliers[std::size(kStepMultipliers) - 1];
    for (const double s : kStepMultipliers) {
        if (std::trunc(range / (magnitude * s)) + 1.0 <= 10.0) {
            multiplier = s;
            break;
        }
    }
    step = magnitude * multiplier;
}

void MakeTickValues(double maximum, double minimum, double step, std::vector<double>& values)
{
    values.clear();
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(maximum) || !std::isfinite(minimum))
        return;
    // Kept as a double (exact for any whole number a tick count can reach),
    // so that a range far from zero against the step does not overflow an
    // integer; + 0.0 turns a -0 into 0, so a tick at zero is labelled "0".
    const double k = std::ceil(minimum / step) + 0.0;
    if (!std::isfinite(k))
        return;
    const double first = k * step;
    if (first > maximum)
        return;
    const double span = (maximum - first) / step;
    if (!std::isfinite(span))
        return;

    // Every stride-th multiple, at most `cap` of them.
    const auto generate = [&](double stride, std::size_t cap) {
        values.clear();
        for (std::size_t i = 0; i < cap; ++i) {
            const double v = (static_cast<double>(i) * stride) * step + k * step;
            if (v > maximum)
                break;
            values.push_back(v);
        }
    };
    constexpr auto kMax = static_cast<std::size_t>(kMaxAxisTicks);
    const double estimate = std::floor(span) + 1.0;
    if (estimate <= static_cast<double>(kMax) + 1.0) {
        // The estimate may be one off by rounding: count for real, one past
        // the limit, and halve only when the limit is exceeded.
        values.reserve(static_cast<std::size_t>(estimate) + 1);
        generate(1.0, kMax + 1);
        if (values.size() > kMax)
            generate(2.0, kMax);
        return;
    }
    const double stride = std::ceil(estimate / static_cast<double>(kMax));
    values.reserve(kMax);
    generate(stride, kMax);
}

QString AxisTickLabel(double value)
{
    QString text = QString::asprintf("%f", value);
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    while (end > 0 && text.at(end - 1) == QLatin1Char('.'))
        --end;
    text.truncate(end);
    return text;
}

} // namespace zr::section
