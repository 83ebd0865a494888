#pragma once
// "3D Vector Geological Body": section polygon files joined into the vector
// body layer of a 3-D map, or an existing body layer edited (see
// CDlg3DVectorBase for the form and handlers).
#include "scene3d/dialogs/CDlg3DVectorBase.h"

#include <memory>

class QWidget;

namespace zr::scene3d {
class C3DVectorBody;
class Zr3DBase;
} // namespace zr::scene3d

class CDlg3DVectorBody : public CDlg3DVectorBase {
    Q_OBJECT
public:
    static constexpr int kFileEdit = 1111;
    static constexpr int kGroup = 1344;
    static constexpr int kColor = 2649;
    static constexpr int kList = 2635;

    explicit CDlg3DVectorBody(QWidget* parent = nullptr);

protected:
    std::unique_ptr<zr::scene3d::C3DVectorBody> MakeLayer() const override;
};

namespace zr::scene3d {
// Opens the dialog on `scene` for a new body layer (edit null) or to edit
// `edit`; true when it closed with OK.
bool Run3DVectorBodyDialog(QWidget* parent, Zr3DBase& scene, C3DVectorBody* edit);
} // namespace zr::scene3d
