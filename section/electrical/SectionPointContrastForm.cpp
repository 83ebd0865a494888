// The shared form of the section comparison map dialogs.
#include "section/electrical/SectionPointContrastForm.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/CDlgPointSelect.h"
#include "section/electrical/CurveStyleNames.h"
#include "section/electrical/SectionCurveFormParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLatin1Char>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr::section {

// Builds the chart form once for either dialog kind, fills its lists from m_pDataBase and turns
// the inputs into a SectionPointContrastSettings. Three index vectors, m_arrPoint, m_arrXColumn
// and m_arrYColumn, hold the real selection; the line and array handlers and the pickers update
// them, and the widgets show them only as text. The constructor creates the controls, so the fill
// methods can rely on them, and the line and channel lists also need the database. CheckForm has
// to pass before CollectForm, which parses the numeric fields without testing them and itself
// refuses only an empty point selection.
SectionPointContrastForm::SectionPointContrastForm(Kind kind, QWidget* parent) : SoundingChartForm(parent)
{
    BuildForm(kind);
}

void SectionPointContrastForm::BuildForm(Kind kind)
{
    const bool creation = kind == Kind::Creation;
    m_form = SectionFormControls::TwoColumnGrid();
    const SectionFormControls make(this);

    // Counts the grid rows. The Put for the left column passes row and the one for the right
    // column row++, so two fields share a row before the count moves on.
    int row = 0;
    m_mapName = make.Edit(kMapName, Tr("Name of the chart's view and layer, shown as its title",
                                  "对比图视图及图层的名称，并作为图的标题"));
    // Controls of the other kind stay null: m_groupName exists only for creation, m_yInvert only
    // for the property dialog. Later methods test these pointers rather than remembering the kind.
    if (creation) {
        m_groupName = make.Edit(kGroupName,
                                Tr("Name of the group view that holds the chart", "容纳对比图的组视图名称"));
        make.Put(m_form, row, 0, Tr("Group Name", "组名"), m_groupName);
        make.Put(m_form, row++, 1, Tr("Map Name", "图名"), m_mapName);
    } else {
        m_database = make.List(kDatabase, Tr("The database the curves are drawn from", "绘制曲线的数据库"));
        make.Put(m_form, row, 0, Tr("Map Name", "图名"), m_mapName);
        make.Put(m_form, row++, 1, Tr("Database", "数据库"), m_database);
    }
    m_lineList = make.List(kLineList, Tr("The line whose points are compared", "要对比其测点的测线"));
    m_pointId = make.List(kPointId, Tr("Channel whose values number the curves (Reference Point: the point's position)",
                                  "以其值为曲线编号的列（参考点：测点序号）"));
    make.Put(m_form, row, 0, Tr("Line No. Selection", "测线选择"), m_lineList);
    make.Put(m_form, row++, 1, Tr("Point No. Selection", "点号选择"), m_pointId);
    m_pointText = make.Edit(kPointText, Tr("The chosen points", "已选的测点"));
    m_pointText->setReadOnly(true);
    m_selectPoints = make.Button(kSelectPoints, Tr("Select", "选择"),
                                 Tr("Choose the points to compare", "选择要对比的测点"));
    {
        // Placed by hand because the point list needs more room than one form column: label in
        // column 0, text across columns 1 to 5, button in column 6. The row is advanced by the
        // last of the three.
        auto* l = new QLabel(Tr("Point Selection", "测点选择"), this);
        l->setBuddy(m_pointText);
        m_form->addWidget(l, row, 0);
        m_form->addWidget(m_pointText, row, 1, 1, 5);
        m_form->addWidget(m_selectPoints, row++, 6);
    }
    const QString elementsTip = Tr("Choose the elements of the array", "选择数组元素");
    m_xList = make.List(kXList, Tr("Array whose elements give the horizontal values", "给出横坐标值的数组"));
    m_xUnit = make.Button(kXUnit, Tr("Array Unit", "数组元素"), elementsTip);
    m_yList = make.List(kYList, Tr("Array whose elements give the vertical values", "给出纵坐标值的数组"));
    m_yUnit = make.Button(kYUnit, Tr("Array Unit", "数组元素"), elementsTip);
    make.Put(m_form, row, 0, Tr("Horizontal Axis", "横轴"), m_xList, m_xUnit);
    make.Put(m_form, row++, 1, Tr("Vertical Axis", "纵轴"), m_yList, m_yUnit);
    m_xLog = make.Check(kXLog, Tr("Log of Horizontal Axis", "横轴取对数"),
                        Tr("Logarithmic horizontal axis", "横轴按对数刻度"));
    m_xLogBase = make.Edit(kXLogBase, Tr("Base of the logarithm", "对数的底"));
    m_xAbs = make.Check(kXAbs, Tr("Absolute Value", "取绝对值"),
                   Tr("Take the logarithm of the absolute values", "对数值的绝对值取对数"));
    m_yLog = make.Check(kYLog, Tr("Log of Vertical Axis", "纵轴取对数"),
                        Tr("Logarithmic vertical axis", "纵轴按对数刻度"));
    m_yLogBase = make.Edit(kYLogBase, Tr("Base of the logarithm", "对数的底"));
    m_yAbs = make.Check(kYAbs, Tr("Absolute Value", "取绝对值"),
                   Tr("Take the logarithm of the absolute values", "对数值的绝对值取对数"));
    // The horizontal group starts at grid column 0 and the vertical one at column 4, both on the
    // same row; the second call advances it.
    PutLogRow(m_form, this, row, 0, m_xLog, m_xLogBase, m_xAbs);
    PutLogRow(m_form, this, row++, 4, m_yLog, m_yLogBase, m_yAbs);
    m_curveColor = make.ColorButton(kCurveColor, Tr("Colour of the curves", "曲线的颜色"));
    m_curveType = make.List(kCurveType, Tr("Line style of every curve", "每条曲线的线型"));
    make.Put(m_form, row, 0, Tr("Curve Color", "曲线颜色"), m_curveColor);
    make.Put(m_form, row++, 1, Tr("Curve Type", "曲线线型"), m_curveType);
    m_curveWidth = make.Edit(kCurveWidth, Tr("Line width of the curves", "曲线线宽"));
    m_curveSmooth = make.List(kCurveSmooth, Tr("Smooth the curves or draw them as measured", "光滑曲线或按实测绘制"));
    make.Put(m_form, row, 0, Tr("Curve Weight", "曲线线宽"), m_curveWidth);
    make.Put(m_form, row++, 1, Tr("Curve Smooth", "曲线光滑"), m_curveSmooth);
    m_showPointId = make.List(kShowPointId, Tr("Label every curve with its point number", "用点号标注每条曲线"));
    m_pointType = make.List(kPointType, Tr("Symbol at every value pair", "每个数据点的符号"));
    make.Put(m_form, row, 0, Tr("Whether to Draw Points", "是否绘制点号"), m_showPointId);
    make.Put(m_form, row++, 1, Tr("Survey Point Type", "测点符号类型"), m_pointType);
    m_pointSize = make.Edit(kPointSize, Tr("Size of the symbols", "符号大小"));
    m_pointColor = make.ColorButton(kPointColor, Tr("Colour of the symbols", "符号的颜色"));
    make.Put(m_form, row, 0, Tr("Survey Point Size", "测点符号大小"), m_pointSize);
    make.Put(m_form, row++, 1, Tr("Survey Point Color", "测点符号颜色"), m_pointColor);
    if (!creation) {
        m_yInvert = make.List(kYInvert, Tr("Values grow downwards", "数值向下增大"));
        make.Put(m_form, row++, 0, Tr("Vertical Axis Reverse", "纵轴反向"), m_yInvert);
    }

    // Comes after all the controls exist, since handlers such as OnXLog and AxisChanged use the
    // pointers without testing them.
    ConnectSharedHandlers();
    connect(m_selectPoints, &QPushButton::clicked, this, [this] { OnSelectPoints(); });
}

// Puts the same starting values into the widgets that SectionPointContrastSettings has as
// defaults: both logarithms on with base 10, absolute values off, curve width 0.01, symbol size 1
// and symbol colour 200. Change them in both places.
void SectionPointContrastForm::FillFixedLists()
{
    m_pointText->clear();
    m_xLog->setChecked(true);
    m_yLog->setChecked(true);
    m_xLogBase->setText(QStringLiteral("10"));
    m_yLogBase->setText(QStringLiteral("10"));
    m_xAbs->setChecked(false);
    m_yAbs->setChecked(false);
    // The colour lives in the member as well as on the button. CollectForm reads the member, so
    // the two must be set together.
    m_clrCurve = 0;
    m_curveColor->SetColor(m_clrCurve);
    FillCurveLineStyles(m_curveType);
    m_curveWidth->setText(QStringLiteral("0.01"));
    FillChoices(m_curveSmooth, {Tr("No Smoothing", "不光滑"), Tr("Smooth", "光滑")}, 0);
    FillChoices(m_showPointId, {Tr("No Display", "不显示"), Tr("Display", "显示")}, 0);
    // The flag has to match the one CollectForm hands to CurvePointSymbolCode, which turns this
    // list's index back into a symbol code.
    FillCurvePointSymbols(m_pointType, true);
    m_pointSize->setText(QStringLiteral("1"));
    m_clrPoint = 200;
    m_pointColor->SetColor(m_clrPoint);
    if (m_yInvert) {
        FillChoices(m_yInvert, {Tr("No Invert", "不反向"), Tr("Invert", "反向")}, 0);
    }
}

void SectionPointContrastForm::FillLineList()
{
    FillDatabaseLines(m_pDataBase, m_lineList, false);
    if (m_lineList->count() > 0)
        m_lineList->setCurrentIndex(0);
}

// Clears the three lists and disables both element buttons before looking for a line, so that no
// entries of a former line survive when there is none. The channels come from the database's
// current line, not from the index in m_lineList, so the current line must be set before this
// call.
void SectionPointContrastForm::FillChannelLists()
{
    m_pointId->clear();
    m_xList->clear();
    m_yList->clear();
    m_xUnit->setEnabled(false);
    m_yUnit->setEnabled(false);
    ZrLine* line = m_pDataBase ? m_pDataBase->GetCurLine() : nullptr;
    if (!line)
        return;
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(line->GetChannelCount()) + 1);
    // This extra entry shifts the channels by one: list entry 0 is the position numbering and
    // entry k is channel k - 1. CollectForm undoes the shift.
    entries << Tr("Reference Point", "参考点");
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* channel = line->GetChannel(c);
        // A null channel still adds an empty entry; leaving it out would move every later channel
        // to the wrong index.
        entries << (channel ? channel->GetChannelName() : QString());
    }
    m_pointId->addItems(entries);
    // Numbered by position until another numbering is chosen, so that
    // "Select" and the builds work from the start.
    m_pointId->setCurrentIndex(0);
    FillArrayLabelLists(LineArrayLabels(*line), {m_xList, m_yList});
}

// Decides on "All" by comparing counts, not the indices themselves. On a line of 5 points, a
// selection of 0, 1 and 4 has size 3 and gives "{0,1,4}"; a selection of size 5 gives "All". The
// numbers shown are zero-based point indices, not values of the numbering channel.
QString SectionPointContrastForm::PointSelectionText() const
{
    if (m_arrPoint.empty())
        return QString();
    const ZrLine* line = m_pDataBase ? m_pDataBase->GetLine(ChosenLineIndex(m_lineList)) : nullptr;
    if (line && static_cast<long long>(m_arrPoint.size()) == static_cast<long long>(line->GetPointCount()))
        return Tr("All", "全部");
    QStringList numbers;
    numbers.reserve(static_cast<qsizetype>(m_arrPoint.size()));
    for (int point : m_arrPoint)
        numbers << QString::number(point);
    return QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}');
}

void SectionPointContrastForm::ShowPointSelection() { m_pointText->setText(PointSelectionText()); }

// Replaces any earlier selection with the indices 0 to count - 1, since indices chosen on one line
// mean nothing on another. Without a database or a chosen line the former selection and its text
// stay.
void SectionPointContrastForm::OnSelchangeLine()
{
    const int index = ChosenLineIndex(m_lineList);
    ZrLine* line = m_pDataBase && index >= 0 ? m_pDataBase->GetLine(index) : nullptr;
    if (!line)
        return;
    const int count = line->GetPointCount();
    m_arrPoint.clear();
    // A negative count would become a huge size when cast to unsigned, so it is reserved as 0; the
    // loop then adds nothing.
    m_arrPoint.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        m_arrPoint.push_back(i);
    ShowPointSelection();
}

// Serves both axes: the caller passes the list that changed with its button and channel vector,
// while the map name is made from both lists.
void SectionPointContrastForm::AxisChanged(QComboBox* list, QPushButton* unit, std::vector<int>& channels)
{
    if (!m_pDataBase || list->currentIndex() < 0)
        return;
    const QString x = m_xList->currentText();
    const QString y = m_yList->currentText();
    // Overwrites the name field, including text typed by the user, each time an axis changes while
    // both arrays are chosen. Arrays "AB" and "Rho" give "Section comparison map_AB|Rho". The
    // two-argument arg() substitutes in one pass, so a "%2" inside a label is not replaced.
    if (!x.isEmpty() && !y.isEmpty())
        m_mapName->setText(QStringLiteral("Section comparison map_%1|%2").arg(x, y));
    ArrayEntryChannels(m_pDataBase, list, unit, channels);
}

void SectionPointContrastForm::OnSelchangeXAxis() { AxisChanged(m_xList, m_xUnit, m_arrXColumn); }

void SectionPointContrastForm::OnSelchangeYAxis() { AxisChanged(m_yList, m_yUnit, m_arrYColumn); }

// Hands the form's own vector to the picker, so the elements chosen there are what CollectForm
// later copies. Does nothing until an array is chosen.
void SectionPointContrastForm::ArrayUnit(QComboBox* list, std::vector<int>& channels)
{
    if (m_pDataBase && list->currentIndex() >= 0)
        ChooseArrayElements(m_pDataBase, list, channels, this);
}

void SectionPointContrastForm::OnXArrayUnit() { ArrayUnit(m_xList, m_arrXColumn); }

void SectionPointContrastForm::OnYArrayUnit() { ArrayUnit(m_yList, m_arrYColumn); }

void SectionPointContrastForm::OnSelectPoints()
{
    if (!m_pDataBase || m_pointId->currentIndex() < 0 || m_lineList->currentIndex() < 0)
        return;
    CDlgPointSelect picker(m_pDataBase);
    // Seeds the picker with the present selection. It works on its own copy, so Cancel leaves
    // m_arrPoint as it was.
    picker.m_arrPointIndex = m_arrPoint;
    // The plain list index, with 0 for "Reference Point"; CollectForm stores this index less one.
    picker.m_nFiducialChannel = m_pointId->currentIndex();
    picker.m_nLineIndex = ChosenLineIndex(m_lineList);
    // Called once the three fields above are set, so that the picker's setup can see them.
    picker.OnInitDialog();
    if (ZrModalDialog::Run(picker) == QDialog::Accepted)
        m_arrPoint = picker.m_arrPointIndex;
    // Tested after OK and Cancel alike, so cancelling with nothing selected also brings the
    // message.
    if (m_arrPoint.empty()) {
        TellPlain(Tr("Please select at least one point for drawing!", "请至少选择一个测点进行绘制！"), this);
        return;
    }
    ShowPointSelection();
}

void SectionPointContrastForm::OnXLog() { EnableWithBox(m_xLog, {m_xLogBase, m_xAbs}); }

void SectionPointContrastForm::OnYLog() { EnableWithBox(m_yLog, {m_yLogBase, m_yAbs}); }

// Starts from an empty check set, so rules from an earlier attempt do not pile up or outlive a box
// that has since been unticked. The point selection is not among these checks; CollectForm tests
// it.
bool SectionPointContrastForm::CheckForm()
{
    ClearCheckSet();
    if (m_groupName)
        AddCheckEditBox(kGroupName, kTextNotEmpty, true);
    AddCheckEditBox(kMapName, kTextNotEmpty, true);
    for (int id : {kLineList, kPointId, kXList})
        AddCheckComboBox(id, kTextNotEmpty, true);
    // The base counts only while its logarithm is on. Unticked, its field is disabled and
    // CollectForm uses 10, so leftover text there must not block the build.
    if (m_xLog->isChecked())
        AddCheckEditBox(kXLogBase, kPositiveReal, true);
    AddCheckComboBox(kYList, kTextNotEmpty, true);
    if (m_yLog->isChecked())
        AddCheckEditBox(kYLogBase, kPositiveReal, true);
    AddCheckComboBox(kCurveType, kTextNotEmpty, true);
    AddCheckEditBox(kCurveWidth, kPositiveReal, true);
    for (int id : {kCurveSmooth, kShowPointId, kPointType})
        AddCheckComboBox(id, kTextNotEmpty, true);
    AddCheckEditBox(kPointSize, kPositiveReal, true);
    if (m_yInvert)
        AddCheckComboBox(kYInvert, kTextNotEmpty, true);
    return CheckControlSet() != 0;
}

// Leaves `out` untouched when no point is chosen. Otherwise it fills every setting except the
// frame, which stays as the caller set it.
bool SectionPointContrastForm::CollectForm(SectionPointContrastSettings& out)
{
    if (m_arrPoint.empty()) {
        TellPlain(Tr("Please select at least one point!", "请至少选择一个测点！"), this);
        return false;
    }
    out.mapName = m_mapName->text();
    out.dbPath = m_pDataBase ? m_pDataBase->GetDbPath() : QString();
    out.line = ChosenLineIndex(m_lineList);
    out.lineName = m_lineList->currentText();
    // Undoes the shift made by the leading "Reference Point" entry: index 0 becomes -1, numbering
    // by position, and index 3 becomes channel 2.
    out.pointIdChannel = m_pointId->currentIndex() - 1;
    out.points = m_arrPoint;
    out.xChannels = m_arrXColumn;
    out.xLabel = m_xList->currentText();
    out.xLog = m_xLog->isChecked() ? 1 : 0;
    out.xLogBase = out.xLog ? zr::Atof(m_xLogBase->text()) : 10.0;
    out.xAbs = m_xAbs->isChecked() ? 1 : 0;
    out.yChannels = m_arrYColumn;
    out.yLabel = m_yList->currentText();
    out.yLog = m_yLog->isChecked() ? 1 : 0;
    out.yLogBase = out.yLog ? zr::Atof(m_yLogBase->text()) : 10.0;
    out.yAbs = m_yAbs->isChecked() ? 1 : 0;
    out.curveColor = m_clrCurve;
    out.curveStyle = CurveLineStyleCode(m_curveType->currentIndex());
    out.curveWidth = zr::Atof(m_curveWidth->text());
    // Here and for the point labels the list index is the stored value itself, so the entry order
    // in FillFixedLists must stay: 0 off, 1 on.
    out.curveSmooth = m_curveSmooth->currentIndex();
    out.showPointId = m_showPointId->currentIndex();
    out.symbolStyle = CurvePointSymbolCode(m_pointType->currentIndex(), true);
    out.symbolWidth = zr::Atof(m_pointSize->text());
    out.symbolColor = m_clrPoint;
    // The creation dialog has no such list, so its charts start with the axis not inverted.
    out.yInvert = m_yInvert ? m_yInvert->currentIndex() : 0;
    return true;
}

} // namespace zr::section
