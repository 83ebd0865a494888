/*
 * Checks what the user enters in the mask dialogs and turns it into polygons, layer names and a
 * mode, which free functions then put on a map page or write to disk. A command finds the active
 * document, runs a dialog on its basemap and, for apply and clear, changes the page after the
 * dialog was accepted. Inside a dialog, accept() calls OnOK(), which checks the controls, settles
 * the target layers through the shared base class and gathers the rest. Layers travel by name and
 * are looked up again on the page when used. Where a dialog has settings, they must be set before
 * Initialize(), which restores the remembered inputs from them.
 */
#include "map/dialogs/mask/LayerMaskDialogs.h"

#include "map/dialogs/MapDialogSettings.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/CZoralMath.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/mask/CDlgGroupSelection.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/items/SurveyColumns.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MaskPolygons.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "platform/ui/ZrUiSeams.h"

#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using zr::mapdlg::Tr;

namespace zr::mask {

namespace {

// Apply and extract keep their inputs in separate sections because both use the keys PlyName and
// Group. With one shared section, the inputs saved by one dialog would replace those of the other.
const QString kApplySection = QStringLiteral("GroupMaskApply");
const QString kExtractSection = QStringLiteral("GroupMaskToPly");
const QString kPlyFilter = QStringLiteral("Polygon File (*.ply)");
// Extents start here and stay here when no point takes part.
constexpr double kExtentStart = 3.4e38;

// Shared by the dialogs through SettleTargets(), so an empty layer choice gets the same words in
// all of them.
QString NoLayerMessage()
{
    return Tr("No mask layer is selected, please select at least one mask layer!", "未选择掩膜图层，请至少选择一个掩膜图层！");
}

// A remembered combo index: used when it is a number naming an entry.
void ApplyIndex(const mapdlg::MapDialogSettings& settings, QComboBox* list, const QString& key)
{
    // The combo must already hold its entries, as the index is checked against the present count.
    // With three entries, "2" selects the last one, while "3", "-1" or "abc" leave the current
    // choice alone.
    const QString text = settings.Text(key);
    bool ok = false;
    const int index = text.toInt(&ok);
    if (!text.isEmpty() && ok && index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

void AddRow(QWidget* owner, QFormLayout* form, const QString& text, QWidget* field)
{
    auto* label = new QLabel(text, owner);
    form->addRow(label, field);
}

// The file edit with its "Browse" button beside it.
QWidget* FileRow(QWidget* owner, QLineEdit* edit, QPushButton* browse)
{
    // The edit takes the spare width (stretch 1) and the button keeps its own size. Zero margins
    // line the row up with plain fields in the same form.
    auto* row = new QWidget(owner);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit, 1);
    h->addWidget(browse);
    return row;
}

// Folder of a chosen file, with its closing separator; the name goes to the edit.
void TakeChosenFile(const QString& chosen, QLineEdit* edit, QString& folder)
{
    // An empty name means the picker was cancelled, so both the edit and the folder keep their
    // values.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    edit->setText(info.fileName());
    // Splitting the path lets the edit show a short name while PolygonFilePath() can rebuild the
    // whole path later. "D:/maps/a.ply" leaves "a.ply" in the edit and "D:/maps/" in the folder.
    folder = info.absolutePath() + QLatin1Char('/');
}

} // namespace

QString PolygonFilePath(const QString& folder, const QString& name)
{
    QString file = name;
    // The suffix goes on before the folder is considered, so an absolute name gets it too. "zone"
    // becomes "zone.ply", "zone.PLY" stays as it is, and "zone.txt" becomes "zone.txt.ply".
    if (!file.endsWith(QStringLiteral(".ply"), Qt::CaseInsensitive))
        file += QStringLiteral(".ply");
    // A full path typed into the edit wins over the remembered folder. Joining the two would give
    // a path that names no real place.
    if (folder.isEmpty() || QFileInfo(file).isAbsolute())
        return file;
    QString dir = folder;
    // Either kind of separator counts as closing the folder, so none is doubled. "D:/maps" and
    // "D:/maps/" both lead to "D:/maps/zone.ply".
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir + file;
}

bool DatabaseExtentPolygon(ZrDataBase& db, const QString& mapProj4, Polygon& corners, QString& error)
{
    // Emptied first, so a caller that gets false finds no corners left from an earlier call.
    corners.clear();
    const int xChannel = db.GetXIndex();
    const int yChannel = db.GetYIndex();
    if (xChannel < 0 || yChannel < 0) {
        error = Tr("The database does not specify the X and Y columns!", "数据库未指定X、Y列！");
        return false;
    }
    // The minimum starts at the top and the maximum at the bottom of the range, so the first valid
    // point replaces all four. If they are still crossed after the loop, no point was counted.
    double minX = kExtentStart, minY = kExtentStart, maxX = -kExtentStart, maxY = -kExtentStart;
    std::vector<double> xs, ys;
    for (int e = 0; e < db.GetLineCount(); ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        // A line that cannot be read is passed over and does not fail the whole range; the
        // remaining selected lines still count.
        if (!line || !items::ReadLineXY(*line, xChannel, yChannel, nullptr, xs, ys))
            continue;
        // X and Y may come back with different lengths. Only the part both share forms points,
        // which keeps the index inside both arrays.
        const size_t n = std::min(xs.size(), ys.size());
        for (size_t i = 0; i < n; ++i) {
            // A point with one missing coordinate is dropped whole. Otherwise its other coordinate
            // could widen the rectangle although the point has no place on the map.
            if (items::IsMissingSample(xs[i]) || items::IsMissingSample(ys[i]))
                continue;
            minX = std::min(minX, xs[i]);
            maxX = std::max(maxX, xs[i]);
            minY = std::min(minY, ys[i]);
            maxY = std::max(maxY, ys[i]);
        }
    }
    // No point took part: the start values would make a rectangle over the
    // whole number range, which masks nothing sensible.
    if (minX > maxX || minY > maxY) {
        error = Tr("The reference database has no selected point with both X and Y!", "参考数据库中没有X、Y均有值的选中点！");
        return false;
    }
    // The corners run around the rectangle, so consecutive ones share an edge, and the first is
    // not repeated at the end. Points (1,5) and (3,2) give (1,2), (1,5), (3,5), (3,2). A single
    // point passes the test above and gives four equal corners.
    corners = {{minX, minY}, {minX, maxY}, {maxX, maxY}, {maxX, minY}};
    // A geographic database on a projected map: each corner on its own, so
    // the edges need not stay parallel to the axes.
    if (const std::unique_ptr<ZrTransform> transform = items::MakeSurveyToMapTransform(db.GetProjParam(), mapProj4)) {
        for (model::D2DPoint& corner : corners) {
            if (!transform->ExecTransform(corner.x, corner.y)) {
                error = Tr("The range of the reference database cannot be converted to the map's coordinates!",
                           "参考数据库的范围无法转换到地图坐标！");
                // Corners before this one are already in map coordinates. Clearing the list keeps
                // a mix of both systems from reaching the caller.
                corners.clear();
                return false;
            }
        }
    }
    return true;
}

bool WriteMaskPolygons(const model::ZrBase& page, const QStringList& layers, const QString& path)
{
    // The whole text is built in memory before the file is opened, so the length written can be
    // compared with it at the end.
    QByteArray text;
    for (const QString& name : layers) {
        const model::CBaseGroup* layer = page.FindGroup(name);
        // A name that is no longer on the page and a layer without a mask are both passed over
        // silently. If nothing is left, an empty file is written and the result is still true.
        const model::MaskPolygons* mask = layer ? layer->GetMask() : nullptr;
        if (!mask)
            continue;
        int counter = 0;
        for (const Polygon& polygon : mask->polygons) {
            // The number is filled in before the name. In the other order, a layer name holding
            // "%2" would itself be taken for a place marker. The second polygon of layer "A"
            // starts with "poly 1 A".
            text += QStringLiteral("poly %1 %2\r\n").arg(counter++).arg(name).toUtf8();
            for (const model::D2DPoint& p : polygon)
                text += QByteArray::number(p.x, 'f', 6) + "\t\t\t\t" + QByteArray::number(p.y, 'f', 6) + "\r\n";
            text += "\r\n";
        }
    }
    QFile file(path);
    // Opened without text mode, so the "\r\n" endings go out exactly as built. Truncating drops
    // the former content of a longer file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Both the byte count and the flush must succeed, because written data can still sit in the
    // file's buffer and fail only when it goes to disk.
    return file.write(text) == text.size() && file.flush();
}

int ApplyMaskToPage(model::ZrBase& page, const QStringList& layers, const std::vector<Polygon>& polygons, int mode)
{
    int changed = 0;
    for (const QString& name : layers) {
        model::CBaseGroup* layer = page.FindGroup(name);
        // The names were settled in the dialog, but the lookup happens here, so a layer that is
        // not found is left out and not counted.
        if (!layer)
            continue;
        // An existing mask object is kept and refilled below; a new one is made only where the
        // layer has none.
        if (!layer->GetMask())
            layer->SetMask(std::make_unique<model::MaskPolygons>());
        model::MaskPolygons* mask = layer->GetMask();
        // Old polygons go first, so the result replaces the former mask and does not add to it.
        // The layer still counts as changed when no given polygon has three vertices; it then has
        // a mask with the new mode and no polygons.
        mask->RemoveAll();
        mask->SetMode(mode);
        for (const Polygon& polygon : polygons)
            if (polygon.size() >= 3)
                mask->polygons.push_back(polygon);
        ++changed;
    }
    return changed;
}

int ClearMasksOnPage(model::ZrBase& page, const QStringList& layers)
{
    int cleared = 0;
    for (const QString& name : layers) {
        model::CBaseGroup* layer = page.FindGroup(name);
        // Layers without a mask are not counted, so the result is the number of masks taken off,
        // not the number of names given.
        if (layer && layer->GetMask()) {
            layer->SetMask(nullptr);
            ++cleared;
        }
    }
    return cleared;
}

// ---- shared ----------------------------------------------------------------

CDlgGroupMaskBase::CDlgGroupMaskBase(const model::ZrBase* page, bool maskedOnly, QWidget* parent)
    : CZoralDialogEx(parent), m_page(page), m_maskedOnly(maskedOnly)
{
    // Combo and button are made here but placed by the derived dialogs, each in a layout of its
    // own. The list stays empty until a derived class calls FillLayers().
    m_layerList = new QComboBox(this);
    m_layerList->setMinimumWidth(240);
    m_select = new QPushButton(Tr("Select", "选择"), this);
    m_select->setToolTip(Tr("Choose several layers", "选择多个图层"));
    SetControlId(m_layerList, 2117);
    SetControlId(m_select, 1512);
    connect(m_select, &QPushButton::clicked, this, [this] { OnSelect(); });
}

void CDlgGroupMaskBase::OnSelect()
{
    if (!m_page)
        return;
    auto* chooser = new CDlgGroupSelection(this);
    chooser->SetMap(m_page);
    chooser->SetMaskedOnly(m_maskedOnly ? 1 : 0);
    // The selection is held as names and turned into layers just for the chooser. A name that no
    // longer finds a layer drops out here.
    std::vector<const model::CBaseGroup*> chosen;
    for (const QString& name : m_selection)
        if (const model::CBaseGroup* layer = m_page->FindGroup(name))
            chosen.push_back(layer);
    chooser->SetChosen(std::move(chosen));
    // Runs after the page, the filter and the chosen layers have been set, so the chooser has all
    // of them when it fills itself.
    chooser->Initialize();
    // The result arrives in a callback, by which time the chooser may already be destroyed. The
    // guarded pointer turns null in that case and the callback ends early.
    QPointer<CDlgGroupSelection> safe(chooser);
    ZrOpenDialog::Open(*chooser, [this, safe](int result) {
        if (!safe)
            return;
        // Deletion is put off until control is back in the event loop, so the chosen layers can
        // still be read below.
        safe->deleteLater();
        if (result != QDialog::Accepted)
            return;
        m_selection.clear();
        for (const model::CBaseGroup* layer : safe->Chosen())
            if (layer)
                m_selection << layer->GetName();
        // Entry 0 makes SettleTargets() use the list just chosen. If the combo stayed on a single
        // layer, that layer would replace the list on OK.
        m_layerList->setCurrentIndex(0);
    });
}

void CDlgGroupMaskBase::FillLayers()
{
    m_layerList->clear();
    m_layerNames.clear();
    // This entry shifts the layers by one: combo entry i belongs to m_layerNames[i - 1]. It also
    // means the combo is not empty when the page has no fitting layer, so SettleTargets() has to
    // catch that case.
    m_layerList->addItem(Tr("List Selection", "列表选择"));
    if (m_page) {
        for (int i = 0; i < m_page->GetGroupCount(); ++i) {
            const model::CBaseGroup* layer = m_page->GetGroupAt(i);
            if (!layer || (m_maskedOnly && !layer->GetMask()))
                continue;
            m_layerList->addItem(QStringLiteral("%1/%2").arg(layer->GetViewName(), layer->GetName()));
            // Added together with the combo entry and after the same filter, otherwise the two
            // lists would drift apart. The plain name is kept because the visible text also
            // carries the view name.
            m_layerNames << layer->GetName();
        }
    }
    m_layerList->setCurrentIndex(0);
}

bool CDlgGroupMaskBase::SettleTargets()
{
    const int index = m_layerList->currentIndex();
    // A layer picked in the combo replaces the list from "Select". Entry 3 takes m_layerNames[2];
    // entry 0 keeps the list as it is.
    if (index >= 1 && index - 1 < m_layerNames.size())
        m_selection = QStringList{m_layerNames.at(index - 1)};
    if (m_selection.isEmpty()) {
        ZrMessageBox::Show(NoLayerMessage());
        return false;
    }
    m_targets = m_selection;
    return true;
}

void CDlgGroupMaskBase::accept()
{
    // The dialog closes only if OnOK() agrees. On false it stays open with its inputs, so the user
    // can correct them.
    if (OnOK())
        CZoralDialogEx::accept();
}

// ---- apply -----------------------------------------------------------------

CDlgGroupMaskApply::CDlgGroupMaskApply(const model::ZrBase* page, QWidget* parent)
    : CDlgGroupMaskBase(page, false, parent)
{
    setWindowTitle(Tr("Apply Polygon File to Mask Layer", "应用多边形文件到掩膜图层"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\MaskFolder\\ApplyPolygonMaskLayer.htm"));
    m_source = new QComboBox(this);
    m_source->addItems({Tr("Polygon File Acquisition", "多边形文件获取"),
                        Tr("Get the range of the data area", "获取数据区范围")});
    m_fileEdit = new QLineEdit(this);
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_dbList = new QComboBox(this);
    m_modeList = new QComboBox(this);
    // The order matters: the index of the entry is handed on as the mask mode, 0 for inside and 1
    // for outside.
    m_modeList->addItems({Tr("Retain inside", "保留内部"), Tr("Retain outside", "保留外部")});
    SetControlId(m_source, 1443);
    SetControlId(m_fileEdit, 2583);
    SetControlId(m_browse, 2582);
    SetControlId(m_dbList, 2720);
    SetControlId(m_modeList, 1442);

    auto* form = new QFormLayout;
    AddRow(this, form, Tr("Obtain Manner of Mask Region", "掩膜区域获取方式"), m_source);
    AddRow(this, form, Tr("Polygon Mask File (.Ply)", "多边形掩膜文件(.Ply)"), FileRow(this, m_fileEdit, m_browse));
    AddRow(this, form, Tr("Obtain Range Database", "获取范围数据库"), m_dbList);
    auto* layerRow = new QWidget(this);
    auto* h = new QHBoxLayout(layerRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(m_layerList, 1);
    h->addWidget(m_select);
    AddRow(this, form, Tr("Masked Layer", "掩膜图层"), layerRow);
    AddRow(this, form, Tr("Retain Zone", "保留区域"), m_modeList);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Apply the mask", "应用掩膜")));

    connect(m_source, &QComboBox::currentIndexChanged, this, [this] { UpdateSource(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { Browse(); });
}

void CDlgGroupMaskApply::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = mapdlg::MapDialogSettings(iniPath, kApplySection, projectFolder);
    // A folder set earlier through SetFolder() stays; the project folder is only the fallback.
    if (m_folder.isEmpty())
        m_folder = projectFolder;
}

void CDlgGroupMaskApply::SetDatabases(const std::vector<ZrDataBase*>& databases)
{
    m_databases = databases;
}

void CDlgGroupMaskApply::Initialize()
{
    if (!m_page)
        return;
    FillLayers();
    m_dbList->clear();
    // A null database still gets an entry, with empty text, so that combo positions match
    // positions in m_databases. ReadExtent() relies on this.
    for (ZrDataBase* db : m_databases)
        m_dbList->addItem(db ? db->GetDbName() : QString());
    // Defaults come before the remembered values, so a missing or unusable setting leaves a
    // defined choice. The lists are filled above because ApplyIndex() checks against their counts.
    m_source->setCurrentIndex(0);
    m_dbList->setCurrentIndex(m_dbList->count() > 0 ? 0 : -1);
    m_modeList->setCurrentIndex(0);
    ApplyIndex(m_settings, m_source, QStringLiteral("MaskRangeType"));
    m_settings.ApplyText(m_fileEdit, QStringLiteral("PlyName"));
    ApplyIndex(m_settings, m_dbList, QStringLiteral("ReferDB"));
    ApplyIndex(m_settings, m_layerList, QStringLiteral("Group"));
    ApplyIndex(m_settings, m_modeList, QStringLiteral("Mode"));
    // Called directly, since the combo sends no change signal when its index stays 0, and the
    // fields would then keep a wrong enabled state.
    UpdateSource();
}

void CDlgGroupMaskApply::UpdateSource()
{
    const bool fromFile = m_source->currentIndex() == 0;
    m_fileEdit->setEnabled(fromFile);
    m_browse->setEnabled(fromFile);
    m_dbList->setEnabled(!fromFile);
}

void CDlgGroupMaskApply::Browse()
{
    const QString chosen = ZrFilePicker::GetSaveFileName(Tr("Open Polygon File", "打开多边形文件"),
                                                         PolygonFilePath(m_folder, m_fileEdit->text()), kPlyFilter, this);
    TakeChosenFile(chosen, m_fileEdit, m_folder);
}

bool CDlgGroupMaskApply::ReadPolygons()
{
    const QString path = PolygonFilePath(m_folder, m_fileEdit->text());
    std::vector<std::vector<Point2d>> read;
    // Reading goes into a local list. A file that fails or is empty leaves m_polygons as it was.
    if (!CZoralMath::ReadPlyFile(path, read)) {
        ZrMessageBox::Show(Tr("Failed to open %1 file!", "打开%1文件失败！").arg(path));
        return false;
    }
    if (read.empty()) {
        ZrMessageBox::Show(Tr("File %1 is empty!", "文件%1为空！").arg(path));
        return false;
    }
    // The reader's point type differs from the map's, so each ring is copied point by point. Rings
    // with fewer than three vertices are kept here and dropped later by ApplyMaskToPage().
    m_polygons.clear();
    m_polygons.reserve(read.size());
    for (const std::vector<Point2d>& ring : read) {
        Polygon polygon;
        polygon.reserve(ring.size());
        for (const Point2d& p : ring)
            polygon.emplace_back(p.x, p.y);
        m_polygons.push_back(std::move(polygon));
    }
    return true;
}

bool CDlgGroupMaskApply::ReadExtent()
{
    const int index = m_dbList->currentIndex();
    // Covers both an index of -1 (nothing chosen) and a null entry in the list; both end in the
    // same message.
    ZrDataBase* db = index >= 0 && index < static_cast<int>(m_databases.size()) ? m_databases[size_t(index)] : nullptr;
    if (!db) {
        ZrMessageBox::Show(Tr("The reference database was not found!", "未找到参考数据库！"));
        return false;
    }
    Polygon corners;
    QString error;
    if (!DatabaseExtentPolygon(*db, m_page ? m_page->GetProj4String() : QString(), corners, error)) {
        ZrMessageBox::Show(error);
        return false;
    }
    m_polygons = {std::move(corners)};
    return true;
}

bool CDlgGroupMaskApply::OnOK()
{
    const bool fromFile = m_source->currentIndex() == 0;
    ClearCheckSet();
    AddCheckComboBox(m_source, kTextNotEmpty, true);
    // Only the control of the chosen source is checked. An empty file name must not block a mask
    // taken from a database, nor the reverse.
    if (fromFile)
        AddCheckEditBox(m_fileEdit, kTextNotEmpty, true);
    else
        AddCheckComboBox(m_dbList, kTextNotEmpty, true);
    AddCheckComboBox(m_layerList, kTextNotEmpty, true);
    AddCheckComboBox(m_modeList, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    if (!SettleTargets())
        return false;
    if (!(fromFile ? ReadPolygons() : ReadExtent()))
        return false;
    // Reached once all checks and the reading have succeeded, so a refused OK does not change the
    // remembered inputs. The choices are stored as positions, which is how ApplyIndex() reads them
    // back.
    m_mode = m_modeList->currentIndex();
    m_settings.SetText(QStringLiteral("MaskRangeType"), QString::number(m_source->currentIndex()));
    m_settings.SetText(QStringLiteral("PlyName"), m_fileEdit->text());
    m_settings.SetText(QStringLiteral("ReferDB"), QString::number(m_dbList->currentIndex()));
    m_settings.SetText(QStringLiteral("Group"), QString::number(m_layerList->currentIndex()));
    m_settings.SetText(QStringLiteral("Mode"), QString::number(m_modeList->currentIndex()));
    m_settings.Write();
    return true;
}

// ---- clear -----------------------------------------------------------------

CDlgGroupMaskClear::CDlgGroupMaskClear(const model::ZrBase* page, QWidget* parent) : CDlgGroupMaskBase(page, true, parent)
{
    setWindowTitle(Tr("Clear Mask Layer", "清除掩膜图层"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\MaskFolder\\ClearMaskLayer.htm"));
    auto* form = new QFormLayout;
    auto* layerRow = new QWidget(this);
    auto* h = new QHBoxLayout(layerRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(m_layerList, 1);
    h->addWidget(m_select);
    AddRow(this, form, Tr("Masked Layer", "掩膜图层"), layerRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Clear the mask", "清除掩膜")));
    // This dialog has no remembered inputs and no Initialize(), so the layers are listed on
    // construction. The page must therefore be complete before the dialog is made.
    FillLayers();
}

bool CDlgGroupMaskClear::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_layerList, kTextNotEmpty, true);
    return CheckControlSet() && SettleTargets();
}

// ---- extract ---------------------------------------------------------------

CDlgGroupMaskToPly::CDlgGroupMaskToPly(const model::ZrBase* page, QWidget* parent) : CDlgGroupMaskBase(page, true, parent)
{
    setWindowTitle(Tr("Extract Polygon File from Layer", "从图层提取多边形文件"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\MaskFolder\\ExtractPolygonFromLayer.htm"));
    m_fileEdit = new QLineEdit(this);
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    SetControlId(m_fileEdit, 2583);
    SetControlId(m_browse, 2582);
    auto* form = new QFormLayout;
    AddRow(this, form, Tr("Polygon Mask File (.Ply)", "多边形掩膜文件(.Ply)"), FileRow(this, m_fileEdit, m_browse));
    auto* layerRow = new QWidget(this);
    auto* h = new QHBoxLayout(layerRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(m_layerList, 1);
    h->addWidget(m_select);
    AddRow(this, form, Tr("Map Layer", "地图图层"), layerRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Write the polygon file", "写出多边形文件")));
    connect(m_browse, &QPushButton::clicked, this, [this] { Browse(); });
}

void CDlgGroupMaskToPly::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = mapdlg::MapDialogSettings(iniPath, kExtractSection, projectFolder);
    if (m_folder.isEmpty())
        m_folder = projectFolder;
}

void CDlgGroupMaskToPly::Initialize()
{
    if (!m_page)
        return;
    FillLayers();
    // Set after FillLayers(), because the remembered layer is a position in the list that was just
    // built.
    m_settings.ApplyText(m_fileEdit, QStringLiteral("PlyName"));
    ApplyIndex(m_settings, m_layerList, QStringLiteral("Group"));
}

void CDlgGroupMaskToPly::Browse()
{
    const QString chosen = ZrFilePicker::GetOpenFileName(Tr("Open Polygon File", "打开多边形文件"),
                                                         PolygonFilePath(m_folder, m_fileEdit->text()), kPlyFilter, this);
    TakeChosenFile(chosen, m_fileEdit, m_folder);
}

bool CDlgGroupMaskToPly::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_fileEdit, kTextNotEmpty, true);
    AddCheckComboBox(m_layerList, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    QString path = PolygonFilePath(m_folder, m_fileEdit->text());
    if (!ProcessTools::CheckFileCreate(path, 0))
        return false;
    if (!SettleTargets() || !m_page)
        return false;
    // Unlike apply and clear, the work is done while the dialog is still open. A failed write
    // therefore returns to the dialog, where another name can be given.
    if (!WriteMaskPolygons(*m_page, m_targets, path)) {
        ZrMessageBox::Show(Tr("Failed to create %1 file!", "创建%1文件失败！").arg(path));
        return false;
    }
    m_settings.SetText(QStringLiteral("PlyName"), m_fileEdit->text());
    m_settings.SetText(QStringLiteral("Group"), QString::number(m_layerList->currentIndex()));
    m_settings.Write();
    return true;
}

// ---- commands --------------------------------------------------------------

namespace {

CMainFrame* MainFrameOf(QWidget* parent)
{
    // Gives null when the parent is another kind of widget or null itself; the settings lookup
    // receives that null.
    return qobject_cast<CMainFrame*>(parent);
}

} // namespace

bool RunApplyMask(QWidget* parent, CMapDoc& doc, const std::vector<ZrDataBase*>& databases)
{
    model::ZrBasemap* page = doc.GetBasemap();
    if (!page)
        return false;
    CDlgGroupMaskApply dlg(page, parent);
    const mapdlg::ProjectMapSettingsPlace settings = mapdlg::ProjectMapSettings(MainFrameOf(parent));
    dlg.SetSettingsFile(settings.ini, settings.folder);
    dlg.SetDatabases(databases);
    dlg.Initialize();
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return false;
    // Opened after the dialog was accepted, so cancelling touches nothing. It lives to the end of
    // the function and so spans both the change and the modified flag.
    MapEditScope scope(&doc);
    ApplyMaskToPage(*page, dlg.Targets(), dlg.Polygons(), dlg.Mode());
    doc.SetModifiedFlag(true);
    return true;
}

bool RunClearMask(QWidget* parent, CMapDoc& doc)
{
    model::ZrBasemap* page = doc.GetBasemap();
    if (!page)
        return false;
    CDlgGroupMaskClear dlg(page, parent);
    // Cancelling returns before the edit scope exists, so the document is not marked as modified.
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return false;
    MapEditScope scope(&doc);
    ClearMasksOnPage(*page, dlg.Targets());
    doc.SetModifiedFlag(true);
    return true;
}

bool RunExtractMask(QWidget* parent, CMapDoc& doc)
{
    model::ZrBasemap* page = doc.GetBasemap();
    if (!page)
        return false;
    CDlgGroupMaskToPly dlg(page, parent);
    const mapdlg::ProjectMapSettingsPlace settings = mapdlg::ProjectMapSettings(MainFrameOf(parent));
    dlg.SetSettingsFile(settings.ini, settings.folder);
    dlg.Initialize();
    // No edit scope and no modified flag here: OnOK() has already written the file and the page is
    // the same as before.
    return ZrModalDialog::Run(dlg) == QDialog::Accepted;
}

void InstallMaskCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // The document is looked up each time a command runs or its state is asked for, not once at
    // registration, so the commands follow the active window. The frame is held by pointer and
    // must outlive its commands.
    auto activeDoc = [main]() -> CMapDoc* {
        CDlgMapView* view = GetActiveMapView(*main);
        CMapDoc* doc = view ? view->GetMapDoc() : nullptr;
        return doc && doc->GetBasemap() ? doc : nullptr;
    };
    auto enabled = [activeDoc] { return activeDoc() != nullptr; };
    frame.RegisterCommand(
        kCmdApplyLayerMask,
        [main, activeDoc] {
            CMapDoc* doc = activeDoc();
            // Checked again although the command is enabled only with a document, since the active
            // window can change in between. The busy check stops a change to a document that is in
            // use.
            if (!doc || ZrBusyGuard::RefuseIfBusy(doc, main))
                return;
            std::vector<ZrDataBase*> databases;
            main->GetOpenDatabases(databases);
            RunApplyMask(main, *doc, databases);
        },
        enabled);
    frame.RegisterCommand(
        kCmdClearLayerMask,
        [main, activeDoc] {
            CMapDoc* doc = activeDoc();
            if (!doc || ZrBusyGuard::RefuseIfBusy(doc, main))
                return;
            RunClearMask(main, *doc);
        },
        enabled);
    frame.RegisterCommand(
        kCmdExtractMaskPolygons,
        [main, activeDoc] {
            CMapDoc* doc = activeDoc();
            // There is no busy check because this command reads the page and does not change it.
            if (doc)
                RunExtractMask(main, *doc);
        },
        enabled);
}

} // namespace zr::mask
