#pragma once
// "North Arrow": one north arrow on a plan map, at a page position typed or
// picked on the map ("Location"), in one of three styles, turned by the
// azimuth typed. OK replaces the page's "North Arrow" with the new arrow.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/PageDialogTarget.h"
#include "map/model/Geometry.h"

#include <QPointer>
#include <QString>

#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
class CMapDoc;
} // namespace zr
namespace zr::model {
class ZrBasemap;
}

class CDlgNorthArrow : public CZoralDialogEx, public zr::mapdlg::PageDialogTarget {
    Q_OBJECT
public:
    explicit CDlgNorthArrow(QWidget* parent = nullptr);
    ~CDlgNorthArrow() override;

    // The map the arrow goes on (its page) and the view "Location" picks on.
    // A page without a document (tools and tests).
    // The main frame raised while the user picks.

    // The styles, "Arrow" and azimuth 0, then the remembered inputs.
    void Initialize();

    // Starts the point pick; false when it could not start.
    bool OnLocation();
    // The pick's end: the first point, in map coordinates, as page position.
    void OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view);

    // Checks the inputs, places the arrow and remembers the inputs; false
    // (the dialog stays open, the page unchanged) when an input is refused.
    bool OnOK();
    void accept() override;

    QLineEdit* AzimuthEdit() const { return m_azimuth; }
    QComboBox* StyleList() const { return m_style; }
    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QPushButton* LocationButton() const { return m_location; }

private:

    QLineEdit* m_azimuth = nullptr;
    QComboBox* m_style = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QPushButton* m_location = nullptr;
};
