/*
 * Collects the choices for sampling one open grid along parallel lines and runs that sampling into
 * a new database file. The constructor builds the controls, takes default spacings from the active
 * grid and then lays the remembered inputs over them. OK checks in stages, from blank boxes
 * through file name and folder to a trial layout of the lines, and only then hides the dialog and
 * writes a temporary file that is committed or discarded. Combo positions carry meaning: they
 * select the grid in m_grids, turn into run parameters and are what the settings file stores.
 */
#include "database/tools/utilities/grid/CDlgGridSaveData.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdlib>

#include "app/CMainFrame.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "database/tools/utilities/grid/ZrGridToLines.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/CGrdData.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "database/tools/frame/ZrToolButtons.h"

using zr::Lang;

namespace {

QString GridSaveCaption()
{
    return Lang("Save the Grid as Database Data", "网格保存为数据库数据");
}

// Reads the leading number of the text and ignores what follows, so "50 m" gives 50; text that
// starts with no number gives 0 rather than an error.
double GridSaveNumber(const QString& text)
{
    return std::atof(text.trimmed().toLatin1().constData());
}

} // namespace

QString CDlgGridSaveData::SpacingText(double value)
{
    return zr::FormatTrimmed(value);
}

// A replacement grid lookup can only be set after construction, so the spacing defaults made here
// come from the frame. Without a frame there is neither a grid to read nor a settings path, and
// the spacing boxes start blank.
CDlgGridSaveData::CDlgGridSaveData(CMainFrame* frame, const QStringList& grids, int active, QWidget* parent)
    : CZoralDialogEx(parent), m_frame(frame), m_grids(grids)
{
    setWindowTitle(GridSaveCaption());
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::GriddingFolder\\UtilitiesFolder\\SaveTheGridAsDatabaseData.htm"));
    m_progress = zr::FrameToolProgress();
    if (m_frame)
        m_settingsPath = m_frame->GetMapSettingsIniPath();
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Captures the row counter by reference and advances it on each call, so the order of the
    // calls is the order on screen. The optional third widget lands in column 2, beside the
    // stretching input column.
    auto addRow = [&](const QString& text, QWidget* w, QWidget* extra = nullptr) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(w);
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    auto combo = [this](const char* name, int id, const QString& tip) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumContentsLength(24);
        c->setToolTip(tip);
        SetControlId(c, id);
        return c;
    };
    auto edit = [this](const char* name, int id, const QString& tip) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(tip);
        SetControlId(e, id);
        return e;
    };
    // Entries are added in the order of m_grids, so a combo position is also an index into that
    // list. Only the file name is shown; two grids of the same name in different folders are told
    // apart by position.
    m_grid = combo("GridFile", 2165, Lang("The open grid to sample", "要采样的已打开网格"));
    for (const QString& g : m_grids)
        m_grid->addItem(QFileInfo(g).fileName());
    // An active index outside the list falls back to the first grid: with three grids, both -1 and
    // 5 select entry 0. An empty list selects nothing.
    m_grid->setCurrentIndex(active >= 0 && active < m_grids.size() ? active : (m_grids.isEmpty() ? -1 : 0));
    addRow(Lang("Grid File", "网格文件"), m_grid);
    m_name = edit("NewDatabase", 2494, Lang("File name of the new database; \".zdb\" is added when missing",
                                            "新数据库文件名；缺少时自动添加“.zdb”"));
    m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30);
    auto* browse = new QPushButton(Lang("Browse", "浏览"), this);
    browse->setObjectName(QStringLiteral("Browse"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(Lang("Choose the folder and name of the new database", "选择新数据库的文件夹和名称"));
    SetControlId(browse, 1511);
    addRow(Lang("New Database", "新数据库"), m_name, browse);
    m_direction = combo("LineDirection", 1343, Lang("Direction of the sampling lines", "采样测线的方向"));
    // The order is fixed by its users: OnOK turns positions 0 and 1 into set azimuths, position 2
    // unlocks the angle box, and the settings file stores the position. A new entry in between
    // would change all three.
    m_direction->addItems({Lang("Horizontal (extracted from bottom to top)", "水平（自下而上提取）"),
                           Lang("Vertical (extracted from left to right)", "垂直（自左向右提取）"),
                           Lang("Custom Direction", "自定义方向")});
    // Every direction's text reads in full.
    m_direction->setMinimumContentsLength(40);
    m_angle = edit("LineAngle", 2317, Lang("Azimuth of the lines in degrees, clockwise from north",
                                           "测线方位角（度），自北顺时针"));
    addRow(Lang("Line Direction", "测线方向"), m_direction, m_angle);
    m_lineSpacing = edit("LineSpacing", 1111, Lang("Distance between two sampling lines", "两条采样测线的间距"));
    addRow(Lang("Line Spacing", "线距"), m_lineSpacing);
    m_pointSpacing = edit("PointSpacing", 1122, Lang("Distance between two samples of a line", "测线上两个采样点的间距"));
    addRow(Lang("Point Spacing", "点距"), m_pointSpacing);
    m_null = combo("NullProcessing", 1344, Lang("What happens to samples without grid data", "无网格数据的采样点如何处理"));
    // The position goes unchanged into params.nullMode, so these entries must stay in the order
    // the sampling code expects.
    m_null->addItems({Lang("Remove All Nulls", "删除所有空值"), Lang("Retain All Nulls", "保留所有空值"),
                      Lang("Remove the First and the Last Nulls", "删除首尾空值")});
    addRow(Lang("Null Processing", "空值处理"), m_null);
    m_index = combo("CreateIndex", 1345, Lang("Add a column numbering the samples of each line", "添加对每条测线采样点编号的列"));
    // Position 0 means that the column is wanted; OnOK compares with 0.
    m_index->addItems({Lang("Yes", "是"), Lang("No", "否")});
    addRow(Lang("Create Index Column", "创建索引列"), m_index);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Write the new database and open it", "写入新数据库并打开"), zrtool::kToolOkCancelHelp,
                                            Lang("Close without writing", "不写入并关闭"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    // Stays empty when no project folder is set; OnOK then refuses to run until "Browse" has
    // supplied a folder.
    m_folder = ProcessTools::m_strProjectDir.isEmpty() ? QString() : zr::WithTrailingSlash(ProcessTools::m_strProjectDir);
    // Defaults come first so that remembered spacings can overwrite them. The direction handler is
    // called by hand because its signal is connected further down and a restored direction would
    // otherwise leave the angle box in the wrong state.
    OnGridChanged();
    RestoreInputs();
    OnDirectionChanged();
    // activated fires only when the user picks an entry, so setting the combo from code does not
    // overwrite the spacings. The direction uses currentIndexChanged, which also follows changes
    // made by code.
    connect(m_grid, qOverload<int>(&QComboBox::activated), this, &CDlgGridSaveData::OnGridChanged);
    connect(m_direction, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDlgGridSaveData::OnDirectionChanged);
    connect(browse, &QPushButton::clicked, this, &CDlgGridSaveData::OnBrowse);
}

// An installed lookup takes over completely: when it finds nothing, the frame is not asked as
// well. The result can be null and both callers test for it.
const CGrdData* CDlgGridSaveData::Grid(const QString& path) const
{
    if (m_lookup)
        return m_lookup(path);
    return m_frame ? m_frame->GetGridDataByName(path) : nullptr;
}

// Replaces both spacings, including typed ones, with the cell sizes of the chosen grid. If the
// grid cannot be found, the boxes keep their text.
void CDlgGridSaveData::OnGridChanged()
{
    const int i = m_grid->currentIndex();
    const CGrdData* g = i >= 0 && i < m_grids.size() ? Grid(m_grids[i]) : nullptr;
    if (!g)
        return;
    // The X cell size becomes the line spacing and the Y cell size the point spacing, whatever the
    // direction: cells of 50 by 12.5 give "50" and "12.5".
    m_lineSpacing->setText(SpacingText(g->GetXCellSize()));
    m_pointSpacing->setText(SpacingText(g->GetYCellSize()));
}

void CDlgGridSaveData::OnDirectionChanged()
{
    // Position 2 is the custom direction. The angle text is kept while the box is disabled, so
    // switching back brings it up again.
    m_angle->setEnabled(m_direction->currentIndex() == 2);
}

// Splits the chosen path into m_folder and the name box, which OnOK joins again. A missing
// extension is not added here but on OK.
void CDlgGridSaveData::OnBrowse()
{
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(Lang("New Database", "新数据库"),
                                                             m_folder + m_name->text().trimmed(),
                                                             QStringLiteral("Database (*.zdb)"), this);
    // A cancelled picker returns an empty path; folder and name then stay as they were.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // The database goes where the user chose.
    m_folder = zr::WithTrailingSlash(info.absolutePath());
    m_name->setText(info.fileName());
}

// Runs once, from the constructor, over controls that already hold defaults, so a missing or
// unusable entry simply leaves its default in place. The folder is not among the remembered
// values.
void CDlgGridSaveData::RestoreInputs()
{
    if (m_settingsPath.isEmpty())
        return;
    QSettings ini(m_settingsPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("GridSaveData"));
    auto text = [&](const char* key) { return ini.value(QString::fromLatin1(key)).toString(); };
    // A missing key reads as empty text and fails toInt. The range test guards against positions
    // the combo does not have: a stored "7" is ignored for a combo of three entries.
    auto index = [&](QComboBox* c, const char* key) {
        bool ok = false;
        const int v = text(key).toInt(&ok);
        if (ok && v >= 0 && v < c->count())
            c->setCurrentIndex(v);
    };
    // Blank values do not erase a default, and longer text is cut to 254 characters.
    auto edit = [&](QLineEdit* e, const char* key) {
        const QString t = text(key);
        if (!t.isEmpty())
            e->setText(t.left(254));
    };
    index(m_grid, "Grid");
    edit(m_name, "NewDatabaseName");
    index(m_direction, "LineAngleType");
    edit(m_angle, "LineAngle");
    edit(m_lineSpacing, "LineSpace");
    edit(m_pointSpacing, "PointSpace");
    index(m_null, "DummyTrim");
    index(m_index, "CreateIndex");
}

// The group and key names must match those in RestoreInputs. Edit boxes are stored as typed, not
// as parsed numbers, so they come back exactly as the user left them, up to the length limit
// there.
void CDlgGridSaveData::SaveInputs()
{
    if (m_settingsPath.isEmpty())
        return;
    QSettings ini(m_settingsPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("GridSaveData"));
    ini.setValue(QStringLiteral("Grid"), QString::number(m_grid->currentIndex()));
    ini.setValue(QStringLiteral("NewDatabaseName"), m_name->text());
    ini.setValue(QStringLiteral("LineAngleType"), QString::number(m_direction->currentIndex()));
    ini.setValue(QStringLiteral("LineAngle"), m_angle->text());
    ini.setValue(QStringLiteral("LineSpace"), m_lineSpacing->text());
    ini.setValue(QStringLiteral("PointSpace"), m_pointSpacing->text());
    ini.setValue(QStringLiteral("DummyTrim"), QString::number(m_null->currentIndex()));
    ini.setValue(QStringLiteral("CreateIndex"), QString::number(m_index->currentIndex()));
}

// Returns false while the dialog stays open for a correction, and true once it has closed, which
// does not by itself mean that a database was written.
bool CDlgGridSaveData::OnOK()
{
    // Cleared first so that a failed second attempt cannot report the file of an earlier one.
    m_openAfter.clear();
    ClearCheckSet();
    AddCheckComboBox(m_grid, kTextNotEmpty, true, Lang("Grid File", "网格文件"));
    AddCheckEditBox(m_name, kTextNotEmpty, true, Lang("New Database", "新数据库"));
    AddCheckComboBox(m_direction, kTextNotEmpty, true, Lang("Line Direction", "测线方向"));
    // The angle counts only for the custom direction; for the other two the box is disabled and
    // may be blank.
    if (m_direction->currentIndex() == 2)
        AddCheckEditBox(m_angle, kTextNotEmpty, true, Lang("Line Direction", "测线方向"));
    AddCheckEditBox(m_lineSpacing, kTextNotEmpty, true, Lang("Line Spacing", "线距"));
    AddCheckEditBox(m_pointSpacing, kTextNotEmpty, true, Lang("Point Spacing", "点距"));
    AddCheckComboBox(m_null, kTextNotEmpty, true, Lang("Null Processing", "空值处理"));
    AddCheckComboBox(m_index, kTextNotEmpty, true, Lang("Create Index Column", "创建索引列"));
    if (!CheckControlSet())
        return false;
    const QString name = zrtool::WithDatabaseExtension(m_name->text().trimmed());
    if (!zrtool::IsFitDatabaseFileName(name)) {
        zrtool::ToolMessage(zrtool::ForbiddenFileNameText(), this);
        return false;
    }
    if (m_folder.isEmpty()) {
        zrtool::ToolMessage(Lang("Please choose the folder of the new database with \"Browse\".",
                                 "请用“浏览”选择新数据库所在的文件夹。"),
                            this);
        return false;
    }
    zrtool::ZrGridSaveParams params;
    const int direction = m_direction->currentIndex();
    // Horizontal lines run at -90 degrees and vertical ones at 0; only position 2 reads the box,
    // so "45" there gives 45.0.
    params.azimuth = direction == 0 ? -90.0 : (direction == 1 ? 0.0 : GridSaveNumber(m_angle->text()));
    params.lineSpacing = GridSaveNumber(m_lineSpacing->text());
    params.pointSpacing = GridSaveNumber(m_pointSpacing->text());
    params.nullMode = m_null->currentIndex();
    params.indexColumn = m_index->currentIndex() == 0;
    const int gi = m_grid->currentIndex();
    const CGrdData* grid = gi >= 0 && gi < m_grids.size() ? Grid(m_grids[gi]) : nullptr;
    if (!grid)
        return false;
    // Refused before anything is asked or written.
    QString refusal;
    // Called only for its refusal text; the returned lines are dropped. Unsuitable parameters thus
    // end here, with the dialog still visible and the inputs open to change.
    zrtool::GridSamplingLines(*grid, params, refusal);
    if (!refusal.isEmpty()) {
        zrtool::ToolMessage(refusal, this);
        return false;
    }
    zrtool::ZrNewDatabaseFile file(m_frame, m_folder + name);
    if (!file.ConfirmReplace(name + Lang("already exists, whether to replace?", "已存在，是否替换？"), GridSaveCaption(),
                             this))
        return false;

    // From here on there is no way back to the inputs: every outcome below ends in done().
    hide();
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Save the grid as database...", "网格保存为数据库..."), 500);
    QString message;
    // The callback passes the result of each step back to the sampling run. Capturing the stepper
    // by reference is fine because it outlives this call.
    const auto result = zrtool::SaveGridAsLines(*grid, params, file.TempPath(), message,
                                                [&stepper](long long done, long long total) {
                                                    return stepper.Step(done, total);
                                                });
    stepper.End();
    // Inputs are remembered whatever the result, so a run that failed can be repeated with the
    // same values.
    SaveInputs();
    if (result == zrtool::ZrGridSaveResult::Written) {
        // m_openAfter is set only after a successful commit; until then the data exists only under
        // the temporary name.
        if (file.Commit(GridSaveCaption(), this))
            m_openAfter = file.Target();
    } else {
        file.Discard();
        // Failures and refusals are reported; any other unwritten outcome closes without a
        // message.
        if (result == zrtool::ZrGridSaveResult::Failed || result == zrtool::ZrGridSaveResult::Refused)
            zr::ZrMessageBox::Show(message, GridSaveCaption(), QMessageBox::Ok, QMessageBox::Critical, this);
    }
    // The dialog is accepted even when nothing was written, so the caller has to look at OpenAfter
    // and not at the result code.
    done(QDialog::Accepted);
    return true;
}
