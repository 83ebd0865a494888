// "3D Thick Slice": its controls, the defaults from the voxel layer, the
// remembered inputs, the preview and the computation on OK.
#include "scene3d/voxel/dialogs/CDlg3DThickTangentPlane.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/view/CChart3DPreview.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DThickTangentPlane.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItem>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::C3DLayer;
using zr::scene3d::voxel::C3DThickTangentPlane;
using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::ThickSliceSeries;
using zr::scene3d::voxel::VoxelModel;

namespace {

// These letters go into labels and messages and also form the start of the settings keys, as in
// "XTangent", so they must not be translated.
constexpr const char* kAxis[3] = {"X", "Y", "Z"};

void Tell(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, parent);
}

// The voxel layer's origin, cell size and cell count along one axis.
void AxisOf(const C3DVoxel& v, int axis, double& origin, double& size, int& count)
{
    // Any axis other than 0 or 1 is read as Z, so callers must stay within 0 to 2.
    origin = axis == 0 ? v.x0 : axis == 1 ? v.y0 : v.z0;
    size = axis == 0 ? v.dx : axis == 1 ? v.dy : v.dz;
    count = axis == 0 ? v.nx : axis == 1 ? v.ny : v.nz;
}

} // namespace

// Lays out one column per direction and connects the buttons. The values come later from
// OnInitDialog, which needs the scene.
CDlg3DThickTangentPlane::CDlg3DThickTangentPlane(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Thick Slice", "三维厚切片"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DThickSlice.htm"));

    m_voxelList = new QComboBox(this);
    m_voxelList->setToolTip(Tr("The voxel layer the slices are cut from", "切片所取自的体素图层"));
    SetControlId(m_voxelList, kVoxelList);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Tr("Voxel Map", "体素图"), this), 0, 0);
    grid->addWidget(m_voxelList, 0, 1, 1, 3);
    const QString rows[5] = {Tr("Single Slice", "单切片"), Tr("Starting Position", "起始位置"),
                             Tr("Ending Position", "终止位置"), Tr("Step", "步长"), Tr("Thickness", "厚度")};
    // Row 0 holds the voxel list and row 1 the direction boxes, so the five labels start at row 2.
    // They must stay in step with the fixed rows 2 to 6 used for the controls below.
    for (int r = 0; r < 5; ++r)
        grid->addWidget(new QLabel(rows[r], this), r + 2, 0);
    for (int a = 0; a < 3; ++a) {
        const QString axis = QString::fromLatin1(kAxis[a]);
        m_direction[a] = new QCheckBox(Tr("%1 Direction", "%1 方向").arg(axis), this);
        m_direction[a]->setToolTip(Tr("Slabs across %1", "沿 %1 方向的切片").arg(axis));
        SetControlId(m_direction[a], kDirection[a]);
        m_single[a] = new QCheckBox(this);
        m_single[a]->setToolTip(Tr("Only the first slab of the series", "只取该方向的第一个切片"));
        SetControlId(m_single[a], kSingle[a]);
        m_start[a] = zr::scene3d::Make3DEdit(this, Tr("Where the series starts (map units)", "起始位置（地图单位）"), kStart[a]);
        m_end[a] = zr::scene3d::Make3DEdit(this, Tr("Where the series ends (map units)", "终止位置（地图单位）"), kEnd[a]);
        m_step[a] = zr::scene3d::Make3DEdit(this, Tr("Distance between slab centres", "切片中心间距"), kStep[a]);
        m_thickness[a] = zr::scene3d::Make3DEdit(this, Tr("Thickness of each slab", "每个切片的厚度"), kThickness[a]);
        grid->addWidget(m_direction[a], 1, a + 1);
        grid->addWidget(m_single[a], 2, a + 1);
        grid->addWidget(m_start[a], 3, a + 1);
        grid->addWidget(m_end[a], 4, a + 1);
        grid->addWidget(m_step[a], 5, a + 1);
        grid->addWidget(m_thickness[a], 6, a + 1);
        // Ticking a box changes only which fields can be edited. The picture waits for the Preview
        // button.
        connect(m_direction[a], &QCheckBox::clicked, this, [this] { UpdateControlStates(); });
        connect(m_single[a], &QCheckBox::clicked, this, [this] { UpdateControlStates(); });
    }
    auto* previewButton = new QPushButton(Tr("Preview", "预览"), this);
    previewButton->setAutoDefault(false);
    SetControlId(previewButton, kPreviewButton);
    auto* defaultButton = new QPushButton(Tr("Default", "默认"), this);
    defaultButton->setAutoDefault(false);
    SetControlId(defaultButton, kDefaultButton);
    zr::scene3d::voxel::DressPreviewButtons(previewButton, defaultButton);
    auto* frame = new QFrame(this);
    frame->setMinimumSize(zr::scene3d::CChart3DPreview::kDefaultWidth, zr::scene3d::CChart3DPreview::kDefaultHeight);
    SetControlId(frame, kPreviewFrame);
    m_preview = new zr::scene3d::CChart3DPreview(frame);
    m_preview->PlaceOn(frame);

    auto* side = new QVBoxLayout;
    side->addWidget(frame, 1);
    auto* sideButtons = new QHBoxLayout;
    sideButtons->addWidget(previewButton);
    sideButtons->addWidget(defaultButton);
    side->addLayout(sideButtons);
    auto* body = new QHBoxLayout;
    body->addLayout(grid);
    body->addLayout(side, 1);
    // OnOK calls accept() itself once the slices are made, so its return value is not needed here.
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Make the thick slices", "生成厚切片"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addWidget(buttons);

    // activated reports a choice by the user, not a setCurrentIndex from code. OnInitDialog and
    // LoadSettings therefore call FillDefaults themselves after changing the selection.
    connect(m_voxelList, &QComboBox::activated, this, [this](int) { FillDefaults(); });
    connect(previewButton, &QPushButton::clicked, this, [this] { UpdatePreview(); });
    connect(defaultButton, &QPushButton::clicked, this, [this] { OnDefault(); });
}

CDlg3DThickTangentPlane::~CDlg3DThickTangentPlane() = default;

// Null when the preview holds no layer or one of another class; UpdatePreview then builds a new
// one.
C3DThickTangentPlane* CDlg3DThickTangentPlane::PreviewLayer() const
{
    return dynamic_cast<C3DThickTangentPlane*>(m_preview->PreviewLayer());
}

// Gives the name under which OnOK looks for a layer to replace. D:\vox\ore.v2.dat leads to
// "Thick-Slice_ore.v2"; both kinds of slash count, whatever the platform. A file name without a
// point yields the bare prefix.
QString CDlg3DThickTangentPlane::LayerNameFor(const QString& voxelPath)
{
    // The text after the last folder separator, up to its last point.
    const int slash = std::max(voxelPath.lastIndexOf(QLatin1Char('\\')), voxelPath.lastIndexOf(QLatin1Char('/')));
    // Without a separator slash is -1, so the text is taken from position 0, which is the whole of
    // it.
    const QString file = voxelPath.mid(slash + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("Thick-Slice_") + (dot < 0 ? QString() : file.left(dot));
}

// The item data is the layer's index in the scene, so the list is valid only as long as the order
// of the layers does not change. Null without a scene, without a selection or when the layer is no
// voxel. The scene keeps ownership.
C3DVoxel* CDlg3DThickTangentPlane::SelectedVoxel() const
{
    if (!m_scene || m_voxelList->currentIndex() < 0)
        return nullptr;
    return dynamic_cast<C3DVoxel*>(m_scene->GetLayer(m_voxelList->currentData().toInt()));
}

// Works in layers, each overwriting the one before: fixed values, then defaults from the selected
// voxel, then either the edited layer's series or the remembered settings. The control states and
// the preview come last because they depend on the final values.
void CDlg3DThickTangentPlane::OnInitDialog()
{
    m_result = nullptr;
    m_voxelList->clear();
    if (m_scene)
        zr::scene3d::ListReferenceLayers(*m_voxelList, *m_scene, [](const C3DLayer& layer) {
            return layer.LayerType == zr::scene3d::layer3d::kVoxel;
        });
    // The dialog goes on after this message. With nothing selected, FillDefaults returns at once
    // and the thickness stays at the 0 set below.
    if (m_voxelList->count() == 0)
        Tell(Tr("3D voxel map is not loaded, please add a 3D voxel map first!", "未加载三维体素图，请先添加三维体素图！"),
             this);
    for (int a = 0; a < 3; ++a) {
        m_thickness[a]->setText(QStringLiteral("0"));
        m_direction[a]->setChecked(a == 0);
        m_single[a]->setChecked(false);
    }
    FillDefaults();
    if (m_layer) {
        // Finds the voxel the edited layer was cut from by its file path, ignoring case; the first
        // match is taken.
        for (int i = 0; i < m_voxelList->count(); ++i) {
            const auto* voxel = dynamic_cast<const C3DVoxel*>(m_scene->GetLayer(m_voxelList->itemData(i).toInt()));
            if (voxel && voxel->VoxelPath.compare(m_layer->VoxelPath, Qt::CaseInsensitive) == 0) {
                m_voxelList->setCurrentIndex(i);
                break;
            }
        }
        FillDefaults();
        // Lets the loop reach the three separately named series by index, in the order X, Y, Z of
        // the columns.
        const ThickSliceSeries* series[3] = {&m_layer->XSeries, &m_layer->YSeries, &m_layer->ZSeries};
        for (int a = 0; a < 3; ++a) {
            m_direction[a]->setChecked(series[a]->Enabled == 1);
            m_single[a]->setChecked(series[a]->Single != 0);
            m_start[a]->setText(zr::FormatTrimmed(series[a]->Start));
            m_end[a]->setText(zr::FormatTrimmed(series[a]->End));
            m_step[a]->setText(zr::FormatTrimmed(series[a]->Step));
            m_thickness[a]->setText(zr::FormatTrimmed(series[a]->Thickness));
        }
    } else {
        LoadSettings();
    }
    // Needed because setChecked does not emit clicked, so the handlers that normally do this have
    // not run.
    UpdateControlStates();
    UpdatePreview();
}

// Overwrites the four numbers of all three directions, ticked or not, with values that fit the
// selected voxel; the check boxes stay. Anything to be kept must be set after this call, which is
// why LoadSettings and the editing branch fill in their numbers later.
void CDlg3DThickTangentPlane::FillDefaults()
{
    const C3DVoxel* voxel = SelectedVoxel();
    if (!voxel)
        return;
    for (int a = 0; a < 3; ++a) {
        double origin = 0, size = 0;
        int count = 0;
        AxisOf(*voxel, a, origin, size, count);
        // One eighth of the length. With origin 0 and 80 cells of size 5 the length is 400, so
        // start is 0, end 400 and step 50.
        const double step = count * size * 0.125;
        m_start[a]->setText(zr::FormatTrimmed(origin));
        m_end[a]->setText(zr::FormatTrimmed(origin + count * size));
        m_step[a]->setText(zr::FormatTrimmed(step));
        // A tenth of the step, rounded to a whole number: a step of 50 gives 5, a step of 4 gives
        // 0.
        m_thickness[a]->setText(QString::asprintf("%0.0f", step / 10));
    }
}

// An unticked direction greys its whole column. A single slab needs just its position and
// thickness, so the other end and the step are greyed as well. Greyed fields keep their text.
void CDlg3DThickTangentPlane::UpdateControlStates()
{
    for (int a = 0; a < 3; ++a) {
        const bool on = m_direction[a]->isChecked();
        const bool series = on && !m_single[a]->isChecked();
        // Z runs downwards from its end: its end is where a single slab sits.
        QLineEdit* anchor = a == 2 ? m_end[a] : m_start[a];
        QLineEdit* other = a == 2 ? m_start[a] : m_end[a];
        anchor->setEnabled(on);
        m_single[a]->setEnabled(on);
        m_thickness[a]->setEnabled(on);
        other->setEnabled(series);
        m_step[a]->setEnabled(series);
    }
}

// Checks the controls and fills one series per direction. Returns the voxel to cut, or null if
// something is missing or invalid; series must not be used then, as it may be half filled. Preview
// and OK both read through here and so accept the same inputs.
C3DVoxel* CDlg3DThickTangentPlane::ReadInputs(std::array<ThickSliceSeries, 3>& series)
{
    ClearCheckSet();
    AddCheckComboBox(m_voxelList, kTextNotEmpty, true, Tr("Voxel Map", "体素图"));
    for (int a = 0; a < 3; ++a) {
        if (!m_direction[a]->isChecked())
            continue;
        const QString axis = QString::fromLatin1(kAxis[a]);
        AddCheckEditBox(m_start[a], kReal, true, Tr("%1 Starting Position", "%1 起始位置").arg(axis));
        AddCheckEditBox(m_end[a], kReal, true, Tr("%1 Ending Position", "%1 终止位置").arg(axis));
        AddCheckEditBox(m_thickness[a], kReal, true, Tr("%1 Thickness", "%1 厚度").arg(axis));
        AddCheckEditBox(m_step[a], kPositiveReal, true, Tr("%1 Step", "%1 步长").arg(axis));
    }
    if (!CheckControlSet())
        return nullptr;
    C3DVoxel* voxel = SelectedVoxel();
    if (!voxel)
        return nullptr;
    for (int a = 0; a < 3; ++a) {
        ThickSliceSeries& s = series[static_cast<std::size_t>(a)];
        // Starts from a fresh value so that nothing from an earlier use of the array carries over.
        s = ThickSliceSeries();
        s.Enabled = m_direction[a]->isChecked() ? 1 : 0;
        s.Single = m_single[a]->isChecked() ? 1 : 0;
        if (s.Enabled) {
            s.Start = zr::Atof(m_start[a]->text());
            s.End = zr::Atof(m_end[a]->text());
            s.Step = zr::Atof(m_step[a]->text());
            s.Thickness = zr::Atof(m_thickness[a]->text());
            // Applies to a single slab too, although one of the two fields is greyed then. Equal
            // values pass.
            if (s.Start > s.End) {
                Tell(QStringLiteral("The start data and  data of %1 direction error!").arg(QLatin1String(kAxis[a])), this);
                return nullptr;
            }
        } else {
            double origin = 0, size = 0;
            int count = 0;
            AxisOf(*voxel, a, origin, size, count);
            // A direction that is off gets the grid's own positions instead of the typed ones:
            // origin 0 with 80 cells of size 5 gives start 0, step 5 and end 79 * 5 = 395.
            s.Start = origin;
            s.Step = size;
            s.End = origin + (count - 1) * size;
            s.Thickness = 0;
        }
    }
    return voxel;
}

// Gives the layer the voxel's path and colouring and the three series, so the slabs look like the
// voxel they come from. Nothing is computed here; CreateFromModel or CreateFromFile must follow.
void CDlg3DThickTangentPlane::Configure(C3DThickTangentPlane& layer, const C3DVoxel& voxel,
                                        const std::array<ThickSliceSeries, 3>& series)
{
    layer.VoxelPath = voxel.VoxelPath;
    layer.RenderMethod = voxel.RenderMethod;
    layer.ColorPath = voxel.ColorPath;
    layer.Smoothing = voxel.Smoothing;
    layer.ClassColors = voxel.ClassColors;
    layer.ClassBreaks = voxel.ClassBreaks;
    layer.XSeries = series[0];
    layer.YSeries = series[1];
    layer.ZSeries = series[2];
}

// Keeps two things between calls, the loaded model and the layer on show. When only numbers have
// changed, both are reused and the voxel file is not read again.
void CDlg3DThickTangentPlane::UpdatePreview()
{
    std::array<ThickSliceSeries, 3> series;
    const C3DVoxel* voxel = ReadInputs(series);
    if (!voxel)
        return;
    C3DThickTangentPlane* shown = PreviewLayer();
    // Both the layer on show and the loaded model must belong to the chosen file. If either does
    // not, a new layer is built, though the model may still be fit for use, as tested below.
    const bool reuse = shown && shown->VoxelPath.compare(voxel->VoxelPath, Qt::CaseInsensitive) == 0 &&
                       m_previewModel && m_previewModelPath.compare(voxel->VoxelPath, Qt::CaseInsensitive) == 0;
    if (!reuse) {
        // The old picture goes: an empty layer shows nothing.
        if (shown)
            m_preview->SetPreviewLayer(std::make_unique<C3DThickTangentPlane>());
        if (!m_previewModel)
            m_previewModel = std::make_unique<VoxelModel>();
        // The test for an empty path matters because two empty paths would compare equal, and the
        // model would be taken as loaded before any file had been read.
        if (m_previewModelPath.compare(voxel->VoxelPath, Qt::CaseInsensitive) != 0 || m_previewModelPath.isEmpty()) {
            // Cleared before the load, so that after a failure the path does not vouch for a model
            // that was not read, and the next preview tries again.
            m_previewModelPath.clear();
            ++m_previewLoads;
            if (!m_previewModel->LoadFile(voxel->VoxelPath)) {
                // An empty text means that there is nothing to report. The function returns either
                // way and leaves the emptied picture.
                const QString why = zr::scene3d::voxel::VoxelReadMessage(m_previewModel->LastReadResult(), voxel->VoxelPath);
                if (!why.isEmpty())
                    Tell(why, this);
                return;
            }
            m_previewModelPath = voxel->VoxelPath;
        }
    }
    std::unique_ptr<C3DThickTangentPlane> fresh;
    // In the reuse case the layer is owned by the preview and is changed in place. Otherwise fresh
    // owns it until it is handed over below.
    C3DThickTangentPlane* layer = reuse ? shown : nullptr;
    if (!layer) {
        fresh = std::make_unique<C3DThickTangentPlane>();
        layer = fresh.get();
    }
    Configure(*layer, *voxel, series);
    // The preview's GL context is current during the build and is given back only if it was
    // obtained.
    const bool current = m_preview->MakeCurrent();
    layer->CreateFromModel(*m_previewModel);
    if (current)
        m_preview->DoneCurrent();
    if (!layer->LastError().isEmpty())
        Tell(layer->LastError(), this);
    // A new layer is moved into the preview. A reused one is already there and only has to be
    // shown again with its new contents.
    if (fresh)
        m_preview->SetPreviewLayer(std::move(fresh));
    else
        m_preview->RefreshPreviewLayer();
}

// Builds a complete layer first and touches the scene only afterwards, so a false return leaves
// the scene as it was and the dialog open. Inputs and the question about an existing name come
// before the computation, as that is the costly part.
bool CDlg3DThickTangentPlane::OnOK()
{
    if (!m_scene)
        return false;
    std::array<ThickSliceSeries, 3> series;
    C3DVoxel* voxel = ReadInputs(series);
    if (!voxel)
        return false;
    QString name;
    C3DLayer* existing = nullptr;
    // An edited layer keeps its name, so there is nothing to look up or ask.
    if (!m_layer) {
        name = LayerNameFor(voxel->VoxelPath);
        existing = m_scene->FindLayer(name);
        if (existing && !zr::scene3d::AskReplace3DLayer(name, this))
            return false;
    }

    // Computed out of sight, apart from the scene: the scene changes only
    // once every slab is done.
    auto built = std::make_unique<C3DThickTangentPlane>();
    built->SetName(m_layer ? m_layer->GetName() : name);
    Configure(*built, *voxel, series);
    // Remembered so that a dialog driven without being shown is not brought up by the failure
    // branch.
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    int done = 0;
    {
        // The scene's GL context is current just for the build; the scope has ended before any
        // message box opens.
        zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
        done = built->CreateFromFile();
    }
    // Zero stands for a build that gave no result. The dialog comes back with its inputs still in
    // place, and a message appears only if the layer left one.
    if (!done) {
        if (wasVisible)
            show();
        if (!built->LastError().isEmpty())
            Tell(built->LastError(), this);
        return false;
    }
    // The edited layer object stays and takes over the new contents, so pointers to it remain
    // good.
    if (m_layer) {
        m_layer->ReplaceContents(std::move(*built));
        m_result = m_layer;
    } else if (existing && existing->LayerType == zr::scene3d::layer3d::kThickSlice) {
        // A thick-slice layer of the name keeps its place, look and order.
        auto* same = static_cast<C3DThickTangentPlane*>(existing);
        same->ReplaceContents(std::move(*built));
        m_result = same;
    } else {
        // The user agreed to replace the layer of the name; AddLayer drops it.
        m_result = built.get();
        m_scene->AddLayer(std::move(built));
    }
    // The slices show instead of the voxel they are cut from.
    voxel->Visible = 0;
    // The box in the layer tree has to follow the flag. There may be no tree or no item for this
    // layer.
    if (m_scene->GetLayerTree() && voxel->TreeItem)
        voxel->TreeItem->setCheckState(Qt::Unchecked);
    // Reached only after a successful build, so a failed or cancelled run does not replace the
    // remembered inputs.
    SaveSettings();
    accept();
    return true;
}

// Used for new slices only; an edited layer brings its own values. The voxel has to come first,
// because choosing it refills every number through FillDefaults and would wipe out values loaded
// earlier.
void CDlg3DThickTangentPlane::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (const QString voxel = settings.Text(QStringLiteral("Voxel")); !voxel.isEmpty()) {
        // The stored number is a place in the list, not a file. If the list has become shorter,
        // the selection is cleared with -1, and FillDefaults then leaves the numbers as they are.
        const int index = zr::Atoi(voxel);
        m_voxelList->setCurrentIndex(index >= 0 && index < m_voxelList->count() ? index : -1);
        FillDefaults();
    }
    for (int a = 0; a < 3; ++a) {
        const QString axis = QString::fromLatin1(kAxis[a]);
        if (const QString on = settings.Text(axis + QStringLiteral("Tangent")); !on.isEmpty())
            m_direction[a]->setChecked(zr::Atoi(on) != 0);
        if (const QString single = settings.Text(axis + QStringLiteral("Single")); !single.isEmpty())
            m_single[a]->setChecked(zr::Atoi(single) != 0);
        settings.ApplyText(m_start[a], axis + QStringLiteral("Min"));
        settings.ApplyText(m_end[a], axis + QStringLiteral("Max"));
        // The "Cells" key holds the distance between slabs, not a number of cells; SaveSettings
        // writes it the same way.
        settings.ApplyText(m_step[a], axis + QStringLiteral("Cells"));
        settings.ApplyText(m_thickness[a], axis + QStringLiteral("Thick"));
    }
}

// Must use the same keys as LoadSettings. Numbers go in as the text of the field, also for
// directions that are off. Without an open settings file the inputs are not remembered, and OnOK
// still succeeds.
void CDlg3DThickTangentPlane::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("Voxel"), QString::number(m_voxelList->currentIndex()));
    for (int a = 0; a < 3; ++a) {
        const QString axis = QString::fromLatin1(kAxis[a]);
        settings.SetText(axis + QStringLiteral("Tangent"), QString::number(m_direction[a]->isChecked() ? 1 : 0));
        settings.SetText(axis + QStringLiteral("Single"), QString::number(m_single[a]->isChecked() ? 1 : 0));
        settings.SetText(axis + QStringLiteral("Min"), m_start[a]->text());
        settings.SetText(axis + QStringLiteral("Max"), m_end[a]->text());
        settings.SetText(axis + QStringLiteral("Cells"), m_step[a]->text());
        settings.SetText(axis + QStringLiteral("Thick"), m_thickness[a]->text());
    }
    settings.Write();
}

namespace zr::scene3d::voxel {

// Takes no main frame, unlike Run3DSliceDialog, because thick slices write no database that would
// have to be opened afterwards.
bool Run3DThickSliceDialog(QWidget* parent, Zr3DBase& scene, C3DThickTangentPlane* edit)
{
    return RunLayerDialog<CDlg3DThickTangentPlane>(parent, scene, edit);
}

} // namespace zr::scene3d::voxel
