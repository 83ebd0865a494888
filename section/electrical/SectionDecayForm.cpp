// The shared form of the decay-curve dialogs.
#include "section/electrical/SectionDecayForm.h"

#include "app/CMainFrame.h"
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
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QVariant>

#include <cstddef>
#include <vector>

namespace zr::section {

namespace {

// The units the layer is given for the list entries, without parentheses.
const QStringList& HorizontalUnits()
{
    // The order matters: entry i of the horizontal unit list stands for units[i], so it must match
    // the order in which FillFixedLists adds its entries. Swapping two units here alone would give
    // the layer the wrong unit for the entry the user sees.
    static const QStringList units{QStringLiteral("s"), QStringLiteral("ms"), QString::fromUtf8("μs")};
    return units;
}

const QStringList& DecayUnits()
{
    // FillFixedLists fills the decay list from this same list, so here the entries and the units
    // cannot get out of step.
    static const QStringList units{QStringLiteral("nV/m^2"), QString::fromUtf8("μV/m^2"), QString::fromUtf8("μV/A"),
                                   QStringLiteral("V/A")};
    return units;
}

// The entry the list shows: its position while the text shown is that
// entry's, else -1 (a typed text).
int ShownUnitEntry(const QComboBox* list)
{
    // In an editable combo box the current index stays where it was while the user types, so the
    // index alone does not tell whether an entry is still shown. The text has to be compared as
    // well.
    const int entry = list->currentIndex();
    if (entry < 0)
        return -1;
    if (list->isEditable() && list->currentText() != list->itemText(entry))
        return -1;
    return entry;
}

// Turns what a unit list shows into the layer's text, going by position and not by wording. Entry
// 0 of the horizontal list reads "Second(s)" or its Chinese form, yet gives "(s)"; a typed "min"
// matches no entry and is returned as "min", without parentheses.
QString UnitText(const QComboBox* list, const QStringList& units)
{
    const int entry = ShownUnitEntry(list);
    if (entry >= 0 && entry < units.size())
        return QLatin1Char('(') + units[entry] + QLatin1Char(')');
    return list->currentText();
}

// The inverse of UnitText. In the decay list "(μV/A)" selects entry 2. A bare "ms" has no
// parentheses, so it matches nothing and is shown as typed text, which UnitText later hands back
// unchanged.
void ShowUnit(QComboBox* list, const QString& unit, const QStringList& units)
{
    // Both bounds are needed: a list holding fewer entries than there are units must not be given
    // a position it does not have.
    for (int i = 0; i < units.size() && i < list->count(); ++i) {
        if (unit == QLatin1Char('(') + units[i] + QLatin1Char(')')) {
            list->setCurrentIndex(i);
            return;
        }
    }
    // The index is dropped before the text is set, because setCurrentIndex(-1) empties the edit
    // field of an editable list. In the other order the unit would be wiped out. A list that is
    // not editable is left with nothing chosen.
    list->setCurrentIndex(-1);
    if (list->isEditable())
        list->setEditText(unit);
}

} // namespace

QString SectionDecayForm::HorizontalUnitText(const QComboBox* list) { return UnitText(list, HorizontalUnits()); }

QString SectionDecayForm::DecayUnitText(const QComboBox* list) { return UnitText(list, DecayUnits()); }

void SectionDecayForm::ShowHorizontalUnit(QComboBox* list, const QString& unit)
{
    ShowUnit(list, unit, HorizontalUnits());
}

void SectionDecayForm::ShowDecayUnit(QComboBox* list, const QString& unit) { ShowUnit(list, unit, DecayUnits()); }

// Only creates and wires the controls. The lists stay empty until the derived dialog calls
// FillFixedLists, FillLineList and FillChannelLists.
SectionDecayForm::SectionDecayForm(Kind kind, QWidget* parent) : CZoralDialogEx(parent)
{
    BuildForm(kind);
}

// Lays out both kinds of dialog. Controls that belong to one kind keep their null pointer in the
// other, and the later methods test those pointers instead of the kind, so a control moved between
// the branches changes filling, checking and collecting too.
void SectionDecayForm::BuildForm(Kind kind)
{
    const bool creation = kind == Kind::Creation;
    m_form = SectionFormControls::TwoColumnGrid();
    const SectionFormControls make(this);
    // Typed text in an editable list (a unit) is taken as it is, never added
    // to the entries.
    auto list = [&make](int id, const QString& tip, bool editable = false) {
        QComboBox* b = make.List(id, tip, editable);
        if (editable)
            b->setInsertPolicy(QComboBox::NoInsert);
        return b;
    };

    // Each Put names the left half (0) or the right half (1) of a row. The counter goes up with
    // the last control of a row, so a control added on the right must take over the row++ from its
    // left neighbour.
    int row = 0;
    m_mapName = make.Edit(kMapName, Tr("Name of the chart's view and layer", "曲线图视图及图层的名称"));
    if (creation) {
        m_groupName = make.Edit(kGroupName,
                                Tr("Name of the group view that holds the chart", "容纳曲线图的组视图名称"));
        make.Put(m_form, row, 0, Tr("Group Name", "组名"), m_groupName);
        make.Put(m_form, row++, 1, Tr("Map Name", "图名"), m_mapName);
    } else {
        m_database = list(kDatabase, Tr("The database the curves are drawn from", "绘制曲线的数据库"));
        make.Put(m_form, row, 0, Tr("Map Name", "图名"), m_mapName);
        make.Put(m_form, row++, 1, Tr("Database", "数据库"), m_database);
    }
    m_lineList = list(kLineList, Tr("The line whose soundings are drawn", "要绘制其测点的测线"));
    m_pointList = list(kPointList, Tr("One sounding, or \"List Selection\" to choose several",
                                      "单个测点，或选“列表选择”选择多个测点"));
    make.Put(m_form, row, 0, Tr("Line", "测线"), m_lineList);
    make.Put(m_form, row++, 1, Tr("Point", "测点"), m_pointList);
    m_pointId = list(kPointId, Tr("Channel whose values name the curves (ID: the point number)",
                                  "以其值命名曲线的列（ID：测点序号）"));
    make.Put(m_form, row++, 0, Tr("Points Number", "测点编号"), m_pointId);
    const QString elementsTip = Tr("Choose the elements of the array", "选择数组元素");
    m_xList = list(kXList, Tr("Array of the gate times", "时间道数组"));
    m_xElements = make.Button(kXElements, Tr("Array Unit", "数组元素"), elementsTip);
    m_xUnit = list(kXUnit, Tr("Unit of the gate times; type another if needed", "时间单位；可输入其他单位"), true);
    make.Put(m_form, row, 0, Tr("Horizontal Axis", "横轴"), m_xList, m_xElements);
    make.Put(m_form, row++, 1, Tr("Horizontal Axis Unit", "横轴单位"), m_xUnit);
    m_decayList = list(kDecayList, Tr("Array of the decay values", "衰减值数组"));
    m_decayElements = make.Button(kDecayElements, Tr("Array Unit", "数组元素"), elementsTip);
    m_decayUnit = list(kDecayUnit, Tr("Unit of the decay values; type another if needed", "衰减值单位；可输入其他单位"),
                       true);
    make.Put(m_form, row, 0, Tr("Decay Column", "衰减列"), m_decayList, m_decayElements);
    make.Put(m_form, row++, 1, Tr("Decay Column Unit", "衰减列单位"), m_decayUnit);
    m_lineType = list(kLineType, Tr("Line style of every curve", "每条曲线的线型"));
    m_lineWidth = make.Edit(kLineWidth, Tr("Line width of the curves", "曲线线宽"));
    make.Put(m_form, row, 0, Tr("Line Type", "线型"), m_lineType);
    make.Put(m_form, row++, 1, Tr("Line Thickness", "线宽"), m_lineWidth);
    m_template = make.Edit(kTemplate, Tr("Colour template (.tbl) the curves take their colours from",
                                    "曲线取色的颜色模板（.tbl）"));
    auto* browse = make.Button(kTemplateBrowse, Tr("Browse", "浏览"), Tr("Choose the colour template", "选择颜色模板"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_smooth = list(kSmooth, Tr("Smooth the curves or draw them as measured", "光滑曲线或按实测绘制"));
    make.Put(m_form, row, 0, Tr("Line Color", "线颜色"), m_template, browse);
    make.Put(m_form, row++, 1, creation ? Tr("Smooth Line", "光滑曲线") : Tr("Line Smooth", "曲线光滑"), m_smooth);
    m_drawSymbol = list(kDrawSymbol, Tr("A symbol at every gate", "每个时间道画符号"));
    m_symbolStyle = list(kSymbolStyle, Tr("Shape of the symbols", "符号形状"));
    make.Put(m_form, row, 0, Tr("Draw Point Symbols", "绘制点符号"), m_drawSymbol);
    make.Put(m_form, row++, 1, Tr("Symbol Style", "符号样式"), m_symbolStyle);
    m_symbolColor = make.ColorButton(kSymbolColor, Tr("Fill colour of the symbols", "符号的填充颜色"));
    m_symbolSize = make.Edit(kSymbolSize, Tr("Size of the symbols", "符号大小"));
    make.Put(m_form, row, 0, Tr("Symbol Color", "符号颜色"), m_symbolColor);
    make.Put(m_form, row++, 1, Tr("Symbol Size", "符号大小"), m_symbolSize);
    // The inverted axis sits alone in its row, so the counter advances here although only the left
    // half is used.
    if (!creation) {
        m_yInvert = list(kYInvert, Tr("Values grow downwards", "数值向下增大"));
        make.Put(m_form, row++, 0, Tr("Vertical Axis Inverted", "纵轴反向"), m_yInvert);
    }
    m_xLog = make.Check(kXLog, Tr("Log of Horizontal Axis", "横轴取对数"),
                        Tr("Logarithmic gate-time axis", "时间轴取对数"));
    m_xLogBase = make.Edit(kXLogBase, Tr("Base of the logarithm", "对数的底"));
    m_yLog = make.Check(kYLog, Tr("Log of Vertical Axis", "纵轴取对数"), Tr("Logarithmic decay axis", "衰减轴取对数"));
    m_yLogBase = make.Edit(kYLogBase, Tr("Base of the logarithm", "对数的底"));
    // PutLogRow is passed 0 and 4 for the two sides, where Put is passed 0 and 1. Both calls share
    // one row, and the second one advances the counter.
    PutLogRow(m_form, this, row, 0, m_xLog, m_xLogBase);
    PutLogRow(m_form, this, row++, 4, m_yLog, m_yLogBase);
    if (creation) {
        m_meshMode = list(kMeshMode, Tr("Decade mesh behind the curves", "曲线后面的十倍程网格"));
        m_meshColor = make.ColorButton(kMeshColor, Tr("Colour of the reference mesh", "参考网格的颜色"));
        make.Put(m_form, row, 0, Tr("Reference Mesh Module", "参考网格模式"), m_meshMode);
        make.Put(m_form, row++, 1, Tr("Reference Mesh Module Color", "参考网格颜色"), m_meshColor);
        m_xMeshLength = make.Edit(kXMeshLength, Tr("Page length of one horizontal decade", "横向一个十倍程的图面长度"));
        m_yMeshLength = make.Edit(kYMeshLength, Tr("Page length of one vertical decade", "纵向一个十倍程的图面长度"));
        make.Put(m_form, row, 0, Tr("Horizontal Mesh Length(cm)", "横向网格长度(cm)"), m_xMeshLength);
        make.Put(m_form, row++, 1, Tr("Vertical Mesh Length(cm)", "纵向网格长度(cm)"), m_yMeshLength);
    }

    // QComboBox::activated comes from a choice by the user, not from setCurrentIndex or from
    // refilling a list. Code that sets a list itself must therefore call the matching handler, as
    // OnSelchangeLine does with OnSelchangePoint.
    connect(m_lineList, &QComboBox::activated, this, [this] { OnSelchangeLine(); });
    connect(m_pointList, &QComboBox::activated, this, [this] { OnSelchangePoint(); });
    connect(m_xList, &QComboBox::activated, this, [this] { OnSelchangeHorizontalAxis(); });
    connect(m_decayList, &QComboBox::activated, this, [this] { OnSelchangeDecayColumn(); });
    connect(m_xElements, &QPushButton::clicked, this, [this] { OnHorizontalArrayUnit(); });
    connect(m_decayElements, &QPushButton::clicked, this, [this] { OnDecayArrayUnit(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
    connect(m_symbolColor, &QPushButton::clicked, this, [this] { OnSymbolColor(); });
    // The clicked signal is not sent by setChecked, so ticking a box from code does not enable or
    // disable its fields. The handler has to be called after such a change.
    connect(m_xLog, &QCheckBox::clicked, this, [this] { OnCheckXLog(); });
    connect(m_yLog, &QCheckBox::clicked, this, [this] { OnCheckYLog(); });
}

// Needs the controls from BuildForm. The constructor does not call it, and calling it again would
// overwrite what the user has entered with the starting values.
void SectionDecayForm::FillFixedLists()
{
    // The first entry shows a full word in place of the bare "s", but the positions still follow
    // HorizontalUnits. The list starts at entry 1, milliseconds.
    FillChoices(m_xUnit, {Tr("Second(s)", "秒(s)"), HorizontalUnits()[1], HorizontalUnits()[2]}, 1);
    FillChoices(m_decayUnit, DecayUnits(), 0);
    FillCurveLineStyles(m_lineType);
    m_lineWidth->setText(QStringLiteral("0.15"));
    // The path is kept in two parts: the field shows only the file name, and the folder stays in
    // m_strTemplateFolder until CollectForm joins them again.
    SplitTemplatePath(CMainFrame::GetDefaultColorTable(), m_strTemplateFolder, m_strTemplateName);
    m_template->setText(m_strTemplateName);
    FillChoices(m_smooth, {Tr("Smooth", "光滑"), Tr("Unsmoothing", "不光滑")}, 0);
    FillChoices(m_drawSymbol, {Tr("Draw", "绘制"), Tr("No Draw", "不绘制")}, 0);
    // The false passed here must be the same as in CollectForm's call of CurvePointSymbolCode,
    // since the position in this list is what that call turns into a symbol code.
    FillCurvePointSymbols(m_symbolStyle, false);
    // The member holds the colour and the button only displays it. CollectForm reads the member,
    // so the two must be set together.
    m_clrSymbol = 255;
    m_symbolColor->SetColor(m_clrSymbol);
    m_symbolSize->setText(QStringLiteral("2"));
    m_xLog->setChecked(true);
    m_yLog->setChecked(true);
    m_xLogBase->setText(QStringLiteral("10"));
    m_yLogBase->setText(QStringLiteral("10"));
    // Null in the creation dialog, which has no such list; CollectForm then reports 0, not
    // inverted.
    if (m_yInvert) {
        FillChoices(m_yInvert, {Tr("No Invert", "不反向"), Tr("Invert", "反向")}, 0);
    }
    // The mesh list and the two length fields are created together, so this one test covers all
    // three.
    if (m_meshMode) {
        FillChoices(m_meshMode, {Tr("No Display", "不显示"), Tr("Logarithmic Display", "对数显示")}, 1);
        m_xMeshLength->setText(QStringLiteral("6.25"));
        m_yMeshLength->setText(QStringLiteral("6.25"));
    }
}

void SectionDecayForm::FillLineList(bool selectCurrent) { FillDatabaseLines(m_pDataBase, m_lineList, selectCurrent); }

// Works on the database's current line, not on the entry chosen in m_lineList, so the current line
// has to be set before this is called. Without a database or a current line, just "ID" remains and
// both array lists are empty.
void SectionDecayForm::FillChannelLists()
{
    m_pointId->clear();
    m_xList->clear();
    m_decayList->clear();
    ZrLine* line = m_pDataBase ? m_pDataBase->GetCurLine() : nullptr;
    m_pointId->addItem(QStringLiteral("ID"));
    m_pointId->setCurrentIndex(0);
    if (!line)
        return;
    // Entry c + 1 stands for channel c because "ID" takes position 0. A null channel still adds an
    // empty entry: skipping it would shift the later channels by one, and CollectForm would give
    // the wrong label channel.
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* channel = line->GetChannel(c);
        m_pointId->addItem(channel ? channel->GetChannelName() : QString());
    }
    FillArrayLabelLists(LineArrayLabels(*line), {m_xList, m_decayList});
}

int SectionDecayForm::ChosenLine() const { return ChosenLineIndex(m_lineList); }

// Sounding i sits at entry i + 1 behind "List Selection". A line with 3 soundings gives 4 entries
// and starts at entry 1, "Fiducial 0".
void SectionDecayForm::OnSelchangeLine()
{
    const int line = ChosenLine();
    if (line < 0 || !m_pDataBase)
        return;
    ZrLine* chosen = m_pDataBase->GetLine(line);
    // A line that cannot be fetched counts as having no soundings. The point list then holds just
    // "List Selection" with nothing chosen.
    const int count = chosen ? chosen->GetPointCount() : 0;
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(count > 0 ? count : 0) + 1);
    entries << Tr("List Selection", "列表选择");
    const QString fiducial = Tr("Fiducial %1", "测点 %1");
    for (int i = 0; i < count; ++i)
        entries << fiducial.arg(i);
    m_pointList->clear();
    m_pointList->addItems(entries);
    // With no soundings the index is -1, so OnSelchangePoint returns early and the old map name
    // stays. CheckForm then refuses the form because the point list shows no text.
    m_pointList->setCurrentIndex(count > 0 ? 1 : -1);
    OnSelchangePoint();
}

void SectionDecayForm::OnSelchangePoint()
{
    const int entry = m_pointList->currentIndex();
    if (entry < 0)
        return;
    const QString line = m_lineList->currentText();
    // Entry 0 is "List Selection" and names the line only. Other entries use their own position,
    // so "Fiducial 0" of line L10 gives "Decay Curve_L10|1".
    if (entry == 0)
        m_mapName->setText(QStringLiteral("Decay Curve_%1").arg(line));
    else
        m_mapName->setText(QStringLiteral("Decay Curve_%1|%2").arg(line).arg(entry));
}

// Shared by both axes: the caller passes the list, its element button and the channel vector that
// belong together. With no database or no chosen entry the vector keeps its earlier content and is
// not emptied.
void SectionDecayForm::ArrayChannels(QComboBox* list, QPushButton* unit, std::vector<int>& channels)
{
    if (!m_pDataBase || list->currentIndex() < 0)
        return;
    ArrayEntryChannels(m_pDataBase, list, unit, channels);
}

void SectionDecayForm::OnSelchangeHorizontalAxis() { ArrayChannels(m_xList, m_xElements, m_arrXColumn); }

void SectionDecayForm::OnSelchangeDecayColumn() { ArrayChannels(m_decayList, m_decayElements, m_arrDecayColumn); }

// Runs a check on this one list before the picker opens, so a missing array is reported without
// complaints about the other fields. The picker is given the current channels to work on.
void SectionDecayForm::ArrayElements(int listId, QComboBox* list, std::vector<int>& channels)
{
    if (!m_pDataBase)
        return;
    // The check set is shared with CheckForm, so whatever an earlier call registered must be
    // cleared first.
    ClearCheckSet();
    AddCheckComboBox(listId, kTextNotEmpty, true);
    if (!CheckControlSet())
        return;
    ChooseArrayElements(m_pDataBase, list, channels, this);
}

void SectionDecayForm::OnHorizontalArrayUnit() { ArrayElements(kXList, m_xList, m_arrXColumn); }

void SectionDecayForm::OnDecayArrayUnit() { ArrayElements(kDecayList, m_decayList, m_arrDecayColumn); }

void SectionDecayForm::OnBrowseTemplate()
{
    // The field may have been edited by hand, so its text is copied back before browsing;
    // otherwise the dialog would start from an outdated name.
    m_strTemplateName = m_template->text();
    if (BrowseColorTemplate(m_strTemplateFolder, m_strTemplateName, this))
        m_template->setText(m_strTemplateName);
}

void SectionDecayForm::OnSymbolColor()
{
    // The picker writes to a copy, so cancelling leaves both the stored colour and the button as
    // they were.
    std::uint32_t picked = m_clrSymbol;
    if (!PickColorWithClear(m_clrSymbol, picked, this))
        return;
    m_clrSymbol = picked;
    m_symbolColor->SetColor(m_clrSymbol);
}

// The mesh length is null in the property dialog, so the list passed to EnableWithBox may hold a
// null pointer. The same goes for the vertical axis.
void SectionDecayForm::OnCheckXLog() { EnableWithBox(m_xLog, {m_xLogBase, m_xMeshLength}); }

void SectionDecayForm::OnCheckYLog() { EnableWithBox(m_yLog, {m_yLogBase, m_yMeshLength}); }

// CollectForm converts the numbers without testing them, so this has to succeed first. Controls
// that only one dialog has are registered only if they exist.
bool SectionDecayForm::CheckForm()
{
    ClearCheckSet();
    if (m_groupName)
        AddCheckEditBox(kGroupName, kTextNotEmpty, true);
    AddCheckEditBox(kMapName, kTextNotEmpty, true);
    for (int id : {kLineList, kPointList, kPointId, kXList, kXUnit, kDecayList, kDecayUnit, kLineType})
        AddCheckComboBox(id, kTextNotEmpty, true);
    AddCheckEditBox(kLineWidth, kPositiveReal, true);
    AddCheckEditBox(kTemplate, kTextNotEmpty, true);
    for (int id : {kSmooth, kDrawSymbol, kSymbolStyle})
        AddCheckComboBox(id, kTextNotEmpty, true);
    AddCheckEditBox(kSymbolSize, kPositiveReal, true);
    if (m_yInvert)
        AddCheckComboBox(kYInvert, kTextNotEmpty, true);
    // A base is checked only while its box is ticked. A disabled field may hold anything, because
    // CollectForm then stores 10 instead of reading it.
    if (m_xLog->isChecked())
        AddCheckEditBox(kXLogBase, kPositiveReal, true);
    if (m_yLog->isChecked())
        AddCheckEditBox(kYLogBase, kPositiveReal, true);
    // Both lengths must be positive whatever the mesh mode or the logarithm boxes say, as
    // CollectForm reads them in every case.
    if (m_meshMode) {
        AddCheckComboBox(kMeshMode, kTextNotEmpty, true);
        AddCheckEditBox(kXMeshLength, kPositiveReal, true);
        AddCheckEditBox(kYMeshLength, kPositiveReal, true);
    }
    return CheckControlSet() != 0;
}

// Fills the settings step by step and stops at the first problem, so after false the output is
// only partly written and must not be used. The frame and the mesh colour are not set here and
// keep the values the caller passed in.
bool SectionDecayForm::CollectForm(SectionDecaySettings& out)
{
    out.mapName = m_mapName->text();
    out.line = ChosenLine();
    out.lineName = m_lineList->currentText();
    // Takes off the "ID" entry: "ID" gives -1, and the third channel, at entry 3, gives 2.
    out.labelChannel = m_pointId->currentIndex() - 1;
    out.dbPath = m_pDataBase ? m_pDataBase->GetDbPath() : QString();

    const int point = m_pointList->currentIndex();
    // A single sounding replaces the stored selection: entry 5 becomes the one point 4. That point
    // is also what the picker starts with if "List Selection" is used next.
    if (point > 0) {
        m_arrPoint.assign(1, point - 1);
    } else {
        CDlgPointSelect picker(m_pDataBase);
        // The picker's inputs must be in place before OnInitDialog is called. The channel is
        // passed as its list position, so unlike labelChannel it is not reduced by one and 0 means
        // "ID".
        picker.m_arrPointIndex = m_arrPoint;
        picker.m_nFiducialChannel = m_pointId->currentIndex();
        picker.m_nLineIndex = out.line;
        picker.OnInitDialog();
        // Cancelling keeps the points chosen earlier, and the build goes on with them. It stops
        // only if there are none at all.
        if (ZrModalDialog::Run(picker) == QDialog::Accepted)
            m_arrPoint = picker.m_arrPointIndex;
        if (m_arrPoint.empty()) {
            TellPlain(Tr("Please select at least one point for drawing!", "请至少选择一个测点进行绘制！"), this);
            return false;
        }
    }
    out.points = m_arrPoint;

    const long long xCount = static_cast<long long>(m_arrXColumn.size());
    const long long decayCount = static_cast<long long>(m_arrDecayColumn.size());
    if (xCount == 0) {
        TellPlain(Tr("Please select at least one column for drawing on the horizontal axis!",
                     "请至少为横轴选择一列进行绘制！"),
                  this);
        return false;
    }
    if (decayCount == 0) {
        TellPlain(Tr("Decay Column, please select at least one column for drawing!", "衰减列：请至少选择一列进行绘制！"),
                  this);
        return false;
    }
    // Both arrays need the same number of elements. With 20 times and 18 decay values this message
    // reports 2 missing; the test further down covers the opposite case.
    if (decayCount < xCount) {
        TellPlain(Tr("The number of Decay Columns is %1 less than columns on the horizontal axis, and it cannot be "
                     "matched!",
                     "衰减列比横轴列少 %1 列，无法匹配！")
                      .arg(xCount - decayCount),
                  this);
        return false;
    }
    if (xCount < decayCount) {
        TellPlain(Tr("The number of horizontal axis columns is %1 less than Decay Columns, and it cannot be matched!",
                     "横轴列比衰减列少 %1 列，无法匹配！")
                      .arg(decayCount - xCount),
                  this);
        return false;
    }
    out.timeChannels = m_arrXColumn;
    out.decayChannels = m_arrDecayColumn;
    out.timeLabel = m_xList->currentText();
    out.decayLabel = m_decayList->currentText();
    out.timeUnit = HorizontalUnitText(m_xUnit);
    out.decayUnit = DecayUnitText(m_decayUnit);
    out.lineType = CurveLineStyleCode(m_lineType->currentIndex());
    out.lineWidth = zr::Atof(m_lineWidth->text());

    m_strTemplateName = m_template->text();
    // The parts are joined with no separator between them, so the folder must already end with
    // one. A file name typed by hand is looked up in the same folder.
    out.templatePath = m_strTemplateFolder + m_strTemplateName;
    if (!QFileInfo(out.templatePath).isFile()) {
        TellPlain(Tr("Color template not found!\n%1", "找不到颜色模板！\n%1").arg(out.templatePath), this);
        return false;
    }

    // List positions are stored as they are, and for these two 0 is the "on" state: 0 means smooth
    // and 1 not smoothed, 0 means symbols are drawn and 1 that they are not.
    out.smoothing = m_smooth->currentIndex();
    out.symbolDrawing = m_drawSymbol->currentIndex();
    out.symbolCode = CurvePointSymbolCode(m_symbolStyle->currentIndex(), false);
    out.symbolColor = m_clrSymbol;
    out.symbolSize = zr::Atof(m_symbolSize->text());
    out.xLog = m_xLog->isChecked() ? 1 : 0;
    out.yLog = m_yLog->isChecked() ? 1 : 0;
    out.xLogBase = out.xLog ? zr::Atof(m_xLogBase->text()) : 10.0;
    out.yLogBase = out.yLog ? zr::Atof(m_yLogBase->text()) : 10.0;
    out.yInverted = m_yInvert ? m_yInvert->currentIndex() : 0;
    // The property dialog has no mesh controls and leaves these fields untouched. The line width
    // has no control in either dialog and is fixed here.
    if (m_meshMode) {
        out.meshMode = m_meshMode->currentIndex();
        out.meshLineWidth = 0.1;
        out.xMeshLength = zr::Atof(m_xMeshLength->text());
        out.yMeshLength = zr::Atof(m_yMeshLength->text());
    }
    return true;
}

} // namespace zr::section
