/*
 * Shows the settings of the plane mesh and of the longitude and latitude lines in two groups of
 * controls, and reads them back. Show fills the controls and remembers the settings object it was
 * given, RegisterChecks adds the input checks that the chosen line styles call for, and Store
 * writes the controls into a settings object. Colours take a shorter path: a picked colour goes
 * straight into the object given to Show, which therefore has to stay alive as long as the block
 * can ask for one.
 */
#include "map/dialogs/layout/MeshLineSettingsBlock.h"

#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/layout/MeshLineSpacing.h"
#include "map/dialogs/plots/PlotDialogParts.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace zr::layout {

using mapdlg::Tr;

namespace {

// The labels of the controls; the wizard's wording first, the redraw
// dialog's second.
struct BlockLabels {
    // The two tables below are filled by position, so a member added, removed or moved here needs
    // the same change at the same place in both.
    const char* planeGroup[2];
    const char* planeStyle[2];
    const char* planeLabelSize[2];
    const char* planeSpacing[2];
    const char* planeOffset[2];
    const char* planeWeight[2];
    const char* planeColor[2];
    const char* lonLatGroup[2];
    const char* lonLatStyle[2];
    const char* lonLatLabelSize[2];
    const char* lonLatOffset[2];
    const char* lonLatWeight[2];
    const char* lonLatColor[2];
    const char* labelType[2];
};

// One index serves both languages, so the English and the Chinese text passed to Tr belong to the
// same wording: 0 for the base map, 1 for any other.
QString Label(MeshLineSettingsBlock::Wording wording, const char* const (&english)[2], const char* const (&chinese)[2])
{
    const int i = wording == MeshLineSettingsBlock::Wording::BaseMap ? 0 : 1;
    return Tr(english[i], chinese[i]);
}

constexpr BlockLabels kEnglish = {
    {"Mesh Reference Lines", "Mesh Reference Lines"},
    {"Reference Line Style", "Mesh Reference Line Style"},
    {"Reference Line Label Size", "Mesh Reference Line Label Size"},
    {"Reference Line Spacing(mm)", "Mesh Reference Line Spacing(mm)"},
    {"Mesh Reference Line Label Offset(mm)", "Mesh Reference Line Label Offset(mm)"},
    {"Reference Line Weight(\u03bcm)", "Mesh Reference Line Weight(\u03bcm)"},
    {"Reference Line Color", "Mesh Reference Line Color"},
    {"Lon/Lat Reference Lines", "Lon and Lat Reference Lines"},
    {"Lon/Lat Reference Line Style", "Lon and Lat Reference Line Style"},
    {"Reference Line Label Size", "Lon / Lat Reference Line Label Size"},
    {"Reference Line Offset(mm)", "Lon / Lat Reference Line Label Offset(mm)"},
    {"Reference Line Weight(\u03bcm)", "Lon / Lat Reference Line Weight(\u03bcm)"},
    {"Reference Line Color", "Lon / Lat Reference Line Color"},
    {"Lon/Lat Label Type", "Lon / Lat Label Type"},
};

// Row by row the counterpart of kEnglish; a row out of step would pair an English label with the
// Chinese text of another control.
constexpr BlockLabels kChinese = {
    {"坐标网格线", "坐标网格线"},
    {"参考线样式", "坐标网线样式"},
    {"参考线标注大小", "坐标网线标注大小"},
    {"参考线间距(mm)", "坐标网线间距(mm)"},
    {"坐标网线标注偏移(mm)", "坐标网线标注偏移(mm)"},
    {"参考线线宽(\u03bcm)", "坐标网线线宽(\u03bcm)"},
    {"参考线颜色", "坐标网线颜色"},
    {"经纬网格线", "经纬网格线"},
    {"经纬线样式", "经纬线样式"},
    {"参考线标注大小", "经纬线标注大小"},
    {"参考线偏移(mm)", "经纬线标注偏移(mm)"},
    {"参考线线宽(\u03bcm)", "经纬线线宽(\u03bcm)"},
    {"参考线颜色", "经纬线颜色"},
    {"经纬度标注类型", "经纬度标注类型"},
};

// The position in this list is the style number kept in the settings: Solid is 2, Dotted 5.
// Reordering the entries would change what stored numbers mean, so the order has to agree with
// kStyleNone and StyleHasSize.
QStringList LineStyleChoices()
{
    return {Tr("None", "无"),         Tr("Cross Symbol", "十字符号"),
            Tr("Solid", "实线"),       Tr("Dashes", "虚线"),
            Tr("Short line inside border", "图框内短线"), Tr("Dotted", "点线"),
            Tr("Underline", "下划线")};
}

// The list widens to fit its longest entry, also when the entries are translated.
QComboBox* MakeList(QWidget* parent, const QStringList& choices)
{
    auto* list = new QComboBox(parent);
    list->addItems(choices);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

// The width is counted in digits of the current font: with a '0' 7 pixels wide, 10 digits ask for
// at least 70 pixels and 6 for 42. It limits the size on screen, not the length of the input.
QLineEdit* MakeEdit(QWidget* parent, int chars = 10)
{
    auto* edit = new QLineEdit(parent);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars);
    return edit;
}

ZrColorButton* MakeColorButton(QWidget* parent)
{
    auto* button = new ZrColorButton(parent);
    button->setToolTip(Tr("Choose the colour of the lines", "选择线条的颜色"));
    button->setMinimumWidth(80);
    return button;
}

// A row of the form whose label is the buddy of its control, so that the
// input checks name the control by it.
void AddRow(QFormLayout* form, const QString& text, QWidget* control, QLayout* row = nullptr)
{
    // The form has to be installed on its group box already, because the label takes its parent
    // from there. The buddy is set by hand since addRow does so only for labels given as plain
    // text. When a control shares its line with another, `row` goes into the form and `control`
    // still names the buddy.
    auto* label = new QLabel(text, form->parentWidget());
    label->setBuddy(control);
    if (row)
        form->addRow(label, row);
    else
        form->addRow(label, control);
}

QString ShowNumber(double value)
{
    return FormatTrimmed(value);
}

// A spacing of exactly -1 asks for the automatic one.
QString ShowSpacing(double value, double automatic)
{
    // -1.0 has an exact binary form, so comparing with == is reliable. With an automatic spacing
    // of 500, a stored -1 shows as 500, while -2 shows as -2. Store reads the shown number, so the
    // automatic value is then kept as an ordinary one.
    return ShowNumber(value == -1.0 ? automatic : value);
}

void SelectIndex(QComboBox* list, int index)
{
    // A number outside the list clears the selection instead of picking a neighbour: in a list of
    // seven, 6 selects the last entry and 7 selects none.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// A typed number as the settings keep it: the C rules of atof, and 0 for
// anything that is not a finite number.
double ReadNumber(const QLineEdit* edit)
{
    // "2.5mm" reads as 2.5 and "abc" as 0. "1e999" overflows to infinity and "nan" is not a
    // number, so both become 0 and neither can reach the settings.
    const double v = Atof(edit->text());
    return std::isfinite(v) ? v : 0.0;
}

// Lists without an input check keep their first choice when none is shown.
int ReadIndex(const QComboBox* list)
{
    // A stored label type of 5, say, shows as no selection in its list of two, and goes back as 0.
    return list->currentIndex() < 0 ? 0 : list->currentIndex();
}

} // namespace

// Builds both groups with their choices and labels but without values, which come with Show. Each
// control belongs to its group box and is deleted with it.
MeshLineSettingsBlock::MeshLineSettingsBlock(Wording wording, QWidget* parent) : QWidget(parent)
{
    const auto text = [wording](const char* const (&english)[2], const char* const (&chinese)[2]) {
        return Label(wording, english, chinese);
    };

    auto* plane = new QGroupBox(text(kEnglish.planeGroup, kChinese.planeGroup), this);
    m_planeStyle = MakeList(plane, LineStyleChoices());
    m_planeSize = MakeEdit(plane, 6);
    m_planeSize->setToolTip(Tr("Length of the ticks or cross arms (cm)", "短线或十字臂的长度 (cm)"));
    m_planeLabelSize = MakeEdit(plane);
    m_planeSpacing = MakeEdit(plane);
    m_planeSpacing->setToolTip(Tr("Distance between two mesh lines in map units", "相邻两条网线的距离（地图单位）"));
    m_planeOffset = MakeEdit(plane);
    m_planeWeight = MakeEdit(plane);
    m_planeColor = MakeColorButton(plane);
    // The choices of this list and the next are stored by position, as YLabelPosition and
    // AzimuthLabeling, so their order is part of the settings.
    m_yLabelPosition = MakeList(plane, {Tr("Vertical, Top Outside", "垂直，顶部朝外"),
                                        Tr("Vertical, Top Inside", "垂直，顶部朝内"), Tr("Horizontal", "水平")});
    m_azimuthLabeling =
        MakeList(plane, {Tr("None", "无"), Tr("+X is north", "+X 为北"), Tr("+X is south", "+X 为南"),
                         Tr("+X is west", "+X 为西"), Tr("+X is east", "+X 为东")});
    // The size field stands beside the style it belongs to and has no label of its own; its
    // tooltip explains it. The list takes the spare width.
    auto* planeStyleRow = new QHBoxLayout;
    planeStyleRow->addWidget(m_planeStyle, 1);
    planeStyleRow->addWidget(m_planeSize);
    auto* planeForm = new QFormLayout(plane);
    AddRow(planeForm, text(kEnglish.planeStyle, kChinese.planeStyle), m_planeStyle, planeStyleRow);
    AddRow(planeForm, text(kEnglish.planeLabelSize, kChinese.planeLabelSize), m_planeLabelSize);
    AddRow(planeForm, text(kEnglish.planeSpacing, kChinese.planeSpacing), m_planeSpacing);
    AddRow(planeForm, text(kEnglish.planeOffset, kChinese.planeOffset), m_planeOffset);
    AddRow(planeForm, text(kEnglish.planeWeight, kChinese.planeWeight), m_planeWeight);
    AddRow(planeForm, text(kEnglish.planeColor, kChinese.planeColor), m_planeColor);
    AddRow(planeForm, Tr("Y Axis Label Position", "Y轴标注位置"), m_yLabelPosition);
    AddRow(planeForm, Tr("Azimuth Labeling", "方位标注"), m_azimuthLabeling);

    auto* lonLat = new QGroupBox(text(kEnglish.lonLatGroup, kChinese.lonLatGroup), this);
    m_lonLatStyle = MakeList(lonLat, LineStyleChoices());
    m_lonLatSize = MakeEdit(lonLat, 6);
    // The text is copied from the plane group's field, which therefore has to be built first.
    m_lonLatSize->setToolTip(m_planeSize->toolTip());
    m_lonLatLabelSize = MakeEdit(lonLat);
    m_lonSpacing = MakeEdit(lonLat);
    m_latSpacing = MakeEdit(lonLat);
    m_lonLatOffset = MakeEdit(lonLat);
    m_lonLatWeight = MakeEdit(lonLat);
    m_lonLatColor = MakeColorButton(lonLat);
    // These three lists are stored by position too, as VertexLabeling, CrossLabeling and
    // LonLatLabelType.
    m_vertexLabeling = MakeList(lonLat, {Tr("No Label", "不标注"),
                                         Tr("Longitude and Latitude Labeling", "经纬度标注"),
                                         Tr("Right Angle Labeling", "直角坐标标注"), Tr("Label All", "全部标注")});
    m_crossLabeling = MakeList(lonLat, {Tr("No Label", "不标注"), Tr("Label", "标注")});
    m_labelType = MakeList(lonLat, {Tr("Deg\u00b0MM'SS", "度\u00b0分'秒"), Tr("Deg", "度")});
    m_decimals = MakeEdit(lonLat, 6);
    m_decimals->setToolTip(Tr("Decimal places of the longitude and latitude labels", "经纬度标注的小数位数"));
    auto* lonLatStyleRow = new QHBoxLayout;
    lonLatStyleRow->addWidget(m_lonLatStyle, 1);
    lonLatStyleRow->addWidget(m_lonLatSize);
    auto* lonLatForm = new QFormLayout(lonLat);
    AddRow(lonLatForm, text(kEnglish.lonLatStyle, kChinese.lonLatStyle), m_lonLatStyle, lonLatStyleRow);
    AddRow(lonLatForm, text(kEnglish.labelType, kChinese.labelType), m_labelType);
    AddRow(lonLatForm, Tr("Decimals", "小数位数"), m_decimals);
    AddRow(lonLatForm, text(kEnglish.lonLatLabelSize, kChinese.lonLatLabelSize), m_lonLatLabelSize);
    AddRow(lonLatForm, Tr("Lon Reference Line Spacing (deg)", "经线间距 (度)"), m_lonSpacing);
    AddRow(lonLatForm, Tr("Lat Reference Line Spacing (deg)", "纬线间距 (度)"), m_latSpacing);
    AddRow(lonLatForm, text(kEnglish.lonLatOffset, kChinese.lonLatOffset), m_lonLatOffset);
    AddRow(lonLatForm, text(kEnglish.lonLatWeight, kChinese.lonLatWeight), m_lonLatWeight);
    AddRow(lonLatForm, text(kEnglish.lonLatColor, kChinese.lonLatColor), m_lonLatColor);
    AddRow(lonLatForm, Tr("Vertex Labeling", "角点标注"), m_vertexLabeling);
    AddRow(lonLatForm, Tr("Cross Labeling", "交叉标注"), m_crossLabeling);

    auto* layout = new QHBoxLayout(this);
    // No margin of its own, so the groups line up with the other contents of the dialog that holds
    // the block.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plane, 1);
    layout->addWidget(lonLat, 1);

    // Connected after the lists were filled, so the selection made while filling them raised no
    // call; the call at the end of the constructor sets the first state.
    connect(m_planeStyle, &QComboBox::currentIndexChanged, this, [this] { UpdateSizeEdits(); });
    connect(m_lonLatStyle, &QComboBox::currentIndexChanged, this, [this] { UpdateSizeEdits(); });
    // The argument tells the two buttons apart: true for the plane mesh, false for longitude and
    // latitude.
    connect(m_planeColor, &QPushButton::clicked, this, [this] { AskColor(true); });
    connect(m_lonLatColor, &QPushButton::clicked, this, [this] { AskColor(false); });
    UpdateSizeEdits();
}

MeshLineSettingsBlock::~MeshLineSettingsBlock() = default;

// Fills the controls from `param` and keeps its address for later colour picks, so the caller must
// keep the object alive and in place. `page` is used only to work out automatic spacings and may
// be null.
void MeshLineSettingsBlock::Show(items::MeshLineParam& param, const model::ZrBase* page)
{
    m_param = &param;
    SelectIndex(m_planeStyle, param.PlaneStyle);
    m_planeSize->setText(ShowNumber(param.PlaneStyleSize));
    m_planeLabelSize->setText(ShowNumber(param.PlaneLabelSize));
    // A stored -1 shows the interval worked out from the page, or 1 when there is no page; other
    // values show as they are.
    m_planeSpacing->setText(ShowSpacing(param.PlaneSpacing, page ? CalcDefaultMeshInterval(*page) : 1.0));
    m_planeOffset->setText(ShowNumber(param.PlaneLabelOffset));
    m_planeWeight->setText(ShowNumber(param.PlaneWeight));
    // The settings keep colours as signed 32-bit numbers and the button takes unsigned ones. The
    // cast keeps the bits: -1 becomes 0xFFFFFFFF, and Store turns it back.
    m_planeColor->SetColor(static_cast<std::uint32_t>(param.PlaneColor));
    SelectIndex(m_yLabelPosition, param.YLabelPosition);
    SelectIndex(m_azimuthLabeling, param.AzimuthLabeling);

    SelectIndex(m_lonLatStyle, param.LonLatStyle);
    m_lonLatSize->setText(ShowNumber(param.LonLatStyleSize));
    m_lonLatLabelSize->setText(ShowNumber(param.LonLatLabelSize));
    m_lonSpacing->setText(ShowSpacing(param.LonSpacing, page ? CalcDefaultLonInterval(*page) : 1.0));
    m_latSpacing->setText(ShowSpacing(param.LatSpacing, page ? CalcDefaultLatInterval(*page) : 1.0));
    m_lonLatOffset->setText(ShowNumber(param.LonLatLabelOffset));
    m_lonLatWeight->setText(ShowNumber(param.LonLatWeight));
    m_lonLatColor->SetColor(static_cast<std::uint32_t>(param.LonLatColor));
    SelectIndex(m_vertexLabeling, param.VertexLabeling);
    SelectIndex(m_crossLabeling, param.CrossLabeling);
    SelectIndex(m_labelType, param.LonLatLabelType);
    m_decimals->setText(QString::number(param.Decimals));
    // Selecting the index a list already has emits no signal, so the size fields are set here
    // outright.
    UpdateSizeEdits();
}

// Picks the checks by the styles selected at the moment of the call, so it has to run anew for
// each attempt to accept the dialog, after the user's last change.
void MeshLineSettingsBlock::RegisterChecks(CZoralDialogEx& dialog) const
{
    // A selection stands for its index: the lists need one, whatever it says.
    constexpr int kChoice = CZoralDialogEx::kInteger;
    constexpr int kPositive = CZoralDialogEx::kPositiveReal;

    dialog.AddCheckComboBox(m_planeStyle, kChoice, true);
    const int plane = m_planeStyle->currentIndex();
    // A group whose style is None draws no lines, so its sizes, spacing and weight may hold
    // anything without stopping the user.
    if (plane != kStyleNone) {
        // The same test enables the size field in UpdateSizeEdits, so a field the user cannot edit
        // is not checked.
        if (StyleHasSize(plane))
            dialog.AddCheckEditBox(m_planeSize, kPositive, true);
        dialog.AddCheckEditBox(m_planeLabelSize, kPositive, true);
        dialog.AddCheckEditBox(m_planeSpacing, kPositive, true);
        dialog.AddCheckEditBox(m_planeWeight, kPositive, true);
    }
    dialog.AddCheckComboBox(m_yLabelPosition, kChoice, true);
    dialog.AddCheckComboBox(m_azimuthLabeling, kChoice, true);

    dialog.AddCheckComboBox(m_lonLatStyle, kChoice, true);
    const int lonLat = m_lonLatStyle->currentIndex();
    // Follows the rule of the plane group but looks at its own style, so either group can be off
    // while the other is checked.
    if (lonLat != kStyleNone) {
        if (StyleHasSize(lonLat))
            dialog.AddCheckEditBox(m_lonLatSize, kPositive, true);
        dialog.AddCheckEditBox(m_lonLatLabelSize, kPositive, true);
        dialog.AddCheckEditBox(m_lonSpacing, kPositive, true);
        dialog.AddCheckEditBox(m_latSpacing, kPositive, true);
        dialog.AddCheckEditBox(m_lonLatWeight, kPositive, true);
    }
}

// Reads all controls, including disabled size fields and those of a group set to None, so their
// values survive a change of style. It does no checking: an empty label offset, for one, is stored
// as 0. `param` need not be the object given to Show, and the colours are copied for that case as
// well.
void MeshLineSettingsBlock::Store(items::MeshLineParam& param) const
{
    param.PlaneStyle = ReadIndex(m_planeStyle);
    param.PlaneStyleSize = ReadNumber(m_planeSize);
    param.PlaneLabelSize = ReadNumber(m_planeLabelSize);
    param.PlaneSpacing = ReadNumber(m_planeSpacing);
    param.PlaneLabelOffset = ReadNumber(m_planeOffset);
    param.PlaneWeight = ReadNumber(m_planeWeight);
    param.YLabelPosition = ReadIndex(m_yLabelPosition);
    param.AzimuthLabeling = ReadIndex(m_azimuthLabeling);
    param.LonLatStyle = ReadIndex(m_lonLatStyle);
    param.LonLatStyleSize = ReadNumber(m_lonLatSize);
    param.LonLatLabelSize = ReadNumber(m_lonLatLabelSize);
    param.LonSpacing = ReadNumber(m_lonSpacing);
    param.LatSpacing = ReadNumber(m_latSpacing);
    param.LonLatLabelOffset = ReadNumber(m_lonLatOffset);
    param.LonLatWeight = ReadNumber(m_lonLatWeight);
    param.VertexLabeling = ReadIndex(m_vertexLabeling);
    param.CrossLabeling = ReadIndex(m_crossLabeling);
    param.LonLatLabelType = ReadIndex(m_labelType);
    // Read as a whole number by the C rules: "2.7" gives 2, and an empty field gives 0.
    param.Decimals = Atoi(m_decimals->text());
    // The shown colours are the ones the settings took when they were chosen.
    param.PlaneColor = static_cast<std::int32_t>(m_planeColor->ShownColor());
    param.LonLatColor = static_cast<std::int32_t>(m_lonLatColor->ShownColor());
}

// A disabled field keeps its text, so going back to a style with a size brings the earlier number
// back into use.
void MeshLineSettingsBlock::UpdateSizeEdits()
{
    m_planeSize->setEnabled(StyleHasSize(m_planeStyle->currentIndex()));
    m_lonLatSize->setEnabled(StyleHasSize(m_lonLatStyle->currentIndex()));
}

// Does nothing before the first Show, as there are no settings yet to take the colour.
void MeshLineSettingsBlock::AskColor(bool plane)
{
    if (!m_param)
        return;
    // Refers to the member inside the caller's settings. The callback below captures that member
    // by reference and the button pointer by value, so neither depends on this function's locals;
    // the settings object itself has to live until the answer comes.
    std::int32_t& color = plane ? m_param->PlaneColor : m_param->LonLatColor;
    ZrColorButton* button = plane ? m_planeColor : m_lonLatColor;
    plots::AskColor(plots::ColorQuestion::Plain, static_cast<std::uint32_t>(color), this,
                    [&color, button](std::uint32_t picked) {
                        // The settings take the colour at once, as the button shows it.
                        color = static_cast<std::int32_t>(picked);
                        // The button has to follow the settings, because Store later reads the
                        // colour from the button and would otherwise put the old one back.
                        button->SetColor(picked);
                    });
}

} // namespace zr::layout
