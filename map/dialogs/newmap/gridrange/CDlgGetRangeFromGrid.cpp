/*
 * Lets the user name a grid and reads that grid's range and coordinate system for the caller. The
 * choice lives in m_folder and m_fileName: the saved settings, a listed grid or a browsed file
 * fill them, while the combo box is given only the name. OK runs Apply, which takes the typed
 * name, checks the file, reads the results and saves the choice; the result getters have nothing
 * to give before that.
 */
#include "map/dialogs/newmap/gridrange/CDlgGetRangeFromGrid.h"

#include "app/CMainFrame.h"
#include "map/dialogs/GridFileFilter.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr::mapdlg {

namespace {
const QString kSection = QStringLiteral("RANGEFROMGRID");

// The folder of a path with its trailing separator, as the choice keeps it.
QString FolderOf(const QString& path)
{
    const QString dir = QFileInfo(path).absolutePath();
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QStringList OpenGridPaths(const CMainFrame* frame)
{
    QStringList names;
    int index = 0;
    if (frame)
        frame->GetOpenGridNames(names, index);
    return names;
}
} // namespace

CDlgGetRangeFromGrid::CDlgGetRangeFromGrid(const QStringList& openGridPaths, const QString& settingsIni,
                                           const QString& projectFolder, QWidget* parent)
    : CZoralDialogEx(parent), m_paths(openGridPaths), m_ini(settingsIni), m_projectFolder(projectFolder),
      m_folder(projectFolder)
{
    // Build must come first because it creates the combo box. The project folder set above is the
    // fallback when the settings hold no folder.
    Build();
    LoadSettings();
    m_combo->setEditText(m_fileName);
}

CDlgGetRangeFromGrid::CDlgGetRangeFromGrid(const CMainFrame* frame, QWidget* parent)
    : CDlgGetRangeFromGrid(OpenGridPaths(frame), ProjectMapSettings(frame).ini, ProjectMapSettings(frame).folder,
                           parent)
{
}

void CDlgGetRangeFromGrid::Build()
{
    setWindowTitle(Tr("Get Range from Grid", "从网格获取范围"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\GetRangeFromGrid.htm"));
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    m_combo->setMinimumWidth(280);
    // Items follow the order of m_paths, so an item's index finds its path; two grids of the same
    // file name in different folders stay apart.
    for (const QString& path : m_paths)
        m_combo->addItem(QFileInfo(path).fileName());
    m_combo->setCurrentIndex(-1);
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, &CDlgGetRangeFromGrid::SelectListedGrid);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    // Push buttons in a dialog are auto-default, so without this Enter could press the browse
    // button instead of OK.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CDlgGetRangeFromGrid::OnBrowse);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Tr("Grid Name", "网格名称"), this));
    row->addWidget(m_combo, 1);
    row->addWidget(browse);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Tr("OK", "确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Tr("Cancel", "取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgGetRangeFromGrid::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgGetRangeFromGrid::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

void CDlgGetRangeFromGrid::LoadSettings()
{
    const MapDialogSettings settings(m_ini, kSection, m_projectFolder);
    const QString name = settings.Text(QStringLiteral("FileName"));
    if (!name.isEmpty())
        m_fileName = name;
    QString folder = settings.Folder(QStringLiteral("FileDir"));
    if (!folder.isEmpty()) {
        if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
            folder += u'/';
        m_folder = folder;
    }
}

void CDlgGetRangeFromGrid::SaveSettings()
{
    MapDialogSettings settings(m_ini, kSection, m_projectFolder);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("FileName"), m_fileName);
    settings.SetFolder(QStringLiteral("FileDir"), m_folder);
    settings.Write();
}

void CDlgGetRangeFromGrid::SelectListedGrid(int index)
{
    // The combo box is editable and by default appends text entered with Enter as a new item,
    // whose index lies past m_paths; such text is left for Apply to check.
    if (index < 0 || index >= m_paths.size())
        return;
    m_folder = FolderOf(m_paths[index]);
    m_fileName = QFileInfo(m_paths[index]).fileName();
    m_combo->setEditText(m_fileName);
}

void CDlgGetRangeFromGrid::SetChosenFile(const QString& path)
{
    // An empty path leaves the earlier choice alone.
    if (path.isEmpty())
        return;
    m_folder = FolderOf(path);
    m_fileName = QFileInfo(path).fileName();
    m_combo->setEditText(m_fileName);
}

void CDlgGetRangeFromGrid::OnBrowse()
{
    // The picker starts in the project folder when there is one, even if the current choice lies
    // elsewhere.
    const QString start = QDir(m_projectFolder.isEmpty() ? m_folder : m_projectFolder)
                              .filePath(m_fileName.isEmpty() ? QStringLiteral(".grd") : m_fileName);
    SetChosenFile(ZrFilePicker::GetOpenFileName(Tr("Select Grid", "选择网格"), start, GridFileFilter(), this));
}

QString CDlgGetRangeFromGrid::GridPath() const
{
    // QDir returns an absolute file name unchanged, so a full path typed into the box is used
    // without m_folder.
    return QDir(m_folder).filePath(m_fileName);
}

void CDlgGetRangeFromGrid::Warn(const QString& text)
{
    m_message = text;
    ZrMessageBox::Warning(text, Tr("Tip!", "提示"), this);
}

bool CDlgGetRangeFromGrid::Apply()
{
    m_message.clear();
    // Typing changes the name but not the folder: with m_folder "D:/grids/", typing "b.grd" checks
    // "D:/grids/b.grd".
    m_fileName = m_combo->currentText().trimmed();
    if (m_fileName.isEmpty() || !QFileInfo(GridPath()).isFile()) {
        Warn(Tr("Grid %1 file does not exist!", "网格文件%1不存在！").arg(m_fileName));
        return false;
    }
    ReadGridRange();
    // The choice is saved even when the range could not be read, since the file itself exists.
    SaveSettings();
    return true;
}

void CDlgGetRangeFromGrid::ReadGridRange()
{
    // Results of an earlier OK are cleared first, so a failed read leaves no stale range behind.
    m_range = model::D2DBox();
    m_hasRange = false;
    m_csName.clear();
    m_proj4.clear();
    const QString path = GridPath();
    QString message;
    model::D2DBox extent;
    if (gridplace::ReadGridNodeExtent(path, extent, message)) {
        m_range = extent;
        m_hasRange = true;
    } else {
        Warn(message);
    }
    // Tried even after the extent failed, so a coordinate system may be present while HasRange is
    // false.
    gridplace::ReadGridCoordinateSystem(path, m_csName, m_proj4);
}

void CDlgGetRangeFromGrid::accept()
{
    if (Apply())
        CZoralDialogEx::accept();
}

} // namespace zr::mapdlg
