#pragma once
// What the layers built from a line database share when they read it: the
// message for a database without coordinate columns, whole X and Y columns
// of one line brought into the map's coordinates, the points a mask column
// keeps, and the progress stepping of a build that reads millions of points.
#include <QString>

#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class ZrChannel;
class ZrDataBase;
class ZrLine;
class ZrTransform;

namespace zr::items {

// True for a sample that holds no value (the engine's null value, or no
// finite number).
inline bool IsMissingSample(double value)
{
    return !(std::fabs(value) < 4294967295.0);
}

// "The X and Y columns of the database are not specified!" (caption
// "Error!"), through ShowMessage.
void ShowNoCoordinateColumns();

// The conversion of survey coordinates onto a map: only a geographic
// database on a projected map converts (longitude/latitude to the map's
// X/Y); null otherwise, and null when the map's system cannot be set up.
std::unique_ptr<ZrTransform> MakeSurveyToMapTransform(const QString& databaseProj4, const QString& mapProj4);

// Reads the X and Y columns of `line` whole: n = the X column's point count;
// a shorter Y column reads as missing values past its end. With a transform
// the points go through it in one call; a point that does not convert comes
// back missing. False when a column is absent.
bool ReadLineXY(ZrLine& line, int xChannel, int yChannel, ZrTransform* transform, std::vector<double>& x,
                std::vector<double>& y);

// Converts the whole columns `x` and `y` through `transform` (nothing without
// one), first marking in `usable` which points had coordinates: those that
// come back without are the ones the map's system refused.
void ConvertMarkingUsable(ZrTransform* transform, std::vector<double>& x, std::vector<double>& y,
                          std::vector<char>& usable);

// Per point of a line, n points: true where the mask column `channel` holds
// a value (a 0 is a value; an empty or blank text and the null value are
// not). Numbers are read whole in one copy into `scratch`; texts only for a
// text column.
void ReadColumnMask(const ZrChannel& channel, size_t n, std::vector<char>& keep, std::vector<double>& scratch);

// The points of the selected lines, counted by their X column: the whole of
// a build's progress.
std::int64_t SelectedPointCount(ZrDataBase& db, int xChannel);

// Steps the global progress display every kEvery points of a whole run of
// `total` points; Step is false once the user cancelled.
class PointProgress {
public:
    static constexpr std::int64_t kEvery = 4096;
    explicit PointProgress(std::int64_t total) : m_total(total < 1 ? 1 : total) {}
    // The position of the next point; asks the display only every kEvery.
    bool Step(std::int64_t done)
    {
        if (done < m_next)
            return true;
        m_next = done + kEvery;
        return Report(done);
    }

private:
    bool Report(std::int64_t done) const;
    std::int64_t m_total;
    std::int64_t m_next = 0;
};

// Work on whole columns that runs one line behind their reading: the
// caller reads a line into Next(), hands it over with Submit() and reads
// the next while a second thread runs the work on the one before. The work
// sees the lines one at a time, in the order they were read. Finish() (or
// the destructor) waits for the work on the last line.
class OverlappedColumnWork {
public:
    using Work = std::function<void(std::span<const double>)>;
    explicit OverlappedColumnWork(Work work);
    ~OverlappedColumnWork();
    OverlappedColumnWork(const OverlappedColumnWork&) = delete;
    OverlappedColumnWork& operator=(const OverlappedColumnWork&) = delete;

    std::vector<double>& Next();
    void Submit();
    // Hands over values the caller keeps, unchanged, until Finish().
    void Submit(std::span<const double> values);
    void Finish();

private:
    void Run();
    Work m_work;
    std::vector<double> m_buffers[2];
    std::span<const double> m_handed[2];
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int64_t m_submitted = 0;
    std::int64_t m_done = 0;
    bool m_finishing = false;
    std::thread m_thread;
};

// The smallest and largest of values that are not missing.
struct ValueExtent {
    double minimum = 0.0;
    double maximum = 0.0;
    bool any = false;
    void Add(std::span<const double> values)
    {
        for (const double v : values) {
            if (IsMissingSample(v))
                continue;
            if (!any || v < minimum)
                minimum = v;
            if (!any || v > maximum)
                maximum = v;
            any = true;
        }
    }
};

// One column of the selected lines read whole, line after line, in line
// order; a line without the column or without points is left out. After a
// whole walk of at most kKeptValues values they stay with the database until
// its next change, so that the next walk of that column over the same lines
// reads nothing from the file: a dialog's estimates followed by another
// dialog's classes read the survey once.
class SelectedColumnWalk {
public:
    static constexpr std::size_t kKeptValues = std::size_t(1) << 24;
    using LineWork = std::function<void(std::span<const double>)>;
    // Asked before each line of the database (its index, the line count);
    // false cancels the walk.
    using Step = std::function<bool(int line, int lines)>;

    // Hands every line's values to `work`, on a second thread one line behind
    // the reading. False when `step` cancelled.
    static bool Walk(ZrDataBase& db, int channel, const LineWork& work, const Step& step = {});
    // Every value of the walk's lines one after another, when they are kept
    // for the database as it is now; empty otherwise. The values stay valid
    // while `holder` is held. `extent`, when given, is set to theirs.
    static std::span<const double> Kept(ZrDataBase& db, int channel, std::shared_ptr<const void>& holder,
                                        ValueExtent* extent = nullptr);
};

} // namespace zr::items
