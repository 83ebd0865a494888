// "Batch Settings": the two lists, the four apply boxes and "Apply".
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyBatchSet.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/drillholes/LithologyPatterns.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QHeaderView>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

using zr::mapdlg::Tr;
namespace dh = zr::scene3d::drillholes;

namespace zr::scene3d::drillholes {

// Builds the batch dialog, which copies one set of style values into several lithology entries,
// and a table cell helper that the lithology settings dialog uses too. The caller fills Patterns
// and CurrentIndex, then calls OnInitDialog, which lists the entries as unselected and loads the
// style controls. List items carry their index in Patterns, so moving them between the lists never
// touches the entries. OnApply follows those indexes back and writes the ticked properties, which
// makes it the one step that changes Patterns.
QTableWidgetItem* CentredTableItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace zr::scene3d::drillholes

namespace {

QListWidget* MakeEntryList(QWidget* owner, const QString& tip, int id)
{
    auto* list = new QListWidget(owner);
    // Extended selection allows Ctrl and Shift to highlight several rows, which OnAdd and OnRemove
    // then move together.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setToolTip(tip);
    list->setMinimumHeight(140);
    CZoralDialogEx::SetControlId(list, id);
    return list;
}

QPushButton* MakeMoveButton(QWidget* owner, const char* text, const QString& tip, int id)
{
    auto* b = new QPushButton(QString::fromLatin1(text), owner);
    b->setToolTip(tip);
    // Keeps Enter from triggering a move while the focus is elsewhere in the dialog.
    b->setAutoDefault(false);
    CZoralDialogEx::SetControlId(b, id);
    return b;
}

QCheckBox* MakeCheck(QWidget* owner, const QString& text, const QString& tip, int id)
{
    auto* c = new QCheckBox(text, owner);
    c->setToolTip(tip);
    CZoralDialogEx::SetControlId(c, id);
    return c;
}

// Moves the items of `from` that `take` picks, in list order, to the end of `to`.
template <typename Pick>
void MoveItems(QListWidget& from, QListWidget& to, Pick take)
{
    // The rows are gathered before anything moves, because taking an item out shifts the rows
    // below it.
    std::vector<int> rows;
    for (int i = 0; i < from.count(); ++i)
        if (take(from.item(i)))
            rows.push_back(i);
    // The copy carries the text and the entry index, and the index is what OnApply needs later.
    // Copies arrive unhighlighted, so pressing the opposite button at once does not send them
    // back.
    for (int row : rows) {
        const QListWidgetItem* item = from.item(row);
        auto* copy = new QListWidgetItem(item->text());
        copy->setData(Qt::UserRole, item->data(Qt::UserRole));
        to.addItem(copy);
    }
    // Removal runs from the bottom so that the remaining row numbers stay valid. With A, B, C, D
    // and rows 1 and 3 picked, D goes first and then B; from the top, taking B would put D at row
    // 2 and row 3 would no longer exist. takeItem gives up ownership, hence the delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete from.takeItem(*it);
}

} // namespace

// Creates and connects the widgets only. The lists, the pattern names and the colours are filled
// in by OnInitDialog.
CDlg3DDHLithyBatchSet::CDlg3DDHLithyBatchSet(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Batch Settings", "批量设置"));

    m_unselected = MakeEntryList(this, Tr("Lithologies left as they are", "保持不变的岩性"), kUnselected);
    m_selected = MakeEntryList(this, Tr("Lithologies that take the style below", "应用下方样式的岩性"), kSelected);
    QPushButton* add = MakeMoveButton(this, ">", Tr("Select the highlighted lithologies", "选择高亮的岩性"), kAdd);
    QPushButton* remove = MakeMoveButton(this, "<", Tr("Unselect the highlighted lithologies", "取消选择高亮的岩性"), kRemove);
    QPushButton* addAll = MakeMoveButton(this, ">>", Tr("Select every lithology", "选择全部岩性"), kAddAll);
    QPushButton* removeAll = MakeMoveButton(this, "<<", Tr("Unselect every lithology", "取消选择全部岩性"), kRemoveAll);

    auto* lists = new QGroupBox(Tr("Select Applied Lithology", "选择应用的岩性"), this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(Tr("Unselected", "未选择"), lists));
    left->addWidget(m_unselected);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    for (QPushButton* b : {add, remove, addAll, removeAll})
        middle->addWidget(b);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(Tr("Selected", "已选择"), lists));
    right->addWidget(m_selected);
    // The two lists and the move buttons were created as children of the dialog; once their
    // layouts join this one, Qt makes them children of the group box.
    auto* listRow = new QHBoxLayout(lists);
    listRow->addLayout(left, 1);
    listRow->addLayout(middle);
    listRow->addLayout(right, 1);

    m_applyDraw = MakeCheck(this, Tr("Draw Lithology?", "是否绘制岩性？"), Tr("Apply the draw flag", "应用绘制标志"), kApplyDraw);
    m_draw = MakeCheck(this, Tr("Draw", "绘制"), Tr("Draw the selected lithologies", "绘制所选岩性"), kDraw);
    m_applyPattern = MakeCheck(this, Tr("Pattern Style", "花纹样式"), Tr("Apply the pattern", "应用花纹"), kApplyPattern);
    m_pattern = new QComboBox(this);
    m_pattern->setToolTip(Tr("The pattern to apply; choosing one resets both colours to its own",
                             "要应用的花纹；选择后两种颜色重置为其默认色"));
    SetControlId(m_pattern, kPattern);
    m_applyPatternColor =
        MakeCheck(this, Tr("Pattern Color", "花纹颜色"), Tr("Apply the pattern colour", "应用花纹颜色"), kApplyPatternColor);
    m_patternColorButton = new zr::ZrColorButton(this);
    m_patternColorButton->setToolTip(Tr("The colour of the pattern's strokes", "花纹线条的颜色"));
    SetControlId(m_patternColorButton, kPatternColor);
    m_applyBackColor = MakeCheck(this, Tr("Pattern Background Color", "花纹背景颜色"),
                                 Tr("Apply the background colour", "应用背景颜色"), kApplyBackColor);
    m_backColorButton = new zr::ZrColorButton(this);
    m_backColorButton->setToolTip(Tr("The colour behind the pattern's strokes", "花纹线条后的背景颜色"));
    SetControlId(m_backColorButton, kBackColor);

    auto* style = new QGridLayout;
    style->setColumnStretch(1, 1);
    style->addWidget(m_applyDraw, 0, 0);
    style->addWidget(m_draw, 0, 1);
    style->addWidget(m_applyPattern, 1, 0);
    style->addWidget(m_pattern, 1, 1);
    style->addWidget(m_applyPatternColor, 2, 0);
    style->addWidget(m_patternColorButton, 2, 1);
    style->addWidget(m_applyBackColor, 3, 0);
    style->addWidget(m_backColorButton, 3, 1);

    // The standard OK button does the applying, so it runs OnApply and is relabelled to match.
    // Cancel leaves without writing to Patterns.
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Give the selected lithologies the ticked settings", "将勾选的设置应用到所选岩性"),
                                         [this] { OnApply(); }, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    if (QPushButton* apply = buttons->button(QDialogButtonBox::Ok))
        apply->setText(Tr("Apply", "应用"));

    auto* outer = new QVBoxLayout(this);
    // Never smaller than what the rows need, whatever the screen.
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    outer->addWidget(lists, 1);
    outer->addLayout(style);
    outer->addWidget(buttons);
    setMinimumWidth(460);

    // Each slot is a lambda with the dialog as context object, so the connection ends with the
    // dialog.
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(addAll, &QPushButton::clicked, this, [this] { OnAddAll(); });
    connect(removeAll, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
    // clicked is emitted for user clicks and not for setChecked, so OnInitDialog has to call these
    // four handlers itself.
    connect(m_applyDraw, &QCheckBox::clicked, this, [this] { OnApplyDrawCheck(); });
    connect(m_applyPattern, &QCheckBox::clicked, this, [this] { OnApplyPatternCheck(); });
    connect(m_applyPatternColor, &QCheckBox::clicked, this, [this] { OnApplyPatternColorCheck(); });
    connect(m_applyBackColor, &QCheckBox::clicked, this, [this] { OnApplyBackColorCheck(); });
    // activated fires only when the user picks an item. With currentIndexChanged, the
    // setCurrentIndex calls in OnInitDialog would also run OnPatternChanged, which resets the
    // colours.
    connect(m_pattern, &QComboBox::activated, this, [this](int) { OnPatternChanged(); });
    connect(m_patternColorButton, &QPushButton::clicked, this, [this] { OnPatternColor(); });
    connect(m_backColorButton, &QPushButton::clicked, this, [this] { OnBackColor(); });
}

CDlg3DDHLithyBatchSet::~CDlg3DDHLithyBatchSet() = default;

// PatternColor and BackColor hold the values that get applied; the buttons merely display them.
// Call this after changing either one.
void CDlg3DDHLithyBatchSet::ShowColors()
{
    m_patternColorButton->SetColor(PatternColor);
    m_backColorButton->SetColor(BackColor);
}

void CDlg3DDHLithyBatchSet::OnInitDialog()
{
    // Both lists are emptied so that a second initialisation starts again with nothing selected.
    m_unselected->clear();
    m_selected->clear();
    for (size_t i = 0; i < Patterns.size(); ++i) {
        const dh::DHLithyPattern& e = Patterns[i];
        auto* item = new QListWidgetItem(QStringLiteral("%1(%2)").arg(e.VeinID, e.VeinstrCode));
        // The index is stored as item data because moved items go to the end of the other list, so
        // a row number there says nothing about the entry. Patterns must therefore keep its order
        // while the dialog is open.
        item->setData(Qt::UserRole, int(i));
        m_unselected->addItem(item);
    }
    m_pattern->clear();
    for (int p = 0; p < dh::LithologyPatternCount(); ++p)
        m_pattern->addItem(dh::LithologyPatternName(p));
    m_pattern->setCurrentIndex(0);
    // Without a current entry the colours shown are those of the pattern
    // shown, so that "Apply" writes what the buttons show.
    PatternColor = dh::LithologyPatternDefaultStroke(0);
    BackColor = dh::LithologyPatternDefaultBack(0);
    m_draw->setChecked(false);
    // An index of -1, or one past the end, keeps the values of pattern 0 set above and leaves the
    // draw box unticked.
    if (CurrentIndex >= 0 && size_t(CurrentIndex) < Patterns.size()) {
        const dh::DHLithyPattern& e = Patterns[size_t(CurrentIndex)];
        m_draw->setChecked(e.VeinstrDraw != 0);
        // A stored pattern outside the table, for instance 8 when the list holds 0 to 7, shows as
        // no choice.
        m_pattern->setCurrentIndex(e.VeinVeinID >= 0 && e.VeinVeinID < m_pattern->count() ? e.VeinVeinID : -1);
        // These are the entry's own colours, which may differ from the defaults of its pattern, so
        // they are set directly and not through OnPatternChanged.
        PatternColor = e.VeinVeinClr;
        BackColor = e.VeinBackClr;
    }
    ShowColors();
    // With the four boxes ticked at the start, pressing Apply straight away writes the full style
    // shown. The user unticks what should stay as it is.
    for (QCheckBox* box : {m_applyDraw, m_applyPattern, m_applyPatternColor, m_applyBackColor})
        box->setChecked(true);
    OnApplyDrawCheck();
    OnApplyPatternCheck();
    OnApplyPatternColorCheck();
    OnApplyBackColorCheck();
}

void CDlg3DDHLithyBatchSet::OnAdd()
{
    MoveItems(*m_unselected, *m_selected, [](const QListWidgetItem* item) { return item->isSelected(); });
}

void CDlg3DDHLithyBatchSet::OnRemove()
{
    MoveItems(*m_selected, *m_unselected, [](const QListWidgetItem* item) { return item->isSelected(); });
}

void CDlg3DDHLithyBatchSet::OnAddAll()
{
    MoveItems(*m_unselected, *m_selected, [](const QListWidgetItem*) { return true; });
}

// Leaves "Selected" empty, so OnApply refuses until something is moved back.
void CDlg3DDHLithyBatchSet::OnRemoveAll()
{
    MoveItems(*m_selected, *m_unselected, [](const QListWidgetItem*) { return true; });
}

// Unticking only greys out the value; the value itself is kept and returns when the box is ticked
// again. The three handlers below work the same way.
void CDlg3DDHLithyBatchSet::OnApplyDrawCheck() { m_draw->setEnabled(m_applyDraw->isChecked()); }

void CDlg3DDHLithyBatchSet::OnApplyPatternCheck() { m_pattern->setEnabled(m_applyPattern->isChecked()); }

void CDlg3DDHLithyBatchSet::OnApplyPatternColorCheck()
{
    m_patternColorButton->setEnabled(m_applyPatternColor->isChecked());
}

void CDlg3DDHLithyBatchSet::OnApplyBackColorCheck() { m_backColorButton->setEnabled(m_applyBackColor->isChecked()); }

void CDlg3DDHLithyBatchSet::OnPatternChanged()
{
    const int pattern = m_pattern->currentIndex();
    // With no pattern chosen there are no defaults to take, so the colours stay.
    if (pattern < 0)
        return;
    // Both colours are replaced, including one picked by hand, so a custom colour has to be chosen
    // after the pattern.
    PatternColor = dh::LithologyPatternDefaultStroke(pattern);
    BackColor = dh::LithologyPatternDefaultBack(pattern);
    ShowColors();
}

void CDlg3DDHLithyBatchSet::OnPatternColor()
{
    // The buttons are refreshed only when the picker reports a choice.
    if (zr::PickPlainColorRef(PatternColor, PatternColor, this))
        ShowColors();
}

void CDlg3DDHLithyBatchSet::OnBackColor()
{
    if (zr::PickPlainColorRef(BackColor, BackColor, this))
        ShowColors();
}

std::vector<int> CDlg3DDHLithyBatchSet::ListedEntries(const QListWidget& list)
{
    std::vector<int> entries;
    entries.reserve(size_t(list.count()));
    // Returns indexes into Patterns in the order of the list. After moves this need not be
    // ascending: adding entry 4 and then entry 1 gives 4, 1.
    for (int i = 0; i < list.count(); ++i)
        entries.push_back(list.item(i)->data(Qt::UserRole).toInt());
    return entries;
}

bool CDlg3DDHLithyBatchSet::OnApply()
{
    // Nothing has been written at this point, and returning without accept keeps the dialog open
    // for another try.
    if (m_selected->count() == 0) {
        zr::ZrMessageBox::Show(Tr("The lithology is not selected!", "未选择岩性！"), QStringLiteral("Tip!"), QMessageBox::Ok,
                               QMessageBox::Warning, this);
        return false;
    }
    // The controls are read once before the loop, so the selected entries all receive the same
    // values.
    const bool applyDraw = m_applyDraw->isChecked();
    const bool applyPattern = m_applyPattern->isChecked();
    const bool applyStroke = m_applyPatternColor->isChecked();
    const bool applyBack = m_applyBackColor->isChecked();
    const int draw = m_draw->isChecked() ? 1 : 0;
    const int pattern = m_pattern->currentIndex();
    for (int index : ListedEntries(*m_selected)) {
        // Patterns is a public member, so an index is checked against its present size before use.
        if (index < 0 || size_t(index) >= Patterns.size())
            continue;
        dh::DHLithyPattern& e = Patterns[size_t(index)];
        if (applyDraw)
            e.VeinstrDraw = draw;
        // No pattern shown (the current entry's was none of the eight): the
        // patterns stay, rather than becoming one no tube can draw.
        if (applyPattern && pattern >= 0)
            e.VeinVeinID = pattern;
        // The colours do not depend on the pattern box. With only the pattern ticked, an entry
        // changes its picture and keeps its own two colours; with only this box ticked, it keeps
        // its picture and changes the strokes.
        if (applyStroke)
            e.VeinVeinClr = PatternColor;
        if (applyBack)
            e.VeinBackClr = BackColor;
    }
    accept();
    return true;
}
