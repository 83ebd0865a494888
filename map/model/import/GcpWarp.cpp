/*
 * Fills an open output raster by working backwards: each output pixel's map position goes through
 * a thin-plate spline to a source pixel, whose samples are copied without blending. The output is
 * cut into units, and each worker takes a contiguous run of them through transform, sample and
 * write, with its own source handle, spline and buffers. The workers share the output handle, the
 * error text and a failure flag; a mutex orders the writes, and the flag stops the others at their
 * next unit. The calling thread opens all workers, acts as the first one and joins the rest before
 * it reads the outcome.
 */
#include "map/model/import/GcpWarp.h"

#include "platform/gdal/ZrGdal.h"

#include <cpl_error.h>
#include <gdal_alg.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace zr::mapimport {

namespace {

// Output pixels one worker holds at once (their source positions and samples).
constexpr std::int64_t kGcpUnitPixels = std::int64_t{1} << 19;
// The second limit on a unit, for wide pixels: up to 16 bytes per pixel the pixel count decides,
// from 17 bytes on this one does.
constexpr std::int64_t kGcpUnitBytes = std::int64_t{8} << 20;
// Rows of one unit at most: enough for the source windows to be read in few
// calls, few enough for the threads to share the rows evenly.
constexpr int kGcpMaxBlockRows = 64;
// Output columns whose source window is read in one call, unless the window
// is larger than kGcpWindowBytes (the tile is then split).
constexpr int kGcpTileColumns = 256;
// Also the largest size allowed for a single pixel, so that a window of one pixel always fits.
constexpr std::int64_t kGcpWindowBytes = std::int64_t{8} << 20;
// Caps only the number of threads chosen from the hardware; a number set in the job is not held to
// it.
constexpr int kGcpMaxThreads = 8;

// A rectangle of the output: `lines` image lines from `line0`, `cols`
// columns from `col0`.
struct GcpUnit {
    int line0 = 0;
    int lines = 0;
    int col0 = 0;
    int cols = 0;
};

// What the workers have in common. The fields above the failure flag are filled before any worker
// exists and only read afterwards, so they need no lock.
struct GcpShared {
    const GcpWarpJob* job = nullptr;
    GDALDatasetH output = nullptr;
    int sampleBytes = 0;
    int pixelBytes = 0; // all bands of one pixel, interleaved
    // The bytes of one pixel without a source, pixelBytes long.
    std::vector<unsigned char> fillPixel;
    // Units form a grid of blockRows lines by chunkCols columns; the last ones in each direction
    // may be smaller.
    int blockRows = 1;
    int chunkCols = 1;
    std::int64_t chunksPerRow = 1;
    std::int64_t unitCount = 0;

    // Atomic so that workers can poll it between units without taking the mutex.
    std::atomic<bool> failed{false};
    std::mutex mutex; // the output handle and the error text
    QString error;

    GcpUnit Unit(std::int64_t index) const
    {
        const std::int64_t block = index / chunksPerRow;
        const std::int64_t chunk = index % chunksPerRow;
        GcpUnit u;
        u.line0 = static_cast<int>(block * blockRows);
        u.lines = static_cast<int>(std::min<std::int64_t>(blockRows, job->rows - block * blockRows));
        u.col0 = static_cast<int>(chunk * chunkCols);
        u.cols = static_cast<int>(std::min<std::int64_t>(chunkCols, job->columns - chunk * chunkCols));
        return u;
    }

    // Takes the mutex itself, so it must not be called while that is held. The first error keeps
    // its text; later ones only set the flag again.
    void Fail(const QString& why)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (error.isEmpty())
                error = why.isEmpty() ? QStringLiteral("GDAL could not read or write the picture.") : why;
            failed = true;
        }
    }
};

// Copies the picked source pixels of one tile; P is the pixel size when it
// is known at compile time, 0 otherwise.
template <int P>
void GcpCopyPixels(const std::int32_t* pos, int cols, int r0, int r1, int c0, int c1, unsigned char* out,
                   const unsigned char* window, int pmin, int lmin, std::int64_t windowWidth, int pixelBytes)
{
    // A size known at compile time lets the small memcpy below become a plain move instead of a
    // call.
    const int pix = P > 0 ? P : pixelBytes;
    for (int r = r0; r < r1; ++r) {
        // Positions are (pixel, line) pairs, stored row by row at the full width of the unit. A
        // tile of fewer columns therefore still steps by `cols`.
        const std::int32_t* rowPos = pos + 2 * (static_cast<std::int64_t>(r) * cols);
        unsigned char* rowOut = out + static_cast<std::int64_t>(r) * cols * pix;
        for (int c = c0; c < c1; ++c) {
            const std::int32_t p = rowPos[2 * c];
            // No source pixel: the fill that Transform put there stays.
            if (p < 0)
                continue;
            const std::int32_t l = rowPos[2 * c + 1];
            const unsigned char* src = window + ((l - lmin) * windowWidth + (p - pmin)) * pix;
            std::memcpy(rowOut + static_cast<std::int64_t>(c) * pix, src, static_cast<std::size_t>(pix));
        }
    }
}

// One thread's tools: a source handle, a spline and buffers reused from unit to unit. A GDAL data
// set must not be used by two threads at once, so each worker opens its own. Open must succeed
// before Run, which may then be called for several ranges in turn.
class GcpWorker {
public:
    explicit GcpWorker(GcpShared& shared)
        : m_shared(shared)
        , m_job(*shared.job)
    {
    }
    // Either handle may be null when Open stopped halfway.
    ~GcpWorker()
    {
        if (m_tps)
            GDALDestroyTPSTransformer(m_tps);
        if (m_source)
            GDALClose(m_source);
    }
    // A copy would release the same handle and spline twice.
    GcpWorker(const GcpWorker&) = delete;
    GcpWorker& operator=(const GcpWorker&) = delete;

    // Opens this worker's picture handle and spline (on the calling thread).
    bool Open(QString& error)
    {
        m_source = GDALOpenEx(m_job.sourcePath.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr,
                              nullptr);
        // The positions are checked against the sizes in the job, so a picture that changed on
        // disk since the job was made must be refused, or reads would go outside it.
        if (!m_source || GDALGetRasterXSize(m_source) != m_job.sourceWidth
            || GDALGetRasterYSize(m_source) != m_job.sourceHeight || GDALGetRasterCount(m_source) < m_job.bands) {
            error = zr::gdal::QuietErrors::Last();
            if (error.isEmpty())
                error = QStringLiteral("The picture could not be opened again.");
            return false;
        }
        m_tps = GDALCreateTPSTransformer(static_cast<int>(m_job.gcps.size()), m_job.gcps.data(), FALSE);
        if (!m_tps) {
            error = zr::gdal::QuietErrors::Last();
            return false;
        }
        // Buffers are sized for a full unit, so the smaller units at the right and bottom edges
        // fit as well.
        const std::size_t chunk = static_cast<std::size_t>(m_shared.chunkCols);
        const std::size_t unitPixels = chunk * static_cast<std::size_t>(m_shared.blockRows);
        m_x.resize(chunk);
        m_y.resize(chunk);
        m_z.resize(chunk);
        m_ok.resize(chunk);
        // Two 32-bit numbers per pixel: a unit of 524288 pixels takes 4 MiB of positions.
        m_pos.resize(2 * unitPixels);
        m_out.resize(unitPixels * static_cast<std::size_t>(m_shared.pixelBytes));
        return true;
    }

    // Units [begin, end), taken in the order in which their source lines
    // grow: pictures that decode only forwards (JPEG, PNG) are then decoded
    // once per worker, and lines shared by neighbouring units come from the
    // block cache.
    void Run(std::int64_t begin, std::int64_t end)
    {
        // GDAL keeps its last error per thread, so each run needs this on its own thread.
        zr::gdal::QuietErrors quiet;
        // An exception leaving a thread's function would end the program, so lack of memory is
        // turned into an ordinary failure here.
        try {
            const bool backwards = SourceLinesFall(begin, end);
            for (std::int64_t i = 0; i < end - begin; ++i) {
                if (m_shared.failed)
                    return;
                // For the range 10 to 14, running backwards visits 13, 12, 11, 10.
                const std::int64_t index = backwards ? end - 1 - i : begin + i;
                const GcpUnit unit = m_shared.Unit(index);
                // The step that fails has already recorded why, or found the failure of another
                // worker, so there is nothing to report here.
                if (!Transform(unit) || !Sample(unit) || !Write(unit))
                    return;
            }
        } catch (const std::bad_alloc&) {
            m_shared.Fail(QStringLiteral("Not enough memory to rectify the picture."));
        }
    }

private:
    // One spline call per output line of the unit; the source pixel of each
    // output pixel, or -1 where it falls outside the picture.
    bool Transform(const GcpUnit& u)
    {
        const int rows = m_job.rows;
        for (int r = 0; r < u.lines; ++r) {
            const int line = u.line0 + r;
            const int k = m_job.northUp ? rows - 1 - line : line;
            // Multiplied out for each line rather than summed up, so rounding does not build up
            // and the result does not depend on where units begin.
            const double y = m_job.ymin + k * m_job.cell;
            // All three arrays are filled again for each line, because the transform overwrites
            // them with its results.
            for (int j = 0; j < u.cols; ++j) {
                m_x[j] = m_job.xmin + static_cast<double>(u.col0 + j) * m_job.cell;
                m_y[j] = y;
                m_z[j] = 0.0;
            }
            // TRUE asks for the direction from map to picture: map X and Y go in, source pixel and
            // line come out in the same arrays.
            GDALTPSTransform(m_tps, TRUE, u.cols, m_x.data(), m_y.data(), m_z.data(), m_ok.data());
            std::int32_t* pos = m_pos.data() + 2 * (static_cast<std::int64_t>(r) * u.cols);
            const double w = m_job.sourceWidth;
            const double h = m_job.sourceHeight;
            for (int j = 0; j < u.cols; ++j) {
                const double px = m_x[j];
                const double ln = m_y[j];
                // The pixel whose square holds the position: the nearest
                // pixel centre. NaN fails every comparison and counts as outside.
                if (m_ok[j] && px >= 0.0 && px < w && ln >= 0.0 && ln < h) {
                    // The range test must come before the cast, as converting NaN or a huge value
                    // to an integer is undefined. For values from 0 up, the cast rounds down: 12.9
                    // becomes pixel 12.
                    pos[2 * j] = static_cast<std::int32_t>(px);
                    pos[2 * j + 1] = static_cast<std::int32_t>(ln);
                } else {
                    pos[2 * j] = -1;
                    pos[2 * j + 1] = -1;
                }
            }
        }
        // Every pixel starts as the fill and is overwritten where it has a source.
        const int pix = m_shared.pixelBytes;
        const std::size_t count = static_cast<std::size_t>(u.lines) * static_cast<std::size_t>(u.cols);
        if (pix == 1) {
            std::memset(m_out.data(), m_shared.fillPixel[0], count);
        } else {
            for (std::size_t i = 0; i < count; ++i)
                std::memcpy(m_out.data() + i * pix, m_shared.fillPixel.data(), static_cast<std::size_t>(pix));
        }
        return true;
    }

    // True when the middle of the range's last output line lies higher in
    // the picture than the middle of its first.
    bool SourceLinesFall(std::int64_t begin, std::int64_t end)
    {
        // A single unit has no order to choose.
        if (end - begin < 2)
            return false;
        const GcpUnit first = m_shared.Unit(begin);
        const GcpUnit last = m_shared.Unit(end - 1);
        double x[2], y[2], z[2] = {0.0, 0.0};
        int ok[2] = {0, 0};
        const int lines[2] = {first.line0, last.line0 + last.lines - 1};
        for (int i = 0; i < 2; ++i) {
            const int k = m_job.northUp ? m_job.rows - 1 - lines[i] : lines[i];
            x[i] = m_job.xmin + 0.5 * m_job.columns * m_job.cell;
            y[i] = m_job.ymin + k * m_job.cell;
        }
        // After the call y holds source lines. When either point fails or both lines are equal,
        // the units run forwards.
        GDALTPSTransform(m_tps, TRUE, 2, x, y, z, ok);
        return ok[0] && ok[1] && y[1] < y[0];
    }

    // The output range r0..r1, c0..c1 is relative to the unit and excludes its end; the source
    // bounds pmin..pmax and lmin..lmax include both ends.
    struct Tile {
        int r0, r1, c0, c1;
        int pmin, pmax, lmin, lmax;
    };

    // The tiles of the unit with the source window each spans; a window
    // above its budget splits its tile.
    void CollectTiles(const GcpUnit& u, int r0, int r1, int c0, int c1)
    {
        // Width is cut first: 600 columns become 0-256, 256-512 and 512-600.
        if (c1 - c0 > kGcpTileColumns) {
            for (int c = c0; c < c1; c += kGcpTileColumns)
                CollectTiles(u, r0, r1, c, std::min(c1, c + kGcpTileColumns));
            return;
        }
        // The bounds start inverted, so the first source pixel found sets all four.
        Tile t{r0, r1, c0, c1, INT32_MAX, -1, INT32_MAX, -1};
        for (int r = r0; r < r1; ++r) {
            const std::int32_t* pos = m_pos.data() + 2 * (static_cast<std::int64_t>(r) * u.cols);
            for (int c = c0; c < c1; ++c) {
                const std::int32_t p = pos[2 * c];
                if (p < 0)
                    continue;
                const std::int32_t l = pos[2 * c + 1];
                t.pmin = std::min(t.pmin, p);
                t.pmax = std::max(t.pmax, p);
                t.lmin = std::min(t.lmin, l);
                t.lmax = std::max(t.lmax, l);
            }
        }
        // No pixel of the tile has a source: there is nothing to read, and the fill stands.
        if (t.pmax < 0)
            return;
        const std::int64_t ww = std::int64_t{t.pmax} - t.pmin + 1;
        const std::int64_t wh = std::int64_t{t.lmax} - t.lmin + 1;
        // A window of 6000 x 1000 pixels of 3 bytes is 18000000 bytes, above the 8388608 allowed,
        // so the tile is halved, by rows as long as it has more than one. A tile of one pixel has
        // a window of one pixel, which fits, so the recursion ends.
        if (ww * wh * m_shared.pixelBytes > kGcpWindowBytes && (r1 - r0 > 1 || c1 - c0 > 1)) {
            if (r1 - r0 > 1) {
                const int mid = r0 + (r1 - r0) / 2;
                CollectTiles(u, r0, mid, c0, c1);
                CollectTiles(u, mid, r1, c0, c1);
            } else {
                const int mid = c0 + (c1 - c0) / 2;
                CollectTiles(u, r0, r1, c0, mid);
                CollectTiles(u, r0, r1, mid, c1);
            }
            return;
        }
        m_tiles.push_back(t);
    }

    // Reads each tile's source window (all bands at once), the windows in
    // the order of their first lines, and copies the picked pixels.
    bool Sample(const GcpUnit& u)
    {
        m_tiles.clear();
        CollectTiles(u, 0, u.lines, 0, u.cols);
        // Any order gives the same picture, because tiles do not overlap in the output; this one
        // keeps the reads moving forwards through the source.
        std::stable_sort(m_tiles.begin(), m_tiles.end(), [](const Tile& a, const Tile& b) { return a.lmin < b.lmin; });
        const int pix = m_shared.pixelBytes;
        for (const Tile& t : m_tiles) {
            const std::int64_t ww = std::int64_t{t.pmax} - t.pmin + 1;
            const std::int64_t wh = std::int64_t{t.lmax} - t.lmin + 1;
            // The vector keeps its capacity when it shrinks, so after a few tiles it seldom
            // allocates. CollectTiles has already bounded the size.
            m_window.resize(static_cast<std::size_t>(ww * wh * pix));
            // The window and the buffer have the same size, so GDAL does not resample. The
            // spacings interleave the bands: the next pixel is pix bytes on, the next line ww *
            // pix, the next band sampleBytes. The null band list means the first `bands` bands.
            const CPLErr err = GDALDatasetRasterIOEx(m_source, GF_Read, t.pmin, t.lmin, static_cast<int>(ww),
                                                     static_cast<int>(wh), m_window.data(), static_cast<int>(ww),
                                                     static_cast<int>(wh), m_job.type, m_job.bands, nullptr, pix,
                                                     ww * pix, m_shared.sampleBytes, nullptr);
            if (err != CE_None) {
                m_shared.Fail(zr::gdal::QuietErrors::Last());
                return false;
            }
            const unsigned char* window = m_window.data();
            // The common pixel sizes get their own copy loop; other sizes use the general one.
            switch (pix) {
            case 1:
                GcpCopyPixels<1>(m_pos.data(), u.cols, t.r0, t.r1, t.c0, t.c1, m_out.data(), window, t.pmin, t.lmin,
                                 ww, pix);
                break;
            case 3:
                GcpCopyPixels<3>(m_pos.data(), u.cols, t.r0, t.r1, t.c0, t.c1, m_out.data(), window, t.pmin, t.lmin,
                                 ww, pix);
                break;
            case 4:
                GcpCopyPixels<4>(m_pos.data(), u.cols, t.r0, t.r1, t.c0, t.c1, m_out.data(), window, t.pmin, t.lmin,
                                 ww, pix);
                break;
            default:
                GcpCopyPixels<0>(m_pos.data(), u.cols, t.r0, t.r1, t.c0, t.c1, m_out.data(), window, t.pmin, t.lmin,
                                 ww, pix);
                break;
            }
        }
        return true;
    }

    // Writes the unit's lines, one thread at a time.
    bool Write(const GcpUnit& u)
    {
        std::lock_guard<std::mutex> lock(m_shared.mutex);
        // Tested again under the lock, since another worker may have failed while this one waited
        // for it.
        if (m_shared.failed)
            return false;
        const int pix = m_shared.pixelBytes;
        for (int r = 0; r < u.lines; ++r) {
            unsigned char* row = m_out.data() + static_cast<std::int64_t>(r) * u.cols * pix;
            const CPLErr err = GDALDatasetRasterIOEx(m_shared.output, GF_Write, u.col0, u.line0 + r, u.cols, 1, row,
                                                     u.cols, 1, m_job.type, m_job.bands, nullptr, pix,
                                                     static_cast<GSpacing>(u.cols) * pix, m_shared.sampleBytes,
                                                     nullptr);
            if (err != CE_None) {
                // The mutex is already held here, so Fail would deadlock; the text and the flag
                // are set directly.
                if (m_shared.error.isEmpty())
                    m_shared.error = zr::gdal::QuietErrors::Last();
                if (m_shared.error.isEmpty())
                    m_shared.error = QStringLiteral("GDAL could not write the picture.");
                m_shared.failed = true;
                return false;
            }
        }
        return true;
    }

    // Both references must stay valid as long as the worker; GcpWarpRows declares the shared state
    // before its workers, so it is destroyed after them.
    GcpShared& m_shared;
    const GcpWarpJob& m_job;
    GDALDatasetH m_source = nullptr;
    void* m_tps = nullptr;
    // Coordinates of one output line, replaced in place by the transform.
    std::vector<double> m_x, m_y, m_z;
    std::vector<int> m_ok;
    // Source pixel and line for each pixel of the current unit, written by Transform and read by
    // CollectTiles and the copy loops.
    std::vector<std::int32_t> m_pos;
    std::vector<unsigned char> m_out;
    std::vector<unsigned char> m_window;
    std::vector<Tile> m_tiles;
};

} // namespace

// Returns only when all its threads have ended. The output handle stays open and remains the
// caller's to close, also after a failure.
bool GcpWarpRows(const GcpWarpJob& job, GDALDatasetH output, QString& error)
{
    GcpShared shared;
    shared.job = &job;
    shared.output = output;
    shared.sampleBytes = GDALGetDataTypeSizeBytes(job.type);
    if (shared.sampleBytes <= 0 || job.bands <= 0 || job.columns <= 0 || job.rows <= 0) {
        error = QStringLiteral("The picture has no samples to rectify.");
        return false;
    }
    const std::int64_t pixelBytes = std::int64_t{shared.sampleBytes} * job.bands;
    // Ensures that one pixel fits a window, on which the splitting of tiles relies, and that the
    // size fits an int.
    if (pixelBytes > kGcpWindowBytes) {
        error = QStringLiteral("The picture has too many bands to rectify.");
        return false;
    }
    shared.pixelBytes = static_cast<int>(pixelBytes);

    // 255 in the sample type, repeated for every band.
    std::vector<unsigned char> fillSample(static_cast<std::size_t>(shared.sampleBytes));
    const double fill = 255.0;
    // The value 255 itself is converted, not the largest value of the type: a 16-bit picture is
    // filled with 255, not 65535.
    GDALCopyWords(&fill, GDT_Float64, 0, fillSample.data(), job.type, 0, 1);
    for (int b = 0; b < job.bands; ++b)
        shared.fillPixel.insert(shared.fillPixel.end(), fillSample.begin(), fillSample.end());

    int threads = job.threads > 0 ? job.threads
                                  : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kGcpMaxThreads);
    // For 10000 x 8000 pixels of 3 bytes and 8 threads: unitPixels is 524288, chunkCols 10000,
    // blockRows 52, with one chunk per row and 154 units.
    const std::int64_t unitPixels = std::max<std::int64_t>(1, std::min(kGcpUnitPixels, kGcpUnitBytes / pixelBytes));
    shared.chunkCols = static_cast<int>(std::min<std::int64_t>(job.columns, unitPixels));
    shared.blockRows = static_cast<int>(std::clamp<std::int64_t>(unitPixels / shared.chunkCols, 1, kGcpMaxBlockRows));
    // Aims at four or more blocks per thread, so that short pictures are shared too: 100 rows and
    // 8 threads give 100 / 32 = 3 rows a block. With fewer rows than that the block is one row.
    shared.blockRows = std::max(1, std::min(shared.blockRows, job.rows / (threads * 4)));
    shared.chunksPerRow = (job.columns + std::int64_t{shared.chunkCols} - 1) / shared.chunkCols;
    shared.unitCount = (job.rows + std::int64_t{shared.blockRows} - 1) / shared.blockRows * shared.chunksPerRow;
    // No more threads than units, so no range is empty. 154 units over 8 threads start at 0, 19,
    // 38, 57, 77 and so on, each range ending where the next begins.
    threads = static_cast<int>(std::min<std::int64_t>(threads, shared.unitCount));

    try {
        std::vector<std::unique_ptr<GcpWorker>> workers;
        // All workers are opened before any thread starts, so a failure here can return at once
        // with nothing to join.
        for (int t = 0; t < threads; ++t) {
            workers.push_back(std::make_unique<GcpWorker>(shared));
            if (!workers.back()->Open(error)) {
                if (error.isEmpty())
                    error = QStringLiteral("The control points give no spline.");
                return false;
            }
        }
        // Each worker takes one contiguous run of units.
        const auto rangeStart = [&](int t) { return shared.unitCount * t / threads; };
        std::vector<std::thread> pool;
        // Worker 0 belongs to the calling thread and counts as started.
        int started = 1;
        for (int t = 1; t < threads; ++t) {
            try {
                // The index and the bounds are captured by value, because the loop goes on
                // changing t while the thread runs.
                pool.emplace_back([&workers, t, b = rangeStart(t), e = rangeStart(t + 1)] { workers[t]->Run(b, e); });
                ++started;
            } catch (const std::system_error&) {
                // The system gives no more threads. `started` marks the first range left without
                // one.
                break;
            }
        }
        // Runs no thread could take fall to the calling one.
        workers[0]->Run(rangeStart(0), rangeStart(1));
        // Worker 0 can take these because its own run is over. After a failure each of these calls
        // ends at its first look at the flag.
        for (int t = started; t < threads; ++t)
            workers[0]->Run(rangeStart(t), rangeStart(t + 1));
        // The threads use the workers and the shared state, so they must end before either goes
        // out of scope.
        for (std::thread& th : pool)
            th.join();
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("Not enough memory to rectify the picture.");
        return false;
    }
    if (shared.failed) {
        // Read without the mutex, as every thread has been joined by now.
        error = shared.error;
        return false;
    }
    return true;
}

} // namespace zr::mapimport
