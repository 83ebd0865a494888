/*
 * Collects the inputs of a database merge, checks them and hands them to RunDatabaseMerge as a
 * MergeRequest. build() fills both database combos and m_openPaths from the visible database
 * windows, so that a combo index leads back to a path, and then applies the saved settings. What
 * gets merged is m_mergeList, not the merge combo's text: that combo, the list dialog, the
 * settings and SetMergeList all write the list. The raw path is put together from m_rawDir and the
 * raw combo's text. OnOK() runs the merge with the dialog hidden, refreshes the views and saves
 * the inputs.
 */
#include "database/tools/utilities/merge/CDlgMergeDatabase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/CMainFrame.h"
#include "database/columns/ZrDialogText.h"
#include "database/frame/CChildFrame.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/lines/merge/ZrLineMergeUi.h"
#include "database/tools/utilities/ZrSecondDatabase.h"
#include "database/tools/utilities/merge/CDlgMergeDatabase_List.h"
#include "database/tools/utilities/merge/ZrMergeDatabaseRun.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

const QString kMergeDbFamily = QStringLiteral("DBCommonTools");
const QString kMergeDbTool = QStringLiteral("MergeDatabase");

// Both kinds of separator count. For "C:\data\a.zdb" the last one is at 7 and mid(8) gives
// "a.zdb"; with no separator both searches give -1 and the whole text comes back.
QString MergeDbFileName(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// The separator stays on the folder, so folder + MergeDbFileName gives the path back unchanged. A
// bare file name gives an empty folder.
QString MergeDbFolder(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(slash + 1);
}

QComboBox* MergeDbCombo(QWidget* parent, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    box->setMinimumContentsLength(24);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

} // namespace

CDlgMergeDatabase::CDlgMergeDatabase(CDlgGridView* view, ZrDataBase* db, CMainFrame* frame, QWidget* parent)
    : CZoralDialogEx(parent), m_view(view), m_db(db), m_frame(frame), m_progress(zr::FrameToolProgress())
{
    build();
}

void CDlgMergeDatabase::build()
{
    setWindowTitle(Lang("Merge Databases", "合并数据库"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DataBaseToolsFolder\\DatabaseUtilitiesFolder\\DatabaseMerge.htm"));

    m_raw = MergeDbCombo(this, true);
    m_merge = MergeDbCombo(this, false);
    m_line = MergeDbCombo(this, false);
    m_column = MergeDbCombo(this, false);
    m_mode = MergeDbCombo(this, false);
    m_raw->setObjectName(QStringLiteral("RawDatabase"));
    m_merge->setObjectName(QStringLiteral("MergeDatabases"));

    auto* top = new QGridLayout;
    top->setColumnStretch(1, 1);
    zrmerge::AddRow(top, Lang("Raw Database", "原始数据库"), m_raw, 1392,
                    Lang("The database the others are merged into (an open one, or a file name)",
                         "被合并入的数据库（已打开的数据库或文件名）"));
    auto* browse = new QPushButton(Lang("Browse", "浏览"), this);
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(Lang("Choose the raw database file", "选择原始数据库文件"));
    SetControlId(browse, 1505);
    top->addWidget(browse, 0, 2);

    auto* group = new QGroupBox(Lang("Merge Selection Information ", "合并选择信息 "), this);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    zrmerge::AddRow(grid, Lang("Merge Database(s)", "待合并数据库"), m_merge, 1422,
                    Lang("An open database to merge, or \"List Selection\" for the list", "要合并的已打开数据库，或“列表选择”"));
    auto* list = new QPushButton(Lang("List", "列表"), this);
    list->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    list->setToolTip(Lang("Choose several databases to merge", "选择多个要合并的数据库"));
    SetControlId(list, 1107);
    grid->addWidget(list, 0, 2);
    zrmerge::AddRow(grid, Lang("Line Selection", "测线选择"), m_line, 1478,
                    Lang("Which lines of each database are merged", "合并每个数据库的哪些测线"));
    zrmerge::AddRow(grid, Lang("Data Column Selection", "数据列选择"), m_column, 1437,
                    Lang("Which columns of each database are merged", "合并每个数据库的哪些数据列"));
    zrmerge::AddRow(grid, Lang("Merger Method", "合并方式"), m_mode, 1442,
                    Lang("What happens to a line the raw database already has", "原始数据库已有的测线如何处理"));

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(group);
    box->addWidget(zrmerge::MakeButtons(this, Lang("Merge the databases", "合并数据库")));

    connect(browse, &QPushButton::clicked, this, &CDlgMergeDatabase::OnBrowse);
    connect(list, &QPushButton::clicked, this, &CDlgMergeDatabase::OnList);
    connect(m_raw, qOverload<int>(&QComboBox::activated), this, &CDlgMergeDatabase::OnRawChosen);
    // The activated signal comes from the user's choice, not from setCurrentIndex. With
    // currentIndexChanged, the index changes in OnList() and loadSettings() would run
    // OnMergeChosen and could overwrite the merge list.
    connect(m_merge, qOverload<int>(&QComboBox::activated), this, &CDlgMergeDatabase::OnMergeChosen);

    // Entry 0 stands for the list and has no path, so database entry i of this combo is
    // m_openPaths[i - 1], while entry i of the raw combo is m_openPaths[i].
    m_merge->addItem(zrtool::ListSelectionText());
    if (m_frame) {
        for (CChildFrame* w : CChildFrame::DatabaseFrames(*m_frame)) {
            if (!w->GetDataBase() || !m_frame->IsFrameVisible(w))
                continue;
            const QString path = w->GetFilePath();
            // The path and both combo entries must be added together: leaving one out would shift
            // the later indexes onto another database's path.
            m_openPaths << path;
            m_raw->addItem(MergeDbFileName(path));
            m_merge->addItem(MergeDbFileName(path));
        }
    }
    // The first addItem makes entry 0 current in an empty combo; -1 undoes that, so no database is
    // chosen unless the settings or the user name one.
    m_raw->setCurrentIndex(-1);
    m_raw->setEditText(QString());
    m_merge->setCurrentIndex(-1);
    // The item order carries meaning: OnOK() passes the indexes on as numbers and the settings
    // store them. An item inserted in the middle would change what stored and passed values stand
    // for.
    m_line->addItems({Lang("Selected Lines", "选中测线"), Lang("All Lines", "全部测线")});
    m_column->addItems({Lang("Display Columns", "显示列"), Lang("All Columns", "全部列")});
    m_mode->addItems({Lang("Merge", "合并"), Lang("Replace", "替换"), Lang("Append", "追加"),
                      Lang("Append Merge", "追加合并")});
    m_line->setCurrentIndex(0);
    m_column->setCurrentIndex(0);
    m_mode->setCurrentIndex(3);
    // Last, because the settings select among the items added above and override the default
    // indexes.
    loadSettings();
}

// Keeps m_rawDir either empty or ending in a separator, so that a file name can be appended
// directly. Empty stays empty, since a lone slash would point at the root folder.
void CDlgMergeDatabase::SetRawFolder(const QString& folder)
{
    m_rawDir = folder.isEmpty() ? QString() : zr::WithTrailingSlash(folder);
}

void CDlgMergeDatabase::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings settings(m_db, kMergeDbFamily, kMergeDbTool);
    const QString name = settings.Read(QStringLiteral("ModifyName"));
    if (!name.isEmpty())
        m_raw->setEditText(name);
    const QString dir = settings.Read(QStringLiteral("ModifyDir"));
    if (!dir.isEmpty())
        SetRawFolder(dir);
    const QString merge = settings.Read(QStringLiteral("Merge"));
    if (!merge.isEmpty()) {
        // A database that is no longer open is not found: findText gives -1 and the combo goes
        // blank, while the stored paths are still read into m_mergeList below.
        m_merge->setCurrentIndex(m_merge->findText(merge, Qt::MatchExactly | Qt::MatchCaseSensitive));
        bool ok = false;
        const int count = settings.Read(QStringLiteral("MergeCount")).toInt(&ok);
        // A damaged count reads no more keys than the settings could hold.
        for (int i = 0; ok && i < count && i < 100000; ++i) {
            const QString path = settings.Read(QStringLiteral("MergePatn%1").arg(i));
            if (!path.isEmpty())
                m_mergeList << path;
        }
    }
    settings.RestoreIndex(m_line, QStringLiteral("Line"));
    settings.RestoreIndex(m_column, QStringLiteral("Channels"));
    settings.RestoreIndex(m_mode, QStringLiteral("Mode"));
}

void CDlgMergeDatabase::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, kMergeDbFamily, kMergeDbTool);
    settings.Write(QStringLiteral("ModifyName"), m_raw->currentText());
    settings.Write(QStringLiteral("ModifyDir"), m_rawDir);
    settings.Write(QStringLiteral("Merge"), m_merge->currentText());
    // The count bounds the reading: when a list of two replaces one of five, loadSettings() asks
    // for entries 0 and 1, and older keys with higher numbers do not matter.
    settings.WriteIndex(QStringLiteral("MergeCount"), int(m_mergeList.size()));
    for (qsizetype i = 0; i < m_mergeList.size(); ++i)
        settings.Write(QStringLiteral("MergePatn%1").arg(i), m_mergeList[i]);
    settings.WriteIndex(QStringLiteral("Line"), m_line->currentIndex());
    settings.WriteIndex(QStringLiteral("Channels"), m_column->currentIndex());
    settings.WriteIndex(QStringLiteral("Mode"), m_mode->currentIndex());
    settings.Save();
}

void CDlgMergeDatabase::OnRawChosen(int entry)
{
    // Enter on a typed name can add it as a new item and report its index here. With two open
    // databases that is index 2, past m_openPaths, so the text and the folder stay.
    if (entry < 0 || entry >= m_openPaths.size())
        return;
    const QString& path = m_openPaths[entry];
    SetRawFolder(MergeDbFolder(path));
    m_raw->setEditText(MergeDbFileName(path));
}

void CDlgMergeDatabase::OnMergeChosen(int entry)
{
    // Entry 1 is m_openPaths[0] and replaces the whole list by that one path. Entry 0, the list
    // selection, keeps the merge list as it is.
    if (entry >= 1 && entry - 1 < m_openPaths.size())
        m_mergeList = QStringList{m_openPaths[entry - 1]};
}

void CDlgMergeDatabase::OnBrowse()
{
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(Lang("Specify Database", "指定数据库"),
                                                             m_rawDir + m_raw->currentText(),
                                                             QStringLiteral("Database (*.zdb)"), this);
    if (chosen.isEmpty())
        return;
    SetRawFolder(MergeDbFolder(chosen));
    m_raw->setEditText(MergeDbFileName(chosen));
}

void CDlgMergeDatabase::OnList()
{
    CDlgMergeDatabase_List dlg(m_openPaths, m_mergeList, this);
    if (zr::ZrModalDialog::Run(dlg) != QDialog::Accepted || dlg.Chosen().isEmpty())
        return;
    m_mergeList = dlg.Chosen();
    m_merge->setCurrentIndex(0);
    if (m_mergeList.size() == 1) {
        // A single choice shows its own name when that database is open, otherwise entry 0 stays.
        // The match is by file name alone but affects just the display: m_mergeList keeps the full
        // path.
        const int entry = m_merge->findText(MergeDbFileName(m_mergeList.front()),
                                            Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (entry >= 0)
            m_merge->setCurrentIndex(entry);
    }
}

QString CDlgMergeDatabase::RawPath() const
{
    QString name = m_raw->currentText().trimmed();
    // The test ignores case: "survey" becomes "survey.zdb", "Survey.ZDB" stays, and "survey.db"
    // becomes "survey.db.zdb".
    if (!name.right(4).endsWith(QStringLiteral(".zdb"), Qt::CaseInsensitive))
        name += QStringLiteral(".zdb");
    // Without a folder the name is taken relative to the current working directory.
    return m_rawDir.isEmpty() ? QFileInfo(name).absoluteFilePath() : m_rawDir + name;
}

void CDlgMergeDatabase::accept()
{
    // Sends accept through the checks. OnOK() must therefore end with done(): calling accept()
    // there would come back here without end.
    OnOK();
}

bool CDlgMergeDatabase::OnOK()
{
    if (!m_db)
        return false;
    // A refused OK leaves the dialog open and this can run again, so the check set is started
    // afresh each time.
    ClearCheckSet();
    for (QComboBox* box : {m_raw, m_merge, m_line, m_column, m_mode})
        AddCheckComboBox(box, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const QString rawPath = RawPath();
    if (!QFileInfo(rawPath).isFile()) {
        zrtool::ToolMessage(Lang("The specified raw database does not exist!", "指定的原始数据库不存在！"), this);
        return false;
    }
    if (m_mergeList.isEmpty()) {
        zrtool::ToolMessage(Lang("Please specify at least one database to be merged!", "请至少指定一个待合并的数据库！"),
                            this);
        return false;
    }
    for (const QString& path : m_mergeList) {
        // Any spelling of the raw file (letter case, a link, "..") is the
        // raw database itself.
        if (path.compare(rawPath, Qt::CaseInsensitive) == 0 || zrtool::IsSameFile(path, rawPath)) {
            zrtool::ToolMessage(Lang("The specified databases cannot be merged!", "指定的数据库无法合并！"), this);
            return false;
        }
    }
    zrmergedb::MergeRequest request;
    request.rawPath = rawPath;
    request.mergePaths = m_mergeList;
    request.lineChoice = unsigned(m_line->currentIndex());
    request.columnChoice = unsigned(m_column->currentIndex());
    request.mode = m_mode->currentIndex();

    // The dialog is out of sight during the run, which is why the run gets parentWidget() as its
    // parent and not this dialog.
    hide();
    CChildFrame* rawWindow = nullptr;
    zrmergedb::RunDatabaseMerge(m_frame, *m_db, m_busyKey, request, m_progress, parentWidget(), &rawWindow);
    if (rawWindow) {
        if (m_frame)
            m_frame->ActivateChildFrame(rawWindow);
        // The view this dialog was opened over is refreshed below in any case; the test avoids
        // doing it twice when the raw database is shown there.
        if (rawWindow->GridView() != m_view)
            zrtool::RefreshAfterTool(rawWindow->GridView(), rawWindow->GetDataBase());
    }
    zrtool::RefreshAfterTool(m_view, m_db);
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
