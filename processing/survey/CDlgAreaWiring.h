#pragma once
// CDlgAreaWiring: "Layout Survey Lines". The user builds a list of survey
// areas, each a polygon file with the parameters of its lines (task, line
// type, first line number and increment, reference point, azimuth, spacing,
// shortest length, colour). Every row is laid out at once and shown in the
// preview beside the list; OK writes the lines of all rows to a text file
// (then opened on the desktop) or to a new line database (its path becomes
// the dialog's result, which the caller opens).
//
// The rows and the output choice are remembered in the database's settings:
// read once when the dialog is made (rows whose polygon file no longer lays
// out are left out), written on OK before the output, so an output that then
// fails keeps them. Every handler is a public call, so tests drive the dialog
// without showing it; it is opened with the open seam, never exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/survey/SurveyLayout.h"

#include <QStringList>

#include <cstdint>
#include <vector>

class CLineDeployment;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}

class CDlgAreaWiring : public CZoralDialogEx {
    Q_OBJECT
public:
    // `db` owns the remembered settings; may be null (nothing is remembered).
    explicit CDlgAreaWiring(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgAreaWiring() override;

    // The database written on OK; empty for a text output or before OK.
    QString ResultPath() const { return m_resultPath; }

    // ---- handlers -------------------------------------------------------------
    // Makes `row` the list's current row and loads it into the inputs (a
    // click on it); nothing for an index that is not a row.
    void SelectRow(int row);
    void OnAreaListClick();
    void OnOpenPolygonFile();
    void OnCoordTypeChanged();
    void OnProjectionSettings();
    void OnLocate();
    void OnLineColor();
    void OnPreview();
    void OnAddArea();
    void OnModifyArea();
    void OnDeleteArea();
    void OnSaveTypeChanged();
    void OnBrowseOutput();
    // Checks, remembers the settings and writes the output; true when the
    // dialog closed accepted.
    bool OnOK();
    void accept() override;

    // The inputs as one survey area, with the checks and their messages;
    // false when an input is refused.
    bool CollectAreaParam(AreaWiringParam& param);
    void FillAreaList();
    void SaveSettings();
    void LoadSettings();
    bool WriteLayoutText(const QString& path);
    bool WriteLayoutDatabase(const QString& path);

    // ---- state and controls -----------------------------------------------------
    const std::vector<AreaWiringParam>& Rows() const { return m_rows; }
    int SelectedRow() const { return m_selected; }
    std::uint32_t LineColor() const { return m_lineColor; }
    void SetLineColor(std::uint32_t colour);
    // Folders end with '/' once set.
    QString PolygonFolder() const { return m_polygonFolder; }
    void SetPolygonFolder(const QString& folder);
    QString OutputFolder() const { return m_outputFolder; }
    void SetOutputFolder(const QString& folder);
    QString Proj4Text() const { return m_proj4; }

    CLineDeployment* Preview() const { return m_preview; }
    QTableWidget* AreaList() const { return m_list; }
    QLineEdit* SerialEdit() const { return m_serial; }
    QLineEdit* PolygonEdit() const { return m_polygon; }
    QComboBox* CoordTypeCombo() const { return m_coordType; }
    QLineEdit* CoordSystemEdit() const { return m_coordSystem; }
    QPushButton* SettingsButton() const { return m_settingsButton; }
    QLineEdit* TaskEdit() const { return m_task; }
    QComboBox* LineTypeCombo() const { return m_lineType; }
    QLineEdit* LineStartEdit() const { return m_lineStart; }
    QLineEdit* LineIncrementEdit() const { return m_lineIncr; }
    QLineEdit* RefXEdit() const { return m_refX; }
    QLineEdit* RefYEdit() const { return m_refY; }
    QLabel* RefXLabel() const { return m_refXLabel; }
    QLabel* RefYLabel() const { return m_refYLabel; }
    QLineEdit* AzimuthEdit() const { return m_azimuth; }
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QLineEdit* MinLengthEdit() const { return m_minLength; }
    QComboBox* SaveTypeCombo() const { return m_saveType; }
    QLineEdit* FileNameEdit() const { return m_fileName; }

    // The line types in the order of the list (the stored texts).
    static const QStringList& LineTypeNames();

private:
    void Build();
    void Initialize();
    // Lays out `param` with its messages shown; false when it failed.
    bool Layout(const AreaWiringParam& param, std::vector<SurveyRing>& rings, std::vector<LineSegment2d>& pieces);
    void Refresh();
    void Tell(const QString& text);

    ZrDataBase* m_db = nullptr;
    std::vector<AreaWiringParam> m_rows;
    int m_selected = -1;
    std::uint32_t m_lineColor = 0x002D2D2D; // RGB(45, 45, 45)
    QString m_proj4;
    QString m_polygonFolder;
    QString m_outputFolder;
    QString m_resultPath;

    CLineDeployment* m_preview = nullptr;
    QTableWidget* m_list = nullptr;
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_polygon = nullptr;
    QComboBox* m_coordType = nullptr;
    QLineEdit* m_coordSystem = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QLineEdit* m_task = nullptr;
    QComboBox* m_lineType = nullptr;
    QLineEdit* m_lineStart = nullptr;
    QLineEdit* m_lineIncr = nullptr;
    QLabel* m_refXLabel = nullptr;
    QLabel* m_refYLabel = nullptr;
    QLineEdit* m_refX = nullptr;
    QLineEdit* m_refY = nullptr;
    QLineEdit* m_azimuth = nullptr;
    QLineEdit* m_spacing = nullptr;
    QLineEdit* m_minLength = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
    QComboBox* m_saveType = nullptr;
    QLineEdit* m_fileName = nullptr;
};
