/*
 * Supplies the concrete pieces that section windows are made from: a document, a view, a builder
 * for new pages and a page set-up prompt. The prompt copies the dialog's answer into a
 * NewSectionPage, and the builder turns such a layout into a finished ZrSecBasemap that it hands
 * to the document. Installing them only registers the callables and builds no document or page.
 */
#include "section/frame/ZrSectionWiring.h"

#include "app/CMainFrame.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapNavigation.h"
#include "map/model/ZrSecBasemap.h"
#include "section/dialogs/PageSetupResult.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"

#include <memory>
#include <optional>
#include <utility>

namespace zr {

namespace {

bool MakeNewSectionPage(ZrPageDocument& doc, const QString& path, const NewSectionPage& layout)
{
    auto* secDoc = dynamic_cast<CSecDoc*>(&doc);
    // Another document type or an empty main view is refused before anything is built, so on false
    // the document still has what it had.
    if (!secDoc || layout.mainView.IsEmpty())
        return false;
    auto page = std::make_unique<model::ZrSecBasemap>();
    page->SetFilePath(path);
    model::PageSetupParam setup;
    setup.strPaperName = layout.paperName;
    setup.nLayout = layout.layout;
    setup.dWidth = layout.width;
    setup.dHeight = layout.height;
    setup.dTopMargin = layout.topMargin;
    setup.dLeftMargin = layout.leftMargin;
    setup.dBottomMargin = layout.bottomMargin;
    setup.dRightMargin = layout.rightMargin;
    page->SetPageSetup(setup);
    page->SetScale(1.0, 1.0);
    page->SetPageRect(layout.mainView);
    page->SetMapDataRect(layout.mainView);
    const int id = page->FindOrAddView(layout.rootViewName, -1, layout.mainView, model::kViewKindMain,
                                       model::kSecTreeImageMain);
    if (model::ParentName* root = page->GetViewById(id)) {
        // A negative frameSize means no spacing was asked for, and the root view keeps the margins
        // it has; zero sets all four to none.
        root->clrFrame = static_cast<std::int32_t>(layout.frameColor);
        // The spacing inside the frame is the root view's inner frame.
        if (layout.frameSize >= 0.0)
            root->dLeftMargin = root->dRightMargin = root->dUpMargin = root->dDownMargin = layout.frameSize;
    }
    // The first window shows the whole sheet: the page is fitted into a
    // window of the size a map window opens at, at 96 dots per inch.
    if (model::MapDrawContext* dc = page->GetDrawContext()) {
        // 96 / 2.54 is about 37.8 pixels per centimetre, so the 800 by 560 window below stands for
        // about 21.2 by 14.8 cm. The resolution is set before the fit, which works on this same
        // context.
        dc->SetPixelsPerCm(96.0 / 2.54, 96.0 / 2.54);
        if (const model::D2DBox* full = page->GetFullExtent(true); full && !full->IsEmpty())
            model::nav::FitFullPage(*dc, *full, model::ZrRect{0, 0, 800, 560});
    }
    // Ownership passes to the document only now, with the page fully set up; `page` is null
    // afterwards.
    secDoc->SetSectionMap(std::move(page));
    return true;
}

std::optional<NewSectionPage> AskSectionPage(CMainFrame& main)
{
    std::optional<section::NewPageSetup> asked = section::AskNewPageSetup(main.GetMapSettingsIniPath(), &main);
    if (!asked)
        return std::nullopt;
    // The dialog gives no view name, so rootViewName keeps its initial value here.
    NewSectionPage page;
    page.paperName = asked->page.strPaperName;
    page.layout = asked->page.nLayout;
    page.width = asked->page.dWidth;
    page.height = asked->page.dHeight;
    page.topMargin = asked->page.dTopMargin;
    page.leftMargin = asked->page.dLeftMargin;
    page.bottomMargin = asked->page.dBottomMargin;
    page.rightMargin = asked->page.dRightMargin;
    page.mainView = asked->mainView;
    page.frameColor = asked->frameColor;
    page.frameSize = asked->frameSize;
    return page;
}

} // namespace

void InstallSectionDocumentMakers()
{
    SectionWindowMakers makers;
    makers.document = [] { return std::make_unique<CSecDoc>(); };
    // The view is returned as a bare pointer, so whoever calls the maker has to give it an owner.
    makers.view = []() -> ZrPageView* { return new CDlgSecView; };
    makers.newPage = MakeNewSectionPage;
    SetSectionWindowMakers(std::move(makers));
    SetSectionPageSetupAsker(AskSectionPage);
}

} // namespace zr
