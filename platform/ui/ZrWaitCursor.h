#pragma once
// The wait cursor over the whole program for one scope, while a long step
// runs on the user-interface thread; nothing without a GUI application.
namespace zr {

class ZrWaitCursor {
public:
    ZrWaitCursor();
    ~ZrWaitCursor();
    ZrWaitCursor(const ZrWaitCursor&) = delete;
    ZrWaitCursor& operator=(const ZrWaitCursor&) = delete;

private:
    bool m_set;
};

} // namespace zr
