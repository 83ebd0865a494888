#pragma once
// "Load Grid": the user chooses a grid file, a transform ("Linear" or
// "Histogram Equalization"), a colour template and a position, then either
// "Current Map" (the first visible map window takes the grid) or "New Map"
// (a new map document is laid out around the grid first, through the
// map-parameters dialog). On OK the caller places the grid with
// PlaceGridOnMap. The inputs are remembered in section "PlaceGridOnMap" of
// the project's map settings file.
//
// With "Specify Location" the dialog hides itself and the user picks the
// grid's rectangle on the target map's view; the dialog ends with OK once
// both corners are picked, and Esc brings it back unchanged. It is therefore
// opened with ZrOpenDialog, never run with exec().
//
// Every handler is public and runs without exec(), so tests drive the dialog
// with scripted answers.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/Geometry.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class CChildFrameMap;
class CDlgMapView;
class CMapDoc;
} // namespace zr

class CDlgPlaceGridOnMap : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "PlaceGridOnMap";

    explicit CDlgPlaceGridOnMap(CMainFrame& frame, QWidget* parent = nullptr);
    ~CDlgPlaceGridOnMap() override;

    // Fills the lists and reads the remembered inputs (the constructor runs it).
    void OnInitDialog();
    // An entry chosen in the grid list: its folder and name become current.
    void OnGridSelChange();
    void OnBrowseGrid();
    void OnBrowseColorTemplate();
    // The checks both buttons start with; true when the grid and the colour
    // template exist (the inputs are then remembered).
    bool CheckInputs();
    // "Current Map": true when the dialog was accepted or its rectangle pick
    // started.
    bool OnCurrentMap();
    // "New Map": true when a new map window was made and the dialog accepted
    // or its rectangle pick started.
    bool OnNewMap();
    // The end of the rectangle pick: the two corners (map coordinates, click
    // order) become the page rectangle and the dialog ends with OK.
    void OnRectanglePicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view);

    // Results, after OK.
    QString GridPath() const { return m_gridFolder + m_gridName; }
    QString GridFolder() const { return m_gridFolder; }
    QString GridName() const { return m_gridName; }
    QString ColorTemplatePath() const { return m_templateFolder + m_templateName; }
    int RenderModeIndex() const { return m_renderMode; }
    int LocationIndex() const { return m_location; }
    // The picked rectangle in page centimetres; valid after OK with "Specify
    // Location".
    const zr::model::D2DBox& Rectangle() const { return m_rect; }
    // The map window the grid goes to after a pick; null when it has gone
    // (or without a pick).
    zr::CChildFrameMap* TargetWindow() const;

    QComboBox* GridCombo() const { return m_grid; }
    QComboBox* TransformCombo() const { return m_transform; }
    QLineEdit* TemplateEdit() const { return m_template; }
    QComboBox* PositionCombo() const { return m_position; }
    QPushButton* NewMapButton() const { return m_newMap; }
    QPushButton* CurrentMapButton() const { return m_currentMap; }

private:
    void ReadSettings();
    void WriteSettings() const;
    // Location 1: the pick on `window`'s view (false: no view, the dialog
    // stays); else OK.
    bool EndOrPick(zr::CChildFrameMap* window);

    CMainFrame& m_frame;
    QStringList m_openGrids;
    QString m_gridFolder;
    QString m_gridName;
    QString m_templateFolder;
    QString m_templateName;
    int m_renderMode = 1;
    int m_location = 0;
    zr::model::D2DBox m_rect;
    QPointer<zr::CChildFrameMap> m_window;
    QPointer<zr::CMapDoc> m_doc;
    QPointer<zr::CDlgMapView> m_view;
    // Rejects the dialog when the map picked on goes (one per pick).
    QPointer<QObject> m_guard;

    QComboBox* m_grid = nullptr;
    QPushButton* m_browseGrid = nullptr;
    QComboBox* m_transform = nullptr;
    QLineEdit* m_template = nullptr;
    QPushButton* m_browseTemplate = nullptr;
    QComboBox* m_position = nullptr;
    QPushButton* m_newMap = nullptr;
    QPushButton* m_currentMap = nullptr;
};
