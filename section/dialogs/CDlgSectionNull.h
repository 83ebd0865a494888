#pragma once
// "Create Section Map by Coordinates": an empty section (frame, axes, title
// and strike symbol, no data) along one survey line, placed by the line's X
// and Y coordinates, with a vertical axis spanned by the values of an array
// (the depths, say). It goes into a new view of the current section map or
// of a new one, and the inputs are remembered in the database's settings.
//
// With m_pGroup set the same dialog is the properties dialog of an existing
// empty section: it edits that layer and rebuilds it in place, as one undo
// step; "Select Database" then picks another open database.
//
// The caller constructs the dialog, sets m_pDataBase (creation) or m_pGroup
// with the layer's document (properties), installs how it reaches its
// section maps and the open databases, calls OnInitDialog() and runs it.
// Every handler is public so that the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/dialogs/SectionLayerBuild.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class ZrPageDocument;
}

namespace zr::section {

class CSectionNull;

// What the dialog gives an empty section.
struct SectionNullSettings {
    QString groupName;
    QString mapName;
    QString dbPath;
    QString lineName;      // the line's full name (for messages)
    int line = -1;
    int xIndex = -1;
    int yIndex = -1;       // -1: yValue serves as every point's Y
    double yValue = 0.0;   // the null value when a channel is used
    QString arrayName;     // the "Vertical Axis Array" entry's text
    std::vector<int> channels;
    int xLog = 0;
    int yLog = 0;
    double xLogBase = 10.0;
    double yLogBase = 10.0;
    int xAxisSet = 0;
    int yAxisType = 0;
};

// Writes the settings into the layer (all its build fields but the frame
// rectangle and the first-build flag).
void ApplySectionNullSettings(const SectionNullSettings& settings, CSectionNull& layer);

// The creation job of one empty section: reads the line on the worker,
// lays the section out on the page in its map view.
SectionLayerJob MakeSectionNullJob(const SectionNullSettings& settings, const zr::model::D2DBox& pageRect);

class CDlgSectionNull : public CZoralDialogEx, public SectionBuildHooks {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kGroupName = 2140;
    static constexpr int kMapName = 1704;
    static constexpr int kLineList = 1478;
    static constexpr int kSelectDatabase = 2710;
    static constexpr int kXList = 2031;
    static constexpr int kYCombo = 2053;
    static constexpr int kXAxisSet = 2232;
    static constexpr int kArrayList = 1346;
    static constexpr int kArrayUnit = 2176;
    static constexpr int kYAxisType = 2233;
    static constexpr int kXLog = 2222;
    static constexpr int kXLogBase = 2220;
    static constexpr int kYLog = 1497;
    static constexpr int kYLogBase = 2221;
    static constexpr int kNewMap = 2290;
    static constexpr int kCurrentMap = 1001;

    explicit CDlgSectionNull(QWidget* parent = nullptr);
    ~CDlgSectionNull() override;

    // The open databases ("Select Database", and the layer's database in
    // property use).
    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_openDatabases = std::move(databases); }
    const std::vector<ZrDataBase*>& OpenDatabases() const { return m_openDatabases; }
    // Property use: the document of m_pGroup's page (edit scope, may be null).
    void SetLayerDocument(zr::ZrPageDocument* doc) { m_layerDoc = doc; }
    // SetRunner and SetBusyKey (SectionBuildHooks) serve the property path's
    // reading as well.

    void OnInitDialog();
    void FillLists();
    void LoadSettings();
    void SaveSettings();
    bool CheckInputs();
    // The inputs as the layer receives them; false without a chosen line.
    bool ReadInputs(SectionNullSettings& settings) const;

    void OnSelchangeLine();
    void OnXLog();
    void OnYLog();
    void OnSelchangeArray();
    void OnArrayUnit();
    void OnSelectDatabase();
    void OnCurrentMap();
    void OnNewMap();

    // Why the last property rebuild failed (empty when it did not).
    const QString& LastRebuildError() const { return m_rebuildError; }

    ZrDataBase* m_pDataBase = nullptr;
    CSectionNull* m_pGroup = nullptr;
    std::vector<int> m_vecColumnIndex;

    // Controls.
    QLineEdit* m_groupName = nullptr;
    QLineEdit* m_mapName = nullptr;
    QComboBox* m_lineList = nullptr;
    QPushButton* m_selectDatabase = nullptr;
    QComboBox* m_xList = nullptr;
    QComboBox* m_yCombo = nullptr;
    QComboBox* m_xAxisSet = nullptr;
    QComboBox* m_arrayList = nullptr;
    QPushButton* m_arrayUnit = nullptr;
    QComboBox* m_yAxisType = nullptr;
    QCheckBox* m_xLog = nullptr;
    QLineEdit* m_xLogBase = nullptr;
    QCheckBox* m_yLog = nullptr;
    QLineEdit* m_yLogBase = nullptr;
    QPushButton* m_newMapButton = nullptr;
    QPushButton* m_currentMapButton = nullptr;

private:
    void BuildControls();
    void Create(SectionTarget target);
    // The property path (SectionLayerProperty): read the line, then record,
    // rename, write, place and fit as one undo step; a failure takes the
    // record back and says why.
    void RebuildLayer();

    QGridLayout* m_grid = nullptr;
    int m_lineRow = 0;
    std::vector<ZrDataBase*> m_openDatabases;
    zr::ZrPageDocument* m_layerDoc = nullptr;
    QString m_rebuildError;
};

// "Select Database": one of the open databases.
class CDlgSecSelDatabase : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kDatabaseList = 1406;
    static constexpr int kDatabasePath = 1722;

    explicit CDlgSecSelDatabase(QWidget* parent = nullptr);
    ~CDlgSecSelDatabase() override;

    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_openDatabases = std::move(databases); }

    void OnInitDialog();
    void OnSelchangeDatabase();
    void OnBnClickedOk();

    // The preset choice on entry, the chosen database after OK; not owned.
    ZrDataBase* m_pDataBase = nullptr;

    QComboBox* m_databaseList = nullptr;
    QLineEdit* m_databasePath = nullptr;

private:
    std::vector<ZrDataBase*> m_openDatabases;
};

} // namespace zr::section
