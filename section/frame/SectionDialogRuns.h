#pragma once
// How the section commands run their dialogs modally: a creation dialog on
// the active database window, the same dialog in add-to-view mode from the
// layer pane's "Add Features", and a layer's property dialog from the pane's
// "Properties". The dialogs share these members but no base class, so the
// runs are templates.
#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/frame/SectionBuildTargets.h"
#include "section/view/CSecDoc.h"

#include <QDialog>

#include <utility>
#include <vector>

namespace zr {

// The creation dialog on the tool's database, building into the main
// frame's section maps and busy while the database window is; `prepare`
// sets anything more before the dialog opens. True when it ended with OK.
template <class Dialog, class Prepare>
bool RunPreparedSectionCreationDialog(ZrDatabaseToolContext& c, Prepare&& prepare)
{
    Dialog dialog(&c.db, &c.view);
    dialog.SetTargets(MainFrameSectionTargets(c.frame));
    dialog.SetBusyKey(zrtool::BusyKeyOf(&c.view));
    std::forward<Prepare>(prepare)(dialog);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

// The same with nothing more to set.
template <class Dialog>
bool RunSectionCreationDialog(ZrDatabaseToolContext& c)
{
    return RunPreparedSectionCreationDialog<Dialog>(c, [](Dialog&) {});
}

// The creation dialog building into view `viewId` of `targets.current`.
template <class Dialog>
bool RunSectionAddToViewDialog(ZrDataBase& db, const section::SectionBuildTargets& targets, int viewId)
{
    Dialog dialog(&db);
    dialog.m_bAddToView = 1;
    dialog.m_nViewId = viewId;
    dialog.SetTargets(targets);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

// The property dialog of `layer`, offered the main frame's open databases;
// false, with no dialog, when the layer is not a `Layer`.
template <class Dialog, class Layer>
bool RunSectionPropertyDialog(CMainFrame& main, CSecDoc& doc, model::CBaseGroup& layer)
{
    auto* typed = dynamic_cast<Layer*>(&layer);
    if (!typed)
        return false;
    Dialog dialog;
    std::vector<ZrDataBase*> databases;
    main.GetOpenDatabases(databases);
    dialog.SetOpenDatabases(std::move(databases));
    dialog.SetDocument(&doc);
    dialog.m_pGroup = typed;
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

} // namespace zr
