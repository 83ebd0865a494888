/*
 * Builds the section layer pane and connects it to the windows, pages and dialogs it works with.
 * InstallSectionLayerPane registers the pane's factory, its hooks, the route that brings the pane
 * up for the active section window, and the two map properties commands. Paste and map properties
 * go through callbacks held in function-local statics, which other code fills through the two
 * setters; they are looked up at the time of use, with one exception noted where it matters.
 * AddToSectionView runs a build dialog against the active database and aims its result at one
 * given section window.
 */
#include "section/frame/ZrSectionPaneInstall.h"

#include "app/CMainFrame.h"
#include "app/workspace/CWorkSpaceBar.h"
#include "app/workspace/CZrProTreeCtrl.h"
#include "map/items/CLegend.h"
#include "map/items/CMapScaleBar.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "map/pane/CViewGroupManagerTools.h"
#include "map/view/MapEditScope.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgPageSetup.h"
#include "section/dialogs/CDlgSectionGriding.h"
#include "section/dialogs/CDlgSectionPointPosition.h"
#include "section/dialogs/PageSetupResult.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/SectionCdiCommands.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/layers/CSectionPointPosition.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"
#include "section/view/SecViewPaneWiring.h"

#include <QDialog>
#include <QDockWidget>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zr {

namespace {

constexpr int kSectionLayerPane = 32775;
constexpr int kCmdSectionMapProperties = 10492;
constexpr int kCmdIntegratedMapProperties = 10562;

// Both members stay empty until SetSectionPasteChoosers fills them; PasteIntoPage has to cope with
// either being unset.
struct PasteChoosers {
    std::function<int(model::ZrSecBasemap&, const std::vector<int>&)> scaleView;
    std::function<model::CBaseGroup*(const std::vector<model::CBaseGroup*>&)> legendGrid;
};

// One set of choosers serves the whole program; the static is built on first use, so the order of
// start-up calls does not matter.
PasteChoosers& Choosers()
{
    static PasteChoosers choosers;
    return choosers;
}

// Section content goes in as copied; plan-map layers are brought to page
// centimetres, and pasted scale bars and legends bound to what the user
// chooses on this page.
bool PasteIntoPage(model::ZrSecBasemap& page, int target, std::vector<model::ParentName>& views,
                   std::vector<model::CBaseGroup*>& groups, int kind, bool fromMap, QString* message)
{
    // The hooks below are needed only for plan-map layers; section content needs no rescaling or
    // rebinding and is merged directly.
    if (!fromMap)
        return page.MergeViews(target, views, groups, kind, message);
    model::SecPasteHooks hooks;
    // The chooser names the views of this page.
    if (Choosers().scaleView)
        hooks.selectScaleView = [&page](const std::vector<int>& viewIds) {
            // Captures the page by reference, which holds because the hooks live only in this
            // function and are used by the paste call at its end.
            return Choosers().scaleView(page, viewIds);
        };
    // Copied as it stands, so this hook is empty when no chooser has been set.
    hooks.selectLegendGrid = Choosers().legendGrid;
    hooks.bindScaleBar = [](model::CBaseGroup& g, int viewId, double scale) {
        // A group that is not a scale bar passes through untouched. For a bar, the view id is set
        // before the scale is shown.
        if (auto* bar = dynamic_cast<items::CMapScaleBar*>(&g)) {
            bar->RefViewId = viewId;
            bar->ShowViewScale(scale);
        }
    };
    hooks.bindLegend = [](model::CBaseGroup& g, int viewId, const std::vector<std::int32_t>& colors,
                          const std::vector<double>& values) {
        if (auto* legend = dynamic_cast<items::CLegend*>(&g)) {
            legend->LinkedViewId = viewId;
            legend->Colors = colors;
            legend->Values = values;
            // Comes last, as the legend is built from the link, colours and values assigned just
            // above.
            legend->BuildLegend();
        }
    };
    return page.PastePlanMapLayers(target, views, groups, kind, hooks, message);
}

// Stays empty until SetSectionMapPropertiesHandler is called; the map properties commands are
// disabled as long as it is.
std::function<void(CSecDoc&, QWidget*)>& MapPropertiesDialog()
{
    static std::function<void(CSecDoc&, QWidget*)> dialog;
    return dialog;
}

CChildFrameSec* ActiveSectionWindow(CMainFrame& main) { return CChildFrameSec::From(main.ActiveChildFrame()); }

CDlgSecView* SectionViewOf(CChildFrameSec* window)
{
    // Gives null both for no window and for a window whose page view is of another class, so
    // callers can chain it without checking first.
    return window ? qobject_cast<CDlgSecView*>(window->GetPageView()) : nullptr;
}

// The paper settings of the main view: the page set-up dialog in its
// view-properties mode.
std::optional<SecPaperSettings> AskPaperSettings(const SecPaperSettings& current, QWidget* parent)
{
    ::CDlgPageSetup dialog(1, parent);
    section::LoadPageSetup(dialog, current.page, current.frameSize, current.frameColor);
    // An empty result stands for Cancel, which keeps it apart from settings accepted unchanged.
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return std::nullopt;
    const section::NewPageSetup asked = section::PageSetupFromDialog(dialog);
    SecPaperSettings settings;
    settings.page = asked.page;
    settings.frameSize = asked.frameSize;
    settings.frameColor = asked.frameColor;
    return settings;
}

// The point-location layer's properties: the dialog edits a copy the
// history keeps the original of, so OK is one undo step and Cancel leaves
// the page as it was.
bool EditPointPosition(CMainFrame& main, CDlgSecView& view, CSecDoc& doc, model::CBaseGroup& layer)
{
    model::ZrSecBasemap* page = doc.GetSectionMap();
    if (!page)
        return false;
    model::CSecHTYStack* history = page->GetHistory();
    MapEditScope scope(&doc);
    // Remembers the length of the history before recording, so that a cancelled edit can be cut
    // off again at exactly this point.
    const int before = history ? history->GetCount() : 0;
    model::CBaseGroup* edited = history ? history->RecordEditGroup(&layer) : nullptr;
    const bool recorded = edited != nullptr;
    // Without a history, or when nothing could be recorded, the dialog works on the layer itself,
    // and there is no recorded step to take back.
    if (!edited)
        edited = &layer;
    // The class is checked after recording, so a layer of another class leaves ok false and goes
    // through the same rollback as Cancel.
    auto* points = dynamic_cast<section::CSectionPointPosition*>(edited);
    bool ok = false;
    if (points) {
        ::CDlgSectionPointPosition dialog(&view);
        std::vector<ZrDataBase*> databases;
        main.GetOpenDatabases(databases);
        dialog.SetOpenDatabases(std::move(databases));
        dialog.m_pGroup = points;
        dialog.OnInitDialog();
        ok = ZrModalDialog::Run(dialog) == QDialog::Accepted;
    }
    if (!ok && recorded) {
        // Undo must come before the discard, because it needs the recorded step to bring the
        // original back. With 3 steps beforehand, the edit is undone and then DiscardFrom(3) drops
        // it, so it cannot be redone.
        history->Undo();
        history->DiscardFrom(before);
    }
    return ok;
}

// "Section Grid" into a section group: the gridding dialog in add-to-view
// mode.
bool AddSectionGrid(ZrDataBase& db, const section::SectionBuildTargets& targets, int viewId)
{
    section::CDlgSectionGriding dialog(&db);
    // The mode, view id and targets are all set before OnInitDialog, so the dialog starts out
    // already aimed at the existing view.
    dialog.m_bAddToView = 1;
    dialog.m_nViewId = viewId;
    dialog.SetTargets(targets);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

void InstallPaneHooks(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // Selection, Edit, layers leaving the page and GRD Palette reach the view.
    ConnectSectionPaneToViews();
    CSectionGroupTools::SetPasteHandler(PasteIntoPage);
    CSectionGroupTools::SetPaperSettingsHandler(AskPaperSettings);
    CSectionGroupTools::SetLayerPropertiesHandler(
        model::kGroupTypeSectionPointPosition,
        [main](CDlgSecView& view, CSecDoc& doc, model::CBaseGroup& layer) {
            return EditPointPosition(*main, view, doc, layer);
        });
    CSectionGroupTools::SetAddFeaturesHandler(
        CSectionGroupTools::kCmdAddSectionGrid, [main](CDlgSecView& view, CSecDoc&, int viewId) {
            return AddToSectionView(*main, view, viewId, AddSectionGrid);
        });
    // The CDI hooks are installed from here too, so one call covers the whole pane.
    InstallSectionCdiPaneHooks(frame);
}

} // namespace

bool AddToSectionView(CMainFrame& main, CDlgSecView& view, int viewId, const SectionAddToViewDialog& dialog)
{
    // Looks for the window that holds the view; a view belonging to none of the frame's section
    // windows ends the call with false below.
    CChildFrameSec* window = nullptr;
    for (CChildFrameSec* w : SectionWindows(main, SecMapKind::Unset)) {
        if (SectionViewOf(w) == &view) {
            window = w;
            break;
        }
    }
    if (!window || !dialog || !main.RequireActiveDatabase())
        return false;
    // RequireActiveDatabase only answered yes or no, so the database itself is fetched from its
    // window here and checked once more for null.
    ZrChildFrame* databaseWindow = main.FindDatabaseFrame(0);
    ZrDataBase* db = databaseWindow ? databaseWindow->GetDataBase() : nullptr;
    if (!db)
        return false;
    // The window may be closed while the dialog runs. The guarded pointer then turns null, the
    // target below comes back empty, and the window is not activated at the end.
    QPointer<CChildFrameSec> target(window);
    section::SectionBuildTargets targets;
    // Resolves the view, document and page anew at each call, so the dialog gets the window's
    // present page. The bool argument is ignored: the target is this window whatever the dialog
    // asks for.
    targets.current = [target](bool) -> std::optional<section::SectionBuildTarget> {
        CDlgSecView* v = SectionViewOf(target.data());
        CSecDoc* doc = v ? v->GetSecDoc() : nullptr;
        if (!doc || !doc->GetSectionMap())
            return std::nullopt;
        section::SectionBuildTarget t;
        t.doc = doc;
        t.page = doc->GetSectionMap();
        t.finish = [v] {
            v->EndDrawingTool();
            v->RefreshView(true);
        };
        return t;
    };
    // The targets hold only callbacks into the section window; the database comes from the active
    // database window found above.
    const bool ok = dialog(*db, targets, viewId);
    // The work goes on in the section window the command came from.
    if (target)
        main.ActivateChildFrame(target.data());
    return ok;
}

void SetSectionPasteChoosers(
    std::function<int(model::ZrSecBasemap& page, const std::vector<int>& viewIds)> scaleView,
    std::function<model::CBaseGroup*(const std::vector<model::CBaseGroup*>& grids)> legendGrid)
{
    // Replaces both choosers at once; passing an empty function clears that one.
    Choosers().scaleView = std::move(scaleView);
    Choosers().legendGrid = std::move(legendGrid);
}

void SetSectionMapPropertiesHandler(std::function<void(CSecDoc&, QWidget*)> dialog)
{
    MapPropertiesDialog() = std::move(dialog);
}

void InstallSectionLayerPane(CMainFrame& frame)
{
    // The pane factory, hooks and commands registered below all keep this pointer and run later,
    // so the frame must outlive them.
    CMainFrame* main = &frame;
    // The factory runs when the dock's contents are made, which may be after section windows have
    // opened; hence the catching up inside it.
    frame.SetPaneContents(kSectionLayerPane, [main](QDockWidget* dock) -> QWidget* {
        SectionPaneHost host;
        // The host is given callbacks and not a fixed view, so the pane follows whichever section
        // window is active at the time. The result is null when the active window is not a section
        // window.
        host.activeView = [main] { return SectionViewOf(ActiveSectionWindow(*main)); };
        host.clipboard = [main] { return &main->Clipboard(); };
        auto* pane = new CSectionGroupTools(std::move(host), dock);
        // Registers the pane with the document class as a whole; the loop below then sets it on
        // each document that is already open.
        CSecDoc::SetSectionLayerTree(pane);
        // Windows opened before the pane existed show their pages here too.
        for (CChildFrameSec* w : SectionWindows(*main, SecMapKind::Unset))
            if (auto* doc = dynamic_cast<CSecDoc*>(w->GetPageDoc()))
                doc->SetLayerTree(pane);
        // Every open document was given the pane above, but only the active window's document
        // attaches to it, so the pane starts with the page the user is looking at.
        if (CChildFrameSec* w = ActiveSectionWindow(*main))
            if (ZrPageDocument* doc = w->GetPageDoc())
                doc->AttachLayerTree();
        return pane;
    });
    InstallPaneHooks(frame);

    // A null return says that this route does not apply, which is the case when the active window
    // is not a section window.
    SetLayerManagerRoute([](CMainFrame& f) -> QDockWidget* {
        CChildFrameSec* w = ActiveSectionWindow(f);
        if (!w)
            return nullptr;
        if (ZrPageDocument* doc = w->GetPageDoc())
            doc->AttachLayerTree();
        // The document is attached before the dock is fetched, so the pane already belongs to the
        // active window when it is handed back. The caption then follows that window's kind.
        QDockWidget* dock = f.Pane(kSectionLayerPane);
        if (dock)
            dock->setWindowTitle(CChildFrameSec::PaneCaption(w->Kind()));
        return dock;
    });

    // Both commands share one body and differ only in id and kind: 10492 serves Section windows,
    // 10562 Integrated ones.
    for (const auto& [id, kind] : {std::pair{kCmdSectionMapProperties, SecMapKind::Section},
                                   std::pair{kCmdIntegratedMapProperties, SecMapKind::Integrated}}) {
        // Copied to a plain variable because a structured binding cannot be captured by a lambda
        // before C++20.
        const SecMapKind k = kind;
        // The map whose entry the workspace tree's menu was opened on, else
        // the active window when it is of the kind.
        auto target = [main, k]() -> CSecDoc* {
            CChildFrameSec* w = nullptr;
            if (CWorkSpaceBar* bar = main->WorkspaceBar())
                w = CChildFrameSec::From(bar->Tree()->SelectedFrame());
            if (!w || w->Kind() != k)
                w = ActiveSectionWindow(*main);
            // Checked a second time because the fallback window may also be missing or of the
            // other kind. With an Integrated entry selected and a Section window active, 10492
            // ends up on the active window, while 10562 uses the selected entry.
            if (!w || w->Kind() != k)
                return nullptr;
            return dynamic_cast<CSecDoc*>(w->GetPageDoc());
        };
        // The action and its enabled test both work out the target afresh and read the dialog
        // callback when called, so the callback may be set after this registration.
        frame.RegisterCommand(
            id,
            [main, target] {
                // Repeats the conditions of the enabled test, so running the command without a
                // target or a dialog does nothing.
                if (CSecDoc* doc = target(); doc && MapPropertiesDialog())
                    MapPropertiesDialog()(*doc, main);
            },
            [target] { return target() != nullptr && bool(MapPropertiesDialog()); });
    }
}

} // namespace zr
