/*
 * Edits one 3-D layer's opacity and vertical placement through text boxes and a slider, writing to
 * the layer when an edit is finished. ShowLayer fills the controls; the event filter, the slider's
 * release and Enter lead to handlers that parse a box, write the value and call the changed hook.
 * m_previous holds the last good text of each editable box, so that refused input can be put back.
 * The hook runs only when the parsed value differs from the stored one.
 */
#include "scene3d/panes/CDlgDockLayer.h"

#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zr::scene3d {

namespace {

using zr::mapdlg::Tr;

} // namespace

CDlgDockLayer::CDlgDockLayer(QWidget* parent) : CZoralDialogEx(parent)
{
    // A child of the dock, never a window of its own.
    setWindowFlags(Qt::Widget);
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DMapLayerProperties.htm"));
    auto* group = new QGroupBox(Tr("3D Map Settings", "三维地图设置"), this);
    auto* grid = new QGridLayout(group);
    // Places one label and field pair on grid row r. The calls use rows 0 and 3 to 5, because the
    // transparency controls are laid out by hand over rows 1 and 2.
    auto row = [&](int r, const char* english, const char* chinese, QWidget* field) {
        auto* label = new QLabel(Tr(english, chinese), group);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
    };
    m_name = new QLineEdit(group);
    m_name->setReadOnly(true);
    row(0, "Map Layer", "地图图层", m_name);

    auto* transparency = new QWidget(group);
    auto* th = new QHBoxLayout(transparency);
    th->setContentsMargins(0, 0, 0, 0);
    m_slider = new QSlider(Qt::Horizontal, transparency);
    m_slider->setRange(0, 100);
    m_slider->setValue(100);
    m_transparency = new QLineEdit(transparency);
    m_transparency->setMaximumWidth(40);
    th->addWidget(m_slider, 1);
    th->addWidget(m_transparency);
    th->addWidget(new QLabel(QStringLiteral("%"), transparency));
    // The slider takes the whole width of a narrow dock, under its label.
    auto* transparencyLabel = new QLabel(Tr("Transparency", "透明度"), group);
    transparencyLabel->setBuddy(m_slider);
    grid->addWidget(transparencyLabel, 1, 0, 1, 2);
    grid->addWidget(transparency, 2, 0, 1, 2);

    m_offset = new QLineEdit(group);
    m_base = new QLineEdit(group);
    m_scale = new QLineEdit(group);
    row(3, "Vertical Offset Distance", "垂直偏移距离", m_offset);
    row(4, "Vertical Base Value", "垂直基准值", m_base);
    row(5, "Vertical Scale", "垂直比例", m_scale);
    m_help = new QPushButton(Tr("Help", "帮助"), group);
    m_help->setAutoDefault(false);
    grid->addWidget(m_help, 6, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(group);
    layout->addStretch(1);

    SetControlId(m_name, kName);
    SetControlId(m_slider, kSlider);
    SetControlId(m_transparency, kTransparency);
    SetControlId(m_offset, kOffset);
    SetControlId(m_base, kBase);
    SetControlId(m_scale, kScale);
    SetControlId(m_help, kHelp);

    // These go through SetBox so that m_previous has a text for every editable box before the
    // first Undo.
    SetBox(m_transparency, QStringLiteral("100"));
    SetBox(m_offset, QStringLiteral("0"));
    SetBox(m_base, QStringLiteral("0"));
    SetBox(m_scale, QStringLiteral("1"));
    // The box follows the slider while it moves.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int v) { SetBox(m_transparency, QString::number(v)); });
    connect(m_slider, &QSlider::sliderReleased, this, &CDlgDockLayer::OnSliderReleased);
    connect(m_help, &QPushButton::clicked, this, &CZoralDialogEx::ShowHelp);
    for (QLineEdit* box : {m_transparency, m_offset, m_base, m_scale})
        box->installEventFilter(this);
}

CDlgDockLayer::~CDlgDockLayer() = default;

QString CDlgDockLayer::FormatValue(double value)
{
    // "%f" gives six decimals: 1.5 arrives as "1.500000" and loses five zeros, while 2 loses all
    // six and then the point.
    QString text = QString::asprintf("%f", value);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -0.0000001 prints as "-0.000000" and has been cut to "-0" above.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString CDlgDockLayer::BoxText(const QLineEdit* box) { return box->text().trimmed(); }

// Text put into a box with setText alone must be followed by Accept, as in OnTransparencyLeft, or
// a later Undo would bring back an older text.
void CDlgDockLayer::SetBox(QLineEdit* box, const QString& text)
{
    box->setText(text);
    m_previous[box] = text;
}

void CDlgDockLayer::Undo(QLineEdit* box) { box->setText(m_previous[box]); }

void CDlgDockLayer::Changed()
{
    if (m_changed)
        m_changed();
}

// The layer is held by a bare pointer and not owned: the one shown before must still be alive when
// another is shown, because OnOK reads and writes it. If OnOK refuses a box, the new layer is
// shown all the same. Showing the same layer again reloads the boxes without applying what was
// typed.
void CDlgDockLayer::ShowLayer(C3DLayer* layer)
{
    if (!layer) {
        m_layer = nullptr;
        m_name->clear();
        // The slider keeps its place; its box does not follow it here.
        const QSignalBlocker block(m_slider);
        SetBox(m_transparency, QStringLiteral("100"));
        SetBox(m_offset, QStringLiteral("0"));
        SetBox(m_base, QStringLiteral("0"));
        SetBox(m_scale, QStringLiteral("1"));
        return;
    }
    // What was typed for the layer shown so far goes to that layer.
    if (m_layer && layer != m_layer)
        OnOK();
    m_layer = layer;
    m_name->setText(layer->GetName());
    const int position = static_cast<int>(layer->Opacity * 100.0f);
    m_slider->setValue(position);
    // setValue emits nothing when the slider already stands at that value, so the box is set here
    // too. Reading the slider back gives the number after its clamp to 0 to 100.
    SetBox(m_transparency, QString::number(m_slider->value()));
    SetBox(m_offset, FormatValue(layer->zShift));
    SetBox(m_base, FormatValue(layer->zBase));
    SetBox(m_scale, FormatValue(layer->zScale));
}

// Moving the slider only updates the box. The layer is written here, once, so a drag calls the
// hook at most one time instead of at every step.
void CDlgDockLayer::OnSliderReleased()
{
    if (!m_layer)
        return;
    const float opacity = static_cast<float>(m_slider->value()) / 100.0f;
    if (opacity == m_layer->Opacity)
        return;
    m_layer->Opacity = opacity;
    Changed();
}

void CDlgDockLayer::OnTransparencyLeft()
{
    const QString text = BoxText(m_transparency);
    bool ok = false;
    double v = text.toDouble(&ok);
    if (text.isEmpty() || !ok || !std::isfinite(v)) {
        Undo(m_transparency);
        return;
    }
    // A number out of range is corrected, not refused: 150 becomes 100 and gives opacity 1.
    // Fractions within the range are kept, so 37.5 gives opacity 0.375.
    if (v > 100 || v < 0) {
        v = std::clamp(v, 0.0, 100.0);
        m_transparency->setText(QString::number(static_cast<int>(v)));
    }
    Accept(m_transparency);
    if (!m_layer)
        return;
    const float opacity = static_cast<float>(v / 100.0);
    if (opacity == m_layer->Opacity)
        return;
    m_layer->Opacity = opacity;
    Changed();
}

// Shows the message as well as answering, so callers test NumberOf first and the user sees it only
// for a real number that is zero or negative.
bool CDlgDockLayer::ScaleRefused(double scale)
{
    if (scale > 0)
        return false;
    ZrMessageBox::Show(Tr("The vertical scale must be a value greater than 0!", "垂直比例必须大于0！"),
                       QString(), QMessageBox::Ok, QMessageBox::Warning, this);
    return true;
}

namespace {

// The value of a box that holds a number, else false.
bool NumberOf(const QLineEdit* box, double& value)
{
    const QString text = box->text().trimmed();
    if (!ProcessTools::IsAllNumber(text))
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

void CDlgDockLayer::OnOffsetLeft()
{
    if (!m_layer)
        return;
    double v = 0;
    if (!NumberOf(m_offset, v)) {
        Undo(m_offset);
        return;
    }
    Accept(m_offset);
    // Compared as float because that is what gets stored: the double 0.1 does not equal the float
    // 0.1 and would report a change each time the box is left.
    if (static_cast<float>(v) != m_layer->zShift) {
        m_layer->zShift = static_cast<float>(v);
        Changed();
    }
}

void CDlgDockLayer::OnBaseLeft()
{
    if (!m_layer)
        return;
    double v = 0;
    if (!NumberOf(m_base, v)) {
        Undo(m_base);
        return;
    }
    Accept(m_base);
    if (static_cast<float>(v) != m_layer->zBase) {
        m_layer->zBase = static_cast<float>(v);
        Changed();
    }
}

void CDlgDockLayer::OnScaleLeft()
{
    if (!m_layer)
        return;
    double v = 0;
    if (!NumberOf(m_scale, v) || ScaleRefused(v)) {
        Undo(m_scale);
        return;
    }
    Accept(m_scale);
    if (static_cast<float>(v) != m_layer->zScale) {
        m_layer->zScale = static_cast<float>(v);
        Changed();
    }
}

// All three boxes are parsed before the first write. The first bad one, in the order offset, base,
// scale, is put back and ends the call, while the others keep their typed text. True also covers
// valid but unchanged values, for which the hook is not called.
bool CDlgDockLayer::OnOK()
{
    if (!m_layer)
        return false;
    double shift = 0, base = 0, scale = 0;
    if (!NumberOf(m_offset, shift)) {
        Undo(m_offset);
        return false;
    }
    if (!NumberOf(m_base, base)) {
        Undo(m_base);
        return false;
    }
    if (!NumberOf(m_scale, scale) || ScaleRefused(scale)) {
        Undo(m_scale);
        return false;
    }
    for (QLineEdit* box : {m_offset, m_base, m_scale})
        Accept(box);
    const bool differs = static_cast<float>(shift) != m_layer->zShift || static_cast<float>(base) != m_layer->zBase
                         || static_cast<float>(scale) != m_layer->zScale;
    m_layer->zShift = static_cast<float>(shift);
    m_layer->zBase = static_cast<float>(base);
    m_layer->zScale = static_cast<float>(scale);
    if (differs)
        Changed();
    return true;
}

bool CDlgDockLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_transparency)
            OnTransparencyLeft();
        else if (watched == m_offset)
            OnOffsetLeft();
        else if (watched == m_base)
            OnBaseLeft();
        else if (watched == m_scale)
            OnScaleLeft();
    }
    return CZoralDialogEx::eventFilter(watched, event);
}

void CDlgDockLayer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter applies and never closes the dock's dialog.
        if (focusWidget() == m_transparency)
            OnTransparencyLeft();
        else
            OnOK();
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape is taken without doing anything, so the base class never gets to act on it and
        // the typed text stays in the box.
        event->accept();
        return;
    default:
        CZoralDialogEx::keyPressEvent(event);
    }
}

} // namespace zr::scene3d
