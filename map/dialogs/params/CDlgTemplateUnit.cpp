/*
 * Turns a known data range into the settings of a new map page. OnInitDialog fills the lists, lets
 * FollowMapSystem derive the unit from the map's proj4 text and then has OnEstimateScale propose a
 * scale. The map system in m_mapCsName and m_mapProj4 is shared state: OnProjection replaces it,
 * and GetMapRange reads it afresh on each call. OnOK reads the controls again, tests the scale
 * against the converted range and closes the dialog itself. The result members also change during
 * estimates and refused attempts, so they count only after acceptance.
 */
#include "map/dialogs/params/CDlgTemplateUnit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "coords/chooser/ZrCoordSystemChooser.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CUnitList.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/newmap/NewMapLayout.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/model/MapHelpers.h"
#include "map/model/PaperTables.h"
#include "platform/ui/ZrUiSeams.h"

using zr::mapdlg::Tr;

namespace {

// Fixed notation with six decimals, so 1234.5 shows as "1234.500000".
QString TemplateUnitFormatF(double v)
{
    return QString::asprintf("%f", v);
}

} // namespace

CDlgTemplateUnit::CDlgTemplateUnit(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Set Map Parameters", "设置地图参数"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::GriddingFolder\\SetMapParameters.htm"));

    // This order fixes the meaning of m_range[0] to m_range[3]; OnInitDialog writes its values in
    // the same order, maximum before minimum.
    const char* const names[4][2] = {
        {"X Maximum", "X最大值"}, {"X Minimum", "X最小值"}, {"Y Maximum", "Y最大值"}, {"Y Minimum", "Y最小值"}};
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // The label's buddy is the field itself even when a whole layout fills the row, as with the
    // scale edit and its button.
    auto addRow = [this, form](const QString& text, QWidget* field, QLayout* row = nullptr) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        if (row)
            form->addRow(label, row);
        else
            form->addRow(label, field);
    };
    for (int i = 0; i < 4; ++i) {
        m_range[i] = new QLineEdit(this);
        m_range[i]->setReadOnly(true);
        m_range[i]->setToolTip(Tr("The data range of the new map, in the grid's coordinates",
                                  "新地图的数据范围（网格坐标）"));
        addRow(Tr(names[i][0], names[i][1]), m_range[i]);
    }
    m_unit = new QComboBox(this);
    m_unit->setToolTip(Tr("The unit of the map coordinates", "地图坐标的单位"));
    addRow(Tr("Unit of Length", "长度单位"), m_unit);
    m_projection = new QLineEdit(this);
    m_projection->setReadOnly(true);
    m_projection->setToolTip(Tr("The coordinate system of the new map", "新地图的坐标系"));
    addRow(Tr("Projection", "投影"), m_projection);
    m_template = new QComboBox(this);
    m_template->setToolTip(Tr("The page template the map is laid out on", "地图所用的图纸模板"));
    addRow(Tr("Map Template", "地图模板"), m_template);
    m_scaleEdit = new QLineEdit(this);
    m_scaleEdit->setToolTip(Tr("The scale denominator N of 1:N", "比例尺1:N中的N"));
    m_estimate = new QPushButton(Tr("Estimate Scale", "估算比例尺"), this);
    m_estimate->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_estimate->setToolTip(Tr("The scale at which the data range fills the template",
                              "使数据范围充满模板的比例尺"));
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(m_scaleEdit, 1);
    scaleRow->addWidget(m_estimate);
    addRow(Tr("Scale Bar", "比例尺"), m_scaleEdit, scaleRow);

    auto* buttons = new QDialogButtonBox(this);
    m_projectionButton =
        buttons->addButton(Tr("Projection Parameters Setting", "投影参数设置"), QDialogButtonBox::ActionRole);
    m_projectionButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_projectionButton->setToolTip(Tr("Choose the coordinate system of the map", "选择地图的坐标系"));
    QPushButton* ok = buttons->addButton(Tr("OK", "确定"), QDialogButtonBox::AcceptRole);
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ok->setToolTip(Tr("Make the map with these parameters", "按这些参数生成地图"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(Tr("Cancel", "取消"), QDialogButtonBox::RejectRole);
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancel->setToolTip(Tr("Close without making a map", "不生成地图直接关闭"));
    // The button goes to OnOK and not straight to accept, so a failed check keeps the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_estimate, &QPushButton::clicked, this, [this] { OnEstimateScale(); });
    connect(m_projectionButton, &QPushButton::clicked, this, [this] { OnProjection(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(520);
}

CDlgTemplateUnit::~CDlgTemplateUnit() = default;

void CDlgTemplateUnit::OnInitDialog()
{
    // Length units come first and angle units after them in one list, because the map system may
    // be projected or geographic. The first entry is only a starting choice, which FollowMapSystem
    // replaces when it finds a matching unit.
    const CUnitList units;
    m_unit->clear();
    for (const ZrUnit& u : units.lengthUnits())
        m_unit->addItem(u.name);
    for (const ZrUnit& u : units.angleUnits())
        m_unit->addItem(u.name);
    if (m_unit->count() > 0)
        m_unit->setCurrentIndex(0);

    m_range[0]->setText(TemplateUnitFormatF(m_inputRange.xmax));
    m_range[1]->setText(TemplateUnitFormatF(m_inputRange.xmin));
    m_range[2]->setText(TemplateUnitFormatF(m_inputRange.ymax));
    m_range[3]->setText(TemplateUnitFormatF(m_inputRange.ymin));
    m_scaleEdit->clear();

    const zr::model::PaperTemplateTable table;
    QStringList names;
    table.GetTemplateNames(names);
    m_template->clear();
    m_template->addItems(names);
    int selected = names.isEmpty() ? -1 : 0;
    // The first template is the fallback when there is no portrait A4 template. indexOf gives -1
    // for a name not in the list, which max raises to 0.
    if (const zr::model::ZrTemplate* a4 = zr::gridplace::PortraitA4Template(table))
        selected = std::max(0, int(names.indexOf(a4->name)));
    m_template->setCurrentIndex(selected);

    // The unit has to be chosen before the estimate, which uses that unit's ratio. If the estimate
    // gives up, the scale edit stays empty as cleared above.
    FollowMapSystem();
    OnEstimateScale();
}

void CDlgTemplateUnit::FollowMapSystem()
{
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(m_mapProj4);
    const CUnitList units;
    QString unit;
    // Method 0 hides the system's name behind "*Undefined" but still looks up a unit by its metre
    // factor. Method 1 looks among the angle units with pi/180, the radians in one degree. Every
    // other method shows the name and uses the metre factor.
    switch (analysis.GetProjMethod()) {
    case 0:
        m_projection->setText(QStringLiteral("*Undefined"));
        unit = units.findUnitnameInProj(analysis.calto_meters());
        break;
    case 1:
        m_projection->setText(m_mapCsName);
        unit = units.findUnitnameInGeo(0.017453292519943295);
        break;
    default:
        m_projection->setText(m_mapCsName);
        unit = units.findUnitnameInProj(analysis.calto_meters());
        break;
    }
    SelectUnitByPrefix(*m_unit, unit);
}

CDlgTemplateUnit::D2DBox CDlgTemplateUnit::GetMapRange() const
{
    return zr::gridplace::MapRangeFromSource(m_inputRange, m_sourceProj4, m_mapProj4);
}

// The scale edit is not among the checks because its text is about to be replaced. When a check
// fails or the template is not found, the old text stays.
void CDlgTemplateUnit::OnEstimateScale()
{
    ClearCheckSet();
    AddCheckComboBox(m_unit, kTextNotEmpty, true, Tr("Unit of Length", "长度单位"));
    AddCheckComboBox(m_template, kTextNotEmpty, true, Tr("Map Template", "地图模板"));
    if (!CheckControlSet())
        return;
    const D2DBox range = GetMapRange();
    m_templateName = m_template->currentText();
    const zr::model::PaperTemplateTable table;
    const zr::model::ZrTemplate* tmpl = table.FindTemplate(m_templateName);
    if (!tmpl)
        return;
    m_unitName = m_unit->currentText();
    const double ratio = CUnitList().findRatioInProj(m_unitName);
    m_scale = zr::model::CalcScaleForTemplate(range, *tmpl, ratio);
    // The edit holds three decimals and OnOK reads that text back, so an estimate of 12345.6789 is
    // accepted as 12345.679 unless the user types another value.
    m_scaleEdit->setText(QString::asprintf("%0.3f", m_scale));
}

// Works on m_templateName, m_scale and m_unitName, not on the controls, so these must be set
// before the call. The const_cast is there because the dialog serves as a non-const parent widget.
bool CDlgTemplateUnit::CheckScale(const D2DBox& range) const
{
    return zr::newmap::CheckTemplateScale(range, m_templateName, m_scale, m_unitName,
                                          const_cast<CDlgTemplateUnit*>(this));
}

bool CDlgTemplateUnit::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_scaleEdit, kPositiveReal, true, Tr("Scale Bar", "比例尺"));
    AddCheckComboBox(m_unit, kTextNotEmpty, true, Tr("Unit of Length", "长度单位"));
    AddCheckComboBox(m_template, kTextNotEmpty, true, Tr("Map Template", "地图模板"));
    if (!CheckControlSet())
        return false;
    // These members are filled before CheckScale, which reads them. A refused scale therefore
    // leaves them changed although the dialog stays open.
    m_templateName = m_template->currentText();
    m_unitName = m_unit->currentText();
    m_scale = m_scaleEdit->text().trimmed().toDouble();
    m_outputRange = GetMapRange();
    if (!CheckScale(m_outputRange))
        return false;
    accept();
    return true;
}

// Cancelling the chooser leaves name and proj4 text as they were. After a choice the unit follows
// the new system, but the scale text is kept; OnOK tests it against the range in the new system.
bool CDlgTemplateUnit::OnProjection()
{
    zr::CoordSystemChooserOptions options;
    options.xName = QStringLiteral("X");
    options.yName = QStringLiteral("Y");
    const auto chosen = zr::ChooseCoordinateSystem({m_mapCsName, m_mapProj4}, options, this);
    if (!chosen)
        return false;
    m_mapCsName = chosen->name;
    m_mapProj4 = chosen->proj4;
    FollowMapSystem();
    return true;
}

void SelectUnitByPrefix(QComboBox& units, const QString& name)
{
    const int n = units.count();
    if (name.isEmpty() || n == 0)
        return;
    // The unit of that very name first: a prefix search alone would take
    // "mm" for "m".
    const int exact = units.findText(name, Qt::MatchFixedString);
    // MatchFixedString ignores case here, so "M" finds "m" at this step.
    if (exact >= 0) {
        units.setCurrentIndex(exact);
        return;
    }
    // With three entries k runs 1, 2, 3 and i becomes 1, 2, 0, so each entry is looked at once.
    // When none begins with the name, the selection stays as it was.
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (units.itemText(i).startsWith(name, Qt::CaseInsensitive)) {
            units.setCurrentIndex(i);
            return;
        }
    }
}
