/*
 * Supplies what the vector body dialog adds to CDlg3DVectorBase: its texts, its control ids and
 * the C3DVectorBody that MakeLayer creates. Run3DVectorBodyDialog hands over the scene and the
 * layer to edit, initialises the form, then waits for the dialog to close.
 */
#include "scene3d/dialogs/CDlg3DVectorBody.h"

#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/vector/C3DVectorBody.h"

#include <QDialog>

namespace {

const Vector3DDialogKind kVectorBodyDialogKind{
    true,
    "3D Vector Geological Body",
    "三维矢量地质体",
    "help\\Zoral Help.chm::3DFolder\\3DVectorBody.htm",
    "Polygon File",
    "多边形文件",
    "Vector Body_",
    CDlg3DVectorBody::kFileEdit,
    CDlg3DVectorBody::kGroup,
    CDlg3DVectorBody::kColor,
    CDlg3DVectorBody::kList,
};

} // namespace

CDlg3DVectorBody::CDlg3DVectorBody(QWidget* parent) : CDlg3DVectorBase(kVectorBodyDialogKind, parent) {}

std::unique_ptr<zr::scene3d::C3DVectorBody> CDlg3DVectorBody::MakeLayer() const
{
    return std::make_unique<zr::scene3d::C3DVectorBody>();
}

namespace zr::scene3d {

bool Run3DVectorBodyDialog(QWidget* parent, Zr3DBase& scene, C3DVectorBody* edit)
{
    // The scene and the layer go in before OnInitDialog. Acceptance alone does not count as
    // success: a result layer must exist as well.
    CDlg3DVectorBody dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(edit);
    dialog.OnInitDialog();
    // Opened, not executed: it hides while the layer is built.
    return zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

} // namespace zr::scene3d
