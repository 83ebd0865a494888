/*
 * Collects a file name and a folder for a new database, checks them and joins them into one full
 * path. The constructor fills the fields from the current project: its folder, and the name last
 * accepted there, read back from the settings. OnBrowse overwrites both from a save-file question,
 * while OnOK does the checks, sets the results and stores the name for next time. The folder lives
 * in m_folder, with its label following through SetFolder; the name lives in the edit box alone
 * until OnOK accepts it.
 */
#include "database/frame/CDlgDataBaseNew.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QCryptographicHash>
#include <QPushButton>
#include <QSettings>

#include "app/ZrAppPaths.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

QString NewDbMsg(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace

CDlgDataBaseNew::CDlgDataBaseNew(QWidget* parent) : CZoralDialogEx(parent)
{
    setObjectName(QStringLiteral("CDlgDataBaseNew"));
    setWindowTitle(NewDbMsg("New Database", "新建数据库"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseFolder\\NewDatabase.htm"));

    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(NewDbMsg("Database Name", "数据库名称"), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("DatabaseName"));
    m_nameEdit->setToolTip(NewDbMsg("File name of the new database; \".zdb\" is added when missing",
                               "新数据库的文件名；缺少时自动添加“.zdb”"));
    label->setBuddy(m_nameEdit);
    SetControlId(m_nameEdit, 1100);
    auto* browse = new QPushButton(NewDbMsg("Browse", "浏览"), this);
    browse->setObjectName(QStringLiteral("Browse"));
    browse->setToolTip(NewDbMsg("Choose the folder and name of the new database", "选择新数据库的文件夹和名称"));
    SetControlId(browse, 1511);
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("Folder"));
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                         this);
    buttons->button(QDialogButtonBox::Ok)->setText(NewDbMsg("OK", "确定"));
    buttons->button(QDialogButtonBox::Ok)->setToolTip(NewDbMsg("Create the database", "创建数据库"));
    buttons->button(QDialogButtonBox::Cancel)->setText(NewDbMsg("Cancel", "取消"));
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(NewDbMsg("Close without creating", "不创建并关闭"));
    buttons->button(QDialogButtonBox::Help)->setText(NewDbMsg("Help", "帮助"));
    buttons->button(QDialogButtonBox::Help)->setToolTip(NewDbMsg("Open the help topic", "打开帮助主题"));

    grid->addWidget(label, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(m_folderLabel, 1, 0, 1, 3);
    grid->addWidget(buttons, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    m_nameEdit->setMinimumWidth(m_nameEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);

    connect(browse, &QPushButton::clicked, this, &CDlgDataBaseNew::OnBrowse);
    // OK goes to OnOK and not straight to accept, so the button closes the dialog only after the
    // checks pass.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgDataBaseNew::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CZoralDialogEx::ShowHelp);

    // SetFolder writes to m_folderLabel, so it can run only once the label exists. The remembered
    // name is looked up by folder plus project name, joined exactly as OnOK joins them when
    // storing; a different joining would give another key and find nothing.
    SetFolder(ProcessTools::m_strProjectDir);
    m_nameEdit->setText(RememberedName(ProcessTools::m_strProjectDir + ProcessTools::m_strProjectName));
}

namespace {
// One settings key per project file.
QString RememberKey(const QString& projectPath)
{
    // A slash in a QSettings key opens a subgroup, so a raw path would scatter over nested groups.
    // The SHA-1 hex text is 40 characters from 0-9 and a-f. It depends on the exact spelling of
    // the path: a change of case gives another key.
    const QByteArray hash = QCryptographicHash::hash(projectPath.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("DataBaseNew/") + QString::fromLatin1(hash);
}
} // namespace

QString CDlgDataBaseNew::RememberedName(const QString& projectPath)
{
    if (projectPath.isEmpty())
        return QString();
    auto settings = zr::ZrAppPaths::OpenSettings();
    return settings->value(RememberKey(projectPath)).toString();
}

void CDlgDataBaseNew::RememberName(const QString& projectPath, const QString& name)
{
    if (projectPath.isEmpty())
        return;
    auto settings = zr::ZrAppPaths::OpenSettings();
    settings->setValue(RememberKey(projectPath), name);
    settings->sync();
}

void CDlgDataBaseNew::SetFolder(const QString& folder)
{
    // The trailing slash lets OnOK and OnBrowse append the name directly. An empty folder must
    // stay empty, since OnOK takes that as no folder chosen and refuses to go on.
    m_folder = folder.isEmpty() ? QString() : zr::WithTrailingSlash(folder);
    m_folderLabel->setText(NewDbMsg("Folder: %1", "文件夹：%1").arg(m_folder.isEmpty() ? QStringLiteral("-") : m_folder));
}

void CDlgDataBaseNew::SetName(const QString& name)
{
    m_nameEdit->setText(name);
}

QString CDlgDataBaseNew::WithExtension(const QString& name)
{
    if (name.endsWith(QLatin1String(".zdb"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".zdb");
}

bool CDlgDataBaseNew::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_nameEdit, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // Trimming comes before the extension: " wells " becomes "wells.zdb". Text of blanks alone
    // would become ".zdb", which the test below refuses along with a typed ".zdb".
    const QString name = WithExtension(m_nameEdit->text().trimmed());
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    bool bad = name == QLatin1String(".zdb");
    for (const QChar c : name)
        bad = bad || kForbidden.contains(c) || c.category() == QChar::Other_Control;
    if (bad) {
        zr::ZrMessageBox::Show(NewDbMsg("File name cannot contains any of the following characters:\\ / : * ? < > |",
                                   "文件名不能包含下列任何字符：\\ / : * ? < > |"),
                               QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
        m_nameEdit->setFocus();
        return false;
    }
    if (m_folder.isEmpty()) {
        zr::ZrMessageBox::Show(NewDbMsg("Please choose the folder of the new database with \"Browse\".",
                                   "请用“浏览”选择新数据库所在的文件夹。"),
                               QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // Set only after the checks have passed, so a refused OK leaves Name() and Path() as they
    // were. With folder "D:/data/" and name "wells.zdb" the path is "D:/data/wells.zdb".
    m_name = name;
    m_path = m_folder + name;
    RememberName(ProcessTools::m_strProjectDir + ProcessTools::m_strProjectName, name);
    accept();
    return true;
}

void CDlgDataBaseNew::OnBrowse()
{
    const QString start = m_folder + WithExtension(m_nameEdit->text().trimmed());
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(NewDbMsg("New Database", "新建数据库"), start,
                                                             QStringLiteral("Database (*.zdb)"), this);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    SetFolder(info.absolutePath());
    // An extension the user left out is not added here; OnOK adds it.
    m_nameEdit->setText(info.fileName());
}
