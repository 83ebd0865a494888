// Where the section creation dialogs launched from the main frame build.
#include "section/frame/SectionBuildTargets.h"

#include "app/CMainFrame.h"
#include "map/frame/ZrPageFrame.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/view/CDlgSecView.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace zr {

std::optional<section::SectionBuildTarget> SectionTargetOf(ZrPageFrame* window)
{
    if (!window)
        return std::nullopt;
    ZrPageDocument* doc = window->GetPageDoc();
    ZrPageView* view = window->GetPageView();
    // A document without a page and a page of another type both end as null here, so one test
    // covers them.
    auto* page = doc ? dynamic_cast<model::ZrSecBasemap*>(doc->GetPage()) : nullptr;
    if (!view || !page)
        return std::nullopt;
    // The target holds plain pointers to document, page and view, so it may be used only while its
    // window is alive.
    section::SectionBuildTarget target;
    target.doc = doc;
    target.page = page;
    // A finished build ends any drawing tool of the section view, then
    // the view draws the page again.
    target.finish = [view] {
        // Other page views have no drawing tool to end and are just refreshed.
        if (auto* sectionView = qobject_cast<CDlgSecView*>(view))
            sectionView->EndDrawingTool();
        view->RefreshView(true);
    };
    return target;
}

// Nothing is searched or opened here. The two functions keep a pointer to the frame and look for
// windows each time they are called, so the frame must outlive the targets.
section::SectionBuildTargets MainFrameSectionTargets(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    section::SectionBuildTargets targets;
    targets.current = [main](bool activate) {
        auto* window = dynamic_cast<ZrPageFrame*>(main->FindSectionFrame(activate ? 1 : 0));
        // Only an activating call may open a map. Example: with no section window, current(false)
        // returns nullopt at once, while current(true) runs the open command and searches again;
        // if still nothing is found, SectionTargetOf turns the null window into nullopt.
        if (!window && activate) {
            OnOpenSectionMaps(*main, SecMapKind::Section);
            window = dynamic_cast<ZrPageFrame*>(main->FindSectionFrame(1));
        }
        return SectionTargetOf(window);
    };
    targets.newMap = [main]() -> std::optional<section::SectionBuildTarget> {
        ZrPageDocument* doc = NewSectionMap(*main);
        if (!doc)
            return std::nullopt;
        // NewSectionMap returns a document, but a target also needs the view, so the window
        // showing that document is looked up.
        for (CChildFrameSec* window : SectionWindows(*main, SecMapKind::Unset)) {
            if (window->GetPageDoc() == doc)
                return SectionTargetOf(window);
        }
        return std::nullopt;
    };
    return targets;
}

void RunOnFirstSectionWindow(CMainFrame& frame,
                             const std::function<bool(model::ZrSecBasemap&, ZrPageDocument&)>& runDialog)
{
    // QPointer turns null when the window is destroyed, which can happen in the dialog's event
    // loop.
    QPointer<CChildFrameSec> window(CChildFrameSec::From(frame.FindSectionFrame(0)));
    ZrPageDocument* doc = window ? window->GetPageDoc() : nullptr;
    auto* page = doc ? dynamic_cast<model::ZrSecBasemap*>(doc->GetPage()) : nullptr;
    if (!page)
        return;
    // The window may close while the dialog is open.
    if (!runDialog(*page, *doc) || !window)
        return;
    // The window test has to come after `runDialog`, since page, document and view all belong to
    // that window; after a cancel or a closed window nothing is touched.
    frame.ActivateChildFrame(window.data());
    doc->SetModifiedFlag(true);
    if (auto* view = qobject_cast<CDlgSecView*>(window->GetPageView())) {
        view->EndDrawingTool();
        view->RefreshView(true);
    }
}

} // namespace zr
