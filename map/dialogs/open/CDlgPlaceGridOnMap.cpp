/*
 * Lets the user choose a grid file, a colour template and a position, and keeps the choice as
 * result fields for the caller to read after OK. The constructor builds the controls and ends in
 * OnInitDialog, which sets defaults, lays the remembered inputs over them and then takes the
 * folder of the selected open grid. Both map buttons start with CheckInputs, which settles the
 * file names and saves the inputs, and finish in EndOrPick, which accepts at once or starts a
 * rectangle pick that ends in OnRectanglePicked. Paths are held as a folder half and a name half
 * joined by plain concatenation, so the folder half must keep its trailing separator.
 */
#include "map/dialogs/open/CDlgPlaceGridOnMap.h"
#include "map/dialogs/FormRows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "app/CMainFrame.h"
#include "libs/geodesy/CUnitList.h"
#include "libs/raster/image/CComUtil.h"
#include "map/dialogs/GridFileFilter.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/PagePointPick.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/dialogs/open/ZrMapOpenersInternal.h"
#include "map/dialogs/params/CDlgTemplateUnit.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/MapDrawContext.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

using zr::mapdlg::Tr;
namespace gp = zr::gridplace;

namespace {

// Remembered values are read up to this many characters.
constexpr int kPlaceGridValueLimit = 255;

// An empty result means that nothing usable is remembered: the callers then keep the value already
// set, and the numeric ones get there because toInt fails on empty text.
QString PlaceGridRead(const zr::ZrIniFile& ini, const char* key)
{
    return ini.GetString(QLatin1String(CDlgPlaceGridOnMap::kSettingsSection), QLatin1String(key))
        .left(kPlaceGridValueLimit);
}

// "dir/name" -> ("dir/", "name"), at the last separator of either kind.
void SplitPlaceGridPath(const QString& path, QString& folder, QString& name)
{
    folder = CComUtil::GetFilePath(path);
    name = CComUtil::GetFileName(path);
}

QString PlaceGridCaption()
{
    return CMainFrame::AppTitle();
}

} // namespace

CDlgPlaceGridOnMap::CDlgPlaceGridOnMap(CMainFrame& frame, QWidget* parent) : CZoralDialogEx(parent), m_frame(frame)
{
    setWindowTitle(Tr("Load Grid", "加载网格"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::GriddingFolder\\LoadGrid.htm"));

    m_grid = new QComboBox(this);
    m_grid->setEditable(true);
    m_grid->setToolTip(Tr("The grid file to load: an open grid, or a name in the grid folder",
                          "要加载的网格文件：已打开的网格，或网格文件夹中的文件名"));
    SetControlId(m_grid, 2165);
    m_browseGrid = new QPushButton(Tr("Browse", "浏览"), this);
    m_browseGrid->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browseGrid->setToolTip(Tr("Choose a grid file", "选择网格文件"));
    SetControlId(m_browseGrid, 1963);
    m_transform = new QComboBox(this);
    m_transform->addItems({Tr("Linear", "线性"), Tr("Histogram Equalization", "直方图均衡")});
    m_transform->setCurrentIndex(1);
    m_transform->setToolTip(Tr("How grid values are spread over the colours", "网格值在颜色上的分布方式"));
    SetControlId(m_transform, 2138);
    m_template = new QLineEdit(this);
    m_template->setToolTip(Tr("The colour template file (.tbl) that colours the grid", "为网格着色的颜色模板文件（.tbl）"));
    SetControlId(m_template, 2432);
    m_browseTemplate = new QPushButton(Tr("Browse", "浏览"), this);
    m_browseTemplate->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browseTemplate->setToolTip(Tr("Choose a colour template", "选择颜色模板"));
    SetControlId(m_browseTemplate, 2492);
    m_position = new QComboBox(this);
    m_position->addItems({Tr("Default Location", "默认位置"), Tr("Specify Location", "指定位置")});
    m_position->setCurrentIndex(0);
    m_position->setToolTip(Tr("Where the grid goes on the map", "网格在地图上的位置"));
    SetControlId(m_position, 2493);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto addRow = [this, form](const QString& text, QWidget* field, QWidget* button = nullptr) {
        zr::mapdlg::AddFormRow(*form, this, text, field, button);
    };
    addRow(Tr("Load Grid", "加载网格"), m_grid, m_browseGrid);
    addRow(Tr("Transform Methods", "变换方法"), m_transform);
    addRow(Tr("Color Template", "颜色模板"), m_template, m_browseTemplate);
    addRow(Tr("Position", "位置"), m_position);

    auto* buttons = new QDialogButtonBox(this);
    // A button with ActionRole neither accepts nor rejects the dialog by itself, so OnNewMap and
    // OnCurrentMap decide when it closes and it can stay open after a failed check.
    m_newMap = buttons->addButton(Tr("New Map", "新建地图"), QDialogButtonBox::ActionRole);
    m_newMap->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_newMap->setToolTip(Tr("Make a new map around the grid and load it there", "围绕网格新建地图并加载网格"));
    SetControlId(m_newMap, 104);
    m_currentMap = buttons->addButton(Tr("Current Map", "当前地图"), QDialogButtonBox::ActionRole);
    m_currentMap->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_currentMap->setToolTip(Tr("Load the grid onto the current map", "将网格加载到当前地图"));
    m_currentMap->setDefault(true);
    SetControlId(m_currentMap, 105);
    QPushButton* cancel = buttons->addButton(Tr("Cancel", "取消"), QDialogButtonBox::RejectRole);
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancel->setToolTip(Tr("Close without loading a grid", "不加载网格直接关闭"));
    SetControlId(cancel, 2);

    connect(m_browseGrid, &QPushButton::clicked, this, [this] { OnBrowseGrid(); });
    connect(m_browseTemplate, &QPushButton::clicked, this, [this] { OnBrowseColorTemplate(); });
    connect(m_newMap, &QPushButton::clicked, this, [this] { OnNewMap(); });
    connect(m_currentMap, &QPushButton::clicked, this, [this] { OnCurrentMap(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal fires only when the user chooses an entry, not when code sets the
    // index. That is why OnInitDialog has to call OnGridSelChange itself.
    connect(m_grid, &QComboBox::activated, this, [this] { OnGridSelChange(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(520);

    // Runs last because it writes into the combo boxes and the template field, which must all
    // exist by now.
    OnInitDialog();
}

CDlgPlaceGridOnMap::~CDlgPlaceGridOnMap() = default;

// The order matters: defaults first, then ReadSettings, which replaces only what it finds, then
// OnGridSelChange. If the selected entry is an open grid, that last step replaces a remembered
// folder with the open grid's own folder.
void CDlgPlaceGridOnMap::OnInitDialog()
{
    int active = 0;
    m_frame.GetOpenGridNames(m_openGrids, active);
    // An empty list is handled apart because std::clamp needs its upper bound to be no lower than
    // 0. With three open grids an active index of 7 becomes 2 and an index of -1 becomes 0.
    zr::mapdlg::ListOpenGrids(*m_grid, m_openGrids,
                              m_openGrids.isEmpty() ? -1 : std::clamp(active, 0, int(m_openGrids.size()) - 1));
    m_transform->setCurrentIndex(1);
    SplitPlaceGridPath(CMainFrame::GetDefaultColorTable(), m_templateFolder, m_templateName);
    m_template->setText(m_templateName);
    m_position->setCurrentIndex(0);
    m_gridName.clear();
    // Names are appended straight to this folder. It stays in force when no GridDir is remembered
    // and no open grid is selected.
    m_gridFolder = m_frame.ProjectDir();
    ReadSettings();
    OnGridSelChange();
}

// Each value is taken on its own, so one that is missing or out of range leaves its default alone
// without stopping the others. Without a project or a settings file nothing is changed.
void CDlgPlaceGridOnMap::ReadSettings()
{
    const QString path = m_frame.GetMapSettingsIniPath();
    if (m_frame.ProjectDir().isEmpty() || !QFileInfo::exists(path))
        return;
    const zr::ZrIniFile ini(path);
    const QString dir = PlaceGridRead(ini, "GridDir");
    // FolderForSettings stores the project folder itself as empty text, so an empty GridDir
    // correctly leaves the project folder set by OnInitDialog.
    if (!dir.isEmpty())
        m_gridFolder = gp::FolderFromSettings(dir, m_frame.ProjectDir());
    const QString name = PlaceGridRead(ini, "GridName");
    if (!name.isEmpty()) {
        const QSignalBlocker block(m_grid);
        const int found = m_grid->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A remembered name that matches an open grid selects that entry, and OnGridSelChange then
        // supplies its folder. Any other name is only typed into the field and is looked up in the
        // remembered folder.
        if (found >= 0)
            m_grid->setCurrentIndex(found);
        else {
            // The index is dropped before the text is set, because clearing the index also clears
            // the edit field. With no index, OnGridSelChange returns early and leaves the
            // remembered folder as it is.
            m_grid->setCurrentIndex(-1);
            m_grid->setEditText(name);
        }
    }
    bool ok = false;
    const int mode = PlaceGridRead(ini, "RenderMode").toInt(&ok);
    // The bound is the number of entries in the list: with two transforms, 0 and 1 are accepted,
    // while 2, -1 or text that is no number keeps the default.
    if (ok && mode >= 0 && mode < m_transform->count())
        m_transform->setCurrentIndex(mode);
    const QString tbl = PlaceGridRead(ini, "ColorTblName");
    if (!tbl.isEmpty())
        m_template->setText(tbl);
    const int location = PlaceGridRead(ini, "Location").toInt(&ok);
    if (ok && location >= 0 && location < m_position->count())
        m_position->setCurrentIndex(location);
}

// Does nothing without a project. The existing file is opened first and only the five keys of this
// section are set before saving, so that settings of other dialogs in the same file are carried
// along.
void CDlgPlaceGridOnMap::WriteSettings() const
{
    const QString path = m_frame.GetMapSettingsIniPath();
    if (m_frame.ProjectDir().isEmpty())
        return;
    zr::ZrIniFile ini(path);
    const QString section = QLatin1String(kSettingsSection);
    // The folder is written relative to the project when it lies inside it, so the setting still
    // holds after the project has been moved.
    ini.SetString(section, QStringLiteral("GridDir"), gp::FolderForSettings(m_gridFolder, m_frame.ProjectDir()));
    ini.SetString(section, QStringLiteral("GridName"), m_grid->currentText());
    ini.SetString(section, QStringLiteral("RenderMode"), QString::number(m_transform->currentIndex()));
    ini.SetString(section, QStringLiteral("ColorTblName"), m_template->text());
    ini.SetString(section, QStringLiteral("Location"), QString::number(m_position->currentIndex()));
    ini.SaveAs(path);
}

void CDlgPlaceGridOnMap::OnGridSelChange()
{
    const int i = m_grid->currentIndex();
    // An editable combo box keeps its index while the user types over the text. Comparing the text
    // with the entry stops a typed name from being tied to the folder of the entry selected before
    // it.
    if (i < 0 || i >= m_openGrids.size() || m_grid->currentText() != m_grid->itemText(i))
        return;
    SplitPlaceGridPath(m_openGrids[i], m_gridFolder, m_gridName);
    m_grid->setEditText(m_gridName);
}

void CDlgPlaceGridOnMap::OnBrowseGrid()
{
    // The picker opens on the current folder with the text now in the field, which may be a typed
    // name. Cancelling returns an empty path and leaves folder, name and field as they were.
    const QString path = zr::ZrFilePicker::GetOpenFileName(
        Tr("Select Grid", "选择网格"), m_gridFolder + m_grid->currentText(), zr::mapdlg::GridFileFilter(), this);
    if (path.isEmpty())
        return;
    SplitPlaceGridPath(path, m_gridFolder, m_gridName);
    const QSignalBlocker block(m_grid);
    // The chosen file need not be one of the open grids, so the index is cleared to keep a later
    // OnGridSelChange from putting an open grid's folder in place of the one just chosen.
    m_grid->setCurrentIndex(-1);
    m_grid->setEditText(m_gridName);
}

void CDlgPlaceGridOnMap::OnBrowseColorTemplate()
{
    // Takes over what was typed, so the picker starts from the visible name and not from the last
    // one chosen.
    m_templateName = m_template->text();
    const QString path = zr::ZrFilePicker::GetOpenFileName(
        Tr("Select Color Template", "选择颜色模板"), m_templateFolder + m_templateName,
        Tr("Color Template (*.tbl)", "颜色模板 (*.tbl)"), this);
    if (path.isEmpty())
        return;
    SplitPlaceGridPath(path, m_templateFolder, m_templateName);
    m_template->setText(m_templateName);
}

// Settles m_gridName and m_templateName, which GridPath and ColorTemplatePath read, so both map
// buttons must call it before using either path. The inputs are saved only once both files are
// found.
bool CDlgPlaceGridOnMap::CheckInputs()
{
    // The rules are registered anew on each press, so the set has to be emptied first or they
    // would pile up.
    ClearCheckSet();
    AddCheckComboBox(m_grid, kTextNotEmpty, true, Tr("Load Grid", "加载网格"));
    AddCheckComboBox(m_transform, kTextNotEmpty, true, Tr("Transform Methods", "变换方法"));
    AddCheckEditBox(m_template, kTextNotEmpty, true, Tr("Color Template", "颜色模板"));
    AddCheckComboBox(m_position, kTextNotEmpty, true, Tr("Position", "位置"));
    if (!CheckControlSet())
        return false;
    // A name typed without its extension is a native grid; a file chosen by
    // its full name (of any kind the reader knows) is taken as it is.
    m_gridName = m_grid->currentText().trimmed();
    // The name is tried as typed first. With "dem" typed and no file "dem" in the folder, the name
    // becomes "dem.grd"; an existing "dem.asc" is kept. The second test below then decides, and
    // its warning shows the name with the suffix.
    if (!QFileInfo(GridPath()).isFile())
        m_gridName = gp::WithGridSuffix(m_gridName);
    if (!QFileInfo(GridPath()).isFile()) {
        zr::ZrMessageBox::Warning(Tr("The grid %1 does not exist!", "网格 %1 不存在！").arg(GridPath()),
                                  PlaceGridCaption(), this);
        return false;
    }
    // Unlike the grid name, the template name gets its suffix without a first try as typed: "rain"
    // becomes "rain.tbl" and "rain.txt" becomes "rain.txt.tbl".
    m_templateName = gp::WithTemplateSuffix(m_template->text().trimmed());
    if (!QFileInfo(ColorTemplatePath()).isFile()) {
        zr::ZrMessageBox::Warning(Tr("Color template %1 does not exist!", "颜色模板 %1 不存在！").arg(ColorTemplatePath()),
                                  PlaceGridCaption(), this);
        return false;
    }
    WriteSettings();
    return true;
}

bool CDlgPlaceGridOnMap::OnCurrentMap()
{
    if (!CheckInputs())
        return false;
    // The results are copied from the controls here, since EndOrPick reads m_location and the
    // caller reads both values after the dialog has ended.
    m_renderMode = m_transform->currentIndex();
    m_location = m_position->currentIndex();
    zr::ZrChildFrame* window = m_frame.FindMapFrame(1);
    // The inputs have already been remembered by this point, so a user who has to add a map first
    // finds them again on the next opening.
    if (!window) {
        zr::ZrMessageBox::Warning(Tr("There is no map currently, please add a map!", "当前没有地图，请添加地图！"),
                                  PlaceGridCaption(), this);
        return false;
    }
    return EndOrPick(zr::CChildFrameMap::From(window));
}

bool CDlgPlaceGridOnMap::EndOrPick(zr::CChildFrameMap* window)
{
    // Any position other than the second entry needs no rectangle, so the dialog is accepted at
    // once and m_rect is not touched.
    if (m_location != 1) {
        accept();
        return true;
    }
    m_window = window;
    m_doc = window ? window->GetMapDoc() : nullptr;
    m_view = window ? window->GetMapView() : nullptr;
    // The map may go while the user picks or the dialog waits: then the
    // dialog ends rejected and nothing is placed.
    delete m_guard;
    m_guard = zr::RejectDialogWhenGone(*this, {m_window.data(), m_doc.data(), m_view.data()});
    return zr::mapdlg::StartRectanglePick(
        *this, m_view, &m_frame,
        [this](const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view) { OnRectanglePicked(points, view); });
}

void CDlgPlaceGridOnMap::OnRectanglePicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view)
{
    // The dialog is accepted only when the two points give a usable page rectangle, so m_rect is
    // filled whenever a pick ends with OK.
    if (zr::mapdlg::TwoCornersOnPage(points, view, m_rect))
        accept();
}

zr::CChildFrameMap* CDlgPlaceGridOnMap::TargetWindow() const
{
    return m_window;
}

// The steps run from what can be refused to what is built: the overwrite question, the grid
// header, the parameters dialog, and only then the page, document and window. A refusal before the
// window is made returns false and leaves the dialog open.
bool CDlgPlaceGridOnMap::OnNewMap()
{
    if (!CheckInputs())
        return false;
    m_renderMode = m_transform->currentIndex();
    m_location = m_position->currentIndex();

    const QString mapName = gp::MapNameForGrid(m_gridName);
    // Without a project the map goes beside its grid, never into whatever
    // folder the program happens to run in.
    const QString mapFolder = m_frame.ProjectDir().isEmpty() ? m_gridFolder : m_frame.ProjectDir();
    const QString mapPath = mapFolder + mapName;
    const QString overwrite = Tr("The file %1 already exists. Do you want to overwrite it?", "文件 %1 已存在，是否覆盖？");
    // Set once an open map with this path has been dealt with, so the user is not asked a second
    // time because the same file also exists on disk.
    bool asked = false;
    for (zr::ZrChildFrame* f : m_frame.ChildFramesInZOrder()) {
        if (f->DocKind() != zr::ZrDocKind::Map || !gp::SameFile(f->GetFilePath(), mapPath))
            continue;
        asked = true;
        if (!zr::ZrMessageBox::AskYesNo(overwrite.arg(mapPath), PlaceGridCaption(), this))
            return false;
        // The open map goes without saving; its file is replaced when the new
        // map is saved, so nothing is lost before then.
        zr::CChildFrameMap* map = zr::CChildFrameMap::From(f);
        // A map window that refuses to close stops the whole operation, since two open maps would
        // otherwise share one path.
        if (!(map ? map->CloseWithoutSaving() : f->CloseFrame(true)))
            return false;
    }
    if (!asked && QFileInfo::exists(mapPath) &&
        !zr::ZrMessageBox::AskYesNo(overwrite.arg(mapPath), PlaceGridCaption(), this))
        return false;

    zr::model::D2DBox extent;
    QString message;
    if (!gp::ReadGridExtent(GridPath(), extent, message)) {
        // ReadGridExtent gives a message only when the file type is not recognised. For a bad
        // header it stays empty, and the general warning below is the only one shown.
        if (!message.isEmpty())
            zr::ZrMessageBox::Warning(message, PlaceGridCaption(), this);
        zr::ZrMessageBox::Warning(Tr("GRD FILE error!", "GRD文件错误！"), PlaceGridCaption(), this);
        return false;
    }
    QString csName;
    QString proj4;
    // The result can be ignored because both strings are cleared first: a grid without a readable
    // property file simply goes on with an empty name and projection.
    gp::ReadGridCoordinateSystem(GridPath(), csName, proj4);

    CDlgTemplateUnit params(this);
    // The grid's range and coordinate system are handed over before OnInitDialog, so they are in
    // place when the dialog sets itself up.
    params.SetInputRange(extent);
    params.SetSourceProj4(proj4);
    params.SetMapCoordinateSystem(csName, proj4);
    params.OnInitDialog();
    if (zr::ZrModalDialog::Run(params) != QDialog::Accepted)
        return false;

    const zr::model::PaperTemplateTable templates;
    const zr::model::ZrTemplate* tmpl = templates.FindTemplate(params.TemplateName());
    if (!tmpl)
        return false;
    auto page = std::make_unique<zr::model::ZrBasemap>();
    page->SetFilePath(mapPath);
    // This is the same pair of methods for which MapRangeFromSource converts a range: a grid in
    // longitude and latitude on a projected map. The data range set below stays in the grid's own
    // coordinates, so the page must know that it needs converting.
    if (gp::ProjMethodOf(proj4) == 1 && gp::ProjMethodOf(params.MapProj4()) == 2)
        page->SetRangeNeedsTransform(1);
    page->SetDataRange(extent);
    // Dividing by 100 turns centimetres into metres, and the ratio turns those into the map unit.
    // At a scale of 50000 and a ratio of 1, one page centimetre covers 500 units; with a ratio of
    // 1000 it covers 0.5.
    const double ratio = CUnitList().findRatioInProj(params.UnitName());
    page->ApplyPaperTemplate(params.OutputRange(), *tmpl, params.Scale() / ratio / 100.0, params.Scale(),
                             params.UnitName());
    page->SetCoordinateSystem(params.MapCoordinateSystemName(), params.MapProj4());
    // The grid goes to the data view; it is shown from the start.
    page->ViewVisible(zr::model::kViewData) = true;

    auto doc = std::make_unique<zr::CMapDoc>();
    doc->SetBasemap(std::move(page));
    doc->OnNewDocument();
    doc->SetPathName(mapPath);
    // The new map exists only in memory so far, so it is marked as changed from the start.
    doc->SetModifiedFlag(true);
    zr::CChildFrameMap* window = zr::openers::ShowNewMapWindow(m_frame, std::move(doc), mapName);
    if (!window)
        return false;
    // The new window is already open here and stays open even if the rectangle pick cannot start
    // or is broken off.
    return EndOrPick(window);
}
