/*
 * Shows one form for all gravity reduction tools and turns its contents into a parameter set.
 * Every row is built whatever the tool, and rows that the tool or the current choices do not need
 * are hidden. Changing the source of positions or the free-air order recomputes which rows show.
 * Confirming checks the rows on display and closes the dialog only when they pass; the caller then
 * reads the values back. The proposed parameters are kept throughout, since they supply the tool,
 * the marine flag and fallbacks for numbers that cannot be read.
 */
#include "processing/dialogs/gravity/CDlgGravityReduction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVariant>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrDataFormat.h"
#include "platform/text/ZrText.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// Control ids run on from 1101 in the order of the rows, ending with the scope at 1120. Inserting
// one in the middle shifts all ids after it.
enum : int {
    kGrIdGravity = 1101,
    kGrIdPositions,
    kGrIdLatitude,
    kGrIdLongitude,
    kGrIdElevation,
    kGrIdDensity,
    kGrIdDensityValue,
    kGrIdCurvature,
    kGrIdEllipsoid,
    kGrIdOrder,
    kGrIdHeight,
    kGrIdDraft,
    kGrIdDate,
    kGrIdTypedDate,
    kGrIdTime,
    kGrIdFactor,
    kGrIdWindow,
    kGrIdOutput,
    kGrIdOutput2,
    kGrIdScope,
};

constexpr int kGrComboChars = 20;
constexpr char kGrRowProperty[] = "zrGravityRow";
// Property under which a field stores its label, so that showRow can hide both from the field
// alone.
constexpr char kGrLabelProperty[] = "zrGravityLabel";

QString GrNumber(double v) { return zr::FormatTrimmed(v); }

} // namespace

// Keeps a copy of the proposal besides filling the form from it, because Params starts from that
// copy.
CDlgGravityReduction::CDlgGravityReduction(ZrDataBase* db, const GravityReductionParams& proposed, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_proposed(proposed)
{
    build(proposed);
}

// Creates every control regardless of the tool. updateRows, Params and OnOK use the members
// without null checks, so a control may be hidden but not left out.
void CDlgGravityReduction::build(const GravityReductionParams& p)
{
    setWindowTitle(GravityToolTitle(p.tool));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Adds one labelled row at the next grid line and links the label to its field. Controls added
    // without it would keep their label visible when hidden.
    const auto addRow = [&](const QString& label, QWidget* field, int id, const QString& tip) {
        QLabel* l = zrtool::AddFormRow(grid, row++, label, field, id, tip, this);
        field->setProperty(kGrRowProperty, QVariant::fromValue(static_cast<QObject*>(field)));
        field->setProperty(kGrLabelProperty, QVariant::fromValue(static_cast<QObject*>(l)));
        field->setToolTip(tip);
    };
    zrtool::ColumnComboOptions numeric;
    numeric.numericOnly = true;
    // A non-empty none text adds a leading entry with data -1, which means that no column is used.
    // An empty proposal selects that entry, or nothing if there is none. A proposed name that is
    // not in the list also selects nothing, which OnOK refuses for the columns that must be
    // chosen.
    const auto columnCombo = [&](const QString& current, const QString& none) {
        auto* c = new QComboBox(this);
        c->setMinimumContentsLength(kGrComboChars);
        zrtool::FillColumnCombo(c, m_db, numeric);
        if (!none.isEmpty())
            c->insertItem(0, none, -1);
        const int at = current.isEmpty() ? (none.isEmpty() ? -1 : 0) : c->findText(current);
        c->setCurrentIndex(at);
        return c;
    };
    const bool marine = p.marine;

    m_gravity = columnCombo(p.gravity, QString());
    addRow(Lang("Gravity column", "重力列"), m_gravity, kGrIdGravity,
           Lang("The readings or anomaly reduced, in mGal", "要校正的重力读数或异常（毫伽）"));
    m_positions = new QComboBox(this);
    m_positions->addItem(Lang("Latitude and longitude columns", "经纬度列"));
    m_positions->addItem(Lang("X and Y in the database's coordinate system", "数据库坐标系中的X、Y"));
    m_positions->setCurrentIndex(p.fromXY ? 1 : 0);
    addRow(Lang("Positions", "位置"), m_positions, kGrIdPositions,
           Lang("Where the stations' latitudes and longitudes come from: columns, or the X and Y columns "
                "converted from the coordinate system set for the database",
                "测点经纬度的来源：经纬度列，或由数据库设置的坐标系转换的X、Y列"));
    m_latitude = columnCombo(p.latitude, QString());
    addRow(Lang("Latitude column", "纬度列"), m_latitude, kGrIdLatitude,
           Lang("Geographic latitude in degrees (north positive)", "地理纬度（度，北纬为正）"));
    m_longitude = columnCombo(p.longitude, QString());
    addRow(Lang("Longitude column", "经度列"), m_longitude, kGrIdLongitude,
           Lang("Geographic longitude in degrees (east positive)", "地理经度（度，东经为正）"));
    m_elevation = columnCombo(p.elevation, QString());
    // Only the marine Bouguer reduction reads this column as water depth; other marine tools keep
    // the elevation wording. The same control and parameter serve both.
    const bool seaDepth = marine && p.tool == GravityTool::Bouguer;
    addRow(seaDepth ? Lang("Water depth column", "水深列") : Lang("Elevation column", "高程列"), m_elevation,
           kGrIdElevation,
           seaDepth ? Lang("Depth of the sea floor below the surface, in metres", "海底在海面以下的深度（米）")
                    : Lang("Height of the station above the ellipsoid or sea level, in metres",
                           "测点在椭球面或海平面以上的高度（米）"));
    m_density = columnCombo(p.density, Lang("(constant)", "（常数）"));
    addRow(Lang("Density column", "密度列"), m_density, kGrIdDensity,
           Lang("Density per station in g/cm³, or the constant below", "每个测点的密度（克/立方厘米），或使用下面的常数"));
    m_densityValue = new QLineEdit(GrNumber(p.densityValue), this);
    addRow(marine ? Lang("Density contrast (g/cm³)", "密度差（克/立方厘米）") : Lang("Density (g/cm³)", "密度（克/立方厘米）"),
           m_densityValue, kGrIdDensityValue,
           marine ? Lang("Rock less sea water: 2.67 − 1.03 = 1.64", "岩石减海水：2.67 − 1.03 = 1.64")
                  : Lang("Density of the slab between the station and the datum", "测点与基准面之间平板的密度"));
    m_curvature = new QCheckBox(Lang("Earth's curvature (Bullard B)", "地球曲率（布拉德B）"), this);
    m_curvature->setChecked(p.curvature);
    addRow(QString(), m_curvature, kGrIdCurvature,
           Lang("Use a spherical cap reaching 166.7 km instead of the infinite slab",
                "以半径166.7千米的球冠代替无限平板"));
    m_ellipsoid = new QComboBox(this);
    m_ellipsoid->addItems({QStringLiteral("GRS80"), QStringLiteral("WGS84")});
    // The index itself is the stored value, 0 for GRS80 and 1 for WGS84, so the order of the items
    // must not change.
    m_ellipsoid->setCurrentIndex(p.ellipsoid);
    addRow(Lang("Ellipsoid", "椭球"), m_ellipsoid, kGrIdEllipsoid,
           Lang("The reference ellipsoid of normal gravity", "正常重力的参考椭球"));
    m_order = new QComboBox(this);
    m_order->addItem(Lang("First order (0.3086 mGal/m)", "一阶（0.3086 毫伽/米）"));
    m_order->addItem(Lang("Second order (latitude and height)", "二阶（随纬度和高度）"));
    // Index 0 is the first order and 1 the second; updateRows tests for 1 to decide whether
    // latitude is needed.
    m_order->setCurrentIndex(p.freeAirOrder);
    addRow(Lang("Free-air gradient", "自由空气梯度"), m_order, kGrIdOrder,
           Lang("The second order needs the latitude", "二阶需要纬度"));
    m_height = new QLineEdit(GrNumber(p.height), this);
    addRow(p.tool == GravityTool::HeightDraft ? Lang("Meter height above waterline (m)", "仪器高于水线（米）")
                                              : Lang("Instrument height (m)", "仪器高（米）"),
           m_height, kGrIdHeight,
           Lang("Height of the meter's sensor above the station", "重力仪传感器高出测点的高度"));
    m_draft = new QLineEdit(GrNumber(p.draft), this);
    addRow(Lang("Draft (m)", "吃水（米）"), m_draft, kGrIdDraft,
           Lang("Depth of the ship's keel below the waterline", "船底在水线以下的深度"));
    m_date = columnCombo(p.date, Lang("(typed date)", "（输入日期）"));
    addRow(Lang("Date column", "日期列"), m_date, kGrIdDate,
           Lang("Date of each sample; without one, the survey date below", "每个采样的日期；没有时使用下面的测量日期"));
    // A date value of 0 stands for none and leaves the box empty, so the placeholder shows the
    // expected form.
    m_typedDate = new QLineEdit(p.typedDate > 0 ? ProcessTools::FormatVal2Str(ZR_FMT_DATE, 0, p.typedDate) : QString(),
                                this);
    m_typedDate->setPlaceholderText(QStringLiteral("2023/02/28"));
    addRow(Lang("Survey date", "测量日期"), m_typedDate, kGrIdTypedDate,
           Lang("The date of every sample when there is no date column", "没有日期列时所有采样的日期"));
    m_time = columnCombo(p.time, QString());
    addRow(Lang("Time column (UT)", "时间列（世界时）"), m_time, kGrIdTime,
           Lang("Time of day of each sample in universal time", "每个采样的世界时时刻"));
    m_factor = new QLineEdit(GrNumber(p.tideFactor), this);
    addRow(Lang("Gravimetric factor", "重力潮汐因子"), m_factor, kGrIdFactor,
           Lang("The elastic Earth's response over a rigid one (1.16)", "弹性地球相对刚性地球的响应（1.16）"));
    m_window = new QSpinBox(this);
    // The spin box clamps a proposed value outside this range, so Params always returns at least
    // 1.
    m_window->setRange(1, 100000);
    m_window->setValue(p.halfWindow);
    addRow(Lang("Smoothing (samples each side)", "平滑（每侧点数）"), m_window, kGrIdWindow,
           Lang("Speed and course over the track from this many samples before to as many after",
                "航速航向取前后各此数目的采样间的航迹计算"));
    m_output = new QLineEdit(p.output, this);
    m_output2 = new QLineEdit(p.output2, this);
    const bool speed = p.tool == GravityTool::SpeedCourse;
    addRow(speed ? Lang("Speed output (m/h)", "航速输出列（米/时）") : Lang("Output column", "输出列"), m_output,
           kGrIdOutput, Lang("Column receiving the result; an existing column is overwritten", "存放结果的列；已有的列将被覆盖"));
    addRow(Lang("Course output (°)", "航向输出列（度）"), m_output2, kGrIdOutput2,
           Lang("Column receiving the course, clockwise from north", "存放航向（自北顺时针）的列"));
    m_scope = new QComboBox(this);
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    addRow(Lang("Lines", "测线"), m_scope, kGrIdScope, Lang("The lines reduced", "要处理的测线"));

    // Needs all controls to exist, so it follows the last row. The signals are connected
    // afterwards, which keeps the initial index changes from calling it on a half-built form. It
    // also comes before adjustSize, so hidden rows add nothing to the dialog's height.
    updateRows();
    connect(m_positions, &QComboBox::currentIndexChanged, this, [this] { updateRows(); });
    connect(m_order, &QComboBox::currentIndexChanged, this, [this] { updateRows(); });

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Reduce the lines and write the output columns",
                                                       "处理测线并写入输出列"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);
    adjustSize();
    setMinimumWidth(qMax(width(), 460));
}

// Decides the visible rows from the tool, the marine flag and two combo boxes. OnOK checks by
// visibility, so a row shown here is also a row that can be refused there.
void CDlgGravityReduction::updateRows()
{
    const GravityTool t = m_proposed.tool;
    const bool marine = m_proposed.marine;
    const bool speed = t == GravityTool::SpeedCourse;
    const bool fromXY = m_positions->currentIndex() == 1;
    // Latitude is needed by the normal field, by second-order free-air and by each tool that uses
    // longitude. A free-air reduction at order index 0 thus hides the position rows, and switching
    // to index 1 brings them up.
    const bool latitude = t == GravityTool::NormalField || (t == GravityTool::FreeAir && m_order->currentIndex() == 1)
                          || GravityUsesLongitude(t);
    showRow(m_gravity, GravityUsesGravity(t));
    showRow(m_positions, latitude);
    // With X and Y as the source, the latitude and longitude columns are hidden, and their choice
    // is then not demanded either.
    showRow(m_latitude, latitude && !fromXY);
    showRow(m_longitude, GravityUsesLongitude(t) && !fromXY);
    showRow(m_elevation, GravityUsesElevation(t));
    showRow(m_density, t == GravityTool::Bouguer);
    showRow(m_densityValue, t == GravityTool::Bouguer);
    // The marine reduction does not offer the curvature option; the check box keeps its proposed
    // state while hidden.
    showRow(m_curvature, t == GravityTool::Bouguer && !marine);
    showRow(m_ellipsoid, t == GravityTool::NormalField);
    showRow(m_order, t == GravityTool::FreeAir);
    showRow(m_height, t == GravityTool::InstrumentHeight || t == GravityTool::HeightDraft);
    showRow(m_draft, t == GravityTool::HeightDraft);
    showRow(m_date, GravityUsesTime(t));
    showRow(m_typedDate, GravityUsesTime(t));
    showRow(m_time, GravityUsesTime(t));
    showRow(m_factor, t == GravityTool::Tide);
    showRow(m_window, t == GravityTool::Eotvos || speed);
    showRow(m_output2, speed);
}

// The label comes from the property set in build; a field without one is simply shown or hidden
// alone.
void CDlgGravityReduction::showRow(QWidget* field, bool shown)
{
    field->setVisible(shown);
    if (auto* label = qobject_cast<QWidget*>(field->property(kGrLabelProperty).value<QObject*>()))
        label->setVisible(shown);
}

// Tests isHidden and not isVisible, because children of a dialog that is not on screen are never
// visible. The answer therefore reflects what updateRows decided, even before the dialog is shown.
bool CDlgGravityReduction::HasRow(const QWidget* field) const { return field && !field->isHidden(); }

// Reads all controls, hidden ones included, without judging them. Tool and marine flag come
// unchanged from the proposal.
GravityReductionParams CDlgGravityReduction::Params() const
{
    GravityReductionParams p = m_proposed;
    // Empty both when nothing is selected and when the leading entry with data -1 is selected, so
    // the text "(constant)" is never taken for a column name.
    const auto column = [](const QComboBox* c) {
        return c->currentIndex() < 0 || c->currentData().toInt() < 0 ? QString() : c->currentText();
    };
    // Text that is no finite number leaves the proposed value in place. OnOK therefore has to test
    // the text itself.
    const auto number = [](const QLineEdit* e, double& v) {
        double x = 0;
        if (zr::ParseDouble(e->text(), x) && std::isfinite(x))
            v = x;
    };
    p.gravity = column(m_gravity);
    p.latitude = column(m_latitude);
    p.longitude = column(m_longitude);
    p.elevation = column(m_elevation);
    p.density = column(m_density);
    p.date = column(m_date);
    p.time = column(m_time);
    number(m_densityValue, p.densityValue);
    number(m_height, p.height);
    number(m_draft, p.draft);
    number(m_factor, p.tideFactor);
    const double typed = ProcessTools::FormatStr2Val(ZR_FMT_DATE, m_typedDate->text().trimmed());
    // Blank text, or text that converts to the same value as blank text, is stored as 0, which the
    // dialog treats as no typed date.
    p.typedDate = m_typedDate->text().trimmed().isEmpty() || ProcessTools::FormatStr2Val(ZR_FMT_DATE, QString()) == typed
                      ? 0.0
                      : typed;
    p.curvature = m_curvature->isChecked();
    p.fromXY = m_positions->currentIndex() == 1;
    p.ellipsoid = m_ellipsoid->currentIndex();
    p.freeAirOrder = m_order->currentIndex();
    p.halfWindow = m_window->value();
    p.output = m_output->text().trimmed();
    // The second output belongs to speed and course alone; for other tools it is cleared, so a
    // proposed name in the hidden box is not passed on.
    p.output2 = p.tool == GravityTool::SpeedCourse ? m_output2->text().trimmed() : QString();
    p.scope = m_scope->currentIndex();
    return p;
}

// Sends the dialog's standard confirmation through the checks in OnOK.
void CDlgGravityReduction::accept() { OnOK(); }

// Stops at the first problem, reports it and leaves the dialog open with false. Hidden rows are
// skipped, since the user could not correct them.
bool CDlgGravityReduction::OnOK()
{
    // Shows the message, puts the cursor in the offending field and returns false, so a check can
    // return its result directly.
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        field->setFocus();
        return false;
    };
    // True for a hidden row or a made choice. It is not used for the density and date combos,
    // where having no column is allowed.
    const auto pick = [&](QComboBox* c, const QString& name) {
        return HasRow(c) && c->currentIndex() < 0 ? refuse(Lang("Please choose the %1.", "请选择%1。").arg(name), c)
                                                  : true;
    };
    if (!pick(m_gravity, Lang("gravity column", "重力列")))
        return false;
    const GravityReductionParams p = Params();
    if (HasRow(m_latitude) && m_latitude->currentIndex() < 0)
        return refuse(Lang("Please choose the latitude column.", "请选择纬度列。"), m_latitude);
    if (!pick(m_longitude, Lang("longitude column", "经度列")) || !pick(m_elevation, Lang("elevation column", "高程列"))
        || !pick(m_time, Lang("time column", "时间列")))
        return false;
    // Parses the box again instead of using the values from Params. With "abc" typed over a
    // proposed 2.67, Params still returns 2.67, and the typing error would pass unnoticed.
    const auto isNumber = [](const QLineEdit* e, double lo, double hi) {
        double v = 0;
        return zr::ParseDouble(e->text(), v) && std::isfinite(v) && v >= lo && v <= hi;
    };
    // The constant matters only without a density column. Negative values are allowed, as the
    // range runs from -30 to 30.
    if (HasRow(m_densityValue) && p.density.isEmpty() && !isNumber(m_densityValue, -30, 30))
        return refuse(Lang("The density must be a number (g/cm³).", "密度必须是数字（克/立方厘米）。"), m_densityValue);
    if (HasRow(m_height) && !isNumber(m_height, -1e4, 1e4))
        return refuse(Lang("The height must be a number of metres.", "高度必须是以米为单位的数字。"), m_height);
    if (HasRow(m_draft) && !isNumber(m_draft, 0, 1e3))
        return refuse(Lang("The draft must be a number of metres not below 0.", "吃水必须是不小于0的米数。"), m_draft);
    if (HasRow(m_factor) && !isNumber(m_factor, 0, 10))
        return refuse(Lang("The gravimetric factor must be a number from 0 to 10.", "重力潮汐因子必须是0到10之间的数。"),
                      m_factor);
    // Either a date column or a typed date is enough. The negated comparison also refuses a value
    // that is not a number.
    if (HasRow(m_date) && p.date.isEmpty() && !(p.typedDate > 0))
        return refuse(Lang("Please choose the date column or type the survey date.", "请选择日期列或输入测量日期。"),
                      m_typedDate);
    if (p.output.isEmpty())
        return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output);
    // Names are compared without regard to case, so "Speed" and "speed" count as the same column
    // and one result cannot overwrite the other.
    if (HasRow(m_output2)
        && (p.output2.isEmpty() || p.output2.compare(p.output, Qt::CaseInsensitive) == 0))
        return refuse(Lang("The two output columns must have different names.", "两个输出列的名称不能相同。"), m_output2);
    // Closes through done, because accept is overridden to call this method and would start the
    // checks again.
    done(QDialog::Accepted);
    return true;
}
