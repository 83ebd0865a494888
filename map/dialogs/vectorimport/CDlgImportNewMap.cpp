/*
 * Asks for the file name, folder and scale of a new map and keeps them for the caller to read once
 * the dialog ends. SetSettingsFile has to come before OnInitDialog, which loads the remembered
 * name and folder from that file. OnBrowse replaces both folder and name, while OnOK checks the
 * typed text, asks about an existing file, remembers the inputs and accepts. Back and Cancel both
 * end in reject(), so the caller must read the outcome to tell them apart.
 */
#include "map/dialogs/vectorimport/CDlgImportNewMap.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/newmap/NewMapLayout.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::vectorimport {

using mapdlg::Tr;

namespace {

// The same two keys are read in OnInitDialog and written in OnOK; changing either text makes the
// dialog forget what was stored before.
const QString kImportNewMapName = QStringLiteral("FileName");
const QString kImportNewMapFolder = QStringLiteral("FilePath");

QString ImportNewMapCaption()
{
    return Tr("New Map", "新建地图");
}

// The icon is taken from the parent's style, so the parent must not be null.
QPushButton* ImportNewMapButton(QWidget* parent, const QString& text, const QString& tip, QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

} // namespace

CDlgImportNewMap::CDlgImportNewMap(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Set Map Name and Scale Bar", "设置地图名称和比例尺"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ImportFolder\\SetNameAndScale.htm"));

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setToolTip(Tr("The new map's file name; \".map\" is added when missing",
                              "新地图的文件名；缺少时自动添加“.map”"));
    SetControlId(m_nameEdit, 1110);
    m_browse = ImportNewMapButton(this, Tr("Browse", "浏览"), Tr("Choose the new map's folder and name",
                                                                "选择新地图的文件夹和名称"),
                                  QStyle::SP_DirOpenIcon);
    SetControlId(m_browse, 1949);
    m_scaleEdit = new QLineEdit(this);
    m_scaleEdit->setToolTip(Tr("The scale denominator; empty: the scale at which the data fill the page",
                               "比例尺分母；为空时按数据充满图纸计算"));
    SetControlId(m_scaleEdit, 1710);
    auto* nameLabel = new QLabel(Tr("Map Name", "地图名称"), this);
    nameLabel->setBuddy(m_nameEdit);
    auto* scaleLabel = new QLabel(Tr("Scale Bar", "比例尺"), this);
    scaleLabel->setBuddy(m_scaleEdit);

    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(scaleLabel, 1, 0);
    grid->addWidget(m_scaleEdit, 1, 1);
    grid->setColumnStretch(1, 1);

    m_back = ImportNewMapButton(this, Tr("Back", "上一步"), Tr("Return to the choice of files", "返回文件选择"),
                                QStyle::SP_ArrowBack);
    SetControlId(m_back, 1691);
    QPushButton* ok = ImportNewMapButton(this, Tr("OK", "确定"), Tr("Make the new map and import the data",
                                                                   "新建地图并导入数据"),
                                         QStyle::SP_DialogOkButton);
    ok->setDefault(true);
    SetControlId(ok, 1);
    QPushButton* cancel = ImportNewMapButton(this, Tr("Cancel", "取消"), Tr("Close without importing", "不导入直接关闭"),
                                             QStyle::SP_DialogCancelButton);
    SetControlId(cancel, 2);
    // "Back" before "OK", as a wizard's steps read.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_back, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    // Cancel goes straight to reject() and sets no outcome; it relies on the reset in
    // OnInitDialog.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

CDlgImportNewMap::~CDlgImportNewMap() = default;

void CDlgImportNewMap::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settingsIni = iniPath;
    m_projectFolder = projectFolder;
}

void CDlgImportNewMap::OnInitDialog()
{
    // Without this reset, a dialog shown again and then cancelled would still report the outcome
    // of its previous round.
    m_outcome = Outcome::Cancelled;
    const mapdlg::MapDialogSettings settings(m_settingsIni, QLatin1String(kSettingsSection), m_projectFolder);
    m_name = settings.Text(kImportNewMapName);
    const QString folder = settings.Folder(kImportNewMapFolder);
    // A remembered folder wins over the project folder. With neither, the folder stays empty and
    // MapPath() gives the bare name. Otherwise it must end with a separator, because MapPath()
    // joins folder and name without adding one.
    const QString start = folder.isEmpty() ? m_projectFolder : folder;
    m_folder = start.isEmpty() ? QString() : WithTrailingSlash(start);
    m_scaleText.clear();
    m_nameEdit->setText(m_name);
    m_scaleEdit->clear();
}

void CDlgImportNewMap::OnBrowse()
{
    // The picker starts from the text now in the box, not from m_name, so a name typed but not yet
    // confirmed is the one proposed.
    const QString chosen = ZrFilePicker::GetSaveFileName(Tr("New Map file", "新地图文件"), m_folder + m_nameEdit->text().trimmed(),
                                                         QStringLiteral("Zoral (*.map)"), this);
    if (chosen.isEmpty())
        return;
    const QString path = NormalizeSeparators(chosen);
    m_folder = FolderOf(path);
    m_name = FileNameOf(path);
    m_nameEdit->setText(m_name);
}

void CDlgImportNewMap::OnBack()
{
    // Set before reject(), which notifies listeners at once; set later, they would see a plain
    // cancel.
    m_outcome = Outcome::Back;
    reject();
}

bool CDlgImportNewMap::OnOK()
{
    // The set is built anew on each press, because whether the scale belongs in it depends on what
    // its box holds now.
    ClearCheckSet();
    AddCheckEditBox(m_nameEdit, kTextNotEmpty, true, Tr("Map Name", "地图名称"));
    // An empty scale is a valid answer and skips the number check. A box holding only blanks is
    // not empty here, so it is checked too.
    if (!m_scaleEdit->text().isEmpty())
        AddCheckEditBox(m_scaleEdit, kReal, true, Tr("Scale Bar", "比例尺"));
    if (!CheckControlSet())
        return false;

    QString name;
    // Only Ok leaves this switch. The other results warn and keep the dialog open, with m_name
    // still unchanged.
    switch (newmap::CheckNewMapName(m_nameEdit->text(), name)) {
    case newmap::MapNameCheck::Empty:
        ZrMessageBox::Warning(Tr("Please output the name of the map!", "请输入地图名称！"), QStringLiteral("Tip!"), this);
        return false;
    case newmap::MapNameCheck::Forbidden:
        ZrMessageBox::Warning(ForbiddenFileNameText(), QStringLiteral("Tip!"), this);
        return false;
    case newmap::MapNameCheck::Ok:
        break;
    }
    m_name = name;
    // The checked form of the name is shown before the overwrite question, so the box and the
    // question speak of the same file.
    m_nameEdit->setText(m_name);
    // Proposed means m_name now holds another name. It is only put in the box, and the user must
    // press OK again, which sends it through all the checks from the start.
    switch (newmap::ConfirmNewMapFile(m_name, m_folder, m_maps, ImportNewMapCaption(), this)) {
    case newmap::MapFileDecision::Proposed:
        m_nameEdit->setText(m_name);
        return false;
    case newmap::MapFileDecision::Kept:
        return false;
    case newmap::MapFileDecision::Take:
        break;
    }
    m_scaleText = m_scaleEdit->text().trimmed();
    mapdlg::MapDialogSettings settings(m_settingsIni, QLatin1String(kSettingsSection), m_projectFolder);
    // Reached only after every check has passed. If the settings cannot be opened, the dialog
    // still ends accepted and simply remembers nothing. The scale is not stored, which is why each
    // opening starts without one.
    if (settings.IsOpen()) {
        settings.SetText(kImportNewMapName, m_name);
        settings.SetFolder(kImportNewMapFolder, m_folder);
        settings.Write();
    }
    // The outcome and the fields are complete before accept(), since its signals can make a
    // listener read them immediately.
    m_outcome = Outcome::Accepted;
    accept();
    return true;
}

} // namespace zr::vectorimport
