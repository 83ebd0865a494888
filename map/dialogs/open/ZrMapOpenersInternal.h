#pragma once
// What the "Load Grid" dialog needs of the openers to show the new map it
// makes; not for other callers.
#include <QString>
#include <memory>

class CMainFrame;

namespace zr {
class CChildFrameMap;
class CMapDoc;

namespace openers {

// Shows a new map document (made and laid out by the caller) in a map
// window titled `name`; null when no window could be made.
CChildFrameMap* ShowNewMapWindow(CMainFrame& frame, std::unique_ptr<CMapDoc> doc, const QString& name);

// Forgets the batch answer about backups once control is back in the event
// loop (the end of a project's or a drop's batch of opens).
void EndMapBatchSoon(CMainFrame& frame);
// A new main frame starts without a batch.
void ForgetMapBatch();

} // namespace openers
} // namespace zr
