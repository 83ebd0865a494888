// "Isosurface": the voxel list, the value list with its slider, value edit
// and colour, the preview, the remembered inputs and the layers made on OK.
#include "scene3d/voxel/dialogs/CDlgIsosurface.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/view/CChart3DPreview.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/CDlg3DThreshold.h"
#include "scene3d/voxel/layers/C3DIsosurface.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "platform/paths/ZrPath.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::voxel::C3DIsosurface;
using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::kThresholdSliderSteps;
using zr::scene3d::voxel::ThresholdSliderPosition;
using zr::scene3d::voxel::ThresholdSliderValue;
using zr::scene3d::voxel::ThresholdValueText;
using zr::scene3d::voxel::VoxelModel;

namespace zr::scene3d::voxel {

// Finds the class colour of a value, where class i runs from breaks[i] to breaks[i + 1]. With
// breaks 0, 10, 20 and two colours, 15 takes the second, -5 the first and 25 the last. Without
// breaks or colours the caller's fallback comes back.
std::uint32_t IsosurfaceClassColor(double value, const std::vector<double>& breaks,
                                   const std::vector<std::uint32_t>& colors, std::uint32_t fallback)
{
    if (colors.empty() || breaks.empty())
        return fallback;
    // There is one class fewer than there are breaks, and the smaller count keeps both lists
    // within bounds. The early return for empty breaks also keeps the unsigned subtraction from
    // wrapping.
    const std::size_t classes = std::min(colors.size(), breaks.size() - 1);
    // Both ends belong to a class and the first match wins, so a value on a shared break takes the
    // lower class: 10 in breaks 0, 10, 20 gets the first colour.
    for (std::size_t i = 0; i < classes; ++i)
        if (breaks[i] <= value && value <= breaks[i + 1])
            return colors[i];
    return value < breaks.front() ? colors.front() : colors.back();
}

QString IsosurfaceTitle(const QString& voxelPath)
{
    // Files written on Windows name their folders with backslashes.
    return zr::BaseNameOf(zr::NormalizeSeparators(voxelPath));
}

QString IsosurfaceLayerName(const QString& voxelPath)
{
    return QStringLiteral("Isosurface_") + IsosurfaceTitle(voxelPath);
}

// The value text is what tells the layers of one voxel apart when each value gets its own layer.
// OnOK and Install look layers up by these names.
QString IsosurfaceLayerName(const QString& voxelPath, double value)
{
    return IsosurfaceLayerName(voxelPath) + QLatin1Char('_') + ThresholdValueText(value);
}

} // namespace zr::scene3d::voxel

namespace {

// Remembered lists longer than this are read up to it: a damaged count
// must not keep the dialog reading for minutes.
constexpr int kIsoMaxRemembered = 100000;

// What a C library's atoi and atof make of a stored text: the number at its
// start, nothing when it starts with none.
std::optional<long long> IsoLeadingInteger(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // A text of 12abc gives 12 and abc gives nothing. strtoll stops at the limits of long long and
    // the clamp then at those of int, so 99999999999 becomes 2147483647 instead of wrapping.
    const QByteArray digits = m.captured(1).toLatin1();
    return std::clamp<long long>(std::strtoll(digits.constData(), nullptr, 10), INT_MIN, INT_MAX);
}

std::optional<double> IsoLeadingNumber(const QString& text)
{
    // The exponent counts only when digits follow it: 3.5e2m gives 350, while 1e gives 1. A point
    // may come first or last, as in .5 and 5.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Red sits in the lowest byte, then green, then blue: 0x00FF8000 reads (0,128,255).
QString IsoColorText(std::uint32_t c)
{
    return QStringLiteral("(%1,%2,%3)").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
}

} // namespace

CDlgIsosurface::CDlgIsosurface(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("Isosurface", "等值面"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\Load3DIsosurface.htm"));

    m_voxel = new QComboBox(this);
    m_voxel->setToolTip(Tr("The voxel layer whose isosurfaces are drawn", "绘制其等值面的体素图层"));
    SetControlId(m_voxel, kVoxel);
    m_display = new QComboBox(this);
    m_display->setToolTip(Tr("One layer for all values, or one layer per value", "所有数值一个图层，或每个数值一个图层"));
    SetControlId(m_display, kDisplay);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QStringLiteral("ID"), Tr("Value", "数值"), Tr("Color", "颜色")});
    m_list->header()->setDefaultAlignment(Qt::AlignCenter);
    m_list->setColumnWidth(0, 40);
    m_list->setColumnWidth(1, 120);
    m_list->header()->setStretchLastSection(true);
    m_list->setMinimumWidth(300);
    SetControlId(m_list, kList);

    m_fiducial = zr::scene3d::Make3DEdit(this, Tr("The number of the chosen value", "所选数值的序号"), kFiducial);
    // The number follows the row chosen or added and is never typed; OnClickRow and OnAdd write it
    // and OnDelete empties it.
    m_fiducial->setReadOnly(true);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, kThresholdSliderSteps);
    m_slider->setToolTip(Tr("A value within the voxel's range", "体素数值范围内的数值"));
    SetControlId(m_slider, kSlider);
    m_value = zr::scene3d::Make3DEdit(this, Tr("The isosurface value", "等值面数值"), kValue);
    m_colorButton = new zr::ZrColorButton(this);
    m_colorButton->setToolTip(Tr("The colour of the value", "数值的颜色"));
    SetControlId(m_colorButton, kColor);
    m_add = new QPushButton(Tr("Add", "添加"), this);
    m_modify = new QPushButton(Tr("Modify", "修改"), this);
    m_delete = new QPushButton(Tr("Delete", "删除"), this);
    zr::scene3d::voxel::DressListButtons(m_add, m_modify, m_delete);
    SetControlId(m_add, kAdd);
    SetControlId(m_modify, kModify);
    SetControlId(m_delete, kDelete);
    // A push button in a dialog is an auto-default button unless told otherwise, and Enter in the
    // value field could then press Add, Modify or Delete.
    for (QPushButton* b : {m_add, m_modify, m_delete})
        b->setAutoDefault(false);
    m_colorButton->setAutoDefault(false);

    // The frame only reserves the place and size in the layout; the preview control is put onto
    // it.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(300, 260);
    SetControlId(frame, kPreview);
    m_preview = new zr::scene3d::CChart3DPreview(this);
    m_preview->PlaceOn(frame);

    auto* form = new QGridLayout;
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    form->addWidget(label(Tr("Voxel Map", "体素图"), m_voxel), 0, 0);
    form->addWidget(m_voxel, 0, 1, 1, 3);
    form->addWidget(label(Tr("Layered Display", "分层显示"), m_display), 1, 0);
    form->addWidget(m_display, 1, 1, 1, 3);
    form->addWidget(m_list, 2, 0, 1, 4);
    form->addWidget(label(Tr("Fiducial", "序号"), m_fiducial), 3, 0);
    form->addWidget(m_fiducial, 3, 1);
    form->addWidget(m_slider, 4, 0, 1, 4);
    form->addWidget(label(Tr(" Value", " 数值"), m_value), 5, 0);
    form->addWidget(m_value, 5, 1);
    form->addWidget(label(Tr("Color", "颜色"), m_colorButton), 5, 2);
    form->addWidget(m_colorButton, 5, 3);
    auto* edits = new QHBoxLayout;
    edits->addWidget(m_add);
    edits->addWidget(m_modify);
    edits->addWidget(m_delete);
    form->addLayout(edits, 6, 0, 1, 4);

    auto* columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addWidget(frame, 1);
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Make the isosurfaces of the listed values", "以列表中的数值生成等值面"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addWidget(buttons);

    connect(m_voxel, &QComboBox::activated, this, [this](int) { OnSelChangeVoxel(); });
    // The row number serves directly as an index into m_values and m_colors, because RefreshList
    // adds one item per value in the same order.
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnClickRow(m_list->indexOfTopLevelItem(item)); });
    connect(m_value, &QLineEdit::editingFinished, this, [this] { OnValueEdited(); });
    // While dragging only the text follows; a release, a key or a click on
    // the groove ends the scroll.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int p) { OnSliderScroll(p, !m_slider->isSliderDown()); });
    // Needed besides valueChanged: letting go of the handle does not change the value again, so
    // without this the colour and the preview would stay behind after a drag.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { OnSliderScroll(m_slider->value(), true); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnColor(); });
}

// The preview control deletes the layer it shows; the model goes with the
// dialog.
CDlgIsosurface::~CDlgIsosurface() = default;

// Null while the preview shows nothing or shows a layer of another kind, so Preview can tell
// whether there is something to reuse.
C3DIsosurface* CDlgIsosurface::PreviewLayer() const
{
    return m_preview ? dynamic_cast<C3DIsosurface*>(m_preview->PreviewLayer()) : nullptr;
}

C3DVoxel* CDlgIsosurface::ChosenVoxel() const
{
    return zr::scene3d::voxel::ChosenVoxelLayer(*m_voxel, m_scene);
}

// The signals are held back because valueChanged leads to OnSliderScroll, which would overwrite
// the value text with the number of the slider step and run another preview.
void CDlgIsosurface::PlaceSlider(int position)
{
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(position);
}

void CDlgIsosurface::ShowCurrentColor() { m_colorButton->SetColor(m_currentColor); }

// Resets the state, lists the voxel layers, and then either takes over the layer being edited or
// restores the remembered inputs. The scene, the layer and the settings have to be set before this
// call.
void CDlgIsosurface::OnInitDialog()
{
    m_results.clear();
    m_values.clear();
    m_colors.clear();
    m_selected = -1;
    m_voxelIndex = -1;
    m_rangeMin = 0.0;
    m_rangeMax = 0.0;
    zr::scene3d::voxel::ListVoxelLayers(*m_voxel, m_scene);
    if (m_voxel->count() == 0)
        zr::ZrMessageBox::Show(Tr("3D voxel map is not loaded, please add a 3D voxel map first!",
                                  "三维体素图未加载，请先添加三维体素图！"),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
    m_display->clear();
    m_display->addItem(Tr("Whole Display", "整体显示"));
    m_display->addItem(Tr("Layered Display", "分层显示"));
    m_display->setCurrentIndex(0);
    m_display->setEnabled(true);
    m_currentColor = kStartColor;
    ShowCurrentColor();
    PlaceSlider(0);

    // Editing takes its values from the layer, so the remembered settings are not read. The voxel
    // is found by comparing file paths in any case, as the layer holds the path of its voxel file
    // and not a pointer to the voxel layer.
    if (m_layer) {
        for (int i = 0; i < m_voxel->count(); ++i) {
            const auto* voxel = dynamic_cast<const C3DVoxel*>(m_scene->GetLayer(m_voxel->itemData(i).toInt()));
            if (voxel && voxel->VoxelPath.compare(m_layer->VoxelPath, Qt::CaseInsensitive) == 0) {
                m_voxel->setCurrentIndex(i);
                m_voxelIndex = i;
                OnSelChangeVoxel();
                break;
            }
        }
        // An edited layer stays one layer.
        m_display->setCurrentIndex(0);
        m_display->setEnabled(false);
        // Copied only after OnSelChangeVoxel has run, since that method can empty both lists.
        m_values = m_layer->Values;
        m_colors = m_layer->Colors;
        // Each value must have a colour at the same index. A layer with fewer colours is filled up
        // with 0, which is black, and surplus colours are cut off.
        m_colors.resize(m_values.size(), 0);
    } else {
        // Sets the value range for the voxel chosen by default, so the slider has one even if no
        // voxel was remembered.
        OnSelChangeVoxel();
        LoadSettings();
    }
    RefreshList();
    Preview();
}

// The order matters: the voxel is restored before the values, because a change of voxel empties
// the value list.
void CDlgIsosurface::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (const std::optional<long long> n = IsoLeadingInteger(settings.Text(QStringLiteral("Voxel")))) {
        // An entry the list no longer has leaves none chosen.
        const int index = *n >= 0 && *n < m_voxel->count() ? int(*n) : -1;
        m_voxel->setCurrentIndex(index);
        OnSelChangeVoxel();
    }
    if (const std::optional<long long> n = IsoLeadingInteger(settings.Text(QStringLiteral("SingleLayer"))))
        m_display->setCurrentIndex(*n >= 0 && *n < m_display->count() ? int(*n) : -1);
    const QString countText = settings.Text(QStringLiteral("IsoCount"));
    if (countText.isEmpty())
        return;
    // A count of 250000 is read as 100000. A negative or unreadable count gives no turn of the
    // loop.
    const long long count = std::min<long long>(IsoLeadingInteger(countText).value_or(0), kIsoMaxRemembered);
    for (int i = 0; i < count; ++i) {
        const QString value = settings.Text(QStringLiteral("Value%1").arg(i));
        const QString color = settings.Text(QStringLiteral("Color%1").arg(i));
        // A pair with one half missing is dropped as a whole, which keeps the two lists equally
        // long.
        if (value.isEmpty() || color.isEmpty())
            continue;
        m_values.push_back(IsoLeadingNumber(value).value_or(0.0));
        // Undoes the signed form SaveSettings writes: the conversion back to unsigned restores the
        // same 32 bits.
        m_colors.push_back(std::uint32_t(IsoLeadingInteger(color).value_or(0)));
    }
}

// Value and colour share a number in their keys. Pairs left from a longer list are not removed
// here; the new IsoCount keeps LoadSettings from reaching them.
void CDlgIsosurface::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("IsoCount"), QString::number(m_values.size()));
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        // Values are stored with six decimals, so 1.23456789 comes back as 1.234568.
        settings.SetText(QStringLiteral("Value%1").arg(i), QString::asprintf("%f", m_values[i]));
        // The colour is written as a signed whole number; 0x00FF8000 becomes 16744448.
        settings.SetText(QStringLiteral("Color%1").arg(i), QString::number(std::int32_t(m_colors[i])));
    }
    settings.SetText(QStringLiteral("Voxel"), QString::number(m_voxel->currentIndex()));
    settings.SetText(QStringLiteral("SingleLayer"), QString::number(m_display->currentIndex()));
    settings.Write();
}

// Sets the range the slider works in and refreshes the preview. With nothing chosen it returns at
// once and leaves the values, the range and the noted index alone.
void CDlgIsosurface::OnSelChangeVoxel()
{
    const int index = m_voxel->currentIndex();
    if (index < 0)
        return;
    // activated also fires when the same entry is picked again; comparing with the noted index
    // keeps the values in that case.
    if (index != m_voxelIndex) {
        // The values belong to the voxel they were chosen on.
        m_values.clear();
        m_colors.clear();
        m_list->clear();
    }
    m_voxelIndex = index;
    if (const C3DVoxel* source = ChosenVoxel()) {
        m_rangeMin = source->Min;
        m_rangeMax = source->Max;
    }
    Preview();
}

// The present colour is passed as the fallback, so it stays when the voxel layer has no colour
// classes or no voxel is chosen.
void CDlgIsosurface::ColorFromValue(double value)
{
    if (const C3DVoxel* source = ChosenVoxel())
        m_currentColor = zr::scene3d::voxel::IsosurfaceClassColor(value, source->ClassBreaks, source->ClassColors,
                                                                  m_currentColor);
    ShowCurrentColor();
}

// The text follows each step of a drag, but the colour lookup and the rebuilding of the surfaces
// wait for its end, as they would slow the dragging.
void CDlgIsosurface::OnSliderScroll(int position, bool ended)
{
    const double value = ThresholdSliderValue(position, m_rangeMin, m_rangeMax);
    m_value->setText(QString::asprintf("%f", value));
    if (!ended)
        return;
    ColorFromValue(value);
    Preview();
}

// The quiet reading of the value field, used by Preview, OnValueEdited and OnOK. On false the
// number must not be used, since a failed conversion may have set it to 0.
bool CDlgIsosurface::TypedValue(double& value) const
{
    const QString text = m_value->text();
    if (!ProcessTools::IsAllNumber(text))
        return false;
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

// The counterpart of OnSliderScroll: the typed number moves the slider, and PlaceSlider does so
// without signals, so the text stays exactly as typed. A text that is no number leaves the slider,
// colour and preview as they are.
void CDlgIsosurface::OnValueEdited()
{
    double value = 0;
    if (!TypedValue(value))
        return;
    PlaceSlider(ThresholdSliderPosition(value, m_rangeMin, m_rangeMax));
    ColorFromValue(value);
    Preview();
}

// Makes the row the one that Modify and Delete act on and loads it into the controls. The colour
// is the row's own, not the class colour of its value, because the user may have chosen another.
void CDlgIsosurface::OnClickRow(int row)
{
    if (row < 0 || row >= int(m_values.size()))
        return;
    m_selected = row;
    m_fiducial->setText(QString::number(row + 1));
    const double value = m_values[std::size_t(row)];
    m_value->setText(ThresholdValueText(value));
    PlaceSlider(ThresholdSliderPosition(value, m_rangeMin, m_rangeMax));
    m_currentColor = m_colors[std::size_t(row)];
    ShowCurrentColor();
}

// The reading for Add and Modify: unlike TypedValue it goes through the dialog's control checks,
// because there a value is required.
bool CDlgIsosurface::CheckedValue(double& value)
{
    ClearCheckSet();
    AddCheckEditBox(m_value, kReal, true, Tr(" Value", " 数值"));
    if (!CheckControlSet())
        return false;
    bool ok = false;
    value = m_value->text().trimmed().toDouble(&ok);
    return ok;
}

// Compares exactly and passes over the row except. With values 1 and 2.5, looking for 2.5 finds
// nothing when except is 1, so OnModify can change the colour of a row and keep its value.
bool CDlgIsosurface::Listed(double value, int except) const
{
    for (std::size_t i = 0; i < m_values.size(); ++i)
        if (int(i) != except && m_values[i] == value)
            return true;
    return false;
}

void CDlgIsosurface::OnAdd()
{
    double value = 0;
    if (!CheckedValue(value))
        return;
    if (Listed(value)) {
        zr::ZrMessageBox::Show(Tr("The isosurface value already exists!", "该等值面数值已存在！"),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    // Value and colour are appended together and the new row becomes the selected one, so a
    // following Modify acts on it. The list keeps the order of entry and is not sorted.
    m_values.push_back(value);
    m_colors.push_back(m_currentColor);
    m_selected = int(m_values.size()) - 1;
    m_fiducial->setText(QString::number(m_values.size()));
    RefreshList();
    Preview();
}

// Acts on the row last clicked or added, taking both the number in the value field and the present
// colour. Without such a row it does nothing.
void CDlgIsosurface::OnModify()
{
    if (m_selected < 0 || m_selected >= int(m_values.size()))
        return;
    double value = 0;
    if (!CheckedValue(value))
        return;
    if (Listed(value, m_selected)) {
        zr::ZrMessageBox::Show(Tr("The isosurface value already exists!", "该等值面数值已存在！"),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return;
    }
    m_values[std::size_t(m_selected)] = value;
    m_colors[std::size_t(m_selected)] = m_currentColor;
    RefreshList();
    Preview();
}

void CDlgIsosurface::OnDelete()
{
    if (m_selected < 0 || m_selected >= int(m_values.size()))
        return;
    // Both lists lose the same index; otherwise the rows behind it would take on each other's
    // colours.
    m_values.erase(m_values.begin() + m_selected);
    m_colors.erase(m_colors.begin() + m_selected);
    m_fiducial->clear();
    RefreshList();
    Preview();
}

void CDlgIsosurface::OnColor()
{
    std::uint32_t picked = m_currentColor;
    if (!zr::PickPlainColorRef(m_currentColor, picked, this))
        return;
    // Changes only the present colour. A listed row keeps its own until Modify is pressed, while a
    // typed value that is not listed shows the new colour in the preview at once.
    m_currentColor = picked;
    ShowCurrentColor();
    Preview();
}

// Rebuilds the tree from the two lists, which hold the real data. The numbers shown start at 1, so
// row 0 reads 1.
void CDlgIsosurface::RefreshList()
{
    m_list->clear();
    for (std::size_t j = 0; j < m_values.size(); ++j) {
        auto* item = new QTreeWidgetItem(
            {QString::number(j + 1), ThresholdValueText(m_values[j]), IsoColorText(m_colors[j])});
        for (int c = 0; c < 3; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
        m_list->addTopLevelItem(item);
    }
    if (m_selected >= 0 && m_selected < m_list->topLevelItemCount())
        m_list->scrollToItem(m_list->topLevelItem(m_selected));
}

// Shows the listed values, and the typed one as well, as surfaces of the chosen voxel. The model
// read from the file is kept between calls, so changing a value or colour only rebuilds the
// surfaces.
void CDlgIsosurface::Preview()
{
    if (!m_preview)
        return;
    // A preview never nags: without a voxel layer nothing new is shown.
    ClearCheckSet();
    AddCheckComboBox(m_voxel, kTextNotEmpty, true, Tr("Voxel Map", "体素图"));
    // FirstFailedCheck is used here in place of CheckControlSet, so that an empty voxel box ends
    // the preview without a message.
    if (FirstFailedCheck())
        return;
    const C3DVoxel* source = ChosenVoxel();
    if (!source)
        return;

    // The file is read once while the dialog shows it.
    if (!m_model || m_modelPath.compare(source->VoxelPath, Qt::CaseInsensitive) != 0) {
        // Read into a local model, which replaces m_model only when the file loaded completely.
        auto model = std::make_unique<VoxelModel>();
        if (!model->LoadFile(source->VoxelPath)) {
            // With model and path cleared, the next preview tries the file again instead of
            // drawing the voxel shown before.
            m_model.reset();
            m_modelPath.clear();
            // The preview shows no surfaces of a file it could not read.
            auto empty = std::make_unique<C3DIsosurface>();
            empty->Extent = zr::scene3d::D3DBox(1, 0, 1, 0, 1, 0);
            m_preview->SetPreviewLayer(std::move(empty));
            const QString message = zr::scene3d::voxel::VoxelReadMessage(model->LastReadResult(), source->VoxelPath);
            if (!message.isEmpty())
                zr::ZrMessageBox::Show(message, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
            return;
        }
        m_model = std::move(model);
        m_modelPath = source->VoxelPath;
        // Counts the reads that succeeded, which shows whether the kept model was used again.
        ++m_previewLoads;
    }

    C3DIsosurface* shown = PreviewLayer();
    // A layer of the same file is refilled in place; for another file a new layer is built and
    // handed over at the end.
    const bool reuse = shown && shown->VoxelPath.compare(source->VoxelPath, Qt::CaseInsensitive) == 0;
    std::unique_ptr<C3DIsosurface> fresh;
    if (!reuse)
        fresh = std::make_unique<C3DIsosurface>();
    C3DIsosurface* layer = reuse ? shown : fresh.get();
    layer->VoxelPath = source->VoxelPath;
    layer->Values = m_values;
    layer->Colors = m_colors;
    double typed = 0;
    // The typed value is added to the preview layer only, not to m_values, so the user sees a
    // surface before deciding to add it. A value already listed is not drawn twice.
    if (TypedValue(typed) && !Listed(typed)) {
        layer->Values.push_back(typed);
        layer->Colors.push_back(m_currentColor);
    }
    // The context is released only if it was obtained; the surfaces are computed in either case.
    const bool current = m_preview->MakeCurrent();
    layer->CreateFromModel(*m_model);
    if (current)
        m_preview->DoneCurrent();
    if (reuse)
        m_preview->RefreshPreviewLayer();
    else
        m_preview->SetPreviewLayer(std::move(fresh)); // the layer shown before goes here
}

// Taking the focus away from the value field makes it send editingFinished, which runs
// OnValueEdited.
void CDlgIsosurface::mousePressEvent(QMouseEvent* event)
{
    // A click beside the controls ends the typing of a value.
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    CDlg3DLayerDialog::mousePressEvent(event);
}

// Brings back a dialog that OnOK had hidden, before the message is shown on it, and returns false
// so that OnOK can end with it. An empty message shows no box.
bool CDlgIsosurface::Fail(const QString& message, bool wasVisible)
{
    if (wasVisible)
        show();
    if (!message.isEmpty())
        zr::ZrMessageBox::Show(message, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
    return false;
}

// Puts a finished layer into the scene and returns the one that is really there, which is either
// the new layer or an existing one with new contents. OnOK has already asked about replacing.
C3DIsosurface* CDlgIsosurface::Install(std::unique_ptr<C3DIsosurface> built)
{
    zr::scene3d::C3DLayer* existing = m_scene->FindLayer(built->GetName());
    if (auto* same = dynamic_cast<C3DIsosurface*>(existing);
        same && existing->LayerType == zr::scene3d::layer3d::kIsosurface) {
        // An isosurface layer of the name takes the new surfaces and keeps
        // its place, opacity and vertical placement.
        same->ReplaceContents(std::move(*built));
        return same;
    }
    // The user agreed to replace the layer of the name, whatever its kind.
    if (existing)
        m_scene->RemoveLayer(existing);
    // The pointer is taken first because built is empty after the move; the scene owns the layer
    // from then on.
    C3DIsosurface* raw = built.get();
    m_scene->AddLayer(std::move(built));
    return raw;
}

// Settles the values, the names and the question about replacing while the dialog still shows,
// then computes. The scene is touched only after a file has been read, and the settings are saved
// at the very end.
bool CDlgIsosurface::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_voxel, kTextNotEmpty, true, Tr("Voxel Map", "体素图"));
    AddCheckComboBox(m_display, kTextNotEmpty, true, Tr("Layered Display", "分层显示"));
    if (!CheckControlSet() || !m_scene)
        return false;
    double typed = 0;
    if (TypedValue(typed)) {
        // With an empty list the typed value is taken without asking, so typing one number and
        // pressing OK is enough. With other values listed the user decides, and No goes on with
        // the list as it is.
        if (m_values.empty()) {
            m_values.push_back(typed);
            m_colors.push_back(m_currentColor);
            RefreshList();
        } else if (!Listed(typed)) {
            const QString question =
                zr::IsEnglish()
                    ? QString::asprintf("Current isosurface (%lf) is not on the list. Do you want to add it to the list?",
                                        typed)
                    : QString::asprintf("当前等值面（%lf）不在列表中，是否添加到列表？", typed);
            if (zr::ZrMessageBox::Show(question, Tr("Isosurface", "等值面"), QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::Question, this) == QMessageBox::Yes) {
                m_values.push_back(typed);
                m_colors.push_back(m_currentColor);
                RefreshList();
            }
        }
    }
    if (m_values.empty()) {
        zr::ZrMessageBox::Show(Tr("Please set at least one isosurface!", "请至少设置一个等值面！"),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    C3DVoxel* source = ChosenVoxel();
    if (!source)
        return false;
    const QString path = source->VoxelPath;
    // Editing never splits into several layers, whatever the display box says.
    const bool layered = !m_layer && m_display->currentIndex() == 1;

    // The names the new layers take, and the one question about replacing.
    std::vector<QString> names;
    // An edited layer keeps its own name, so neither names nor a question are needed for it.
    if (!m_layer) {
        if (layered)
            for (double v : m_values)
                names.push_back(zr::scene3d::voxel::IsosurfaceLayerName(path, v));
        else
            names.push_back(zr::scene3d::voxel::IsosurfaceLayerName(path));
        for (const QString& name : names)
            if (m_scene->FindLayer(name)) {
                if (!zr::scene3d::AskReplace3DLayer(name, this))
                    return false;
                // One Yes covers the rest: with three values of which two have layers already, the
                // user is asked once, about the first name found.
                break;
            }
    }

    // Computed out of sight, apart from the scene: a layer replaces its
    // namesake (or the edited layer's surfaces) only once it is complete.
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    std::vector<C3DIsosurface*> results;
    {
        // The scene's context is held to the end of this block, so both the building of the
        // surfaces and their exchange in the scene take place under it.
        zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
        if (!layered) {
            auto built = std::make_unique<C3DIsosurface>();
            built->VoxelPath = path;
            built->Values = m_values;
            built->Colors = m_colors;
            if (!built->CreateFromFile())
                return Fail(built->LastError(), wasVisible);
            if (m_layer) {
                // The contents are exchanged inside the edited layer, so the layer object itself,
                // and pointers to it, stay valid.
                m_layer->ReplaceContents(std::move(*built));
                results.push_back(m_layer);
            } else {
                built->SetName(names.front());
                results.push_back(Install(std::move(built)));
            }
        } else {
            // One read of the file serves every value.
            VoxelModel model;
            if (!model.ReadFileByTag(path))
                return Fail(zr::scene3d::voxel::VoxelReadMessage(model.LastReadResult(), path), wasVisible);
            // names was built from m_values in the same order, and the list has not changed since,
            // so one index serves values, colours and names.
            for (std::size_t i = 0; i < m_values.size(); ++i) {
                auto built = std::make_unique<C3DIsosurface>();
                built->SetName(names[i]);
                built->VoxelPath = path;
                built->Values = {m_values[i]};
                built->Colors = {m_colors[i]};
                built->CreateFromModel(model);
                results.push_back(Install(std::move(built)));
            }
        }
    }
    // Assigned only when all layers are in place, so a failed attempt never leaves a partial
    // result here.
    m_results = std::move(results);

    // The voxel is hidden behind the surfaces it holds.
    source->Visible = 0;
    // The check mark follows the Visible flag only where the scene has a layer tree and the voxel
    // an item in it.
    if (m_scene->GetLayerTree() && source->TreeItem)
        source->TreeItem->setCheckState(Qt::Unchecked);
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d::voxel {

// A null edit means new isosurface layers; otherwise that layer is refilled. The setters come
// before OnInitDialog, which chooses between the two by the layer set. True needs both an OK and
// at least one resulting layer.
bool RunIsosurfaceDialog(QWidget* parent, Zr3DBase& scene, C3DIsosurface* edit)
{
    CDlgIsosurface dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(edit);
    UseProjectSettings(dialog, MainFrame3DInputs(parent));
    dialog.OnInitDialog();
    // Opened, not executed: it hides while the surfaces are computed.
    return zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted && !dialog.ResultLayers().empty();
}

} // namespace zr::scene3d::voxel
