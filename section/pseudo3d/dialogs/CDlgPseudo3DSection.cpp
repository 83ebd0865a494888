// The section parameter dialogs of the pseudo-3-D map.
#include "section/pseudo3d/dialogs/CDlgPseudo3DSection.h"

#include "database/pickers/CDlgDrawArraySelect.h"
#include "database/pickers/CDlgLineSelection.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/CurveStyleNames.h"
#include "section/pseudo3d/dialogs/Pseudo3DSpacing.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zr::pseudo3d {

using zr::section::Tr;

namespace {

// Passed as the Y value to YColumnSource by the resistivity-depth and curve dialogs through
// ChannelYValue; the grid dialog passes 0.0 instead.
constexpr double kP3dChannelY = 4294967295.0;

// Turns a stored colour limit into the text of its edit box. FillDepthFields does the reverse: an
// empty box becomes kPseudo3DRangeMax or kPseudo3DRangeMin again, so "no limit" survives an edit
// of the section.
QString RangeText(double v)
{
    // Exact comparison works here because the two limits are stored as the constants themselves,
    // never as the result of a calculation.
    if (v == kPseudo3DRangeMax || v == kPseudo3DRangeMin)
        return QString();
    // A limit of 12.5 is shown as 12.50.
    return QString::asprintf("%0.2lf", v);
}

// Puts one labelled field in the grid: the label at `col`, the field right of it. With no `extra`
// the field spans two columns; otherwise `extra` takes the second. With col 4 the label sits in
// column 4 and the field covers 5 and 6.
void P3dPut(QWidget* owner, QGridLayout* grid, int row, int col, const QString& label, QWidget* field,
            QWidget* extra = nullptr)
{
    auto* l = new QLabel(label, owner);
    // With a buddy set, a mnemonic in the label text would move the focus to the field.
    l->setBuddy(field);
    grid->addWidget(l, row, col);
    grid->addWidget(field, row, col + 1, 1, extra ? 1 : 2);
    if (extra)
        grid->addWidget(extra, row, col + 2);
}

// The index of a channel named `text` in the line, its array elements when
// it is an array label (item data 1).
void ChannelsOfEntry(ZrLine* line, const QString& text, bool array, std::vector<int>& out)
{
    // Cleared before anything else, so a null line or a name that is not found gives an empty list
    // and not the channels of the entry chosen before.
    out.clear();
    if (!line)
        return;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* ch = line->GetChannel(c);
        if (!ch)
            continue;
        // An array label is shared by all its elements, so the scan runs on to the end: if
        // channels 4, 5 and 6 carry the label, `out` becomes {4, 5, 6}, in channel order. A plain
        // name stops at the first match and gives one index at most.
        if (array) {
            if (ch->GetChannelArrayLabel().compare(text, Qt::CaseInsensitive) == 0)
                out.push_back(c);
        } else if (ch->GetChannelName().compare(text, Qt::CaseInsensitive) == 0) {
            out.push_back(c);
            return;
        }
    }
}

// MatchFixedString compares the whole text and ignores case. When nothing matches, the box keeps
// its present selection and -1 is returned.
int SelectByText(QComboBox* box, const QString& text)
{
    const int at = box->findText(text, Qt::MatchFixedString);
    if (at >= 0)
        box->setCurrentIndex(at);
    return at;
}

// The line whose channels the lists show: the database's current line, else
// its first.
ZrLine* P3dChannelLine(ZrDataBase* db)
{
    // The result can be null, either without a database or with one that has no lines, so the
    // callers test it before they read channels.
    if (!db)
        return nullptr;
    if (ZrLine* line = db->GetCurLine())
        return line;
    return db->GetLineCount() > 0 ? db->GetLine(0) : nullptr;
}

} // namespace

// ---- shared ----------------------------------------------------------------

Pseudo3DSectionDialog::Pseudo3DSectionDialog(int kind, QWidget* parent) : CZoralDialogEx(parent), m_kind(kind)
{
    const zr::section::SectionFormControls make(this, 16);
    // The form is only created here. Derived constructors add their own rows to it, and
    // FinishLayout later places it in the dialog.
    m_form = zr::section::SectionFormControls::TwoColumnGrid();
    m_database = make.List(kDatabase, Tr("The open database the section is read from", "读取剖面的已打开数据库"));
    m_line = make.List(kLine, Tr("The line, or List Selection for several", "测线，或“列表选择”选多条"));
    m_x = make.List(kX, Tr("Column of the plan X", "平面 X 列"));
    m_y = make.List(kY, Tr("Column of the plan Y, or a fixed Y typed in", "平面 Y 列，或输入固定的 Y 值"), true);
    m_trend = make.List(kTrend, Tr("Points where measured, or moved onto the straight baseline",
                                   "测点按实测位置，或投影到直基线上"));
    make.Put(m_form, 0, 0, Tr("Database", "数据库"), m_database);
    make.Put(m_form, 0, 1, Tr("Line", "测线"), m_line);
    // The grid kind differs from the others here only in its labels; the controls and their ids
    // are the same for each kind.
    const bool grid = kind == kPseudo3DGriding;
    make.Put(m_form, 1, 0, grid ? Tr("Plane X Channel", "平面 X 通道") : Tr("Plane X Column", "平面 X 列"), m_x);
    make.Put(m_form, 1, 1, grid ? Tr("Plane Y Channel", "平面 Y 通道") : Tr("Plane Y Column", "平面 Y 列"), m_y);
    make.Put(m_form, 2, 0, Tr("Line Trend", "测线走向"), m_trend);
    // `activated` is emitted for a choice by the user, not for setCurrentIndex, which is why
    // OnInitDialog calls OnDatabaseChange itself.
    connect(m_database, &QComboBox::activated, this, [this] { OnDatabaseChange(); });
}

// To be called once, as the last step of a concrete dialog's constructor, when its rows are in
// m_form. The depth dialog's constructor leaves the call to the classes derived from it, since the
// grid dialog still has rows to add.
void Pseudo3DSectionDialog::FinishLayout()
{
    // The button runs OnOK, which calls accept() itself after the checks, so a failed check leaves
    // the dialog open with the inputs as typed.
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Keep these parameters for the section", "为剖面保留这些参数"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(m_form);
    outer->addStretch();
    outer->addWidget(buttons);
}

// Fills the dialog in a fixed order: choices that need no database, the database list, the lists
// that depend on the database, and last the values of the edited section. OnDatabaseChange clears
// the line, X and Y lists, so edited values set before it would be lost.
void Pseudo3DSectionDialog::OnInitDialog()
{
    zr::section::FillChoices(m_trend, {Tr("Flight Line", "实测测线"), Tr("Baseline", "基线")}, 1);
    // Runs before any database is known, so an override may set defaults but cannot rely on m_db
    // or on the channel lists.
    InitKind();
    m_database->clear();
    const QString* path = m_edited ? &m_edited->DBPath : nullptr;
    const int chosen = zr::section::AddOpenDatabases(m_database, m_databases, path);
    // A negative `chosen` falls back to the first database in the list; with no database open the
    // index is -1 and nothing is selected.
    m_database->setCurrentIndex(chosen >= 0 ? chosen : (m_database->count() > 0 ? 0 : -1));
    OnDatabaseChange();
    // A new section keeps the defaults set so far; without a database there are no entries for the
    // edited values to select.
    if (!m_edited || !m_db)
        return;
    const Pseudo3DBase& s = *m_edited;
    // Several lines cannot be shown as one entry, so entry 0, "List Selection", is selected. The
    // lines themselves stay in m_edited and are handed to the picker in OnOK.
    if (s.Lines.size() > 1) {
        m_line->setCurrentIndex(0);
    } else if (s.Lines.size() == 1) {
        // The search goes by item data, the line's index in the database, because the list is
        // sorted and its positions do not follow those indices. A line that is not found leaves
        // the default from OnDatabaseChange.
        const int at = m_line->findData(s.Lines.front());
        if (at >= 0)
            m_line->setCurrentIndex(at);
    }
    // XEntryOf turns a channel index into a list position, as the X list may begin with an entry
    // that is no channel. XChannelOf does the opposite in OnOK.
    zr::section::ChooseEntry(m_x, XEntryOf(s.XIndex));
    // YIndex -1 marks a fixed Y: its number is written into the editable box in place of a column
    // name.
    if (s.YIndex == -1)
        m_y->setEditText(zr::section::PlainNumberText(s.YVal));
    else
        zr::section::ChooseEntry(m_y, s.YIndex);
    // Stored 1 is "Flight Line" at position 0; every other value shows "Baseline" at position 1.
    // OnOK writes the same mapping back.
    m_trend->setCurrentIndex(s.LineType == 1 ? 0 : 1);
    ShowEditedKind(s);
}

// Rebuilds every list that depends on the database, then lets the dialog kind fill its own through
// FillKindLists.
void Pseudo3DSectionDialog::OnDatabaseChange()
{
    ZrDataBase* chosen = zr::section::ChosenOpenDatabase(m_database, m_databases);
    // Choosing the same database again must not wipe the selections made below it. The count test
    // still lets the first fill through, when the line list is empty.
    if (chosen == m_db && m_line->count() > 0)
        return;
    m_db = chosen;
    m_line->clear();
    m_x->clear();
    m_y->clear();
    if (!m_db)
        return;
    // Position 0 is reserved for this entry: OnInitDialog, WorkingLine and OnOK all recognise it
    // by position. Its data of -1 is no line index.
    m_line->addItem(Tr("List Selection", "列表选择"), -1);
    zr::section::FillSortedLines(*m_db, m_line, false);
    // The first real line is preselected if there is one, otherwise "List Selection" remains.
    m_line->setCurrentIndex(m_line->count() > 1 ? 1 : 0);
    ZrLine* line = P3dChannelLine(m_db);
    if (!line)
        return;
    // True for the kinds whose X list is shifted by one. "Reference Point" then takes position 0
    // and channel 0 moves to position 1.
    if (XEntryOf(0) == 1)
        m_x->addItem(Tr("Reference Point", "参考点"));
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* ch = line->GetChannel(c);
        // A null channel still gets an entry, with an empty name. Skipping it would move all later
        // entries and break the link between list position and channel index.
        const QString name = ch ? ch->GetChannelName() : QString();
        m_x->addItem(name);
        m_y->addItem(name);
    }
    // Qt selects the first item added to an empty combo box, so the selection is removed here.
    // Otherwise the first channel would seem chosen for X and Y in a database that names neither.
    m_x->setCurrentIndex(-1);
    m_y->setCurrentIndex(-1);
    if (m_db->GetXIndex() != -1)
        zr::section::ChooseEntry(m_x, XEntryOf(m_db->GetXIndex()));
    if (m_db->GetYIndex() != -1)
        zr::section::ChooseEntry(m_y, m_db->GetYIndex());
    // Called after m_db is set, because the overrides take their channels from it.
    FillKindLists();
}

// Gives the index of the line that the Compute buttons of the grid dialog measure. For "List
// Selection" the first listed line stands in for the set; -1 means there is no line to use.
int Pseudo3DSectionDialog::WorkingLine() const
{
    const int entry = m_line->currentIndex();
    if (entry < 0)
        return -1;
    if (entry == 0)
        return m_line->count() > 1 ? m_line->itemData(1).toInt() : -1;
    return m_line->itemData(entry).toInt();
}

// Checks the inputs, lets the dialog kind make its parameter set and then adds the fields shared
// by all kinds. m_result is assigned only just before accept(), so a failed check leaves it
// unchanged.
bool Pseudo3DSectionDialog::OnOK()
{
    // The check set persists between calls, and the grid dialog's Compute buttons put their own
    // checks in it, so it is emptied before the kind registers its own.
    ClearCheckSet();
    RegisterKindChecks();
    if (!CheckControlSet())
        return false;
    // The object has the concrete type of the dialog kind and holds only that kind's fields; the
    // shared ones are filled in below.
    std::unique_ptr<Pseudo3DBase> set = MakeKindSet();
    // Lines: the chosen one, or the picker's choice for "List Selection".
    const int entry = m_line->currentIndex();
    // Position 0 and no selection both lead to the picker; a higher position is one line, given by
    // its item data.
    if (entry > 0) {
        set->Lines = {m_line->itemData(entry).toInt()};
    } else {
        // The picker starts from the lines of the edited section. They must be in place before
        // InitLists fills its lists.
        CDlgLineSelection picker(m_db, this);
        if (m_edited)
            picker.Lines() = m_edited->Lines;
        picker.InitLists();
        if (ZrModalDialog::Run(picker) == QDialog::Accepted)
            set->Lines = picker.Lines();
    }
    // The box holds a column name or a typed number, so its text and not its position is passed
    // on, and both Y fields are filled from it.
    zr::section::YColumnSource(m_db, m_y->currentText(), ChannelYValue(), set->YIndex, set->YVal);
    set->LineType = m_trend->currentIndex() == 0 ? 1 : 0;
    set->XIndex = XChannelOf(m_x->currentIndex());
    // The set carries parameters only at this point; no section data has been read for it.
    set->Built = 0;
    // The path is kept beside the pointer because OnInitDialog uses it to find the database in the
    // list when the section is edited again.
    set->Database = m_db;
    set->DBPath = m_db ? m_db->GetDbPath() : QString();
    m_result = std::move(set);
    accept();
    return true;
}

// ---- inverse-distance options ----------------------------------------------

CDlgGridIDWParam::CDlgGridIDWParam(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Inverse Distance Interpolation Advanced Options", "反距离插值高级选项"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::.htm"));
    const zr::section::SectionFormControls make(this);
    m_xRadius = make.Edit(kXRadius, Tr("Search radius along the line, in grid cells", "沿测线的搜索半径（网格数）"));
    m_yRadius = make.Edit(kYRadius, Tr("Vertical search radius, in grid cells", "纵向搜索半径（网格数）"));
    m_points = make.Edit(kPoints, Tr("Most data points used for one node", "每个节点最多使用的数据点数"));
    m_power = make.Edit(kPower, Tr("Power of the inverse distance weights", "反距离权的幂次"));
    auto* grid = new QGridLayout;
    P3dPut(this, grid, 0, 0, Tr("Horizontal Search Radius", "水平搜索半径"), m_xRadius);
    P3dPut(this, grid, 1, 0, Tr("Vertical Search Radius", "垂直搜索半径"), m_yRadius);
    P3dPut(this, grid, 2, 0, Tr("Number of Search Points", "搜索点数"), m_points);
    P3dPut(this, grid, 3, 0, Tr("Weights", "权重"), m_power);
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Keep these options", "保留这些选项"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(buttons);
}

// Copies the public values into the edit boxes, so the caller has to set XRadius, YRadius, Points
// and Power before this call.
void CDlgGridIDWParam::OnInitDialog()
{
    m_xRadius->setText(zr::section::PlainNumberText(XRadius));
    m_yRadius->setText(zr::section::PlainNumberText(YRadius));
    m_points->setText(QString::number(Points));
    m_power->setText(zr::section::PlainNumberText(Power));
    setWindowTitle(Tr("Advanced Options", "高级选项"));
}

// The four values are read back only when all the checks have passed. After a failed check or a
// cancel they are still those the caller set.
bool CDlgGridIDWParam::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(kXRadius, kReal, true);
    AddCheckEditBox(kYRadius, kReal, true);
    AddCheckEditBox(kPoints, kInteger, true);
    AddCheckEditBox(kPower, kReal, true);
    if (!CheckControlSet())
        return false;
    XRadius = zr::Atof(m_xRadius->text());
    YRadius = zr::Atof(m_yRadius->text());
    Points = zr::Atoi(m_points->text());
    Power = zr::Atof(m_power->text());
    accept();
    return true;
}

// ---- resistivity-depth and grid --------------------------------------------

Pseudo3DDepthDialog::Pseudo3DDepthDialog(int kind, QWidget* parent) : Pseudo3DSectionDialog(kind, parent)
{
    const zr::section::SectionFormControls make(this, 16);
    const bool grid = kind == kPseudo3DGriding;
    m_vertical = make.List(kVertical, Tr("Array or column of the depth levels", "深度值的数组或列"));
    m_verticalUnit = make.Button(kVerticalUnit, Tr("Array Unit", "数组元素"),
                                 Tr("Choose the elements of the array", "选择数组元素"));
    m_property = make.List(kProperty, Tr("Array or column of the values that colour the section",
                                         "给剖面着色的数值的数组或列"));
    m_propertyUnit = make.Button(kPropertyUnit, Tr("Array Unit", "数组元素"),
                                 Tr("Choose the elements of the array", "选择数组元素"));
    m_topography = make.List(kTopography, Tr("Elevation added to every depth level", "加到每个深度上的高程"));
    m_rangeMin = make.Edit(kRangeMin, Tr("Lowest value coloured (empty: no limit)", "着色的最小值（空：不限）"));
    m_rangeMax = make.Edit(kRangeMax, Tr("Highest value coloured (empty: no limit)", "着色的最大值（空：不限）"));
    // The base class has used rows 0 and 1 and the left half of row 2. This class fills the rest
    // of row 2 and rows 3 and 4, and the grid dialog goes on from row 5.
    QGridLayout* f = Form();
    make.Put(f, 2, 1, Tr("Topographic Column", "地形列"), m_topography);
    make.Put(f, 3, 0, Tr("Vertical Axis Column", "纵轴列"), m_vertical, m_verticalUnit);
    make.Put(f, 3, 1, grid ? Tr("Color Property Channel", "颜色属性通道") : Tr("Property Column", "属性列"),
             m_property, m_propertyUnit);
    auto* range = new QHBoxLayout;
    // Both limits share one cell of the form, lowest first, joined by a dash label.
    range->addWidget(m_rangeMin);
    range->addWidget(new QLabel(QStringLiteral("---"), this));
    range->addWidget(m_rangeMax);
    auto* rangeLabel = new QLabel(Tr("Draw Range", "绘制范围"), this);
    rangeLabel->setBuddy(m_rangeMin);
    f->addWidget(rangeLabel, 4, 0);
    f->addLayout(range, 4, 1, 1, 2);
    // These connections answer the user only. Code that changes a selection must call the handler
    // itself, as FillKindLists does.
    connect(m_vertical, &QComboBox::activated, this, [this] { OnVerticalChange(); });
    connect(m_property, &QComboBox::activated, this, [this] { OnPropertyChange(); });
    connect(m_verticalUnit, &QPushButton::clicked, this, [this] { OnVerticalUnit(); });
    connect(m_propertyUnit, &QPushButton::clicked, this, [this] { OnPropertyUnit(); });
}

// m_kind decides because the two dialogs derived from this class pass different values.
double Pseudo3DDepthDialog::ChannelYValue() const { return m_kind == kPseudo3DCdi ? kP3dChannelY : 0.0; }

// Refreshes `out` with the channels behind the chosen entry. It takes all elements of an array
// again, so a narrower choice made with the "Array Unit" button is replaced when the entry is
// picked anew. With no selection `out` is left alone.
void Pseudo3DDepthDialog::EntryChannels(QComboBox* list, QPushButton* unit, std::vector<int>& out)
{
    const int entry = list->currentIndex();
    if (entry < 0)
        return;
    // The grid dialog lists array labels only, so each entry counts as an array. The
    // resistivity-depth dialog mixes both and tells them apart by the item data, 1 for a label and
    // 0 for a single column.
    const bool array = m_kind == kPseudo3DGriding || list->itemData(entry).toInt() == 1;
    // A single column has no elements to choose from. In the grid dialog the button needs no
    // switching.
    if (m_kind == kPseudo3DCdi)
        unit->setEnabled(array);
    ChannelsOfEntry(P3dChannelLine(m_db), list->itemText(entry), array, out);
}

void Pseudo3DDepthDialog::OnVerticalChange() { EntryChannels(m_vertical, m_verticalUnit, DepthList); }
void Pseudo3DDepthDialog::OnPropertyChange() { EntryChannels(m_property, m_propertyUnit, ColorList); }

void Pseudo3DDepthDialog::OnVerticalUnit()
{
    const int entry = m_vertical->currentIndex();
    // Repeats the rule of the button state, so a direct call for a plain column does nothing
    // either.
    if (entry < 0 || (m_kind == kPseudo3DCdi && m_vertical->itemData(entry).toInt() != 1))
        return;
    // The selection works on a copy, and DepthList changes only if Choose returns true.
    std::vector<int> chosen = DepthList;
    if (CDlgDrawArraySelect::Choose(m_db, m_vertical->itemText(entry), chosen, this))
        DepthList = std::move(chosen);
}

void Pseudo3DDepthDialog::OnPropertyUnit()
{
    const int entry = m_property->currentIndex();
    if (entry < 0 || (m_kind == kPseudo3DCdi && m_property->itemData(entry).toInt() != 1))
        return;
    // A copy again, for the same reason as in OnVerticalUnit.
    std::vector<int> chosen = ColorList;
    if (CDlgDrawArraySelect::Choose(m_db, m_property->itemText(entry), chosen, this))
        ColorList = std::move(chosen);
}

// Builds the three lists from the line that P3dChannelLine gives. The vertical and property lists
// receive the same entries in the same order; the topography list has every non-null channel.
void Pseudo3DDepthDialog::FillKindLists()
{
    m_vertical->clear();
    m_property->clear();
    m_topography->clear();
    ZrLine* line = P3dChannelLine(m_db);
    // Added even when there is no line. It holds position 0, so a stored offset index is the
    // position less one and -1 stands for no topography.
    m_topography->addItem(QStringLiteral("(Null)"));
    if (!line)
        return;
    QStringList seen;
    int depth = -1, color = -1;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* ch = line->GetChannel(c);
        if (!ch)
            continue;
        m_topography->addItem(ch->GetChannelName());
        const QString label = ch->GetChannelArrayLabel();
        if (!label.isEmpty()) {
            // One entry stands for a whole array, so later elements with the same label are passed
            // over. They have already been added to the topography list above.
            if (seen.contains(label, Qt::CaseInsensitive))
                continue;
            seen << label;
            m_vertical->addItem(label, 1);
            m_property->addItem(label, 1);
            // The first array labelled "depth" is preselected, and below it the one labelled
            // "color", ignoring case. The entry was just added, so its position is count() - 1.
            if (depth < 0 && label.compare(QStringLiteral("depth"), Qt::CaseInsensitive) == 0)
                depth = m_vertical->count() - 1;
            if (color < 0 && label.compare(QStringLiteral("color"), Qt::CaseInsensitive) == 0)
                color = m_property->count() - 1;
        } else if (m_kind == kPseudo3DCdi) {
            // Single columns are offered for resistivity-depth sections only, with data 0 for the
            // test in EntryChannels.
            m_vertical->addItem(ch->GetChannelName(), 0);
            m_property->addItem(ch->GetChannelName(), 0);
        }
    }
    m_topography->setCurrentIndex(0);
    // Stays at -1, which shows no selection, when no label matched; this also undoes Qt's
    // automatic choice of the first item.
    m_vertical->setCurrentIndex(depth);
    m_property->setCurrentIndex(color);
    // Setting the index in code does not emit `activated`, so the element lists are brought up to
    // date by hand.
    OnVerticalChange();
    OnPropertyChange();
}

void Pseudo3DDepthDialog::ShowEditedKind(const Pseudo3DBase& set)
{
    // A generic lambda, because both set types have fields of these names and are filled in the
    // same way.
    auto show = [this](const auto& s) {
        SelectByText(m_vertical, s.Depth);
        SelectByText(m_property, s.Color);
        // Position 0 is "(Null)", so a stored -1 selects it and channel 4 selects position 5.
        zr::section::ChooseEntry(m_topography, s.OffsetIndex + 1);
        m_rangeMin->setText(RangeText(s.ColorMin));
        m_rangeMax->setText(RangeText(s.ColorMax));
        // The stored elements are copied directly and not rebuilt from the entry, which would
        // widen a chosen subset to the whole array. Selecting the entries above does not emit
        // `activated`, so nothing overwrites them.
        DepthList = s.DepthList;
        ColorList = s.ColorList;
    };
    if (const auto* cdi = dynamic_cast<const Pseudo3D_CDI*>(&set))
        show(*cdi);
    else if (const auto* grid = dynamic_cast<const Pseudo3D_Griding*>(&set))
        show(*grid);
}

// Writes the fields common to resistivity-depth and grid sections, the counterpart of
// ShowEditedKind. The set types are unrelated in these fields, hence the template.
template <class Set>
void Pseudo3DDepthDialog::FillDepthFields(Set& s) const
{
    s.Depth = m_vertical->currentText();
    s.Color = m_property->currentText();
    // "(Null)" at position 0 becomes -1.
    s.OffsetIndex = m_topography->currentIndex() - 1;
    s.DepthList = DepthList;
    s.ColorList = ColorList;
    // Trimmed first, so a box holding only blanks counts as empty and means no limit.
    const QString hi = m_rangeMax->text().trimmed(), lo = m_rangeMin->text().trimmed();
    // The two kinds parse the limits differently: DrawRangeLimit here, plain Atof in the other
    // branch. An upper box of "500" and an empty lower one give a grid set ColorMax 500 and
    // ColorMin kPseudo3DRangeMin.
    if (m_kind == kPseudo3DCdi) {
        s.ColorMax = zr::section::DrawRangeLimit(hi, kPseudo3DRangeMax);
        s.ColorMin = zr::section::DrawRangeLimit(lo, kPseudo3DRangeMin);
    } else {
        s.ColorMax = hi.isEmpty() ? kPseudo3DRangeMax : zr::Atof(hi);
        s.ColorMin = lo.isEmpty() ? kPseudo3DRangeMin : zr::Atof(lo);
    }
}

CDlgPseudo3D_CDI::CDlgPseudo3D_CDI(QWidget* parent) : Pseudo3DDepthDialog(kPseudo3DCdi, parent)
{
    setWindowTitle(Tr("Resistivity Depth Map Properties", "电阻率深度图属性"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::SectionMapFolder\\Pseudo3DSectionMapFolder\\Pseudo3D-CDIMapProperty.htm"));
    // This kind adds no rows to the depth form, so the layout can be closed at once.
    FinishLayout();
}

// OnInitDialog calls this for every kind; here the base classes already fill all the lists.
void CDlgPseudo3D_CDI::InitKind() {}

// The Y box is not registered, here or in the other two kinds, since it may hold a typed number as
// well as a column.
void CDlgPseudo3D_CDI::RegisterKindChecks()
{
    for (int id : {kX, kVertical, kProperty, kTopography, kTrend})
        AddCheckComboBox(id, kInteger, true);
}

std::unique_ptr<Pseudo3DBase> CDlgPseudo3D_CDI::MakeKindSet()
{
    auto set = std::make_unique<Pseudo3D_CDI>();
    FillDepthFields(*set);
    return set;
}

// ---- grid ------------------------------------------------------------------

CDlgPseudo3D_Griding::CDlgPseudo3D_Griding(QWidget* parent) : Pseudo3DDepthDialog(kPseudo3DGriding, parent)
{
    setWindowTitle(Tr("Section Grid Properties", "剖面网格属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\Pseudo3DSectionMapFolder\\Pseudo3D-"
                               "SectionGridMapProperty.htm"));
    const zr::section::SectionFormControls make(this, 16);
    m_xCount = make.Edit(kXCount, Tr("Nodes along the line", "沿测线的网格数"));
    m_xSpacing = make.Edit(kXSpacing, Tr("Node spacing along the line (Compute)", "沿测线的网格间距（计算）"));
    // The spacing is output of the Compute button. MakeKindSet stores the node counts and does not
    // read it.
    m_xSpacing->setReadOnly(true);
    auto* xCompute = make.Button(kXCompute, Tr("Compute", "计算"),
                                 Tr("Show the spacing this number of nodes gives", "显示该网格数对应的间距"));
    m_yCount = make.Edit(kYCount, Tr("Nodes in the vertical", "纵向网格数"));
    m_ySpacing = make.Edit(kYSpacing, Tr("Vertical node spacing (Compute)", "纵向网格间距（计算）"));
    m_ySpacing->setReadOnly(true);
    auto* yCompute = make.Button(kYCompute, Tr("Compute", "计算"),
                                 Tr("Show the spacing this number of nodes gives", "显示该网格数对应的间距"));
    m_method = make.List(kMethod, Tr("How the nodes are interpolated", "网格插值方法"));
    auto* advanced = make.Button(kAdvanced, Tr("Advanced Options", "高级选项"),
                                 Tr("Search radii, points and power of the interpolation", "插值的搜索半径、点数和幂次"));
    QGridLayout* f = Form();
    make.Put(f, 5, 0, Tr("Number of Horizontal Grids", "水平网格数"), m_xCount);
    make.Put(f, 5, 1, Tr("Spacing in Horizontal", "水平间距"), m_xSpacing, xCompute);
    make.Put(f, 6, 0, Tr("Number of Vertical Meshs", "垂直网格数"), m_yCount);
    make.Put(f, 6, 1, Tr("Spacing in Vertical", "垂直间距"), m_ySpacing, yCompute);
    make.Put(f, 7, 0, Tr("Interpolation Method", "插值方法"), m_method, advanced);
    connect(xCompute, &QPushButton::clicked, this, [this] { OnComputeHorizontal(); });
    connect(yCompute, &QPushButton::clicked, this, [this] { OnComputeVertical(); });
    connect(advanced, &QPushButton::clicked, this, [this] { OnAdvancedOptions(); });
    // Has to follow the last row added to the form.
    FinishLayout();
}

// Defaults for a new section; when one is edited, ShowEditedKind replaces them afterwards.
void CDlgPseudo3D_Griding::InitKind()
{
    zr::section::FillChoices(m_method, {Tr("Inverse-Distance", "反距离加权")}, 0);
    m_xCount->setText(QStringLiteral("100"));
    m_yCount->setText(QStringLiteral("100"));
}

// The depth fields are restored by the base class, then those of the grid.
void CDlgPseudo3D_Griding::ShowEditedKind(const Pseudo3DBase& set)
{
    Pseudo3DDepthDialog::ShowEditedKind(set);
    const auto* g = dynamic_cast<const Pseudo3D_Griding*>(&set);
    if (!g)
        return;
    zr::section::ChooseEntry(m_method, g->Methods);
    m_xCount->setText(QString::number(g->XCellCount));
    m_yCount->setText(QString::number(g->YCellCount));
    // These four have no control in this form. They wait in the members until MakeKindSet copies
    // them, and OnAdvancedOptions is where the user changes them.
    XRad = g->XRad;
    YRad = g->YRad;
    powValue = g->powValue;
    HeadSize = g->HeadSize;
}

void CDlgPseudo3D_Griding::RegisterKindChecks()
{
    AddCheckComboBox(kLine, kTextNotEmpty, true);
    AddCheckComboBox(kX, kTextNotEmpty, true);
    AddCheckComboBox(kTrend, kInteger, true);
    for (int id : {kVertical, kProperty, kTopography})
        AddCheckComboBox(id, kTextNotEmpty, true);
    // Zero and negative node counts are refused here, so MakeKindSet reads the boxes without a
    // test of its own.
    AddCheckEditBox(kXCount, kPositiveInteger, true);
    AddCheckEditBox(kYCount, kPositiveInteger, true);
    AddCheckComboBox(kMethod, kTextNotEmpty, true);
}

std::unique_ptr<Pseudo3DBase> CDlgPseudo3D_Griding::MakeKindSet()
{
    auto set = std::make_unique<Pseudo3D_Griding>();
    FillDepthFields(*set);
    // The stored method is the position in the list, 0 for "Inverse-Distance", so the order of the
    // choices in InitKind is part of the stored data.
    set->Methods = m_method->currentIndex();
    set->XCellCount = zr::Atoi(m_xCount->text());
    set->YCellCount = zr::Atoi(m_yCount->text());
    set->XRad = XRad;
    set->YRad = YRad;
    set->powValue = powValue;
    set->HeadSize = HeadSize;
    return set;
}

// Shows the node spacing that the entered count gives on the working line. It changes nothing but
// the display box.
void CDlgPseudo3D_Griding::OnComputeHorizontal()
{
    // Only the node count is checked, so the spacing can be computed while other inputs are still
    // empty.
    ClearCheckSet();
    AddCheckEditBox(kXCount, kPositiveInteger, true);
    if (!CheckControlSet())
        return;
    const int lineIndex = WorkingLine();
    ZrLine* line = m_db && lineIndex >= 0 ? m_db->GetLine(lineIndex) : nullptr;
    const int x = m_x->currentIndex();
    // The column lists come from the database's current or first line, while the line measured is
    // the one chosen in the dialog and may have fewer channels.
    if (!line || x < 0 || x >= line->GetChannelCount())
        return;
    const std::vector<double> xs = line->GetChannel(x)->GetChannelValues();
    std::vector<double> ys;
    double fixedY = 0.0;
    const QString yText = m_y->currentText();
    // A channel name goes first. Text that matches no channel is read as a fixed Y, so "1500"
    // gives fixedY 1500 and an empty ys; an empty box leaves fixedY at 0.
    const int y = yText.isEmpty() ? -1 : line->GetChannelIndex(yText);
    if (y >= 0)
        ys = line->GetChannel(y)->GetChannelValues();
    else if (!yText.isEmpty())
        fixedY = zr::Atof(yText);
    // An empty ys means a fixed Y in the call below, so a Y column without values has to stop here
    // and not pass for one.
    if (y >= 0 && ys.empty())
        return;
    // Without a result the box is emptied, so a spacing from earlier inputs does not stay on show.
    const std::optional<QString> text =
        HorizontalSpacingText(xs, ys, fixedY, XYLog == 1, XYBaseLog, zr::Atoi(m_xCount->text()));
    m_xSpacing->setText(text.value_or(QString()));
}

// The vertical counterpart of OnComputeHorizontal, with the depth array and the topography in
// place of X and Y.
void CDlgPseudo3D_Griding::OnComputeVertical()
{
    ClearCheckSet();
    AddCheckEditBox(kYCount, kPositiveInteger, true);
    if (!CheckControlSet())
        return;
    const int lineIndex = WorkingLine();
    ZrLine* line = m_db && lineIndex >= 0 ? m_db->GetLine(lineIndex) : nullptr;
    if (!line || m_vertical->currentIndex() < 0)
        return;
    // Elements are gathered by label from the working line, one value vector each. This takes the
    // whole array, whatever subset DepthList holds.
    const QString label = m_vertical->currentText();
    std::vector<std::vector<double>> depth;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* ch = line->GetChannel(c);
        if (ch && ch->GetChannelArrayLabel().compare(label, Qt::CaseInsensitive) == 0)
            depth.push_back(ch->GetChannelValues());
    }
    std::vector<double> topo;
    // Undoes the shift made by "(Null)": position 0 gives -1, and a null pointer then tells
    // VerticalSpacingText that there is no topography.
    const int t = m_topography->currentIndex() - 1;
    if (t >= 0 && t < line->GetChannelCount())
        topo = line->GetChannel(t)->GetChannelValues();
    const std::optional<QString> text = VerticalSpacingText(depth, t >= 0 ? &topo : nullptr, ZLog == 1, ZBaseLog,
                                                            zr::Atoi(m_yCount->text()));
    m_ySpacing->setText(text.value_or(QString()));
}

// Lends the interpolation values to the options dialog and takes them back only when it is
// accepted. HeadSize is shown there as the number of search points.
void CDlgPseudo3D_Griding::OnAdvancedOptions()
{
    CDlgGridIDWParam options(this);
    options.XRadius = XRad;
    options.YRadius = YRad;
    options.Points = HeadSize;
    options.Power = powValue;
    // The dialog does not fill itself on construction, so this call must come after the four
    // assignments and before Run.
    options.OnInitDialog();
    if (ZrModalDialog::Run(options) != QDialog::Accepted)
        return;
    XRad = options.XRadius;
    YRad = options.YRadius;
    HeadSize = options.Points;
    powValue = options.Power;
}

// ---- curves ----------------------------------------------------------------

CDlgPseudo3D_Line::CDlgPseudo3D_Line(QWidget* parent) : Pseudo3DSectionDialog(kPseudo3DLine, parent)
{
    setWindowTitle(Tr("Section Curve Map Properties", "剖面曲线图属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\Pseudo3DSectionMapFolder\\Pseudo3D-"
                               "ProfileCurveMapProperty.htm"));
    const zr::section::SectionFormControls make(this, 16);
    m_curveRadio = new QRadioButton(Tr("Section Curve", "剖面曲线"), this);
    CZoralDialogEx::SetControlId(m_curveRadio, kCurveRadio);
    m_curveRadio->setToolTip(Tr("Draw one column as a curve", "把一列画成曲线"));
    m_arrayRadio = new QRadioButton(Tr("Section Array", "剖面数组"), this);
    CZoralDialogEx::SetControlId(m_arrayRadio, kArrayRadio);
    m_arrayRadio->setToolTip(Tr("Draw each element of an array as a curve", "把数组的每个元素画成曲线"));
    // Makes the two buttons exclude each other. The group belongs to the dialog and is deleted
    // with it.
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_curveRadio);
    radios->addButton(m_arrayRadio);
    m_single = make.List(kSingle, Tr("The column drawn as a curve", "画成曲线的列"));
    m_lineColor = make.ColorButton(kLineColor, Tr("Colour of the curve", "曲线颜色"));
    m_array = make.List(kArray, Tr("The array (or column) drawn as curves", "画成曲线的数组（或列）"));
    m_arrayUnit = make.Button(kArrayUnit, Tr("Array Unit", "数组元素"),
                              Tr("Choose the elements of the array", "选择数组元素"));
    m_lineType = make.List(kLineType, Tr("Line style of the curves", "曲线线型"));
    m_lineWeight = make.Edit(kLineWeight, Tr("Line weight of the curves", "曲线线宽"));
    m_pointShow = make.List(kPointShow, Tr("Symbol drawn at every point", "每个测点处的符号"));
    m_pointSize = make.Edit(kPointSize, Tr("Size of the point symbols", "点符号大小"));
    m_pointColor = make.ColorButton(kPointColor, Tr("Colour of the point symbols", "点符号颜色"));
    QGridLayout* f = Form();
    f->addWidget(m_curveRadio, 3, 0);
    f->addWidget(m_single, 3, 1);
    // The colour buttons go in at column 4, to the right of the first label and field.
    P3dPut(this, f, 3, 4, Tr("Line Color", "线颜色"), m_lineColor);
    f->addWidget(m_arrayRadio, 4, 0);
    f->addWidget(m_array, 4, 1);
    f->addWidget(m_arrayUnit, 4, 2);
    auto* params = new QLabel(QStringLiteral("<b>%1</b>").arg(Tr("Section Curve Parameters", "剖面曲线参数")), this);
    f->addWidget(params, 5, 0, 1, 3);
    make.Put(f, 6, 0, Tr("Section Line Type", "剖面线型"), m_lineType);
    make.Put(f, 6, 1, Tr("Section Line Weight", "剖面线宽"), m_lineWeight);
    make.Put(f, 7, 0, Tr("Point Display", "点显示"), m_pointShow);
    make.Put(f, 7, 1, Tr("Point Size", "点大小"), m_pointSize);
    P3dPut(this, f, 8, 4, Tr("Point Color", "点颜色"), m_pointColor);
    // `clicked` is not emitted by setChecked, so InitKind and ShowEditedKind call OnRadio
    // themselves.
    connect(m_curveRadio, &QRadioButton::clicked, this, [this] { OnRadio(); });
    connect(m_arrayRadio, &QRadioButton::clicked, this, [this] { OnRadio(); });
    connect(m_array, &QComboBox::activated, this, [this] { OnArrayChange(); });
    connect(m_arrayUnit, &QPushButton::clicked, this, [this] { OnArrayUnit(); });
    connect(m_lineColor, &QPushButton::clicked, this, [this] { OnLineColor(); });
    connect(m_pointColor, &QPushButton::clicked, this, [this] { OnPointColor(); });
    FinishLayout();
}

double CDlgPseudo3D_Line::ChannelYValue() const { return kP3dChannelY; }

// Sets the defaults of a new section. The colours live in the members, which MakeKindSet reads;
// the buttons only display them, so both must be set together.
void CDlgPseudo3D_Line::InitKind()
{
    LineColor = 0;
    PointColor = 200;
    m_lineColor->SetColor(LineColor);
    m_pointColor->SetColor(PointColor);
    zr::section::FillCurveLineStyles(m_lineType);
    m_lineWeight->setText(QStringLiteral("0.01"));
    zr::section::FillCurvePointSymbols(m_pointShow, true);
    m_pointSize->setText(QStringLiteral("1"));
    m_curveRadio->setChecked(true);
    // The array list is still empty here, so "Array Unit" is switched off; OnArrayChange looks at
    // it again once the lists are filled.
    OnRadio();
}

// The single list receives every non-null channel, the array list one entry per label plus the
// unlabelled columns. Channels X, R1, R2 and R3, the last three labelled "R", give four entries in
// the first list and two, X and R, in the second.
void CDlgPseudo3D_Line::FillKindLists()
{
    m_single->clear();
    m_array->clear();
    ZrLine* line = P3dChannelLine(m_db);
    if (!line)
        return;
    QStringList seen;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* ch = line->GetChannel(c);
        if (!ch)
            continue;
        m_single->addItem(ch->GetChannelName());
        const QString label = ch->GetChannelArrayLabel();
        if (!label.isEmpty()) {
            // Skips only the array entry; the channel is already in the single list.
            if (seen.contains(label, Qt::CaseInsensitive))
                continue;
            seen << label;
            m_array->addItem(label, 1);
        } else {
            m_array->addItem(ch->GetChannelName(), 0);
        }
    }
    m_single->setCurrentIndex(m_single->count() > 0 ? 0 : -1);
    m_array->setCurrentIndex(m_array->count() > 0 ? 0 : -1);
    // Called by hand to fill ArrayList for the entry just preselected.
    OnArrayChange();
}

// Enables the controls of the chosen mode and disables those of the other. Their contents are
// kept, so switching back loses nothing.
void CDlgPseudo3D_Line::OnRadio()
{
    const bool single = m_curveRadio->isChecked();
    m_single->setEnabled(single);
    m_lineColor->setEnabled(single);
    m_array->setEnabled(!single);
    // The element choice needs both array mode and an entry that is an array label, marked by data
    // 1.
    m_arrayUnit->setEnabled(!single && m_array->currentIndex() >= 0 && m_array->currentData().toInt() == 1);
}

// Refills ArrayList with all elements of the entry, or with the one channel of a plain column,
// which is then drawn as an array of one.
void CDlgPseudo3D_Line::OnArrayChange()
{
    if (!m_db)
        return;
    const int entry = m_array->currentIndex();
    if (entry < 0)
        return;
    const bool array = m_array->itemData(entry).toInt() == 1;
    // Reads the radio button, so in code that sets both, the radio state has to be set first, as
    // in ShowEditedKind.
    m_arrayUnit->setEnabled(array && m_arrayRadio->isChecked());
    ChannelsOfEntry(P3dChannelLine(m_db), m_array->itemText(entry), array, ArrayList);
}

void CDlgPseudo3D_Line::OnArrayUnit()
{
    const int entry = m_array->currentIndex();
    if (entry < 0 || m_array->itemData(entry).toInt() != 1)
        return;
    // ArrayList is replaced only when Choose returns true; until then the changes stay in the
    // copy.
    std::vector<int> chosen = ArrayList;
    if (CDlgDrawArraySelect::Choose(m_db, m_array->itemText(entry), chosen, this))
        ArrayList = std::move(chosen);
}

void CDlgPseudo3D_Line::OnLineColor()
{
    std::uint32_t picked = LineColor;
    // Member and button change together, and only after a colour was picked.
    if (zr::PickPlainColorRef(LineColor, picked, this)) {
        LineColor = picked;
        m_lineColor->SetColor(picked);
    }
}

void CDlgPseudo3D_Line::OnPointColor()
{
    std::uint32_t picked = PointColor;
    if (zr::PickPlainColorRef(PointColor, picked, this)) {
        PointColor = picked;
        m_pointColor->SetColor(picked);
    }
}

void CDlgPseudo3D_Line::ShowEditedKind(const Pseudo3DBase& set)
{
    const auto* s = dynamic_cast<const Pseudo3D_Line*>(&set);
    if (!s)
        return;
    // The stored value is a list position, as MakeKindSet writes it.
    zr::section::ChooseEntry(m_single, s->Single);
    LineColor = std::uint32_t(s->colorSingle);
    m_lineColor->SetColor(LineColor);
    SelectByText(m_array, s->Array);
    // The set stores a style code, not a position; CurveLineStylePosition converts it back.
    zr::section::ChooseEntry(m_lineType, zr::section::CurveLineStylePosition(s->nSecLineType));
    m_lineWeight->setText(zr::section::PlainNumberText(s->dSecLineWidth));
    // The `true` is the same argument given to FillCurvePointSymbols in InitKind, so that position
    // and list agree.
    zr::section::ChooseEntry(m_pointShow, zr::section::CurvePointSymbolPosition(s->nShowPoint, true));
    m_pointSize->setText(zr::section::PlainNumberText(s->dPointSize));
    PointColor = std::uint32_t(s->colorPoint);
    m_pointColor->SetColor(PointColor);
    // Anything other than 1 shows the single curve.
    m_arrayRadio->setChecked(s->IsArray == 1);
    m_curveRadio->setChecked(s->IsArray != 1);
    OnRadio();
    // The element list follows the entry shown, as the dialog rebuilds it.
    OnArrayChange();
}

void CDlgPseudo3D_Line::RegisterKindChecks()
{
    AddCheckComboBox(kLine, kTextNotEmpty, true);
    AddCheckComboBox(kX, kTextNotEmpty, true);
    AddCheckComboBox(kTrend, kInteger, true);
    // Only the list of the chosen mode must have an entry; the disabled one may be empty.
    AddCheckComboBox(m_arrayRadio->isChecked() ? kArray : kSingle, kTextNotEmpty, true);
    AddCheckComboBox(kLineType, kTextNotEmpty, true);
    AddCheckEditBox(kLineWeight, kPositiveReal, true);
    AddCheckComboBox(kPointShow, kTextNotEmpty, true);
    AddCheckEditBox(kPointSize, kPositiveReal, true);
}

// Stores the inputs of both modes, whichever is chosen, so the other one is still there when the
// section is edited. The line style goes to nSecLineType; LineType is the trend and is set by
// OnOK.
std::unique_ptr<Pseudo3DBase> CDlgPseudo3D_Line::MakeKindSet()
{
    auto set = std::make_unique<Pseudo3D_Line>();
    set->IsArray = m_arrayRadio->isChecked() ? 1 : 0;
    set->Single = m_single->currentIndex();
    // The cast to int is undone by the cast to uint32_t in ShowEditedKind, so the colour bits come
    // back unchanged.
    set->colorSingle = int(LineColor);
    set->Array = m_array->currentText();
    set->ArrayList = ArrayList;
    // Styles are stored as negative codes counted from -1: position 0 gives -1 and position 2
    // gives -3.
    set->nSecLineType = -(m_lineType->currentIndex() + 1);
    set->dSecLineWidth = zr::Atof(m_lineWeight->text());
    // Symbols are also negated but count from 0, so position 0 stays 0 and position 3 gives -3.
    set->nShowPoint = -m_pointShow->currentIndex();
    set->dPointSize = zr::Atof(m_pointSize->text());
    set->colorPoint = int(PointColor);
    return set;
}

} // namespace zr::pseudo3d
