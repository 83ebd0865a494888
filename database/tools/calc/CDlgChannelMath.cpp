/*
 * Builds a formula from buttons, a column list and keys, and computes it over the selected lines
 * into one output column or array. Every input path ends in InsertFormulaText on the one formula
 * box, which the three tab pages share; the event filter turns key presses in that box into the
 * same insertions. OnCompute checks the fields, then the formula, then column protection, and only
 * then hides the dialog and runs the calculation. When a run does not complete, m_reopen tells
 * RunModal to show the same dialog again with its formula intact.
 */
#include "database/tools/calc/CDlgChannelMath.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <functional>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/calc/CDlgChannelMathTabRegular.h"
#include "database/tools/calc/CDlgChannelMathTabFunctions.h"
#include "database/tools/calc/CDlgChannelMathTabTrig.h"
#include "database/tools/calc/Calculator.h"
#include "database/tools/calc/ZrCalculatorRun.h"
#include "database/tools/calc/ZrFormulaBox.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

constexpr int kChannelMathList = 2709;
constexpr int kChannelMathFormula = 1178;
constexpr int kChannelMathOutput = 1550;
constexpr int kChannelMathTabs = 1545;
constexpr int kChannelMathRegularData = 2708;
constexpr int kChannelMathArrayData = 1656;
constexpr int kChannelMathBackspace = 1546;
constexpr int kChannelMathClearAll = 1544;
// The digit keys use this id plus their digit, 1558 to 1567, so that range must stay free of other
// controls. The point key follows at 1568.
constexpr int kChannelMathKeyZero = 1558;
constexpr int kChannelMathKeyPoint = 1568;
constexpr int kChannelMathKeyNull = 1569;

// A list box that tells when the user moved its selection with the keyboard
// (a click is told by itemClicked, which also fires on the entry already
// selected, so a column can be inserted twice in a row).
class ChannelMathColumnList : public QListWidget {
public:
    using QListWidget::QListWidget;
    // Optional; called after the current row has changed, so the handler reads the new entry.
    std::function<void()> keyMoved;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Comparing rows keeps a key that moves nothing, such as Down on the last entry, from
        // inserting the column again.
        const int before = currentRow();
        QListWidget::keyPressEvent(event);
        if (currentRow() != before && currentRow() >= 0 && keyMoved)
            keyMoved();
    }
};

} // namespace

QString CDlgChannelMath::NotEffectiveText()
{
    return Calculator::NotEffectiveText();
}

QString CDlgChannelMath::FormulaCaption()
{
    return Lang("Mathematical Formula", "数学公式");
}

// Without a parent the view itself becomes the parent. A null view is accepted and leaves the
// dialog without a database.
CDlgChannelMath::CDlgChannelMath(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr),
      m_progress(zrtool::GlobalToolProgress())
{
    build();
}

CDlgChannelMath::CDlgChannelMath(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zrtool::GlobalToolProgress())
{
    build();
}

CDlgChannelMath::~CDlgChannelMath() = default;

// Shared by both constructors. It creates every control before connecting signals and fills the
// lists last, since FillColumnLists reads the radio buttons and writes to the list and the output
// box.
void CDlgChannelMath::build()
{
    setWindowTitle(Lang("Database Calculator", "数据库计算器"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DataBaseToolsFolder\\DatabaseUtilitiesFolder\\DatabaseMathematicalCalculator.htm"));

    // Left: what the column list shows, and the list.
    m_regularRadio = new QRadioButton(Lang("Regular Column Data", "常规列数据"), this);
    m_regularRadio->setToolTip(Lang("List the columns one by one", "逐列列出数据列"));
    m_arrayRadio = new QRadioButton(Lang("Array Data", "阵列数据"), this);
    m_arrayRadio->setToolTip(Lang("List each array once, as a whole", "每个阵列作为整体列出一次"));
    SetControlId(m_regularRadio, kChannelMathRegularData);
    SetControlId(m_arrayRadio, kChannelMathArrayData);
    auto* list = new ChannelMathColumnList(this);
    m_list = list;
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setToolTip(Lang("Click a column to put it into the formula", "单击数据列将其插入公式"));
    m_list->setMinimumWidth(170);
    SetControlId(m_list, kChannelMathList);
    auto* left = new QVBoxLayout;
    left->addWidget(m_regularRadio);
    left->addWidget(m_arrayRadio);
    left->addWidget(m_list, 1);

    // Right: output = formula, the pages, the keypad.
    m_output = new QComboBox(this);
    // Editable so that a new column name can be typed; NoInsert keeps typed text out of the item
    // list, which holds only names taken from the database.
    m_output->setEditable(true);
    m_output->setInsertPolicy(QComboBox::NoInsert);
    m_output->setMinimumContentsLength(20);
    m_output->setToolTip(Lang("The column that receives the result: a column of the database or a new name",
                              "接收计算结果的数据列：数据库中的列或新列名"));
    SetControlId(m_output, kChannelMathOutput);
    auto* outputLabel = new QLabel(Lang("Calculated Column", "计算结果列"), this);
    outputLabel->setBuddy(m_output);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(outputLabel);
    outputRow->addWidget(m_output, 1);
    outputRow->addWidget(new QLabel(QStringLiteral("="), this));

    m_formula = new QPlainTextEdit(this);
    zrcalc::SetUpFormulaBox(m_formula);
    m_formula->setAccessibleName(Lang("Formula", "公式"));
    m_formula->setToolTip(Lang("The formula: built with the buttons, the column list and the number keys",
                               "公式：由按钮、数据列列表和数字键输入"));
    m_formula->setFixedHeight(m_formula->fontMetrics().lineSpacing() * 4 + 12);
    SetControlId(m_formula, kChannelMathFormula);
    // Routes the box's key events through eventFilter before the box handles them itself.
    m_formula->installEventFilter(this);

    m_tabs = new QTabWidget(this);
    // Every tab title is read in full: the dialog grows rather than scroll them.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->tabBar()->setExpanding(false);
    SetControlId(m_tabs, kChannelMathTabs);
    m_regular = new CDlgChannelMathTabRegular(m_tabs);
    m_special = new CDlgChannelMathTabSpecial(m_tabs);
    m_trig = new CDlgChannelMathTabTrig(m_tabs);
    m_tabs->addTab(m_regular, Lang("Regular Calculation", "常规计算"));
    m_tabs->addTab(m_special, Lang("Mathematical Function", "数学函数"));
    m_tabs->addTab(m_trig, Lang("Trigonometric Function", "三角函数"));
    // The casts give the braced list a single element type. Each page needs the box before its
    // buttons can write into the formula.
    for (zrcalc::FormulaPage* page : {static_cast<zrcalc::FormulaPage*>(m_regular),
                                      static_cast<zrcalc::FormulaPage*>(m_special),
                                      static_cast<zrcalc::FormulaPage*>(m_trig)})
        page->SetFormulaBox(m_formula);
    m_trig->SetRadian(true);

    // Keypad: 7 8 9 / 4 5 6 / 1 2 3 / 0 . Null, with Backspace and Clear All.
    auto* keypad = new QGridLayout;
    const auto keyButton = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        // Push buttons in a dialog are auto-default, so Enter on a focused key would press it
        // instead of Compute. With TabFocus a mouse click leaves the focus, and so the caret, in
        // the formula box.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        SetControlId(b, id);
        connect(b, &QPushButton::clicked, this, [this, id] { OnKeypadButton(id); });
        return b;
    };
    // Digits count up from the bottom row: 1 lands in row 2, column 0, 5 in row 1, column 1, and 9
    // in row 0, column 2.
    for (int digit = 1; digit <= 9; ++digit)
        keypad->addWidget(keyButton(kChannelMathKeyZero + digit, QString::number(digit)), 2 - (digit - 1) / 3,
                          (digit - 1) % 3);
    keypad->addWidget(keyButton(kChannelMathKeyZero, QStringLiteral("0")), 3, 0);
    keypad->addWidget(keyButton(kChannelMathKeyPoint, QStringLiteral(".")), 3, 1);
    QPushButton* nullKey = keyButton(kChannelMathKeyNull, QStringLiteral("Null"));
    nullKey->setToolTip(Lang("The missing value", "空值"));
    keypad->addWidget(nullKey, 3, 2);

    auto* backspace = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), Lang("Backspace", "退格"), this);
    backspace->setToolTip(Lang("Delete the selection, or the column name or character before the caret",
                               "删除选中内容，或光标前的数据列名或字符"));
    auto* clearAll = new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton), Lang("Clear All", "全部清除"),
                                     this);
    clearAll->setToolTip(Lang("Empty the formula", "清空公式"));
    for (QPushButton* b : {backspace, clearAll}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
    }
    SetControlId(backspace, kChannelMathBackspace);
    SetControlId(clearAll, kChannelMathClearAll);
    keypad->addWidget(backspace, 0, 3);
    keypad->addWidget(clearAll, 1, 3);
    keypad->setColumnStretch(4, 1);

    auto* compute = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), Lang("Compute", "计算"), this);
    compute->setToolTip(Lang("Compute the formula for every selected line into the calculated column",
                             "对每条选中测线计算公式，结果写入计算结果列"));
    compute->setDefault(true);
    auto* close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), Lang("Close", "关闭"), this);
    close->setToolTip(Lang("Close without computing", "不计算并关闭"));
    close->setAutoDefault(false);
    auto* actions = new QVBoxLayout;
    actions->addStretch(1);
    actions->addWidget(compute);
    actions->addWidget(close);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(keypad, 1);
    bottom->addLayout(actions);

    auto* right = new QVBoxLayout;
    right->addLayout(outputRow);
    right->addWidget(m_formula);
    right->addWidget(m_tabs);
    right->addLayout(bottom);

    auto* box = new QHBoxLayout(this);
    box->addLayout(left);
    box->addLayout(right, 1);

    // The clicked signal fires for user clicks only, not for setChecked, which is why the first
    // fill below is an explicit call.
    connect(m_regularRadio, &QRadioButton::clicked, this, &CDlgChannelMath::FillColumnLists);
    connect(m_arrayRadio, &QRadioButton::clicked, this, &CDlgChannelMath::FillColumnLists);
    connect(m_list, &QListWidget::itemClicked, this, [this] { OnColumnListSelChange(); });
    list->keyMoved = [this] { OnColumnListSelChange(); };
    connect(m_tabs, &QTabWidget::currentChanged, this, &CDlgChannelMath::OnTabSelChange);
    connect(backspace, &QPushButton::clicked, this, &CDlgChannelMath::OnBackspace);
    connect(clearAll, &QPushButton::clicked, this, &CDlgChannelMath::OnClearAll);
    connect(compute, &QPushButton::clicked, this, &CDlgChannelMath::accept);
    connect(close, &QPushButton::clicked, this, &CDlgChannelMath::reject);

    m_regularRadio->setChecked(true);
    m_arrayRadio->setChecked(false);
    FillColumnLists();
    m_tabs->setCurrentIndex(0);
    m_formula->setFocus(Qt::OtherFocusReason);
}

QString CDlgChannelMath::FormulaText() const
{
    return m_formula->toPlainText();
}

// Rebuilds the column list and the output choices for the selected radio button. It also resets
// the output name, so a name typed earlier is lost when the user switches between regular and
// array data. Without a current line both stay empty.
void CDlgChannelMath::FillColumnLists()
{
    m_output->clear();
    m_output->clearEditText();
    m_list->clear();
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (!line)
        return;
    const int count = m_db->GetChannelCount();
    if (m_regularRadio->isChecked()) {
        for (int i = 0; i < count; ++i) {
            ZrChannel* ch = line->GetChannel(i);
            if (!ch)
                continue;
            const QString name = ch->GetChannelName();
            m_output->addItem(name);
            m_list->addItem(name);
        }
    } else {
        // Labels met so far, case-folded: one entry per array whatever the case.
        QSet<QString> seen;
        for (int i = 0; i < count; ++i) {
            ZrChannel* ch = line->GetChannel(i);
            if (!ch)
                continue;
            const QString label = ch->GetChannelArrayLabel();
            // A column that belongs to no array is listed under its own name in array mode too.
            if (label.isEmpty()) {
                const QString name = ch->GetChannelName();
                m_output->addItem(name);
                m_list->addItem(name);
                continue;
            }
            // With labels "Mag" and "MAG" the second folds to the same key and is skipped, so the
            // spelling of the first column is the one shown.
            const QString key = label.toCaseFolded();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            m_output->addItem(label);
            // The list entry carries the suffix because its text goes into the formula, while the
            // output box holds the bare label that OnCompute looks up.
            m_list->addItem(label + QStringLiteral("[array]"));
        }
    }
    // The first item added became current; clearing the index first leaves the default name as
    // free text rather than a chosen column.
    m_output->setCurrentIndex(-1);
    m_output->setEditText(Lang("Calculation Results", "计算结果"));
}

void CDlgChannelMath::insert(const QString& text, int caretBack)
{
    zrcalc::InsertFormulaText(m_formula, text, caretBack);
}

// Serves both mouse clicks and keyboard moves. The entry goes in with quotes around it, so an
// array labelled Mag becomes 'Mag[array]'; OnBackspace relies on those quotes to remove a name as
// a whole.
void CDlgChannelMath::OnColumnListSelChange()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected())
        return;
    insert(QStringLiteral("'%1'").arg(item->text()));
}

// The digit is the distance from the zero key: 1565 - 1558 inserts 7. An unknown id inserts
// nothing.
void CDlgChannelMath::OnKeypadButton(int id)
{
    if (id >= kChannelMathKeyZero && id <= kChannelMathKeyZero + 9)
        insert(QString::number(id - kChannelMathKeyZero));
    else if (id == kChannelMathKeyPoint)
        insert(QStringLiteral("."));
    else if (id == kChannelMathKeyNull)
        insert(QStringLiteral("Null"));
}

// When the tab widget itself signals the change, the index is already current and nothing happens.
// A direct call switches the page, and the signal this raises stops at the same test.
void CDlgChannelMath::OnTabSelChange(int index)
{
    if (index >= 0 && index < m_tabs->count() && m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
}

// Used by the button and by the Backspace key. A selection is removed as it stands; otherwise the
// code first selects what lies before the caret, so one removal serves all cases.
void CDlgChannelMath::OnBackspace()
{
    m_formula->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = m_formula->textCursor();
    if (!cursor.hasSelection()) {
        const int caret = cursor.position();
        if (caret <= 0)
            return;
        const QString text = m_formula->toPlainText();
        if (caret > text.size())
            return;
        // For 2*'Mag' with the caret at 7, the search starts at 5 and finds the opening quote at
        // 2, so positions 2 to 7 go and 2* remains. The test for caret >= 2 matters because a
        // start of -1 would make lastIndexOf search from the end of the text.
        if (text.at(caret - 1) == QLatin1Char('\'')) {
            // The whole quoted column name goes, quotes included; a quote
            // without its partner goes alone.
            const int open = caret >= 2 ? text.lastIndexOf(QLatin1Char('\''), caret - 2) : -1;
            cursor.setPosition(open >= 0 ? open : caret - 1);
            cursor.setPosition(caret, QTextCursor::KeepAnchor);
        } else {
            // One character as the user sees it (a surrogate pair is one).
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        }
    }
    // The edit block makes the removal a single undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
    // textCursor() returned a copy, so the box takes over the new caret only when it is set back.
    m_formula->setTextCursor(cursor);
    m_formula->ensureCursorVisible();
}

void CDlgChannelMath::OnClearAll()
{
    // clear() also empties the undo history, so Undo does not bring the formula back.
    m_formula->clear();
    m_formula->setFocus(Qt::OtherFocusReason);
}

// Returns true when the key has been dealt with and must not reach the box, false to let the box
// handle it.
bool CDlgChannelMath::FilterFormulaKey(QKeyEvent* event)
{
    if (!event)
        return false;
    // Undo and Redo are tested before the modifiers, because their usual shortcuts hold Ctrl and
    // would be let through by the test below.
    if (event->matches(QKeySequence::Undo)) {
        m_formula->undo();
        return true;
    }
    if (event->matches(QKeySequence::Redo)) {
        m_formula->redo();
        return true;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Other Ctrl, Alt and Meta combinations, such as copying, stay with the box.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool keypad = mods & Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Backspace) {
        OnBackspace();
        return true;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        insert(QString::number(key - Qt::Key_0));
        return true;
    }
    // The decimal key of the numeric pad gives a comma in some layouts.
    if (key == Qt::Key_Period || (keypad && key == Qt::Key_Comma)) {
        insert(QStringLiteral("."));
        return true;
    }
    // The operator keys of the numeric pad act as the matching buttons of the regular page, so
    // both insert the same text. The same characters typed on the main keyboard are not taken
    // here.
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk:
            return m_regular->OnButton(CDlgChannelMathTabRegular::kMultiply);
        case Qt::Key_Plus:
            return m_regular->OnButton(CDlgChannelMathTabRegular::kAdd);
        case Qt::Key_Minus:
            return m_regular->OnButton(CDlgChannelMathTabRegular::kSubtract);
        case Qt::Key_Slash:
            return m_regular->OnButton(CDlgChannelMathTabRegular::kDivide);
        default:
            break;
        }
    }
    return false;
}

bool CDlgChannelMath::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_formula) {
        // The result decides whether the box still sees the key press.
        if (event->type() == QEvent::KeyPress)
            return FilterFormulaKey(static_cast<QKeyEvent*>(event));
        // Claims the keys the filter uses before any shortcut sees them.
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                key->key() == Qt::Key_Backspace) {
                // Accepting the override makes Qt deliver the key as an ordinary key press, which
                // then arrives at the branch above.
                event->accept();
                return true;
            }
        }
    }
    return CZoralDialogEx::eventFilter(watched, event);
}

// Compute and Enter both arrive here. The base accept is not called, since the dialog may close
// only after a completed run.
void CDlgChannelMath::accept()
{
    OnCompute();
}

// The detail, when there is one, follows the general text after a blank line.
void CDlgChannelMath::tellNotEffective(const QString& detail)
{
    QString text = NotEffectiveText();
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    zr::ZrMessageBox::Show(text, FormulaCaption(), QMessageBox::Ok, QMessageBox::Information, this);
}

// Returns true only after a completed run, which also closes the dialog. m_outcome records how the
// attempt ended, except without a database, where it keeps its earlier value.
bool CDlgChannelMath::OnCompute()
{
    m_reopen = false;
    if (!m_db)
        return false;
    // Blanks alone are no name: the check below then asks for one.
    if (m_output->currentText().trimmed().isEmpty())
        m_output->setEditText(QString());
    ClearCheckSet();
    AddCheckEditBox(m_formula, kTextNotEmpty, true);
    AddCheckComboBox(m_output, kTextNotEmpty, true);
    if (!CheckControlSet()) {
        m_outcome = Outcome::CheckFailed;
        return false;
    }
    const QString output = m_output->currentText().trimmed();
    QString formula = FormulaText().trimmed();

    // The same calculator serves the checks and the run. The syntax check comes first, and its
    // error text is shown when it refuses.
    Calculator calc(m_db, formula);
    if (!calc.CheckFormulaSyntax(formula)) {
        m_outcome = Outcome::Refused;
        tellNotEffective(calc.GetErrorText());
        return false;
    }
    // The formula reads the same on every line: a formula that does not read
    // (an unknown column among others) is refused before anything is written.
    {
        CalcToken* head = calc.TokenizeFormula(formula);
        if (!head || !calc.ValidateTokens(head)) {
            m_outcome = Outcome::Refused;
            tellNotEffective(calc.GetErrorText());
            return false;
        }
        Calculator::FreeTokens(head);
    }
    // Protected columns are not written into.
    std::vector<int> existing;
    // The output may name a single column, an array or something new, so it is looked up both
    // ways. A new name matches neither and leaves the list empty, with nothing to refuse.
    const int column = m_db->GetChannelIndex(output);
    if (column >= 0)
        existing.push_back(column);
    std::vector<int> members;
    m_db->GetArChannelIndex(output, members);
    existing.insert(existing.end(), members.begin(), members.end());
    if (zrtool::RefuseProtectedColumns(*m_db, existing, this)) {
        m_outcome = Outcome::Refused;
        return false;
    }

    // Only the progress display is seen while the work runs.
    const bool wasVisible = isVisible();
    // The earlier visibility is kept because it decides at the end whether the dialog has to be
    // shown again.
    if (wasVisible)
        hide();
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Database Calculator", "数据库计算器"), 200);
    const zrcalc::CalcRunResult run =
        zrcalc::ComputeSelectedLines(*m_db, calc, formula, output, stepper, zrtool::BusyKeyOf(m_view));
    stepper.End();

    if (run.status == zrcalc::CalcRunStatus::Completed) {
        m_outcome = Outcome::Completed;
        // The modal loop returns only after this handler does, so the result set here is the one
        // RunModal receives although the dialog was hidden earlier.
        done(QDialog::Accepted);
        return true;
    }
    // The database is back where it was; the window must not go on showing
    // what the run had added.
    zrtool::RefreshAfterTool(m_view, m_db);
    // Only a failed calculation is reported here. A refused output and a cancel are just recorded
    // in m_outcome.
    switch (run.status) {
    case zrcalc::CalcRunStatus::Failed:
        m_outcome = Outcome::Failed;
        tellNotEffective(run.detail);
        break;
    case zrcalc::CalcRunStatus::OutputRefused:
        m_outcome = Outcome::OutputRefused;
        break;
    default:
        m_outcome = Outcome::Cancelled;
        break;
    }
    // Hiding ended the modal loop: RunModal shows the dialog again.
    m_reopen = wasVisible;
    return false;
}

// Repeats the modal run as long as OnCompute asks for it. Each pass shows the same object, so the
// formula and the output name survive a failed or cancelled calculation.
int CDlgChannelMath::RunModal()
{
    for (;;) {
        // Cleared before each pass, so closing the reopened dialog ends the loop instead of
        // showing it once more.
        m_reopen = false;
        const int result = zr::ZrModalDialog::Run(*this);
        if (!m_reopen)
            return result;
    }
}
