/*
 * Takes the values of a reference grid at a set of points and stores them in a line database, in
 * one of two modes. OnOK checks only the inputs of the chosen mode, resolves the reference grid
 * and hands over to RunNewDatabase or RunOpenDatabase. The first writes a temporary file and
 * commits it over the target, merging with a database already there; the second works directly on
 * the database of an open window and refreshes its view. Grids and databases are held as paths and
 * looked up again at run time, since they may have been closed meanwhile. Combo positions index
 * the matching path lists.
 */
#include "database/tools/utilities/grid/CDlgGridToData.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/frame/CChildFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "database/tools/utilities/grid/ZrGridToDatabase.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

// Heads the message boxes and is passed to the commit; the window title is a separate text with
// its own capitals.
QString CDlgGridToData::Caption()
{
    return Lang("Extract values by reference grid", "按参考网格提取数值");
}

CDlgGridToData::CDlgGridToData(CMainFrame* frame, const QStringList& grids, int active, QWidget* parent)
    : CZoralDialogEx(parent), m_frame(frame), m_grids(grids)
{
    setWindowTitle(Lang("Extract Values by Reference Grid", "按参考网格提取数值"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::GriddingFolder\\UtilitiesFolder\\ExtractGridValuesAccordingToCoordinates.htm"));
    m_progress = zr::FrameToolProgress();

    auto combo = [this](const char* name, int id, const QString& tip) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumContentsLength(24);
        c->setToolTip(tip);
        SetControlId(c, id);
        return c;
    };
    auto edit = [this](const char* name, int id, const QString& tip, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(tip);
        SetControlId(e, id);
        return e;
    };
    m_newMode = new QRadioButton(Lang("New database from the grid nodes", "由网格节点新建数据库"), this);
    m_newMode->setObjectName(QStringLiteral("NewDatabaseMode"));
    m_newMode->setToolTip(Lang("One database line per grid row, with the node values and the reference grid's values",
                               "每个网格行一条测线，包含节点值和参考网格值"));
    m_openMode = new QRadioButton(Lang("Existing database", "已有数据库"), this);
    m_openMode->setObjectName(QStringLiteral("OpenDatabaseMode"));
    m_openMode->setToolTip(Lang("Add the reference grid's values at the points of the selected lines",
                                "在所选测线的各点添加参考网格的值"));
    // Both start off; the group keeps at most one on once clicked.
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_newMode);
    modes->addButton(m_openMode);

    m_grid = combo("GridFile", 2165, Lang("The open grid whose nodes become the points", "其节点成为数据点的已打开网格"));
    for (const QString& g : m_grids)
        m_grid->addItem(QFileInfo(g).fileName());
    // Takes the active grid when its index is valid, else the first one, else nothing when no grid
    // is open.
    m_grid->setCurrentIndex(active >= 0 && active < m_grids.size() ? active : (m_grids.isEmpty() ? -1 : 0));
    // The box labelled X holds the row step and the one labelled Y the column step. Both start at
    // 1, which takes every row and column; a row step of 3 takes every third row.
    m_rowStep = edit("DecimateX", 1111, Lang("Take every n-th grid row, from the south (one line per row)",
                                             "自南向北每隔n行取一行（每行一条测线）"),
                     QStringLiteral("1"));
    m_columnStep = edit("DecimateY", 1122, Lang("Take every n-th grid column, from the west",
                                                "自西向东每隔n列取一列"),
                        QStringLiteral("1"));
    m_name = edit("NewDatabase", 2494, Lang("File name of the new database; \".zdb\" is added when missing",
                                            "新数据库文件名；缺少时自动添加“.zdb”"),
                  QString());
    m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30);
    m_browse = new QPushButton(Lang("Browse", "浏览"), this);
    m_browse->setObjectName(QStringLiteral("Browse"));
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setToolTip(Lang("Choose the folder and name of the new database", "选择新数据库的文件夹和名称"));
    SetControlId(m_browse, 1511);
    m_index = combo("CreateIndex", 1345, Lang("Add a column holding the grid column of each point (from 1)",
                                              "添加记录各点所在网格列号（从1开始）的列"));
    // RunNewDatabase reads position 0 as yes, here and in the null combo below, where 0 means
    // remove. Reordering the entries would reverse the meaning.
    m_index->addItems({Lang("Yes", "是"), Lang("No", "否")});
    m_null = combo("NullProcessing", 1344, Lang("What happens to nodes without a value", "无值节点如何处理"));
    m_null->addItems({Lang("Remove Null", "删除空值"), Lang("Retain Null", "保留空值")});

    m_database = combo("Database", 2166, Lang("The open database whose selected lines get the values",
                                              "其所选测线获得数值的已打开数据库"));
    // Names and paths are added in the same pass, after the visibility test, so position n of the
    // combo always belongs to m_databasePaths[n]. A hidden frame must be skipped in both. Without
    // a frame both lists stay empty.
    if (m_frame) {
        for (CChildFrame* w : CChildFrame::DatabaseFrames(*m_frame)) {
            if (!m_frame->IsFrameVisible(w))
                continue;
            m_database->addItem(w->DatabaseName());
            m_databasePaths.push_back(w->GetFilePath());
        }
    }
    // The first database is preselected; with none, the position is -1 and the check in OnOK finds
    // an empty text.
    m_database->setCurrentIndex(m_database->count() > 0 ? 0 : -1);
    m_reference = combo("ReferenceGrid", 2167, Lang("The grid whose values are taken at the points",
                                                    "在各点取值的网格"));
    for (const QString& g : m_grids)
        m_reference->addItem(QFileInfo(g).fileName());
    // Nothing is preselected, so the user has to name the reference grid: with position -1 the
    // combo text is empty and OnOK does not go on.
    m_reference->setCurrentIndex(-1);

    // One grid for both groups so that their labels and boxes line up; the
    // controls of a mode stand indented under its radio button.
    auto* grid = new QGridLayout;
    // Column 0 is the 16-pixel indent, column 1 holds the labels, column 2 the stretching inputs
    // and column 3 the optional button.
    grid->setColumnMinimumWidth(0, 16);
    grid->setColumnStretch(2, 1);
    int row = 0;
    // The row counter is shared by reference with the plain addWidget calls below, which advance
    // it themselves. A label that is not indented spans columns 0 and 1, so its right edge still
    // lines up with the others.
    auto addRow = [this, grid, &row](const QString& text, QWidget* w, QWidget* extra = nullptr, bool indented = true) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(w);
        if (indented)
            grid->addWidget(label, row, 1);
        else
            grid->addWidget(label, row, 0, 1, 2);
        grid->addWidget(w, row, 2);
        if (extra)
            grid->addWidget(extra, row, 3);
        ++row;
    };
    // Spans all four columns, so the long radio text does not widen the label column. The postfix
    // increment uses the current row and leaves the next one for addRow.
    grid->addWidget(m_newMode, row++, 0, 1, 4);
    addRow(Lang("Grid File", "网格文件"), m_grid);
    addRow(Lang("Decimate X Column", "X列抽稀"), m_rowStep);
    addRow(Lang("Decimate Y Column", "Y列抽稀"), m_columnStep);
    addRow(Lang("New Database", "新数据库"), m_name, m_browse);
    addRow(Lang("Create Index Column", "创建索引列"), m_index);
    addRow(Lang("Null Processing", "空值处理"), m_null);
    grid->addWidget(m_openMode, row++, 0, 1, 4);
    addRow(Lang("Database", "数据库"), m_database);
    // Uses up one empty row of 6 pixels to set the reference grid, which both modes need, apart
    // from the groups above.
    grid->setRowMinimumHeight(row++, 6);
    addRow(Lang("Reference Grid", "参考网格"), m_reference, nullptr, false);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Extract the values", "提取数值"), zrtool::kToolOkCancelHelp,
                                            Lang("Close without extracting", "不提取并关闭"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    m_folder = ProcessTools::m_strProjectDir.isEmpty() ? QString() : zr::WithTrailingSlash(ProcessTools::m_strProjectDir);
    // Sets the first enabled state by hand, as no signal is connected yet. Neither radio button is
    // on at this point, which counts as the second mode: the database combo is enabled and the
    // inputs for a new database are not.
    OnModeChanged();
    // Switching from one mode to the other toggles both buttons, so the handler runs twice. That
    // does no harm, since it only derives the state from m_newMode.
    connect(m_newMode, &QRadioButton::toggled, this, &CDlgGridToData::OnModeChanged);
    connect(m_openMode, &QRadioButton::toggled, this, &CDlgGridToData::OnModeChanged);
    connect(m_browse, &QPushButton::clicked, this, &CDlgGridToData::OnBrowse);
}

// An installed lookup replaces the frame completely, even when it returns null. Callers must test
// the result before using it.
const CGrdData* CDlgGridToData::Grid(const QString& path) const
{
    if (m_lookup)
        return m_lookup(path);
    return m_frame ? m_frame->GetGridDataByName(path) : nullptr;
}

// The reference combo is left out on purpose of both branches: it applies to either mode and stays
// enabled.
void CDlgGridToData::OnModeChanged()
{
    const bool first = m_newMode->isChecked();
    // The list type is spelled out because the members point to different widget classes, from
    // which the loop could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{m_grid, m_rowStep, m_columnStep, m_name, m_browse, m_index, m_null})
        w->setEnabled(first);
    m_database->setEnabled(!first);
}

// Keeps folder and name apart, since the name box shows only the file name; RunNewDatabase puts
// the two together again. A cancelled picker changes neither.
void CDlgGridToData::OnBrowse()
{
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(Lang("New Database", "新数据库"),
                                                             m_folder + m_name->text().trimmed(),
                                                             QStringLiteral("Database (*.zdb)"), this);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    m_folder = zr::WithTrailingSlash(info.absolutePath());
    m_name->setText(info.fileName());
}

// Only reports; the caller decides what to return and whether the dialog closes.
void CDlgGridToData::Fail(const QString& text)
{
    zr::ZrMessageBox::Show(text, Caption(), QMessageBox::Ok, QMessageBox::Critical, this);
}

// The check set is rebuilt on each attempt because it depends on the mode. Inputs of the other
// mode are disabled and must not block OK.
bool CDlgGridToData::OnOK()
{
    m_openAfter.clear();
    const bool first = m_newMode->isChecked();
    ClearCheckSet();
    if (first) {
        AddCheckComboBox(m_grid, kTextNotEmpty, true, Lang("Grid File", "网格文件"));
        AddCheckEditBox(m_rowStep, kPositiveInteger, true, Lang("Decimate X Column", "X列抽稀"));
        AddCheckEditBox(m_columnStep, kPositiveInteger, true, Lang("Decimate Y Column", "Y列抽稀"));
        AddCheckEditBox(m_name, kTextNotEmpty, true, Lang("New Database", "新数据库"));
        AddCheckComboBox(m_index, kTextNotEmpty, true, Lang("Create Index Column", "创建索引列"));
        AddCheckComboBox(m_null, kTextNotEmpty, true, Lang("Null Processing", "空值处理"));
    } else {
        AddCheckComboBox(m_database, kTextNotEmpty, true, Lang("Database", "数据库"));
    }
    AddCheckComboBox(m_reference, kTextNotEmpty, true, Lang("Reference Grid", "参考网格"));
    if (!CheckControlSet())
        return false;
    // The position is tested against m_grids before use, and an empty path stands for no grid, so
    // an invalid position and a closed grid end in the same message.
    const int ri = m_reference->currentIndex();
    const QString referencePath = ri >= 0 && ri < m_grids.size() ? m_grids[ri] : QString();
    const CGrdData* reference = referencePath.isEmpty() ? nullptr : Grid(referencePath);
    if (!reference) {
        Fail(Lang("The grid %1 is not open any more.", "网格%1已不再打开。").arg(m_reference->currentText()));
        return false;
    }
    // Passes on the result of the run: true when the dialog has closed, a cancelled run included,
    // and false when it stays open.
    return first ? RunNewDatabase(*reference, referencePath) : RunOpenDatabase(*reference, referencePath);
}

// Everything that can be refused is settled before the run starts: steps, name, folder, grid,
// target, merge question and unsaved edits. Each of these returns false and leaves the dialog
// open.
bool CDlgGridToData::RunNewDatabase(const CGrdData& reference, const QString& referencePath)
{
    bool okRow = false, okColumn = false;
    zrtool::ZrGridToDbParams params;
    params.rowStep = m_rowStep->text().trimmed().toInt(&okRow);
    params.columnStep = m_columnStep->text().trimmed().toInt(&okColumn);
    // toInt reports failure for text such as "2.5" or a number too large for an int, while "0"
    // converts and is caught by the comparison. A step below 1 would not move on through the grid.
    if (!okRow || !okColumn || params.rowStep < 1 || params.columnStep < 1) {
        zrtool::ToolMessage(Lang("The row and column steps must be whole numbers greater than 0!",
                                 "行和列抽稀间隔必须是大于0的整数！"),
                            this);
        return false;
    }
    params.indexColumn = m_index->currentIndex() == 0;
    params.removeNull = m_null->currentIndex() == 0;
    const QString name = zrtool::WithDatabaseExtension(m_name->text().trimmed());
    if (!zrtool::IsFitDatabaseFileName(name)) {
        zrtool::ToolMessage(zrtool::ForbiddenFileNameText(), this);
        return false;
    }
    // Only possible when no project folder was set and "Browse" has not been used.
    if (m_folder.isEmpty()) {
        zrtool::ToolMessage(Lang("Please choose the folder of the new database with \"Browse\".",
                                 "请用“浏览”选择新数据库所在的文件夹。"),
                            this);
        return false;
    }
    const int gi = m_grid->currentIndex();
    const QString gridPath = gi >= 0 && gi < m_grids.size() ? m_grids[gi] : QString();
    const CGrdData* grid = gridPath.isEmpty() ? nullptr : Grid(gridPath);
    if (!grid) {
        Fail(Lang("The grid %1 is not open any more.", "网格%1已不再打开。").arg(m_grid->currentText()));
        return false;
    }
    // Both column names derive from the grid paths, so the columns in the database show which grid
    // they came from.
    params.gridName = zrtool::GridColumnName(gridPath);
    params.referenceName = zrtool::GridColumnName(referencePath);

    zrtool::ZrNewDatabaseFile file(m_frame, m_folder + name);
    // An empty target or temporary path means that there is nowhere to write, so this is tested
    // before the user is asked anything.
    if (file.Target().isEmpty() || file.TempPath().isEmpty()) {
        Fail(Lang("The database %1 cannot be written in that folder.", "无法在该文件夹写入数据库%1。").arg(name));
        return false;
    }
    // Despite the method's name, the question is about merging: an existing database is read again
    // as mergeFrom below. Declining keeps the dialog open.
    if (!file.ConfirmReplace(Lang("The database already exists,whether to merge it?", "数据库已存在，是否合并？"),
                             Caption(), this))
        return false;
    // A window showing the target is replaced by the result: its unsaved
    // edits are saved first (they then take part in the merge), or nothing
    // happens.
    if (CChildFrame* w = zrtool::DatabaseWindowShowing(m_frame, file.Target(), true)) {
        // A window without unsaved edits needs no question, as its file already holds what it
        // shows.
        if (w->IsDatabaseModified()) {
            const auto answer = zr::ZrMessageBox::Show(
                Lang("The database %1 is open with unsaved changes. Save them before the extraction?",
                     "数据库%1已打开且有未保存的修改。提取前是否保存？")
                    .arg(w->DatabaseName()),
                Caption(), QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Question, this);
            // Anything but Yes stops here, before the temporary file is filled and with the target
            // untouched.
            if (answer != QMessageBox::Yes)
                return false;
            // A window without a grid view cannot be saved this way and is treated like a failed
            // save, because the merge would miss its edits.
            if (!w->GridView() || !w->GridView()->SaveDatabase()) {
                Fail(Lang("The database %1 could not be saved; nothing was extracted.",
                          "数据库%1无法保存；未提取任何数据。")
                         .arg(w->DatabaseName()));
                return false;
            }
        }
    }
    // The merge reads from disk, so this has to follow the save above. An empty path tells the run
    // that there is nothing to merge, as for a new file name.
    const QString mergeFrom = QFileInfo::exists(file.Target()) ? file.Target() : QString();

    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Extract values by reference grid...", "按参考网格提取数值..."), 500);
    QString message;
    // Reads the old target through mergeFrom but writes only to the temporary path, so the
    // existing database stays intact until the commit.
    const auto result = zrtool::GridToNewDatabase(*grid, reference, params, mergeFrom, file.TempPath(), message,
                                                  [&stepper](long long done, long long total) {
                                                      return stepper.Step(done, total);
                                                  });
    // Progress ends before the result is examined, so no message box appears while it is still
    // running.
    stepper.End();
    // A cancel is not an error: the temporary file is dropped and the dialog closes as rejected.
    // The return value is still true, because it tells that the dialog closed.
    if (result == zrtool::ZrGridToDbResult::Cancelled) {
        file.Discard();
        done(QDialog::Rejected);
        return true;
    }
    // Unlike a cancel, a failure shows its message and keeps the dialog open, so the inputs can be
    // changed and tried again.
    if (result != zrtool::ZrGridToDbResult::Done) {
        file.Discard();
        Fail(message);
        return false;
    }
    // Without a commit the result is not at the target, so m_openAfter stays empty and the dialog
    // remains open.
    if (!file.Commit(Caption(), this))
        return false;
    m_openAfter = file.Target();
    done(QDialog::Accepted);
    return true;
}

// Fills values into a database that is already open, so there is no temporary file, no commit and
// nothing for OpenAfter to report.
bool CDlgGridToData::RunOpenDatabase(const CGrdData& reference, const QString& referencePath)
{
    const int di = m_database->currentIndex();
    const QString path = di >= 0 && di < m_databasePaths.size() ? m_databasePaths[di] : QString();
    // The window is found again by path, not kept as a pointer from the constructor, because it
    // may have closed since the combo was filled.
    CChildFrame* w = path.isEmpty() ? nullptr : zrtool::DatabaseWindowShowing(m_frame, path, true);
    ZrDataBase* db = w ? w->GetDataBase() : nullptr;
    // A missing window makes db null as well, so the short circuit keeps GridView from being
    // called on a null window.
    if (!db || !w->GridView()) {
        Fail(Lang("The database %1 is not open any more.", "数据库%1已不再打开。").arg(m_database->currentText()));
        return false;
    }
    CDlgGridView* view = w->GridView();
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Extract values by reference grid...", "按参考网格提取数值..."), 500);
    QString message;
    const auto result = zrtool::GridToOpenDatabase(*db, reference, zrtool::GridColumnName(referencePath), message,
                                                   [&stepper](long long done, long long total) {
                                                       return stepper.Step(done, total);
                                                   },
                                                   zrtool::BusyKeyOf(view));
    stepper.End();
    // Done for every outcome, before the result is examined, so the view matches the database
    // after a cancel or a failure too.
    zrtool::RefreshAfterTool(view, db);
    // Closes as rejected yet returns true, the same convention as in RunNewDatabase.
    if (result == zrtool::ZrGridToDbResult::Cancelled) {
        done(QDialog::Rejected);
        return true;
    }
    if (result != zrtool::ZrGridToDbResult::Done) {
        Fail(message);
        return false;
    }
    done(QDialog::Accepted);
    return true;
}
