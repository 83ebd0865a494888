/*
 * Lets the user settle the name and folder of a new database and hands both back through Name()
 * and Path(). The constructor proposes the name last recorded in the project file, in the
 * project's folder; typing, a first click or "Browse" ends the proposal. OnOK completes and checks
 * the name, then joins it to the folder and appends a new record for the next run. m_folder is
 * kept either empty or ending with a slash, so joining is plain concatenation.
 */
#include "database/tools/utilities/CDlgDataBaseNew.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "app/project/ZrProjectRecords.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

CDlgDataBaseNew::CDlgDataBaseNew(QWidget* parent) : CZoralDialogEx(parent)
{
    setObjectName(QStringLiteral("CDlgDataBaseNew"));
    setWindowTitle(Lang("New Database", "新建数据库"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\NewDatabase.htm"));

    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(Lang("Database Name", "数据库名称"), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("DatabaseName"));
    m_nameEdit->setToolTip(Lang("File name of the new database; \".zdb\" is added when missing",
                                "新数据库的文件名；缺少时自动添加“.zdb”"));
    label->setBuddy(m_nameEdit);
    SetControlId(m_nameEdit, 1100);
    auto* browse = new QPushButton(Lang("Browse", "浏览"), this);
    browse->setObjectName(QStringLiteral("Browse"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(Lang("Choose the folder and name of the new database", "选择新数据库的文件夹和名称"));
    SetControlId(browse, 1511);
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("Folder"));
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folderLabel->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                         this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(Lang("OK", "确定"));
    ok->setToolTip(Lang("Create the database", "创建数据库"));
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(Lang("Cancel", "取消"));
    cancel->setToolTip(Lang("Close without creating", "不创建并关闭"));
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    help->setText(Lang("Help", "帮助"));
    help->setToolTip(Lang("Open the help topic", "打开帮助主题"));
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    grid->addWidget(label, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(m_folderLabel, 1, 0, 1, 3);
    grid->addWidget(buttons, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    m_nameEdit->setMinimumWidth(m_nameEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);

    connect(browse, &QPushButton::clicked, this, &CDlgDataBaseNew::OnBrowse);
    // OK leads to OnOK and not straight to accept(), so the dialog cannot close by this button
    // before the checks have passed.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgDataBaseNew::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CZoralDialogEx::ShowHelp);

    SetFolder(ProcessTools::m_strProjectDir);
    m_nameEdit->installEventFilter(this);
    // textEdited is sent for the user's edits but not for setText(), so SetName below does not end
    // its own proposal.
    connect(m_nameEdit, &QLineEdit::textEdited, this, [this] { m_proposalUntouched = false; });
    SetName(ReadCreateRecord(ProjectFilePath()));
    m_nameEdit->setFocus();
}

// Both the folder and the name must be known; with either one empty the result is empty, which
// callers take as "no project".
QString CDlgDataBaseNew::ProjectFilePath()
{
    if (ProcessTools::m_strProjectDir.isEmpty() || ProcessTools::m_strProjectName.isEmpty())
        return QString();
    return zr::WithTrailingSlash(ProcessTools::m_strProjectDir) + ProcessTools::m_strProjectName;
}

// Gives an empty string when no record is found, and SetName then shows an empty field with no
// proposal.
QString CDlgDataBaseNew::ReadCreateRecord(const QString& projectFile)
{
    QStringList lines;
    if (!zr::project::ReadLastProjectRecord(projectFile, QStringLiteral("DataBaseCreate"), lines))
        return QString();
    return zr::project::ProjectRecordValue(lines, QStringLiteral("NewFileName"));
}

bool CDlgDataBaseNew::AppendCreateRecord(const QString& projectFile, const QString& name)
{
    // A name never holds a line break here (the name check refuses control
    // characters), so the record stays three lines.
    return zr::project::AppendProjectRecord(projectFile, QStringLiteral("DataBaseCreate"),
                                            {{QStringLiteral("DataBaseNew.NewFileName"), name}});
}

void CDlgDataBaseNew::SetFolder(const QString& folder)
{
    // An empty folder stays empty instead of becoming "/", because OnOK tests for emptiness to ask
    // for a folder. The label shows "-" in that case.
    m_folder = folder.isEmpty() ? QString() : zr::WithTrailingSlash(folder);
    m_folderLabel->setText(Lang("Folder: %1", "文件夹：%1").arg(m_folder.isEmpty() ? QStringLiteral("-") : m_folder));
}

void CDlgDataBaseNew::SetName(const QString& name)
{
    m_nameEdit->setText(name);
    // An empty name is no proposal, so the first click into an empty field is left to the line
    // edit.
    m_proposalUntouched = !name.isEmpty();
    selectProposal();
}

void CDlgDataBaseNew::selectProposal()
{
    const QString text = m_nameEdit->text();
    const qsizetype ext = QStringLiteral(".zdb").size();
    // "survey.zdb" has 10 characters and the extension 4, so the first 6 are selected and typing
    // keeps ".zdb". The name must be longer than the extension: a bare ".zdb" is selected whole.
    // Upper-case endings count too.
    const bool hasExt = text.size() > ext && text.endsWith(QLatin1String(".zdb"), Qt::CaseInsensitive);
    m_nameEdit->setSelection(0, int(hasExt ? text.size() - ext : text.size()));
}

bool CDlgDataBaseNew::eventFilter(QObject* watched, QEvent* event)
{
    // The first click into the proposal would put the caret somewhere in
    // it, and what is typed then lands next to the old name: that click
    // selects the name's base instead. Later clicks place the caret.
    if (watched == m_nameEdit && event->type() == QEvent::MouseButtonRelease && m_proposalUntouched) {
        // The line edit handles the release first, since its own mouse handling could otherwise
        // disturb a selection made before it. Returning true below then keeps the event from being
        // delivered a second time.
        m_nameEdit->event(event);
        m_proposalUntouched = false;
        // A selection the user made with this first click, for example by dragging, is kept.
        if (!m_nameEdit->hasSelectedText())
            selectProposal();
        return true;
    }
    return CZoralDialogEx::eventFilter(watched, event);
}

// Uses the rule the sub-database dialogs use as well, so a name is completed in the same way in
// all of them.
QString CDlgDataBaseNew::WithExtension(const QString& name)
{
    return zrtool::WithDatabaseExtension(name);
}

bool CDlgDataBaseNew::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_nameEdit, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // Blanks around the typed name would end up inside the file name.
    const QString name = WithExtension(m_nameEdit->text().trimmed());
    // The check sees the completed name, so it judges exactly what becomes the file name.
    if (!zrtool::IsFitDatabaseFileName(name)) {
        zr::ZrMessageBox::Show(zrtool::ForbiddenFileNameText(), QStringLiteral("Tip!"), QMessageBox::Ok,
                               QMessageBox::Warning, this);
        m_nameEdit->setFocus();
        return false;
    }
    if (m_folder.isEmpty()) {
        // No project: there is no folder to put the name in.
        zr::ZrMessageBox::Show(Lang("Please choose the folder of the new database with \"Browse\".",
                                    "请用“浏览”选择新数据库所在的文件夹。"),
                               QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // The results are set only after every check has passed; in a dialog that was cancelled
    // without an accepted OK, Name() and Path() stay empty.
    m_name = name;
    m_path = m_folder + name;
    // Only the name is recorded, not the folder. The outcome is not looked at: a project file that
    // cannot be written costs the next proposal, not this database.
    AppendCreateRecord(ProjectFilePath(), name);
    accept();
    return true;
}

void CDlgDataBaseNew::OnBrowse()
{
    // The question starts at the name typed so far, completed with ".zdb". With no folder yet it
    // starts from the bare name.
    const QString start = m_folder + WithExtension(m_nameEdit->text().trimmed());
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(Lang("New Database", "新建数据库"), start,
                                                             QStringLiteral("Database (*.zdb)"), this);
    if (chosen.isEmpty())
        return;
    // The chosen path is split again: "/data/a/new.zdb" gives the folder "/data/a/" and the name
    // "new.zdb". Nothing is checked here; OnOK does that for typed and browsed names alike.
    const QFileInfo info(chosen);
    SetFolder(info.absolutePath());
    m_nameEdit->setText(info.fileName());
    // setText() sends no textEdited, so the flag is cleared by hand; otherwise the next click
    // would select the name just chosen.
    m_proposalUntouched = false;
}
