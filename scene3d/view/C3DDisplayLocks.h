#pragma once
// The two lock flags of a 3-D window's display panel. The window's frame
// holds one and hands it to its view; a view without one (no frame) has no
// panel, which stops mouse turning and spinning as the panel's absence does.
#include <functional>

namespace zr::scene3d {

struct C3DDisplayLocks {
    bool LockInclination = false;
    bool LockDeclination = false;
    // Set by the panel: brings its fields up to the view's camera values.
    std::function<void()> sync;

    bool BothLocked() const { return LockInclination && LockDeclination; }
};

} // namespace zr::scene3d
