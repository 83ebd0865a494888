/*
 * Narrows a general document window, its document or its widget to the page classes, giving null
 * when the object is missing or of another class.
 */
#include "map/frame/ZrPageFrame.h"

#include "app/CMainFrame.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"

namespace zr {

ZrPageFrame* ZrPageFrame::From(ZrChildFrame* frame) { return qobject_cast<ZrPageFrame*>(frame); }

const ZrPageFrame* ZrPageFrame::From(const ZrChildFrame* frame) { return qobject_cast<const ZrPageFrame*>(frame); }

ZrPageDocument* ZrPageFrame::GetPageDoc() const { return qobject_cast<ZrPageDocument*>(GetDocument()); }

ZrPageView* ZrPageFrame::GetPageView() const { return qobject_cast<ZrPageView*>(widget()); }

ZrPageFrame* ActiveSavablePageFrame(const CMainFrame& main)
{
    // qobject_cast passes null through, so w is also null when no window is active.
    ZrPageFrame* w = ZrPageFrame::From(main.ActiveChildFrame());
    return w && w->IsSavable() ? w : nullptr;
}

} // namespace zr
