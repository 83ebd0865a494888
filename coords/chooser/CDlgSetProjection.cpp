/*
 * Lets the user choose a kind of coordinate system, an ellipsoid, a datum shift, a projected
 * system and a unit, and turns the choice into a PROJ parameter text and a name. The lists depend
 * on each other: the kind fills the ellipsoids, the selected ellipsoid filters datums and systems,
 * and a picked system selects its length unit. Each of these three combo boxes runs parallel to a
 * vector of table rows, index for index, so both have to be filled and cleared together. Axis
 * names and the projected-only flag must be set before the first show, which reads them once. OnOK
 * builds the result from the current selection and leaves it in m_strProjParam and m_strProjName.
 */
#include "coords/chooser/CDlgSetProjection.h"

#include "coords/chooser/CNewLocalTransformDlg.h"
#include "coords/chooser/ChooserText.h"
#include "coords/chooser/NewProjectionMethodDlg.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CProjectionTable.h"
#include "libs/geodesy/CUnitList.h"
#include "libs/geodesy/CommTools.h"
#include "platform/ui/ZrUiSeams.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <climits>

using zr::chooser::Text;

namespace {

// The sign tells what a click will do: "<" stands on the button of an open group, ">" on that of a
// closed one. SetGroupOpen swaps them.
const char* const kGroupOpen = "<";
const char* const kGroupClosed = ">";

QFrame* HorizontalLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* RightLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The button starts with the sign for an open group; OnInitDialog closes the groups and sets the
// matching sign.
QPushButton* ToggleButton(QWidget* parent)
{
    auto* b = new QPushButton(QString::fromLatin1(kGroupOpen), parent);
    b->setFixedWidth(36);
    b->setToolTip(Text("Show or hide the details", "显示或隐藏详细信息"));
    return b;
}

// The value after "=" of a "key=value" field.
QString ValueOf(const QString& field)
{
    QString key;
    QString value;
    CommTools::splitStringByChar(field, QLatin1Char('='), key, value);
    return value;
}

// An identifier one above `max`, as the library stores it. Past the top of
// the range the library picks the next free one itself.
QString NextIdentifier(int max)
{
    // The test comes before the addition because INT_MAX + 1 would overflow a signed int. A
    // maximum of 40000 gives "40001", while 2147483647 gives an empty text.
    if (max >= INT_MAX)
        return QString();
    return QString::number(max + 1);
}

} // namespace

CDlgSetProjection::CDlgSetProjection(const CoordSystemParam* initial, QWidget* parent)
    : CZoralDialogEx(parent)
{
    // The record is copied, so the dialog does not depend on the caller's object later; with null,
    // m_coordParam keeps its default values.
    if (initial)
        m_coordParam = *initial;
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::CoordinateSystemFolder\\CoordinateSystem.htm"));
    setWindowTitle(Text("Coordinate System", "坐标系统"));
    BuildControls();
}

CDlgSetProjection::~CDlgSetProjection() = default;

CProjectionTable& CDlgSetProjection::Table()
{
    // The shared table is fetched on first use when no table is set yet. BuildControls does not
    // need it, so the dialog can be constructed without touching the table.
    if (!m_pProjectionTable)
        m_pProjectionTable = CProjectionTable::instance();
    return *m_pProjectionTable;
}

// Creates the controls and their connections but leaves the lists empty. OnInitDialog fills them
// later, when the caller has set the members it reads.
void CDlgSetProjection::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    // The dialog follows its groups: closing one shrinks it, opening grows it.
    top->setSizeConstraint(QLayout::SetFixedSize);

    m_heading = new QLabel(this);
    SetControlId(m_heading, 1318);
    top->addWidget(m_heading);
    top->addWidget(HorizontalLine(this));

    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(Text("Coordinate System:", "坐标系统："), this));
    m_kindGroup = new QButtonGroup(this);
    const QString kindTexts[3] = {Text("Projected Coordinate(X,Y)", "投影坐标(X,Y)"),
                                  Text("Geographical Coordinate(lon,lat)", "地理坐标(经度,纬度)"),
                                  Text("Undefined", "未定义")};
    // Position k in these arrays is also the button's id in the group and the kind number that
    // SetSystemKind compares, so the order must not change.
    const int kindIds[3] = {1016, 1020, 1024};
    for (int k = 0; k < 3; ++k) {
        m_kindButtons[static_cast<size_t>(k)] = new QRadioButton(kindTexts[k], this);
        SetControlId(m_kindButtons[static_cast<size_t>(k)], kindIds[k]);
        m_kindGroup->addButton(m_kindButtons[static_cast<size_t>(k)], k);
        kindRow->addWidget(m_kindButtons[static_cast<size_t>(k)]);
    }
    kindRow->addStretch();
    top->addLayout(kindRow);
    top->addWidget(HorizontalLine(this));

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    grid->addWidget(RightLabel(Text("Unit of Length", "长度单位"), this), row, 0);
    m_unitCombo = new QComboBox(this);
    m_unitCombo->setMinimumWidth(420);
    SetControlId(m_unitCombo, 1046);
    grid->addWidget(m_unitCombo, row++, 1, 1, 2);
    m_unitCaption = RightLabel(Text("Unit", "单位"), this);
    SetControlId(m_unitCaption, 1037);
    grid->addWidget(m_unitCaption, row, 0);
    m_ratioEdit = new QLineEdit(this);
    m_ratioEdit->setReadOnly(true);
    m_ratioEdit->setEnabled(false);
    SetControlId(m_ratioEdit, 1093);
    grid->addWidget(m_ratioEdit, row++, 1, 1, 2);
    top->addLayout(grid);
    top->addWidget(HorizontalLine(this));

    // Ellipsoid ("Datum") row and its group.
    auto* ellRow = new QHBoxLayout;
    auto* ellLabel = RightLabel(Text("Datum", "基准面"), this);
    ellLabel->setMinimumWidth(110);
    ellRow->addWidget(ellLabel);
    m_ellipsoidCombo = new QComboBox(this);
    m_ellipsoidCombo->setMinimumWidth(420);
    SetControlId(m_ellipsoidCombo, 1048);
    ellRow->addWidget(m_ellipsoidCombo, 1);
    m_ellipsoidToggle = ToggleButton(this);
    SetControlId(m_ellipsoidToggle, 1231);
    ellRow->addWidget(m_ellipsoidToggle);
    ellRow->addSpacing(18);
    top->addLayout(ellRow);
    m_ellipsoidGroup = new QGroupBox(this);
    SetControlId(m_ellipsoidGroup, 1108);
    {
        auto* g = new QGridLayout(m_ellipsoidGroup);
        const QString labels[4] = {Text("Ellipsoid", "椭球体"), Text("Semi-major Axis", "长半轴"),
                                   Text("Oblateness", "扁率"), Text("Principal Meridian", "本初子午线")};
        // Holds the addresses of the member pointers, so the loop both creates the labels and
        // stores them in the members that ShowEllipsoid writes to.
        QLabel** values[4] = {&m_ellAcronym, &m_ellRadius, &m_ellSecond, &m_ellMeridian};
        for (int i = 0; i < 4; ++i) {
            g->addWidget(RightLabel(labels[i], m_ellipsoidGroup), i, 0);
            *values[i] = new QLabel(m_ellipsoidGroup);
            (*values[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
            g->addWidget(*values[i], i, 1);
        }
        g->setColumnStretch(1, 1);
    }
    top->addWidget(m_ellipsoidGroup);
    top->addWidget(HorizontalLine(this));

    // Regional datum row and its group.
    auto* datumRow = new QHBoxLayout;
    auto* datumLabel = RightLabel(Text("Regional Datum", "区域基准面"), this);
    datumLabel->setMinimumWidth(110);
    datumRow->addWidget(datumLabel);
    m_datumCombo = new QComboBox(this);
    SetControlId(m_datumCombo, 1055);
    datumRow->addWidget(m_datumCombo, 1);
    m_datumToggle = ToggleButton(this);
    SetControlId(m_datumToggle, 1244);
    datumRow->addWidget(m_datumToggle);
    datumRow->addSpacing(18);
    top->addLayout(datumRow);
    m_datumGroup = new QGroupBox(this);
    SetControlId(m_datumGroup, 1101);
    {
        auto* g = new QGridLayout(m_datumGroup);
        m_newDatum = new QPushButton(Text("New", "新建"), m_datumGroup);
        m_newDatum->setToolTip(Text("Define a regional datum of this ellipsoid", "为该椭球体定义区域基准面"));
        SetControlId(m_newDatum, 1080);
        m_deleteDatum = new QPushButton(Text("Delete", "删除"), m_datumGroup);
        m_deleteDatum->setToolTip(Text("Delete this regional datum of yours", "删除该自定义区域基准面"));
        SetControlId(m_deleteDatum, 1082);
        g->addWidget(m_newDatum, 0, 0);
        g->addWidget(m_deleteDatum, 1, 0);
        // One row each for translation, rotation and scale. Captions and values stay empty here
        // because ShowDatumShift fills as many rows as the shift has.
        for (int i = 0; i < 3; ++i) {
            m_shiftLabels[static_cast<size_t>(i)] = RightLabel(QString(), m_datumGroup);
            m_shiftValues[static_cast<size_t>(i)] = new QLabel(m_datumGroup);
            g->addWidget(m_shiftLabels[static_cast<size_t>(i)], i, 1);
            g->addWidget(m_shiftValues[static_cast<size_t>(i)], i, 2);
        }
        g->setColumnStretch(2, 1);
    }
    top->addWidget(m_datumGroup);
    top->addWidget(HorizontalLine(this));

    // System row and its parameter group.
    auto* sysRow = new QHBoxLayout;
    auto* sysLabel = RightLabel(Text("Projection Method", "投影方法"), this);
    sysLabel->setMinimumWidth(110);
    sysRow->addWidget(sysLabel);
    m_systemCombo = new QComboBox(this);
    SetControlId(m_systemCombo, 1066);
    sysRow->addWidget(m_systemCombo, 1);
    m_paramToggle = ToggleButton(this);
    SetControlId(m_paramToggle, 1253);
    sysRow->addWidget(m_paramToggle);
    m_warningMark = zr::chooser::MakeWarningMark(this, Text("Please select the projection method", "请选择投影方法"));
    SetControlId(m_warningMark, 1068);
    // The mark keeps its place while hidden, so the row does not jump.
    QSizePolicy keep = m_warningMark->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_warningMark->setSizePolicy(keep);
    sysRow->addWidget(m_warningMark);
    top->addLayout(sysRow);
    m_paramGroup = new QGroupBox(this);
    SetControlId(m_paramGroup, 1104);
    {
        auto* g = new QGridLayout(m_paramGroup);
        m_newSystem = new QPushButton(Text("New", "新建"), m_paramGroup);
        m_newSystem->setToolTip(Text("Define a coordinate system of your own on this ellipsoid",
                                     "在该椭球体上定义自定义坐标系统"));
        SetControlId(m_newSystem, 1075);
        m_deleteSystem = new QPushButton(Text("Delete", "删除"), m_paramGroup);
        m_deleteSystem->setToolTip(Text("Delete this coordinate system of yours", "删除该自定义坐标系统"));
        SetControlId(m_deleteSystem, 1077);
        g->addWidget(m_newSystem, 1, 0);
        g->addWidget(m_deleteSystem, 2, 0);
        m_typeLabel = RightLabel(QString(), m_paramGroup);
        m_typeName = new QLabel(m_paramGroup);
        SetControlId(m_typeLabel, 1276);
        SetControlId(m_typeName, 1277);
        g->addWidget(m_typeLabel, 0, 1);
        g->addWidget(m_typeName, 0, 2);
        // Parameter row i sits at grid row i + 1, since grid row 0 holds the projection type. The
        // ids belong to rows, not to particular parameters: which parameter a row shows depends on
        // the projection method.
        const int labelIds[kParamRows] = {1278, 1280, 1282, 1284, 1302, 1288, 1293, 1321};
        const int valueIds[kParamRows] = {1279, 1281, 1283, 1285, 1308, 1292, 1289, 1315};
        for (int i = 0; i < kParamRows; ++i) {
            m_paramLabels[static_cast<size_t>(i)] = RightLabel(QString(), m_paramGroup);
            m_paramValues[static_cast<size_t>(i)] = new QLabel(m_paramGroup);
            SetControlId(m_paramLabels[static_cast<size_t>(i)], labelIds[i]);
            SetControlId(m_paramValues[static_cast<size_t>(i)], valueIds[i]);
            g->addWidget(m_paramLabels[static_cast<size_t>(i)], i + 1, 1);
            g->addWidget(m_paramValues[static_cast<size_t>(i)], i + 1, 2);
        }
        g->setColumnStretch(2, 1);
    }
    top->addWidget(m_paramGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(Text("OK", "确定"), this);
    ok->setDefault(true);
    ok->setToolTip(Text("Use the chosen coordinate system", "使用所选坐标系统"));
    auto* cancel = new QPushButton(Text("Cancel", "取消"), this);
    cancel->setToolTip(Text("Close without choosing", "不作选择并关闭"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(m_kindGroup, &QButtonGroup::idClicked, this, [this](int) { OnKindClicked(); });
    // QComboBox sends activated when the user picks an entry, not on setCurrentIndex. Code that
    // changes a selection therefore has to call the matching Show method itself.
    connect(m_ellipsoidCombo, &QComboBox::activated, this, [this](int) { OnEllipsoidChanged(); });
    connect(m_datumCombo, &QComboBox::activated, this, [this](int) { OnDatumChanged(); });
    connect(m_systemCombo, &QComboBox::activated, this, [this](int) { OnSystemChanged(); });
    connect(m_unitCombo, &QComboBox::activated, this, [this](int) { OnUnitChanged(); });
    connect(m_ellipsoidToggle, &QPushButton::clicked, this, [this] { ToggleEllipsoidGroup(); });
    connect(m_datumToggle, &QPushButton::clicked, this, [this] { ToggleDatumGroup(); });
    connect(m_paramToggle, &QPushButton::clicked, this, [this] { ToggleParamGroup(); });
    connect(m_newDatum, &QPushButton::clicked, this, [this] { OnNewDatum(); });
    connect(m_deleteDatum, &QPushButton::clicked, this, [this] { OnDeleteDatum(); });
    connect(m_newSystem, &QPushButton::clicked, this, [this] { OnNewSystem(); });
    connect(m_deleteSystem, &QPushButton::clicked, this, [this] { OnDeleteSystem(); });
    // OK goes through OnOK instead of straight to accept(), so a projected choice without a system
    // can keep the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The lists are filled before the base class handles the event, so the dialog has its contents
// when it first appears.
void CDlgSetProjection::showEvent(QShowEvent* event)
{
    OnInitDialog();
    CZoralDialogEx::showEvent(event);
}

void CDlgSetProjection::OnInitDialog()
{
    // A dialog can be shown more than once. Only the first call fills the lists, so a later show
    // keeps what the user has chosen.
    if (m_initialised)
        return;
    m_initialised = true;
    m_heading->setText(QStringLiteral("X(lon), Y(lat) :   ") + m_strXName + QLatin1Char(',') + m_strYName);
    // A kind outside 0 to 2 is treated as undefined, because the value goes on to select a button
    // and a set of lists.
    int kind = m_coordParam.m_nSystemKind;
    if (kind < 0 || kind > 2)
        kind = CoordSystemParam::kUndefined;
    SetSystemKind(kind);
    if (kind == CoordSystemParam::kProjected && !m_coordParam.m_strUnitName.isEmpty()) {
        // An existing system opens with its own unit, not the list's first.
        FillUnitList(kind, m_coordParam.m_strUnitName);
    }
    // The groups are closed after the lists are filled. SetGroupOpen refreshes the parameter group
    // without touching the unit, so the unit selected just above survives.
    SetGroupOpen(m_ellipsoidGroup, m_ellipsoidToggle, false);
    SetGroupOpen(m_datumGroup, m_datumToggle, false);
    SetGroupOpen(m_paramGroup, m_paramToggle, false);
    // A record of another kind is first switched to projected, then the two other buttons are
    // hidden so that the user cannot leave that kind.
    if (m_nProjectedOnly == 1) {
        if (m_nCurrentKind != CoordSystemParam::kProjected)
            SetSystemKind(CoordSystemParam::kProjected);
        m_kindButtons[1]->hide();
        m_kindButtons[2]->hide();
    }
}

// isHidden() gives the state SetGroupOpen last set, even while the dialog is not on screen.
// isVisible() would be false for an open group whose parent is not shown yet.
bool CDlgSetProjection::IsEllipsoidGroupOpen() const { return !m_ellipsoidGroup->isHidden(); }
bool CDlgSetProjection::IsDatumGroupOpen() const { return !m_datumGroup->isHidden(); }
bool CDlgSetProjection::IsParamGroupOpen() const { return !m_paramGroup->isHidden(); }

// Visibility is set first because ShowDatumShift and ShowSystem ask whether their group is open
// and show or hide rows and delete buttons by it. The ellipsoid group has a fixed set of rows and
// needs no refresh. ShowSystem gets false so that opening or closing a group does not replace a
// unit the user has picked.
void CDlgSetProjection::SetGroupOpen(QGroupBox* group, QPushButton* button, bool open)
{
    group->setVisible(open);
    button->setText(QString::fromLatin1(open ? kGroupOpen : kGroupClosed));
    if (group == m_datumGroup)
        ShowDatumShift();
    else if (group == m_paramGroup)
        ShowSystem(false);
}

void CDlgSetProjection::ToggleEllipsoidGroup() { SetGroupOpen(m_ellipsoidGroup, m_ellipsoidToggle, !IsEllipsoidGroupOpen()); }
void CDlgSetProjection::ToggleDatumGroup() { SetGroupOpen(m_datumGroup, m_datumToggle, !IsDatumGroupOpen()); }
void CDlgSetProjection::ToggleParamGroup() { SetGroupOpen(m_paramGroup, m_paramToggle, !IsParamGroupOpen()); }

void CDlgSetProjection::OnKindClicked()
{
    // Clicking the button that is already checked changes nothing; refilling the lists would lose
    // the current ellipsoid, datum and system.
    const int checked = m_kindButtons[0]->isChecked() ? 0 : (m_kindButtons[1]->isChecked() ? 1 : 2);
    if (checked != m_nCurrentKind)
        SetSystemKind(checked);
}

// Switches the whole dialog to one kind: lists, groups, enabled controls and units. The lists are
// filled from the ellipsoid downwards because datums and systems are looked up by the ellipsoid
// that ends up selected.
void CDlgSetProjection::SetSystemKind(int kind)
{
    if (kind < 0 || kind > 2)
        kind = CoordSystemParam::kUndefined;
    const int previous = m_nCurrentKind;
    // The old choice is copied as text before anything is refilled. The pointers returned here
    // lead into m_ellipsoids and m_datums, which the fill methods clear.
    const Ellipsoid* before = SelectedEllipsoid();
    const QString previousEllipsoid = before ? before->acronym : QString();
    const QString previousDatum = SelectedDatum() ? SelectedDatum()->definition : QString();
    m_nCurrentKind = kind;
    for (int k = 0; k < 3; ++k)
        m_kindButtons[static_cast<size_t>(k)]->setChecked(k == kind);
    m_warningMark->hide();

    if (kind == CoordSystemParam::kProjected) {
        // Going back to projected starts from m_coordParam again, not from the last entries
        // picked. The datum and system lists follow the ellipsoid really selected, which is the
        // table's first one when the record's is not found.
        FillEllipsoidList(m_coordParam.m_strEllipsoidAcronym, false);
        const Ellipsoid* e = SelectedEllipsoid();
        const QString acronym = e ? e->acronym : QString();
        FillDatumList(acronym, m_coordParam.m_strDatumDefinition);
        FillSystemList(acronym, m_coordParam.m_nSystemKind == CoordSystemParam::kProjected
                                    ? m_coordParam.m_strSystemName
                                    : QString());
    } else if (kind == CoordSystemParam::kGeographic) {
        // Longitude and latitude still sit on an ellipsoid and a datum; the
        // chooser keeps them (an entry "not given" stands for neither). The
        // record's own ones when it is geographic, else those just shown.
        const bool fromRecord = m_coordParam.m_nSystemKind == CoordSystemParam::kGeographic;
        // With a projected record, switching from projected to geographic selects the ellipsoid
        // and datum just shown. Coming from undefined there is nothing to carry over, so the list
        // starts at "(not given)".
        const QString acronym = fromRecord ? m_coordParam.m_strEllipsoidAcronym
                                           : (previous == CoordSystemParam::kProjected ? previousEllipsoid : QString());
        FillEllipsoidList(acronym, true);
        const Ellipsoid* e = SelectedEllipsoid();
        FillDatumList(e ? e->acronym : QString(),
                      fromRecord ? m_coordParam.m_strDatumDefinition : previousDatum);
        // An empty acronym leaves the system list empty, so SelectedSystem returns null and the
        // parameter rows are blanked.
        FillSystemList(QString(), QString());
        SetGroupOpen(m_paramGroup, m_paramToggle, false);
    } else {
        FillEllipsoidList(QString(), true);
        m_ellipsoidCombo->clear();
        // Rows and combo box are emptied together, so SelectedEllipsoid returns null and
        // ShowEllipsoid clears the labels of the group.
        m_ellipsoids.clear();
        ShowEllipsoid();
        SetGroupOpen(m_ellipsoidGroup, m_ellipsoidToggle, false);
        FillDatumList(QString(), QString());
        SetGroupOpen(m_datumGroup, m_datumToggle, false);
        FillSystemList(QString(), QString());
        SetGroupOpen(m_paramGroup, m_paramToggle, false);
    }
    // Groups that do not apply to this kind were closed above, because a disabled toggle could no
    // longer close one left open.
    const bool ellipsoidOn = kind != CoordSystemParam::kUndefined;
    m_ellipsoidCombo->setEnabled(ellipsoidOn);
    m_ellipsoidToggle->setEnabled(ellipsoidOn);
    m_datumCombo->setEnabled(ellipsoidOn);
    m_datumToggle->setEnabled(ellipsoidOn);
    const bool systemOn = kind == CoordSystemParam::kProjected;
    m_systemCombo->setEnabled(systemOn);
    m_paramToggle->setEnabled(systemOn);
    FillUnitList(kind, QString());
}

// Selects the unit called `name`; an empty or unknown name selects the first unit, and an empty
// list selects none. Geographic systems use the angle units, while projected and undefined ones
// share the length units.
void CDlgSetProjection::FillUnitList(int kind, const QString& name)
{
    const CUnitList units;
    m_unitCaption->setText(kind == CoordSystemParam::kGeographic ? units.angleCaption() : units.lengthCaption());
    const std::vector<ZrUnit>& list =
        kind == CoordSystemParam::kGeographic ? units.angleUnits() : units.lengthUnits();
    QSignalBlocker block(m_unitCombo);
    m_unitCombo->clear();
    int selected = list.empty() ? -1 : 0;
    for (size_t i = 0; i < list.size(); ++i) {
        m_unitCombo->addItem(list[i].name);
        if (list[i].name == name)
            selected = static_cast<int>(i);
    }
    m_unitCombo->setCurrentIndex(selected);
    ShowUnitRatio();
}

void CDlgSetProjection::OnUnitChanged() { ShowUnitRatio(); }

// The text has six decimals and is for display only: a ratio of 0.3048006 appears as 0.304801.
// OnOK looks the ratio up again by unit name, so this rounding does not reach the result.
void CDlgSetProjection::ShowUnitRatio()
{
    if (m_unitCombo->currentIndex() < 0) {
        m_ratioEdit->clear();
        return;
    }
    const CUnitList units;
    const QString name = m_unitCombo->currentText();
    const double ratio = m_nCurrentKind == CoordSystemParam::kGeographic ? units.findRatioInGeo(name)
                                                                        : units.findRatioInProj(name);
    m_ratioEdit->setText(QString::asprintf("%lf", ratio));
}

// Fills the combo box and m_ellipsoids in step and selects the row with the given acronym.
// allowNone puts an empty row first, which stands for no ellipsoid.
void CDlgSetProjection::FillEllipsoidList(const QString& acronym, bool allowNone)
{
    QSignalBlocker block(m_ellipsoidCombo);
    m_ellipsoidCombo->clear();
    m_ellipsoids.clear();
    if (allowNone) {
        m_ellipsoids.push_back(Ellipsoid{});
        m_ellipsoidCombo->addItem(Text("(not given)", "（未指定）"));
    }
    int selected = m_ellipsoids.empty() ? -1 : 0;
    for (const Ellipsoid& row : Table().ellipsoids().rows()) {
        // The size before push_back is the index this row is about to get. With "(not given)" in
        // front the first table row gets index 1, without it index 0.
        if (selected <= 0 && !acronym.isEmpty() && row.acronym == acronym)
            selected = static_cast<int>(m_ellipsoids.size());
        m_ellipsoids.push_back(row);
        m_ellipsoidCombo->addItem(row.name);
    }
    // Without the empty entry an unknown acronym falls back to the first row, so a projected
    // system has an ellipsoid as long as the table has rows.
    if (selected < 0 && !m_ellipsoids.empty())
        selected = 0;
    m_ellipsoidCombo->setCurrentIndex(selected);
    ShowEllipsoid();
}

// Returns null for no selection and also for "(not given)", whose acronym is empty. The pointer
// leads into m_ellipsoids and is valid only until that list is filled again, so callers copy what
// they need beyond that.
const Ellipsoid* CDlgSetProjection::SelectedEllipsoid() const
{
    const int i = m_ellipsoidCombo ? m_ellipsoidCombo->currentIndex() : -1;
    if (i < 0 || static_cast<size_t>(i) >= m_ellipsoids.size() || m_ellipsoids[static_cast<size_t>(i)].acronym.isEmpty())
        return nullptr;
    return &m_ellipsoids[static_cast<size_t>(i)];
}

// The "(none)" entry has an empty definition and gives null, so callers handle it exactly like no
// selection. The pointer ends with the next FillDatumList.
const Datum* CDlgSetProjection::SelectedDatum() const
{
    const int i = m_datumCombo ? m_datumCombo->currentIndex() : -1;
    if (i < 0 || static_cast<size_t>(i) >= m_datums.size() || m_datums[static_cast<size_t>(i)].definition.isEmpty())
        return nullptr;
    return &m_datums[static_cast<size_t>(i)];
}

// This list has no empty entry, so just the index is checked. The pointer ends with the next
// FillSystemList.
const Srs* CDlgSetProjection::SelectedSystem() const
{
    const int i = m_systemCombo ? m_systemCombo->currentIndex() : -1;
    if (i < 0 || static_cast<size_t>(i) >= m_systems.size())
        return nullptr;
    return &m_systems[static_cast<size_t>(i)];
}

void CDlgSetProjection::ShowEllipsoid()
{
    const Ellipsoid* e = SelectedEllipsoid();
    m_ellAcronym->setText(e ? e->acronym : QString());
    // The table holds these values as "key=value" text and the label shows the value: "a=6378137"
    // appears as 6378137.
    m_ellRadius->setText(e ? ValueOf(e->radius) : QString());
    m_ellSecond->setText(e ? ValueOf(e->second) : QString());
    m_ellMeridian->setText(e ? Text("None", "无") : QString());
}

// A new ellipsoid drops the dependent choices. The datum returns to "(none)" and no system is
// selected, so in the projected kind OK is refused until a system is picked again. For a
// geographic system the empty acronym keeps the system list empty.
void CDlgSetProjection::OnEllipsoidChanged()
{
    ShowEllipsoid();
    const Ellipsoid* e = SelectedEllipsoid();
    const QString acronym = e ? e->acronym : QString();
    FillDatumList(acronym, QString());
    FillSystemList(m_nCurrentKind == CoordSystemParam::kProjected ? acronym : QString(), QString());
}

// Lists the datums of one ellipsoid and selects the one that `definition` describes. Without an
// ellipsoid the list stays empty; without a definition "(none)" is selected.
void CDlgSetProjection::FillDatumList(const QString& acronym, const QString& definition)
{
    QSignalBlocker block(m_datumCombo);
    m_datumCombo->clear();
    m_datums.clear();
    if (acronym.isEmpty()) {
        ShowDatumShift();
        return;
    }
    // The first entry is "no shift": a system without one must not gain the
    // shift of whichever datum the table lists first.
    m_datums.push_back(Datum{acronym, QString(), QString(), QString(), QStringLiteral("1")});
    for (Datum& d : Table().datums().selectByFieldEllipse(acronym))
        m_datums.push_back(std::move(d));
    int selected = 0;
    if (!definition.isEmpty()) {
        Datum found;
        // The row found is located in the list by its name. The search starts at 1 because entry 0
        // is "(none)": if the second datum of the table matches, index 2 is selected.
        if (Table().datums().selectByFieldEllipseAndDef(acronym, definition, found)) {
            for (size_t i = 1; i < m_datums.size(); ++i)
                if (m_datums[i].datumname == found.datumname) {
                    selected = static_cast<int>(i);
                    break;
                }
        } else {
            // A shift the tables do not hold is kept as it was given.
            m_datums.push_back(Datum{acronym, definition, QString(), QString(), QStringLiteral("1")});
            selected = static_cast<int>(m_datums.size() - 1);
        }
    }
    // Two kinds of entry have no name: "(none)" and a shift kept as given. The star marks rows
    // whose marker is not "1", the ones OnDeleteDatum accepts. It exists only in the shown text,
    // so names must be compared through m_datums.
    for (const Datum& d : m_datums) {
        if (d.datumname.isEmpty())
            m_datumCombo->addItem(d.definition.isEmpty() ? Text("(none)", "（无）")
                                                         : Text("(as given) ", "（原有）") + ValueOf(d.definition));
        else
            m_datumCombo->addItem(d.marker != QLatin1String("1") ? QStringLiteral("*") + d.datumname : d.datumname);
    }
    m_datumCombo->setCurrentIndex(selected);
    ShowDatumShift();
}

void CDlgSetProjection::OnDatumChanged() { ShowDatumShift(); }

// All rows are cleared first, so each early return leaves the group blank instead of showing the
// previous datum. The delete button needs both an open group and a row that may be deleted.
void CDlgSetProjection::ShowDatumShift()
{
    const bool open = IsDatumGroupOpen();
    for (int i = 0; i < 3; ++i) {
        m_shiftLabels[static_cast<size_t>(i)]->clear();
        m_shiftValues[static_cast<size_t>(i)]->clear();
    }
    const Datum* d = SelectedDatum();
    m_deleteDatum->setVisible(open && d && d->marker != QLatin1String("1"));
    if (!d)
        return;
    // A shift has three or seven numbers; with another count the rows stay blank. For
    // "24,-123,-94,0.1,0.2,0.3,1.1" the rows show "24, -123, -94", then "0.1, 0.2, 0.3", then 1.1.
    // With just the first three numbers only the translation row is filled.
    const QStringList values = CommTools::splitStringByChar(ValueOf(d->definition), QLatin1Char(','));
    if (values.size() != 3 && values.size() != 7)
        return;
    m_shiftLabels[0]->setText(Text("Translation Factor(dX，dY，dZ):", "平移参数(dX，dY，dZ)："));
    m_shiftValues[0]->setText(values.mid(0, 3).join(QStringLiteral(", ")));
    if (values.size() == 7) {
        m_shiftLabels[1]->setText(Text("Rotation Factor(Rx，Ry，Rz):", "旋转参数(Rx，Ry，Rz)："));
        m_shiftValues[1]->setText(values.mid(3, 3).join(QStringLiteral(", ")));
        m_shiftLabels[2]->setText(Text("Scale Factor(Scale):", "尺度参数(Scale)："));
        m_shiftValues[2]->setText(values.at(6));
    }
}

// Lists the ellipsoid's systems whose is_geo is "0" and selects the first one described by `name`.
// Otherwise nothing is selected: unlike ellipsoid and datum, a system is not chosen on the user's
// behalf, and OnOK asks for one.
void CDlgSetProjection::FillSystemList(const QString& acronym, const QString& name)
{
    QSignalBlocker block(m_systemCombo);
    m_systemCombo->clear();
    m_systems.clear();
    if (!acronym.isEmpty()) {
        for (Srs& s : Table().systems().selectByFieldEllipsoid_acronym(acronym))
            if (s.is_geo == QLatin1String("0"))
                m_systems.push_back(std::move(s));
    }
    int selected = -1;
    for (size_t i = 0; i < m_systems.size(); ++i) {
        const Srs& s = m_systems[i];
        m_systemCombo->addItem(s.marker != QLatin1String("1") ? QStringLiteral("*") + s.description : s.description);
        if (!name.isEmpty() && selected < 0 && s.description == name)
            selected = static_cast<int>(i);
    }
    m_systemCombo->setCurrentIndex(selected);
    ShowSystem();
}

// Shows the selected system's projection type and parameters. The projection method supplies the
// list of terms, and each value is read from the system's PROJ text. With withUnit the unit box
// also follows the system; without it the current unit stays.
void CDlgSetProjection::ShowSystem(bool withUnit)
{
    const bool open = IsParamGroupOpen();
    m_typeLabel->clear();
    m_typeName->clear();
    // Each row is blanked and made visible again with the group, because the previous system may
    // have used fewer rows and hidden the rest.
    for (int i = 0; i < kParamRows; ++i) {
        m_paramLabels[static_cast<size_t>(i)]->clear();
        m_paramValues[static_cast<size_t>(i)]->clear();
        m_paramLabels[static_cast<size_t>(i)]->setVisible(open);
        m_paramValues[static_cast<size_t>(i)]->setVisible(open);
    }
    const Srs* s = SelectedSystem();
    if (!s) {
        m_deleteSystem->hide();
        return;
    }
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(s->parameters);
    Projection method;
    // An acronym missing from the projection table falls back to its first row; with an empty
    // table `method` stays blank.
    if (!Table().projections().selectByFieldAcronym(s->projection_acronym, method) &&
        !Table().projections().rows().empty())
        method = Table().projections().rows().front();
    m_typeLabel->setText(Text("Projection Type:", "投影类型："));
    m_typeName->setText(method.name);
    const auto dictionary = Table().findProjectParaDiclist(method);
    // Limits the terms to the rows that exist, so the label arrays are not overrun. A method with
    // five terms fills rows 0 to 4, and the rows after them are hidden while the group is open.
    const size_t n = std::min(dictionary.size(), static_cast<size_t>(kParamRows));
    for (size_t i = 0; i < n; ++i) {
        m_paramLabels[i]->setText(dictionary[i].second + QLatin1Char(':'));
        m_paramValues[i]->setText(analysis.findparamValue(dictionary[i].first));
    }
    if (open) {
        for (size_t i = n; i < static_cast<size_t>(kParamRows); ++i) {
            m_paramLabels[i]->hide();
            m_paramValues[i]->hide();
        }
    }
    // UTM is defined by its zone, so the second row shows the central meridian worked out from it;
    // zone 50 has 117. This must come after the loop above, which writes the zone into row 0. Row
    // 1 is made visible again since a single-term list has just hidden it.
    if (s->projection_acronym == QLatin1String("utm")) {
        m_paramLabels[0]->setText(Text("Zone Number:", "带号："));
        m_paramLabels[1]->setText(Text("Central Meridian:", "中央经线："));
        int meridian = 0;
        const int zone = CommTools::leadingInteger(m_paramValues[0]->text());
        m_paramValues[1]->setText(CommTools::utmCentralMeridian(zone, meridian) ? QString::number(meridian)
                                                                                : QString());
        m_paramLabels[1]->setVisible(open);
        m_paramValues[1]->setVisible(open);
    }
    // The system's metre factor is turned back into a unit name; a factor that matches no listed
    // unit ends at the first one.
    if (withUnit)
        FillUnitList(m_nCurrentKind, CUnitList().findUnitnameInProj(analysis.calto_meters()));
    // The same query guards OnDeleteSystem, so the button is offered just for systems that method
    // would delete.
    m_deleteSystem->setVisible(!Table().systems().isSystemQueryByProjectionMethod(s->description));
}

void CDlgSetProjection::OnSystemChanged()
{
    // Picking a system answers the warning that OnOK raised, so the mark goes away at once.
    m_warningMark->setVisible(false);
    ShowSystem();
}

// Shows the table's own error text, or a general sentence when it has none, so the box is not
// empty.
void CDlgSetProjection::ReportStorageFailure()
{
    const QString why = Table().GetLastError();
    zr::ZrMessageBox::Warning(why.isEmpty() ? Text("The change could not be saved.", "无法保存修改。") : why,
                              Text("Tip!", "提示！"), this);
}

void CDlgSetProjection::OnNewDatum()
{
    const Ellipsoid* e = SelectedEllipsoid();
    if (!e)
        return;
    const QString acronym = e->acronym;
    CNewLocalTransformDlg dlg(&Table(), this);
    dlg.m_strEllipsoidKey = acronym;
    // The current shift is handed over as the starting point; with "(none)" selected the new
    // dialog keeps its own default definition.
    if (const Datum* d = SelectedDatum())
        dlg.m_strDefinition = d->definition;
    dlg.OnInitDialog();
    if (zr::ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return;
    // The last field, the marker, is left empty: "1" would keep the row from being deleted later.
    const Datum row{acronym, dlg.m_strDefinition, dlg.m_strName, acronym, QString()};
    const bool stored = dlg.m_bOverwrite ? Table().updateDatum(row) : Table().insertnewDatum(row);
    if (!stored)
        ReportStorageFailure();
    // The list is read from the table again even when storing failed, so it shows what is really
    // stored. The selection is cleared first, so if the new name is not in the list nothing stays
    // selected.
    FillDatumList(acronym, QString());
    QSignalBlocker block(m_datumCombo);
    m_datumCombo->setCurrentIndex(-1);
    for (size_t i = 0; i < m_datums.size(); ++i)
        if (m_datums[i].datumname == row.datumname) {
            m_datumCombo->setCurrentIndex(static_cast<int>(i));
            break;
        }
    ShowDatumShift();
}

// Returns true only when the row is gone from the table. Entries with marker "1" are refused here
// too, not just by hiding the button.
bool CDlgSetProjection::OnDeleteDatum()
{
    const Datum* d = SelectedDatum();
    const Ellipsoid* e = SelectedEllipsoid();
    if (!d || !e || d->marker == QLatin1String("1"))
        return false;
    // Copied because `d` leads into m_datums, which FillDatumList clears below.
    const Datum row = *d;
    const QString acronym = e->acronym;
    if (!zr::ZrMessageBox::AskYesNo(Text("Delete the regional datum \"%1\"?", "删除区域基准面“%1”？").arg(row.datumname),
                                    Text("Tip!", "提示！"), this))
        return false;
    const int i = m_datumCombo->currentIndex();
    const int n = m_datumCombo->count();
    // The entry before the deleted one is selected next: deleting entry 3 moves to entry 2, and
    // deleting entry 1 moves to "(none)" at 0.
    const int next = i > 0 ? i - 1 : (n >= 2 ? 0 : -1);
    const bool deleted = Table().deleteUserDatum(row);
    if (!deleted)
        ReportStorageFailure();
    FillDatumList(acronym, QString());
    {
        QSignalBlocker block(m_datumCombo);
        // After a failed deletion the old index is set again, so the user still sees the datum
        // that could not be removed.
        m_datumCombo->setCurrentIndex(deleted ? (next < m_datumCombo->count() ? next : -1) : i);
    }
    ShowDatumShift();
    return deleted;
}

// Defines a system on the current ellipsoid. The dialog supplies the method, its parameters and
// the unit factor, while ellipsoid and datum shift come from the selection here.
void CDlgSetProjection::OnNewSystem()
{
    const Ellipsoid* e = SelectedEllipsoid();
    if (!e || m_nCurrentKind != CoordSystemParam::kProjected)
        return;
    const Ellipsoid ellipsoid = *e;
    const CUnitList units;
    QString given;
    if (const Srs* s = SelectedSystem()) {
        CProj4ParamAnalysis a;
        a.SetProj4String(s->parameters);
        // The starting text gets the unit now chosen in the box, which may differ from the one
        // stored with the system.
        if (m_unitCombo->currentIndex() >= 0)
            a.setto_meter(CommTools::exactText(units.findRatioInProj(m_unitCombo->currentText())));
        given = a.GetProj4String();
    }
    NewProjectionMethodDlg dlg(given, &Table(), this);
    dlg.OnInitDialog();
    if (zr::ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return;

    // The text is built afresh instead of from `given`, so no term of the system used as a
    // starting point is carried over by accident.
    CProj4ParamAnalysis a;
    const zr::chooser::EllipsoidTerms terms = zr::chooser::EllipsoidTermsOf(ellipsoid);
    a.setEllipsoidName(terms.name);
    a.setEllipsoidA(terms.a);
    a.setEllipsoidB(terms.b);
    if (const Datum* d = SelectedDatum())
        a.setToWgs84(ValueOf(d->definition));
    else
        a.m_strToWgs84.clear();
    a.m_paramList = dlg.m_paramValues;
    a.setMethod(dlg.m_projection.acronym);
    a.setto_meter(dlg.m_strUnitFactor);

    Srs row = dlg.m_srs;
    row.ellipse_acronym = ellipsoid.acronym;
    row.is_geo = QStringLiteral("0");
    row.parameters = a.GetProj4String();
    bool stored = false;
    Srs existing;
    // Overwriting keeps the stored row's identifiers, so the update reaches the same record. If no
    // row has that description any more, the system is inserted as a new one.
    if (dlg.m_bOverwrite && Table().systems().selectByFieldDescription(row.description, existing)) {
        row.srs_id = existing.srs_id;
        row.srid = existing.srid;
        row.auth_id = existing.auth_id;
        stored = Table().updateSrs(row);
    } else {
        // Plain numbers above every EPSG code; the table keeps them unique.
        row.srs_id = NextIdentifier(Table().systems().getMaxsrs_id());
        row.srid = NextIdentifier(Table().systems().getMaxsrid());
        row.auth_id = NextIdentifier(Table().systems().getMaxauth_id());
        row.auth_name = QStringLiteral("EPSG");
        stored = Table().insertnewSrs(row);
    }
    if (!stored)
        ReportStorageFailure();
    // Filling by description selects the new system and shows its parameters. If storing failed
    // and no row has this description, nothing is selected.
    FillSystemList(ellipsoid.acronym, row.description);
}

// Returns true only after a successful deletion; systems for which the table query answers true
// are refused before the user is asked.
bool CDlgSetProjection::OnDeleteSystem()
{
    const Srs* s = SelectedSystem();
    const Ellipsoid* e = SelectedEllipsoid();
    if (!s || !e || Table().systems().isSystemQueryByProjectionMethod(s->description))
        return false;
    // Description and acronym are copied because `s` leads into m_systems, which FillSystemList
    // clears.
    const QString description = s->description;
    const QString acronym = e->acronym;
    if (!zr::ZrMessageBox::AskYesNo(Text("Delete the coordinate system \"%1\"?", "删除坐标系统“%1”？").arg(description),
                                    Text("Tip!", "提示！"), this))
        return false;
    const int i = m_systemCombo->currentIndex();
    const int n = m_systemCombo->count();
    QString next;
    // The neighbour is remembered by description, as indices shift once the row is gone. Deleting
    // index 2 selects the system at index 1, deleting index 0 selects the one that was at 1, and
    // deleting the only system leaves none selected.
    if (i > 0)
        next = m_systems[static_cast<size_t>(i - 1)].description;
    else if (n >= 2)
        next = m_systems[1].description;
    const bool deleted = Table().deleteUserSrs(description);
    if (!deleted) {
        ReportStorageFailure();
        // When the deletion fails the same system is selected again instead of its neighbour.
        next = description;
    }
    FillSystemList(acronym, next);
    return deleted;
}

// Builds the parameter text and name, then closes the dialog. Returns false and stays open when
// the projected kind has no system selected.
bool CDlgSetProjection::OnOK()
{
    const int kind = m_kindButtons[0]->isChecked() ? 0 : (m_kindButtons[1]->isChecked() ? 1 : 2);
    // Both results are cleared first, so a refused OK does not leave the text of an earlier
    // attempt behind.
    m_strProjName.clear();
    m_strProjParam.clear();
    const Srs* system = SelectedSystem();
    if (kind == CoordSystemParam::kProjected) {
        if (!system) {
            m_warningMark->show();
            return false;
        }
        m_warningMark->hide();
    }
    const CUnitList units;
    CProj4ParamAnalysis a;
    QString name;
    const Ellipsoid* e = SelectedEllipsoid();
    const Datum* d = SelectedDatum();
    // Works on `a` as it is at the moment of the call. For a projected system it must therefore
    // run after SetProj4String, whose ellipsoid name it compares with the chosen one.
    auto setEllipsoidAndDatum = [&] {
        // The text keeps its own ellipsoid (and datum term) when the chosen
        // ellipsoid is the one it already names.
        if (e && e->acronym != a.EllipsoidName()) {
            const zr::chooser::EllipsoidTerms terms = zr::chooser::EllipsoidTermsOf(*e);
            a.setEllipsoidName(terms.name);
            a.setEllipsoidA(terms.a);
            a.setEllipsoidB(terms.b);
        }
        // The shift follows the datum box in either case: "(none)" removes a shift the system's
        // text already had.
        if (d)
            a.setToWgs84(ValueOf(d->definition));
        else
            a.m_strToWgs84.clear();
    };
    if (kind == CoordSystemParam::kGeographic) {
        // A geographic text gets no metre factor, since its units are angles. The chosen angle
        // unit therefore does not appear in the result.
        a.setMethod(QStringLiteral("longlat"));
        setEllipsoidAndDatum();
        name = QStringLiteral("Longitude and Latitude");
    } else if (kind == CoordSystemParam::kUndefined) {
        // An undefined system has no ellipsoid, datum or name; the length unit is the one choice
        // that goes into its text.
        a.setMethod(QStringLiteral("Unknown"));
        a.setto_meter(CommTools::exactText(units.findRatioInProj(m_unitCombo->currentText())));
    } else {
        a.SetProj4String(system->parameters);
        setEllipsoidAndDatum();
        // Set after the system's text is loaded, so the unit in the box replaces the factor stored
        // with the system.
        a.setto_meter(CommTools::exactText(units.findRatioInProj(m_unitCombo->currentText())));
        name = system->description;
    }
    // The results are stored before accept(), because the caller may read them as soon as the
    // modal run returns.
    m_strProjParam = a.GetProj4String();
    m_strProjName = name;
    accept();
    return true;
}
