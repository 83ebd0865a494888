// "Voxel Cutting": its controls, the remembered inputs and the cut model on OK.
#include "scene3d/voxel/dialogs/CDlg3DVoxelCutting.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/PolygonSet.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using zr::mapdlg::Tr;
using zr::scene3d::DialogFolderOf;
using zr::scene3d::DialogNameOf;
using zr::scene3d::voxel::C3DVoxel;

namespace zr::scene3d::voxel {

// OnOK shows this when both check boxes are off, before it opens any file.
QString NoClippingRegionText()
{
    return Tr("No clipping region is selected: check Plane Cutting, Depth Cutting or both.",
              "未选择裁剪区域：请勾选平面裁剪、深度裁剪或两者。");
}

// Equal limits get this message too: OnOK demands Depth Min strictly below Depth Max, so 50 and 50
// is refused like 60 and 50.
QString DepthRangeWrongText()
{
    return Tr("The depth range is wrong: Depth Min must be less than Depth Max.",
              "深度范围有误：最小深度必须小于最大深度。");
}

// Takes the joined path, folder included, so that the user sees where the name from the edit box
// was looked for.
QString PolygonMissingText(const QString& path)
{
    return QStringLiteral("%1 The file does not exist!").arg(path);
}

// One text for two cases OnOK treats alike: Read fails, or it succeeds with a polygon count of
// zero.
QString PolygonDamagedText(const QString& path)
{
    return Tr("The polygon file %1 cannot be read or holds no polygon.", "多边形文件%1无法读取或不含多边形。").arg(path);
}

} // namespace zr::scene3d::voxel

namespace {

// Index of "Retain inside" in m_retain. The same number goes to ClipByPolygons and into the
// settings, so it has to match the order in which OnInitDialog adds the two items.
constexpr int kRetainInside = 0;

void TellCutting(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, parent);
}

// Ignores case, so "AREA.PLY" counts as having ".ply" and gets no second extension. A text shorter
// than the ending is compared whole and simply does not match.
bool EndsWith(const QString& text, const QString& ending)
{
    return text.right(ending.size()).compare(ending, Qt::CaseInsensitive) == 0;
}

} // namespace

// Builds and connects the controls but fills in no data: the scene is set after construction, so
// the lists, defaults and remembered inputs wait for OnInitDialog.
CDlg3DVoxelCutting::CDlg3DVoxelCutting(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("Voxel Cutting", "体素切割"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\.htm"));

    m_voxelLayer = new QComboBox(this);
    m_voxelLayer->setToolTip(Tr("The voxel layer whose model is cut", "被切割模型的体素图层"));
    SetControlId(m_voxelLayer, kVoxelLayer);
    m_planeCutting = new QCheckBox(Tr("Plane Cutting", "平面裁剪"), this);
    m_planeCutting->setToolTip(Tr("Cut whole columns of cells by the polygons of a polygon file",
                                  "按多边形文件中的多边形切割整列单元"));
    SetControlId(m_planeCutting, kPlaneCutting);
    m_polygon = zr::scene3d::Make3DEdit(this, Tr("The polygon file (.ply)", "多边形文件（.ply）"), kPolygon);
    m_polygonBrowse = zr::scene3d::Make3DBrowseButton(this, Tr("Choose the polygon file", "选择多边形文件"), kPolygonBrowse);
    m_polygonBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_retain = new QComboBox(this);
    m_retain->setToolTip(Tr("Which columns keep their values", "哪些列保留数值"));
    SetControlId(m_retain, kRetain);
    m_depthCutting = new QCheckBox(Tr("Depth Cutting", "深度裁剪"), this);
    m_depthCutting->setToolTip(Tr("Keep only the layers of cells whose centre lies in the range",
                                  "只保留中心位于范围内的单元层"));
    SetControlId(m_depthCutting, kDepthCutting);
    m_depthMin = zr::scene3d::Make3DEdit(this, Tr("Lower elevation of the kept range", "保留范围的下限高程"), kDepthMin);
    m_depthMax = zr::scene3d::Make3DEdit(this, Tr("Upper elevation of the kept range", "保留范围的上限高程"), kDepthMax);
    m_output = zr::scene3d::Make3DEdit(this, Tr("Name of the new voxel file (.zrvox)", "新体素文件名（.zrvox）"), kOutput);
    QPushButton* outputBrowse =
        zr::scene3d::Make3DBrowseButton(this, Tr("Choose where the new voxel file goes", "选择新体素文件的位置"), kOutputBrowse);
    outputBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    auto* form = new QFormLayout;
    form->addRow(Tr("Voxel Layer", "体素图层"), m_voxelLayer);
    form->addRow(m_planeCutting);
    form->addRow(Tr("Polygon File", "多边形文件"), zr::mapdlg::FieldWithButton(m_polygon, m_polygonBrowse));
    form->addRow(Tr("Retain Position", "保留位置"), m_retain);
    form->addRow(m_depthCutting);
    form->addRow(Tr("Depth Min", "最小深度"), m_depthMin);
    form->addRow(Tr("Depth Max", "最大深度"), m_depthMax);
    form->addRow(Tr("Cutting Voxel File", "切割体素文件"), zr::mapdlg::FieldWithButton(m_output, outputBrowse));

    // The OK button runs OnOK, which calls accept() itself once the file is written; a refused
    // input therefore leaves the dialog open with everything the user typed.
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Cut the model, write the new voxel file and show it",
                                                  "切割模型、写出新体素文件并显示"),
                                         [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(520);

    // activated and clicked are emitted for user actions, not for setCurrentIndex or setChecked.
    // Values set by OnInitDialog and LoadSettings thus do not reach these handlers, which is why
    // OnInitDialog calls them itself at its end.
    connect(m_voxelLayer, &QComboBox::activated, this, [this](int) { OnVoxelChanged(); });
    connect(m_planeCutting, &QCheckBox::clicked, this, [this] { OnPlaneCuttingClicked(); });
    connect(m_depthCutting, &QCheckBox::clicked, this, [this] { OnDepthCuttingClicked(); });
    connect(m_polygonBrowse, &QPushButton::clicked, this, [this] { OnBrowsePolygon(); });
    connect(outputBrowse, &QPushButton::clicked, this, [this] { OnBrowseOutput(); });
}

CDlg3DVoxelCutting::~CDlg3DVoxelCutting() = default;

// Needs SetScene first. The order matters: fill the lists, set defaults, lay the remembered inputs
// over them, then run the handlers so that the dependent fields match the final state.
void CDlg3DVoxelCutting::OnInitDialog()
{
    m_result = nullptr;
    // Filled before LoadSettings, which selects the remembered layer by its index and needs the
    // items to be there.
    zr::scene3d::voxel::ListVoxelLayers(*m_voxelLayer, m_scene);
    const QString project = zr::scene3d::DialogFolderWithSlash(ProcessTools::m_strProjectDir);
    m_polygonDir = project;
    m_retain->clear();
    // The item order is part of the stored format: "VoxelReserve" keeps the index, so swapping the
    // items would reverse the meaning of saved settings and of the value OnOK hands to the cut.
    m_retain->addItems({Tr("Retain inside", "保留内部"), Tr("Retain outside", "保留外部")});
    m_retain->setCurrentIndex(kRetainInside);
    m_outputDir = project;
    m_planeCutting->setChecked(true);
    m_depthCutting->setChecked(false);
    LoadSettings();
    // Runs after LoadSettings because the restored index decides which layer the output name and
    // the depth limits are taken from.
    OnVoxelChanged();
    OnPlaneCuttingClicked();
    OnDepthCuttingClicked();
}

// A check box whose key is empty or absent keeps the default from OnInitDialog. Stored text that
// is no number reads as 0 and clears the box. The depth limits are not stored; OnVoxelChanged
// derives them from the chosen layer.
void CDlg3DVoxelCutting::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    settings.ApplyIndex(m_voxelLayer, QStringLiteral("InVoxel"));
    if (const QString t = settings.Text(QStringLiteral("CutXY")); !t.isEmpty())
        m_planeCutting->setChecked(t.toInt() != 0);
    settings.ApplyText(m_polygon, QStringLiteral("PlyName"));
    settings.ApplyIndex(m_retain, QStringLiteral("VoxelReserve"));
    if (const QString t = settings.Text(QStringLiteral("CutZ")); !t.isEmpty())
        m_depthCutting->setChecked(t.toInt() != 0);
    settings.ApplyText(m_output, QStringLiteral("OutVoxelName"));
}

// Called by OnOK only after the new file is written, so refused or failed attempts are not
// remembered. Without an open settings file it does nothing, and the cut still counts as done.
void CDlg3DVoxelCutting::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    // The position in the list is stored, not the layer's name, so after layers were added or
    // removed the same number can select another layer.
    settings.SetText(QStringLiteral("InVoxel"), QString::number(m_voxelLayer->currentIndex()));
    settings.SetText(QStringLiteral("CutXY"), QString::number(m_planeCutting->isChecked() ? 1 : 0));
    settings.SetText(QStringLiteral("PlyName"), m_polygon->text());
    settings.SetText(QStringLiteral("VoxelReserve"), QString::number(m_retain->currentIndex()));
    settings.SetText(QStringLiteral("CutZ"), QString::number(m_depthCutting->isChecked() ? 1 : 0));
    settings.SetText(QStringLiteral("OutVoxelName"), m_output->text());
    settings.Write();
}

// Without a voxel layer behind the selection the three fields keep their text. Otherwise all three
// are overwritten, including anything the user typed there for the previous layer.
void CDlg3DVoxelCutting::OnVoxelChanged()
{
    const int index = m_voxelLayer->currentIndex();
    // The combo box item carries the number that GetLayer takes; the row in the list is not that
    // number. The cast yields null for a layer of another type.
    const auto* layer = m_scene && index >= 0 ? dynamic_cast<const C3DVoxel*>(
                                                    m_scene->GetLayer(m_voxelLayer->itemData(index).toInt()))
                                              : nullptr;
    if (!layer)
        return;
    const QString file = DialogNameOf(layer->VoxelPath);
    // Only the last extension is dropped: "ore.v2.zrvox" gives "ore.v2_clipping.zrvox". A name
    // without a point is used whole.
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    m_output->setText((dot >= 0 ? file.left(dot) : file) + QStringLiteral("_clipping.zrvox"));
    // The bottom and the top of the model's cell layers.
    m_depthMin->setText(QString::asprintf("%lf", layer->z0));
    // With z0 = -100, nz = 20 and dz = 5 the top is -100 + 20 * 5 = 0, shown as "0.000000". The
    // initial range thus spans the whole height of the grid.
    m_depthMax->setText(QString::asprintf("%lf", layer->z0 + layer->nz * layer->dz));
}

// Disabled fields keep their text, and OnOK registers no checks for them, so a leftover polygon
// name cannot block a cut by depth alone.
void CDlg3DVoxelCutting::OnPlaneCuttingClicked()
{
    const bool on = m_planeCutting->isChecked();
    m_polygon->setEnabled(on);
    m_polygonBrowse->setEnabled(on);
    m_retain->setEnabled(on);
}

// Both limits follow the check box; OnOK reads them only while it is on.
void CDlg3DVoxelCutting::OnDepthCuttingClicked()
{
    const bool on = m_depthCutting->isChecked();
    m_depthMin->setEnabled(on);
    m_depthMax->setEnabled(on);
}

// The chosen path is split: the folder goes to m_polygonDir, the edit box shows the bare name, and
// OnOK joins the two again. Cancelling changes neither.
void CDlg3DVoxelCutting::OnBrowsePolygon()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Open a polygon file", "打开多边形文件"),
                                                           m_polygonDir + m_polygon->text(),
                                                           Tr("Polygon File (*.ply)", "多边形文件 (*.ply)"), this);
    if (path.isEmpty())
        return;
    m_polygonDir = DialogFolderOf(path);
    m_polygon->setText(DialogNameOf(path));
}

// Sets folder and name together, as for the polygon file. The question about replacing an existing
// file is asked in OnOK, since a name can also be typed without browsing.
void CDlg3DVoxelCutting::OnBrowseOutput()
{
    const QString path = zr::ZrFilePicker::GetSaveFileName(Tr("Voxel File", "体素文件"),
                                                           m_outputDir + QStringLiteral("*.zrvox"),
                                                           Tr("Voxel File(*.zrvox)", "体素文件(*.zrvox)"), this);
    if (path.isEmpty())
        return;
    m_outputDir = DialogFolderOf(path);
    m_output->setText(DialogNameOf(path));
}

// All inputs are settled before the model is read, and the cut works on a local model, so the
// source layer is not touched. Until the file is saved, every refusal returns false and leaves the
// dialog open for another try.
bool CDlg3DVoxelCutting::OnOK()
{
    using namespace zr::scene3d::voxel;
    const bool plane = m_planeCutting->isChecked();
    const bool depth = m_depthCutting->isChecked();
    // The checks are registered afresh on each press because they depend on the two check boxes,
    // which may have changed since the last one.
    ClearCheckSet();
    AddCheckComboBox(m_voxelLayer, kTextNotEmpty, true, Tr("Voxel Layer", "体素图层"));
    if (plane) {
        AddCheckEditBox(m_polygon, kTextNotEmpty, true, Tr("Polygon File", "多边形文件"));
        AddCheckComboBox(m_retain, kTextNotEmpty, true, Tr("Retain Position", "保留位置"));
    }
    if (depth) {
        AddCheckEditBox(m_depthMin, kReal, true, Tr("Depth Min", "最小深度"));
        AddCheckEditBox(m_depthMax, kReal, true, Tr("Depth Max", "最大深度"));
    }
    AddCheckEditBox(m_output, kTextNotEmpty, true, Tr("Cutting Voxel File", "切割体素文件"));
    if (!CheckControlSet())
        return false;
    if (!plane && !depth) {
        TellCutting(NoClippingRegionText(), this);
        return false;
    }
    const int index = m_voxelLayer->currentIndex();
    auto* source = m_scene && index >= 0
                       ? dynamic_cast<C3DVoxel*>(m_scene->GetLayer(m_voxelLayer->itemData(index).toInt()))
                       : nullptr;
    if (!source)
        return false;

    QString polygonPath;
    PolygonSet polygons;
    int retain = kRetainInside;
    if (plane) {
        // "area" becomes "area.ply" before it is joined to the folder; the edit box itself is left
        // as typed.
        QString name = m_polygon->text().trimmed();
        if (!EndsWith(name, QStringLiteral(".ply")))
            name += QStringLiteral(".ply");
        polygonPath = zr::scene3d::DialogPathIn(m_polygonDir, name);
        if (!QFileInfo(polygonPath).isFile()) {
            TellCutting(PolygonMissingText(polygonPath), this);
            return false;
        }
        // A file without polygons would clear (or keep) every column.
        if (!polygons.Read(polygonPath) || polygons.PolygonCount() == 0) {
            TellCutting(PolygonDamagedText(polygonPath), this);
            return false;
        }
        // With nothing selected currentIndex() is -1, which max turns into 0, the inside choice.
        retain = std::max(0, m_retain->currentIndex());
    }
    double low = 0, high = 0;
    if (depth) {
        low = m_depthMin->text().trimmed().toDouble();
        high = m_depthMax->text().trimmed().toDouble();
        // Written as a negation so that a NaN limit is refused as well: every comparison with NaN
        // is false.
        if (!(low < high)) {
            TellCutting(DepthRangeWrongText(), this);
            return false;
        }
    }

    QString name = m_output->text().trimmed();
    if (!EndsWith(name, QStringLiteral(".zrvox")))
        name += QStringLiteral(".zrvox");
    // Set before the remaining steps, so OutputPath() can name a file that was never written when
    // OnOK returns false.
    m_outputPath = zr::scene3d::DialogPathIn(m_outputDir, name);
    // Asked before the model is read, so that answering No costs no waiting.
    if (QFileInfo::exists(m_outputPath)
        && zr::ZrMessageBox::Show(Tr("Voxel File%1 already exists, do you want to replace it?", "体素文件%1已存在，是否替换？")
                                      .arg(name),
                                  QStringLiteral("Tip!"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, this)
               != QMessageBox::Yes)
        return false;

    VoxelModel model;
    // The model comes from the layer's file, not from the layer. A read the user cancelled ends
    // without a message.
    if (!model.ReadFileByTag(source->VoxelPath)) {
        if (model.LastReadResult() != VoxelReadResult::Cancelled)
            TellCutting(VoxelReadMessage(model.LastReadResult(), source->VoxelPath), this);
        return false;
    }
    // Both cuts run on the same model one after the other, so a cell keeps its value only if it
    // passes each cut that is switched on.
    if (plane)
        model.ClipByPolygons(retain, polygons);
    // The range is kept whatever the retain choice says.
    if (depth)
        model.ClipByElevation(0, low, high);
    // Written beside the target and renamed over it once complete: a failure
    // leaves an earlier file of the name whole.
    if (!model.SaveFile(m_outputPath)) {
        TellCutting(VoxelWriteMessage(m_outputPath), this);
        return false;
    }
    SaveSettings();
    accept();

    // Works on a copy, so falling back to the dialog's own scene does not alter the target the
    // opener set.
    Voxel3DTarget target = m_target;
    if (!target.scene)
        target.scene = m_scene;
    // The new layer takes render method, colours and smoothing from the source layer, so that it
    // looks like the one it was cut from. Its kind follows the grid type of the model.
    VoxelLayerSetup setup;
    setup.name = VoxelResultLayerName(m_outputPath);
    setup.fileKind = model.GridType == kLithologyGrid ? 1 : model.GridType == kRectilinearGrid ? 2 : 0;
    setup.voxelPath = m_outputPath;
    setup.renderMethod = source->RenderMethod;
    setup.colorPath = source->ColorPath;
    setup.smoothing = source->Smoothing;
    // The file already exists and the dialog is closed here, so the result is true even if no
    // layer could be added; callers have to test ResultLayer() for null.
    m_result = AddVoxelResultLayer(target, setup, this);
    return true;
}
