#pragma once
// "Custom Contours": contours of a grid at levels the user lists one by one,
// each with its own value, label switch, fill colour, line colour and line
// width. "Automatic" proposes the list from the grid's values (evenly spaced
// or by histogram equalisation, coloured from a colour template or in one
// colour); the user edits the rows; OK builds the layer "Contour_<grid>"
// (see PlaceContourLayer) and remembers the inputs in the project's map
// settings. A failed build says so and keeps the dialog open with the page
// as it was.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/PageDialogTarget.h"
#include "map/dialogs/contour/CDlgContourLabelSet.h"
#include "map/dialogs/contour/ContourLayerPlacement.h"

#include <QString>
#include <QStringList>

#include <vector>

class CContourLevelListCtrl;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgContourCustom : public CZoralDialogEx, public zr::mapdlg::PageDialogTarget {
    Q_OBJECT
public:
    // The columns of the level list.
    enum Column { kColId = 0, kColValue, kColLabel, kColFillColor, kColLineColor, kColWidth, kColumnCount };
    // A stored list longer than this is not restored (the stored count is
    // taken as damaged).
    static constexpr int kMostStoredLevels = 100000;
    // "Automatic" makes at most this many rows, whatever the answer.
    static constexpr int kMostGrades = 1000000;

    explicit CDlgContourCustom(QWidget* parent = nullptr);
    ~CDlgContourCustom() override;

    // The open grids' full paths and the active one. Call before Initialize.
    void SetOpenGrids(const QStringList& paths, int active);
    // The folder colour templates are looked for in, and the default
    // template's file name (default: the program's template folder and its
    // default template).
    void SetTemplateFolder(const QString& folder, const QString& defaultName);

    // Fills the controls as the dialog opens: the grids, the lists at their
    // first choices, then what the settings file remembers.
    void Initialize();

    // ---- the buttons and lists ----
    void OnGridChosen(int index);
    void OnBrowseGrid();
    void OnBrowseTemplate();
    // "Color Property": a colour picked in one cell goes to the whole column
    // ("Single Color") or stays in its cell ("Color Template").
    void OnColorModeChanged();
    // "Label Setting": the label settings dialog on a copy of the dialog's
    // label style, taken over only on OK.
    void OnLabelSettings();
    // Proposes the rows; false (the list unchanged) when an input is refused,
    // the grid or the template cannot be used, or the user declined.
    bool OnAutomatic();
    // Checks, builds and remembers; true when the dialog may close.
    bool OnOK();
    void accept() override;

    // The grid path for a "Grid File" text: ".grd" appended when missing
    // (any case), in the grid folder.
    QString GridPathFor(const QString& comboText) const;
    QString GridFolder() const { return m_gridFolder; }
    QString TemplateFolder() const { return m_templateFolder; }
    // What the controls and the list give the layer (OK's reading of them).
    zr::contour::ContourLayerSettings SettingsFromControls(const QString& gridPath) const;

    CDlgContourLabelSet::LabelStyle LabelStyle() const { return m_labels; }
    void SetLabelStyle(const CDlgContourLabelSet::LabelStyle& style) { m_labels = style; }

    QComboBox* GridCombo() const { return m_grid; }
    QComboBox* SmoothingList() const { return m_smoothing; }
    QComboBox* ColorModeList() const { return m_colorMode; }
    QLineEdit* TemplateEdit() const { return m_template; }
    QComboBox* TransformList() const { return m_transform; }
    QLineEdit* GradesEdit() const { return m_grades; }
    QComboBox* FillList() const { return m_fill; }
    CContourLevelListCtrl* LevelList() const { return m_list; }
    QPushButton* AutomaticButton() const { return m_automatic; }
    QPushButton* LabelSettingsButton() const { return m_labelSettings; }

private:
    void ReadSettings();
    void WriteSettings();
    // True when the grid file is there; else says so.
    bool GridFileThere(const QString& gridPath);
    void ShowMessage(const char* english, const char* chinese, const QString& arg = QString());
    // Fills the list with the rows of `rows` (value, label, colours, width).
    void FillRows(const std::vector<std::vector<QString>>& rows);

    QStringList m_gridPaths;
    int m_activeGrid = 0;
    QString m_gridFolder;
    QString m_templateFolder;
    QString m_defaultTemplate;
    CDlgContourLabelSet::LabelStyle m_labels;

    QComboBox* m_grid = nullptr;
    QPushButton* m_browseGrid = nullptr;
    QComboBox* m_smoothing = nullptr;
    QComboBox* m_colorMode = nullptr;
    QLineEdit* m_template = nullptr;
    QPushButton* m_browseTemplate = nullptr;
    QComboBox* m_transform = nullptr;
    QLineEdit* m_grades = nullptr;
    QPushButton* m_automatic = nullptr;
    QComboBox* m_fill = nullptr;
    CContourLevelListCtrl* m_list = nullptr;
    QPushButton* m_labelSettings = nullptr;
};
