#pragma once
// "Grid Data": grids a value column of the active database into a native
// grid by inverse distance or kriging. The points are the (x, y, value) rows
// of the chosen lines; empty extent, cell size and radius fields take their
// values from the data. Usable without exec(): tests set the fields and call
// OnOK, which grids, writes the file and closes with OK when it did.
#include <QString>

#include <vector>

#include "app/progress/ZrToolProgress.h"
#include "database/gridding/ZrGridWork.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/gridding/GridingParam.h"

class ZrDataBase;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgGriding : public CZoralDialogEx {
    Q_OBJECT
public:
    // `projectDir` is where the output goes by default.
    CDlgGriding(ZrDataBase* db, const QString& projectDir, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // Checks, reads the points, grids and writes; false (the user told,
    // unless cancelled) when the dialog stays open.
    bool OnOK();
    // "Options...": the options of the chosen method, with the measured
    // variogram of the chosen points for kriging.
    void OnOptions();
    void OnBrowse();
    // The default output path for the chosen value column.
    QString DefaultOutputPath() const;

    QString OutputPath() const;
    const GridingParam& Param() const { return m_param; }
    GridingParam& Param() { return m_param; }
    zr::GridGeometry Geometry() const { return m_geometry; }
    // Whether the last OnOK stopped because the user cancelled.
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QComboBox* ValueCombo() const { return m_z; }
    QComboBox* LinesCombo() const { return m_lines; }
    QComboBox* MethodCombo() const { return m_method; }
    QLineEdit* CellEdit() const { return m_cell; }
    QLineEdit* MinXEdit() const { return m_minX; }
    QLineEdit* MaxXEdit() const { return m_maxX; }
    QLineEdit* MinYEdit() const { return m_minY; }
    QLineEdit* MaxYEdit() const { return m_maxY; }
    QLineEdit* RadiusEdit() const { return m_radius; }
    QLineEdit* PowerEdit() const { return m_power; }
    QLineEdit* OutputEdit() const { return m_output; }
    QPushButton* OptionsButton() const { return m_options; }

private:
    void accept() override;
    // The inputs of the last grid written on this database, and their saving
    // once a grid is written.
    void restoreInputs();
    void saveInputs();
    // The fields' settings copied into m_param; false (the user told) when a
    // field does not read.
    bool readFields();
    // Reads the points of the chosen columns and lines into m_points.
    zr::griddlg::CollectStatus collect();

    ZrDataBase* m_db;
    QString m_projectDir;
    // The folder of the last grid written, when it still exists.
    QString m_outputFolder;
    zr::ZrToolProgress m_progress;
    GridingParam m_param;
    zr::GridGeometry m_geometry;
    std::vector<zr::gridding::DataPoint> m_points;
    bool m_cancelled = false;
    bool m_outputEdited = false;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_z = nullptr;
    QComboBox* m_lines = nullptr;
    QComboBox* m_method = nullptr;
    QLineEdit* m_cell = nullptr;
    QLineEdit* m_minX = nullptr;
    QLineEdit* m_maxX = nullptr;
    QLineEdit* m_minY = nullptr;
    QLineEdit* m_maxY = nullptr;
    QLineEdit* m_radius = nullptr;
    QLineEdit* m_power = nullptr;
    QLineEdit* m_output = nullptr;
    QPushButton* m_options = nullptr;
    QPushButton* m_browse = nullptr;
};

// The modal gridding dialog on `db`. `path` comes in as the project folder
// and goes out as the grid written. 1 when a grid was written, -1 when the
// user closed the dialog, 0 when there was nothing to grid.
int GridingDlgEx(ZrDataBase* db, QString& path);
