#pragma once
// "Grid Extract Line": straight lines drawn over a grid window become survey
// lines of a line database, sampled evenly off the grid ("X", "Y" and the
// grid's value). "Interactive Extraction" hides the dialog while the user
// clicks pairs of points on the grid window (Esc takes back the last point,
// a right press ends); the lines are listed and their names and spacings
// can be edited; OK writes them into the database open in a window of that
// path, or into a new database file that is then opened.
//
// Opened with ZrOpenDialog (never exec()); every handler is callable
// without a modal loop, so tests drive it headless.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/tools/GridExtraction.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class CGrdData;
class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ZrDataBase;

namespace zr {
class CDlgMapView;
}

class CDlgGridExtractionPoint : public CZoralDialogEx {
    Q_OBJECT
public:
    using GridLookup = std::function<const CGrdData*(const QString& path)>;
    using LineAdder = std::function<int(ZrDataBase& db, int rows, const QString& type, const QString& name)>;

    explicit CDlgGridExtractionPoint(CMainFrame* frame, QWidget* parent = nullptr);

    // The open grids (full paths, `active` chosen) and databases (full paths).
    void SetInitData(const QStringList& grids, int active, const QStringList& databases);
    // Where the grid values come from (default: the frame's grid windows).
    void SetGridLookup(GridLookup lookup) { m_lookup = std::move(lookup); }
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // How database lines are made (default: the engine's AddLine).
    void SetLineAdder(LineAdder adder) { m_addLine = std::move(adder); }
    // The folder new databases go to ("/"-ended; the project's at first).
    void SetDatabaseFolder(const QString& folder);
    QString DatabaseFolder() const { return m_folder; }

    // "Interactive Extraction": the grid window of the chosen grid is
    // activated and the drawing starts on its view. False when the dialog
    // stays as it is (no grid chosen, no window, no view).
    bool OnInteractiveExtraction();
    // Starts the drawing on `view`: the lines are emptied first.
    bool StartDrawingOn(zr::CDlgMapView* view);
    // The drawing ended with these points (map coordinates).
    void OnLinesDrawn(const std::vector<zr::model::D2DPoint>& points);
    // A click on row `row` of the line list.
    void OnLineClicked(int row);
    // Focus left "Line Name" or "Point Spacing". False when a check failed.
    bool OnEditsLeft();
    // "Browse" beside "Save Database".
    void OnBrowse();
    // A choice of an open database in "Save Database".
    void OnDatabaseChosen(int index);
    // OK: writes the lines. False when the dialog stays open.
    bool OnOK();
    void accept() override { OnOK(); }

    const std::vector<zr::gridextract::ExtractionPoint>& Lines() const { return m_lines; }
    void SetLines(std::vector<zr::gridextract::ExtractionPoint> lines);
    int SelectedRow() const { return m_selected; }
    // The database file written and opened by the last OK ("" when none).
    QString WrittenNewDatabase() const { return m_newDatabase; }

    QComboBox* GridCombo() const { return m_grid; }
    QComboBox* DatabaseCombo() const { return m_database; }
    QComboBox* LineTypeCombo() const { return m_lineType; }
    QTableWidget* LineTable() const { return m_table; }
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QLineEdit* CountEdit() const { return m_count; }
    QPushButton* ExtractButton() const { return m_extract; }

    static QString Caption();

private:
    void FillTable();
    void ShowRow(int row, const QString& spacingText);
    void Say(const QString& text, bool warning);
    const CGrdData* Grid(const QString& path) const;
    zr::gridextract::ExtractionWrite WriteSettings();

    CMainFrame* m_frame = nullptr;
    GridLookup m_lookup;
    LineAdder m_addLine;
    zr::ZrToolProgress m_progress;
    QStringList m_grids;
    QStringList m_databases;
    QString m_folder;
    QString m_newDatabase;
    std::vector<zr::gridextract::ExtractionPoint> m_lines;
    int m_selected = -1;
    bool m_checking = false;
    QPointer<zr::CDlgMapView> m_view;
    QObject* m_viewWatch = nullptr;

    QComboBox* m_grid = nullptr;
    QComboBox* m_database = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_lineType = nullptr;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_spacing = nullptr;
    QLineEdit* m_count = nullptr;
    QPushButton* m_extract = nullptr;
};
