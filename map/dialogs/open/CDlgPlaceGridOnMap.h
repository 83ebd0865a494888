#pragma once
// "Load Grid": the user chooses a grid file, a transform ("Linear" or
// "Histogram Equalization"), a colour template and a position, then either
// "Current Map" (the first visible map window takes the grid) or "New Map"
// (a new map document is laid out around the grid first, through the
// map-parameters dialog). On OK the caller places the grid with
// PlaceGridOnMap. The inputs are remembered in section "PlaceGridOnMap" of
// the project's map settings file.
//
// Every handler is public and runs without exec(), so tests drive the dialog
// with scripted answers.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>
#include <QStringList>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;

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
    // "Current Map": true when the dialog was accepted.
    bool OnCurrentMap();
    // "New Map": true when a new map window was made and the dialog accepted.
    bool OnNewMap();

    // Results, after OK.
    QString GridPath() const { return m_gridFolder + m_gridName; }
    QString GridFolder() const { return m_gridFolder; }
    QString GridName() const { return m_gridName; }
    QString ColorTemplatePath() const { return m_templateFolder + m_templateName; }
    int RenderModeIndex() const { return m_renderMode; }
    int LocationIndex() const { return m_location; }

    QComboBox* GridCombo() const { return m_grid; }
    QComboBox* TransformCombo() const { return m_transform; }
    QLineEdit* TemplateEdit() const { return m_template; }
    QComboBox* PositionCombo() const { return m_position; }
    QPushButton* NewMapButton() const { return m_newMap; }
    QPushButton* CurrentMapButton() const { return m_currentMap; }

private:
    void ReadSettings();
    void WriteSettings() const;

    CMainFrame& m_frame;
    QStringList m_openGrids;
    QString m_gridFolder;
    QString m_gridName;
    QString m_templateFolder;
    QString m_templateName;
    int m_renderMode = 1;
    int m_location = 0;

    QComboBox* m_grid = nullptr;
    QPushButton* m_browseGrid = nullptr;
    QComboBox* m_transform = nullptr;
    QLineEdit* m_template = nullptr;
    QPushButton* m_browseTemplate = nullptr;
    QComboBox* m_position = nullptr;
    QPushButton* m_newMap = nullptr;
    QPushButton* m_currentMap = nullptr;
};
