// The shared form of the curve-map dialogs.
#include "section/electrical/SectionLineForm.h"

#include "app/CMainFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionPointPosition.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/CurveStyleNames.h"
#include "section/electrical/SectionCurveFormParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace zr::section {

// Lays out and runs the form two dialogs share; a control the chosen kind lacks stays a null
// pointer, which later steps test instead of remembering the kind. Filling has two parts: the
// fixed choices, then the lists that depend on m_pDataBase. From then on the click handlers keep
// dependent controls in step with the user's input. On confirmation CheckForm tests the entries by
// control id, and CollectForm then converts them into a SectionLineChoice. Colours, array
// channels, the template folder and the point settings live in members, so code that changes one
// must also update what the form shows.
SectionLineForm::SectionLineForm(Kind kind, QWidget* parent) : CZoralDialogEx(parent) { BuildForm(kind); }

void SectionLineForm::BuildForm(Kind kind)
{
    const bool creation = kind == Kind::Creation;
    const SectionFormControls make(this);
    auto colorButton = [&make](int id, const QString& tip) {
        zr::ZrColorButton* b = make.ColorButton(id, tip);
        b->setMinimumWidth(60);
        return b;
    };
    // "label, field[, extra]" rows of a grid.
    auto row = [this](QGridLayout* grid, int r, const char* en, const char* zh, QWidget* field,
                      QWidget* extra = nullptr) {
        auto* l = new QLabel(Tr(en, zh), this);
        l->setBuddy(field);
        grid->addWidget(l, r, 0);
        grid->addWidget(field, r, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, r, 2);
    };
    // The grid is installed on its box at once, so controls made with the form as parent move
    // under the box when they are added to the grid.
    auto group = [this](const char* en, const char* zh) {
        auto* box = new QGroupBox(Tr(en, zh), this);
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(1, 1);
        return std::pair{box, grid};
    };

    // Created without a parent and not installed on the dialog here: a derived dialog fetches it
    // through Form() and has to put it into its own layout.
    m_form = new QGridLayout;
    m_form->setColumnStretch(0, 1);
    m_form->setColumnStretch(1, 1);

    // The names, the database and the line.
    auto* top = new QGridLayout;
    top->setColumnStretch(1, 1);
    top->setColumnStretch(4, 1);
    top->setColumnMinimumWidth(2, 12);
    // Side 0 uses columns 0 and 1, side 1 columns 3 and 4, so column 2 stays empty as the gap
    // between the two halves.
    auto pair = [this, top](int r, int side, const char* en, const char* zh, QWidget* field) {
        auto* l = new QLabel(Tr(en, zh), this);
        l->setBuddy(field);
        top->addWidget(l, r, side * 3);
        top->addWidget(field, r, side * 3 + 1);
    };
    m_mapName = make.Edit(kMapName, Tr("Name of the curve map, its view and its layer", "曲线图、其视图及图层的名称"));
    m_lineList = make.List(kLineList, Tr("The line to draw", "要绘制的测线"));
    // m_groupName stays null in the property form and m_database in the creation form; CheckForm
    // relies on the former to leave out the group name check.
    if (creation) {
        m_groupName = make.Edit(kGroupName,
                                Tr("Name of the group view that holds the curve map", "容纳曲线图的组视图名称"));
        pair(0, 0, "Group Name", "组名", m_groupName);
        pair(0, 1, "Map Name", "图名", m_mapName);
        pair(1, 0, "Line", "测线", m_lineList);
    } else {
        m_database = make.List(kDatabase, Tr("The database the curve map is drawn from", "绘制曲线图的数据库"));
        pair(0, 0, "Map Name", "图名", m_mapName);
        pair(0, 1, "Database", "数据库", m_database);
        pair(1, 0, "Line", "测线", m_lineList);
    }
    m_form->addLayout(top, 0, 0, 1, 2);

    // Horizontal axis.
    auto [hBox, h] = group("Horizontal Axis Parameters", "水平轴参数");
    m_xList = make.List(kXList, Tr("Column of the X coordinates; \"Reference Point\" numbers the points",
                              "X 坐标列；\"参考点\"按测点序号"));
    m_yCombo = make.List(kYCombo, Tr("Column of the Y coordinates, or a fixed Y", "Y 坐标列，或固定的 Y 值"), true);
    m_xUnit = make.Edit(kXUnit, Tr("Unit written on the horizontal axis", "水平轴上标注的单位"));
    m_xLog = make.Check(kXLog, Tr("Log of Horizontal Axis", "水平轴取对数"));
    m_xLogBase = make.Edit(kXLogBase, Tr("Base of the horizontal logarithm", "水平轴对数的底"));
    m_xAxisSet = make.List(kXAxisSet, Tr("Where the horizontal axis starts", "水平轴起点"));
    // The entries arrive only in FillFixedLists, after this layout is built, so the box has to
    // size itself by what it currently holds.
    m_xAxisSet->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row(h, 0, "X Column", "X 列", m_xList);
    row(h, 1, "Y Column", "Y 列", m_yCombo);
    row(h, 2, "Horizontal Axis Unit", "水平轴单位", m_xUnit);
    {
        auto* l = new QLabel(Tr("Log", "底数"), this);
        l->setBuddy(m_xLogBase);
        h->addWidget(m_xLog, 3, 0);
        auto* base = new QHBoxLayout;
        base->addWidget(l);
        base->addWidget(m_xLogBase, 1);
        h->addLayout(base, 3, 1, 1, 2);
    }
    {
        auto* l = new QLabel(Tr("Horizontal Axis Starting Point", "水平轴起点"), this);
        l->setBuddy(m_xAxisSet);
        h->addWidget(l, 4, 0, 1, 3);
        h->addWidget(m_xAxisSet, 5, 0, 1, 3);
    }
    m_form->addWidget(hBox, 1, 0);

    // Vertical axis.
    auto [vBox, v] = group("Vertical Axis Parameters", "纵轴参数");
    m_yUnit = make.Edit(kYUnit, Tr("Unit written on the vertical axis", "纵轴上标注的单位"));
    m_yLog = make.Check(kYLog, Tr("Log of Vertical Axis", "纵轴取对数"));
    m_yLogBase = make.Edit(kYLogBase, Tr("Base of the vertical logarithm", "纵轴对数的底"));
    m_legend = make.List(kLegend, Tr("Where the curve legend goes", "曲线图例的位置"));
    // Rows are counted because the reversal row exists in one kind only: the legend lands on row 2
    // in the creation form and on row 3 in the property form.
    int vr = 0;
    row(v, vr++, "Vertical Axis Unit", "纵轴单位", m_yUnit);
    {
        auto* l = new QLabel(Tr("Log", "底数"), this);
        l->setBuddy(m_yLogBase);
        // vr is not advanced here; the base field goes into the same row below, and that call
        // steps on.
        v->addWidget(m_yLog, vr, 0);
        auto* base = new QHBoxLayout;
        base->addWidget(l);
        base->addWidget(m_yLogBase, 1);
        v->addLayout(base, vr++, 1, 1, 2);
    }
    if (!creation) {
        m_yReverse = make.List(kYReverse, Tr("Whether values grow downwards", "数值是否向下增大"));
        row(v, vr++, "Vertical Axis Reverse", "纵轴反向", m_yReverse);
    }
    row(v, vr++, "Legend Location", "图例位置", m_legend);
    // vr is now one past the legend. This empty row takes the spare height, so the fields stay
    // together at the top when the horizontal group beside them is taller.
    v->setRowStretch(vr, 1);
    m_form->addWidget(vBox, 1, 1);

    // Curves.
    auto [cBox, c] = group("Section Curve Parameters", "剖面曲线参数");
    c->setColumnStretch(4, 1);
    // Columns 0 to 2 are the left half, 3 is the gap, 4 and 5 the right half. Column 1 already
    // stretches through group().
    c->setColumnMinimumWidth(3, 12);
    m_singleRadio = new QRadioButton(Tr("Section Curve", "剖面曲线"), this);
    SetControlId(m_singleRadio, kSingleRadio);
    m_singleRadio->setToolTip(Tr("One curve of one column", "一列画一条曲线"));
    m_arrayRadio = new QRadioButton(Tr("Section Array", "剖面数组"), this);
    SetControlId(m_arrayRadio, kArrayRadio);
    m_arrayRadio->setToolTip(Tr("One curve per element of an array", "数组每个元素画一条曲线"));
    // The button group makes the two radios exclusive, which is why the other methods need to look
    // at m_arrayRadio alone to know the mode.
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_singleRadio);
    modes->addButton(m_arrayRadio);
    m_singleList = make.List(kSingleList, Tr("The column drawn as the curve", "绘制成曲线的列"));
    m_curveColor = colorButton(kCurveColor, Tr("Colour of the curve", "曲线颜色"));
    m_arrayList = make.List(kArrayList,
                            Tr("The array (or column) whose elements are drawn", "绘制其元素的数组（或列）"));
    m_arrayUnit = make.Button(kArrayUnit, Tr("Array Unit", "数组元素"),
                              Tr("Choose the elements of the array", "选择数组元素"));
    m_template = make.Edit(kTemplate, Tr("Colour template (.tbl) of the array curves", "数组曲线的颜色模板（.tbl）"));
    m_browse = make.Button(kTemplateBrowse, Tr("Browse", "浏览"), Tr("Choose the colour template", "选择颜色模板"));
    m_lineType = make.List(kLineType, Tr("Line style of the curves", "曲线线型"));
    m_lineWidth = make.Edit(kLineWidth, Tr("Width of the curves", "曲线宽度"));
    m_pointSymbol = make.List(kPointSymbol, Tr("Symbol drawn at each data point", "每个数据点处绘制的符号"));
    m_pointSize = make.Edit(kPointSize, Tr("Size of the point symbols", "测点符号大小"));
    m_pointColor = colorButton(kPointColor, Tr("Colour of the point symbols", "测点符号颜色"));
    // The trailing stretch keeps label and button together at the left. The returned layout gets
    // its owner when the caller passes it to addLayout.
    auto colorRow = [this](const char* en, const char* zh, ZrColorButton* b) {
        auto* l = new QLabel(Tr(en, zh), this);
        l->setBuddy(b);
        auto* r = new QHBoxLayout;
        r->addWidget(l);
        r->addWidget(b);
        r->addStretch();
        return r;
    };
    int cr = 0;
    c->addWidget(m_singleRadio, cr, 0);
    c->addWidget(m_singleList, cr, 1, 1, 2);
    // cr advances with the last item of a row, so radio and list have already used the same value
    // when the colour takes it and steps on.
    c->addLayout(colorRow("Curve Color", "曲线颜色", m_curveColor), cr++, 4, 1, 2);
    c->addWidget(m_arrayRadio, cr, 0);
    c->addWidget(m_arrayList, cr, 1);
    c->addWidget(m_arrayUnit, cr, 2);
    {
        auto* l = new QLabel(Tr("Color Template", "颜色模板"), this);
        l->setBuddy(m_template);
        auto* t = new QHBoxLayout;
        t->addWidget(l);
        t->addWidget(m_template, 1);
        t->addWidget(m_browse);
        c->addLayout(t, cr++, 4, 1, 2);
    }
    // Side 0 puts the label in column 0 and the field across 1 and 2; side 1 puts them in columns
    // 4 and 5.
    auto pairIn = [this, c](int r, int side, const char* en, const char* zh, QWidget* field) {
        auto* l = new QLabel(Tr(en, zh), this);
        l->setBuddy(field);
        c->addWidget(l, r, side * 4);
        c->addWidget(field, r, side * 4 + 1, 1, side == 0 ? 2 : 1);
    };
    pairIn(cr, 0, "Section Curve Type", "剖面曲线线型", m_lineType);
    pairIn(cr++, 1, "Section Curve Weight", "剖面曲线线宽", m_lineWidth);
    pairIn(cr, 0, "Point Display", "测点显示", m_pointSymbol);
    pairIn(cr++, 1, "Point Size", "测点大小", m_pointSize);
    // Smoothing does not advance cr, so it shares row 4 with the point colour added next. In the
    // creation form the left half of that row stays empty.
    if (!creation) {
        m_smooth = make.List(kSmooth, Tr("Whether the curves are smoothed", "曲线是否光滑"));
        pairIn(cr, 0, "Section Curve Smoothing", "剖面曲线光滑", m_smooth);
    }
    c->addLayout(colorRow("Point Color", "测点颜色", m_pointColor), cr++, 4, 1, 2);
    m_form->addWidget(cBox, 2, 0, 1, 2);

    // Rows 0 to 2 are taken. The mesh group uses row 3 in the creation form and pushes the
    // point-location row to 4; otherwise that row is 3.
    int formRow = 3;
    if (creation) {
        auto [mBox, m] = group("Mesh Parameters", "网格参数");
        m->setColumnStretch(4, 1);
        m->setColumnMinimumWidth(3, 12);
        m_referGrid = make.List(kReferGrid, Tr("Whether the decade mesh of a logarithmic axis is drawn", "是否绘制对数轴的十进网格"));
        m_xReferGridSize = make.Edit(kXReferGridSize,
                                     Tr("Length of one horizontal decade, in cm", "水平方向一个十进的长度（厘米）"));
        m_yReferGridSize = make.Edit(kYReferGridSize,
                                     Tr("Length of one vertical decade, in cm", "垂直方向一个十进的长度（厘米）"));
        auto put = [this, m](int r, int side, const char* en, const char* zh, QWidget* field) {
            auto* l = new QLabel(Tr(en, zh), this);
            l->setBuddy(field);
            m->addWidget(l, r, side * 4);
            m->addWidget(field, r, side * 4 + 1, 1, side == 0 ? 2 : 1);
        };
        put(0, 0, "Module of Reference Mesh", "参考网格模式", m_referGrid);
        put(1, 0, "Horizontal Mesh Length(cm)", "水平网格长度(厘米)", m_xReferGridSize);
        put(1, 1, "Vertical Mesh Length(cm)", "垂直网格长度(厘米)", m_yReferGridSize);
        m_form->addWidget(mBox, formRow++, 0, 1, 2);
    }

    m_showPoint = make.Check(kShowPoint, Tr("Show point locations", "显示测点位置"));
    m_showPoint->setToolTip(Tr("Draw the point locations above the curves", "在曲线上方绘制测点位置"));
    m_plotPoints = make.Button(kPlotPoints, Tr("Plot Points", "测点设置"),
                               Tr("Set how the point locations are drawn", "设置测点位置的绘制方式"));
    {
        auto* r = new QHBoxLayout;
        r->addWidget(m_showPoint);
        r->addWidget(m_plotPoints);
        r->addStretch();
        m_form->addLayout(r, formRow++, 0, 1, 2);
    }

    // activated and clicked fire on user action only; setCurrentIndex and setChecked do not reach
    // these handlers. Code that fills the form has to call OnCurveMode, OnXLog, OnYLog and
    // OnPlotPointsCheck itself to bring the enabled states in line.
    connect(m_lineList, &QComboBox::activated, this, [this] { OnSelchangeLine(); });
    connect(m_singleRadio, &QRadioButton::clicked, this, [this] { OnCurveMode(); });
    connect(m_arrayRadio, &QRadioButton::clicked, this, [this] { OnCurveMode(); });
    connect(m_curveColor, &QPushButton::clicked, this, [this] { OnCurveColor(); });
    connect(m_pointColor, &QPushButton::clicked, this, [this] { OnPointColor(); });
    connect(m_arrayList, &QComboBox::activated, this, [this] { OnSelchangeArray(); });
    connect(m_arrayUnit, &QPushButton::clicked, this, [this] { OnArrayUnit(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
    connect(m_xLog, &QCheckBox::clicked, this, [this] { OnXLog(); });
    connect(m_yLog, &QCheckBox::clicked, this, [this] { OnYLog(); });
    connect(m_showPoint, &QCheckBox::clicked, this, [this] { OnPlotPointsCheck(); });
    connect(m_plotPoints, &QPushButton::clicked, this, [this] { OnPlotPoints(); });
}

// Needs no database, so it can run before one is chosen. The names and the point-location box are
// left as they are, and no handler runs as a result of the changes made here.
void SectionLineForm::FillFixedLists()
{
    m_xUnit->clear();
    m_xLog->setChecked(false);
    m_yUnit->clear();
    m_yLog->setChecked(false);
    // FillAxisFields also fills a vertical axis type; the curve map has none.
    QComboBox unusedYAxisType;
    m_xAxisSet->clear();
    FillAxisFields(m_xLogBase, m_yLogBase, m_xAxisSet, &unusedYAxisType);
    SetCurveColor(0);
    FillCurveLineStyles(m_lineType);
    m_lineWidth->setText(QStringLiteral("0.01"));
    // CollectForm passes the same true to CurvePointSymbolCode when it turns the chosen entry into
    // a code; the two flags must agree.
    FillCurvePointSymbols(m_pointSymbol, true);
    m_pointSize->setText(QStringLiteral("1"));
    SetPointColor(200);
    // The three mesh controls are created together, so this one test covers the two length fields
    // as well. CollectForm stores the entry index as the mode: 0 for no mesh, 1 for the
    // logarithmic one.
    if (m_referGrid) {
        FillChoices(m_referGrid, {Tr("No Display", "不显示"), Tr("Logarithmic Display", "对数显示")}, 1);
        m_xReferGridSize->setText(QStringLiteral("6.25"));
        m_yReferGridSize->setText(QStringLiteral("6.25"));
    }
    if (m_smooth) {
        // Smoothing, reversal and legend are also stored by entry index, so reordering their texts
        // would change the meaning of stored values.
        FillChoices(m_smooth, {Tr("No Smoothing", "不光滑"), Tr("Smooth", "光滑")}, 0);
    }
    if (m_yReverse) {
        FillChoices(m_yReverse, {Tr("No Invert", "不反向"), Tr("Invert", "反向")}, 0);
    }
    FillChoices(m_legend, {Tr("None", "无"), Tr("Vertical", "垂直")}, 1);
    // Only the name is shown; the folder stays in m_strTblDir. CollectForm joins the two with a
    // plain +, so the folder has to end in its separator.
    SplitTemplatePath(CMainFrame::GetDefaultColorTable(), m_strTblDir, m_strTblName);
    m_template->setText(m_strTblName);
    m_singleRadio->setChecked(true);
}

// Call this before filling again, because FillDatabaseLists appends its lines and curve entries
// without clearing. The channels in m_vecColumnIndex are not one of these lists and stay as they
// were.
void SectionLineForm::ClearDatabaseLists()
{
    for (QComboBox* box : {m_lineList, m_xList, m_yCombo, m_singleList, m_arrayList})
        box->clear();
}

// Works in two stages: the lines come from the database, the columns from its current line, so
// false can still leave the line list filled. The map name and the array channels are not set
// here; they follow from OnSelchangeLine and OnSelchangeArray.
bool SectionLineForm::FillDatabaseLists()
{
    if (!m_pDataBase)
        return false;
    // The line's index travels as item data, and CollectForm reads it from there rather than from
    // the entry's position.
    for (int i = 0; i < m_pDataBase->GetLineCount(); ++i)
        m_lineList->addItem(m_pDataBase->GetLineFullName(i), i);
    m_lineList->setCurrentIndex(m_lineList->count() > 0 ? 0 : -1);
    ZrLine* current = m_pDataBase->GetCurLine();
    if (!current)
        return false;
    // This must be added before the channels: it takes entry 0, so channel n sits at entry n + 1.
    // If the database's X channel is 3, entry 4 is chosen below and CollectForm turns it back into
    // 3; "Reference Point" itself becomes -1.
    m_xList->addItem(Tr("Reference Point", "参考点"));
    FillChannelLists(*current, {m_xList, m_yCombo, nullptr, m_arrayList, nullptr});
    // Y entries stand at their channel index, as the choice of GetYIndex() below relies on. The
    // copy keeps that order, so the position CollectForm stores in Single is a channel index too.
    for (int i = 0; i < m_yCombo->count(); ++i)
        m_singleList->addItem(m_yCombo->itemText(i));
    // Qt selects the first entry added to an empty box. Resetting to -1 undoes that, so a database
    // without an X channel leaves the box unset and CheckForm can ask for one.
    m_xList->setCurrentIndex(-1);
    m_yCombo->setCurrentIndex(-1);
    if (m_pDataBase->GetXIndex() != -1)
        ChooseEntry(m_xList, m_pDataBase->GetXIndex() + 1);
    if (m_pDataBase->GetYIndex() != -1)
        ChooseEntry(m_yCombo, m_pDataBase->GetYIndex());
    m_singleList->setCurrentIndex(m_singleList->count() > 0 ? 0 : -1);
    m_arrayList->setCurrentIndex(m_arrayList->count() > 0 ? 0 : -1);
    return true;
}

// CollectForm reads m_clrSingle, not the button, so a colour set on the button alone would not
// reach the layer.
void SectionLineForm::SetCurveColor(std::uint32_t color)
{
    m_clrSingle = color;
    m_curveColor->SetColor(color);
}

void SectionLineForm::SetPointColor(std::uint32_t color)
{
    m_clrPoint = color;
    m_pointColor->SetColor(color);
}

// Replaces a name the user has typed: choosing "L100" gives "Section Curve map_L100". The column
// lists are not refilled, and without a chosen entry the name stays.
void SectionLineForm::OnSelchangeLine()
{
    const int entry = m_lineList->currentIndex();
    if (entry < 0)
        return;
    m_mapName->setText(QStringLiteral("Section Curve map_%1").arg(m_lineList->itemText(entry)));
}

// Only the enabled states change, so switching back and forth keeps both sets of entries.
// CollectForm stores the single column and the array alike, and Radio tells which mode was chosen.
void SectionLineForm::OnCurveMode()
{
    const bool array = m_arrayRadio->isChecked();
    // The casts give the braced list one element type; the differing pointer types would not
    // deduce one.
    for (QWidget* w : {static_cast<QWidget*>(m_singleList), static_cast<QWidget*>(m_curveColor)})
        w->setEnabled(!array);
    for (QWidget* w : {static_cast<QWidget*>(m_arrayList), static_cast<QWidget*>(m_arrayUnit),
                       static_cast<QWidget*>(m_template), static_cast<QWidget*>(m_browse)})
        w->setEnabled(array);
}

void SectionLineForm::OnCurveColor()
{
    std::uint32_t color = m_clrSingle;
    if (PickPlainColor(color, this))
        SetCurveColor(color);
}

void SectionLineForm::OnPointColor()
{
    std::uint32_t color = m_clrPoint;
    if (PickPlainColor(color, this))
        SetPointColor(color);
}

void SectionLineForm::OnSelchangeArray()
{
    if (!m_pDataBase)
        return;
    // Refills the channel list, so a choice made through "Array Unit" lasts only until an array
    // entry is picked again. It also sets the button's state, which is why the mode test has to
    // follow it.
    ArrayEntryChannels(m_pDataBase, m_arrayList, m_arrayUnit, m_vecColumnIndex);
    // Outside section-array mode the element button stays off with the list.
    if (!m_arrayRadio->isChecked())
        m_arrayUnit->setEnabled(false);
}

// Works on the same vector that OnSelchangeArray fills and CollectForm copies into the result's
// channels.
void SectionLineForm::OnArrayUnit() { ChooseArrayElements(m_pDataBase, m_arrayList, m_vecColumnIndex, this); }

void SectionLineForm::OnBrowseTemplate()
{
    // Takes over a name typed by hand, so the chooser is given what the box shows. A chosen folder
    // is kept in m_strTblDir and never appears in the box.
    m_strTblName = m_template->text();
    if (BrowseColorTemplate(m_strTblDir, m_strTblName, this))
        m_template->setText(m_strTblName);
}

void SectionLineForm::OnXLog()
{
    FollowXLog(m_xLog, m_xLogBase, m_xAxisSet);
    // Null in the property form. The length is that of one decade, so it has a meaning on a
    // logarithmic axis only.
    if (m_xReferGridSize)
        m_xReferGridSize->setEnabled(m_xLog->isChecked());
}

// m_yReferGridSize is null in the property form, which has no mesh controls.
void SectionLineForm::OnYLog() { EnableWithBox(m_yLog, {m_yLogBase, m_yReferGridSize}); }

void SectionLineForm::OnPlotPointsCheck() { m_plotPoints->setEnabled(m_showPoint->isChecked()); }

void SectionLineForm::OnPlotPoints()
{
    CDlgSectionPointPosition points(this);
    points.m_PointParam = m_PointParam;
    std::vector<ZrDataBase*> databases = m_openDatabases;
    // When no list of open databases was set, the dialog still offers the form's own database.
    if (databases.empty() && m_pDataBase)
        databases.push_back(m_pDataBase);
    points.SetOpenDatabases(std::move(databases));
    // Called by hand, and only after the parameters and databases are in place, so that the dialog
    // can fill its controls from them.
    points.OnInitDialog();
    if (zr::ZrModalDialog::Run(points) != QDialog::Accepted)
        return;
    m_PointParam = points.m_PointParam;
}

bool SectionLineForm::CheckForm()
{
    // Which checks apply depends on the kind, the curve mode and the log boxes, so the set is
    // rebuilt on each call. Without the clearing, a check from an earlier call could still apply
    // to a field that no longer counts.
    ClearCheckSet();
    if (m_groupName)
        AddCheckEditBox(kGroupName, kTextNotEmpty, true);
    AddCheckEditBox(kMapName, kTextNotEmpty, true);
    AddCheckComboBox(kLineList, kTextNotEmpty, true);
    AddCheckComboBox(kXList, kTextNotEmpty, true);
    // An unticked box leaves its base unchecked, because CollectForm then stores 10.0 and does not
    // read the field.
    if (m_xLog->isChecked())
        AddCheckEditBox(kXLogBase, kPositiveReal, true);
    AddCheckComboBox(kXAxisSet, kTextNotEmpty, true);
    // Only the active mode's list needs an entry, so an empty array list does not hold up a single
    // curve.
    if (m_arrayRadio->isChecked()) {
        AddCheckComboBox(kArrayList, kTextNotEmpty, true);
        AddCheckEditBox(kTemplate, kTextNotEmpty, true);
    } else {
        AddCheckComboBox(kSingleList, kTextNotEmpty, true);
    }
    if (m_yLog->isChecked())
        AddCheckEditBox(kYLogBase, kPositiveReal, true);
    AddCheckComboBox(kLineType, kTextNotEmpty, true);
    AddCheckEditBox(kLineWidth, kPositiveReal, true);
    if (m_smooth)
        AddCheckComboBox(kSmooth, kTextNotEmpty, true);
    AddCheckComboBox(kPointSymbol, kTextNotEmpty, true);
    AddCheckEditBox(kPointSize, kPositiveReal, true);
    // Both lengths are checked even when the mesh is off or an axis is linear, since CollectForm
    // converts them in each case.
    if (m_referGrid) {
        AddCheckComboBox(kReferGrid, kTextNotEmpty, true);
        AddCheckEditBox(kXReferGridSize, kPositiveReal, true);
        AddCheckEditBox(kYReferGridSize, kPositiveReal, true);
    }
    AddCheckComboBox(kLegend, kTextNotEmpty, true);
    return CheckControlSet() != 0;
}

// Expects CheckForm to have passed, since numbers are converted here without a range check. The
// template test comes before the first write to `out`, so a false return leaves `out` unchanged.
bool SectionLineForm::CollectForm(SectionLineChoice& out)
{
    // The template is looked for in both modes: a single curve keeps it for
    // a later switch to an array.
    m_strTblName = TemplateFileName(m_template->text());
    const QString templatePath = m_strTblDir + m_strTblName;
    // isFile is false for a folder as well as for a missing path.
    if (!QFileInfo(templatePath).isFile()) {
        ZrMessageBox::Show(Tr("The color template does not exist!", "颜色模板不存在！"), QString(), QMessageBox::Ok,
                           QMessageBox::Information, this);
        return false;
    }
    SectionLineParam& p = out.param;
    p.MapName = m_mapName->text();
    const int lineEntry = m_lineList->currentIndex();
    p.Line = lineEntry >= 0 ? m_lineList->itemData(lineEntry).toInt() : -1;
    out.lineName = lineEntry >= 0 ? m_lineList->itemText(lineEntry) : QString();
    out.dbPath = m_pDataBase ? m_pDataBase->GetDbPath() : QString();
    // Undoes the shift made by the "Reference Point" entry. With nothing chosen the result would
    // be -2, which the X column check in CheckForm is there to keep out.
    p.XChannel = m_xList->currentIndex() - 1;
    int yIndex = -1;
    double yValue = 0.0;
    // The text is passed on rather than the entry index, because a fixed Y typed into the box has
    // no entry of its own.
    YColumnSource(m_pDataBase, m_yCombo->currentText(), kSectionLineChannelY, yIndex, yValue);
    p.YChannel = yIndex;
    p.YConstant = yValue;
    p.XUnit = m_xUnit->text();
    p.XLog = m_xLog->isChecked() ? 1 : 0;
    p.XLogBase = p.XLog ? zr::Atof(m_xLogBase->text()) : 10.0;
    p.XAxisSet = m_xAxisSet->currentIndex();
    p.Radio = m_arrayRadio->isChecked() ? 1 : 0;
    p.Single = m_singleList->currentIndex();
    p.ColorSingle = static_cast<std::int32_t>(m_clrSingle);
    p.Array = m_arrayList->currentText();
    p.ArrayColorTbl = templatePath;
    p.YUnit = m_yUnit->text();
    p.YLog = m_yLog->isChecked() ? 1 : 0;
    p.YLogBase = p.YLog ? zr::Atof(m_yLogBase->text()) : 10.0;
    // Line style and point symbol are stored as codes converted from the entry index, unlike the
    // lists whose index is stored directly.
    p.SecLineType = CurveLineStyleCode(m_lineType->currentIndex());
    p.SecLineWidth = zr::Atof(m_lineWidth->text());
    // Without the list, as in the creation form, the value is 0, the same as its "No Smoothing"
    // entry. Invert below falls back in the same way.
    p.Smooth = m_smooth ? m_smooth->currentIndex() : 0;
    p.ShowPoint = CurvePointSymbolCode(m_pointSymbol->currentIndex(), true);
    p.PointSize = zr::Atof(m_pointSize->text());
    p.ColorPoint = static_cast<std::int32_t>(m_clrPoint);
    if (m_referGrid) {
        p.ReferGrid = m_referGrid->currentIndex();
        // Mesh colour and line width have no controls in the form, so a new map gets these
        // constants.
        p.GridColor = 0xFFFF14;
        p.GridWidth = 0.1;
        p.XReferGridSize = zr::Atof(m_xReferGridSize->text());
        p.YReferGridSize = zr::Atof(m_yReferGridSize->text());
    }
    p.Invert = m_yReverse ? m_yReverse->currentIndex() : 0;
    p.Legend = m_legend->currentIndex();
    out.channels.assign(m_vecColumnIndex.begin(), m_vecColumnIndex.end());
    out.showPoint = m_showPoint->isChecked() ? 1 : 0;
    out.pointParam = m_PointParam;
    return true;
}

} // namespace zr::section
