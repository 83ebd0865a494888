#pragma once
// What the voxel dialogs share: the list of the scene's voxel layers and the
// one chosen in it, the project's 3-D settings file handed to a dialog, and
// opening a layer dialog that hides while its layer builds.
#include "app/resources/ZrIcons.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"

#include <QDialog>
#include <QPushButton>
#include <QStyle>

class QComboBox;
class QWidget;

namespace zr::scene3d {
class C3DView;
class Zr3DBase;
}

namespace zr::scene3d::voxel {

class C3DVoxel;

// Empties `list` and fills it with the voxel layers of `scene` (none without
// one), each carrying its layer index; the first is chosen.
void ListVoxelLayers(QComboBox& list, const Zr3DBase* scene);

// The voxel layer chosen in a list filled by ListVoxelLayers; null when
// nothing is chosen or the entry is no longer a voxel layer.
C3DVoxel* ChosenVoxelLayer(const QComboBox& list, Zr3DBase* scene);

// Points `dialog` at the 3-D settings file of the open project, if any.
template <typename Dialog>
void UseProjectSettings(Dialog& dialog, const Frame3DInputs& inputs)
{
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
}

// Initialises `dialog` and opens it, not executed: it hides while its layer
// builds. True when it was accepted with a layer made or edited.
template <typename Dialog>
bool OpenLayerDialog(Dialog& dialog)
{
    dialog.OnInitDialog();
    return zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

// Opens a layer dialog of type Dialog over `scene`, editing `edit` when
// given, with the project's settings; true when a layer was made or edited.
template <typename Dialog, typename Layer>
bool RunLayerDialog(QWidget* parent, Zr3DBase& scene, Layer* edit)
{
    Dialog dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(edit);
    UseProjectSettings(dialog, MainFrame3DInputs(parent));
    return OpenLayerDialog(dialog);
}

// Offers `run` for the 3-D map's command `commandId` (making a new layer)
// and as the properties of the layers of `layerType` (editing one of class
// Layer).
template <typename Layer>
void SetLayerDialogRunners(int commandId, int layerType, bool (*run)(QWidget*, Zr3DBase&, Layer*))
{
    C3DDoc::SetLayerDialogRunner(commandId,
                                 [run](Zr3DBase& scene, QWidget* parent) { return run(parent, scene, nullptr); });
    Set3DLayerPropertiesRunner(layerType, [run](QWidget* parent, Zr3DBase& scene, C3DLayer& layer, C3DView*) {
        auto* edit = dynamic_cast<Layer*>(&layer);
        return edit && run(parent, scene, edit);
    });
}

// Images (and tips where a dialog gave none) for the list buttons Add,
// Modify and Delete; null buttons are skipped.
inline void DressListButtons(QPushButton* add, QPushButton* modify, QPushButton* remove)
{
    using zr::mapdlg::Tr;
    const struct {
        QPushButton* button;
        const char* theme;
        QStyle::StandardPixmap fallback;
        QString tip;
    } dress[] = {
        {add, "list-add", QStyle::SP_FileDialogNewFolder, Tr("Add the values above to the list", "将上面的值加入列表")},
        {modify, "document-edit", QStyle::SP_FileDialogDetailedView,
         Tr("Replace the chosen row by the values above", "用上面的值替换所选行")},
        {remove, "list-remove", QStyle::SP_TrashIcon, Tr("Delete the chosen row", "删除所选行")},
    };
    for (const auto& d : dress) {
        if (!d.button)
            continue;
        d.button->setIcon(zr::ThemedIcon(d.theme, d.fallback));
        if (d.button->toolTip().isEmpty())
            d.button->setToolTip(d.tip);
    }
}

// The same for Preview and Default.
inline void DressPreviewButtons(QPushButton* preview, QPushButton* defaults)
{
    using zr::mapdlg::Tr;
    if (preview) {
        preview->setIcon(zr::ThemedIcon("view-refresh", QStyle::SP_BrowserReload));
        if (preview->toolTip().isEmpty())
            preview->setToolTip(Tr("Show the result in the picture", "在预览图中显示结果"));
    }
    if (defaults) {
        defaults->setIcon(zr::ThemedIcon("edit-undo", QStyle::SP_DialogResetButton));
        if (defaults->toolTip().isEmpty())
            defaults->setToolTip(Tr("Put back the values proposed for this voxel", "恢复为此体素的建议值"));
    }
}

} // namespace zr::scene3d::voxel
