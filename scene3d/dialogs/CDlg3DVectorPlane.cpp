/*
 * Supplies what the vector surface dialog adds to CDlg3DVectorBase: its texts, its control ids and
 * the layer that MakeLayer creates. Run3DVectorPlaneDialog sets the scene and the layer to edit,
 * initialises the form, then waits for the dialog to close.
 */
#include "scene3d/dialogs/CDlg3DVectorPlane.h"

#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/vector/C3DVectorPlane.h"

#include <QDialog>

namespace {

const Vector3DDialogKind kVectorPlaneDialogKind{
    false,
    "3D Vector Surface",
    "三维矢量面",
    "help\\Zoral Help.chm::3DFolder\\3DVectorSurfces.htm",
    "Section Polyline File",
    "剖面多段线文件",
    "Vector Surface_",
    CDlg3DVectorPlane::kFileEdit,
    CDlg3DVectorPlane::kGroup,
    CDlg3DVectorPlane::kColor,
    CDlg3DVectorPlane::kList,
};

} // namespace

CDlg3DVectorPlane::CDlg3DVectorPlane(QWidget* parent) : CDlg3DVectorBase(kVectorPlaneDialogKind, parent) {}

std::unique_ptr<zr::scene3d::C3DVectorBody> CDlg3DVectorPlane::MakeLayer() const
{
    // Returned through a pointer to C3DVectorBody, so C3DVectorPlane must stay derived from it for
    // this conversion to compile.
    return std::make_unique<zr::scene3d::C3DVectorPlane>();
}

namespace zr::scene3d {

bool Run3DVectorPlaneDialog(QWidget* parent, Zr3DBase& scene, C3DVectorPlane* edit)
{
    CDlg3DVectorPlane dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(edit);
    dialog.OnInitDialog();
    // Opened, not executed: it hides while the layer is built.
    return zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

} // namespace zr::scene3d
