/*
 * Runs grid loads on the user-interface thread while keeping the window responsive. One
 * process-wide state holds the display, the image that Cancel applies to and the throttle for
 * pending events. A GridLoadScope points that state at its image, Load feeds each step to
 * OnGridLoadProgress, and the scope's end restores what was there before. Since events run in
 * mid-load, a second load can start inside the first, so scopes must end in the reverse order of
 * their start.
 */
#include "map/dialogs/open/ZrGridLoad.h"

#include <QCoreApplication>

#include "app/progress/ZrDelayedProgress.h"
#include "libs/raster/CProgressInterface.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/MapDialogText.h"

namespace zr {

namespace {

struct GridLoadState {
    CProgressInterface display;
    CmImage* target = nullptr;
    bool cancelled = false;  // the user asked the current load to stop
    std::function<qint64()> clock;
    std::function<void()> pump;
    qint64 lastPump = 0;
    bool pumped = false;
};

GridLoadState& GridLoadStateOf()
{
    static GridLoadState state;
    return state;
}

qint64 GridLoadNow()
{
    const GridLoadState& s = GridLoadStateOf();
    return s.clock ? s.clock() : ZrProgressTick();
}

// A distinct address for the busy guard of the load itself, so the program
// and the project refuse to close while any grid load runs.
const char kGridLoadBusyKey = 0;

} // namespace

CProgressInterface& GridLoadProgress()
{
    return GridLoadStateOf().display;
}

CmImage* GridLoadTarget()
{
    return GridLoadStateOf().target;
}

int OnGridLoadProgress(unsigned count, unsigned index)
{
    GridLoadState& s = GridLoadStateOf();
    if (count > 0 && index == count - 1)
        s.display.ShowWindow(false);
    // The display takes ints; a count past their range is shown scaled.
    const unsigned high = count > 0 ? count - 1 : 0;
    // For the largest count, 4294967295, the last index is 4294967294 and the scale 0.5, so the
    // range ends at 2147483647. Smaller counts that fit an int keep a scale of 1.
    constexpr unsigned kIntMax = 0x7fffffffu;
    const double scale = high > kIntMax ? double(kIntMax) / double(high) : 1.0;
    s.display.SetProRange(0, int(double(high) * scale));
    s.display.SetPos(int(double(std::min(index, high)) * scale));
    const qint64 now = GridLoadNow();
    // The first step after a scope starts pumps at once, whatever the clock says, because the
    // constructor clears the pumped flag.
    if (!s.pumped || now - s.lastPump >= kPumpIntervalMs) {
        s.pumped = true;
        s.lastPump = now;
        if (s.pump)
            s.pump();
        else if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    return 1;
}

void OnGridLoadCancel()
{
    GridLoadState& s = GridLoadStateOf();
    if (s.target) {
        s.cancelled = true;
        s.target->SetCancel(1);
    }
}

void SetGridLoadClock(std::function<qint64()> clock)
{
    GridLoadStateOf().clock = std::move(clock);
}

void SetGridLoadPump(std::function<void()> pump)
{
    GridLoadStateOf().pump = std::move(pump);
}

// The outer target and cancel flag are saved in the initialiser list, before the body overwrites
// the shared state. A nested load therefore starts with a clear flag and cannot lose a cancel
// already asked of the outer one.
GridLoadScope::GridLoadScope(CmImage* image, const void* busyDocument)
    : m_image(image), m_outer(GridLoadStateOf().target), m_outerCancelled(GridLoadStateOf().cancelled),
      m_loadGuard(&kGridLoadBusyKey)
{
    if (busyDocument)
        m_documentGuard.emplace(busyDocument);
    GridLoadState& s = GridLoadStateOf();
    s.target = image;
    s.cancelled = false;
    s.pumped = false;
    s.display.SetCancelHandler(&OnGridLoadCancel);
    s.display.SetTitle(mapdlg::Tr("Open Data...", "打开数据..."));
    s.display.ShowWindow(true);
}

GridLoadScope::~GridLoadScope()
{
    GridLoadState& s = GridLoadStateOf();
    s.display.ShowWindow(false);
    s.target = m_outer;
    s.cancelled = m_outerCancelled;
}

bool GridLoadScope::Cancelled() const
{
    // Ask this while the scope is alive: its destructor puts the outer load's flag back.
    return GridLoadStateOf().cancelled;
}

int GridLoadScope::Load(const QString& path, const QString& projection)
{
    if (!m_image)
        return 0;
    return m_image->LoadImageA(
        path, [](int count, int index) { return OnGridLoadProgress(unsigned(count), unsigned(index)); },
        projection);
}

} // namespace zr
