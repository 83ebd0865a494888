#include "map/dialogs/layout/BaseMapDetailsStep.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/layout/CDlgBasemapFullMapStyle.h"
#include "map/model/ZrBasemap.h"

#include <QDialog>
#include <QWidget>

namespace zr::layout {

namespace {

// The main frame the dialog is opened over, found up its parents.
const CMainFrame* FrameAbove(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* frame = qobject_cast<const CMainFrame*>(w))
            return frame;
    return nullptr;
}

} // namespace

QDialog* MakeBasemapDetailsDialog(const model::ZrBasemap& page, document::BaseMapDetails& details, QWidget* parent)
{
    auto* dialog = new CDlgBasemapFullMapStyle(parent);
    dialog->SetPage(&page);
    dialog->SetDetails(&details);
    // The north arrow is remembered in the open project's map settings.
    const mapdlg::ProjectMapSettingsPlace place = mapdlg::ProjectMapSettings(FrameAbove(parent));
    dialog->SetSettingsFile(place.ini, place.folder);
    dialog->Initialize();
    return dialog;
}

} // namespace zr::layout
