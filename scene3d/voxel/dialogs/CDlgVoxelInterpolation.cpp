// "Voxel Interpolation": its controls, the statistics of the data, the
// grid arithmetic, the remembered inputs and the run.
#include "scene3d/voxel/dialogs/CDlgVoxelInterpolation.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/CDlgIDWParam.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/interp/VoxelInterpolator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using zr::mapdlg::Tr;

namespace zr::scene3d::voxel {

namespace {

// Points between two progress calls within one line. A line of 25000 points reports before its
// first point and again at points 10000 and 20000.
constexpr long long kPointsPerStep = 10000;

// The value of a log option; false when the conversion rejects it.
bool Convert(double& v, bool log, double base, bool property)
{
    if (!log)
        return true;
    // The property goes through GetLogVal, the coordinates through GetLogVal2. A return of zero
    // means the value was rejected, and the caller then leaves it out of the ranges.
    return (property ? ProcessTools::GetLogVal(v, base) : ProcessTools::GetLogVal2(v, base)) != 0;
}

} // namespace

// Collects the indices of the current line's channels that carry the array label, in channel order
// and ignoring case. The other lines are not looked at, although the indices are later applied to
// each selected line.
std::vector<int> ColumnsOfArrayLabel(ZrDataBase& db, const QString& label)
{
    std::vector<int> columns;
    ZrLine* line = db.GetCurLine();
    // An empty label has to stop here, because it would match each channel that belongs to no
    // array.
    if (!line || label.isEmpty())
        return columns;
    for (int i = 0; i < line->GetChannelCount(); ++i)
        if (ZrChannel* ch = line->GetChannel(i);
            ch && ch->GetChannelArrayLabel().compare(label, Qt::CaseInsensitive) == 0)
            columns.push_back(i);
    return columns;
}

// Finds the lowest and highest usable value per axis (0 to 2 for X, Y and Z, 3 for the property)
// over the selected lines. `step` may be empty; when it returns false, the ranges gathered up to
// then are returned. Negative column indices are allowed and contribute nothing.
VoxelDataRanges GatherVoxelDataRanges(ZrDataBase& db, const VoxelDataChoice& choice,
                                      const std::function<bool(long long, long long)>& step)
{
    VoxelDataRanges r;
    const auto take = [&r](int axis, double v) {
        r.min[size_t(axis)] = std::min(r.min[size_t(axis)], v);
        r.max[size_t(axis)] = std::max(r.max[size_t(axis)], v);
    };
    const bool log[4] = {choice.log[0], choice.log[1], choice.log[2], choice.log[3]};
    std::vector<int> lines;
    long long total = 0;
    // A first pass over the lines only counts points, so that the total is known before the first
    // progress call. A negative point count is taken as zero, here and in the second pass, so that
    // both agree.
    for (int l = 0; l < db.GetLineCount(); ++l)
        if (db.GetLineSelect(l))
            if (ZrLine* line = db.GetLine(l)) {
                lines.push_back(l);
                total += std::max(0, line->GetPointCount());
            }
    long long done = 0;
    for (const int l : lines) {
        if (step && !step(done, total))
            return r;
        ZrLine* line = db.GetLine(l);
        const long long points = std::max(0, line->GetPointCount());
        // Whole columns at once; a column the line lacks gives nothing.
        const auto column = [line](int index) {
            ZrChannel* ch = index >= 0 ? line->GetChannel(index) : nullptr;
            return ch ? ch->GetChannelValues() : std::vector<double>();
        };
        const std::vector<double> xs = column(choice.xColumn);
        const std::vector<double> ys = column(choice.yColumn);
        std::vector<std::vector<double>> zs;
        std::vector<std::vector<double>> ps;
        for (const int c : choice.zColumns)
            zs.push_back(column(c));
        for (const int c : choice.propertyColumns)
            ps.push_back(column(c));
        // A missing column is told apart from a null in an existing one. A line without the X
        // column still contributes its Y, Z and property values, whereas a null X in an existing
        // column drops the whole point.
        const bool hasX = choice.xColumn >= 0 && line->GetChannel(choice.xColumn);
        const bool hasY = choice.yColumn >= 0 && line->GetChannel(choice.yColumn);
        // A column may hold fewer values than the line has points; indices past its end read as
        // null instead of running off the vector.
        const auto valueAt = [](const std::vector<double>& values, long long i) {
            return i < static_cast<long long>(values.size()) ? values[size_t(i)] : kVoxelNull;
        };
        for (long long i = 0; i < points; ++i) {
            // Point 0 is left out because the call at the start of the line has already reported
            // the same count.
            if (step && i > 0 && i % kPointsPerStep == 0 && !step(done + i, total))
                return r;
            double x = 0;
            double y = 0;
            if (hasX) {
                x = valueAt(xs, i);
                // A null or rejected X ends the point here, before its Z and property values are
                // looked at.
                if (x == kVoxelNull || !Convert(x, log[0], choice.base[0], false))
                    continue;
            }
            if (hasY) {
                y = valueAt(ys, i);
                if (y == kVoxelNull || !Convert(y, log[1], choice.base[1], false))
                    continue;
            }
            // X is taken only after Y has passed as well, so a point with a good X and a null Y
            // widens no range.
            if (hasX)
                take(0, x);
            if (hasY)
                take(1, y);
            // Each Z column is judged by itself, and all of them share one range. A point whose
            // three array elements are 10, null and 30 widens Z to cover 10 to 30; the null skips
            // its own element and not the point.
            for (const auto& values : zs) {
                double z = valueAt(values, i);
                if (z != kVoxelNull && Convert(z, log[2], choice.base[2], false))
                    take(2, z);
            }
            for (const auto& values : ps) {
                double p = valueAt(values, i);
                if (p != kVoxelNull && Convert(p, log[3], choice.base[3], true))
                    take(3, p);
            }
        }
        // Advances by the whole line, skipped points included, so that done + i runs on across
        // lines. With lines of 15000 and 20000 points, the call at point 10000 of the second
        // reports 25000 of 35000.
        done += points;
    }
    // Brings the progress to its end; the answer is ignored, since nothing is left to stop.
    if (step)
        step(total, total);
    return r;
}

} // namespace zr::scene3d::voxel

using namespace zr::scene3d::voxel;

namespace {

// LoadSettings and SaveSettings both open the tool settings with this family and tool name, so the
// pair has to stay the same for the two.
constexpr const char* kFamily = "3DTools";
constexpr const char* kTool = "VoxelInterp";

QComboBox* MakeList(QWidget* owner, const QString& tip, int id)
{
    auto* c = new QComboBox(owner);
    c->setToolTip(tip);
    c->setMinimumContentsLength(14);
    // The width follows the minimum contents length set above and not the longest entry, so a long
    // column name does not stretch the dialog.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CZoralDialogEx::SetControlId(c, id);
    return c;
}

QCheckBox* MakeCheck(QWidget* owner, const QString& text, const QString& tip, int id)
{
    auto* c = new QCheckBox(text, owner);
    c->setToolTip(tip);
    CZoralDialogEx::SetControlId(c, id);
    return c;
}

const char* const kAxisNames[3] = {"X", "Y", "Z"};

QString MinMaxMessage(int axis)
{
    const QString a = QString::fromLatin1(kAxisNames[axis]);
    // One arg() call replaces both occurrences of %1.
    return Tr("%1 Maximum should be greater than %1 Minimum", "%1最大值应大于%1最小值").arg(a);
}

// Six is the length of the extension with its point. For a shorter name right() returns the whole
// name, which then fails the comparison. Case is ignored, so "a.ZRVOX" counts as having it.
bool EndsWithVoxelExtension(const QString& name)
{
    return name.right(6).compare(QStringLiteral(".zrvox"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Creates, lays out and connects the controls. The lists are still empty afterwards and the edits
// have no values; OnInitDialog supplies both once the database is set.
CDlgVoxelInterpolation::CDlgVoxelInterpolation(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Voxel Interpolation", "体素插值"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DVoxelInterpolation.htm"));

    m_xColumn = MakeList(this, Tr("Column of the X coordinates", "X坐标列"), kXColumn);
    m_yColumn = MakeList(this, Tr("Column of the Y coordinates", "Y坐标列"), kYColumn);
    m_zColumn = MakeList(this, Tr("Column (or array) of the elevations or depths", "高程或深度的列（或数组）"), kZColumn);
    m_propertyColumn =
        MakeList(this, Tr("Column (or array) of the values to interpolate", "待插值数值的列（或数组）"), kPropertyColumn);
    m_arrayData = MakeCheck(this, Tr("Array Data", "数组数据"),
                            Tr("Z and property are array columns, one element per depth", "Z和属性为数组列，每个深度一个元素"),
                            kArrayData);
    const int logIds[4] = {kXLog, kYLog, kZLog, kPropertyLog};
    const int baseIds[4] = {kXBase, kYBase, kZBase, kPropertyBase};
    // The index used for logs and bases in the whole class: 0 to 2 are X, Y and Z, 3 is the
    // property. The ranges, spacings and counts use 0 to 2 in the same way.
    for (int a = 0; a < 4; ++a) {
        m_log[size_t(a)] = MakeCheck(this, a < 3 ? Tr("Log(Nonnegative)", "对数(非负)") : Tr("Log", "对数"),
                                     a < 3 ? Tr("Interpolate log(value + 1) of non-negative values",
                                                "对非负值取 log(值+1) 后插值")
                                           : Tr("Interpolate the logarithm of positive values", "对正值取对数后插值"),
                                     logIds[a]);
        m_base[size_t(a)] = zr::scene3d::Make3DEdit(this, Tr("Base of the logarithm", "对数的底"), baseIds[a]);
        m_base[size_t(a)]->setMaximumWidth(60);
    }
    // This label and the property label are members because FillZAndPropertyLists changes their
    // text between column and array, and OnRun takes the names for its checks from them.
    m_zLabel = new QLabel(Tr("Z Column", "Z列"), this);
    SetControlId(m_zLabel, kZLabel);
    m_propertyLabel = new QLabel(Tr("Property Column", "属性列"), this);
    SetControlId(m_propertyLabel, kPropertyLabel);

    auto* columns = new QGroupBox(Tr("Data", "数据"), this);
    auto* cg = new QGridLayout(columns);
    cg->setColumnStretch(1, 1);
    // Places the log box and base edit of the given axis beside its list, so the loop that creates
    // them has to run before the first call.
    const auto columnRow = [&](int row, QWidget* label, QComboBox* list, int axis) {
        cg->addWidget(label, row, 0);
        cg->addWidget(list, row, 1);
        cg->addWidget(m_log[size_t(axis)], row, 2);
        cg->addWidget(m_base[size_t(axis)], row, 3);
    };
    columnRow(0, new QLabel(Tr("X Column", "X列"), columns), m_xColumn, 0);
    columnRow(1, new QLabel(Tr("Y Column", "Y列"), columns), m_yColumn, 1);
    cg->addWidget(m_arrayData, 2, 1);
    columnRow(3, m_zLabel, m_zColumn, 2);
    columnRow(4, m_propertyLabel, m_propertyColumn, 3);

    const int minIds[3] = {kXMin, kYMin, kZMin};
    const int maxIds[3] = {kXMax, kYMax, kZMax};
    const int spacingIds[3] = {kXSpacing, kYSpacing, kZSpacing};
    const int countIds[3] = {kXCount, kYCount, kZCount};
    for (int a = 0; a < 3; ++a) {
        const QString axis = QString::fromLatin1(kAxisNames[a]);
        m_min[size_t(a)] = zr::scene3d::Make3DEdit(this, Tr("Lowest %1 of the grid", "网格%1最小值").arg(axis), minIds[a]);
        m_max[size_t(a)] = zr::scene3d::Make3DEdit(this, Tr("Highest %1 of the grid", "网格%1最大值").arg(axis), maxIds[a]);
        m_spacing[size_t(a)] = zr::scene3d::Make3DEdit(this, Tr("Cell size along %1", "%1方向单元大小").arg(axis), spacingIds[a]);
        m_count[size_t(a)] = zr::scene3d::Make3DEdit(this, Tr("Number of cells along %1", "%1方向单元数").arg(axis), countIds[a]);
    }
    m_propertyMin = zr::scene3d::Make3DEdit(this, Tr("Values below are left out", "低于此值的数据不参与插值"), kPropertyMin);
    m_propertyMax = zr::scene3d::Make3DEdit(this, Tr("Values above are left out", "高于此值的数据不参与插值"), kPropertyMax);
    auto* statistics = new QPushButton(Tr("Re-statistics", "重新统计"), this);
    statistics->setToolTip(Tr("Propose the ranges from the selected lines", "由所选测线统计范围"));
    statistics->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // Push buttons in a dialog are auto-default unless this is switched off, and one with the
    // focus would take the Enter key. It is off for the other buttons too, which leaves Enter to
    // the default button, "Current 3D Map".
    statistics->setAutoDefault(false);
    SetControlId(statistics, kStatistics);

    auto* range = new QGroupBox(Tr("Interpolation Range:", "插值范围："), this);
    auto* rg = new QGridLayout(range);
    const char* heads[4][2] = {{"Minimum", "最小值"}, {"Maximum", "最大值"}, {"Spacing", "间距"},
                               {"Number of Grids", "网格数"}};
    for (int c = 0; c < 4; ++c)
        rg->addWidget(new QLabel(Tr(heads[c][0], heads[c][1]), range), 0, c + 1, Qt::AlignHCenter);
    for (int a = 0; a < 3; ++a) {
        rg->addWidget(new QLabel(QString::fromLatin1(kAxisNames[a]) + QLatin1Char(':'), range), a + 1, 0);
        rg->addWidget(m_min[size_t(a)], a + 1, 1);
        rg->addWidget(m_max[size_t(a)], a + 1, 2);
        rg->addWidget(m_spacing[size_t(a)], a + 1, 3);
        rg->addWidget(m_count[size_t(a)], a + 1, 4);
    }
    rg->addWidget(new QLabel(Tr("Property:", "属性："), range), 4, 0);
    rg->addWidget(m_propertyMin, 4, 1);
    rg->addWidget(m_propertyMax, 4, 2);
    rg->addWidget(statistics, 4, 3, 1, 2);

    m_method = MakeList(this, Tr("How cells are interpolated", "插值方法"), kMethod);
    m_voxelName = zr::scene3d::Make3DEdit(this, Tr("Name of the voxel file to write (.zrvox)", "要写入的体素文件名（.zrvox）"), kVoxelName);
    auto* browse = new QPushButton(Tr("Browse", "浏览"), this);
    browse->setToolTip(Tr("Choose the folder and name of the voxel file", "选择体素文件的位置和名称"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setAutoDefault(false);
    SetControlId(browse, kBrowse);
    auto* advanced = new QPushButton(Tr("Advanced Options", "高级选项"), this);
    advanced->setToolTip(Tr("Search points, search ranges and weighting power", "搜索点数、搜索范围和权重幂次"));
    advanced->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    advanced->setAutoDefault(false);
    SetControlId(advanced, kAdvanced);

    auto* output = new QGridLayout;
    output->setColumnStretch(1, 1);
    output->addWidget(new QLabel(Tr("Interpolation Method", "插值方法"), this), 0, 0);
    output->addWidget(m_method, 0, 1);
    output->addWidget(advanced, 0, 2);
    output->addWidget(new QLabel(Tr("Voxel File Name", "体素文件名"), this), 1, 0);
    output->addWidget(m_voxelName, 1, 1);
    output->addWidget(browse, 1, 2);

    m_newMap = new QPushButton(Tr("New 3D Map", "新建三维地图"), this);
    m_newMap->setToolTip(Tr("Interpolate, then show the voxel in a new 3-D map", "插值后在新三维地图中显示"));
    m_newMap->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_newMap->setAutoDefault(false);
    SetControlId(m_newMap, kNewMap);
    m_currentMap = new QPushButton(Tr("Current 3D Map", "当前三维地图"), this);
    m_currentMap->setToolTip(Tr("Interpolate, then show the voxel in the current 3-D map", "插值后在当前三维地图中显示"));
    m_currentMap->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_currentMap->setDefault(true);
    SetControlId(m_currentMap, kCurrentMap);
    auto* cancel = new QPushButton(Tr("Cancel", "取消"), this);
    cancel->setToolTip(Tr("Close without interpolating", "不插值并关闭"));
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancel->setAutoDefault(false);
    auto* help = new QPushButton(Tr("Help", "帮助"), this);
    help->setToolTip(Tr("Show the help of this dialog", "显示本对话框的帮助"));
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    help->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_newMap);
    buttons->addWidget(m_currentMap);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(columns);
    outer->addWidget(range);
    outer->addLayout(output);
    outer->addLayout(buttons);

    // clicked fires for the user and not for setChecked. Code that sets these boxes therefore has
    // to update the dependent controls itself, as OnInitDialog does with EnableLogBases and
    // LoadSettings with FillZAndPropertyLists.
    for (int a = 0; a < 4; ++a)
        connect(m_log[size_t(a)], &QCheckBox::clicked, this, [this] { EnableLogBases(); });
    connect(m_arrayData, &QCheckBox::clicked, this, [this] { OnArrayData(); });
    // A new spacing recomputes the count; a new minimum, maximum or count recomputes the spacing.
    // The two handlers do not set each other off, because setText does not emit editingFinished.
    for (int a = 0; a < 3; ++a) {
        connect(m_spacing[size_t(a)], &QLineEdit::editingFinished, this, [this, a] { SpacingToCount(a); });
        for (QLineEdit* e : {m_min[size_t(a)], m_max[size_t(a)], m_count[size_t(a)]})
            connect(e, &QLineEdit::editingFinished, this, [this, a] { CountToSpacing(a); });
    }
    connect(statistics, &QPushButton::clicked, this, [this] { OnStatistics(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(advanced, &QPushButton::clicked, this, [this] { OnAdvancedOptions(); });
    // Both buttons do the same run; the flag matters only at its end, when the target scene is
    // asked for.
    connect(m_newMap, &QPushButton::clicked, this, [this] { OnRun(true); });
    connect(m_currentMap, &QPushButton::clicked, this, [this] { OnRun(false); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
}

CDlgVoxelInterpolation::~CDlgVoxelInterpolation() = default;

// Keeps the folder with forward slashes and a closing slash, so that OnBrowse can append a file
// pattern directly; on Windows "D:\out" becomes "D:/out/". An empty folder stays empty, since a
// lone slash would mean the root.
void CDlgVoxelInterpolation::SetOutputFolder(const QString& folder)
{
    m_outputFolder = folder.isEmpty() ? QString() : QDir::fromNativeSeparators(folder);
    if (!m_outputFolder.isEmpty() && !m_outputFolder.endsWith(QLatin1Char('/')))
        m_outputFolder += QLatin1Char('/');
}

// The order matters. The lists are filled before anything is selected in them, the defaults are
// set before LoadSettings so that remembered inputs replace them, and the statistics run after
// that because they use the restored columns, logs and counts. The database has to be set before
// the call.
void CDlgVoxelInterpolation::OnInitDialog()
{
    for (QComboBox* list : {m_xColumn, m_yColumn}) {
        zrtool::FillColumnCombo(list, m_db);
        list->setCurrentIndex(-1);
    }
    zrtool::PreselectX(m_xColumn, m_db);
    zrtool::PreselectY(m_yColumn, m_db);
    m_arrayData->setChecked(false);
    for (int a = 0; a < 4; ++a) {
        m_log[size_t(a)]->setChecked(false);
        m_base[size_t(a)]->setText(QStringLiteral("10"));
    }
    m_method->clear();
    m_method->addItem(Tr("Inverse-Distance", "反距离加权"));
    m_method->setCurrentIndex(0);
    SetOutputFolder(ProcessTools::m_strProjectDir);
    FillZAndPropertyLists();
    LoadSettings();
    OnStatistics();
    EnableLogBases();
}

// Rebuilds both lists for the current state of the array box: single columns, or the distinct
// array labels of the current line. Any earlier choice is lost, so a caller that restores one must
// do so afterwards.
void CDlgVoxelInterpolation::FillZAndPropertyLists()
{
    m_zColumn->clear();
    m_propertyColumn->clear();
    if (!m_arrayData->isChecked()) {
        zrtool::FillColumnCombo(m_zColumn, m_db);
        zrtool::FillColumnCombo(m_propertyColumn, m_db);
        m_zLabel->setText(Tr("Z Column", "Z列"));
        m_propertyLabel->setText(Tr("Property Column", "属性列"));
    } else {
        QStringList labels;
        if (ZrLine* line = m_db ? m_db->GetCurLine() : nullptr)
            for (int i = 0; i < line->GetChannelCount(); ++i) {
                const ZrChannel* ch = line->GetChannel(i);
                const QString label = ch ? ch->GetChannelArrayLabel() : QString();
                // Labels differing only in case give one entry, which fits ColumnsOfArrayLabel: it
                // also ignores case and finds the channels of both spellings.
                if (!label.isEmpty() && !labels.contains(label, Qt::CaseInsensitive))
                    labels << label;
            }
        m_zColumn->addItems(labels);
        m_propertyColumn->addItems(labels);
        m_zLabel->setText(Tr("Z Array", "Z数组"));
        m_propertyLabel->setText(Tr("Property Array", "属性数组"));
    }
    // An index from the previous list would point at something unrelated in the new one. With -1,
    // ChannelChoice returns false until both lists have a choice.
    m_zColumn->setCurrentIndex(-1);
    m_propertyColumn->setCurrentIndex(-1);
}

void CDlgVoxelInterpolation::OnArrayData() { FillZAndPropertyLists(); }

void CDlgVoxelInterpolation::EnableLogBases()
{
    for (int a = 0; a < 4; ++a)
        m_base[size_t(a)]->setEnabled(m_log[size_t(a)]->isChecked());
}

// Reads the two limits of an axis and refuses an empty range with a message; equal limits are
// refused too. After true, max - min is positive, which both callers rely on. The texts must have
// passed the number check before.
bool CDlgVoxelInterpolation::AxisBounds(int axis, double& min, double& max)
{
    min = zr::Atof(m_min[size_t(axis)]->text());
    max = zr::Atof(m_max[size_t(axis)]->text());
    if (min >= max) {
        zr::ZrMessageBox::Info(MinMaxMessage(axis), QString(), this);
        return false;
    }
    return true;
}

// Recomputes the number of cells from the limits and the spacing. Only the edits of this axis are
// checked, so unfinished input on another axis does not get in the way.
void CDlgVoxelInterpolation::SpacingToCount(int axis)
{
    if (axis < 0 || axis > 2)
        return;
    // The check list is shared by the methods of the dialog; without clearing it, controls added
    // by an earlier method would be checked here as well.
    ClearCheckSet();
    AddCheckEditBox(m_min[size_t(axis)], kReal, true);
    AddCheckEditBox(m_max[size_t(axis)], kReal, true);
    AddCheckEditBox(m_spacing[size_t(axis)], kPositiveReal, true);
    double min = 0;
    double max = 0;
    if (!CheckControlSet() || !AxisBounds(axis, min, max))
        return;
    // Rounding up makes the cells reach the maximum: 0 to 100 with a spacing of 30 gives 3.33, so
    // 4 cells covering 0 to 120. The spacing itself is left as typed. The check for a positive
    // number above keeps the divisor from being zero.
    const double cells = std::ceil((max - min) / zr::Atof(m_spacing[size_t(axis)]->text()));
    // A count beyond an int cannot be a grid; the count check refuses it.
    m_count[size_t(axis)]->setText(cells <= 2147483647.0 ? QString::number(static_cast<long long>(cells))
                                                         : zr::FormatTrimmed(cells, 0));
}

// The counterpart of SpacingToCount: the count stays and the spacing follows. It serves the edits
// and also OnStatistics, after that has written new limits.
void CDlgVoxelInterpolation::CountToSpacing(int axis)
{
    if (axis < 0 || axis > 2)
        return;
    ClearCheckSet();
    AddCheckEditBox(m_min[size_t(axis)], kReal, true);
    AddCheckEditBox(m_max[size_t(axis)], kReal, true);
    AddCheckEditBox(m_count[size_t(axis)], kPositiveInteger, true);
    double min = 0;
    double max = 0;
    if (!CheckControlSet() || !AxisBounds(axis, min, max))
        return;
    // For example 0 to 100 with 40 cells gives 2.5. The count has passed the check for a positive
    // integer, so the division is defined.
    m_spacing[size_t(axis)]->setText(zr::FormatTrimmed((max - min) / zr::Atoi(m_count[size_t(axis)]->text())));
}

// Turns the controls into column indices and log options, for the statistics as well as for the
// run. A missing Z or property choice gives false without a message. A missing X or Y column does
// not: it is passed on as the list reports it, and the callers test what they need.
bool CDlgVoxelInterpolation::ChannelChoice(VoxelDataChoice& choice, bool forRun)
{
    choice.xColumn = zrtool::CurrentColumn(m_xColumn);
    choice.yColumn = zrtool::CurrentColumn(m_yColumn);
    choice.zColumns.clear();
    choice.propertyColumns.clear();
    if (m_arrayData->isChecked()) {
        if (!m_db || m_zColumn->currentIndex() < 0 || m_propertyColumn->currentIndex() < 0)
            return false;
        choice.zColumns = ColumnsOfArrayLabel(*m_db, m_zColumn->currentText());
        choice.propertyColumns = ColumnsOfArrayLabel(*m_db, m_propertyColumn->currentText());
        // The run needs as many property columns as Z columns. The statistics do without this,
        // because they take each column by itself.
        if (forRun && choice.zColumns.size() != choice.propertyColumns.size()) {
            zr::ZrMessageBox::Info(Tr("The property array does not match the Z array!", "属性数组与Z数组不匹配！"),
                                   QString(), this);
            return false;
        }
    } else {
        const int z = zrtool::CurrentColumn(m_zColumn);
        const int p = zrtool::CurrentColumn(m_propertyColumn);
        if (z < 0 || p < 0)
            return false;
        // A single column is passed as a list of one, so the code behind it treats plain columns
        // and arrays alike.
        choice.zColumns = {z};
        choice.propertyColumns = {p};
    }
    for (int a = 0; a < 4; ++a) {
        choice.log[size_t(a)] = m_log[size_t(a)]->isChecked();
        // The base text is read only for a ticked log, as only then have the callers checked it;
        // otherwise 10 is filled in.
        choice.base[size_t(a)] = choice.log[size_t(a)] ? zr::Atof(m_base[size_t(a)]->text()) : 10.0;
    }
    return true;
}

// Proposes the limits from the data and fits the spacing to them. It also runs while the dialog
// opens, when columns may not be chosen yet, so a missing database or column ends it without a
// message.
void CDlgVoxelInterpolation::OnStatistics()
{
    ClearCheckSet();
    for (int a = 0; a < 4; ++a)
        if (m_log[size_t(a)]->isChecked())
            AddCheckEditBox(m_base[size_t(a)], kReal, true);
    if (!CheckControlSet() || !m_db)
        return;
    if (zrtool::CurrentColumn(m_xColumn) < 0)
        return;
    VoxelDataChoice choice;
    if (!ChannelChoice(choice, false))
        return;

    zrtool::ZrStepper stepper(zrtool::GlobalToolProgress());
    stepper.Begin(Tr("Statistical Data...", "统计数据..."), 500);
    stepper.Step(0, 100);
    // The stepper's answer goes straight back to the scan. If it stops early, the ranges found so
    // far are still written to the edits below.
    const VoxelDataRanges r =
        GatherVoxelDataRanges(*m_db, choice, [&stepper](long long done, long long total) { return stepper.Step(done, total); });
    stepper.End();

    for (int a = 0; a < 3; ++a) {
        // An axis without any usable value keeps what its edits hold.
        if (!r.Has(a))
            continue;
        m_min[size_t(a)]->setText(zr::FormatTrimmed(r.min[size_t(a)]));
        m_max[size_t(a)]->setText(zr::FormatTrimmed(r.max[size_t(a)]));
        // CountToSpacing needs a positive count, so an empty one starts at 10. The call is made
        // directly because setText does not trigger the edit handlers. If all values of an axis
        // are equal, it reports that the maximum should be greater and leaves the spacing alone.
        if (m_count[size_t(a)]->text().isEmpty())
            m_count[size_t(a)]->setText(QStringLiteral("10"));
        CountToSpacing(a);
    }
    // The property limits bound the values used and not a grid, so there is no spacing to fit.
    if (r.Has(3)) {
        m_propertyMin->setText(zr::FormatTrimmed(r.min[3]));
        m_propertyMax->setText(zr::FormatTrimmed(r.max[3]));
    }
}

// The edit shows the file name alone; the folder is kept in m_outputFolder, and OnRun joins the
// two. A name typed later therefore goes to the folder chosen here. Cancelling the picker changes
// nothing.
void CDlgVoxelInterpolation::OnBrowse()
{
    const QString path = zr::ZrFilePicker::GetSaveFileName(Tr("Voxel File", "体素文件"),
                                                           m_outputFolder + QStringLiteral("*.zrvox"),
                                                           Tr("Voxel File (*.zrvox)", "体素文件 (*.zrvox)"), this);
    if (path.isEmpty())
        return;
    const QFileInfo info(QDir::fromNativeSeparators(path));
    SetOutputFolder(info.absolutePath());
    m_outputName = info.fileName();
    m_voxelName->setText(m_outputName);
}

void CDlgVoxelInterpolation::OnAdvancedOptions()
{
    // The options belong to the first method; any other index, including -1 for no choice, opens
    // nothing.
    if (m_method->currentIndex() != 0)
        return;
    CDlgIDWParam options(this);
    // The dialog works on copies, which come back only when it is accepted, so cancelling leaves
    // the values for the next run as they were.
    options.m_searchPoints = m_maxSearch;
    options.m_xRange = m_maxXDistance;
    options.m_yRange = m_maxYDistance;
    options.m_zRange = m_maxZDistance;
    options.m_weight = m_power;
    options.OnInitDialog();
    if (zr::ZrModalDialog::Run(options) != QDialog::Accepted)
        return;
    m_maxSearch = options.m_searchPoints;
    m_maxXDistance = options.m_xRange;
    m_maxYDistance = options.m_yRange;
    m_maxZDistance = options.m_zRange;
    m_power = options.m_weight;
}

void CDlgVoxelInterpolation::LoadSettings()
{
    const zrtool::ZrToolSettings s(m_db, QString::fromLatin1(kFamily), QString::fromLatin1(kTool));
    s.RestoreIndex(m_xColumn, QStringLiteral("XChannel"));
    s.RestoreIndex(m_yColumn, QStringLiteral("YChannel"));
    // An absent key reads as an empty string and leaves the box as OnInitDialog set it.
    if (const QString array = s.Read(QStringLiteral("IsArray")); !array.isEmpty())
        m_arrayData->setChecked(zr::Atoi(array) != 0);
    // This has to stand between the array flag and the two indices below: the flag decides what
    // the lists contain, and filling them resets their selection to -1.
    FillZAndPropertyLists();
    s.RestoreIndex(m_zColumn, QStringLiteral("ZChannel"));
    s.RestoreIndex(m_propertyColumn, QStringLiteral("Property"));
    s.RestoreIndex(m_method, QStringLiteral("InterpMethod"));
    s.RestoreText(m_voxelName, QStringLiteral("VoxelName"));
    s.RestoreText(m_count[0], QStringLiteral("XCount"));
    s.RestoreText(m_count[1], QStringLiteral("YCount"));
    s.RestoreText(m_count[2], QStringLiteral("ZCount"));
    // Reads a number into a member by its type, int through Atoi and otherwise Atof. Without a
    // stored text the member keeps its present value.
    const auto number = [&s](const char* key, auto& value) {
        const QString text = s.Read(QString::fromLatin1(key));
        if (text.isEmpty())
            return;
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int>)
            value = zr::Atoi(text);
        else
            value = zr::Atof(text);
    };
    number("MaxSearch", m_maxSearch);
    number("MaxXDistance", m_maxXDistance);
    number("MaxYDistance", m_maxYDistance);
    number("MaxZDistance", m_maxZDistance);
    number("PowValue", m_power);
    const char* logKeys[4][2] = {{"XLog", "XBaseLog"}, {"YLog", "YBaseLog"}, {"ZLog", "ZBaseLog"},
                                 {"ProLog", "ProBaseLog"}};
    for (int a = 0; a < 4; ++a) {
        if (const QString on = s.Read(QString::fromLatin1(logKeys[a][0])); !on.isEmpty())
            m_log[size_t(a)]->setChecked(zr::Atoi(on) != 0);
        s.RestoreText(m_base[size_t(a)], QString::fromLatin1(logKeys[a][1]));
    }
}

// Writes the keys that LoadSettings reads; a key changed here has to change there too. Limits and
// spacings are not stored, since the statistics derive them from the data and the stored counts
// when the dialog opens. List choices are stored by position and not by name.
void CDlgVoxelInterpolation::SaveSettings()
{
    zrtool::ZrToolSettings s(m_db, QString::fromLatin1(kFamily), QString::fromLatin1(kTool));
    const auto flag = [](const QCheckBox* box) { return QString::number(box->isChecked() ? 1 : 0); };
    s.WriteIndex(QStringLiteral("XChannel"), m_xColumn->currentIndex());
    s.WriteIndex(QStringLiteral("YChannel"), m_yColumn->currentIndex());
    s.Write(QStringLiteral("IsArray"), flag(m_arrayData));
    s.WriteIndex(QStringLiteral("ZChannel"), m_zColumn->currentIndex());
    s.WriteIndex(QStringLiteral("Property"), m_propertyColumn->currentIndex());
    s.WriteIndex(QStringLiteral("InterpMethod"), m_method->currentIndex());
    s.Write(QStringLiteral("VoxelName"), m_voxelName->text());
    s.Write(QStringLiteral("XCount"), m_count[0]->text());
    s.Write(QStringLiteral("YCount"), m_count[1]->text());
    s.Write(QStringLiteral("ZCount"), m_count[2]->text());
    s.Write(QStringLiteral("MaxSearch"), QString::number(m_maxSearch));
    s.Write(QStringLiteral("MaxXDistance"), QString::asprintf("%f", m_maxXDistance));
    s.Write(QStringLiteral("MaxYDistance"), QString::asprintf("%f", m_maxYDistance));
    s.Write(QStringLiteral("MaxZDistance"), QString::asprintf("%f", m_maxZDistance));
    s.Write(QStringLiteral("PowValue"), QString::asprintf("%f", m_power));
    const char* logKeys[4][2] = {{"XLog", "XBaseLog"}, {"YLog", "YBaseLog"}, {"ZLog", "ZBaseLog"},
                                 {"ProLog", "ProBaseLog"}};
    for (int a = 0; a < 4; ++a) {
        s.Write(QString::fromLatin1(logKeys[a][0]), flag(m_log[size_t(a)]));
        s.Write(QString::fromLatin1(logKeys[a][1]), m_base[size_t(a)]->text());
    }
    s.Save();
}

// Checks the inputs, fills an interpolation job, runs it on the worker, writes the file and adds
// the layer. True means that the dialog has been accepted, which includes a cancelled run; false
// means that it stays open for another try.
bool CDlgVoxelInterpolation::OnRun(bool newMap)
{
    ClearCheckSet();
    AddCheckComboBox(m_xColumn, kTextNotEmpty, true, Tr("X Column", "X列"));
    AddCheckComboBox(m_yColumn, kTextNotEmpty, true, Tr("Y Column", "Y列"));
    // The label's current text names the control, so in array mode the check speaks of the Z array
    // instead of the Z column.
    AddCheckComboBox(m_zColumn, kTextNotEmpty, true, m_zLabel->text());
    AddCheckComboBox(m_propertyColumn, kTextNotEmpty, true, m_propertyLabel->text());
    for (int a = 0; a < 4; ++a)
        if (m_log[size_t(a)]->isChecked())
            AddCheckEditBox(m_base[size_t(a)], kReal, true);
    for (int a = 0; a < 3; ++a) {
        AddCheckEditBox(m_min[size_t(a)], kReal, true);
        AddCheckEditBox(m_max[size_t(a)], kReal, true);
        AddCheckEditBox(m_spacing[size_t(a)], kPositiveReal, true);
        AddCheckEditBox(m_count[size_t(a)], kPositiveInteger, true);
    }
    AddCheckEditBox(m_propertyMin, kReal, true);
    AddCheckEditBox(m_propertyMax, kReal, true);
    AddCheckComboBox(m_method, kTextNotEmpty, true, Tr("Interpolation Method", "插值方法"));
    AddCheckEditBox(m_voxelName, kTextNotEmpty, true, Tr("Voxel File Name", "体素文件名"));
    if (!CheckControlSet() || !m_db)
        return false;

    VoxelDataChoice choice;
    // With forRun set, arrays of different size are refused here, before a job is set up.
    if (!ChannelChoice(choice, true))
        return false;

    VoxelInterpolator job;
    job.Database = m_db;
    job.XChannel = choice.xColumn;
    job.YChannel = choice.yColumn;
    job.ZChannels = choice.zColumns;
    job.PropertyChannels = choice.propertyColumns;
    job.XLog = choice.log[0] ? 1 : 0;
    job.YLog = choice.log[1] ? 1 : 0;
    job.ZLog = choice.log[2] ? 1 : 0;
    job.PropertyLog = choice.log[3] ? 1 : 0;
    job.XLogBase = choice.base[0];
    job.YLogBase = choice.base[1];
    job.ZLogBase = choice.base[2];
    job.PropertyLogBase = choice.base[3];
    double mins[3];
    double maxs[3];
    int counts[3];
    double spacings[3];
    for (int a = 0; a < 3; ++a) {
        mins[a] = zr::Atof(m_min[size_t(a)]->text());
        maxs[a] = zr::Atof(m_max[size_t(a)]->text());
        spacings[a] = zr::Atof(m_spacing[size_t(a)]->text());
        counts[a] = zr::Atoi(m_count[size_t(a)]->text());
    }
    // A grid beyond what a model may hold is refused before any work.
    // In double: three counts up to 2^31 each overflow any integer product.
    const double cells = double(counts[0]) * double(counts[1]) * double(counts[2]);
    if (cells > double(kMaxInterpolatedCells)) {
        zr::ZrMessageBox::Info(Tr("The grid of %1 cells is too large for a voxel.", "%1个单元的网格太大，无法生成体素。")
                                   .arg(zr::FormatTrimmed(cells, 0)),
                               QString(), this);
        return false;
    }
    job.XMin = mins[0];
    job.XMax = maxs[0];
    job.YMin = mins[1];
    job.YMax = maxs[1];
    job.ZMin = mins[2];
    job.ZMax = maxs[2];
    job.PropertyMin = zr::Atof(m_propertyMin->text());
    job.PropertyMax = zr::Atof(m_propertyMax->text());
    // A reference to the job's own model: the grid described here is the one the run fills and
    // SaveVoxel writes. The lower corner is the typed minimum, and the extent is count times
    // spacing, which can pass the maximum when the count was rounded up.
    VoxelModel& model = job.OutputModel;
    model.GridType = kRegularGrid;
    model.SurfaceMode = kNoSurface;
    model.nx = counts[0];
    model.ny = counts[1];
    model.nz = counts[2];
    model.x0 = mins[0];
    model.y0 = mins[1];
    model.z0 = mins[2];
    model.dx = spacings[0];
    model.dy = spacings[1];
    model.dz = spacings[2];

    // The output name gets its extension; an existing file is replaced only
    // when the new one is complete (the writer renames over it).
    m_outputName = m_voxelName->text().trimmed();
    // "result" becomes "result.zrvox", while a name that already ends so, in any case, stays as
    // typed.
    if (!EndsWithVoxelExtension(m_outputName))
        m_outputName += QStringLiteral(".zrvox");
    m_outputPath = zr::scene3d::DialogPathIn(m_outputFolder, m_outputName);
    // Asked before the dialog hides and before any computing, so answering No returns to the
    // inputs at once. Closing the question without Yes counts as No.
    if (QFileInfo::exists(m_outputPath)
        && zr::ZrMessageBox::Show(Tr("Voxel File%1 already exists, do you want to replace it?",
                                     "体素文件%1已存在，是否替换？")
                                      .arg(m_outputName),
                                  QStringLiteral("Tip!"), QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::Question, this)
               != QMessageBox::Yes)
        return false;

    job.MaxSearchPoints = m_maxSearch;
    job.MaxXDistance = m_maxXDistance;
    job.MaxYDistance = m_maxYDistance;
    job.MaxZDistance = m_maxZDistance;
    job.Power = m_power;

    // The run reads the database on the worker and computes the cells in
    // its pool; the file is written there too, once every cell is done.
    const bool wasVisible = isVisible();
    // Hidden only if it was shown. The flag is kept so that a failure brings the dialog back just
    // in that case, and one driven without being shown stays hidden.
    if (wasVisible)
        hide();
    int result = 0;
    zrtool::ZrWorkerOptions options;
    // The dialog's parent is used because the dialog itself may be hidden during the run.
    options.parent = parentWidget();
    options.busyKey = m_busyKey;
    options.changesDatabase = false;
    options.onPoll = m_progressWatcher;
    // The job and its result are locals captured by reference, and the result is read right after
    // the call, so the call must not return before the work has ended.
    const zrtool::ZrWorkerResult worker = zrtool::RunOnWorker(
        *m_db,
        [&job, &result](ZrDataBase& db) {
            // Set inside the worker function because WorkerStep needs the database object handed
            // to it there.
            job.RunOptions.progress = [&db](VoxelInterpStage stage, std::int64_t done, std::int64_t total) {
                // Reading the lines is the first tenth, the cells the rest.
                const double part = total > 0 ? double(done) / double(total) : 0.0;
                // Half of the lines read gives 0.05, reported as 50 of 1000; half of the cells
                // done gives 0.55, reported as 550. The bar therefore does not fall back to zero
                // between the stages.
                const double overall = stage == VoxelInterpStage::CollateData ? 0.1 * part : 0.1 + 0.9 * part;
                // The answer is returned to the interpolator, which is how a cancel reaches it.
                return zrtool::WorkerStep(db, static_cast<long long>(overall * 1000.0), 1000);
            };
            result = job.Run();
        },
        options);
    // The inputs are remembered for any outcome of the run, be it completed, cancelled or failed.
    // Inputs refused before the run are not stored.
    SaveSettings();
    // A cancel pressed at any moment of the run, even as its last row
    // finished, writes nothing.
    if (worker != zrtool::ZrWorkerResult::Completed || result == 0) {
        // A cancelled run closes the dialog like a finished one, but without a file or layer.
        accept();
        return true;
    }
    // The file is written here, after the worker has returned, and only for a result of 1; for any
    // other result the && skips SaveVoxel.
    const bool saved = result == 1 && job.SaveVoxel(m_outputPath);
    if (result < 0 || !saved) {
        // On failure the dialog comes back with its inputs, so the user can change them and run
        // again. A negative result shows the interpolator's own message, a failed write the
        // message for the path.
        if (wasVisible)
            show();
        zr::ZrMessageBox::Warning(result < 0 ? job.LastError() : VoxelWriteMessage(m_outputPath),
                                  zr::mapdlg::Tr("Voxel Interpolation", "体素插值"), this);
        return false;
    }
    // Without a target finder, or when it yields no scene, the run still succeeds and the voxel
    // file is its only outcome. The finder is called after the file is saved, so a failed run does
    // not ask for a new map.
    if (m_targets) {
        const Voxel3DTarget target = m_targets(newMap);
        if (target.scene) {
            VoxelLayerSetup setup;
            setup.name = VoxelResultLayerName(m_outputPath);
            setup.fileKind = 0;
            setup.voxelPath = m_outputPath;
            setup.renderMethod = 0;
            setup.colorPath = m_defaultTable;
            setup.smoothing = 1;
            AddVoxelResultLayer(target, setup, this);
        }
    }
    accept();
    return true;
}

namespace zr::scene3d::voxel {

// Sets up the dialog for a database and waits until it closes. The setters come before
// OnInitDialog, which fills the lists from the database and runs the statistics. Without a frame
// there is no target finder, so the file is written but no layer is added. True also covers a run
// that was cancelled, because OnRun accepts the dialog then.
bool RunVoxelInterpolationDialog(QWidget* parent, ZrDataBase& db, CMainFrame* frame, const void* busyKey)
{
    CDlgVoxelInterpolation dialog(parent);
    dialog.SetDatabase(&db);
    dialog.SetBusyKey(busyKey);
    dialog.SetDefaultColorTable(CMainFrame::GetDefaultColorTable());
    if (frame)
        dialog.SetTargetFinder(MainFrameVoxelTargets(*frame));
    dialog.OnInitDialog();
    // Opened, not executed: it hides while it works.
    return zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted;
}

} // namespace zr::scene3d::voxel
