#pragma once
// Loading a grid file into a grid image on the user-interface thread. The
// load reports each step to OnGridLoadProgress, which moves the grid-load
// progress display and lets pending events through (at most every
// kPumpIntervalMs) so the window stays responsive and its Cancel works;
// Cancel reaches OnGridLoadCancel, which stops the one image being loaded.
//
// Because events run in the middle of a load, a GridLoadScope marks the load
// busy for its whole length: the map window receiving the grid cannot be
// closed, nor can the program or the project, until the load has ended.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/progress/ZrBusyGuard.h"

class CmImage;
class CProgressInterface;

namespace zr {

// The progress display of grid loads: one per process. The main frame's
// progress indicator is wired to it by InstallMapOpenCommands.
CProgressInterface& GridLoadProgress();

// The image being loaded, null when no load runs.
CmImage* GridLoadTarget();

// The progress callback of a load: hides the display at the last step, sets
// its range 0 .. count - 1 and position index, and lets pending events
// through when the last pump is at least kPumpIntervalMs old. Returns 1.
int OnGridLoadProgress(unsigned count, unsigned index);
// The display's cancel handler: asks the image being loaded to stop.
void OnGridLoadCancel();

// Test seams: the millisecond clock of the throttle and the pump itself
// (empty functions restore the coarse tick and QCoreApplication::processEvents).
void SetGridLoadClock(std::function<qint64()> clock);
void SetGridLoadPump(std::function<void()> pump);

// One load: makes `image` the cancel target, registers the cancel handler,
// titles the display "Open Data..." and shows it; holds the busy guards
// (the load itself, and `busyDocument` when given) until destroyed, which
// hides the display and gives the cancel target back to any outer load.
class GridLoadScope {
public:
    GridLoadScope(CmImage* image, const void* busyDocument = nullptr);
    ~GridLoadScope();
    GridLoadScope(const GridLoadScope&) = delete;
    GridLoadScope& operator=(const GridLoadScope&) = delete;

    // CmImage::LoadImageA with OnGridLoadProgress. Non-zero on success.
    int Load(const QString& path, const QString& projection = {});
    // True when the user asked this load to stop.
    bool Cancelled() const;

private:
    CmImage* m_image;
    CmImage* m_outer;
    bool m_outerCancelled;
    ZrBusyGuard m_loadGuard;
    std::optional<ZrBusyGuard> m_documentGuard;
};

} // namespace zr
