/*
 * Ties the CAD toolbar to a page view both ways: command state is asked of the toolbar, while its
 * requests reach the view or the document, which is looked up at each call.
 */
#include "map/view/ZrPageViewCadHost.h"

#include "map/view/MapEditScope.h"
#include "map/view/ZrCADToolBar.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/ui/ZrCommandTarget.h"

namespace zr {

namespace {

// The edit scope lasts as long as this object, so whoever receives the guard ends the scope by
// destroying it.
class PageViewCadGuard final : public ZrCadEditGuard {
public:
    explicit PageViewCadGuard(ZrPageDocument* doc) : m_scope(doc) {}

private:
    MapEditScope m_scope;
};

} // namespace

bool CadToolBarCommandState(int id, bool editing, ZrCommandState& state)
{
    ZrCADToolBar* bar = FindCadToolBar();
    bool enabled = false;
    bool checked = false;
    if (!bar || !bar->CommandState(id, editing, enabled, checked))
        return false;
    state.enabled = enabled;
    // A command that was already checkable stays so when unchecked; the toolbar can only add the
    // property.
    state.checkable = checked || state.checkable;
    state.checked = checked;
    return true;
}

ZrPageViewCadHost::~ZrPageViewCadHost()
{
    // Another host may have been attached since, and its view must stay attached.
    if (ZrCADToolBar* bar = FindCadToolBar(); bar && bar->Host() == this)
        bar->AttachView(nullptr);
}

QWidget* ZrPageViewCadHost::CadWidget() const { return m_pageView->Viewport(); }

model::ZrRect ZrPageViewCadHost::CadClientRect() const { return m_pageView->ClientRect(); }

void ZrPageViewCadHost::CadMarkModified()
{
    if (ZrPageDocument* doc = CadDocument())
        doc->SetModifiedFlag(true);
}

void ZrPageViewCadHost::CadRefresh(bool render) { m_pageView->RefreshView(render); }

std::unique_ptr<ZrCadEditGuard> ZrPageViewCadHost::CadEditScope()
{
    return std::make_unique<PageViewCadGuard>(CadDocument());
}

bool ZrPageViewCadHost::CadForwardCommand(int id) { return m_pageView->OnCommand(id); }

} // namespace zr
