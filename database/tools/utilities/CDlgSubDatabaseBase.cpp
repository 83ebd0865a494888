/*
 * Holds what the sub-database dialogs share: the rows for name and mask, the checks on the target
 * and the writing itself. A derived dialog adds its rows in its constructor, then on OK calls
 * PrepareTarget and passes the file it returns to WriteTarget. The data is written on a worker to
 * a temporary file while the dialog is hidden, and takes the target's place only when complete.
 * m_folder and m_fileName describe the target, and m_openAfter holds its path after a success.
 */
#include "database/tools/utilities/CDlgSubDatabaseBase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"
#include "database/tools/frame/ZrToolButtons.h"

using zr::Lang;

namespace {

QString SubDbCaption()
{
    return Lang("Subset Database", "子数据库");
}

} // namespace

bool WriteSubDatabase(ZrDataBase& db, const QString& path, const std::vector<int>& lines,
                      const std::vector<int>& channels, int maskChannel, int nullMode)
{
    const bool ok = db.SaveSubFile(path, lines, channels, maskChannel, nullMode);
    // Progress is set to its end after a failure too, so it does not stay at a middle value.
    db.SetProgress(100);
    // A cancel counts as not written even when SaveSubFile reported success.
    return ok && db.ProgressCancel() == 0;
}

CDlgSubDatabaseBase::CDlgSubDatabaseBase(ZrDataBase* db, const QString& caption, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(caption);
    // Created without a parent; adding it to the box below hands over its ownership. Rows go into
    // this grid, the buttons into the box.
    m_grid = new QGridLayout;
    m_grid->setColumnStretch(1, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(m_grid);
    // The project folder; without a project, the database's own.
    SetFolder(!ProcessTools::m_strProjectDir.isEmpty() ? ProcessTools::m_strProjectDir
                                                        : (m_db ? m_db->GetDbDir() : QString()));
}

void CDlgSubDatabaseBase::SetFolder(const QString& folder)
{
    m_folder = folder.isEmpty() ? QString() : zr::WithTrailingSlash(folder);
    // The constructor sets the folder before any row exists, so the edit may still be null here.
    if (m_nameEdit)
        m_nameEdit->setToolTip(Lang("File name of the sub-database, in %1; \".zdb\" is added when missing",
                                    "子数据库文件名，位于%1；缺少时自动添加“.zdb”")
                                   .arg(m_folder.isEmpty() ? QStringLiteral("-") : m_folder));
}

// PrepareTarget and OnBrowse use m_nameEdit without a null check, so a derived dialog must call
// this before either can run.
void CDlgSubDatabaseBase::AddNameRow()
{
    const int row = NextRow();
    auto* label = new QLabel(Lang("Sub-database", "子数据库"), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("SubDatabase"));
    m_nameEdit->setMinimumWidth(m_nameEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30);
    label->setBuddy(m_nameEdit);
    SetControlId(m_nameEdit, 1521);
    // Sets the tooltip, which the constructor's call could not do because there was no edit yet.
    SetFolder(m_folder);
    auto* browse = new QPushButton(Lang("Browse", "浏览"), this);
    browse->setObjectName(QStringLiteral("Browse"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(Lang("Choose the folder and name of the sub-database", "选择子数据库的文件夹和名称"));
    SetControlId(browse, 1511);
    connect(browse, &QPushButton::clicked, this, &CDlgSubDatabaseBase::OnBrowse);
    m_grid->addWidget(label, row, 0);
    m_grid->addWidget(m_nameEdit, row, 1);
    m_grid->addWidget(browse, row, 2);
}

// Optional row: m_maskCombo is created only here, so a dialog that reads it must have called this
// first.
void CDlgSubDatabaseBase::AddMaskRow()
{
    const int row = NextRow();
    auto* label = new QLabel(Lang("Reference Mask Column", "参考掩码列"), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_maskCombo = new QComboBox(this);
    m_maskCombo->setObjectName(QStringLiteral("MaskColumn"));
    m_maskCombo->setMinimumContentsLength(20);
    m_maskCombo->setToolTip(Lang("Points where this column is null count as null points",
                                 "该列为空值的点视为空值点"));
    label->setBuddy(m_maskCombo);
    SetControlId(m_maskCombo, 1427);
    m_grid->addWidget(label, row, 0);
    m_grid->addWidget(m_maskCombo, row, 1);
}

void CDlgSubDatabaseBase::FinishLayout()
{
    auto* buttons = zrtool::MakeToolButtons(this, Lang("Write the sub-database and open it", "写入子数据库并打开"), zrtool::kToolOkCancelHelp,
                                            Lang("Close without writing", "不写入并关闭"));
    // The cast relies on the constructor having installed a QVBoxLayout as the dialog's layout.
    // The buttons land below the grid with the rows.
    static_cast<QVBoxLayout*>(layout())->addWidget(buttons);
}

void CDlgSubDatabaseBase::OnBrowse()
{
    const QString start = m_folder + zrtool::WithDatabaseExtension(m_nameEdit->text().trimmed());
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(SubDbCaption(), start, QStringLiteral("Database (*.zdb)"),
                                                             this);
    if (chosen.isEmpty())
        return;
    // Splits the chosen path so that the folder and the name can still be changed apart; SetFolder
    // also renews the tooltip. The name is checked later, in PrepareTarget.
    const QFileInfo info(chosen);
    SetFolder(info.absolutePath());
    m_nameEdit->setText(info.fileName());
}

// Returns the target file, owned by the caller, or null when a check or the user stopped it; the
// dialog is not closed here in either case.
std::unique_ptr<zrtool::ZrNewDatabaseFile> CDlgSubDatabaseBase::PrepareTarget()
{
    if (!m_db)
        return nullptr;
    const QString name = zrtool::WithDatabaseExtension(m_nameEdit->text().trimmed());
    if (!zrtool::IsFitDatabaseFileName(name)) {
        zrtool::ToolMessage(zrtool::ForbiddenFileNameText(), this);
        return nullptr;
    }
    if (m_folder.isEmpty()) {
        zrtool::ToolMessage(Lang("Please choose the folder of the sub-database with \"Browse\".",
                                 "请用“浏览”选择子数据库所在的文件夹。"),
                            this);
        return nullptr;
    }
    auto file = std::make_unique<zrtool::ZrNewDatabaseFile>(m_frame, m_folder + name);
    // Tested before the replace question, so the user is not asked to confirm a target that would
    // then be refused.
    if (file->IsOccupiedBy(*m_db)) {
        zrtool::ToolMessage(zrtool::ZrNewDatabaseFile::OccupiedText(), this);
        return nullptr;
    }
    if (!file->ConfirmReplace(name + Lang("already exists, whether to replace?", "已存在，是否替换？"), SubDbCaption(),
                              this))
        return nullptr;
    // Set only once the target is accepted, so a refused name never replaces the last accepted
    // one.
    m_fileName = name;
    return file;
}

CDlgSubDatabaseBase::WriteEnd CDlgSubDatabaseBase::WriteTarget(zrtool::ZrNewDatabaseFile& file,
                                                                const std::vector<int>& lines,
                                                                const std::vector<int>& channels, int maskChannel,
                                                                int nullMode)
{
    // Cleared first, so that a cancel or failure after an earlier success leaves no path to open.
    m_openAfter.clear();
    const QString temp = file.TempPath();
    bool written = false;
    QString error;
    zrtool::ZrWorkerOptions options;
    // This dialog is hidden during the run, so its parent serves as the window for the worker's
    // options.
    options.parent = parentWidget();
    options.busyKey = m_busyKey;
    options.onPoll = m_poll;
    // The database is only read.
    options.changesDatabase = false;
    options.progressInPercent = true;
    hide();
    // The lambda holds references to locals, and `written` and `error` are read right after the
    // call. Both need RunOnWorker to return only when the work is over.
    const auto result = zrtool::RunOnWorker(
        *m_db,
        [&](ZrDataBase& db) {
            written = WriteSubDatabase(db, temp, lines, channels, maskChannel, nullMode);
            if (!written)
                error = db.GetLastError();
        },
        options);
    // Must come before the test of `written`: WriteSubDatabase also returns false after a cancel,
    // and the user would get an error message for their own choice.
    if (result == zrtool::ZrWorkerResult::Cancelled) {
        file.Discard();
        return WriteEnd::Cancelled;
    }
    if (!written) {
        file.Discard();
        // The database's own error text is preferred; the general sentence stands in when it gave
        // none.
        zr::ZrMessageBox::Show(error.isEmpty() ? Lang("The sub-database could not be written.", "无法写入子数据库。")
                                               : error,
                               SubDbCaption(), QMessageBox::Ok, QMessageBox::Critical, this);
        // The dialog is still hidden at this point; showing it again is left to the caller.
        return WriteEnd::Failed;
    }
    if (!file.Commit(SubDbCaption(), this))
        return WriteEnd::Failed;
    // Set only after Commit has succeeded, so a path here means the finished file is at its
    // target.
    m_openAfter = file.Target();
    return WriteEnd::Written;
}
