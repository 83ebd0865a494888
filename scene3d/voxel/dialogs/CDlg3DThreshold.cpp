// "3D Threshold": the voxel list, the two sliders and their edit boxes, the
// preview, the remembered inputs and the layer made on OK.
#include "scene3d/voxel/dialogs/CDlg3DThreshold.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/view/CChart3DPreview.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DThreshold.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "platform/text/ZrText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::voxel::C3DThreshold;
using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::kThresholdSliderSteps;
using zr::scene3d::voxel::ThresholdSliderPosition;
using zr::scene3d::voxel::ThresholdSliderValue;
using zr::scene3d::voxel::VoxelModel;

namespace zr::scene3d::voxel {

// Maps a value linearly onto the slider's steps, cutting down to the step below. In a range of 0
// to 10 the value 2.5 gives the fraction 0.25, a quarter of the steps. Values outside the range
// land on the nearer end, so the result is within 0 and kThresholdSliderSteps.
int ThresholdSliderPosition(double value, double rangeMin, double rangeMax)
{
    // No width (or no values at all): nothing to divide by.
    if (!(rangeMin < rangeMax) || !std::isfinite(value))
        return 0;
    const double fraction = (value - rangeMin) / (rangeMax - rangeMin);
    // Written as a negation so that a NaN fraction, which an infinite lower end produces, also
    // returns 0 and never reaches the conversion to int.
    if (!(fraction > 0.0))
        return 0;
    if (fraction >= 1.0)
        return kThresholdSliderSteps;
    return int(fraction * kThresholdSliderSteps);
}

// The inverse of ThresholdSliderPosition. The width is a double, so the division keeps its
// fraction: with a range of 2 to 10, half of the steps gives 2 + 8 / 2 = 6. Equal ends give that
// one value at every position.
double ThresholdSliderValue(int position, double rangeMin, double rangeMax)
{
    return rangeMin + (rangeMax - rangeMin) * position / kThresholdSliderSteps;
}

QString ThresholdValueText(double value)
{
    return zr::FormatTrimmed(value);
}

} // namespace zr::scene3d::voxel

namespace {

// What a C library's atoi makes of a stored text: leading blanks, a sign and
// the digits that follow; nothing when no digit comes.
std::optional<int> ThresholdLeadingInteger(const QString& text)
{
    int at = 0;
    while (at < text.size() && text[at].isSpace())
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+')))
        negative = text[at++] == QLatin1Char('-');
    long long n = 0;
    bool digits = false;
    while (at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9')) {
        digits = true;
        // Growth stops once n reaches INT_MAX, so it can't overflow a long long however many
        // digits follow; the clamp below does the rest. "99999999999" stops growing at 9999999999
        // and returns INT_MAX.
        if (n < INT_MAX)
            n = n * 10 + (text[at].unicode() - '0');
        ++at;
    }
    // Blank text or a lone sign is kept apart from a stored 0, so LoadSettings can leave the
    // control as it is.
    if (!digits)
        return std::nullopt;
    n = negative ? -n : n;
    return int(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

std::optional<double> ThresholdNumberOf(const QLineEdit* edit)
{
    const QString text = edit->text();
    if (!ProcessTools::IsAllNumber(text))
        return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The slider counts fixed steps and not voxel values, so its range needs no change when another
// voxel layer is chosen; only the meaning of a position changes.
QSlider* MakeThresholdSlider(QWidget* owner, const QString& tip, int id)
{
    auto* slider = new QSlider(Qt::Horizontal, owner);
    slider->setRange(0, kThresholdSliderSteps);
    slider->setTickPosition(QSlider::NoTicks);
    slider->setToolTip(tip);
    CZoralDialogEx::SetControlId(slider, id);
    return slider;
}

} // namespace

// Builds the controls and connects them last, so that setting them up runs no handler. The scene
// and the layer to edit aren't used here; the list and the values are filled in OnInitDialog.
CDlg3DThreshold::CDlg3DThreshold(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Threshold", "三维阈值"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm:: 3DFolder\\3DVectorBody.htm"));

    m_voxel = new QComboBox(this);
    m_voxel->setToolTip(Tr("The voxel layer whose cells are selected", "选取其单元的体素图层"));
    SetControlId(m_voxel, kVoxel);
    m_minSlider = MakeThresholdSlider(this, Tr("The lowest value shown", "显示的最小值"), kMinSlider);
    m_minValue = zr::scene3d::Make3DEdit(this, Tr("The lowest value shown (included)", "显示的最小值（含）"), kMinValue);
    m_maxSlider = MakeThresholdSlider(this, Tr("The highest value shown", "显示的最大值"), kMaxSlider);
    m_maxValue = zr::scene3d::Make3DEdit(this, Tr("The highest value shown (included)", "显示的最大值（含）"), kMaxValue);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(316, 260);
    SetControlId(frame, kPreview);
    m_preview = new zr::scene3d::CChart3DPreview(this);
    m_preview->PlaceOn(frame);

    auto* grid = new QGridLayout;
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(Tr("Voxel Map", "体素图"), m_voxel), 0, 0);
    grid->addWidget(m_voxel, 0, 1, 1, 2);
    grid->addWidget(label(Tr("Minimum", "最小值"), m_minValue), 1, 0);
    grid->addWidget(m_minSlider, 1, 1);
    grid->addWidget(m_minValue, 1, 2);
    grid->addWidget(label(Tr("Maximum", "最大值"), m_maxValue), 2, 0);
    grid->addWidget(m_maxSlider, 2, 1);
    grid->addWidget(m_maxValue, 2, 2);
    grid->setColumnStretch(1, 1);
    m_minValue->setMaximumWidth(90);
    m_maxValue->setMaximumWidth(90);

    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Make the threshold layer of the chosen values", "以所选数值生成阈值图层"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(frame, 1);
    outer->addWidget(buttons);

    // A single shot of zero delay fires when control is back in the event loop, so a burst of
    // slider moves ends in one rebuild instead of one for each step.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(0);
    connect(m_previewTimer, &QTimer::timeout, this, [this] { UpdatePreview(); });

    // activated comes only from a choice by the user. Code that calls setCurrentIndex must
    // therefore call OnSelChangeVoxel itself, as OnInitDialog and LoadSettings do.
    connect(m_voxel, &QComboBox::activated, this, [this](int) { OnSelChangeVoxel(); });
    // valueChanged and textChanged, unlike activated, also fire when code sets the control.
    // PlaceSlider and m_showingSlider keep the slider and its edit box from answering each other
    // in a loop.
    connect(m_minSlider, &QSlider::valueChanged, this, [this](int p) { OnMinSliderMoved(p); });
    connect(m_maxSlider, &QSlider::valueChanged, this, [this](int p) { OnMaxSliderMoved(p); });
    connect(m_minSlider, &QSlider::sliderReleased, this, [this] { OnSliderReleased(); });
    connect(m_maxSlider, &QSlider::sliderReleased, this, [this] { OnSliderReleased(); });
    connect(m_minValue, &QLineEdit::textChanged, this, [this] { OnChangeMinValue(); });
    connect(m_maxValue, &QLineEdit::textChanged, this, [this] { OnChangeMaxValue(); });
}

// The preview control deletes the layer it shows; the model goes with the
// dialog.
CDlg3DThreshold::~CDlg3DThreshold() = default;

// The layer belongs to the preview control; the pointer is good only until another layer is set
// there. Null when there is no preview layer or it is of another class.
C3DThreshold* CDlg3DThreshold::PreviewLayer() const
{
    return m_preview ? dynamic_cast<C3DThreshold*>(m_preview->PreviewLayer()) : nullptr;
}

C3DVoxel* CDlg3DThreshold::ChosenVoxel() const
{
    return zr::scene3d::voxel::ChosenVoxelLayer(*m_voxel, m_scene);
}

// Moves a slider without running its valueChanged handler, which would rewrite the edit box,
// possibly while the user types in it. QSlider itself holds the position to its range.
void CDlg3DThreshold::PlaceSlider(QSlider* slider, int position)
{
    const QSignalBlocker quiet(slider);
    slider->setValue(position);
}

// Writes the value of a position into the edit box with six decimals. The flag makes OnChangeValue
// ignore this change; otherwise the rounded text would be turned back into a position and could
// land one step lower.
void CDlg3DThreshold::ShowSliderValue(QLineEdit* edit, int position)
{
    m_showingSlider = true;
    edit->setText(QString::asprintf("%f", ThresholdSliderValue(position, m_rangeMin, m_rangeMax)));
    m_showingSlider = false;
}

// Prepares the dialog after the scene and layer are set. The order matters: list the voxel layers,
// open the sliders to their full span, then take the edited layer's values or the remembered
// inputs.
void CDlg3DThreshold::OnInitDialog()
{
    m_result = nullptr;
    // Equal ends stand for no range yet: OnChangeValue then puts the slider at 0 and builds no
    // preview.
    m_rangeMin = -1.0;
    m_rangeMax = -1.0;
    zr::scene3d::voxel::ListVoxelLayers(*m_voxel, m_scene);
    if (m_voxel->count() == 0)
        zr::ZrMessageBox::Show(Tr("3D voxel map is not loaded, please add a 3D voxel map first!",
                                  "三维体素图未加载，请先添加三维体素图！"),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
    // The full span is the default, and LoadSettings also compares the stored positions with these
    // two.
    PlaceSlider(m_minSlider, 0);
    PlaceSlider(m_maxSlider, kThresholdSliderSteps);

    if (m_layer) {
        // Finds the entry whose file the edited layer was made from. Paths are compared without
        // regard to case, and the first match wins.
        for (int i = 0; i < m_voxel->count(); ++i) {
            const auto* voxel = dynamic_cast<const C3DVoxel*>(m_scene->GetLayer(m_voxel->itemData(i).toInt()));
            if (voxel && voxel->VoxelPath.compare(m_layer->VoxelPath, Qt::CaseInsensitive) == 0) {
                m_voxel->setCurrentIndex(i);
                break;
            }
        }
        // The range of the chosen entry (the first when none holds the
        // layer's file) places the sliders; the preview waits for the end.
        m_previewOn = false;
        // Must come before the sliders are placed, since it sets m_rangeMin and m_rangeMax from
        // which the positions of Low and High are worked out.
        OnSelChangeVoxel();
        PlaceSlider(m_minSlider, ThresholdSliderPosition(m_layer->Low, m_rangeMin, m_rangeMax));
        m_minValue->setText(zr::scene3d::voxel::ThresholdValueText(m_layer->Low));
        PlaceSlider(m_maxSlider, ThresholdSliderPosition(m_layer->High, m_rangeMin, m_rangeMax));
        m_maxValue->setText(zr::scene3d::voxel::ThresholdValueText(m_layer->High));
        m_previewOn = true;
    } else {
        LoadSettings();
    }
    // The edit boxes end up showing the values of the slider positions.
    OnSelChangeVoxel();
}

// Restores positions first and the voxel entry last, because OnSelChangeVoxel turns the positions
// into the values shown. A missing or unreadable number leaves its control unchanged.
void CDlg3DThreshold::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    // Positions outside the sliders' own are ignored.
    if (const std::optional<int> n = ThresholdLeadingInteger(settings.Text(QStringLiteral("MinValue")));
        n && *n >= m_minSlider->value())
        PlaceSlider(m_minSlider, *n);
    if (const std::optional<int> n = ThresholdLeadingInteger(settings.Text(QStringLiteral("MaxValue")));
        n && *n <= m_maxSlider->value())
        PlaceSlider(m_maxSlider, *n);
    if (const std::optional<int> n = ThresholdLeadingInteger(settings.Text(QStringLiteral("Voxel")))) {
        // An entry the list no longer has leaves none chosen.
        m_voxel->setCurrentIndex(*n >= 0 && *n < m_voxel->count() ? *n : -1);
        OnSelChangeVoxel();
    }
}

// Keeps slider positions, not the typed values, so the inputs carry over to a voxel layer of
// another range. A typed value between two steps is remembered as the lower step. Nothing is
// written when the settings aren't open.
void CDlg3DThreshold::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("Voxel"), QString::number(m_voxel->currentIndex()));
    settings.SetText(QStringLiteral("MinValue"), QString::number(m_minSlider->value()));
    settings.SetText(QStringLiteral("MaxValue"), QString::number(m_maxSlider->value()));
    settings.Write();
}

// Takes the range of the chosen voxel layer and shows what the unchanged slider positions mean in
// it: a slider at half reads 5 for a range of 0 to 10 and 100 for 0 to 200. With no voxel layer
// the old range and texts stay.
void CDlg3DThreshold::OnSelChangeVoxel()
{
    const C3DVoxel* source = ChosenVoxel();
    if (!source)
        return;
    m_rangeMin = source->Min;
    m_rangeMax = source->Max;
    // The earlier state is put back rather than set to true, because OnInitDialog calls this with
    // the preview switched off and needs it to stay off.
    const bool previewOn = m_previewOn;
    m_previewOn = false;
    ShowSliderValue(m_minValue, m_minSlider->value());
    ShowSliderValue(m_maxValue, m_maxSlider->value());
    m_previewOn = previewOn;
    UpdatePreview();
}

// Shows the new minimum and keeps the sliders in order: with the maximum at 30, moving the minimum
// to 40 puts both at 40.
void CDlg3DThreshold::OnMinSliderMoved(int position)
{
    const bool previewOn = m_previewOn;
    m_previewOn = false;
    ShowSliderValue(m_minValue, position);
    // Passing the maximum drags it along.
    if (m_maxSlider->value() < position) {
        PlaceSlider(m_maxSlider, position);
        m_showingSlider = true;
        // Copying the text gives both boxes exactly the same value.
        m_maxValue->setText(m_minValue->text());
        m_showingSlider = false;
    }
    // Must precede SchedulePreview, which does nothing while the preview is off.
    m_previewOn = previewOn;
    SchedulePreview();
}

void CDlg3DThreshold::OnMaxSliderMoved(int position)
{
    const bool previewOn = m_previewOn;
    m_previewOn = false;
    ShowSliderValue(m_maxValue, position);
    if (m_minSlider->value() > position) {
        PlaceSlider(m_minSlider, position);
        m_showingSlider = true;
        m_minValue->setText(m_maxValue->text());
        m_showingSlider = false;
    }
    m_previewOn = previewOn;
    SchedulePreview();
}

// Letting go of the slider draws at once; the waiting timer is stopped so the same preview isn't
// built twice.
void CDlg3DThreshold::OnSliderReleased()
{
    m_previewTimer->stop();
    UpdatePreview();
}

void CDlg3DThreshold::SchedulePreview()
{
    if (m_previewOn)
        m_previewTimer->start();
}

bool CDlg3DThreshold::PreviewPending() const { return m_previewTimer->isActive(); }

// Runs a waiting preview now, without the event loop, and does nothing when none is waiting.
void CDlg3DThreshold::FlushPendingPreview()
{
    if (!m_previewTimer->isActive())
        return;
    m_previewTimer->stop();
    UpdatePreview();
}

void CDlg3DThreshold::OnChangeMinValue() { OnChangeValue(m_minValue, m_minSlider); }

void CDlg3DThreshold::OnChangeMaxValue() { OnChangeValue(m_maxValue, m_maxSlider); }

// Follows typed text with the slider but never rewrites the text or moves the other slider. In a
// range of 0 to 10, typing 12 puts the slider at its top while the box keeps 12, which is the
// value OnOK uses.
void CDlg3DThreshold::OnChangeValue(QLineEdit* edit, QSlider* slider)
{
    // A value the dialog took from the slider: the slider stands there already.
    if (m_showingSlider)
        return;
    const std::optional<double> v = ThresholdNumberOf(edit);
    if (!v) {
        PlaceSlider(slider, 0);
        return;
    }
    // At or beyond the ends of the range the preview is left as it is.
    if (!(m_rangeMin < m_rangeMax) || *v <= m_rangeMin) {
        PlaceSlider(slider, 0);
        return;
    }
    if (*v >= m_rangeMax) {
        PlaceSlider(slider, kThresholdSliderSteps);
        return;
    }
    PlaceSlider(slider, ThresholdSliderPosition(*v, m_rangeMin, m_rangeMax));
    UpdatePreview();
}

// Runs before each preview and each OK, so the set is cleared first to keep the checks from piling
// up.
void CDlg3DThreshold::RegisterChecks()
{
    ClearCheckSet();
    AddCheckComboBox(m_voxel, kTextNotEmpty, true, Tr("Voxel Map", "体素图"));
    AddCheckEditBox(m_minValue, kReal, true, Tr("Minimum", "最小值"));
    AddCheckEditBox(m_maxValue, kReal, true, Tr("Maximum", "最大值"));
}

// Builds the preview layer from the current inputs, reading the voxel file only when its path
// differs from that of the model held. Returns early, leaving the shown layer in place, while the
// preview is off or an input isn't ready.
void CDlg3DThreshold::UpdatePreview()
{
    if (!m_previewOn || !m_preview)
        return;
    m_previewTimer->stop();
    // A preview never nags: an input that is not ready shows nothing new.
    RegisterChecks();
    if (FirstFailedCheck())
        return;
    const C3DVoxel* source = ChosenVoxel();
    const std::optional<double> low = ThresholdNumberOf(m_minValue);
    const std::optional<double> high = ThresholdNumberOf(m_maxValue);
    if (!source || !low || !high)
        return;

    // The file is read once while the dialog shows it.
    if (!m_previewModel || m_previewModelPath != source->VoxelPath) {
        auto model = std::make_unique<VoxelModel>();
        if (!model->LoadFile(source->VoxelPath)) {
            // Forgetting the model and its path makes the next update try the file again.
            m_previewModel.reset();
            m_previewModelPath.clear();
            const QString message = zr::scene3d::voxel::VoxelReadMessage(model->LastReadResult(), source->VoxelPath);
            // The preview shows no body of a file it could not read.
            auto empty = std::make_unique<C3DThreshold>();
            empty->Extent = zr::scene3d::D3DBox(1, 0, 1, 0, 1, 0);
            m_preview->SetPreviewLayer(std::move(empty));
            if (!message.isEmpty())
                zr::ZrMessageBox::Warning(message, CMainFrame::AppTitle(), this);
            return;
        }
        m_previewModel = std::move(model);
        m_previewModelPath = source->VoxelPath;
        ++m_previewLoads;
    }

    C3DThreshold* shown = PreviewLayer();
    // A shown layer of the same file is rebuilt in place; for another file a fresh one is built
    // and handed over only when complete.
    const bool reuse = shown && shown->VoxelPath == source->VoxelPath;
    std::unique_ptr<C3DThreshold> fresh;
    if (!reuse)
        fresh = std::make_unique<C3DThreshold>();
    C3DThreshold* layer = reuse ? shown : fresh.get();
    layer->TakeSource(*source);
    // Set after TakeSource so that the typed bounds stand whatever it copies, and before the build
    // that uses them.
    layer->Low = *low;
    layer->High = *high;
    const bool current = m_preview->MakeCurrent();
    // Runs even when the context could not be made current; DoneCurrent is called only to match a
    // MakeCurrent that succeeded.
    const bool built = layer->CreateFromModel(*m_previewModel);
    if (current)
        m_preview->DoneCurrent();
    if (!built)
        return;
    if (reuse)
        m_preview->RefreshPreviewLayer();
    else
        m_preview->SetPreviewLayer(std::move(fresh)); // the layer shown before goes here
}

// Checks, builds, then changes the scene. False leaves the dialog open with its inputs and the
// scene untouched; true means it was accepted and m_result points to the layer. The bounds come
// from the edit boxes, not the sliders.
bool CDlg3DThreshold::OnOK()
{
    RegisterChecks();
    if (!CheckControlSet() || !m_scene)
        return false;
    C3DVoxel* source = ChosenVoxel();
    const std::optional<double> low = ThresholdNumberOf(m_minValue);
    const std::optional<double> high = ThresholdNumberOf(m_maxValue);
    if (!source || !low || !high)
        return false;

    auto built = std::make_unique<C3DThreshold>();
    built->TakeSource(*source);
    built->Low = *low;
    built->High = *high;
    zr::scene3d::C3DLayer* existing = nullptr;
    // Only a new layer needs a name; an edited one keeps its own. A file "ore.v1.dat" gives
    // "Threshold_ore.v1". The question about replacing comes before the build, so a refusal costs
    // no computing.
    if (!m_layer) {
        // The file name without its folder, cut before its last point.
        QString title = zr::scene3d::DialogNameOf(source->VoxelPath);
        const int dot = title.lastIndexOf(QLatin1Char('.'));
        title = dot >= 0 ? title.left(dot) : QString();
        const QString name = QStringLiteral("Threshold_") + title;
        existing = m_scene->FindLayer(name);
        if (existing && !zr::scene3d::AskReplace3DLayer(name, this))
            return false;
        built->SetName(name);
    }

    // Built out of sight, apart from the scene; the scene changes only once
    // the body is complete.
    const bool wasVisible = isVisible();
    // Remembered so that a dialog driven without being shown isn't opened by a failed build.
    if (wasVisible)
        hide();
    bool made = false;
    {
        // The inner block ends the context scope before a message box opens or the scene changes.
        zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
        made = built->CreateFromFile();
    }
    if (!made) {
        if (wasVisible)
            show();
        // A cancelled build has nothing to say.
        if (!built->LastError().isEmpty())
            zr::ZrMessageBox::Warning(built->LastError(), CMainFrame::AppTitle(), this);
        return false;
    }

    // The source voxel is hidden behind the body it holds.
    source->Visible = 0;
    if (m_scene->GetLayerTree() && source->TreeItem)
        source->TreeItem->setCheckState(Qt::Unchecked);

    if (m_layer) {
        // The new contents move into the existing object, so pointers to the edited layer stay
        // valid.
        m_layer->ReplaceContents(std::move(*built));
        m_result = m_layer;
    } else if (auto* same = dynamic_cast<C3DThreshold*>(existing);
               same && existing->LayerType == zr::scene3d::layer3d::kThreshold) {
        // A threshold layer of the name takes the new body and keeps its
        // place, opacity and vertical placement.
        same->ReplaceContents(std::move(*built));
        m_result = same;
    } else {
        // The user agreed to replace the layer of the name, whatever its kind.
        if (existing)
            m_scene->RemoveLayer(existing);
        // The pointer is taken before the move, which leaves built empty; from then on the scene
        // owns the layer.
        m_result = built.get();
        m_scene->AddLayer(std::move(built));
    }
    // Inputs are remembered only once the layer is in the scene, never after a failure or a
    // cancel.
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d::voxel {

bool Run3DThresholdDialog(QWidget* parent, Zr3DBase& scene, C3DThreshold* edit)
{
    return RunLayerDialog<CDlg3DThreshold>(parent, scene, edit);
}

} // namespace zr::scene3d::voxel
