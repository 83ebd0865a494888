/*
 * Edits a model's 3-D display parameters live through a modeless dialog, with no apply step. Build
 * creates and connects the controls, Refresh(true) copies the parameters into them, and an edit
 * runs Changed, which writes the controls back and redraws; colours go through PickColour instead.
 * m_loading separates the two directions, so that loading does not count as editing. The
 * parameters' settingsDialog is the shared link: the constructor sets it, the free functions at
 * the end find the dialog through it, and closing or destroying the dialog clears it. The model
 * has to outlive the dialog.
 */
#include "geomodel/view3d/GeoModel3DSettings.h"

#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "geomodel/view3d/CGeoModel3DView.h"
#include "libs/strata/CCallBackFunc.h"
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/ui/ZrColorButton.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace zr::geomodel {

namespace {

// Keyboard tracking is off, so a typed number is reported once, on Enter or when the box loses the
// focus; with it on, typing 150 would redraw the model for 1, 15 and 150.
QDoubleSpinBox* Gm3dSpin(QWidget* parent, const char* name, double lo, double hi, int decimals, double step)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(lo, hi);
    spin->setDecimals(decimals);
    spin->setSingleStep(step);
    spin->setKeyboardTracking(false);
    return spin;
}

QCheckBox* Gm3dCheck(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Packs the three frame colour bytes with element 0 lowest: {255, 128, 0} becomes 0x0080FF.
// PickColour unpacks in the same order, and the two must stay in step.
std::uint32_t Gm3dFrameRef(const strata::GM3DDisplayParam& d)
{
    return std::uint32_t(d.frameColour[0]) | (std::uint32_t(d.frameColour[1]) << 8) |
           (std::uint32_t(d.frameColour[2]) << 16);
}

} // namespace

// The order matters: Build creates the controls that Refresh fills, and the parameters learn of
// the dialog only when it is complete. A parent that is not a CGeoModel3DView leaves m_view null.
GeoModel3DSettingsDialog::GeoModel3DSettingsDialog(strata::ZrGeoModelBase& model, QWidget* parent)
    : QDialog(parent), m_model(&model), m_view(qobject_cast<CGeoModel3DView*>(parent))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(GmText("3D Display Settings", "三维显示设置"));
    Build();
    Refresh(true);
    // The free functions below turn this pointer back with static_cast, so nothing but a
    // GeoModel3DSettingsDialog may be stored here.
    model.GetDisplayParam()->settingsDialog = this;
    // Closed means gone for the view, though the object goes a little later.
    connect(this, &QDialog::finished, this, [this] {
        // Deletion after closing is deferred, so a second dialog may be opened for the model in
        // between. The comparison keeps this one from clearing the newer one's entry.
        strata::GM3DDisplayParam* d = m_model->GetDisplayParam();
        if (d->settingsDialog == this)
            d->settingsDialog = nullptr;
    });
}

// Covers a dialog destroyed without being closed, for example with its parent widget. It reads the
// model's parameters, so the model must still exist here, even for a closed dialog waiting for its
// deletion.
GeoModel3DSettingsDialog::~GeoModel3DSettingsDialog()
{
    strata::GM3DDisplayParam* d = m_model->GetDisplayParam();
    if (d->settingsDialog == this)
        d->settingsDialog = nullptr;
}

CGeoModel3DView* GeoModel3DSettingsDialog::View() const { return m_view.data(); }

void GeoModel3DSettingsDialog::SetView(CGeoModel3DView* view) { m_view = view; }

void GeoModel3DSettingsDialog::RedrawView()
{
    // Each dialog repaints its own view: a second model window, or a view
    // closed elsewhere, never takes another dialog's redraws away.
    if (m_view)
        m_view->Redraw();
    else
        strata::Refresh3DView();
}

// Signals are connected last: setting a range can already move a value and emit, and Changed reads
// controls that would not exist yet. The ranges and decimals chosen here also bound what Changed
// stores.
void GeoModel3DSettingsDialog::Build()
{
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    top->addLayout(columns);

    auto* view = new QGroupBox(GmText("View", "视图"), this);
    auto* viewForm = new QFormLayout(view);
    m_rotX = Gm3dSpin(view, "rotationX", -180, 180, 1, 1);
    m_rotY = Gm3dSpin(view, "rotationY", -180, 180, 1, 1);
    m_fixX = Gm3dCheck(view, "fixRotationX", GmText("Fixed", "固定"));
    m_fixY = Gm3dCheck(view, "fixRotationY", GmText("Fixed", "固定"));
    auto* rx = new QHBoxLayout;
    rx->addWidget(m_rotX, 1);
    rx->addWidget(m_fixX);
    auto* ry = new QHBoxLayout;
    ry->addWidget(m_rotY, 1);
    ry->addWidget(m_fixY);
    viewForm->addRow(GmText("Rotation about X:", "绕X轴旋转:"), rx);
    viewForm->addRow(GmText("Rotation about Y:", "绕Y轴旋转:"), ry);
    m_light = Gm3dSpin(view, "lightIntensity", 0, 1, 2, 0.05);
    viewForm->addRow(GmText("Light intensity:", "光照强度:"), m_light);
    const char* scaleNames[3] = {"scaleX", "scaleY", "scaleZ"};
    const char* scaleEn[3] = {"X scale:", "Y scale:", "Z scale:"};
    const char* scaleZh[3] = {"X比例:", "Y比例:", "Z比例:"};
    for (int a = 0; a < 3; ++a) {
        // The lower limit keeps a scale above zero, so an axis cannot be flattened or mirrored
        // from here.
        m_scale[a] = Gm3dSpin(view, scaleNames[a], 0.001, 1000, 3, 0.1);
        viewForm->addRow(GmText(scaleEn[a], scaleZh[a]), m_scale[a]);
    }
    left->addWidget(view);

    auto* axes = new QGroupBox(GmText("Axes", "坐标轴"), this);
    auto* axesGrid = new QGridLayout(axes);
    const char* titleNames[3] = {"titleX", "titleY", "titleZ"};
    const char* originNames[3] = {"tickOriginX", "tickOriginY", "tickOriginZ"};
    const char* stepNames[3] = {"tickStepX", "tickStepY", "tickStepZ"};
    const char* axisLetter[3] = {"X", "Y", "Z"};
    axesGrid->addWidget(new QLabel(GmText("Title", "标题"), axes), 0, 1);
    axesGrid->addWidget(new QLabel(GmText("Tick origin", "刻度起点"), axes), 0, 2);
    axesGrid->addWidget(new QLabel(GmText("Tick step", "刻度间隔"), axes), 0, 3);
    for (int a = 0; a < 3; ++a) {
        axesGrid->addWidget(new QLabel(QString::fromLatin1(axisLetter[a]), axes), a + 1, 0);
        m_title[a] = new QLineEdit(axes);
        m_title[a]->setObjectName(QString::fromLatin1(titleNames[a]));
        m_origin[a] = Gm3dSpin(axes, originNames[a], -1e12, 1e12, 3, 1);
        // A step of zero cannot be entered; the smallest is 0.001.
        m_step[a] = Gm3dSpin(axes, stepNames[a], 0.001, 1e12, 3, 1);
        axesGrid->addWidget(m_title[a], a + 1, 1);
        axesGrid->addWidget(m_origin[a], a + 1, 2);
        axesGrid->addWidget(m_step[a], a + 1, 3);
    }
    m_manual = Gm3dCheck(axes, "manualTicks", GmText("Manual ticks", "手动设置刻度"));
    axesGrid->addWidget(m_manual, 4, 0, 1, 4);
    auto* labelForm = new QFormLayout;
    m_labelSize = Gm3dSpin(axes, "labelSize", 0, 100, 1, 1);
    m_margin = Gm3dSpin(axes, "frameMargin", 0, 100, 1, 1);
    m_decimals = new QSpinBox(axes);
    m_decimals->setObjectName(QStringLiteral("decimals"));
    m_decimals->setRange(0, 15);
    m_decimals->setKeyboardTracking(false);
    labelForm->addRow(GmText("Label size (pixels):", "标注大小(像素):"), m_labelSize);
    labelForm->addRow(GmText("Frame margin (%):", "边框外扩(%):"), m_margin);
    labelForm->addRow(GmText("Decimals:", "小数位数:"), m_decimals);
    axesGrid->addLayout(labelForm, 5, 0, 1, 4);
    right->addWidget(axes);

    auto* look = new QGroupBox(GmText("Show", "显示"), this);
    auto* lookGrid = new QGridLayout(look);
    m_frameColour = new ZrColorButton(look);
    m_frameColour->setObjectName(QStringLiteral("frameColour"));
    m_background = new ZrColorButton(look);
    m_background->setObjectName(QStringLiteral("backgroundColour"));
    lookGrid->addWidget(new QLabel(GmText("Frame colour:", "边框颜色:"), look), 0, 0);
    lookGrid->addWidget(m_frameColour, 0, 1);
    lookGrid->addWidget(new QLabel(GmText("Background colour:", "背景颜色:"), look), 1, 0);
    lookGrid->addWidget(m_background, 1, 1);
    m_showFrame = Gm3dCheck(look, "showFrameBox", GmText("Frame box", "边框"));
    m_showAxes = Gm3dCheck(look, "showAxes", GmText("Axes and labels", "坐标轴及标注"));
    m_showOrientation = Gm3dCheck(look, "showOrientationAxes", GmText("Orientation axes", "方向坐标轴"));
    m_showInterfaces = Gm3dCheck(look, "showInterfaces", GmText("Interfaces", "地层界面"));
    m_showBlock = Gm3dCheck(look, "showBlock", GmText("Lithology block", "岩性块体"));
    m_showPlanes = Gm3dCheck(look, "showPlanes", GmText("Plans and sections", "平面和剖面"));
    lookGrid->addWidget(m_showFrame, 2, 0);
    lookGrid->addWidget(m_showAxes, 2, 1);
    lookGrid->addWidget(m_showOrientation, 3, 0);
    lookGrid->addWidget(m_showInterfaces, 3, 1);
    lookGrid->addWidget(m_showBlock, 4, 0);
    lookGrid->addWidget(m_showPlanes, 4, 1);
    left->addWidget(look);
    left->addStretch(1);
    right->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(GmText("Close", "关闭"));
    // The Close button has the reject role. close() leads to QDialog's finished signal, which
    // clears settingsDialog, and then to the deferred deletion.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    top->addWidget(buttons);

    // The search covers all levels of children, so a double spin box added above is connected
    // without further code, but Refresh and Changed still have to name it.
    for (QDoubleSpinBox* spin : findChildren<QDoubleSpinBox*>())
        connect(spin, &QDoubleSpinBox::valueChanged, this, &GeoModel3DSettingsDialog::Changed);
    connect(m_decimals, &QSpinBox::valueChanged, this, &GeoModel3DSettingsDialog::Changed);
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, &GeoModel3DSettingsDialog::Changed);
    // Each spin box owns an inner QLineEdit that this search finds too; the parent test leaves
    // just the three titles. textEdited fires for typing and not for setText, so titles are stored
    // with each keystroke but not while Refresh fills them.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (edit->parent() == axes)
            connect(edit, &QLineEdit::textEdited, this, &GeoModel3DSettingsDialog::Changed);
    connect(m_frameColour, &QPushButton::clicked, this, [this] { PickColour(true); });
    connect(m_background, &QPushButton::clicked, this, [this] { PickColour(false); });
    // Every label reads in full in either language.
    adjustSize();
    setMinimumSize(sizeHint());
}

// Origins and steps can be edited with manual ticks only. Refresh and Changed both call this,
// since the check box may differ after either.
void GeoModel3DSettingsDialog::UpdateEnabling()
{
    const bool manual = m_manual->isChecked();
    for (int a = 0; a < 3; ++a) {
        m_origin[a]->setEnabled(manual);
        m_step[a]->setEnabled(manual);
    }
}

void GeoModel3DSettingsDialog::Refresh(bool fromParameters)
{
    strata::GM3DDisplayParam& d = *m_model->GetDisplayParam();
    if (!fromParameters) {
        Changed();
        return;
    }
    // setValue and setChecked emit when the value differs. Without the flag the first one, for
    // rotation X, would run Changed and write the old contents of the controls not yet loaded over
    // the new parameters.
    m_loading = true;
    m_rotX->setValue(d.rotationX);
    m_rotY->setValue(d.rotationY);
    m_fixX->setChecked(d.fixRotationX);
    m_fixY->setChecked(d.fixRotationY);
    m_light->setValue(d.lightIntensity);
    const double scales[3] = {d.scaleX, d.scaleY, d.scaleZ};
    const QString titles[3] = {d.titleX, d.titleY, d.titleZ};
    const double origins[3] = {d.tickOriginX, d.tickOriginY, d.tickOriginZ};
    const double steps[3] = {d.tickStepX, d.tickStepY, d.tickStepZ};
    for (int a = 0; a < 3; ++a) {
        m_scale[a]->setValue(scales[a]);
        // setText would move the cursor to the end, so an equal title is left untouched while the
        // user is typing in it.
        if (m_title[a]->text() != titles[a])
            m_title[a]->setText(titles[a]);
        m_origin[a]->setValue(origins[a]);
        m_step[a]->setValue(steps[a]);
    }
    m_manual->setChecked(d.manualTicks);
    m_labelSize->setValue(d.labelSize);
    m_margin->setValue(d.frameMargin);
    m_decimals->setValue(d.decimals);
    m_frameColour->SetColor(Gm3dFrameRef(d));
    m_background->SetColor(d.backgroundColour & 0xFFFFFF);
    m_showFrame->setChecked(d.showFrameBox);
    m_showAxes->setChecked(d.showAxes);
    m_showOrientation->setChecked(d.showOrientationAxes);
    m_showInterfaces->setChecked(d.showInterfaces);
    m_showBlock->setChecked(d.showBlock);
    m_showPlanes->setChecked(d.showPlanes);
    UpdateEnabling();
    m_loading = false;
}

// Stores the controls whichever one was edited, so they must mirror the parameters beforehand: a
// stale one would overwrite its parameter. Code that changes these parameters elsewhere has to
// call Refresh(true) before the next edit.
void GeoModel3DSettingsDialog::Changed()
{
    if (m_loading)
        return;
    strata::GM3DDisplayParam& d = *m_model->GetDisplayParam();
    d.rotationX = m_rotX->value();
    d.rotationY = m_rotY->value();
    d.fixRotationX = m_fixX->isChecked();
    d.fixRotationY = m_fixY->isChecked();
    d.lightIntensity = m_light->value();
    d.scaleX = m_scale[0]->value();
    d.scaleY = m_scale[1]->value();
    d.scaleZ = m_scale[2]->value();
    d.titleX = m_title[0]->text();
    d.titleY = m_title[1]->text();
    d.titleZ = m_title[2]->text();
    d.manualTicks = m_manual->isChecked();
    // With automatic ticks the origins and steps in the parameters are left alone. Switching
    // manual ticks on stores the numbers then shown, so editing starts from those.
    if (d.manualTicks) {
        d.tickOriginX = m_origin[0]->value();
        d.tickOriginY = m_origin[1]->value();
        d.tickOriginZ = m_origin[2]->value();
        d.tickStepX = m_step[0]->value();
        d.tickStepY = m_step[1]->value();
        d.tickStepZ = m_step[2]->value();
    }
    d.labelSize = m_labelSize->value();
    d.frameMargin = m_margin->value();
    d.decimals = m_decimals->value();
    d.showFrameBox = m_showFrame->isChecked();
    d.showAxes = m_showAxes->isChecked();
    d.showOrientationAxes = m_showOrientation->isChecked();
    d.showInterfaces = m_showInterfaces->isChecked();
    d.showBlock = m_showBlock->isChecked();
    d.showPlanes = m_showPlanes->isChecked();
    UpdateEnabling();
    RedrawView();
}

// Runs the colour picker on the current frame or background colour and stores the result directly,
// without Changed. When the picker returns false, neither the parameters nor the button change and
// nothing is redrawn.
void GeoModel3DSettingsDialog::PickColour(bool frame)
{
    strata::GM3DDisplayParam& d = *m_model->GetDisplayParam();
    const std::uint32_t initial = frame ? Gm3dFrameRef(d) : (d.backgroundColour & 0xFFFFFF);
    std::uint32_t picked = initial;
    if (!PickPlainColorRef(initial, picked, this))
        return;
    if (frame) {
        d.frameColour[0] = std::uint8_t(picked & 0xFF);
        d.frameColour[1] = std::uint8_t((picked >> 8) & 0xFF);
        d.frameColour[2] = std::uint8_t((picked >> 16) & 0xFF);
        m_frameColour->SetColor(picked & 0xFFFFFF);
    } else {
        d.backgroundColour = picked & 0xFFFFFF;
        m_background->SetColor(d.backgroundColour);
    }
    RedrawView();
}

// Keeps one dialog per model, with settingsDialog telling whether one is open. A new one registers
// itself and loads the parameters in its constructor; an open one is reloaded and stays where it
// is.
GeoModel3DSettingsDialog* GeoModelShow3DDisplayParamDlg(strata::ZrGeoModelBase& model, QPoint screen,
                                                        QWidget* parent)
{
    strata::GM3DDisplayParam& d = *model.GetDisplayParam();
    auto* dialog = static_cast<GeoModel3DSettingsDialog*>(d.settingsDialog);
    if (!dialog) {
        dialog = new GeoModel3DSettingsDialog(model, parent);
        // Kept on the screen that holds the point.
        QPoint at = screen;
        if (QScreen* s = QGuiApplication::screenAt(screen)) {
            const QRect area = s->availableGeometry();
            // The near edge is applied last, so a dialog larger than the screen keeps its top left
            // corner visible. With an area from 0 to 1919 and a width of 600, a point at 1800
            // opens it at 1319. A point on no screen is used unchanged.
            at.setX(std::max(area.left(), std::min(at.x(), area.right() - dialog->width())));
            at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - dialog->height())));
        }
        dialog->move(at);
    } else {
        // A parent that is no 3-D view leaves the dialog with the view it had.
        if (auto* view = qobject_cast<CGeoModel3DView*>(parent))
            dialog->SetView(view);
        dialog->Refresh(true);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void GeoModelRefresh3DDisplayParamDlg(strata::ZrGeoModelBase& model, bool fromParameters)
{
    if (auto* dialog = static_cast<GeoModel3DSettingsDialog*>(model.GetDisplayParam()->settingsDialog))
        dialog->Refresh(fromParameters);
}

void GeoModelClose3DDisplayParamDlg(strata::ZrGeoModelBase& model)
{
    if (auto* dialog = static_cast<GeoModel3DSettingsDialog*>(model.GetDisplayParam()->settingsDialog)) {
        model.GetDisplayParam()->settingsDialog = nullptr;
        // Deleted directly and not through close(), whose deletion would come later, when the
        // model that the destructor reads may be gone.
        delete dialog;
    }
}

} // namespace zr::geomodel
