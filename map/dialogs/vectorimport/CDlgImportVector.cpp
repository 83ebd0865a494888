/*
 * Serves four import formats with one dialog class; a table row supplies the captions, file
 * filter, settings section and the choice between one file and several. The state is one folder
 * plus names without it, and Paths() joins them. OnInitDialog fills both from the settings and
 * OnBrowse replaces them. Both import buttons go through Finish, which checks the files, remembers
 * them, sets the choice and accepts. In the one-file form typed text reaches the state only in
 * CheckFiles, so the getters do not follow the typing before that.
 */
#include "map/dialogs/vectorimport/CDlgImportVector.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::vectorimport {

using mapdlg::Tr;

namespace {

using NameBox = VectorImportFormat::NameBox;

// Each row lists its values in the order of the struct's fields, so moving a field there shifts
// the meaning here. A new kind needs a row and a larger array size. Dialogs hold a reference to
// their row, which works because the table lives as long as the program. In a filter, ";;"
// separates two entries of the picker's type list, as in the MapInfo row.
const std::array<VectorImportFormat, 4> kVectorImportFormats{{
    {VectorImportKind::Dxf, 301, "Import DXF File", "导入DXF文件",
     "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ImportFolder\\ImportDXFFormat.htm", "IMPORTDXF",
     "Open AutoCAD File", "打开AutoCAD文件", "AutoCAD (*.dxf)", false, NameBox::Editable},
    {VectorImportKind::Shp, 302, "Import Shape File", "导入Shape文件",
     "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ImportFolder\\ImportShpFormat.htm", "IMPORTSHP",
     "Open ArcGIS Shape file", "打开ArcGIS Shape文件", "ArcGIS shape文件 (*.shp)", true, NameBox::ReadOnly},
    {VectorImportKind::MapGis, 303, "Import MapGIS File", "导入MapGIS文件",
     "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ImportFolder\\ImportMapGISFormat.htm", "IMPORTMAPGIS",
     " Open MapGIS6.7 ASCII File", " 打开MapGIS6.7明码文件", "MapGIS6.7明码文件 (*.wat *.wal *.wap)", true,
     NameBox::ReadOnly},
    {VectorImportKind::MapInfo, 304, "Import MapInfo File", "导入MapInfo文件",
     "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ImportFolder\\ImportMapInfoFormat.htm", "IMPORTMAPINFO",
     "Open MapInfo file", "打开MapInfo文件", "MapInfo (*.tab);;MapInfo (*.mif)", true, NameBox::Disabled},
}};

// One file is stored under FileName alone. A list uses numbered keys: for a.shp and b.shp,
// FileNameNum is 2, FileName0 is a.shp and FileName1 is b.shp.
const QString kKeyFileName = QStringLiteral("FileName");
const QString kKeyFileNameNum = QStringLiteral("FileNameNum");
const QString kKeyFilePath = QStringLiteral("FilePath");

QString ImportFileMissingText(const QString& name)
{
    return name + Tr("File does not exist!", "文件不存在！");
}

// Needs a parent that is not null, because the icon comes from its style.
QPushButton* ImportDialogButton(QWidget* parent, const QString& text, const QString& tip, QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

} // namespace

const VectorImportFormat& FormatOf(VectorImportKind kind)
{
    for (const VectorImportFormat& f : kVectorImportFormats)
        if (f.kind == kind)
            return f;
    // A kind without a row gets the first one, DXF, so the returned reference is valid for any
    // value.
    return kVectorImportFormats.front();
}

CDlgImportVector::CDlgImportVector(VectorImportKind kind, QWidget* parent)
    : CZoralDialogEx(parent), m_format(FormatOf(kind))
{
    setWindowTitle(Tr(m_format.captionEnglish, m_format.captionChinese));
    SetHelpPath(QString::fromUtf8(m_format.helpPath));

    auto* label = new QLabel(Tr("File Name", "文件名"), this);
    m_nameEdit = new QLineEdit(this);
    label->setBuddy(m_nameEdit);
    SetControlId(m_nameEdit, 1110);
    // Only the one-file form reads the box back, in CheckFiles. For a list the names live in
    // m_names and the box merely shows them, so typing there would change nothing and is blocked.
    switch (m_format.nameBox) {
    case NameBox::Editable:
        m_nameEdit->setToolTip(Tr("The file to import: type its name or choose it with Browse",
                                  "要导入的文件：输入文件名或用“浏览”选择"));
        break;
    case NameBox::ReadOnly:
        m_nameEdit->setReadOnly(true);
        m_nameEdit->setToolTip(Tr("The files to import; choose them with Browse", "要导入的文件；用“浏览”选择"));
        break;
    case NameBox::Disabled:
        m_nameEdit->setReadOnly(true);
        m_nameEdit->setEnabled(false);
        m_nameEdit->setToolTip(Tr("The files to import; choose them with Browse", "要导入的文件；用“浏览”选择"));
        break;
    }
    m_browse = ImportDialogButton(this, Tr("Browse", "浏览"),
                                  m_format.severalFiles ? Tr("Choose the files to import", "选择要导入的文件")
                                                        : Tr("Choose the file to import", "选择要导入的文件"),
                                  QStyle::SP_DirOpenIcon);
    SetControlId(m_browse, 1948);

    auto* buttons = new QDialogButtonBox(this);
    m_newMap = ImportDialogButton(this, Tr("New Map", "新建地图"),
                                  Tr("Make a new map around the data and import it there", "围绕数据新建地图并导入"),
                                  QStyle::SP_FileIcon);
    m_newMap->setDefault(true);
    SetControlId(m_newMap, 32976);
    m_currentMap = ImportDialogButton(this, Tr("Current Map", "当前地图"),
                                      Tr("Import into the map window in front", "导入到当前地图窗口"),
                                      QStyle::SP_DialogApplyButton);
    SetControlId(m_currentMap, 1947);
    QPushButton* cancel =
        ImportDialogButton(this, Tr("Cancel", "取消"), Tr("Close without importing", "不导入直接关闭"),
                           QStyle::SP_DialogCancelButton);
    SetControlId(cancel, 2);
    // With the action role the button box emits no accepted signal. These two buttons therefore
    // close the dialog only through their own handlers, after the files have passed the check.
    buttons->addButton(m_newMap, QDialogButtonBox::ActionRole);
    buttons->addButton(m_currentMap, QDialogButtonBox::ActionRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);

    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_newMap, &QPushButton::clicked, this, [this] { OnNewMap(); });
    connect(m_currentMap, &QPushButton::clicked, this, [this] { OnCurrentMap(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_nameEdit, 1);
    row->addWidget(m_browse);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    setMinimumWidth(520);

}

CDlgImportVector::~CDlgImportVector() = default;

void CDlgImportVector::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settingsIni = iniPath;
    m_projectFolder = projectFolder;
}

void CDlgImportVector::OnInitDialog()
{
    // The choice means something only after an accepted ending; a cancelled dialog also reports
    // New Map.
    m_choice = kImportChoiceNewMap;
    m_folder = m_projectFolder.isEmpty() ? QString() : WithTrailingSlash(m_projectFolder);
    const mapdlg::MapDialogSettings settings(m_settingsIni, QLatin1String(m_format.settingsSection), m_projectFolder);
    if (!m_format.severalFiles) {
        const QString name = settings.Text(kKeyFileName);
        // An empty stored name gives an empty list, not a list with one empty name, for which
        // Paths() would return the bare folder.
        m_names = name.isEmpty() ? QStringList() : QStringList{name};
    } else {
        m_names.clear();
        bool ok = false;
        // A missing or unreadable count leaves ok false and the list empty. With a count of 5 but
        // only FileName0 to FileName2 stored, FileName3 reads as empty and the list ends with
        // three names.
        const int count = settings.Text(kKeyFileNameNum).toInt(&ok);
        // The count is only a claim: the list ends where the stored names
        // end, so a damaged count never runs past them.
        for (int i = 0; ok && i < count; ++i) {
            const QString name = settings.Text(kKeyFileName + QString::number(i));
            if (name.isEmpty())
                break;
            m_names.append(name);
        }
    }
    const QString folder = settings.Folder(kKeyFilePath);
    // The project folder set above stays in force when no folder was remembered.
    if (!folder.isEmpty())
        m_folder = WithTrailingSlash(folder);
    ShowNames();
}

// For display only; nothing parses this text back into names. The last name is followed by a blank
// as well.
QString CDlgImportVector::ListText(const QStringList& names)
{
    QString text;
    for (const QString& n : names)
        text += QLatin1Char('"') + n + QStringLiteral("\" ");
    return text;
}

void CDlgImportVector::ShowNames()
{
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    m_nameEdit->setText(m_format.severalFiles ? ListText(m_names) : m_names.value(0));
}

// Folder and name are joined as they stand, so m_folder must carry its final separator whenever it
// is not empty.
QStringList CDlgImportVector::Paths() const
{
    QStringList paths;
    for (const QString& n : m_names)
        paths.append(m_folder + n);
    return paths;
}

void CDlgImportVector::OnBrowse()
{
    const QString caption = Tr(m_format.pickerEnglish, m_format.pickerChinese);
    const QString filter = QString::fromUtf8(m_format.filter);
    if (!m_format.severalFiles) {
        const QString start = m_folder + m_nameEdit->text().trimmed();
        const QString chosen = ZrFilePicker::GetOpenFileName(caption, start, filter, this);
        if (chosen.isEmpty())
            return;
        const QString path = NormalizeSeparators(chosen);
        m_folder = FolderOf(path);
        m_names = QStringList{FileNameOf(path)};
        ShowNames();
        return;
    }
    const QStringList chosen = ZrFilePicker::GetOpenFileNames(caption, m_folder, filter, this);
    if (chosen.isEmpty())
        return;
    m_names.clear();
    for (const QString& c : chosen) {
        const QString path = NormalizeSeparators(c);
        // Each pick sets the folder again and the last one stands. This is right only because a
        // multiple selection comes from a single folder; the names keep no folder of their own.
        m_folder = FolderOf(path);
        m_names.append(FileNameOf(path));
    }
    ShowNames();
}

// Tells whether there is at least one name and each names an existing file. In the one-file form
// the typed text replaces the state before the test, so it stays in the fields even when the check
// fails.
bool CDlgImportVector::CheckFiles()
{
    if (!m_format.severalFiles) {
        // The name typed is the one tested, remembered and imported.
        const QString typed = NormalizeSeparators(m_nameEdit->text().trimmed());
        // Nothing typed keeps the dialog open without a message.
        if (typed.isEmpty())
            return false;
        // An absolute entry is split and moves the folder with it. A relative one, even with a
        // subfolder in it, stays whole as the name and is looked up below the current folder.
        if (IsAbsolutePath(typed)) {
            m_folder = FolderOf(typed);
            m_names = QStringList{FileNameOf(typed)};
        } else {
            m_names = QStringList{typed};
        }
    }
    if (m_names.isEmpty())
        return false;
    for (const QString& n : m_names) {
        // A directory of that name fails too. The first bad name ends the check, so one missing
        // file refuses the whole list and the user sees a single warning.
        if (!QFileInfo(m_folder + n).isFile()) {
            ZrMessageBox::Warning(ImportFileMissingText(n), QStringLiteral("Tip!"), this);
            return false;
        }
    }
    return true;
}

void CDlgImportVector::WriteSettings()
{
    mapdlg::MapDialogSettings settings(m_settingsIni, QLatin1String(m_format.settingsSection), m_projectFolder);
    // Remembering is optional: without open settings this returns quietly and Finish still
    // accepts.
    if (!settings.IsOpen())
        return;
    if (!m_format.severalFiles) {
        settings.SetText(kKeyFileName, m_names.value(0));
    } else {
        // The count also hides leftovers. After five names and then two, FileName2 to FileName4
        // are not rewritten here, but a count of 2 keeps OnInitDialog from reading them.
        settings.SetText(kKeyFileNameNum, QString::number(m_names.size()));
        for (qsizetype i = 0; i < m_names.size(); ++i)
            settings.SetText(kKeyFileName + QString::number(i), m_names[i]);
    }
    // The folder is stored together with the names, which could not be found again without it.
    settings.SetFolder(kKeyFilePath, m_folder);
    settings.Write();
}

// The check comes first, so neither the settings nor the choice change for files that cannot be
// found. The choice is set before accept() because listeners may read it as soon as the dialog
// ends.
bool CDlgImportVector::Finish(int choice)
{
    if (!CheckFiles())
        return false;
    WriteSettings();
    m_choice = choice;
    accept();
    return true;
}

bool CDlgImportVector::OnNewMap()
{
    return Finish(kImportChoiceNewMap);
}

// Differs from OnNewMap only in the choice it reports. Whether a map window is in front is not
// tested here, only the files are.
bool CDlgImportVector::OnCurrentMap()
{
    return Finish(kImportChoiceCurrentMap);
}

} // namespace zr::vectorimport
