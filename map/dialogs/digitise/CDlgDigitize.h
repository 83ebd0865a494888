#pragma once
// "Numericalization": the user names an output ".xyz" file, appends to it or
// replaces it, chooses a grid, the significant digits, a row prefix and a
// separator; on OK the dialog hides and the user draws a line on the map
// view with the left button. The right press writes one row per point (x, y
// and the grid value there) and ends the dialog; Esc brings it back with its
// inputs. The dialog picks through the map's pick session, so it is opened
// with ZrOpenDialog, never run with exec().
//
// The inputs are remembered in section "DIGITIZE" of the project's map
// settings file when a file has been written.
//
// Every handler is public and runs without exec(), so tests drive the
// dialog with scripted answers and call OnLinePicked with points.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/Geometry.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
} // namespace zr

class CDlgDigitize : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "DIGITIZE";

    // `view`: the map view the line is drawn on (null: the active one when
    // drawing starts).
    CDlgDigitize(CMainFrame& frame, zr::CDlgMapView* view, QWidget* parent = nullptr);
    ~CDlgDigitize() override;

    // Fills the lists and reads the remembered inputs (the constructor runs it).
    void OnInitDialog();
    void OnBrowseOutput();
    void OnBrowseGrid();
    // A listed grid chosen: its folder and name become current.
    void OnGridSelChange();
    // The input checks; true when drawing may start.
    bool Validate();
    // OK: Validate, then the line pick on the view. True when the pick runs.
    bool OnOK();
    // The right press: the rows of `points` are written. On success the user
    // is told, the inputs remembered and the dialog ends with OK; a file
    // that cannot be written is named and the dialog stays with its inputs.
    bool OnLinePicked(const std::vector<zr::model::D2DPoint>& points);

    // The paths the next write uses (after Validate).
    QString OutputPath() const { return m_outputFolder + m_outputName; }
    QString GridPath() const { return m_gridFolder + m_gridName; }
    QString OutputFolder() const { return m_outputFolder; }
    QString GridFolder() const { return m_gridFolder; }

    QLineEdit* OutputEdit() const { return m_output; }
    QComboBox* ModeCombo() const { return m_mode; }
    QComboBox* GridCombo() const { return m_grid; }
    QLineEdit* DigitsEdit() const { return m_digits; }
    QLineEdit* PrefixEdit() const { return m_prefix; }
    QLineEdit* SeparatorEdit() const { return m_separator; }

private:
    void ReadSettings();
    void WriteSettings();
    QString SettingsFile() const;

    CMainFrame& m_frame;
    QPointer<zr::CDlgMapView> m_view;
    QStringList m_openGrids;
    QString m_outputFolder;
    QString m_outputName;
    QString m_gridFolder;
    QString m_gridName;

    QLineEdit* m_output = nullptr;
    QPushButton* m_browseOutput = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_grid = nullptr;
    QPushButton* m_browseGrid = nullptr;
    QLineEdit* m_digits = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_separator = nullptr;
};

namespace zr {
// The "Numerical to XYZ file" command: opens the dialog over the active map
// view and returns; `ended` learns whether a file was written.
void DigitiseOnMap(CMainFrame& frame, std::function<void(bool written)> ended = {});
// Registers the command, enabled while a map-class window is in front.
void InstallDigitiseCommands(CMainFrame& frame);
inline constexpr int kCmdDigitise = 33033;
} // namespace zr
