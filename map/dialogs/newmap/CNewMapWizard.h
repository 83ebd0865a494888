#pragma once
// "New Map": a two-page wizard in one dialog. The first page ("Data Range of
// Map") fixes the data rectangle, its unit of length and the coordinate
// system; the second ("Create a New Map") the map file, the paper template
// and the scale, and lays the new page out. The dialog owns the page it lays
// out; after it is accepted the caller takes the page and turns it into a
// map document. Every handler is public, so tests drive the pages without
// showing them; the sub-dialogs (template chooser, range from a grid) are
// opened without exec().
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/newmap/NewMapLayout.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class ZrDataBase;

namespace zr::model {
class PaperTemplateTable;
class ZrBasemap;
struct ZrTemplate;
} // namespace zr::model

namespace zr::newmap {

// The coordinate columns and system the map starts from: the names of the
// database's X and Y columns and its system (or the system of its last
// conversion). "Scan Grid" and "Projection" replace the system.
struct NewMapCoordinates {
    QString xName;
    QString yName;
    QString csName;
    QString proj4;
};

// What the wizard needs of the program around it.
struct NewMapWizardSetup {
    bool lonLat = false;            // "New Map by Lon/Lat"; X/Y otherwise
    NewMapCoordinates coordinates;
    QString mapName;                // proposed before the settings speak
    QString settingsIni;            // the project's map settings; empty: none
    QString projectFolder;          // the new map's first folder
    QString projectFile;            // receives the "[MapViewNew]" record
    // The database whose selected lines "Scan Data" reads (its window found
    // and activated); null when there is none.
    std::function<ZrDataBase*()> database;
    // The grid files of the open grid windows, for "Scan Grid".
    std::function<QStringList()> openGrids;
    // The names listed under "Map" in the project tree.
    std::function<QStringList()> mapNames;
    // The files of the open map windows, and closing the window of a file
    // without saving (false when it stays open).
    std::function<QStringList()> openMapFiles;
    std::function<bool(const QString& path)> closeMapFile;
};

class CNewMapWizard : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CNewMapWizard(NewMapWizardSetup setup, QWidget* parent = nullptr);
    ~CNewMapWizard() override;

    // ---- the data-range page ---------------------------------------------------
    // Reads the remembered inputs, fills the unit list and scans the data.
    void OnInitDialog();
    // The bounds of the selected lines into the range rows. False when there
    // is no database or the scan was cancelled (the rows keep their texts).
    bool OnScanData();
    // "Scan Grid": the range from a grid's header (opened without exec).
    void OnScanGrid();
    // The result of "Scan Grid"'s dialog; public for tests.
    void ApplyGridRange(const model::D2DBox& range, const QString& csName, const QString& proj4);
    // The coordinate-system chooser (projected systems only in lon/lat mode);
    // true when a system was chosen.
    bool OnProjection();
    // Checks the page and moves on; false when the page stays.
    bool OnNext();
    // The page's checks; shows and hides the marks.
    bool ValidateRange();

    // ---- the create-file page ----------------------------------------------------
    void FillTemplateList();
    void OnTemplateChanged();
    // "Browse": a save-file question for the folder and name.
    void OnBrowse();
    void OnBack();
    // "Template": the template chooser, opened without exec; the list is
    // read again when it closes.
    void OnTemplate();
    // The chooser's end (its final index); public for tests.
    void TemplateChooserClosed(int finalIndex);
    // "Scale": the scale at which the map range fills the template.
    void OnEstimateScale();
    bool CheckScale();
    // Checks the name, the scale and the file, lays the page out and closes
    // the wizard with Accepted. False when the page stays (a proposal of a
    // free name included).
    bool OnComplete();

    // ---- state and results ----------------------------------------------------------
    bool IsLonLat() const { return m_setup.lonLat; }
    int CurrentPage() const;
    const NewMapCoordinates& Coordinates() const { return m_setup.coordinates; }
    model::D2DBox GetRange() const { return m_range; }      // as typed
    model::D2DBox GetMapRange() const { return m_mapRange; } // map coordinates
    QString GetLengthUnit() const { return m_unitName; }
    QString MapName() const { return m_mapName; }
    QString Folder() const { return m_folder; }
    QString MapPath() const;
    double Scale() const { return m_scale; }
    QString TemplateName() const { return m_templateName; }
    // The laid-out page after "Complete"; null before (and after the take).
    std::unique_ptr<model::ZrBasemap> TakePage();

    // The marks beside the rows of the first page (0..5).
    bool IsMarkShown(int row) const;

    // ---- the "[MapViewNew]" record --------------------------------------------------
    static bool ReadParameterLog(const QString& projectFile, QString& mapName, int& templateIndex);
    static bool WriteParameterLog(const QString& projectFile, const QString& mapName, int templateIndex);

    // ---- controls, for tests ------------------------------------------------------------
    QLineEdit* RangeEdit(int row) const { return m_rangeEdit[row]; } // xmin, ymin, xmax, ymax
    QComboBox* UnitCombo() const { return m_unit; }
    QLineEdit* ProjectionEdit() const { return m_projection; }
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QComboBox* TemplateCombo() const { return m_template; }
    QLineEdit* ScaleEdit() const { return m_scaleEdit; }
    QLineEdit* UnitTextEdit() const { return m_unitText; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* CompleteButton() const { return m_complete; }

private:
    QWidget* BuildRangePage();
    QWidget* BuildFilePage();
    void ShowPage(int index);
    void InitFilePage();
    void ShowMark(int row, bool shown);
    // The projection edit and the unit follow the record's system.
    void FollowProjection(bool addDegreeWhenMissing);
    void SaveRangeSettings();
    const model::ZrTemplate* ChosenTemplate() const;
    void ChooseTemplateNamed(const QString& name);

    NewMapWizardSetup m_setup;
    std::unique_ptr<model::ZrBasemap> m_page;
    std::unique_ptr<model::PaperTemplateTable> m_templates;

    // first page
    model::D2DBox m_range;
    model::D2DBox m_mapRange;
    QString m_unitName;
    int m_unitIndex = 0;
    // second page
    bool m_fileInit = false;
    double m_scale = 0.0;
    QString m_folder;
    QString m_mapName;
    QString m_templateName;
    bool m_hasChosen = false;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_rangeLabel[4] = {nullptr, nullptr, nullptr, nullptr};
    QLineEdit* m_rangeEdit[4] = {nullptr, nullptr, nullptr, nullptr};
    QLabel* m_unitLabel = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_projection = nullptr;
    QLabel* m_mark[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    QPushButton* m_next = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_template = nullptr;
    QLineEdit* m_scaleEdit = nullptr;
    QLabel* m_unitTextLabel = nullptr;
    QLineEdit* m_unitText = nullptr;
    QPushButton* m_complete = nullptr;
};

} // namespace zr::newmap
