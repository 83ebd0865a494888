#pragma once
// "Voxel Interpolation": turns the X, Y, Z and property columns (single
// columns or depth arrays) of the selected lines of a database into a voxel
// file by inverse-distance interpolation, and shows the file as a voxel
// layer in a new or the current 3-D map.
//
// The ranges are proposed from the data ("Re-statistics"); the inputs are
// remembered in the database's settings (element "3DTools:VoxelInterp").
// The interpolation runs on a worker with a progress window whose Cancel
// stops it. The voxel file is written only when the run completes: a file
// of that name stays as it was until then, and a voxel layer of the name is
// replaced only once the new file has loaded.
//
// Every handler is public so tests drive the dialog without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class ZrDataBase;
class CDlgProgressVastel;

namespace zr::scene3d::voxel {

// The data ranges the statistics find: X, Y, Z and the property. An axis
// without a value keeps min 3.4e38 and max -3.4e38.
struct VoxelDataRanges {
    std::array<double, 4> min{3.4e38, 3.4e38, 3.4e38, 3.4e38};
    std::array<double, 4> max{-3.4e38, -3.4e38, -3.4e38, -3.4e38};
    bool Has(int axis) const { return min[size_t(axis)] != 3.4e38; }
};

// What the statistics read: the X and Y column, the Z and property columns
// (one each, or the elements of two arrays), and the logarithm options
// (a flag and a base per axis; X, Y, Z as log(v + 1) of non-negative
// values, the property as log(v) of positive ones).
struct VoxelDataChoice {
    int xColumn = -1;
    int yColumn = -1;
    std::vector<int> zColumns;
    std::vector<int> propertyColumns;
    std::array<bool, 4> log{false, false, false, false};
    std::array<double, 4> base{10, 10, 10, 10};
};

// The ranges over every selected line, read a whole column at a time. A
// null (or rejected logarithm) X or Y leaves the whole point out; a null Z
// or property leaves out only that value. `step(done, total)` is called per
// line and every 10^4 points; false stops, keeping what was gathered.
VoxelDataRanges GatherVoxelDataRanges(ZrDataBase& db, const VoxelDataChoice& choice,
                                      const std::function<bool(long long done, long long total)>& step = {});

// The columns of the current line whose array label is `label` (ignoring
// case), in column order.
std::vector<int> ColumnsOfArrayLabel(ZrDataBase& db, const QString& label);

} // namespace zr::scene3d::voxel

class CDlgVoxelInterpolation : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kXColumn = 2031;
    static constexpr int kXLog = 2222;
    static constexpr int kXBase = 2543;
    static constexpr int kYColumn = 2053;
    static constexpr int kYLog = 1497;
    static constexpr int kYBase = 2544;
    static constexpr int kArrayData = 2437;
    static constexpr int kZColumn = 1376;
    static constexpr int kZLabel = 2438;
    static constexpr int kZLog = 1498;
    static constexpr int kZBase = 2545;
    static constexpr int kPropertyColumn = 1345;
    static constexpr int kPropertyLabel = 2439;
    static constexpr int kPropertyLog = 1499;
    static constexpr int kPropertyBase = 2546;
    static constexpr int kXMin = 2311, kXMax = 2312, kXSpacing = 2305, kXCount = 1113;
    static constexpr int kYMin = 2313, kYMax = 2314, kYSpacing = 2306, kYCount = 1114;
    static constexpr int kZMin = 2315, kZMax = 2316, kZSpacing = 2307, kZCount = 1115;
    static constexpr int kPropertyMin = 2317, kPropertyMax = 2318;
    static constexpr int kStatistics = 2435;
    static constexpr int kMethod = 2436;
    static constexpr int kVoxelName = 2431;
    static constexpr int kBrowse = 2433;
    static constexpr int kAdvanced = 1003;
    static constexpr int kNewMap = 1002;
    static constexpr int kCurrentMap = 2505;

    explicit CDlgVoxelInterpolation(QWidget* parent = nullptr);
    ~CDlgVoxelInterpolation() override;

    // ---- set by the opener before OnInitDialog ----
    void SetDatabase(ZrDataBase* db) { m_db = db; }
    // Where the result layer goes (the main frame's finder in the program).
    void SetTargetFinder(zr::scene3d::voxel::Voxel3DTargetFinder finder) { m_targets = std::move(finder); }
    // The colour template of the result layer.
    void SetDefaultColorTable(const QString& path) { m_defaultTable = path; }
    // The database window's document, busy while the run reads the database.
    void SetBusyKey(const void* key) { m_busyKey = key; }

    void OnInitDialog();
    // "Array Data" clicked: the Z and property lists refilled.
    void OnArrayData();
    // A log box clicked: its base edit enabled with it.
    void EnableLogBases();
    // Axis 0 X, 1 Y, 2 Z: the cell count from the spacing, or the spacing
    // from the count (an edit of the axis lost the focus).
    void SpacingToCount(int axis);
    void CountToSpacing(int axis);
    // "Re-statistics": the ranges proposed from the selected lines.
    void OnStatistics();
    void OnBrowse();
    // "Advanced Options": the inverse-distance options.
    void OnAdvancedOptions();
    // "New 3D Map" (true) and "Current 3D Map" (false): checks, runs, writes
    // the file and shows it. True when the dialog closed.
    bool OnRun(bool newMap);

    // The full path of the voxel file the last run wrote (or would write).
    QString OutputPath() const { return m_outputPath; }
    QString OutputFolder() const { return m_outputFolder; }
    void SetOutputFolder(const QString& folder);

    // ---- controls (public for tests) ----
    QComboBox* m_xColumn = nullptr;
    QComboBox* m_yColumn = nullptr;
    QComboBox* m_zColumn = nullptr;
    QComboBox* m_propertyColumn = nullptr;
    QLabel* m_zLabel = nullptr;
    QLabel* m_propertyLabel = nullptr;
    QCheckBox* m_arrayData = nullptr;
    std::array<QCheckBox*, 4> m_log{};
    std::array<QLineEdit*, 4> m_base{};
    std::array<QLineEdit*, 3> m_min{};
    std::array<QLineEdit*, 3> m_max{};
    std::array<QLineEdit*, 3> m_spacing{};
    std::array<QLineEdit*, 3> m_count{};
    QLineEdit* m_propertyMin = nullptr;
    QLineEdit* m_propertyMax = nullptr;
    QComboBox* m_method = nullptr;
    QLineEdit* m_voxelName = nullptr;
    QPushButton* m_newMap = nullptr;
    QPushButton* m_currentMap = nullptr;

    // Called on every look at the run's progress window (tests press its
    // Cancel from here); empty: nothing.
    std::function<void(CDlgProgressVastel&)> m_progressWatcher;

    // The remembered inputs (the database's "3DTools:VoxelInterp").
    void LoadSettings();
    void SaveSettings();

    // ---- inverse-distance options ----
    int m_maxSearch = 200;
    double m_maxXDistance = 4294967295.0;
    double m_maxYDistance = 4294967295.0;
    double m_maxZDistance = 4294967295.0;
    double m_power = 2.0;

private:
    void FillZAndPropertyLists();
    // The channel choice of the controls; false (and the user told which
    // choice is missing) when it is incomplete.
    bool ChannelChoice(zr::scene3d::voxel::VoxelDataChoice& choice, bool forRun);
    bool AxisBounds(int axis, double& min, double& max);

    ZrDataBase* m_db = nullptr;
    zr::scene3d::voxel::Voxel3DTargetFinder m_targets;
    QString m_defaultTable;
    const void* m_busyKey = nullptr;
    QString m_outputFolder;
    QString m_outputName;
    QString m_outputPath;
};

namespace zr::scene3d::voxel {

// Command 33353 "3D Voxel Interpolation" on a database: the dialog over it
// with the main frame's 3-D maps as targets. True when it ran.
bool RunVoxelInterpolationDialog(QWidget* parent, ZrDataBase& db, CMainFrame* frame, const void* busyKey);

} // namespace zr::scene3d::voxel
