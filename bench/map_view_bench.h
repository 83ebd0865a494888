#pragma once
// Shared by the parts of the map view benchmark: the synthetic survey field,
// the map made from it and the peer programs' runner.
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace zr {
class ZrPageDocument;
class ZrPageView;
} // namespace zr

namespace mapbench {

// The field of the map: 2000 x 2000 nodes 10 m apart.
constexpr int kSide = 2000;
constexpr double kCell = 10.0;
constexpr double kOriginX = 500000.0;
constexpr double kOriginY = 3000000.0;
// The page is printed at 1:50,000: 500 m to the centimetre.
constexpr double kScaleDenominator = 50000.0;
constexpr double kMetresPerCm = kScaleDenominator / 100.0;
constexpr int kLevels = 100;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

using Clock = std::chrono::steady_clock;
inline double SecondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A total-field survey over a few buried dipoles on a regional gradient,
// with reading noise from a fixed seed; `side` x `side` nodes `cell` apart,
// northernmost row first. The same seed gives the same values on every run.
std::vector<double> MakeField(int side, double cell);

// Writes the values as a one-band GeoTIFF whose pixel centres lie on the
// nodes the contour tracer places (half a cell north-east of the grid's own).
bool WriteGeoTiff(const QString& path, const std::vector<double>& values, int side, double cell, double nullValue);

// The map the view parts open: the grid as a coloured grid layer and a
// contour layer of kLevels levels traced from it, saved by the map document.
struct MapFixture {
    QString folder;
    QString gridPath;
    QString tifPath;
    QString mapPath;
    double zMin = 0.0;
    double zMax = 0.0;
    double base = 0.0;
    double interval = 0.0;
    long long contourLines = 0;
    long long contourVertices = 0;
    bool ok = false;
};
MapFixture BuildMapFixture(const QString& folder);

// Runs a peer program to the end; its wall time in seconds, -1 when it
// could not be started or failed.
double RunPeer(const QString& program, const QStringList& arguments, const QString& workingFolder = {});

// (a) the peer's side: the grid and the same levels drawn into a
// 1600 x 1000 PNG by the mapping tools; best of `runs`, -1 when missing.
double GmtDrawSeconds(const MapFixture& map, int runs);
// (e) the contour build against the contour program on a 4000 x 4000 grid.
double ContourBuildVsGdal(const QString& folder);
// (f) saving the map against writing its bytes with fwrite and fsync.
double SaveVsFsync(const MapFixture& map);
// The same for an open page document saved to `path`; the plain copy goes
// into `folder`.
double SaveVsFsync(zr::ZrPageDocument& doc, const QString& path, const QString& folder);

// A save timed against fwrite + fsync of the bytes it writes: `save` writes
// the file at `path` and returns its seconds (negative when it failed). One
// save first gives the bytes; then `runs` times the save and the plain write
// into `folder` take turns, so both meet the disk in the same moods.
struct SaveTimes {
    double ours = -1.0;   // best save, seconds
    double theirs = -1.0; // best fwrite + fsync, seconds
    qint64 bytes = 0;     // size of the saved file
};
// False when a save or the plain write failed.
bool TimeSaveAgainstFsync(const std::function<double()>& save, const QString& path, const QString& folder, int runs,
                          SaveTimes& out);

// The view parts (a) to (d), in one window; `parts` names those to run
// ("abcd"; opening the map always comes first).
struct ViewResults {
    double firstFrameSeconds = -1.0;
    double panFrameMs = -1.0;
    double blitMs = -1.0;
    double zoomRenderMs = -1.0;
    double cancelMs = -1.0;
};
ViewResults RunViewParts(const MapFixture& map, const QString& parts);

// One open page window: the document and a view of it (the view goes first).
struct OpenPage {
    std::unique_ptr<zr::ZrPageDocument> doc;
    std::unique_ptr<zr::ZrPageView> view;
    OpenPage();
    OpenPage(OpenPage&&) noexcept;
    OpenPage& operator=(OpenPage&&) noexcept;
    ~OpenPage();
};
// What the view parts need of a kind of page window: opening a file into a
// shown view of kViewWidth x kViewHeight (false, with a message, when the
// file did not open), fitting the whole page, and optionally the reference
// floor printed after (c) in milliseconds.
struct PageViewKind {
    std::function<bool(OpenPage& page, const QString& path)> open;
    std::function<void(zr::ZrPageView& view)> fullPage;
    std::function<double(zr::ZrPageView& view)> referenceFloorMs;
};
// Gives an opened document a view of the bench's size, bound and shown.
void ShowPage(OpenPage& page, std::unique_ptr<zr::ZrPageView> view);
// The view parts on the page file at `path`, opened as `kind` says.
ViewResults RunViewParts(const QString& path, const QString& parts, const PageViewKind& kind);

// Paints the widget it filters as a bare drawImage of image at offset,
// instead of the widget's own paint: the floor a view's frame is measured
// against.
class BlitFilter : public QObject {
public:
    QImage image;
    QPoint offset;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        QPainter painter(static_cast<QWidget*>(watched));
        painter.drawImage(offset, image);
        return true;
    }
};

// What every map benchmark does first: large blocks kept for reuse as the
// workstation keeps them, an application (offscreen unless a display is
// set), the map item classes, and a scratch folder that also holds the paper
// tables and grid properties. The parts named on the command line ("e f")
// run alone; all run when none is named.
class MapBenchStart {
public:
    MapBenchStart(int& argc, char** argv);
    ~MapBenchStart();
    // Empty when no scratch folder could be made.
    QString Folder() const { return m_folder; }
    bool Wanted(char part) const;

private:
    std::unique_ptr<QApplication> m_app;
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_only;
};

// One part of a benchmark whose parts each measure one figure in the scratch
// folder: its letter on the command line, its key on the summary line, the
// decimals shown, and the measurement (negative when it failed).
struct BenchPart {
    char part;
    const char* key;
    int decimals;
    std::function<double(const QString& folder)> run;
};

// The whole main of such a benchmark: starts the application in a scratch
// folder, runs the parts asked for in
// order and prints the summary line. Returns the process's exit code.
int RunBenchParts(int argc, char** argv, const std::vector<BenchPart>& parts);

} // namespace mapbench
