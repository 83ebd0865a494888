/*
 * Loads a table of geomagnetic coefficients and evaluates the reference field from it over columns
 * of survey samples. Loading picks one path, reads the bytes under a size limit and hands them to
 * FieldModel::Parse, whose complaint is wrapped in an English or Chinese message. The column run
 * interpolates coefficients whenever the year changes and synthesizes the field sample by sample;
 * long columns are split over threads that share the inputs and a stop flag but write separate
 * ranges of the outputs. The anomaly and the height correction are plain element-wise steps that
 * take the resulting total field and gradient columns.
 */
#include "libs/processing/geomag/FieldColumns.h"

#include "libs/processing/filters/ProfileFilters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace zr::geomag {
namespace {

// The largest table accepted: IAGA's is about 35 KB.
constexpr qint64 kFieldTableMaxBytes = 4 * 1024 * 1024;
// Half the height step of the vertical gradient, km.
constexpr double kFieldHalfStepKm = 0.0005;
// Columns shorter than two of these are computed on the calling thread.
constexpr std::size_t kFieldSamplesPerThread = 65536;

QString FieldText(bool english, const char* en, const char* zh)
{
    return english ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

bool FieldReadTable(const QString& path, FieldModel& model, QString* error, bool english)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FieldText(english, "The geomagnetic reference field table %1 cannot be read.",
                               "无法读取地磁参考场系数表%1。")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Read no further than the limit, even from a file that grew after its
    // size was asked.
    const QByteArray bytes = file.size() > kFieldTableMaxBytes ? QByteArray() : file.read(kFieldTableMaxBytes + 1);
    // A file already over the limit is not read at all. Otherwise one byte more than the limit was
    // asked for, so a result of 4194305 bytes shows that the file grew past 4194304, while exactly
    // 4194304 bytes still passes.
    if (file.size() > kFieldTableMaxBytes || bytes.size() > kFieldTableMaxBytes) {
        if (error)
            *error = FieldText(english, "The geomagnetic reference field table %1 is too large to be a coefficient table.",
                               "地磁参考场系数表%1太大，不是系数表。")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    std::string why;
    if (!model.Parse(std::string_view(bytes.constData(), std::size_t(bytes.size())), &why)) {
        if (error)
            *error = FieldText(english, "The geomagnetic reference field table %1 does not parse: %2.",
                               "地磁参考场系数表%1格式错误：%2。")
                         .arg(QDir::toNativeSeparators(path), QString::fromStdString(why));
        return false;
    }
    return true;
}

} // namespace

bool LoadFieldModel(const QString& programFolder, const QString& userFolder, LoadedFieldModel& out, QString* error,
                    bool english)
{
    // Cleared first, so a failed load leaves an empty path and no coefficients of an earlier
    // table.
    out = LoadedFieldModel();
    QString path;
    if (!userFolder.isEmpty()) {
        QDir dir(userFolder);
        // Names sort as text, so igrf14coeffs.txt comes after igrf13coeffs.txt and is the one
        // taken.
        QStringList names = dir.entryList({QStringLiteral("igrf*coeffs.txt")}, QDir::Files | QDir::Readable, QDir::Name);
        if (!names.isEmpty())
            path = dir.filePath(names.last());
    }
    // The shipped table is used only when no user file matches. A user table that cannot be read
    // or parsed fails the load instead of falling back silently.
    if (path.isEmpty())
        path = QDir(programFolder).filePath(QLatin1String(kShippedFieldTable));
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = FieldText(english, "The geomagnetic reference field table %1 is missing.",
                               "缺少地磁参考场系数表%1。")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!FieldReadTable(path, out.model, error, english))
        return false;
    // Set only after a successful parse, so a non-empty path means that the model beside it is
    // filled.
    out.path = path;
    return true;
}

QString FieldDateRefusal(const LoadedFieldModel& loaded, double year, const QString& userFolder, bool english)
{
    if (!english)
        return QStringLiteral("日期%1超出地磁参考场系数表%2的范围（%3至%4）。请将更新的IAGA格式系数表"
                              "（igrfNNcoeffs.txt）放入%5。")
            .arg(QString::number(year, 'f', 2), QDir::toNativeSeparators(loaded.path),
                 QString::number(loaded.model.FirstYear(), 'f', 1), QString::number(loaded.model.LastYear(), 'f', 1),
                 QDir::toNativeSeparators(userFolder));
    // The many-argument form of arg() replaces all the markers in one pass, so a folder name that
    // itself contains "%1" is not substituted again.
    return QStringLiteral("The date %1 lies outside the geomagnetic reference field table %2, which covers %3 to "
                          "%4. Put a newer table in IAGA's layout (igrfNNcoeffs.txt) in %5.")
        .arg(QString::number(year, 'f', 2), QDir::toNativeSeparators(loaded.path),
             QString::number(loaded.model.FirstYear(), 'f', 1), QString::number(loaded.model.LastYear(), 'f', 1),
             QDir::toNativeSeparators(userFolder));
}

std::ptrdiff_t FirstYearOutside(const FieldModel& model, std::span<const double> years)
{
    // Null years are passed over here because FieldSlice turns them into null outputs; only a real
    // date outside the table is worth refusing.
    for (std::size_t k = 0; k < years.size(); ++k) {
        if (!zr::proc::IsNullValue(years[k]) && !model.Covers(years[k]))
            return std::ptrdiff_t(k);
    }
    return -1;
}

namespace {

// Samples [begin, end) of ComputeFieldColumns; progress and cancel are
// looked at only when `feedback` is given (the first slice's worker).
bool FieldSlice(const FieldModel& model, std::span<const double> lonDeg, std::span<const double> latDeg,
                std::span<const double> heightM, std::span<const double> years, const FieldOutputs& out,
                std::size_t begin, std::size_t end, const zr::proc::ProcessingFeedback* feedback,
                const std::atomic<bool>& stop)
{
    using zr::proc::IsNullValue;
    using zr::proc::kNullValue;
    std::array<double, kFieldCoefficientCount> coeffs{};
    // NaN equals no year, so the first valid sample always loads its coefficients.
    double coeffYear = std::numeric_limits<double>::quiet_NaN();
    const auto put = [](std::span<double> s, std::size_t k, double v) {
        if (!s.empty())
            s[k] = v;
    };
    const bool wantGradient = !out.dfdh.empty();
    for (std::size_t k = begin; k < end; ++k) {
        // True at the slice's first sample and every 65536 samples after it, which keeps the
        // atomic load and the callbacks out of the inner work.
        if (((k - begin) & 0xFFFF) == 0) {
            if (stop.load(std::memory_order_relaxed))
                return false;
            if (feedback) {
                if (feedback->Cancelled())
                    return false;
                feedback->Progress(double(k - begin) / double(end - begin));
            }
        }
        const double lon = lonDeg[k], lat = latDeg[k], hm = heightM[k], year = years[k];
        // A latitude beyond the poles or a year outside the table gives nulls as well, not just a
        // null input. Longitude has no range check, since it enters the synthesis only through its
        // sine and cosine.
        if (IsNullValue(lon) || IsNullValue(lat) || IsNullValue(hm) || IsNullValue(year) || lat < -90.0
            || lat > 90.0 || !model.Covers(year)) {
            for (std::span<double> s : {out.f, out.x, out.y, out.z, out.h, out.d, out.i, out.dfdh})
                put(s, k, kNullValue);
            continue;
        }
        // Consecutive samples with exactly the same decimal year reuse the coefficients; sorted or
        // constant dates therefore save most of the interpolation.
        if (year != coeffYear) {
            model.CoefficientsAt(year, coeffs);
            coeffYear = year;
        }
        const double altKm = hm / 1000.0;
        const FieldVector v = SynthesizeField(coeffs, lon, lat, altKm);
        put(out.f, k, v.f);
        put(out.x, k, v.x);
        put(out.y, k, v.y);
        put(out.z, k, v.z);
        put(out.h, k, v.h);
        put(out.d, k, v.d);
        put(out.i, k, v.i);
        if (wantGradient) {
            // Central difference over one metre: 0.0005 km up and down, and 2 · 0.0005 · 1000 = 1
            // m in the divisor. With 49999.98 nT above and 50000.00 nT below, the result is -0.02
            // nT per metre. It costs two more syntheses per sample, so it runs only when asked
            // for.
            const double up = SynthesizeField(coeffs, lon, lat, altKm + kFieldHalfStepKm).f;
            const double down = SynthesizeField(coeffs, lon, lat, altKm - kFieldHalfStepKm).f;
            out.dfdh[k] = (up - down) / (2.0 * kFieldHalfStepKm * 1000.0);
        }
    }
    return true;
}

} // namespace

bool ComputeFieldColumns(const FieldModel& model, std::span<const double> lonDeg, std::span<const double> latDeg,
                         std::span<const double> heightM, std::span<const double> years, const FieldOutputs& out,
                         const zr::proc::ProcessingFeedback* feedback)
{
    // The longitude column sets the length; the other inputs, and every output that is not empty,
    // are indexed up to it unchecked.
    const std::size_t count = lonDeg.size();
    // Every sample stands alone: long columns are split over a few threads.
    const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    // 200000 samples give 3 slices, anything below 131072 gives 1, and the count stops at 8 or the
    // hardware's threads. The upper bound must not drop below 1, which is why an unknown hardware
    // count of 0 is raised above.
    const std::size_t slices = std::clamp<std::size_t>(count / kFieldSamplesPerThread, 1, std::min<std::size_t>(hardware, 8));
    std::atomic<bool> stop{false};
    bool ok = true;
    if (slices == 1) {
        ok = FieldSlice(model, lonDeg, latDeg, heightM, years, out, 0, count, feedback, stop);
    } else {
        std::vector<std::thread> workers;
        // One char per slice, not vector<bool>, whose packed bits would make the workers write to
        // shared memory. Entry 0 stays 1, because the first slice reports through `ok`.
        std::vector<char> done(slices, 1);
        // Rounded up so that the slices reach the end: 200000 samples in 3 slices give a step of
        // 66667, and the last slice covers 133334 to 200000.
        const std::size_t step = (count + slices - 1) / slices;
        for (std::size_t s = 1; s < slices; ++s) {
            const std::size_t b = std::min(count, s * step), e = std::min(count, (s + 1) * step);
            // The slice's number and bounds are copied because they change with the loop; the rest
            // is held by reference and outlives the workers, which are joined below.
            workers.emplace_back([&, s, b, e] {
                done[s] = FieldSlice(model, lonDeg, latDeg, heightM, years, out, b, e, nullptr, stop) ? 1 : 0;
            });
        }
        // The calling thread does the first slice and is the only one to touch `feedback`, so the
        // callbacks need not be thread-safe. Its progress stands for the whole column.
        ok = FieldSlice(model, lonDeg, latDeg, heightM, years, out, 0, std::min(count, step), feedback, stop);
        if (!ok)
            stop.store(true);
        // Joining comes before `done` is read and before the locals the workers refer to go away.
        // After a cancel they leave at their next look at `stop`.
        for (std::thread& t : workers)
            t.join();
        for (char d : done)
            ok = ok && d;
    }
    if (ok && feedback)
        feedback->Progress(1.0);
    return ok;
}

// The length comes from `out`, so both inputs must be at least that long.
void FieldAnomaly(std::span<const double> t, std::span<const double> f, std::span<double> out)
{
    using zr::proc::IsNullValue;
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = IsNullValue(t[k]) || IsNullValue(f[k]) ? zr::proc::kNullValue : t[k] - f[k];
}

// With t = 50000 nT, a gradient of -0.02 nT per metre, a height of 150 m and a reference of 100 m,
// the result is 50000 + 0.02 · 50 = 50001 nT.
void HeightCorrection(std::span<const double> t, std::span<const double> dfdh, std::span<const double> heightM,
                      double referenceHeightM, std::span<double> out)
{
    using zr::proc::IsNullValue;
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = IsNullValue(t[k]) || IsNullValue(dfdh[k]) || IsNullValue(heightM[k])
                     ? zr::proc::kNullValue
                     : t[k] - dfdh[k] * (heightM[k] - referenceHeightM);
}

} // namespace zr::geomag
