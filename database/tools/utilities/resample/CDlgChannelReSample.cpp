/*
 * Resamples columns of a database at even distances or times and writes the result into a new
 * database file, leaving the choice of file and columns to the user. The constructor fills the
 * lists and restores the remembered inputs, and UpdateEnabling keeps the fields in step with the
 * mode. OnOK turns the inputs into column indexes and numbers and passes them through
 * ResampleByDistance or ResampleByTime to run, which does the writing. The outcome comes back in
 * two members: m_ran tells whether the dialog may close, and m_newPath is filled only when the new
 * file was committed.
 */
#include "database/tools/utilities/resample/CDlgChannelReSample.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/CDlgChannelSelection.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "database/tools/utilities/resample/ZrResampleDatabase.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"
#include "database/tools/frame/ZrToolButtons.h"

using zr::Lang;

namespace {

// Family and tool name under which the constructor reads the settings and saveSettings writes
// them; both sides must use the same pair.
const QString kChanReFamily = QStringLiteral("ColumnTools");
const QString kChanReTool = QStringLiteral("ReSample");

QString ChanReCaption()
{
    return Lang("Column Data Resampling", "列数据重采样");
}

} // namespace

CDlgChannelReSample::CDlgChannelReSample(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zrtool::GlobalToolProgress())
{
    setWindowTitle(ChanReCaption());
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\ColumnToolsFolder\\ChannelReSample.htm"));
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    const auto combo = [this](int id, const QString& tip) {
        auto* c = new QComboBox(this);
        c->setMinimumContentsLength(18);
        c->setToolTip(tip);
        SetControlId(c, id);
        return c;
    };
    const auto edit = [this](int id, const QString& tip) {
        auto* e = new QLineEdit(this);
        e->setToolTip(tip);
        SetControlId(e, id);
        return e;
    };
    m_mode = combo(1442, Lang("Resample along the X/Y track or by date and time", "沿 X/Y 航迹或按日期时间重采样"));
    m_x = combo(2031, Lang("Column of the X coordinates", "X 坐标列"));
    m_y = combo(2053, Lang("Column of the Y coordinates", "Y 坐标列"));
    m_distance = edit(2699, Lang("Distance between two new rows", "相邻新行之间的距离"));
    m_date = combo(2700, Lang("Column of the dates", "日期列"));
    m_time = combo(2701, Lang("Column of the times of day", "时间列"));
    m_seconds = edit(2702, Lang("Seconds between two new rows", "相邻新行之间的秒数"));
    m_resample = combo(2333, Lang("The column interpolated; \"List Selection\" picks several", "被插值的数据列；“列表选择”可选多列"));
    m_list = new QPushButton(Lang("List", "列表"), this);
    m_list->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    m_list->setToolTip(Lang("Pick the columns to resample", "选择要重采样的数据列"));
    SetControlId(m_list, 2703);
    m_interp = combo(2704, Lang("How the values at the new rows are computed", "新行数值的计算方法"));
    m_maxGap = edit(2705, Lang("Largest step bridged by interpolation; empty: no limit", "插值可跨越的最大间隔；为空表示不限"));
    m_retain = combo(2706, Lang("Whether the samples themselves are kept as rows", "是否保留原始采样行"));
    m_name = edit(1100, Lang("File name of the new database", "新数据库的文件名"));
    m_browse = new QPushButton(Lang("Browse", "浏览"), this);
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setToolTip(Lang("Choose the folder and name of the new database", "选择新数据库的文件夹和名称"));
    SetControlId(m_browse, 1511);

    auto* top = new QGridLayout;
    top->addWidget(label(Lang("Resampling Method", "重采样方式"), m_mode), 0, 0);
    top->addWidget(m_mode, 0, 1);
    auto* distanceBox = new QGroupBox(Lang("Resampling by Distance", "按距离重采样"), this);
    auto* dg = new QGridLayout(distanceBox);
    dg->addWidget(label(Lang("X Coordinate Column", "X 坐标列"), m_x), 0, 0);
    dg->addWidget(m_x, 0, 1);
    dg->addWidget(label(Lang("Y Coordinate Column", "Y 坐标列"), m_y), 1, 0);
    dg->addWidget(m_y, 1, 1);
    dg->addWidget(label(Lang("Resampling Interval", "重采样间隔"), m_distance), 2, 0);
    dg->addWidget(m_distance, 2, 1);
    auto* timeBox = new QGroupBox(Lang("Resampling by Time", "按时间重采样"), this);
    auto* tg = new QGridLayout(timeBox);
    tg->addWidget(label(Lang("Date Column", "日期列"), m_date), 0, 0);
    tg->addWidget(m_date, 0, 1);
    tg->addWidget(label(Lang("Time Column", "时间列"), m_time), 1, 0);
    tg->addWidget(m_time, 1, 1);
    tg->addWidget(label(Lang("Resampling Interval(s)", "重采样间隔(秒)"), m_seconds), 2, 0);
    tg->addWidget(m_seconds, 2, 1);
    auto* bottom = new QGridLayout;
    int row = 0;
    bottom->addWidget(label(Lang("Resampling Column", "重采样列"), m_resample), row, 0);
    bottom->addWidget(m_resample, row, 1);
    // The row counter is raised by the last widget of each row, so a widget added to a row must go
    // before that call.
    bottom->addWidget(m_list, row++, 2);
    bottom->addWidget(label(Lang("Interpolation Method", "插值方法"), m_interp), row, 0);
    bottom->addWidget(m_interp, row++, 1);
    bottom->addWidget(label(Lang("Maximum Gap", "最大间隔"), m_maxGap), row, 0);
    bottom->addWidget(m_maxGap, row++, 1);
    bottom->addWidget(label(Lang("Retain Raw Data", "保留原始数据"), m_retain), row, 0);
    bottom->addWidget(m_retain, row++, 1);
    bottom->addWidget(label(Lang("New Database Name", "新数据库名称"), m_name), row, 0);
    bottom->addWidget(m_name, row, 1);
    bottom->addWidget(m_browse, row++, 2);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Write the resampled lines into the new database", "将重采样的测线写入新数据库"), zrtool::kToolOkCancelHelp,
                                            Lang("Close without writing", "不写入并关闭"));
    connect(m_list, &QPushButton::clicked, this, &CDlgChannelReSample::OnList);
    connect(m_browse, &QPushButton::clicked, this, &CDlgChannelReSample::OnBrowse);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(distanceBox);
    box->addWidget(timeBox);
    box->addLayout(bottom);
    box->addWidget(buttons);

    // Index 1 means by time; UpdateEnabling and OnOK both test for that number, so the order of
    // these two items is fixed.
    m_mode->addItem(Lang("Resampling by Distance", "按距离重采样"));
    m_mode->addItem(Lang("Resampling by Time", "按时间重采样"));
    m_mode->setCurrentIndex(0);
    // The index goes unchanged into the plan as its method, so the order of these items matters
    // too.
    m_interp->addItem(Lang("Linear", "线性"));
    m_interp->addItem(Lang("Cubic Spline", "三次样条"));
    m_interp->addItem(QStringLiteral("Akima"));
    m_interp->addItem(Lang("Adjacent Interpolation", "邻近插值"));
    m_interp->setCurrentIndex(0);
    // Index 0 is the one that keeps the samples; run turns it into a flag by comparing with 0. The
    // default below is not to keep them.
    m_retain->addItem(Lang("Retain", "保留"));
    m_retain->addItem(Lang("Not Retain", "不保留"));
    m_retain->setCurrentIndex(1);
    if (m_db && m_db->GetCurLine()) {
        // This list gets an extra entry that stands for the columns picked with the List button;
        // IsListSelection recognises it.
        zrtool::ColumnComboOptions withList;
        withList.listSelection = true;
        zrtool::FillColumnCombo(m_resample, m_db, withList);
        m_resample->setCurrentIndex(0);
        for (QComboBox* c : {m_x, m_y, m_date, m_time}) {
            zrtool::FillColumnCombo(c, m_db);
            // Starts without a selection, so that a column nobody chose fails the check in OnOK. X
            // and Y then get a preselection; date and time wait for a restored or a manual choice.
            c->setCurrentIndex(-1);
        }
        zrtool::PreselectX(m_x, m_db);
        zrtool::PreselectY(m_y, m_db);
    }
    // Kept apart from the block above, because the folder, the proposed name and the settings need
    // a database but no current line.
    if (m_db) {
        m_folder = m_db->GetDbDir();
        const QString file = m_db->GetDbName();
        // Cuts the last four characters and adds the suffix: Line.zdb becomes Line_Resample.zdb.
        // The lower bound matters for a name of under four characters, since left with a negative
        // length would return the whole text; a two-character name gives just _Resample.zdb.
        m_name->setText(file.left(std::max<int>(0, int(file.size()) - 4)) + QStringLiteral("_Resample.zdb"));
        // Comes after the lists are filled and the name is proposed, so remembered choices find
        // their items and a remembered name replaces the proposal.
        const zrtool::ZrToolSettings s(m_db, kChanReFamily, kChanReTool);
        s.RestoreIndex(m_mode, QStringLiteral("Mode"));
        s.RestoreIndex(m_x, QStringLiteral("XChannel"));
        s.RestoreIndex(m_y, QStringLiteral("YChannel"));
        s.RestoreText(m_distance, QStringLiteral("SpaceDst"));
        s.RestoreIndex(m_date, QStringLiteral("Date"));
        s.RestoreIndex(m_time, QStringLiteral("Time"));
        s.RestoreText(m_seconds, QStringLiteral("SpaceSecond"));
        s.RestoreIndex(m_resample, QStringLiteral("Resample"));
        s.RestoreIndex(m_interp, QStringLiteral("Intert"));
        s.RestoreText(m_maxGap, QStringLiteral("MaxSpace"));
        s.RestoreIndex(m_retain, QStringLiteral("Retain"));
        s.RestoreText(m_name, QStringLiteral("DatabaseName"));
    }
    // Connected only now, so filling and restoring do not trigger the slot; the direct call below
    // sets the first state instead.
    connect(m_mode, &QComboBox::currentIndexChanged, this, &CDlgChannelReSample::UpdateEnabling);
    connect(m_resample, &QComboBox::currentIndexChanged, this, &CDlgChannelReSample::UpdateEnabling);
    UpdateEnabling();
}

void CDlgChannelReSample::SetFolder(const QString& folder)
{
    // OnOK and OnBrowse join folder and name without a separator, so the slash has to be part of
    // the folder: D:/data is stored as D:/data/. An empty folder stays empty, which leaves the
    // bare file name as the path.
    m_folder = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Fields of the mode not in use are only disabled. They keep their contents, which saveSettings
// stores as well, so switching back loses nothing.
void CDlgChannelReSample::UpdateEnabling()
{
    const bool byTime = m_mode->currentIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_x, m_y, m_distance})
        w->setEnabled(!byTime);
    for (QWidget* w : std::initializer_list<QWidget*>{m_date, m_time, m_seconds})
        w->setEnabled(byTime);
    m_list->setEnabled(zrtool::IsListSelection(m_resample));
}

void CDlgChannelReSample::OnList()
{
    if (!m_db)
        return;
    // Both vectors are given the earlier choice before Populate, so the dialog opens with it. The
    // choice is taken over only on acceptance; a dismissed dialog leaves m_chosen as it was.
    CDlgChannelSelection dlg(m_db, this);
    dlg.m_arChannels = m_chosen;
    dlg.m_vecChannels = m_chosen;
    dlg.Populate();
    if (zr::ZrModalDialog::Run(dlg) == QDialog::Accepted)
        m_chosen = dlg.m_arChannels;
}

void CDlgChannelReSample::OnBrowse()
{
    const QString start = m_folder + zrtool::WithDatabaseExtension(m_name->text().trimmed());
    const QString chosen =
        zr::ZrFilePicker::GetSaveFileName(ChanReCaption(), start, QStringLiteral("Database (*.zdb)"), this);
    // An empty result means the picker was dismissed, and folder and name stay as they were.
    if (chosen.isEmpty())
        return;
    // The path is split because the edit shows the file name alone while the folder is held in
    // m_folder.
    const QFileInfo info(chosen);
    SetFolder(info.absolutePath());
    m_name->setText(info.fileName());
}

void CDlgChannelReSample::saveSettings()
{
    if (!m_db)
        return;
    // The keys must match those restored in the constructor letter for letter. The columns picked
    // in the list and the folder are not stored, so after reopening with the list entry restored,
    // the columns have to be picked again.
    zrtool::ZrToolSettings s(m_db, kChanReFamily, kChanReTool);
    s.WriteIndex(QStringLiteral("Mode"), m_mode->currentIndex());
    s.WriteIndex(QStringLiteral("XChannel"), m_x->currentIndex());
    s.WriteIndex(QStringLiteral("YChannel"), m_y->currentIndex());
    s.Write(QStringLiteral("SpaceDst"), m_distance->text());
    s.WriteIndex(QStringLiteral("Date"), m_date->currentIndex());
    s.WriteIndex(QStringLiteral("Time"), m_time->currentIndex());
    s.Write(QStringLiteral("SpaceSecond"), m_seconds->text());
    s.WriteIndex(QStringLiteral("Resample"), m_resample->currentIndex());
    s.WriteIndex(QStringLiteral("Intert"), m_interp->currentIndex());
    s.Write(QStringLiteral("MaxSpace"), m_maxGap->text());
    s.WriteIndex(QStringLiteral("Retain"), m_retain->currentIndex());
    s.Write(QStringLiteral("DatabaseName"), m_name->text());
    s.Save();
}

bool CDlgChannelReSample::OnOK()
{
    // Cleared before any check, so a refused attempt does not leave the path of an earlier run
    // behind.
    m_newPath.clear();
    if (!m_db)
        return false;
    const bool byTime = m_mode->currentIndex() == 1;
    // Built anew on each attempt, because the mode decides which fields are required; those of the
    // other mode may stay empty.
    ClearCheckSet();
    AddCheckComboBox(m_mode, kTextNotEmpty, true);
    if (byTime) {
        AddCheckComboBox(m_date, kTextNotEmpty, true);
        AddCheckComboBox(m_time, kTextNotEmpty, true);
        AddCheckEditBox(m_seconds, kPositiveReal, true);
    } else {
        AddCheckComboBox(m_x, kTextNotEmpty, true);
        AddCheckComboBox(m_y, kTextNotEmpty, true);
        AddCheckEditBox(m_distance, kPositiveReal, true);
    }
    AddCheckComboBox(m_resample, kTextNotEmpty, true);
    AddCheckComboBox(m_interp, kTextNotEmpty, true);
    AddCheckComboBox(m_retain, kTextNotEmpty, true);
    AddCheckEditBox(m_name, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // From here on a and b are the two columns that define the track: X and Y by distance, date
    // and time by time.
    const int a = zrtool::CurrentColumn(byTime ? m_date : m_x);
    const int b = zrtool::CurrentColumn(byTime ? m_time : m_y);
    const QString sameText = byTime ? Lang("The resample column cannot same with date/time column!", "重采样列不能与日期/时间列相同！")
                                    : Lang("The resample column cannot same with X/Y column!", "重采样列不能与 X/Y 列相同！");
    std::vector<int> values;
    if (!zrtool::IsListSelection(m_resample)) {
        const int c = zrtool::CurrentColumn(m_resample);
        // A single column that is also a track column is refused outright, whereas in a list such
        // columns are just dropped.
        if (c == a || c == b) {
            zrtool::ToolMessage(sameText, this);
            return false;
        }
        values = {c};
    } else {
        if (m_chosen.empty()) {
            zrtool::ToolMessage(Lang("The resample column is not selected in list!", "列表中未选择重采样列！"), this);
            return false;
        }
        // Keeps the picked columns that are not track columns and still exist. With X and Y in
        // columns 0 and 1, a choice of 0, 1 and 4 leaves only 4. The range test covers a column
        // count that has shrunk since the list was picked.
        for (int c : m_chosen)
            if (c != a && c != b && c >= 0 && c < m_db->GetChannelCount())
                values.push_back(c);
        // Reached with nothing left after the filter, for example when only X and Y were picked.
        if (values.empty()) {
            zrtool::ToolMessage(sameText, this);
            return false;
        }
    }
    const QString gapText = m_maxGap->text().trimmed();
    bool gapOk = false;
    double maxGap = gapText.toDouble(&gapOk);
    if (gapText.isEmpty() || !gapOk)
        maxGap = 4294967295.0;
    const double interval = (byTime ? m_seconds : m_distance)->text().trimmed().toDouble();
    // The extension is completed before the name is tested, so the test sees the name the file
    // will really have.
    const QString name = zrtool::WithDatabaseExtension(m_name->text().trimmed());
    if (!zrtool::IsFitDatabaseFileName(name)) {
        zrtool::ToolMessage(zrtool::ForbiddenFileNameText(), this);
        return false;
    }
    const QString path = m_folder + name;
    if (byTime)
        ResampleByTime(a, b, interval, values, m_retain->currentIndex(), m_interp->currentIndex(), maxGap, path);
    else
        ResampleByDistance(a, b, interval, values, m_retain->currentIndex(), m_interp->currentIndex(), maxGap, path);
    // The two resample methods return nothing, so m_ran is the only sign of whether run got past
    // its checks.
    if (!m_ran)
        return false; // refused before anything was written: the dialog stays
    saveSettings();
    done(QDialog::Accepted);
    return true;
}

// Passes X and Y on as the first and second track column with mode 0; ResampleByTime does the same
// for date and time with mode 1.
void CDlgChannelReSample::ResampleByDistance(int x, int y, double interval, const std::vector<int>& values, int retain,
                                             int method, double maxGap, const QString& path)
{
    run(0, x, y, interval, values, retain, method, maxGap, path);
}

void CDlgChannelReSample::ResampleByTime(int date, int time, double interval, const std::vector<int>& values,
                                         int retain, int method, double maxGap, const QString& path)
{
    run(1, date, time, interval, values, retain, method, maxGap, path);
}

// Works in two stages. Up to the result test, each early return leaves m_ran false, so the dialog
// stays open. After that m_ran is true and the dialog closes, whether the file was committed, the
// run was stopped or the commit failed; only a successful commit sets m_newPath.
void CDlgChannelReSample::run(int mode, int a, int b, double interval, const std::vector<int>& values, int retain,
                              int method, double maxGap, const QString& path)
{
    m_newPath.clear();
    m_ran = false;
    zrtool::ZrNewDatabaseFile file(m_frame, path);
    // These three questions come before hide, so their messages still have a visible dialog behind
    // them, and a refusal or a declined replacement leaves the inputs ready to be changed.
    if (file.IsOccupiedBy(*m_db)) {
        zrtool::ToolMessage(zrtool::ZrNewDatabaseFile::OccupiedText(), this);
        return;
    }
    QString temp = file.TempPath();
    if (!ProcessTools::CheckFileCreate(temp, 0))
        return;
    if (!file.ConfirmReplace(QFileInfo(path).fileName() + Lang("already exists, whether to replace?", "已存在，是否替换？"),
                             ChanReCaption(), this))
        return;
    zrresdb::ResamplePlan plan;
    plan.mode = mode == 1 ? zrresdb::ResampleMode::Time : zrresdb::ResampleMode::Distance;
    plan.first = a;
    plan.second = b;
    plan.interval = interval;
    plan.values = values;
    // Translates the list index into a flag: 0, Retain, becomes true, and the default index 1
    // becomes false.
    plan.retain = retain == 0;
    plan.method = method;
    plan.maxGap = maxGap;
    hide();
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Column Data Resample", "列数据重采样"), 500);
    stepper.Step(0, 100);
    QString failure;
    // Writes to the temporary path, not to the target; the target is left to Commit, so a stopped
    // or refused run has only the temporary file to discard.
    const int result = zrresdb::WriteResampledDatabase(*m_db, plan, file.TempPath(), &stepper, failure);
    stepper.End();
    // A negative result is a refusal: the dialog returns with its inputs and shows the reason.
    if (result < 0) {
        file.Discard();
        show();
        zrtool::ToolMessage(failure, this);
        return;
    }
    // From here on the dialog closes: the run happened.
    m_ran = true;
    // Zero means the run ended without a complete result. The file is discarded, but m_ran is
    // already true, so OnOK still stores the settings and closes.
    if (result == 0) {
        file.Discard();
        return;
    }
    if (file.Commit(ChanReCaption(), this))
        m_newPath = file.Target();
}
