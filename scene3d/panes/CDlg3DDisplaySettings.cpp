/*
 * Lets the user edit a copy of a 3-D view's display settings and puts the copy back into the view
 * on OK. Run3DDisplaySettings copies the view's record into Settings, then calls OnInitDialog to
 * fill the boxes, then shows the dialog; that order matters because the boxes are filled just
 * once. Most values stay in their controls until OnOK has checked them and reads them into
 * Settings, while a picked colour goes into Settings at once. On Cancel the copy is dropped with
 * the dialog, colours included.
 */
#include "scene3d/panes/CDlg3DDisplaySettings.h"

#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DSceneOwner.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DView.h"

#include <QCheckBox>
#include <QColor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace zr::scene3d {

namespace {

using zr::mapdlg::Tr;

// COLORREF (0x00BBGGRR) and back.
QColor ToColor(std::uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
// The inverse of ToColor, with red in the lowest byte: red 255, green 128, blue 0 gives
// 0x000080FF. The alpha of the colour is dropped.
std::uint32_t ToRef(const QColor& c)
{
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

QString Fixed(double v) { return QString::asprintf("%f", v); }

} // namespace

// Builds the controls and their connections but shows no settings yet, since Settings is filled
// after construction.
CDlg3DDisplaySettings::CDlg3DDisplaySettings(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Display Settings", "显示设置"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DDisplaySetting.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Captures row by reference, so each call lands one line below the last and the call order is
    // the order on screen.
    auto add = [&](const char* english, const char* chinese, QWidget* field, int id) {
        auto* label = new QLabel(Tr(english, chinese), this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        SetControlId(field, id);
        ++row;
    };
    const char* titles[3][2] = {{"X Axis Identification", "X轴标识"},
                                {"Y Axis Identification", "Y轴标识"},
                                {"Z Axis Identification", "Z轴标识"}};
    // The title, id and control arrays run in parallel, index 0 for X, 1 for Y, 2 for Z.
    // OnInitDialog and OnOK rely on the same order.
    const int titleIds[3] = {kXTitle, kYTitle, kZTitle};
    for (int i = 0; i < 3; ++i) {
        m_title[i] = new QLineEdit(this);
        add(titles[i][0], titles[i][1], m_title[i], titleIds[i]);
    }
    // The two check boxes carry their own text and share one line, so they bypass add and must
    // advance row themselves.
    m_customLabel = new QCheckBox(Tr("Custom Label", "自定义标注"), this);
    m_lockMaxRange = new QCheckBox(Tr("Lock Max Range", "锁定最大范围"), this);
    SetControlId(m_customLabel, kCustomLabel);
    SetControlId(m_lockMaxRange, kLockMaxRange);
    grid->addWidget(m_customLabel, row, 0);
    grid->addWidget(m_lockMaxRange, row, 1);
    ++row;
    const char* starts[3][2] = {{"X Axis Label Starting Point", "X轴标注起点"},
                                {"Y Axis Label Starting Point", "Y轴标注起点"},
                                {"Z Axis Label Starting Point", "Z轴标注起点"}};
    const char* intervals[3][2] = {{"X Axis Label Interval", "X轴标注间隔"},
                                   {"Y Axis Label Interval", "Y轴标注间隔"},
                                   {"Z Axis Label Interval", "Z轴标注间隔"}};
    // The ids are listed one by one because they don't run in sequence: the X start is 2555 but
    // the Y start is 2212.
    const int startIds[3] = {kXStart, kYStart, kZStart};
    const int intervalIds[3] = {kXInterval, kYInterval, kZInterval};
    // Start and interval alternate, so the two boxes of an axis sit together: after three titles
    // and the check box line, X takes rows 4 and 5, Y 6 and 7, Z 8 and 9.
    for (int i = 0; i < 3; ++i) {
        m_start[i] = new QLineEdit(this);
        add(starts[i][0], starts[i][1], m_start[i], startIds[i]);
        m_interval[i] = new QLineEdit(this);
        add(intervals[i][0], intervals[i][1], m_interval[i], intervalIds[i]);
    }
    m_expansion = new QLineEdit(this);
    add("Expansion Range(%)", "扩展范围(%)", m_expansion, kExpansion);
    m_labelSize = new QLineEdit(this);
    add("Axis Label Size", "坐标轴标注大小", m_labelSize, kLabelSize);
    m_decimals = new QLineEdit(this);
    add("Label Decimal Places", "标注小数位数", m_decimals, kDecimals);
    m_axisColor = new ZrColorButton(this);
    add("Axis Color", "坐标轴颜色", m_axisColor, kAxisColor);
    m_backgroundColor = new ZrColorButton(this);
    add("Background Color", "背景颜色", m_backgroundColor, kBackgroundColor);

    m_border = new QCheckBox(Tr("Border", "边框"), this);
    m_axis = new QCheckBox(Tr("Axis", "坐标轴"), this);
    m_navigationCursor = new QCheckBox(Tr("Navigation Cursor", "导航光标"), this);
    SetControlId(m_border, kBorder);
    SetControlId(m_axis, kAxis);
    SetControlId(m_navigationCursor, kNavigationCursor);
    auto* shows = new QHBoxLayout;
    shows->addWidget(m_border);
    shows->addWidget(m_axis);
    shows->addWidget(m_navigationCursor);
    shows->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                         this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK", "确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel", "取消"));
    buttons->button(QDialogButtonBox::Help)->setText(Tr("Help", "帮助"));
    // OK goes to OnOK and not straight to accept, so input that fails a check keeps the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CZoralDialogEx::ShowHelp);
    // The clicked signal comes from the user's click and not from setChecked, which is why
    // OnInitDialog calls OnCustomLabel itself.
    connect(m_customLabel, &QCheckBox::clicked, this, [this] { OnCustomLabel(); });
    connect(m_axisColor, &QPushButton::clicked, this, [this] { OnAxisColor(); });
    connect(m_backgroundColor, &QPushButton::clicked, this, [this] { OnBackgroundColor(); });

    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(shows);
    layout->addWidget(buttons);
}

CDlg3DDisplaySettings::~CDlg3DDisplaySettings() = default;

// Needs Settings filled beforehand; later changes to Settings don't reach the boxes unless this
// runs again.
void CDlg3DDisplaySettings::OnInitDialog()
{
    m_title[0]->setText(Settings.XTitle);
    m_title[1]->setText(Settings.YTitle);
    m_title[2]->setText(Settings.ZTitle);
    m_customLabel->setChecked(Settings.CustomLabels);
    m_lockMaxRange->setChecked(Settings.LockMaxRange);
    const double starts[3] = {Settings.XLabelStart, Settings.YLabelStart, Settings.ZLabelStart};
    const double intervals[3] = {Settings.XLabelInterval, Settings.YLabelInterval, Settings.ZLabelInterval};
    for (int i = 0; i < 3; ++i) {
        m_start[i]->setText(Fixed(starts[i]));
        m_interval[i]->setText(Fixed(intervals[i]));
    }
    m_expansion->setText(Fixed(Settings.ExpansionRange));
    m_labelSize->setText(Fixed(Settings.AxisLabelSize));
    m_decimals->setText(QString::number(Settings.LabelDecimals));
    m_axisColor->SetColor(Settings.AxisColor);
    m_backgroundColor->SetColor(Settings.BackgroundColor);
    m_border->setChecked(Settings.ShowBorder);
    m_axis->setChecked(Settings.ShowAxis);
    m_navigationCursor->setChecked(Settings.ShowNavigationCursor);
    // Brings the start and interval boxes in line with the check box just set.
    OnCustomLabel();
}

// Disabled boxes keep their text, so ticking the box again brings back what was typed.
void CDlg3DDisplaySettings::OnCustomLabel()
{
    const bool on = m_customLabel->isChecked();
    for (int i = 0; i < 3; ++i) {
        m_start[i]->setEnabled(on);
        m_interval[i]->setEnabled(on);
    }
}

// The picker starts from the colour in Settings, so a second pick starts from the first one. The
// button is repainted from the stored value to keep the two equal.
void CDlg3DDisplaySettings::OnAxisColor()
{
    QColor chosen;
    if (ZrColorPicker::GetColor(ToColor(Settings.AxisColor), chosen, this)) {
        Settings.AxisColor = ToRef(chosen);
        m_axisColor->SetColor(Settings.AxisColor);
    }
}

void CDlg3DDisplaySettings::OnBackgroundColor()
{
    QColor chosen;
    if (ZrColorPicker::GetColor(ToColor(Settings.BackgroundColor), chosen, this)) {
        Settings.BackgroundColor = ToRef(chosen);
        m_backgroundColor->SetColor(Settings.BackgroundColor);
    }
}

// Works in two phases: all checks come first and Settings is written after them, so a refused OK
// leaves the record without half of the new values. Returns false with the dialog still open.
bool CDlg3DDisplaySettings::OnOK()
{
    const bool custom = m_customLabel->isChecked();
    // The check list is built anew on each OK, because the boxes that belong in it depend on the
    // Custom Label tick.
    ClearCheckSet();
    for (QLineEdit* title : m_title)
        AddCheckEditBox(title, kTextNotEmpty, true);
    // A start may be zero or negative, but an interval is a step and has to be positive. With the
    // tick off these boxes are disabled, so their text must not block OK.
    if (custom) {
        for (QLineEdit* start : m_start)
            AddCheckEditBox(start, kReal, true);
        for (QLineEdit* interval : m_interval)
            AddCheckEditBox(interval, kPositiveReal, true);
    }
    AddCheckEditBox(m_expansion, kPositiveReal, true);
    AddCheckEditBox(m_labelSize, kPositiveReal, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    if (!CheckControlSet())
        return false;

    const QString titles[3] = {m_title[0]->text(), m_title[1]->text(), m_title[2]->text()};
    // Compares the pairs X-Y, X-Z and Y-Z without regard to case, so "East" and "EAST" count as
    // the same title.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (titles[a].compare(titles[b], Qt::CaseInsensitive) == 0) {
                ZrMessageBox::Show(Tr("X, Y, and Z identifier cannot be the same!", "X、Y和Z标识不能相同！"),
                                   QString(), QMessageBox::Ok, QMessageBox::Warning, this);
                return false;
            }
    Settings.XTitle = titles[0];
    Settings.YTitle = titles[1];
    Settings.ZTitle = titles[2];
    Settings.CustomLabels = custom;
    // Without custom labels the record keeps its former starts and intervals, whatever the
    // disabled boxes show.
    if (custom) {
        Settings.XLabelStart = m_start[0]->text().trimmed().toDouble();
        Settings.YLabelStart = m_start[1]->text().trimmed().toDouble();
        Settings.ZLabelStart = m_start[2]->text().trimmed().toDouble();
        Settings.XLabelInterval = m_interval[0]->text().trimmed().toDouble();
        Settings.YLabelInterval = m_interval[1]->text().trimmed().toDouble();
        Settings.ZLabelInterval = m_interval[2]->text().trimmed().toDouble();
    }
    Settings.LockMaxRange = m_lockMaxRange->isChecked();
    Settings.ExpansionRange = m_expansion->text().trimmed().toDouble();
    Settings.AxisLabelSize = m_labelSize->text().trimmed().toDouble();
    // The integer check is followed by a floor of zero: -2 is stored as 0.
    Settings.LabelDecimals = std::max(0, m_decimals->text().trimmed().toInt());
    Settings.ShowBorder = m_border->isChecked();
    Settings.ShowAxis = m_axis->isChecked();
    Settings.ShowNavigationCursor = m_navigationCursor->isChecked();
    accept();
    return true;
}

// Returns true on OK even when nothing was changed; false means the view's settings are untouched.
bool Run3DDisplaySettings(C3DView& view, QWidget* parent)
{
    // Happens before the dialog opens, so the spin stays stopped after Cancel too.
    view.StopAnimation();
    CDlg3DDisplaySettings dialog(parent);
    dialog.Settings = view.DisplaySettings;
    dialog.OnInitDialog();
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return false;
    // Must be worked out before the assignment below, after which the two records would be equal.
    const bool differs = !(dialog.Settings == view.DisplaySettings);
    view.DisplaySettings = dialog.Settings;
    view.Redraw();
    // An OK without changes redraws but doesn't mark the map. The cast gives null for a missing
    // document or one that is no scene owner, and then there is nothing to mark.
    if (differs)
        if (auto* owner = dynamic_cast<Zr3DSceneOwner*>(view.GetDocument()))
            owner->MarkSceneModified();
    return true;
}

} // namespace zr::scene3d
