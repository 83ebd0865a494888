// "Chair Clipping": its controls, the slider box, the saved boxes, the
// preview, the remembered inputs and the layer built on OK.
#include "scene3d/voxel/dialogs/CDlg3DChairClipping.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/view/CChart3DPreview.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DChairClipping.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "platform/text/ZrText.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QPushButton>
#include <QSlider>
#include <QStandardItem>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::D3DBox;
using zr::scene3d::voxel::C3DChairClipping;
using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::VoxelModel;

namespace {

// Settings files are outside input: no more boxes than a user collects.
constexpr int kMaxRememberedBoxes = 1000;
// Settings values are read with room for this many characters.
constexpr int kSettingsTextRoom = 255;

// Both key tables follow the slider order that Values and BoxOf use; %1 takes the box number,
// counted from 0. Changing the order would assign remembered values to the wrong ends.
const char* const kBoxKeys[6] = {"ArClipXMin%1", "ArClipXMax%1", "ArClipYMin%1",
                                 "ArClipYMax%1", "ArClipZMin%1", "ArClipZMax%1"};
const char* const kSliderKeys[6] = {"XClipMin", "XClipMax", "YClipMin", "YClipMax", "ZClipMin", "ZClipMax"};

// A box's six values in slider order (X min, X max, Y min, Y max, Z min, Z max).
std::array<double, 6> Values(const D3DBox& b) { return {b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ}; }

// The inverse of Values. The D3DBox constructor takes the maximum before the minimum on each axis,
// hence the swapped pairs.
D3DBox BoxOf(const std::array<double, 6>& v) { return D3DBox(v[1], v[0], v[3], v[2], v[5], v[4]); }

// The preset's box drawn in a unit cube seen from the front, above and
// right: the kept region filled, the cube's edges over it.
QIcon PresetIcon(const std::array<int, 6>& p)
{
    constexpr int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Depth y shifts a point right and up by 4 pixels; z is subtracted because pixmap rows grow
    // downwards. The cube runs from (1.5, 14.5) at its near lower left to (14.5, 1.5) at its far
    // upper right, which just fits the 16 pixels.
    const auto at = [](double x, double y, double z) { return QPointF(1.5 + 9.0 * x + 4.0 * y, 14.5 - 9.0 * z - 4.0 * y); };
    // Preset positions are thousandths of the cube's edge.
    const double x0 = p[0] / 1000.0, x1 = p[1] / 1000.0, y0 = p[2] / 1000.0, y1 = p[3] / 1000.0, z0 = p[4] / 1000.0,
                 z1 = p[5] / 1000.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 130, 220));
    // Only the three faces turned to the viewer are painted: front, top and right, each in its own
    // shade.
    painter.drawPolygon(QPolygonF({at(x0, y0, z0), at(x1, y0, z0), at(x1, y0, z1), at(x0, y0, z1)}));
    painter.setBrush(QColor(120, 170, 240));
    painter.drawPolygon(QPolygonF({at(x0, y0, z1), at(x1, y0, z1), at(x1, y1, z1), at(x0, y1, z1)}));
    painter.setBrush(QColor(40, 90, 170));
    painter.drawPolygon(QPolygonF({at(x1, y0, z0), at(x1, y1, z0), at(x1, y1, z1), at(x1, y0, z1)}));
    painter.setPen(QPen(QColor(60, 60, 60), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF({at(0, 0, 0), at(1, 0, 0), at(1, 0, 1), at(0, 0, 1)}));
    painter.drawPolyline(QPolygonF({at(0, 0, 1), at(0, 1, 1), at(1, 1, 1), at(1, 0, 1)}));
    painter.drawLine(at(1, 1, 1), at(1, 1, 0));
    painter.drawLine(at(1, 1, 0), at(1, 0, 0));
    return QIcon(pixmap);
}

// Cuts the stored text to a fixed length before anything parses it.
QString SettingsText(const zr::mapdlg::MapDialogSettings& settings, const QString& key)
{
    return settings.Text(key).left(kSettingsTextRoom);
}

} // namespace

// Each entry holds a control id, six positions in slider order and a tool tip. Left is low X,
// front is low Y and top is high Z, so the first entry takes the lower halves of X and Y and the
// upper half of Z. The index of an entry also ties its button to OnPreset.
const std::array<CDlg3DChairClipping::Preset, CDlg3DChairClipping::kPresetCount>& CDlg3DChairClipping::Presets()
{
    static const std::array<Preset, kPresetCount> presets = {{
        {2526, {0, 500, 0, 500, 500, 1000}, "Clip Top-Left-Front Area"},
        {2527, {0, 500, 0, 500, 0, 500}, "Clip Bottom-Left-Front Area"},
        {2528, {500, 1000, 0, 500, 500, 1000}, "Clip Top-Right-Front Area"},
        {2529, {500, 1000, 0, 500, 0, 500}, "Clip Bottom-Right-Front Area"},
        {2530, {0, 500, 500, 1000, 500, 1000}, "Clip Top-Left-Back Area)"},
        {2531, {0, 500, 500, 1000, 0, 500}, "Clip Bottom-Left-Back Area"},
        {2532, {500, 1000, 500, 1000, 500, 1000}, "Clip Top-Right-Back Area"},
        {2533, {500, 1000, 500, 1000, 0, 500}, "Clip Bottom-Right-Back Area"},
        {2521, {0, 500, 0, 1000, 0, 1000}, "Clip Left Area"},
        {2522, {500, 1000, 0, 1000, 0, 1000}, "Clip Right Area"},
        {2523, {0, 1000, 0, 500, 0, 1000}, "Clip Front Area"},
        {1691, {0, 1000, 500, 1000, 0, 1000}, "Clip Back Area"},
        {2524, {0, 1000, 0, 1000, 500, 1000}, "Clip Top Area"},
        {2525, {0, 1000, 0, 1000, 0, 500}, "Clip Bottom Area"},
        {2534, {0, 1000, 0, 1000, 0, 1000}, "Select the whole area"},
    }};
    return presets;
}

// Builds and connects the controls only; layers, boxes and remembered inputs come in OnInitDialog.
// The sliders hold the current box and the edits mirror them. Two flags keep the mirroring from
// looping: m_settingSliders silences the sliders while code moves them, and m_writingFromSliders
// silences the edits while code writes them. m_previewOn holds back rebuilds while several
// controls change.
CDlg3DChairClipping::CDlg3DChairClipping(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("Chair Clipping", "椅状剖切"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\LoadChairClipping.htm"));

    m_voxel = new QComboBox(this);
    m_voxel->setToolTip(Tr("The voxel layer to clip", "要剖切的体素图层"));
    SetControlId(m_voxel, kVoxelMap);

    m_list = new QTableWidget(0, 2, this);
    m_list->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Clipping Range")});
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_list->setColumnWidth(0, 60);
    m_list->setColumnWidth(1, 300);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setToolTip(Tr("The boxes the layer clips with", "图层使用的剖切框"));
    SetControlId(m_list, kBoxList);

    m_fiducial = zr::scene3d::Make3DEdit(this, Tr("The number of the current box", "当前剖切框的编号"), kFiducial);
    m_fiducial->setReadOnly(true);
    m_fiducial->setMaximumWidth(80);

    const char* const axisTitles[3] = {"X Direction Clip Range", "Y Direction Clip Range", "Z Direction Clip Range"};
    const char* const axisTitlesZh[3] = {"X方向剖切范围", "Y方向剖切范围", "Z方向剖切范围"};
    auto* ranges = new QVBoxLayout;
    for (int axis = 0; axis < 3; ++axis) {
        auto* group = new QGroupBox(Tr(axisTitles[axis], axisTitlesZh[axis]), this);
        auto* grid = new QGridLayout(group);
        for (int end = 0; end < 2; ++end) {
            // Even numbers are lower ends and odd ones upper ends: Y max is 2 * 1 + 1 = 3.
            // SliderValue and OnSliderScroll depend on this pairing.
            const int which = 2 * axis + end;
            auto* slider = new QSlider(Qt::Horizontal, group);
            slider->setRange(0, kSliderRange);
            slider->setToolTip(end == 0 ? Tr("Lower end of the box", "剖切框下限") : Tr("Upper end of the box", "剖切框上限"));
            SetControlId(slider, kSliderIds[size_t(which)]);
            QLineEdit* edit = zr::scene3d::Make3DEdit(
                group, end == 0 ? Tr("Lower end in map units", "下限（地图单位）") : Tr("Upper end in map units", "上限（地图单位）"),
                kEditIds[size_t(which)]);
            edit->setMaximumWidth(110);
            grid->addWidget(new QLabel(end == 0 ? Tr("Min", "最小") : Tr("Max", "最大"), group), end, 0);
            grid->addWidget(slider, end, 1);
            grid->addWidget(edit, end, 2);
            m_sliders[size_t(which)] = slider;
            m_edits[size_t(which)] = edit;
            // valueChanged also fires when code calls setValue, so the flag is what tells a user's
            // move from the dialog's own.
            connect(slider, &QSlider::valueChanged, this, [this, which, slider](int) {
                if (m_settingSliders)
                    return;
                OnSliderScroll(which);
                // Keys and page clicks end their scroll at once.
                if (!slider->isSliderDown())
                    OnSliderEndScroll();
            });
            connect(slider, &QSlider::sliderReleased, this, [this] { OnSliderEndScroll(); });
            connect(edit, &QLineEdit::textChanged, this, [this, which](const QString&) { OnEditChanged(which); });
        }
        ranges->addWidget(group);
    }

    auto* presetRow = new QGridLayout;
    for (int p = 0; p < kPresetCount; ++p) {
        const Preset& preset = Presets()[size_t(p)];
        auto* button = new QToolButton(this);
        button->setIcon(PresetIcon(preset.positions));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(QString::fromLatin1(preset.tip));
        SetControlId(button, preset.id);
        // Eight buttons to a row: preset 10 lands in row 1, column 2.
        presetRow->addWidget(button, p / 8, p % 8);
        m_presets[size_t(p)] = button;
        connect(button, &QToolButton::clicked, this, [this, p] { OnPreset(p); });
    }

    m_retain = new QCheckBox(Tr("Retain Clip Area", "保留剖切区域"), this);
    m_retain->setToolTip(Tr("Checked: show only what the boxes hold; cleared: cut the boxes away",
                            "选中：只显示框内部分；未选中：挖去框内部分"));
    SetControlId(m_retain, kRetain);
    auto* add = new QPushButton(Tr("Add", "添加"), this);
    add->setToolTip(Tr("Add the slider box to the list", "将滑块框加入列表"));
    SetControlId(add, kAdd);
    auto* modify = new QPushButton(Tr("Modify", "修改"), this);
    modify->setToolTip(Tr("Replace the current box by the slider box", "用滑块框替换当前框"));
    SetControlId(modify, kModify);
    auto* remove = new QPushButton(Tr("Delete", "删除"), this);
    remove->setToolTip(Tr("Remove the current box from the list", "从列表删除当前框"));
    SetControlId(remove, kDelete);
    zr::scene3d::voxel::DressListButtons(add, modify, remove);
    // Otherwise Enter in one of the edits could press one of these buttons, as Qt makes push
    // buttons in a dialog auto-default.
    for (QPushButton* b : {add, modify, remove})
        b->setAutoDefault(false);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(zr::scene3d::CChart3DPreview::kDefaultWidth, zr::scene3d::CChart3DPreview::kDefaultHeight);
    SetControlId(frame, kPreview);
    m_preview = new zr::scene3d::CChart3DPreview(frame);
    m_preview->PlaceOn(frame);

    auto* voxelRow = new QHBoxLayout;
    voxelRow->addWidget(new QLabel(Tr("Voxel Map", "体素图"), this));
    voxelRow->addWidget(m_voxel, 1);
    auto* fiducialRow = new QHBoxLayout;
    fiducialRow->addWidget(new QLabel(Tr("Fiducial", "序号"), this));
    fiducialRow->addWidget(m_fiducial);
    fiducialRow->addStretch(1);
    fiducialRow->addWidget(add);
    fiducialRow->addWidget(modify);
    fiducialRow->addWidget(remove);

    auto* left = new QVBoxLayout;
    left->addLayout(voxelRow);
    left->addWidget(m_list, 1);
    left->addLayout(fiducialRow);
    left->addLayout(ranges);
    left->addLayout(presetRow);
    left->addWidget(m_retain);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(frame, 1);

    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Make the chair clipping layer", "生成椅状剖切图层"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addWidget(buttons);

    // activated and clicked fire for user actions only. Code that sets the combo box or the check
    // box has to start the preview itself, as OnInitDialog does.
    connect(m_voxel, &QComboBox::activated, this, [this](int) { OnVoxelChanged(); });
    connect(m_retain, &QCheckBox::clicked, this, [this](bool) { OnRetainClicked(); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { OnListClicked(row); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
}

CDlg3DChairClipping::~CDlg3DChairClipping() = default;

QString CDlg3DChairClipping::StrippedNumber(double value)
{
    return zr::FormatTrimmed(value);
}

// Makes the layer name from the file name without folder and last extension, with no space put in:
// "data\ore.v1.vox" gives "Chair Clippingore.v1". Either kind of slash works, and a bare file name
// is used as it is.
QString CDlg3DChairClipping::LayerNameFor(const QString& voxelPath)
{
    QString name = QString(voxelPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (const int dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    return QStringLiteral("Chair Clipping") + name;
}

// Linear between the ends of the slider's axis: on an extent from 100 to 300, a slider at half its
// range stands for 200.
double CDlg3DChairClipping::SliderValue(int which, int position) const
{
    const std::array<double, 6> e = Values(m_extent);
    // which / 2 * 2 is the axis's lower end by integer division: 4 and 5 both give 4.
    const double low = e[size_t(which / 2 * 2)], high = e[size_t(which / 2 * 2 + 1)];
    return low + (high - low) * position / double(kSliderRange);
}

// The inverse of SliderValue, held to the ends of the range. The result is cut down to a whole
// step, so a value between two steps moves to the lower one.
int CDlg3DChairClipping::SliderPosition(int which, double value) const
{
    const std::array<double, 6> e = Values(m_extent);
    const double low = e[size_t(which / 2 * 2)], high = e[size_t(which / 2 * 2 + 1)];
    // An axis of no length (or none yet) has nothing to divide by.
    if (!(high > low) || !std::isfinite(value))
        return 0;
    if (value <= low)
        return 0;
    if (value >= high)
        return kSliderRange;
    return int((value - low) / (high - low) * kSliderRange);
}

// The current box as the sliders hold it. Typed numbers reach it only through the slider step that
// OnEditChanged picks, so an added box may differ slightly from the text typed.
D3DBox CDlg3DChairClipping::SliderBox() const
{
    std::array<double, 6> v{};
    for (int w = 0; w < 6; ++w)
        v[size_t(w)] = SliderValue(w, m_sliders[size_t(w)]->value());
    return BoxOf(v);
}

// Moves all six sliders without starting their handlers, which would otherwise correct crossed
// ends and rebuild the preview halfway through. The edits are not updated; callers write them
// afterwards.
void CDlg3DChairClipping::SetSliderPositions(const std::array<int, 6>& positions)
{
    m_settingSliders = true;
    for (int w = 0; w < 6; ++w)
        m_sliders[size_t(w)]->setValue(positions[size_t(w)]);
    m_settingSliders = false;
}

std::array<int, 6> CDlg3DChairClipping::SliderPositions() const
{
    std::array<int, 6> p{};
    for (int w = 0; w < 6; ++w)
        p[size_t(w)] = m_sliders[size_t(w)]->value();
    return p;
}

C3DVoxel* CDlg3DChairClipping::SelectedVoxel() const
{
    return zr::scene3d::voxel::ChosenVoxelLayer(*m_voxel, m_scene);
}

// Null until a preview has been built, and again after DropPreviewLayer, even though the emptied
// layer object may still sit in the preview.
C3DChairClipping* CDlg3DChairClipping::PreviewChair() const
{
    return m_previewLive ? dynamic_cast<C3DChairClipping*>(m_preview->PreviewLayer()) : nullptr;
}

// Two ways in. With a layer to edit, its voxel, boxes and retain flag are shown; without one, the
// remembered inputs are loaded. Both hold the preview back while controls are filled and run it
// once at the end.
void CDlg3DChairClipping::OnInitDialog()
{
    m_result = nullptr;
    m_saved.clear();
    m_current = -1;
    m_extent = D3DBox();
    m_previewOn = true;
    if (m_scene)
        zr::scene3d::voxel::ListVoxelLayers(*m_voxel, m_scene);
    if (m_voxel->count() == 0)
        zr::ZrMessageBox::Show(Tr("3D voxel map is not loaded, please add a 3D voxel map first!",
                                  "未加载三维体素图，请先添加三维体素图！"),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);

    SetSliderPositions({0, 500, 0, 500, 0, 500});
    m_retain->setChecked(true);

    if (m_layer) {
        for (int i = 0; i < m_voxel->count(); ++i) {
            const auto* voxel = m_scene ? dynamic_cast<const C3DVoxel*>(m_scene->GetLayer(m_voxel->itemData(i).toInt())) : nullptr;
            // The voxel layer is recognised by its file path, ignoring case.
            if (voxel && QString::compare(voxel->VoxelPath, m_layer->VoxelPath, Qt::CaseInsensitive) == 0) {
                m_voxel->setCurrentIndex(i);
                break;
            }
        }
        // The extent must be set before the box is written into the edits, because SliderPosition
        // measures the typed values against it.
        if (const C3DVoxel* voxel = SelectedVoxel())
            m_extent = D3DBox(voxel->x0 + voxel->nx * voxel->dx, voxel->x0, voxel->y0 + voxel->ny * voxel->dy, voxel->y0,
                              voxel->z0 + voxel->nz * voxel->dz, voxel->z0);
        m_saved = m_layer->ClipBoxes;
        m_current = 0;
        if (!m_saved.empty()) {
            m_previewOn = false;
            // Writing the edits moves the sliders through OnEditChanged; the preview is off so
            // that this does not start up to six rebuilds.
            WriteEditsFromBox(m_saved.front());
        }
        m_previewOn = true;
        m_retain->setChecked(m_layer->Retain != 0);
        FillList();
        m_previewOn = false;
        // Writes the edits again from the sliders, so that they show the box as the slider steps
        // hold it.
        WriteEditsFromSliders();
        m_previewOn = true;
        RunPreview();
        return;
    }
    // The order matters: OnVoxelChanged needs the restored voxel choice for the extent and the
    // restored slider positions for the edits.
    LoadSettings();
    FillList();
    OnVoxelChanged();
}

// Restores slider positions, boxes and voxel choice. Each value that is absent or unreadable
// leaves its current or default one in place, so a partly damaged settings file still loads.
void CDlg3DChairClipping::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    std::array<int, 6> positions = SliderPositions();
    for (int w = 0; w < 6; ++w) {
        bool ok = false;
        const int p = SettingsText(settings, QString::fromLatin1(kSliderKeys[w])).toInt(&ok);
        // Positions outside the slider range are pulled to its nearer end.
        if (ok)
            positions[size_t(w)] = std::clamp(p, 0, kSliderRange);
    }
    SetSliderPositions(positions);
    bool ok = false;
    const int count = SettingsText(settings, QStringLiteral("ArClipCount")).toInt(&ok);
    // A count that is negative or above the limit loads no boxes at all, and nothing is allocated
    // for it.
    if (ok && count >= 0 && count <= kMaxRememberedBoxes) {
        m_saved.assign(size_t(count), D3DBox());
        for (int b = 0; b < count; ++b) {
            std::array<double, 6> v = Values(m_saved[size_t(b)]);
            for (int w = 0; w < 6; ++w) {
                bool read = false;
                const double d = SettingsText(settings, QString::fromLatin1(kBoxKeys[w]).arg(b)).toDouble(&read);
                if (read && std::isfinite(d))
                    v[size_t(w)] = d;
            }
            m_saved[size_t(b)] = BoxOf(v);
        }
    }
    settings.ApplyIndex(m_voxel, QStringLiteral("Voxel"));
}

// Writes the values LoadSettings reads back, under the same keys. OnOK calls it only after the
// layer has been built, so a cancelled or failed run leaves the remembered inputs alone.
void CDlg3DChairClipping::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("Voxel"), QString::number(m_voxel->currentIndex()));
    for (int w = 0; w < 6; ++w)
        settings.SetText(QString::fromLatin1(kSliderKeys[w]), QString::number(m_sliders[size_t(w)]->value()));
    settings.SetText(QStringLiteral("ArClipCount"), QString::number(m_saved.size()));
    for (std::size_t b = 0; b < m_saved.size(); ++b) {
        const std::array<double, 6> v = Values(m_saved[b]);
        // %lf writes six decimals, so a remembered box is rounded to that.
        for (int w = 0; w < 6; ++w)
            settings.SetText(QString::fromLatin1(kBoxKeys[w]).arg(b), QString::asprintf("%lf", v[size_t(w)]));
    }
    settings.Write();
}

// Rewrites the whole table from m_saved. The shown numbers start at 1, while m_current and the
// table rows start at 0. Call it after each change to m_saved.
void CDlg3DChairClipping::FillList()
{
    m_list->setRowCount(int(m_saved.size()));
    for (std::size_t b = 0; b < m_saved.size(); ++b) {
        const std::array<double, 6> v = Values(m_saved[b]);
        QString range = QStringLiteral("(%1:%2,%3:%4,%5:%6)");
        // Each arg call fills the lowest marker left, so the six values land in slider order, for
        // example (0:50,0:50,50:100).
        for (double d : v)
            range = range.arg(StrippedNumber(d));
        auto* id = new QTableWidgetItem(QString::number(b + 1));
        id->setTextAlignment(Qt::AlignCenter);
        auto* text = new QTableWidgetItem(range);
        text->setTextAlignment(Qt::AlignCenter);
        m_list->setItem(int(b), 0, id);
        m_list->setItem(int(b), 1, text);
    }
}

void CDlg3DChairClipping::WriteEditsFromSliders()
{
    const bool previews = m_previewOn;
    m_previewOn = false;
    // Without this flag OnEditChanged would turn the rounded text back into a position and could
    // move the slider. With 1000 steps over an axis from 0 to 1, position 7 is written as 0.01,
    // which would read back as 10.
    m_writingFromSliders = true;
    for (int w = 0; w < 6; ++w)
        m_edits[size_t(w)]->setText(QString::asprintf("%0.2f", SliderValue(w, m_sliders[size_t(w)]->value())));
    m_writingFromSliders = false;
    // Restores the caller's setting instead of switching previews on.
    m_previewOn = previews;
}

// Unlike WriteEditsFromSliders this leaves OnEditChanged active on purpose: the changed text is
// what moves the sliders to the box. Callers switch m_previewOn off around it.
void CDlg3DChairClipping::WriteEditsFromBox(const D3DBox& box)
{
    const std::array<double, 6> v = Values(box);
    for (int w = 0; w < 6; ++w)
        m_edits[size_t(w)]->setText(StrippedNumber(v[size_t(w)]));
}

// The sliders keep their positions while the extent changes, so the box keeps its proportions in
// the new voxel and the edits get new map values.
void CDlg3DChairClipping::OnVoxelChanged()
{
    // The upper ends are origin plus cell count times cell size: x0 = 100 with 50 cells of 2 ends
    // at 200.
    if (const C3DVoxel* voxel = SelectedVoxel())
        m_extent = D3DBox(voxel->x0 + voxel->nx * voxel->dx, voxel->x0, voxel->y0 + voxel->ny * voxel->dy, voxel->y0,
                          voxel->z0 + voxel->nz * voxel->dz, voxel->z0);
    m_previewOn = false;
    WriteEditsFromSliders();
    m_previewOn = true;
    RunPreview();
}

// Follows a moving slider: writes its edit and keeps the lower end from passing the upper one. The
// preview waits for OnSliderEndScroll, so a drag does not rebuild the model at each step.
void CDlg3DChairClipping::OnSliderScroll(int which)
{
    if (which < 0 || which >= 6)
        return;
    m_previewOn = false;
    QSlider* moved = m_sliders[size_t(which)];
    m_writingFromSliders = true;
    m_edits[size_t(which)]->setText(QString::asprintf("%0.2f", SliderValue(which, moved->value())));
    // A minimum dragged past its maximum pulls it along, and the other way.
    const int partner = which % 2 == 0 ? which + 1 : which - 1;
    QSlider* other = m_sliders[size_t(partner)];
    // Moving the minimum from 300 to 600 with the maximum at 500 moves the maximum to 600 as well;
    // equal ends are allowed.
    const bool crossed = which % 2 == 0 ? other->value() < moved->value() : other->value() > moved->value();
    if (crossed) {
        // Keeps the partner's valueChanged from calling this method again.
        m_settingSliders = true;
        other->setValue(moved->value());
        m_settingSliders = false;
        // The partner takes the same text, so both edits show one rounded number.
        m_edits[size_t(partner)]->setText(m_edits[size_t(which)]->text());
    }
    m_writingFromSliders = false;
    m_previewOn = true;
}

void CDlg3DChairClipping::OnSliderEndScroll() { RunPreview(); }

// Runs on each change of a typed text. The slider is moved silently, so its handler does not
// rewrite the text under the user's cursor.
void CDlg3DChairClipping::OnEditChanged(int which)
{
    // The dialog wrote the edit from its slider: the slider is where it is.
    if (m_writingFromSliders || which < 0 || which >= 6)
        return;
    bool number = false;
    const double v = m_edits[size_t(which)]->text().trimmed().toDouble(&number);
    m_settingSliders = true;
    // Text that is not a number, such as an edit just emptied, puts the slider at 0 but starts no
    // preview.
    m_sliders[size_t(which)]->setValue(number ? SliderPosition(which, v) : 0);
    m_settingSliders = false;
    if (number)
        RunPreview();
}

// Presets are fractions of the extent and so fit any voxel. All six ends change first and the
// preview runs once.
void CDlg3DChairClipping::OnPreset(int index)
{
    if (index < 0 || index >= kPresetCount)
        return;
    SetSliderPositions(Presets()[size_t(index)].positions);
    m_previewOn = false;
    WriteEditsFromSliders();
    m_previewOn = true;
    RunPreview();
}

void CDlg3DChairClipping::OnRetainClicked() { RunPreview(); }

// Makes the row the current box, which Modify and Delete act on, and loads it into the edits and
// through them into the sliders.
void CDlg3DChairClipping::OnListClicked(int row)
{
    if (row < 0)
        return;
    m_current = row;
    if (m_current >= int(m_saved.size()))
        return;
    m_previewOn = false;
    m_fiducial->setText(QString::number(m_current + 1));
    WriteEditsFromBox(m_saved[size_t(m_current)]);
    m_previewOn = true;
    RunPreview();
}

// True when all six edits pass the check for real numbers. It is needed before a box is stored
// because an edit without a number has already put its slider at 0. The check set is shared with
// RunPreview and OnOK, so each of them clears it first.
bool CDlg3DChairClipping::CheckEdits()
{
    ClearCheckSet();
    const char* const names[6] = {"X Min", "X Max", "Y Min", "Y Max", "Z Min", "Z Max"};
    for (int w = 0; w < 6; ++w)
        AddCheckEditBox(m_edits[size_t(w)], kReal, false, QString::fromLatin1(names[w]));
    return CheckControlSet() != 0;
}

// Appends the slider box and makes it current, so that a Modify straight after changes the box
// just added.
void CDlg3DChairClipping::OnAdd()
{
    if (!CheckEdits())
        return;
    m_saved.push_back(SliderBox());
    m_current = int(m_saved.size()) - 1;
    m_fiducial->setText(QString::number(m_saved.size()));
    FillList();
    if (QTableWidgetItem* item = m_list->item(m_current, 0))
        m_list->scrollToItem(item);
    RunPreview();
}

void CDlg3DChairClipping::OnModify()
{
    // m_current can be -1, or 0 with an empty list, so both bounds are tested.
    if (m_current < 0 || m_current >= int(m_saved.size()))
        return;
    if (!CheckEdits())
        return;
    m_saved[size_t(m_current)] = SliderBox();
    FillList();
    RunPreview();
}

// Removes the current box but leaves the sliders alone. RunPreview still adds the slider box, so
// the deleted range may go on showing.
void CDlg3DChairClipping::OnDelete()
{
    if (m_current < 0 || m_current >= int(m_saved.size()))
        return;
    m_saved.erase(m_saved.begin() + m_current);
    // The box before the deleted one, or after the first the last one left.
    m_current = m_current > 0 ? m_current - 1 : int(m_saved.size()) - 1;
    m_fiducial->setText(QString::number(m_current + 1));
    FillList();
    RunPreview();
}

// Used for the preview and for the final layer, so both take their look from the source voxel. The
// box lists differ: the preview also gets the slider box, the final layer only the saved ones.
void CDlg3DChairClipping::Fill(C3DChairClipping& layer, const std::vector<D3DBox>& boxes, const C3DVoxel& voxel) const
{
    layer.ClipBoxes = boxes;
    layer.Retain = m_retain->isChecked() ? 1 : 0;
    layer.VoxelPath = voxel.VoxelPath;
    layer.RenderMethod = voxel.RenderMethod;
    layer.ColorPath = voxel.ColorPath;
    layer.Smoothing = voxel.Smoothing;
    layer.ClassColors = voxel.ClassColors;
    layer.ClassBreaks = voxel.ClassBreaks;
}

// Empties the preview layer when another voxel file is chosen. The object stays in the preview,
// but the cleared flag makes PreviewChair return null, so RunPreview builds a new one.
void CDlg3DChairClipping::DropPreviewLayer()
{
    if (!m_previewLive)
        return;
    if (auto* chair = dynamic_cast<C3DChairClipping*>(m_preview->PreviewLayer())) {
        // The context is made current around the swap because the old contents may own GL objects.
        // It is released only if it was obtained.
        const bool gl = m_preview->MakeCurrent();
        chair->ReplaceContents(C3DChairClipping());
        if (gl)
            m_preview->DoneCurrent();
        m_preview->RefreshPreviewLayer();
    }
    m_previewLive = false;
}

// Shows the saved boxes together with the slider box. While the voxel file stays the same, the
// layer shown and the loaded model are reused and only the clipping is rebuilt; another file drops
// the layer and loads a new model. A failed read or build ends without a new preview.
void CDlg3DChairClipping::RunPreview()
{
    if (!m_previewOn)
        return;
    ClearCheckSet();
    AddCheckComboBox(m_voxel, kTextNotEmpty, true, Tr("Voxel Map", "体素图"));
    if (!CheckControlSet())
        return;
    const C3DVoxel* voxel = SelectedVoxel();
    if (!voxel)
        return;

    C3DChairClipping* shown = PreviewChair();
    // A preview of another file cannot be reused, because m_model still holds that file's cells.
    if (shown && QString::compare(shown->VoxelPath, voxel->VoxelPath, Qt::CaseInsensitive) != 0) {
        DropPreviewLayer();
        shown = nullptr;
    }
    std::unique_ptr<C3DChairClipping> made;
    if (!shown) {
        made = std::make_unique<C3DChairClipping>();
        // The file is read only for a new preview layer.
        m_model = std::make_unique<VoxelModel>();
        ++m_previewLoads;
        if (!m_model->LoadFile(voxel->VoxelPath)) {
            const QString message = zr::scene3d::voxel::VoxelReadMessage(m_model->LastReadResult(), voxel->VoxelPath);
            m_model.reset();
            if (!message.isEmpty())
                zr::ZrMessageBox::Show(message, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
            return;
        }
    }
    std::vector<D3DBox> boxes = m_saved;
    // The slider box is added to a copy, so that trying out ranges never changes the list.
    boxes.push_back(SliderBox());
    // A preview made before (same file) is rebuilt from a copy of its
    // settings: a cancelled build leaves the shown one as it was.
    C3DChairClipping& target = shown ? *shown : *made;
    Fill(target, boxes, *voxel);

    const bool gl = m_preview->MakeCurrent();
    // m_model is null after a failed read, so it is tested before it is used.
    const bool built = m_model && target.CreateFromModel(*m_model);
    std::unique_ptr<zr::scene3d::C3DLayer> before;
    // The new layer is handed over only after a complete build; what was shown before comes back
    // and is destroyed below.
    if (built && made)
        before = m_preview->SetPreviewLayer(std::move(made));
    // Both the replaced layer and a new one that failed to build must go before DoneCurrent, while
    // their GL objects can still be freed.
    before.reset();
    made.reset();
    if (gl)
        m_preview->DoneCurrent();
    if (!built)
        return;
    ++m_previewBuilds;
    m_previewLive = true;
    // A new layer was already handed over by SetPreviewLayer; only one rebuilt in place needs the
    // refresh.
    if (shown)
        m_preview->RefreshPreviewLayer();
}

// Checks the inputs, settles the list of boxes, builds the layer on its own and only then changes
// the scene. Returning false keeps the dialog's inputs for another try, including a box that was
// added to the list on the way.
bool CDlg3DChairClipping::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_voxel, kTextNotEmpty, true, Tr("Voxel Map", "体素图"));
    if (!CheckControlSet() || !m_scene)
        return false;
    C3DVoxel* voxel = SelectedVoxel();
    if (!voxel)
        return false;

    const D3DBox box = SliderBox();
    // An empty list takes the slider box without asking, so that there is something to clip with.
    if (m_saved.empty()) {
        m_saved.push_back(box);
    } else if (std::none_of(m_saved.begin(), m_saved.end(), [&](const D3DBox& b) { return b == box; })) {
        // Asked only when no saved box equals the slider box exactly. After No the layer is built
        // without the slider box, although the preview showed it.
        if (zr::ZrMessageBox::Show(QStringLiteral("The current cropping range is not in the list. Do you want to add it to the list? "),
                                   QStringLiteral("Chair Clipping"), QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::Question, this)
            == QMessageBox::Yes)
            m_saved.push_back(box);
    }
    FillList();

    // Built apart from the scene, out of sight; the scene changes only once
    // the build is complete.
    auto built = std::make_unique<C3DChairClipping>();
    Fill(*built, m_saved, *voxel);
    zr::scene3d::C3DLayer* existing = nullptr;
    if (m_layer) {
        // An edited layer keeps its name even if another voxel was chosen, so there is no name
        // clash to ask about.
        built->SetName(m_layer->GetName());
    } else {
        built->SetName(LayerNameFor(voxel->VoxelPath));
        existing = m_scene->FindLayer(built->GetName());
        if (existing && !zr::scene3d::AskReplace3DLayer(built->GetName(), this))
            return false;
    }
    const bool wasVisible = isVisible();
    // The dialog is out of sight during the build and comes back only on failure, before the
    // message that uses it as parent.
    if (wasVisible)
        hide();
    bool ok = false;
    {
        // The inner block ends the scope, so the context is released before the dialog or a
        // message box is shown.
        zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
        ok = built->CreateFromFile();
    }
    if (!ok) {
        if (wasVisible)
            show();
        if (!built->LastError().isEmpty())
            zr::ZrMessageBox::Show(built->LastError(), CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    if (m_layer) {
        zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
        // The contents are replaced inside the existing object, so pointers the scene holds to the
        // layer stay valid.
        m_layer->ReplaceContents(std::move(*built));
        m_result = m_layer;
    } else {
        // AddLayer drops the layer of the name (the user agreed) first.
        m_result = built.get();
        m_scene->AddLayer(std::move(built));
    }

    // The source voxel layer is hidden, when it is still in the scene.
    for (int i = 0; i < m_scene->GetLayerCount(); ++i)
        if (m_scene->GetLayer(i) == voxel) {
            // The voxel is used only after its address was found in the scene, since AddLayer may
            // have dropped the layer that had the new name.
            voxel->Visible = 0;
            // The tree's check mark is set along with Visible so that both show the same state.
            if (m_scene->GetLayerTree() && voxel->TreeItem)
                voxel->TreeItem->setCheckState(Qt::Unchecked);
            break;
        }
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d::voxel {

bool Run3DChairClippingDialog(QWidget* parent, Zr3DBase& scene, C3DChairClipping* edit)
{
    return RunLayerDialog<CDlg3DChairClipping>(parent, scene, edit);
}

} // namespace zr::scene3d::voxel
