// "Voxel Topographic Relief": its controls, the keep choices, the remembered
// inputs and the new file on OK.
#include "scene3d/voxel/dialogs/CDlg3DVoxelSurface.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/GridFileFilter.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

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

namespace {

// The values are positions in the mode list that OnInitDialog fills in this order. OnModeChanged
// and OnOK compare currentIndex() with them, so reordering the two items without changing these
// numbers would swap the two ways of making the file.
constexpr int kTopoRelief = 0;
constexpr int kClip = 1;

void TellRelief(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, parent);
}

} // namespace

CDlg3DVoxelSurface::CDlg3DVoxelSurface(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("Voxel Topographic Relief", "体素地形起伏"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DReliefVoxelWithTopographic.htm"));

    m_voxelLayer = new QComboBox(this);
    m_voxelLayer->setToolTip(Tr("The voxel layer whose file is used", "使用其文件的体素图层"));
    SetControlId(m_voxelLayer, kVoxelLayer);
    m_mode = new QComboBox(this);
    m_mode->setToolTip(Tr("Attach a relief surface, or clear cells by one or two surfaces",
                          "附加起伏面，或按一个或两个曲面清除单元"));
    SetControlId(m_mode, kMode);
    m_top = zr::scene3d::Make3DGridCombo(this, Tr("The relief grid, or the upper clipping surface", "起伏网格或上裁剪面"), kTop);
    QPushButton* topBrowse = zr::scene3d::Make3DBrowseButton(this, Tr("Choose the top surface grid", "选择顶面网格"), kTopBrowse);
    topBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_bottom = zr::scene3d::Make3DGridCombo(this, Tr("The lower clipping surface", "下裁剪面"), kBottom);
    m_bottomBrowse =
        zr::scene3d::Make3DBrowseButton(this, Tr("Choose the bottom surface grid", "选择底面网格"), kBottomBrowse);
    m_bottomBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_keep = new QComboBox(this);
    m_keep->setToolTip(Tr("Which cells keep their values", "保留哪些单元的数值"));
    SetControlId(m_keep, kKeep);
    m_output = zr::scene3d::Make3DEdit(this, Tr("Name of the new voxel file (.zrvox)", "新体素文件名（.zrvox）"), kOutput);
    QPushButton* outputBrowse =
        zr::scene3d::Make3DBrowseButton(this, Tr("Choose where the new voxel file goes", "选择新体素文件的位置"), kOutputBrowse);
    outputBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    auto* form = new QFormLayout;
    form->addRow(Tr("Voxel Layer", "体素图层"), m_voxelLayer);
    form->addRow(Tr("3D Surface Loading Mode", "三维曲面加载方式"), m_mode);
    form->addRow(Tr("Top Surface", "顶面"), zr::mapdlg::FieldWithButton(m_top, topBrowse));
    form->addRow(Tr("Bottom Surface", "底面"), zr::mapdlg::FieldWithButton(m_bottom, m_bottomBrowse));
    form->addRow(Tr("Voxel Save Position", "体素保留位置"), m_keep);
    form->addRow(Tr("3D Voxel Relief File Name", "三维体素起伏文件名"), zr::mapdlg::FieldWithButton(m_output, outputBrowse));

    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Write the new voxel file and show it", "写出新体素文件并显示"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(520);

    // activated fires only when the user picks an entry, not when code sets the index. That is why
    // OnInitDialog calls the On...Changed handlers itself after filling the boxes, and why
    // LoadSettings can restore indexes without starting them.
    connect(m_voxelLayer, &QComboBox::activated, this, [this](int) { OnVoxelChanged(); });
    connect(m_mode, &QComboBox::activated, this, [this](int) { OnModeChanged(); });
    // The folder comes first so that it belongs to the grid just picked, then the keep choices are
    // rebuilt, because they depend on whether both surface boxes hold text.
    connect(m_top, &QComboBox::activated, this, [this](int) {
        OnTopChanged();
        UpdateKeepChoices();
    });
    connect(m_bottom, &QComboBox::activated, this, [this](int) {
        OnBottomChanged();
        UpdateKeepChoices();
    });
    // Typing in a surface box offers the keep choices once it loses the focus.
    for (QComboBox* box : {m_top, m_bottom})
        if (QLineEdit* edit = box->lineEdit())
            connect(edit, &QLineEdit::editingFinished, this, [this] { UpdateKeepChoices(); });
    connect(topBrowse, &QPushButton::clicked, this, [this] { OnBrowseTop(); });
    connect(m_bottomBrowse, &QPushButton::clicked, this, [this] { OnBrowseBottom(); });
    connect(outputBrowse, &QPushButton::clicked, this, [this] { OnBrowseOutput(); });
}

CDlg3DVoxelSurface::~CDlg3DVoxelSurface() = default;

// Expects the scene, target, open grids and settings to be set already. Lists are filled first,
// then the remembered inputs are laid over them, and only then do the change handlers run, so that
// enabled states and folders match what was restored.
void CDlg3DVoxelSurface::OnInitDialog()
{
    // Cleared so that ResultLayer() cannot report a layer from an earlier run of the same dialog.
    m_result = nullptr;
    if (m_scene)
        zr::scene3d::voxel::ListVoxelLayers(*m_voxelLayer, m_scene);
    m_mode->clear();
    m_mode->addItems({Tr("Topo Relief", "地形起伏"), Tr("Clip", "裁剪")});
    m_mode->setCurrentIndex(kTopoRelief);
    // With three open grids an active index of 5 becomes 2 and -1 becomes 0. The empty list is
    // handled apart because std::clamp needs its upper bound to be no lower than its lower one,
    // and the size less one would be -1.
    const int active = m_openGrids.isEmpty() ? -1 : std::clamp(m_activeGrid, 0, int(m_openGrids.size()) - 1);
    zr::mapdlg::ListOpenGrids(*m_top, m_openGrids, active);
    zr::mapdlg::ListOpenGrids(*m_bottom, m_openGrids, -1);
    // The bottom box starts blank, since a text in it counts as a second surface for
    // UpdateKeepChoices and for a clip in OnOK.
    m_bottom->setEditText(QString());
    // A typed surface name is taken in the project folder until a listed or
    // browsed grid gives its box a folder.
    const QString project = zr::scene3d::DialogFolderWithSlash(ProcessTools::m_strProjectDir);
    m_outputDir = project;
    m_topDir = project;
    m_bottomDir = project;

    UpdateKeepChoices();
    LoadSettings();
    OnVoxelChanged();
    OnModeChanged();
    OnTopChanged();
    OnBottomChanged();
    UpdateKeepChoices();
}

// Lays the remembered inputs over the freshly filled lists. It relies on OnInitDialog having
// filled the voxel, mode and surface boxes first, because list choices are restored by position.
void CDlg3DVoxelSurface::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    settings.ApplyIndex(m_voxelLayer, QStringLiteral("InVoxel"));
    settings.ApplyIndex(m_mode, QStringLiteral("SurfaceMode"));
    zr::scene3d::ApplyRememberedGrid(settings, m_top, QStringLiteral("GridTop"));
    zr::scene3d::ApplyRememberedGrid(settings, m_bottom, QStringLiteral("GridBottom"));
    // The two entries of the keep list depend on the surface names just restored, so the list is
    // rebuilt before the remembered position is applied to it.
    UpdateKeepChoices();
    settings.ApplyIndex(m_keep, QStringLiteral("VoxelReserve"));
    settings.ApplyText(m_output, QStringLiteral("OutVoxelName"));
}

// Runs from OnOK only after the new file has been written, so a refused or failed OK leaves the
// remembered inputs as they were. The keys must match those LoadSettings reads.
void CDlg3DVoxelSurface::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("InVoxel"), QString::number(m_voxelLayer->currentIndex()));
    settings.SetText(QStringLiteral("SurfaceMode"), QString::number(m_mode->currentIndex()));
    settings.SetText(QStringLiteral("GridTop"), m_top->currentText());
    settings.SetText(QStringLiteral("GridBottom"), m_bottom->currentText());
    settings.SetText(QStringLiteral("VoxelReserve"), QString::number(m_keep->currentIndex()));
    settings.SetText(QStringLiteral("OutVoxelName"), m_output->text());
    settings.Write();
}

// Proposes an output name from the chosen layer's file, replacing what the name box held. A source
// called ore.v2.zrvox gives ore.v2_undulate.zrvox, because completeBaseName drops only the last
// extension. The output folder is not touched.
void CDlg3DVoxelSurface::OnVoxelChanged()
{
    const int index = m_voxelLayer->currentIndex();
    // The item data of a voxel entry is the index GetLayer takes, not the row in the box. The cast
    // gives null when that layer is of another kind, and the name then stays as it is.
    const auto* layer = m_scene && index >= 0 ? dynamic_cast<const C3DVoxel*>(
                                                    m_scene->GetLayer(m_voxelLayer->itemData(index).toInt()))
                                              : nullptr;
    if (!layer)
        return;
    m_output->setText(QFileInfo(DialogNameOf(layer->VoxelPath)).completeBaseName() + QStringLiteral("_undulate.zrvox"));
}

// Only a clip uses the lower surface and the keep choice. The boxes are disabled but keep their
// contents, so switching to relief and back loses nothing, and OnOK ignores them while relief is
// chosen.
void CDlg3DVoxelSurface::OnModeChanged()
{
    const bool clip = m_mode->currentIndex() == kClip;
    m_bottom->setEnabled(clip);
    m_bottomBrowse->setEnabled(clip);
    m_keep->setEnabled(clip);
}

// Rows of the box are matched to m_openGrids by position, so the box must list the open grids in
// the same order. The output folder is written only on success, which lets the callers pass a
// member directly.
bool CDlg3DVoxelSurface::FolderOfListedGrid(const QComboBox* box, QString& folder) const
{
    // The text is looked up instead of using currentIndex(), because in an editable box the index
    // can still point at an earlier row after another name was typed.
    const int index = box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Covers both a name that is not in the box (-1) and a row beyond the open grids.
    if (index < 0 || index >= m_openGrids.size())
        return false;
    folder = DialogFolderOf(m_openGrids[index]);
    return true;
}

// The result is ignored on purpose: for a name that is not listed, m_topDir keeps the project
// folder or the folder last browsed to.
void CDlg3DVoxelSurface::OnTopChanged() { FolderOfListedGrid(m_top, m_topDir); }

void CDlg3DVoxelSurface::OnBottomChanged() { FolderOfListedGrid(m_bottom, m_bottomDir); }

// With both surfaces named, the choice is between the cells in the middle and those at both ends;
// with one or none it is between lower and upper. The mode is not looked at. OnOK hands the chosen
// position to SetClipSurfaces, so the order of the entries carries meaning.
void CDlg3DVoxelSurface::UpdateKeepChoices()
{
    // The position is noted before clear() resets it to -1, and carried over by number, not by
    // meaning. With Upper chosen (1), naming the second surface leaves position 1, which now reads
    // Both Ends. A list without a choice starts at 0.
    const int noted = std::max(0, m_keep->currentIndex());
    const bool both = !m_top->currentText().trimmed().isEmpty() && !m_bottom->currentText().trimmed().isEmpty();
    m_keep->clear();
    if (both)
        m_keep->addItems({Tr("Middle", "中间"), Tr("Both Ends", "两端")});
    else
        m_keep->addItems({Tr("Lower", "下部"), Tr("Upper", "上部")});
    m_keep->setCurrentIndex(std::min(noted, m_keep->count() - 1));
}

// The picker opens at the present folder and name; cancelling changes nothing. Folder and name are
// then updated together because OnOK joins them again into the path of the grid.
void CDlg3DVoxelSurface::OnBrowseTop()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Select Surface Grid", "选择曲面网格"),
                                                           m_topDir + m_top->currentText(),
                                                           zr::mapdlg::GridFileFilter(), this);
    if (path.isEmpty())
        return;
    m_topDir = DialogFolderOf(path);
    m_top->setEditText(DialogNameOf(path));
    // setEditText fires neither activated nor editingFinished, so the keep choices have to be
    // refreshed here.
    UpdateKeepChoices();
}

void CDlg3DVoxelSurface::OnBrowseBottom()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Select Surface Grid", "选择曲面网格"),
                                                           m_bottomDir + m_bottom->currentText(),
                                                           zr::mapdlg::GridFileFilter(), this);
    if (path.isEmpty())
        return;
    m_bottomDir = DialogFolderOf(path);
    m_bottom->setEditText(DialogNameOf(path));
    UpdateKeepChoices();
}

// Only stores the folder and shows the bare name. The extension and the question about replacing a
// file are left to OnOK, which sees typed names as well.
void CDlg3DVoxelSurface::OnBrowseOutput()
{
    const QString path = zr::ZrFilePicker::GetSaveFileName(Tr("Voxel File", "体素文件"),
                                                           m_outputDir + QStringLiteral("*.zrvox"),
                                                           Tr("Voxel File (*.zrvox)", "体素文件 (*.zrvox)"), this);
    if (path.isEmpty())
        return;
    m_outputDir = DialogFolderOf(path);
    m_output->setText(DialogNameOf(path));
}

// Works from cheap checks to lasting effects: controls, surface files, output name, reading the
// voxel, applying the surfaces, writing, then settings and the new layer. Each refusal before the
// write returns false with the dialog still open.
bool CDlg3DVoxelSurface::OnOK()
{
    const bool clip = m_mode->currentIndex() == kClip;
    // OnOK can run several times on one dialog, so the checks of the last attempt are dropped
    // before new ones are added.
    ClearCheckSet();
    AddCheckComboBox(m_voxelLayer, kTextNotEmpty, true, Tr("Voxel Layer", "体素图层"));
    AddCheckComboBox(m_mode, kTextNotEmpty, true, Tr("3D Surface Loading Mode", "三维曲面加载方式"));
    // A clip may use either surface, so neither box is required by itself and the test that at
    // least one is named comes later. Relief cannot do without the top grid.
    if (clip)
        AddCheckComboBox(m_keep, kTextNotEmpty, true, Tr("Voxel Save Position", "体素保留位置"));
    else
        AddCheckComboBox(m_top, kTextNotEmpty, true, Tr("Top Surface", "顶面"));
    AddCheckEditBox(m_output, kTextNotEmpty, true, Tr("3D Voxel Relief File Name", "三维体素起伏文件名"));
    if (!CheckControlSet() || !m_scene)
        return false;
    const int index = m_voxelLayer->currentIndex();
    auto* source = index >= 0 ? dynamic_cast<C3DVoxel*>(m_scene->GetLayer(m_voxelLayer->itemData(index).toInt()))
                              : nullptr;
    if (!source)
        return false;

    // Trimmed in the same way as in UpdateKeepChoices, so a box holding only spaces counts as
    // empty in both places.
    const QString topText = m_top->currentText().trimmed();
    const QString bottomText = m_bottom->currentText().trimmed();
    QString topPath;
    QString bottomPath;
    int keep = 0;
    if (!clip) {
        topPath = zr::scene3d::DialogPathIn(m_topDir, topText);
        if (!QFileInfo(topPath).isFile()) {
            TellRelief(Tr("Surface grid %1 does not exist!", "曲面网格%1不存在！").arg(topPath), this);
            return false;
        }
    } else {
        if (topText.isEmpty() && bottomText.isEmpty()) {
            TellRelief(Tr("Please add at least a 3D surface!", "请至少添加一个三维曲面！"), this);
            return false;
        }
        if (!topText.isEmpty()) {
            topPath = zr::scene3d::DialogPathIn(m_topDir, topText);
            if (!QFileInfo(topPath).isFile()) {
                TellRelief(Tr("Top 3D surface file not find! \n%1", "顶面三维曲面文件不存在！\n%1").arg(topPath), this);
                return false;
            }
        }
        // An empty bottom text leaves bottomPath empty, which is how SetClipSurfaces is told that
        // only the top surface takes part; the same holds for topPath.
        if (!bottomText.isEmpty()) {
            bottomPath = zr::scene3d::DialogPathIn(m_bottomDir, bottomText);
            if (!QFileInfo(bottomPath).isFile()) {
                TellRelief(Tr("Bottom 3D surface file not find! \n%1", "底面三维曲面文件不存在！\n%1").arg(bottomPath), this);
                return false;
            }
        }
        keep = std::max(0, m_keep->currentIndex());
    }

    QString name = m_output->text().trimmed();
    // The last six characters are compared in any case: relief.ZRVOX stays as typed, while relief
    // becomes relief.zrvox and dem.grd becomes dem.grd.zrvox.
    if (name.right(6).compare(QStringLiteral(".zrvox"), Qt::CaseInsensitive) != 0)
        name += QStringLiteral(".zrvox");
    m_outputPath = zr::scene3d::DialogPathIn(m_outputDir, name);
    // Asked before the voxel file is read, so a No costs no waiting. Any answer but Yes keeps the
    // dialog open for another name.
    if (QFileInfo::exists(m_outputPath)
        && zr::ZrMessageBox::Show(Tr("Voxel File%1 already exists, do you want to replace it?", "体素文件%1已存在，是否替换？")
                                      .arg(name),
                                  QStringLiteral("Tip!"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, this)
               != QMessageBox::Yes)
        return false;

    // The surfaces go into a model of its own, read from the layer's file, so the layer shown in
    // the scene is not altered.
    zr::scene3d::voxel::VoxelModel model;
    if (!model.ReadFileByTag(source->VoxelPath)) {
        TellRelief(zr::scene3d::voxel::VoxelReadMessage(model.LastReadResult(), source->VoxelPath), this);
        return false;
    }
    const bool applied = clip ? model.SetClipSurfaces(keep, topPath, bottomPath) : model.SetReliefSurface(topPath);
    if (!applied) {
        TellRelief(model.LastError(), this);
        return false;
    }
    // Written beside the target and renamed over it once complete.
    if (!model.SaveFile(m_outputPath)) {
        TellRelief(zr::scene3d::voxel::VoxelWriteMessage(m_outputPath), this);
        return false;
    }
    SaveSettings();
    // The dialog closes with OK as soon as the file is written. Whether the layer could also be
    // shown is told by ResultLayer(), not by the return value.
    accept();

    // A copy is completed with the dialog's scene, so the target set by the opener stays
    // unchanged.
    zr::scene3d::voxel::Voxel3DTarget target = m_target;
    if (!target.scene)
        target.scene = m_scene;
    zr::scene3d::voxel::VoxelLayerSetup setup;
    setup.name = zr::scene3d::voxel::VoxelResultLayerName(m_outputPath);
    setup.fileKind = model.GridType == zr::scene3d::voxel::kLithologyGrid ? 1
                    : model.GridType == zr::scene3d::voxel::kRectilinearGrid ? 2
                                                                           : 0;
    setup.voxelPath = m_outputPath;
    // The new layer takes its drawing method, colours and smoothing from the source. They are read
    // before AddVoxelResultLayer runs, since that call can replace a layer of the same name.
    setup.renderMethod = source->RenderMethod;
    setup.colorPath = source->ColorPath;
    setup.smoothing = source->Smoothing;
    m_result = zr::scene3d::voxel::AddVoxelResultLayer(target, setup, this);
    return true;
}

namespace zr::scene3d::voxel {

// The setters must come before OnInitDialog, which fills the lists from the scene and the open
// grids and reads the settings. An OK whose layer could not be shown returns false although the
// file was written.
bool Run3DVoxelSurfaceDialog(QWidget* parent, Zr3DBase& scene, C3DView* view)
{
    CDlg3DVoxelSurface dialog(parent);
    dialog.SetScene(&scene);
    Voxel3DTarget target;
    target.scene = &scene;
    target.view = view;
    dialog.SetTarget(target);
    const Frame3DInputs inputs = MainFrame3DInputs(parent);
    if (inputs.hasFrame)
        dialog.SetOpenGrids(inputs.grids, inputs.activeGrid);
    UseProjectSettings(dialog, inputs);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

} // namespace zr::scene3d::voxel
