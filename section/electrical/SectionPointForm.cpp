// The shared form of the single-sounding editor and its properties dialog.
#include "section/electrical/SectionPointForm.h"

#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/CurveStyleNames.h"
#include "section/electrical/SectionCurveFormParts.h"
#include "section/layers/CSectionPoint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zr::section {

// Builds one of two variants of a sounding-chart form and turns its controls into a
// SectionPointParam. The constructor creates the controls once, and those a variant lacks stay
// null, which is how the later methods tell the variants apart. A chosen line refills the point
// list, then the chosen point sets the map name and calls the PointChosen hook. The axis handlers
// keep the channel vectors outside the parameter block, so a caller needs both. AddSoundingChecks
// belongs before CollectParam, which converts the text without checking it.
SectionPointForm::SectionPointForm(Kind kind, QWidget* parent) : SoundingChartForm(parent)
{
    BuildForm(kind);
}

// Creates the controls, describes the rows as data, then places them in the grid and connects the
// signals. m_form gets no parent here, so nothing owns it until it is set on a widget or added to
// another layout.
void SectionPointForm::BuildForm(Kind kind)
{
    const bool editor = kind == Kind::Editor;
    m_form = new QGridLayout;
    const SectionFormControls make(this, 10);

    m_mapName = make.Edit(kMapName, Tr("Name of the chart's view and layer", "曲线图视图及图层的名称"));
    if (editor)
        m_groupName = make.Edit(kGroupName,
                                Tr("Name of the group view that holds the chart", "容纳曲线图的组视图名称"));
    else
        m_database = make.List(kDatabase, Tr("The database the sounding is read from", "读取测点的数据库"));
    m_lineList = make.List(kLineList, Tr("The line of the sounding", "测点所在的测线"));
    m_pointList = make.List(kPointList, Tr("The sounding (record number in the line)", "测点（在测线中的记录号）"));
    const QString elementsTip = Tr("Choose the elements of the array", "选择数组元素");
    m_xList = make.List(kXList, Tr("Array drawn along the horizontal axis", "横轴数组"));
    m_xUnit = make.Button(kXUnit, Tr("Array Unit", "数组元素"), elementsTip);
    m_yList = make.List(kYList, Tr("Array drawn along the vertical axis", "纵轴数组"));
    m_yUnit = make.Button(kYUnit, Tr("Array Unit", "数组元素"), elementsTip);
    m_xLog = make.Check(kXLog,
                   editor ? Tr("Log of Horizontal Axis", "横轴取对数") : Tr("Logarithm of Horizontal Axis", "横轴取对数"),
                   Tr("Logarithmic horizontal axis", "横轴取对数"));
    m_xLogBase = make.Edit(kXLogBase, Tr("Base of the logarithm", "对数的底"));
    m_yLog = make.Check(kYLog,
                   editor ? Tr("Log of Vertical Axis", "纵轴取对数") : Tr("Logarithm of Vertical Axis", "纵轴取对数"),
                   Tr("Logarithmic vertical axis", "纵轴取对数"));
    m_yLogBase = make.Edit(kYLogBase, Tr("Base of the logarithm", "对数的底"));
    if (!editor) {
        m_xAbs = make.Check(kXAbs, Tr("Take Absolute Value", "取绝对值"),
                       Tr("Horizontal values as their magnitudes", "横轴取数值的绝对值"));
        m_yAbs = make.Check(kYAbs, Tr("Take Absolute Value", "取绝对值"),
                       Tr("Vertical values as their magnitudes", "纵轴取数值的绝对值"));
        m_smooth = make.List(kSmooth, Tr("Smooth the curve or draw it as measured", "光滑曲线或按实测绘制"));
    }
    m_curveColor = make.ColorButton(kCurveColor, Tr("Colour of the curve", "曲线颜色"));
    m_curveType = make.List(kCurveType, Tr("Line style of the curve", "曲线线型"));
    m_curveWidth = make.Edit(kCurveWidth, Tr("Line width of the curve", "曲线线宽"));
    m_pointType = make.List(kPointType,
                            Tr("Symbol at every vertex (None: no symbols)", "每个节点的符号（无：不画符号）"));
    m_pointSize = make.Edit(kPointSize, Tr("Size of the symbols", "符号大小"));
    m_pointColor = make.ColorButton(kPointColor, Tr("Colour of the symbols", "符号颜色"));
    if (editor) {
        m_meshMode = make.List(kMeshMode, Tr("Decade mesh behind the curve", "曲线后面的十倍程网格"));
        m_meshColor = make.ColorButton(kMeshColor, Tr("Colour of the reference mesh", "参考网格的颜色"));
        m_meshSize = make.Edit(kMeshSize, Tr("Line width of the reference mesh", "参考网格线宽"));
        m_xMeshLength = make.Edit(kXMeshLength, Tr("Page length of one horizontal decade", "横向一个十倍程的图面长度"));
        m_yMeshLength = make.Edit(kYMeshLength, Tr("Page length of one vertical decade", "纵向一个十倍程的图面长度"));
    }

    // One row of the form: a label (or a check box) and its field, with a
    // button or a "Base of Log" field beside it.
    struct Row {
        // Null when `field` stands alone, as in the absolute-value rows.
        QWidget* label;
        QWidget* field;
        QWidget* extra = nullptr;
        const char* extraEn = nullptr; // a label before `extra`
        const char* extraZh = nullptr;
    };
    auto labelled = [this](const QString& text, QWidget* field) {
        auto* l = new QLabel(text, this);
        l->setBuddy(field);
        return static_cast<QWidget*>(l);
    };
    // The box takes the label's place and the field stays null, which sends the row to the second
    // branch of `put`.
    auto logRow = [](QCheckBox* box, QLineEdit* base) { return Row{box, nullptr, base, "Base of Log", "对数底"}; };
    // Two columns of "label, field, extra" (the properties dialog), or one
    // column beside the editor's chart.
    auto put = [this](const Row& r, int row, int base) {
        // A block is three columns wide. With base 4 the label goes in column 4; a field without
        // an extra spans columns 5 and 6, while one with an extra keeps to column 5.
        if (r.label && r.field) {
            m_form->addWidget(r.label, row, base);
            m_form->addWidget(r.field, row, base + 1, 1, r.extra ? 1 : 2);
            if (r.extra)
                m_form->addWidget(r.extra, row, base + 2);
            return;
        }
        if (r.label && r.extra) {
            // A check box and its base: "Base of Log" and the field after it.
            m_form->addWidget(r.label, row, base);
            // The caption and its field share one nested layout, so the caption's width does not
            // set the width of a grid column. The addLayout call below hands the layout to m_form.
            auto* pair = new QHBoxLayout;
            pair->setSpacing(6);
            auto* l = new QLabel(Tr(r.extraEn, r.extraZh), this);
            l->setBuddy(r.extra);
            pair->addWidget(l);
            pair->addWidget(r.extra, 1);
            m_form->addLayout(pair, row, base + 1, 1, 2);
            return;
        }
        // A lone widget starts in the field column, so the absolute-value boxes line up with the
        // fields above them. A row with both pointers null must not get here, as the grid would be
        // given a null widget.
        m_form->addWidget(r.label ? r.label : r.field, row, base + 1, 1, 2);
    };

    if (editor) {
        // Array order is row order, top to bottom.
        const Row rows[] = {
            {labelled(Tr("Group Name", "组名"), m_groupName), m_groupName},
            {labelled(Tr("Map Name", "图名"), m_mapName), m_mapName},
            {labelled(Tr("Line", "测线"), m_lineList), m_lineList},
            {labelled(Tr("Point", "测点"), m_pointList), m_pointList},
            {labelled(Tr("Horizontal Axis", "横轴"), m_xList), m_xList, m_xUnit},
            logRow(m_xLog, m_xLogBase),
            {labelled(Tr("Vertical Axis", "纵轴"), m_yList), m_yList, m_yUnit},
            logRow(m_yLog, m_yLogBase),
            {labelled(Tr("Section Curve Color", "剖面曲线颜色"), m_curveColor), m_curveColor},
            {labelled(Tr("Section Curve Type", "剖面曲线线型"), m_curveType), m_curveType},
            {labelled(Tr("Section Curve Weight", "剖面曲线线宽"), m_curveWidth), m_curveWidth},
            {labelled(Tr("Point Type", "点类型"), m_pointType), m_pointType},
            {labelled(Tr("Point Size", "点大小"), m_pointSize), m_pointSize},
            {labelled(Tr("Point Color", "点颜色"), m_pointColor), m_pointColor},
            {labelled(Tr("Reference Mesh Module", "参考网格模式"), m_meshMode), m_meshMode},
            {labelled(Tr("Mesh Module Color", "网格颜色"), m_meshColor), m_meshColor},
            {labelled(Tr("Mesh Module Size", "网格线宽"), m_meshSize), m_meshSize},
            {labelled(Tr("Horizontal Mesh Length(cm)", "横向网格长度(cm)"), m_xMeshLength), m_xMeshLength},
            {labelled(Tr("Vertical Mesh Length(cm)", "纵向网格长度(cm)"), m_yMeshLength), m_yMeshLength},
        };
        m_form->setColumnStretch(1, 1);
        m_form->setVerticalSpacing(4);
        int row = 0;
        for (const Row& r : rows)
            put(r, row++, 0);
    } else {
        const Row pairs[][2] = {
            {{labelled(Tr("Map Name", "图名"), m_mapName), m_mapName},
             {labelled(Tr("Database", "数据库"), m_database), m_database}},
            {{labelled(Tr("Lines", "测线"), m_lineList), m_lineList},
             {labelled(Tr("Points", "测点"), m_pointList), m_pointList}},
            {{labelled(Tr("Horizontal Axis", "横轴"), m_xList), m_xList, m_xUnit},
             {labelled(Tr("Vertical Axis", "纵轴"), m_yList), m_yList, m_yUnit}},
            {logRow(m_xLog, m_xLogBase), logRow(m_yLog, m_yLogBase)},
            {{nullptr, m_xAbs}, {nullptr, m_yAbs}},
            {{labelled(Tr("Section Curve Color", "剖面曲线颜色"), m_curveColor), m_curveColor},
             {labelled(Tr("Section Curve Type", "剖面曲线线型"), m_curveType), m_curveType}},
            {{labelled(Tr("Section Curve Weight", "剖面曲线线宽"), m_curveWidth), m_curveWidth},
             {labelled(Tr("Section Curve Smoothing", "剖面曲线光滑"), m_smooth), m_smooth}},
            {{labelled(Tr("Point Type", "点类型"), m_pointType), m_pointType},
             {labelled(Tr("Point Size", "点大小"), m_pointSize), m_pointSize}},
            {{labelled(Tr("Point Color", "点颜色"), m_pointColor), m_pointColor}, {nullptr, nullptr}},
        };
        // Columns 0 to 2 hold the left half and 4 to 6 the right, with column 3 as a gap of 12
        // pixels. Columns 1 and 5 hold the fields and share the spare width. These numbers go with
        // the bases 0 and 4 given to `put` below.
        m_form->setColumnStretch(1, 1);
        m_form->setColumnStretch(5, 1);
        m_form->setColumnMinimumWidth(3, 12);
        int row = 0;
        for (const auto& pair : pairs) {
            put(pair[0], row, 0);
            // The point colour row has an empty right half, which must not reach `put`.
            if (pair[1].label || pair[1].field)
                put(pair[1], row, 4);
            ++row;
        }
    }

    ConnectSharedHandlers();
    // The signal is sent when the user picks an entry, not when code sets the index. Filling the
    // list therefore does not run this handler, and OnSelchangeLine has to call it itself.
    connect(m_pointList, &QComboBox::activated, this, [this] { OnSelchangePoint(); });
}

void SectionPointForm::FillFixedLists()
{
    // The kind is not stored, so a control that only the editor has stands in for it. BuildForm
    // must have run before this.
    const bool editor = m_meshMode != nullptr;
    m_xLog->setChecked(true);
    m_yLog->setChecked(true);
    m_xLogBase->setText(QStringLiteral("10"));
    m_yLogBase->setText(QStringLiteral("10"));
    if (m_xAbs) {
        m_xAbs->setChecked(false);
        m_yAbs->setChecked(false);
    }
    // CollectParam reads the member and not the button, so the two are set together.
    m_clrCurve = 0;
    m_curveColor->SetColor(m_clrCurve);
    FillCurveLineStyles(m_curveType);
    m_curveWidth->setText(QStringLiteral("0.01"));
    if (m_smooth) {
        // CollectParam stores the list index itself as nSmooth, so the order of the entries fixes
        // the values: 0 for none, 1 for smooth.
        FillChoices(m_smooth, {Tr("No Smoothing", "不光滑"), Tr("Smooth", "光滑")}, 0);
    }
    // CollectParam passes the same `true` when it turns the index back into a symbol code; the two
    // calls have to agree.
    FillCurvePointSymbols(m_pointType, true);
    // The editor starts with circles, the properties dialog without symbols.
    m_pointType->setCurrentIndex(editor ? 1 : 0);
    m_pointSize->setText(editor ? QStringLiteral("2") : QStringLiteral("1"));
    m_clrPoint = 200;
    m_pointColor->SetColor(m_clrPoint);
    if (editor) {
        // The index is stored as nReferGrid, so a new chart starts with 1, the logarithmic mesh.
        FillChoices(m_meshMode, {Tr("No Display", "不显示"), Tr("Logarithmic Display", "对数显示")}, 1);
        m_meshSize->setText(QStringLiteral("0.1"));
        m_xMeshLength->setText(QStringLiteral("6.25"));
        m_yMeshLength->setText(QStringLiteral("6.25"));
    }
}

// FillPoints and nLine take a database line index, so the position in the list is not used
// directly.
int SectionPointForm::ChosenLine() const { return ChosenLineIndex(m_lineList); }

// On false the old entries stay in place. A line without soundings still gives true, with an empty
// list and nothing chosen.
bool SectionPointForm::FillPoints(int line)
{
    ZrLine* chosen = m_pDataBase && line >= 0 ? m_pDataBase->GetLine(line) : nullptr;
    if (!chosen)
        return false;
    const int count = chosen->GetPointCount();
    QStringList entries;
    entries.reserve(count > 0 ? count : 0);
    // Entries count from 1 but list indexes from 0: the entry "5" has index 4, and CollectParam
    // stores 4 as nPoint.
    for (int i = 1; i <= count; ++i)
        entries << QString::number(i);
    m_pointList->clear();
    m_pointList->addItems(entries);
    m_pointList->setCurrentIndex(count > 0 ? 0 : -1);
    return true;
}

// The labels come from the database's current line, not from the line list, so the wanted line
// must be made current first. Without one both lists end up empty.
void SectionPointForm::FillAxisLists()
{
    m_xList->clear();
    m_yList->clear();
    ZrLine* line = m_pDataBase ? m_pDataBase->GetCurLine() : nullptr;
    if (line)
        FillArrayLabelLists(LineArrayLabels(*line), {m_xList, m_yList});
}

// When the line cannot be read, this stops before the map name changes. With an empty line it goes
// on, and OnSelchangePoint returns at its own index test.
void SectionPointForm::OnSelchangeLine()
{
    if (m_lineList->currentIndex() < 0 || !FillPoints(ChosenLine()))
        return;
    OnSelchangePoint();
}

void SectionPointForm::OnSelchangePoint()
{
    const int entry = m_pointList->currentIndex();
    if (entry < 0)
        return;
    // The fifth entry (index 4) of line L20 gives "Single Point Section Curve_L20|5", the same
    // number the list shows. A name typed by hand is replaced at each choice.
    m_mapName->setText(QStringLiteral("Single Point Section Curve_%1|%2").arg(m_lineList->currentText()).arg(entry + 1));
    PointChosen();
}

// With no database or no array chosen, the channels of the earlier choice stay.
void SectionPointForm::OnSelchangeXAxis()
{
    if (m_pDataBase && m_xList->currentIndex() >= 0)
        ArrayEntryChannels(m_pDataBase, m_xList, m_xUnit, m_arrXChannel);
}

void SectionPointForm::OnSelchangeYAxis()
{
    if (m_pDataBase && m_yList->currentIndex() >= 0)
        ArrayEntryChannels(m_pDataBase, m_yList, m_yUnit, m_arrYChannel);
}

// Narrows the full set that OnSelchangeXAxis put in m_arrXChannel. Choosing an array again brings
// back all its elements, so the narrowed choice lasts only until then.
void SectionPointForm::OnXArrayUnit()
{
    if (m_pDataBase)
        ChooseArrayElements(m_pDataBase, m_xList, m_arrXChannel, this);
}

void SectionPointForm::OnYArrayUnit()
{
    if (m_pDataBase)
        ChooseArrayElements(m_pDataBase, m_yList, m_arrYChannel, this);
}

// One of the last two pointers is null in either kind: the absolute-value box in the editor, the
// mesh length in the properties dialog. EnableWithBox has to accept that.
void SectionPointForm::OnXLog() { EnableWithBox(m_xLog, {m_xLogBase, m_xMeshLength, m_xAbs}); }

void SectionPointForm::OnYLog() { EnableWithBox(m_yLog, {m_yLogBase, m_yMeshLength, m_yAbs}); }

// Pass true for `meshLengths` only from the editor, since the properties dialog has no controls
// with those ids.
void SectionPointForm::AddSoundingChecks(bool meshLengths)
{
    for (int id : {kLineList, kPointList, kXList})
        AddCheckComboBox(id, kTextNotEmpty, true);
    // With the box clear the base is not checked, because CollectParam then ignores the field and
    // stores 10.
    if (m_xLog->isChecked()) {
        AddCheckEditBox(kXLogBase, kPositiveReal, true);
        if (meshLengths)
            AddCheckEditBox(kXMeshLength, kPositiveReal, true);
    }
    AddCheckComboBox(kYList, kTextNotEmpty, true);
    if (m_yLog->isChecked()) {
        AddCheckEditBox(kYLogBase, kPositiveReal, true);
        if (meshLengths)
            AddCheckEditBox(kYMeshLength, kPositiveReal, true);
    }
    AddCheckComboBox(kCurveType, kTextNotEmpty, true);
    AddCheckEditBox(kCurveWidth, kPositiveReal, true);
}

// Overwrites fields of the caller's block and leaves the others as they were, so `out` should
// start from a sensible block. With no line or sounding chosen, nLine and nPoint become -1.
void SectionPointForm::CollectParam(SectionPointParam& out) const
{
    out.strMapName = m_mapName->text();
    out.nLine = ChosenLine();
    out.nPoint = m_pointList->currentIndex();
    out.strXLabel = m_xList->currentText();
    // Text already in the caller's block must not carry over to the newly chosen array; strYText
    // is emptied for the same reason.
    out.strXText.clear();
    out.nXLog = m_xLog->isChecked() ? 1 : 0;
    // A linear axis gets a base of 10 whatever its field holds, so unchecked text does not reach
    // the block.
    out.dXLogBase = out.nXLog ? zr::Atof(m_xLogBase->text()) : 10.0;
    out.nXAbs = m_xAbs && m_xAbs->isChecked() ? 1 : 0;
    out.strYLabel = m_yList->currentText();
    out.strYText.clear();
    out.nYLog = m_yLog->isChecked() ? 1 : 0;
    out.dYLogBase = out.nYLog ? zr::Atof(m_yLogBase->text()) : 10.0;
    out.nYAbs = m_yAbs && m_yAbs->isChecked() ? 1 : 0;
    out.clrCurve = m_clrCurve;
    // List positions are translated to style codes here, unlike nSmooth and nReferGrid, which are
    // the positions themselves.
    out.nCurveType = CurveLineStyleCode(m_curveType->currentIndex());
    out.dCurveWidth = zr::Atof(m_curveWidth->text());
    out.nSmooth = m_smooth ? m_smooth->currentIndex() : 0;
    out.nPointType = CurvePointSymbolCode(m_pointType->currentIndex(), true);
    out.dPointSize = zr::Atof(m_pointSize->text());
    out.clrPoint = m_clrPoint;
    // Without mesh controls these fields keep the caller's values, and WritePointSettings restores
    // the layer's own on a rebuild. The mesh colour, clrGrid, is not set here in either kind.
    if (m_meshMode) {
        out.nReferGrid = m_meshMode->currentIndex();
        out.dGridSize = zr::Atof(m_meshSize->text());
        out.dGridXLength = zr::Atof(m_xMeshLength->text());
        out.dGridYLength = zr::Atof(m_yMeshLength->text());
    }
}

} // namespace zr::section
