#pragma once
// "3D Vector Surface": section polyline files joined into the vector
// surface layer of a 3-D map, or an existing surface layer edited (see
// CDlg3DVectorBase for the form and handlers).
#include "scene3d/dialogs/CDlg3DVectorBase.h"

#include <memory>

class QWidget;

namespace zr::scene3d {
class C3DVectorBody;
class C3DVectorPlane;
class Zr3DBase;
} // namespace zr::scene3d

class CDlg3DVectorPlane : public CDlg3DVectorBase {
    Q_OBJECT
public:
    static constexpr int kFileEdit = 2252;
    static constexpr int kGroup = 2117;
    static constexpr int kColor = 2672;
    static constexpr int kList = 1626;

    explicit CDlg3DVectorPlane(QWidget* parent = nullptr);

protected:
    std::unique_ptr<zr::scene3d::C3DVectorBody> MakeLayer() const override;
};

namespace zr::scene3d {
// Opens the dialog on `scene` for a new surface layer (edit null) or to
// edit `edit`; true when it closed with OK.
bool Run3DVectorPlaneDialog(QWidget* parent, Zr3DBase& scene, C3DVectorPlane* edit);
} // namespace zr::scene3d
