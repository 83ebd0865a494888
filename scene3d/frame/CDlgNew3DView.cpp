/*
 * Asks for the name and folder of a new 3-D map and works out the full path, without creating the
 * map itself. The folder is kept with a trailing slash and apart from the name in the box; Browse
 * may change both, and OnOK joins them into the path. OnInitDialog proposes the name found in the
 * last record of the project file, and OnOK appends a new record once the name and folder have
 * passed their checks. With no project file there is no proposal and no record, but the dialog
 * works the same.
 */
#include "scene3d/frame/CDlgNew3DView.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "app/project/ZrProjectRecords.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::scene3d {

namespace {

const QString kNew3DRecordTag = QStringLiteral("3DViewNew");

QString NewViewMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace

// The trailing slash lets OnOK and OnBrowse join folder and name by plain concatenation. An empty
// folder stays empty rather than becoming a lone slash, because OnOK takes emptiness as the sign
// that no folder is known.
CDlgNew3DView::CDlgNew3DView(const QString& projectFolder, const QString& projectFile, QWidget* parent)
    : CZoralDialogEx(parent), m_folder(projectFolder.isEmpty() ? QString() : WithTrailingSlash(projectFolder)),
      m_projectFile(projectFile)
{
    setObjectName(QStringLiteral("CDlgNew3DView"));
    setWindowTitle(NewViewMsg("New 3D Map", "新建三维地图"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\New3DMap.htm"));

    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(NewViewMsg("View Name", "视图名称"), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("ViewName"));
    m_nameEdit->setToolTip(NewViewMsg("File name of the new 3D map; \".zr3d\" is added when missing",
                                      "新三维地图的文件名；缺少时自动添加“.zr3d”"));
    label->setBuddy(m_nameEdit);
    SetControlId(m_nameEdit, 1970);
    auto* browse = new QPushButton(NewViewMsg("Browse", "浏览"), this);
    browse->setObjectName(QStringLiteral("Browse"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(NewViewMsg("Choose the folder and name of the new 3D map", "选择新三维地图的文件夹和名称"));
    SetControlId(browse, 1511);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                         this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(NewViewMsg("OK", "确定"));
    ok->setToolTip(NewViewMsg("Create the 3D map", "创建三维地图"));
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(NewViewMsg("Cancel", "取消"));
    cancel->setToolTip(NewViewMsg("Close without creating", "不创建并关闭"));
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    help->setText(NewViewMsg("Help", "帮助"));
    help->setToolTip(NewViewMsg("Open the help topic", "打开帮助主题"));
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    grid->addWidget(label, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(buttons, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // Room for 36 letters x in the current font: at 7 pixels each, 252 pixels.
    m_nameEdit->setMinimumWidth(m_nameEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);

    connect(browse, &QPushButton::clicked, this, &CDlgNew3DView::OnBrowse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgNew3DView::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CZoralDialogEx::ShowHelp);
    // Runs last because it needs the name box made above.
    OnInitDialog();
}

void CDlgNew3DView::OnInitDialog()
{
    const QString name = ReadNewRecord(m_projectFile);
    if (!name.isEmpty())
        m_nameEdit->setText(name);
    // With the proposal selected, typing replaces it at once.
    m_nameEdit->selectAll();
    m_nameEdit->setFocus();
}

// Looks at the last record because each accepted dialog appends one instead of changing an earlier
// one. No project file and no record both give an empty string.
QString CDlgNew3DView::ReadNewRecord(const QString& projectFile)
{
    QStringList lines;
    if (projectFile.isEmpty() || !project::ReadLastProjectRecord(projectFile, kNew3DRecordTag, lines))
        return QString();
    return project::ProjectRecordValue(lines, QStringLiteral("NewFileName"));
}

bool CDlgNew3DView::AppendNewRecord(const QString& projectFile, const QString& typed)
{
    if (projectFile.isEmpty())
        return false;
    return project::AppendProjectRecord(projectFile, kNew3DRecordTag,
                                        {{QStringLiteral("3DViewNew.NewFileName"), typed}});
}

QString CDlgNew3DView::WithExtension(const QString& name)
{
    // "pit" becomes "pit.zr3d"; "PIT.ZR3D" stays as it is, so no second extension is added.
    return HasExtension(name, QStringLiteral(".zr3d")) ? name : name + QStringLiteral(".zr3d");
}

bool CDlgNew3DView::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_nameEdit, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // Blanks around the typed name would end up inside the file name.
    const QString typed = m_nameEdit->text().trimmed();
    const QString name = WithExtension(typed);
    // The test is made on the name with its extension, the form that ends up on disk. On refusal
    // the typed text stays in the box to be corrected.
    if (!IsFitFileName(name, QStringLiteral(".zr3d"))) {
        ZrMessageBox::Show(ForbiddenFileNameText(), QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning,
                           this);
        m_nameEdit->setFocus();
        return false;
    }
    // Happens when the dialog was opened without a project folder and Browse has not supplied one.
    if (m_folder.isEmpty()) {
        ZrMessageBox::Show(NewViewMsg("Please choose the folder of the new 3D map with \"Browse\".",
                                      "请用“浏览”选择新三维地图所在的文件夹。"),
                           QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // The folder already ends with a slash: "C:/work/" and "pit.zr3d" give "C:/work/pit.zr3d".
    m_path = m_folder + name;
    // The name as typed, so that the next run shows it the same way.
    AppendNewRecord(m_projectFile, typed);
    // The result of the append does not hold the dialog back: a record that could not be written
    // costs only the proposal of the next run.
    accept();
    return true;
}

// Changes only the folder and the box; the path is set later by OnOK, so a picked name goes
// through the same checks as a typed one. Cancelling the picker leaves both as they were.
void CDlgNew3DView::OnBrowse()
{
    const QString start = m_folder + WithExtension(m_nameEdit->text().trimmed());
    const QString chosen = ZrFilePicker::GetSaveFileName(NewViewMsg("New 3D Map", "新建三维地图"), start,
                                                         NewViewMsg("3D Map (*.zr3d)", "三维地图 (*.zr3d)"), this);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // absolutePath gives the folder without its closing slash, which OnOK relies on, so it is put
    // back.
    m_folder = WithTrailingSlash(info.absolutePath());
    m_nameEdit->setText(info.fileName());
}

} // namespace zr::scene3d
