#pragma once
// "Map Title Block Content": the standard style's twelve title-block texts
// and the page position of the block's lower-left corner, typed or picked on
// the map with "Location". Inside the base-map wizard the position starts
// empty (the block's default place); outside it the stored one is shown.
#include "map/dialogs/layout/BaseMapTitleDialog.h"
#include "map/model/Geometry.h"

#include <QPointer>

#include <vector>

class CMainFrame;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
}

class CDlgMapLabel : public zr::layout::BaseMapTitleDialog {
    Q_OBJECT
public:
    explicit CDlgMapLabel(int inWizard, QWidget* parent = nullptr);
    ~CDlgMapLabel() override;

    // The view "Location" picks on and the main frame raised meanwhile.
    void SetView(zr::CDlgMapView* view);
    void SetFrame(CMainFrame* frame) { m_frame = frame; }

    void Initialize() override;

    // Starts the point pick; false when it could not start.
    bool OnLocation();
    // The picked point (map coordinates) as the page position, three decimals.
    void OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view);

    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QPushButton* LocationButton() const { return m_location; }

protected:
    bool CheckInputs() override;
    void StoreExtra(zr::mapdlg::MapDialogSettings& settings) override;

private:
    QPointer<zr::CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QPushButton* m_location = nullptr;
};
