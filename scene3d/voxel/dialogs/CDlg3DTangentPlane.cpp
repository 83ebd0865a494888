// "3D Slice": the voxel list, the three directions, the custom planes, the
// preview, the optional database and the layers made on OK.
#include "scene3d/voxel/dialogs/CDlg3DTangentPlane.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/view/CChart3DPreview.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/CDlg3DCustomPlane.h"
#include "scene3d/voxel/dialogs/SliceDatabase.h"
#include "scene3d/voxel/dialogs/VoxelCuttingCommands.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "app/resources/ZrIcons.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItem>
#include <QVBoxLayout>

#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::voxel::C3DTangentPlane;
using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::SliceFamily;
using zr::scene3d::voxel::VoxelModel;

namespace zr::scene3d::voxel {

// Both kinds of new layer take their name from here: OnOK gives this stem to SplitIntoLayers for
// the layered display and adds "_Whole" for the single layer. A file D:\vox\ore.v2.dat gives
// "Slice_ore.v2", and so "Slice_ore.v2_Whole". The same voxel file thus leads to the same name
// again, which is how OnOK finds the layer to replace.
QString SliceLayerBaseName(const QString& voxelPath)
{
    // Files written on Windows name their folders with backslashes.
    return QStringLiteral("Slice_") + zr::BaseNameOf(zr::NormalizeSeparators(voxelPath));
}

} // namespace zr::scene3d::voxel

namespace {

// Settings keys, one row per direction. Column 0 is the check box; columns 1 to 5 belong to
// m_edit[d][0] to m_edit[d][4], hence the c + 1 in LoadSettings and SaveSettings. The "Cells" keys
// hold the slice step, not a number of cells. A renamed key loses the value users have stored
// under it.
const char* const kSliceKeys[3][6] = {
    {"XTangent", "XMin", "XMax", "XCells", "XDipAngle", "XDriftAngle"},
    {"YTangent", "YMin", "YMax", "YCells", "YDipAngle", "YDriftAngle"},
    {"ZTangent", "ZMin", "ZMax", "ZCells", "ZDipAngle", "ZDriftAngle"},
};
// Strike and dip each direction starts with.
const double kSliceDefaultAngles[3][2] = {{0, 90}, {90, 90}, {0, 0}};

} // namespace

// Creates and connects the controls but gives them no values. OnInitDialog fills them, because it
// needs the scene and the edited layer that are set after construction.
CDlg3DTangentPlane::CDlg3DTangentPlane(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Slice", "三维切片"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\Load3DSlice.htm"));

    m_voxel = new QComboBox(this);
    SetControlId(m_voxel, 2455);
    m_layered = new QComboBox(this);
    SetControlId(m_layered, 2475);
    const QString directions[3] = {Tr("X Direction", "X 方向"), Tr("Y Direction", "Y 方向"), Tr("Z Direction", "Z 方向")};
    const int checkIds[3] = {2437, 2438, 2439};
    // Each row follows the column order start, end, step, strike, dip, not the numeric order. X
    // runs downwards at its end (step 2459, strike 2458, dip 2457) while Y and Z run upwards, so
    // the ids cannot be computed from the column.
    const int editIds[3][5] = {{2311, 2312, 2459, 2458, 2457}, {2313, 2314, 2460, 2461, 2462}, {2315, 2316, 2463, 2464, 2465}};
    auto* grid = new QGridLayout;
    const QString heads[5] = {Tr("Starting Position", "起始位置"), Tr("Ending Position", "终止位置"),
                              Tr("Slice Step", "切片步长"), Tr("Strike Azimuth\n(0 -- 360)", "走向方位角\n(0 -- 360)"),
                              Tr("Dip    \n(-90 -- 90)", "倾角    \n(-90 -- 90)")};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(heads[c], this), 0, c + 1);
    for (int d = 0; d < 3; ++d) {
        m_on[d] = new QCheckBox(directions[d], this);
        SetControlId(m_on[d], checkIds[d]);
        connect(m_on[d], &QCheckBox::clicked, this, [this] { OnDirectionClicked(); });
        grid->addWidget(m_on[d], d + 1, 0);
        for (int c = 0; c < 5; ++c) {
            m_edit[d][c] = zr::scene3d::Make3DEdit(this, heads[c], editIds[d][c]);
            grid->addWidget(m_edit[d][c], d + 1, c + 1);
        }
    }
    m_save = new QComboBox(this);
    SetControlId(m_save, 1358);
    m_name = zr::scene3d::Make3DEdit(this, Tr("File name of the new database (.zdb)", "新数据库文件名（.zdb）"), 1100);
    // No member keeps this button; OnSaveChanged finds it again by its id 1511, so the two numbers
    // must stay equal.
    QPushButton* browse = zr::scene3d::Make3DBrowseButton(this, Tr("Choose where the database goes", "选择数据库的位置"), 1511);
    auto* custom = new QPushButton(zr::OwnIcon(QStringLiteral("voxel-slice")), Tr("Custom Slice", "自定义切片"), this);
    custom->setToolTip(Tr("Planes of any strike and dip", "任意走向和倾角的切面"));
    auto* preview = new QPushButton(Tr("Preview", "预览"), this);
    auto* defaults = new QPushButton(Tr("Default", "默认"), this);
    zr::scene3d::voxel::DressPreviewButtons(preview, defaults);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a number
    // field could then press one of these three.
    for (QPushButton* b : {custom, preview, defaults})
        b->setAutoDefault(false);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(300, 220);
    SetControlId(frame, 2547);
    m_preview = new zr::scene3d::CChart3DPreview(this);
    m_preview->PlaceOn(frame);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(Tr("Voxel Map", "体素图"), this), 0, 0);
    top->addWidget(m_voxel, 0, 1);
    top->addWidget(new QLabel(Tr("Layered Display", "分层显示"), this), 0, 2);
    top->addWidget(m_layered, 0, 3);
    top->addWidget(new QLabel(Tr("Save as Database?", "保存为数据库？"), this), 1, 0);
    top->addWidget(m_save, 1, 1);
    top->addWidget(new QLabel(Tr("Database Name", "数据库名"), this), 1, 2);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name);
    nameRow->addWidget(browse);
    top->addLayout(nameRow, 1, 3);
    auto* actions = new QHBoxLayout;
    actions->addWidget(custom);
    actions->addWidget(preview);
    actions->addWidget(defaults);
    actions->addStretch(1);
    // The result of OnOK is dropped here because OnOK closes the dialog itself: it calls accept()
    // on success and otherwise just returns, leaving the dialog open.
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Make the slices", "生成切片"), [this] { OnOK(); });
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(grid);
    left->addLayout(actions);
    left->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(frame, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addWidget(buttons);

    // activated and clicked fire on user action, not on setCurrentIndex or setChecked.
    // OnInitDialog and LoadSettings can therefore fill the controls without starting a preview for
    // each one, but must call EnableEdits and OnPreview themselves.
    connect(m_voxel, &QComboBox::activated, this, [this](int) { OnSelChangeVoxel(); });
    connect(m_save, &QComboBox::activated, this, [this](int) { OnSaveChanged(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(custom, &QPushButton::clicked, this, [this] { OnCustomSlice(); });
    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefault(); });
}

CDlg3DTangentPlane::~CDlg3DTangentPlane() = default;

// Null while the preview holds no layer or one of another class.
C3DTangentPlane* CDlg3DTangentPlane::PreviewLayer() const
{
    return m_preview ? dynamic_cast<C3DTangentPlane*>(m_preview->PreviewLayer()) : nullptr;
}

// The layer belongs to the scene, not to the dialog. Callers must handle null, which means that no
// voxel layer can be had from the list.
C3DVoxel* CDlg3DTangentPlane::ChosenVoxel() const
{
    return zr::scene3d::voxel::ChosenVoxelLayer(*m_voxel, m_scene);
}

void CDlg3DTangentPlane::Tell(const QString& text)
{
    zr::ZrMessageBox::Show(text, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
}

// Needs SetScene and SetLayer first. Sets plain defaults, then takes one of two ways: with a layer
// to edit it copies that layer's inputs and returns, without one it applies the remembered
// settings. The remembered settings are not read while editing, yet a successful OK stores the
// edited values over them.
void CDlg3DTangentPlane::OnInitDialog()
{
    m_resultPath.clear();
    zr::scene3d::voxel::ListVoxelLayers(*m_voxel, m_scene);
    if (m_voxel->count() == 0)
        Tell(QStringLiteral("3D voxel map is not loaded, please add a 3D voxel map first!"));
    m_layered->clear();
    m_layered->addItems({Tr("Whole Display", "整体显示"), Tr("Layered Display", "分层显示")});
    m_layered->setCurrentIndex(0);
    m_layered->setEnabled(true);
    for (int d = 0; d < 3; ++d) {
        m_edit[d][3]->setText(zr::FormatTrimmed(kSliceDefaultAngles[d][0]));
        m_edit[d][4]->setText(zr::FormatTrimmed(kSliceDefaultAngles[d][1]));
    }
    // The order of the items matters: index 0 means save, and OnSaveChanged, RegisterChecks and
    // OnOK test for just that index.
    m_save->clear();
    m_save->addItems({Tr("Save", "保存"), Tr("Don't Save", "不保存")});
    m_save->setCurrentIndex(1);
    m_name->setText(QStringLiteral("Slice Database.zdb"));
    // A folder given through SetDatabaseFolder is kept. It has to end in a separator, since
    // OnBrowse puts the file name straight behind it.
    if (m_folder.isEmpty())
        m_folder = zr::scene3d::DialogFolderWithSlash(ProcessTools::m_strProjectDir);
    m_on[0]->setChecked(true);
    m_on[1]->setChecked(false);
    m_on[2]->setChecked(false);

    if (m_layer) {
        // The item data is the layer's index in the scene. The voxel is matched by file path
        // without regard to case, and the first match wins when two layers show the same file.
        for (int i = 0; i < m_voxel->count(); ++i) {
            const auto* voxel = dynamic_cast<const C3DVoxel*>(m_scene->GetLayer(m_voxel->itemData(i).toInt()));
            if (voxel && voxel->VoxelPath.compare(m_layer->VoxelPath, Qt::CaseInsensitive) == 0) {
                m_voxel->setCurrentIndex(i);
                break;
            }
        }
        for (int d = 0; d < 3; ++d) {
            // All three rows are filled, also those that are off, with the values ReadDirections
            // stored for them when the layer was made.
            const SliceFamily& f = m_layer->Families[d];
            m_on[d]->setChecked(f.on == 1);
            const double values[5] = {f.start, f.end, f.step, f.strike, f.dip};
            for (int c = 0; c < 5; ++c)
                m_edit[d][c]->setText(zr::scene3d::voxel::CustomSliceNumberText(values[c]));
        }
        CustomPlanes = m_layer->CustomPlanes;
        // Editing changes the contents of one existing layer, so it cannot be split into several.
        // OnOK tests m_layer before it looks at this box.
        m_layered->setCurrentIndex(0);
        m_layered->setEnabled(false);
        EnableEdits();
        OnPreview();
        return;
    }
    LoadSettings();
    EnableEdits();
}

// Fields of an unchecked direction are greyed but keep their text, so ticking the box again brings
// the old numbers back. The database fields are brought up to date in the same pass.
void CDlg3DTangentPlane::EnableEdits()
{
    for (int d = 0; d < 3; ++d)
        for (QLineEdit* e : m_edit[d])
            e->setEnabled(m_on[d]->isChecked());
    OnSaveChanged();
}

void CDlg3DTangentPlane::OnDirectionClicked() { EnableEdits(); }

// Reached from the user's choice and from EnableEdits, so the name and its browse button also fit
// the choice after the code has set it.
void CDlg3DTangentPlane::OnSaveChanged()
{
    const bool save = m_save->currentIndex() == 0;
    m_name->setEnabled(save);
    if (QWidget* browse = GetDlgItem(1511))
        browse->setEnabled(save);
}

// Lays the remembered inputs over the defaults OnInitDialog has just set; a key that is missing or
// unreadable leaves its control as it was. Ends with a preview, either directly or through
// OnSelChangeVoxel.
void CDlg3DTangentPlane::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    // Writes to out only when the whole text is an integer: "12" is taken, "12a" and "" are not.
    // The callers share one v, so each must look at the return value before using it.
    const auto integer = [&settings](const char* key, int& out) {
        const QString text = settings.Text(QString::fromLatin1(key)).trimmed();
        bool ok = false;
        const int v = text.toInt(&ok);
        if (ok)
            out = v;
        return ok;
    };
    int v = 0;
    const bool voxelKnown = integer("Voxel", v);
    // What is remembered is the place in the list, not the file. A place that no longer exists
    // clears the selection: with two voxel layers listed, a stored 5 becomes -1.
    if (voxelKnown)
        m_voxel->setCurrentIndex(v >= 0 && v < m_voxel->count() ? v : -1);
    if (integer("SingleLayer", v) && v >= 0 && v < m_layered->count())
        m_layered->setCurrentIndex(v);
    for (int d = 0; d < 3; ++d) {
        if (integer(kSliceKeys[d][0], v))
            m_on[d]->setChecked(v != 0);
        for (int c = 0; c < 5; ++c) {
            const QString text = settings.Text(QString::fromLatin1(kSliceKeys[d][c + 1]));
            if (!text.isEmpty())
                m_edit[d][c]->setText(text);
        }
    }
    if (integer("SaveDatabase", v) && v >= 0 && v < m_save->count())
        m_save->setCurrentIndex(v);
    const QString name = settings.Text(QStringLiteral("DatabaseName"));
    if (!name.isEmpty())
        m_name->setText(name);
    // Without a remembered voxel the ranges are filled from the layer now selected. With one, that
    // step must be skipped, because OnSelChangeVoxel would overwrite the start, end and step just
    // loaded.
    if (!voxelKnown)
        OnSelChangeVoxel();
    else
        OnPreview();
}

// Mirrors LoadSettings key by key. Numbers are stored as the text in the field, also for unchecked
// directions, so nothing is rounded on the way. If the settings cannot be opened, the inputs are
// simply not remembered.
void CDlg3DTangentPlane::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("Voxel"), QString::number(m_voxel->currentIndex()));
    settings.SetText(QStringLiteral("SingleLayer"), QString::number(m_layered->currentIndex()));
    for (int d = 0; d < 3; ++d) {
        settings.SetText(QString::fromLatin1(kSliceKeys[d][0]), QString::number(m_on[d]->isChecked() ? 1 : 0));
        for (int c = 0; c < 5; ++c)
            settings.SetText(QString::fromLatin1(kSliceKeys[d][c + 1]), m_edit[d][c]->text());
    }
    settings.SetText(QStringLiteral("SaveDatabase"), QString::number(m_save->currentIndex()));
    settings.SetText(QStringLiteral("DatabaseName"), m_name->text());
    settings.Write();
}

// Fits start, end and step to the chosen voxel and previews the result; strike and dip stay. An
// origin of 100 with 50 cells of size 2 has a length of 100 and gives start 100, end 200 and step
// 10.
void CDlg3DTangentPlane::OnSelChangeVoxel()
{
    const C3DVoxel* v = ChosenVoxel();
    if (!v)
        return;
    const double origin[3] = {v->x0, v->y0, v->z0};
    const double size[3] = {v->dx, v->dy, v->dz};
    const int count[3] = {v->nx, v->ny, v->nz};
    for (int d = 0; d < 3; ++d) {
        const double length = count[d] * size[d];
        m_edit[d][0]->setText(zr::FormatTrimmed(origin[d]));
        m_edit[d][1]->setText(zr::FormatTrimmed(origin[d] + length));
        m_edit[d][2]->setText(zr::FormatTrimmed(length / 10));
    }
    OnPreview();
}

// Puts back the numbers only: the ticked directions, the custom planes and the database fields
// stay. With no voxel chosen, OnSelChangeVoxel returns early and just the angles are reset.
void CDlg3DTangentPlane::OnDefault()
{
    OnSelChangeVoxel();
    for (int d = 0; d < 3; ++d) {
        m_edit[d][3]->setText(zr::FormatTrimmed(kSliceDefaultAngles[d][0]));
        m_edit[d][4]->setText(zr::FormatTrimmed(kSliceDefaultAngles[d][1]));
    }
}

void CDlg3DTangentPlane::OnBrowse()
{
    const QString path = zr::ZrFilePicker::GetSaveFileName(Tr("New Database", "新数据库"), m_folder + m_name->text(),
                                                           QStringLiteral("Zoral Database (*.zdb)"), this);
    // An empty path means the picker was cancelled; folder and name then stay as they were.
    // Otherwise they are kept apart and joined again in OnOK, so the name can still be edited by
    // hand.
    if (path.isEmpty())
        return;
    m_folder = zr::scene3d::DialogFolderOf(path);
    m_name->setText(zr::scene3d::DialogNameOf(path));
}

// The planes are edited as copies in the inner dialog, so leaving it without OK keeps CustomPlanes
// untouched. Accepted planes reach a layer at the next OnPreview or OnOK, which both pass through
// Fill.
void CDlg3DTangentPlane::OnCustomSlice()
{
    const C3DVoxel* v = ChosenVoxel();
    if (!v)
        return;
    CDlg3DCustomPlane dialog(this);
    dialog.Box = v->GetExtent();
    // Both loops fill the other structure by position: kind, x, y, z, strike, dip. A change in the
    // order of its fields has to be followed here and below.
    for (const zr::scene3d::voxel::SlicePlane& p : CustomPlanes)
        dialog.Slices.push_back({p.kind, p.x, p.y, p.z, p.strike, p.dip});
    dialog.OnInitDialog();
    if (zr::ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return;
    CustomPlanes.clear();
    for (const zr::scene3d::voxel::CustomSliceParam& p : dialog.Slices)
        CustomPlanes.push_back({p.kind, p.x, p.y, p.z, p.strike, p.dip});
}

// Builds the list of checks anew on each run, since the ticked directions decide which fields
// count. Without the clearing, fields of a direction switched off since the last run would still
// be checked. The preview leaves out the database fields, which do not affect the picture.
void CDlg3DTangentPlane::RegisterChecks(bool forOk)
{
    ClearCheckSet();
    AddCheckComboBox(m_voxel, kTextNotEmpty, false, Tr("Voxel Map", "体素图"));
    for (int d = 0; d < 3; ++d) {
        if (!m_on[d]->isChecked())
            continue;
        // Column 2 is the step, which must be above zero for the series to advance; positions and
        // angles may be negative.
        for (int c = 0; c < 5; ++c)
            AddCheckEditBox(m_edit[d][c], c == 2 ? kPositiveReal : kReal, false);
    }
    if (forOk) {
        AddCheckComboBox(m_save, kTextNotEmpty, false, Tr("Save as Database?", "保存为数据库？"));
        if (m_save->currentIndex() == 0)
            AddCheckEditBox(m_name, kTextNotEmpty, false, Tr("Database Name", "数据库名"));
    }
}

bool CDlg3DTangentPlane::ReadDirections(bool forOk, SliceFamily families[3])
{
    const C3DVoxel* v = ChosenVoxel();
    if (!v)
        return false;
    const double origin[3] = {v->x0, v->y0, v->z0};
    const double size[3] = {v->dx, v->dy, v->dz};
    const int count[3] = {v->nx, v->ny, v->nz};
    const char* axis[3] = {"X", "Y", "Z"};
    for (int d = 0; d < 3; ++d) {
        SliceFamily& f = families[d];
        if (m_on[d]->isChecked()) {
            f.on = 1;
            double values[5];
            for (int c = 0; c < 5; ++c)
                values[c] = m_edit[d][c]->text().trimmed().toDouble();
            f.start = values[0];
            f.end = values[1];
            f.step = values[2];
            f.strike = values[3];
            f.dip = values[4];
            // Equal values pass, which allows a range of a single position.
            if (f.start > f.end) {
                Tell(QStringLiteral("The start data and  data of %1 direction error!").arg(QLatin1String(axis[d])));
                return false;
            }
        } else {
            // A direction that is off still gets defined numbers, taken from the grid: origin 100
            // with 50 cells of size 2 gives start 100, step 2 and end 100 + 49 * 2 = 198.
            f.on = 0;
            f.start = origin[d];
            f.step = size[d];
            f.end = origin[d] + (count[d] - 1) * size[d];
            // Layers made by OK carry the default angles, for example 0 and 90 for X, so the
            // dialog shows these again when such a layer is edited. A preview layer is not edited
            // later and gets zeros.
            f.strike = forOk ? kSliceDefaultAngles[d][0] : 0;
            f.dip = forOk ? kSliceDefaultAngles[d][1] : 0;
        }
    }
    return true;
}

// Shared by the preview and the three ways through OnOK, so the slices made match the inputs
// shown. It sets inputs only; the caller then has to run CreateFromModel, CreateFromFile or
// SplitIntoLayers.
void CDlg3DTangentPlane::Fill(C3DTangentPlane& layer, const C3DVoxel& source, const SliceFamily families[3]) const
{
    layer.TakeSource(source);
    for (int d = 0; d < 3; ++d)
        layer.Families[d] = families[d];
    layer.CustomPlanes = CustomPlanes;
}

// Checks the inputs, gets the voxel model, builds a new layer from it and gives that layer to the
// preview. Invalid inputs or a failed build leave the previous picture standing; an unreadable
// file replaces it with an empty one.
void CDlg3DTangentPlane::OnPreview()
{
    RegisterChecks(false);
    if (!CheckControlSet())
        return;
    SliceFamily families[3];
    if (!ReadDirections(false, families))
        return;
    // Not null here: ReadDirections has already returned false when no voxel is chosen.
    const C3DVoxel* source = ChosenVoxel();
    // The model is kept between previews, so changing a number or an angle does not read the voxel
    // file again. Only another path causes a load.
    if (!m_model || m_modelPath.compare(source->VoxelPath, Qt::CaseInsensitive) != 0) {
        auto model = std::make_unique<VoxelModel>();
        if (!model->LoadFile(source->VoxelPath)) {
            // Model and path are dropped together, so the next preview tries the file again.
            m_model.reset();
            m_modelPath.clear();
            // The preview shows nothing of a file it could not read.
            auto empty = std::make_unique<C3DTangentPlane>();
            empty->Extent = zr::scene3d::D3DBox(1, 0, 1, 0, 1, 0);
            m_preview->SetPreviewLayer(std::move(empty));
            // A load the user cancelled needs no message.
            if (model->LastReadResult() != zr::scene3d::voxel::VoxelReadResult::Cancelled)
                Tell(QStringLiteral("The voxel file not found\n%1").arg(source->VoxelPath));
            return;
        }
        m_model = std::move(model);
        m_modelPath = source->VoxelPath;
    }
    auto layer = std::make_unique<C3DTangentPlane>();
    Fill(*layer, *source, families);
    // The preview's own GL context is current during the build. The build goes ahead even if that
    // fails, and DoneCurrent is called only for a context that was really made current.
    const bool current = m_preview->MakeCurrent();
    const bool built = layer->CreateFromModel(*m_model);
    if (current)
        m_preview->DoneCurrent();
    if (!built) {
        if (!layer->LastError().isEmpty())
            Tell(layer->LastError());
        return;
    }
    m_preview->SetPreviewLayer(std::move(layer));
}

// True only for a file that was written. A failure is reported with the writer's message if it has
// one; other outcomes return false in silence.
bool CDlg3DTangentPlane::WriteDatabase(const C3DTangentPlane& layer, const QString& path)
{
    QString message;
    const zr::scene3d::voxel::LineDatabaseResult result =
        zr::scene3d::voxel::WriteSliceDatabase(m_frame, layer, path, message);
    if (result == zr::scene3d::voxel::LineDatabaseResult::Failed && !message.isEmpty())
        Tell(message);
    return result == zr::scene3d::voxel::LineDatabaseResult::Written;
}

// Goes from cheap to costly: checks, the file question, the build, the change to the scene, then
// the database. False leaves the dialog open for another try. A database that cannot be written
// does not undo the slices: the dialog still closes, and ResultPath stays empty.
bool CDlg3DTangentPlane::OnOK()
{
    using namespace zr::scene3d::voxel;
    m_resultPath.clear();
    RegisterChecks(true);
    if (!m_scene || !CheckControlSet())
        return false;
    SliceFamily families[3];
    if (!ReadDirections(true, families))
        return false;
    C3DVoxel* source = ChosenVoxel();
    if (!source)
        return false;

    // Adds up the positions of all ticked directions; custom planes are not counted. Three
    // directions with 11 positions each make 33, above the limit of 30, while exactly 30 passes.
    // The message is a warning only, and the work continues after it.
    std::size_t positions = 0;
    for (const SliceFamily& f : families) {
        std::vector<double> at;
        if (f.on == 1 && SlicePositions(f, at))
            positions += at.size();
    }
    if (positions > std::size_t(kWarnAbove))
        Tell(QStringLiteral("Too many slices may cause insufficient memory. It is recommended to set up to 30 slices!"));

    const bool save = m_save->currentIndex() == 0;
    QString path;
    if (save) {
        path = zr::scene3d::DialogPathIn(m_folder, m_name->text().trimmed());
        // "cut" becomes "cut.zdb", "cut.ZDB" stays, and "cut.db" becomes "cut.db.zdb".
        if (path.right(4).compare(QStringLiteral(".zdb"), Qt::CaseInsensitive) != 0)
            path += QStringLiteral(".zdb");
        // Asked before any slicing, so a refusal costs no computing time.
        if (ProcessTools::CheckFileCreate(path, 0) == 0)
            return false;
        // Made absolute because the path outlives the dialog: Run3DSliceDialog opens the file
        // after it has closed.
        path = QFileInfo(path).absoluteFilePath();
    }

    bool written = false;
    const auto tellBuild = [this](const C3DTangentPlane& layer) {
        if (!layer.LastError().isEmpty())
            Tell(layer.LastError());
    };
    if (m_layer) {
        // The edited layer changes only once its new slices are complete.
        C3DTangentPlane built;
        Fill(built, *source, families);
        bool made = false;
        {
            // The inner block ends the scope of the scene's GL context before tellBuild can open a
            // message box.
            zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
            made = built.CreateFromFile();
        }
        // A failed or cancelled build leaves the layer, writes no database
        // and keeps the dialog open.
        if (!made) {
            tellBuild(built);
            return false;
        }
        // The new contents are moved out of built, so the database below must be written from
        // m_layer.
        m_layer->ReplaceContents(std::move(built));
        if (save)
            written = WriteDatabase(*m_layer, path);
    } else if (m_layered->currentIndex() == 1) {
        // A working layer that is not itself added to the scene here. It lives until the end of
        // this branch because the database is written from it.
        C3DTangentPlane split;
        split.SetName(SliceLayerBaseName(source->VoxelPath));
        Fill(split, *source, families);
        bool made = false;
        {
            zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
            made = split.SplitIntoLayers(m_scene,
                                         [this](const QString& name) { return zr::scene3d::AskReplace3DLayer(name, this); });
        }
        // No to the question, an unreadable file or a cancel: the scene is as
        // it was and the dialog stays open, as with the whole display.
        if (!made) {
            tellBuild(split);
            return false;
        }
        if (save)
            written = WriteDatabase(split, path);
    } else {
        // The question comes before the build, so a No does not waste the computing.
        const QString name = SliceLayerBaseName(source->VoxelPath) + QStringLiteral("_Whole");
        zr::scene3d::C3DLayer* existing = m_scene->FindLayer(name);
        if (existing && !zr::scene3d::AskReplace3DLayer(name, this))
            return false;
        auto built = std::make_unique<C3DTangentPlane>();
        built->SetName(name);
        Fill(*built, *source, families);
        bool made = false;
        {
            zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
            made = built->CreateFromFile();
        }
        if (!made) {
            tellBuild(*built);
            return false;
        }
        // Taken before built is moved into the scene, since the smart pointer is null afterwards
        // and the database still needs the layer.
        C3DTangentPlane* result = built.get();
        auto* same = dynamic_cast<C3DTangentPlane*>(existing);
        // A slice layer of the same name stays in the scene and just takes the new contents. A
        // layer of another kind cannot do that, so it is removed and the new one added.
        if (same && existing->LayerType == zr::scene3d::layer3d::kSlice) {
            same->ReplaceContents(std::move(*built));
            result = same;
        } else {
            if (existing)
                m_scene->RemoveLayer(existing);
            m_scene->AddLayer(std::move(built));
        }
        if (save)
            written = WriteDatabase(*result, path);
    }

    // The flag and the check box in the layer tree are set together so that both show the voxel as
    // hidden; there may be no tree or no item.
    source->Visible = 0;
    if (m_scene->GetLayerTree() && source->TreeItem)
        source->TreeItem->setCheckState(Qt::Unchecked);
    if (written)
        m_resultPath = path;
    // Reached only on success, so a cancelled dialog or a failed build does not change the
    // remembered inputs.
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d::voxel {

// Scene, layer, frame and settings must be in place before OnInitDialog, which reads them and
// already draws a preview. The database is opened only after the modal dialog has ended; its path
// is empty when none was written.
bool Run3DSliceDialog(QWidget* parent, Zr3DBase& scene, C3DTangentPlane* edit, CMainFrame* frame)
{
    CDlg3DTangentPlane dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(edit);
    dialog.SetFrame(frame);
    UseProjectSettings(dialog, MainFrame3DInputs(parent));
    dialog.OnInitDialog();
    if (zr::ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return false;
    OpenWrittenDatabase(frame, dialog.ResultPath());
    return true;
}

} // namespace zr::scene3d::voxel
