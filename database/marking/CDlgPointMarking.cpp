/*
 * Lets the user mark points line by line and writes the result as a mask column, 1 for a kept
 * point and null for a marked one. The main chart holds the marks being edited, m_keep the flags
 * it was loaded with, and m_states the flags and limits stored per line. Marks must pass from the
 * chart through storeCurrentLine() into m_states before the line changes or the column is written,
 * because writeMaskColumn() does not look at the chart. The status decides the starting flags and
 * what lines without stored flags receive.
 */
#include "database/marking/CDlgPointMarking.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "database/columns/ZrDialogText.h"
#include "database/marking/CMarkingChart.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

// Stands for a marked point in the mask column and for a missing value in the reference column. It
// is a whole number that a double holds exactly, so the == tests need no tolerance.
constexpr double kMarkingNull = 4294967295.0;
constexpr double kMarkingNoUpper = 99999999999.0;
const QString kMarkingRoot = QStringLiteral("DelPointSection");
const QString kMarkingElement = QStringLiteral("DelPointSection:Mask");
const QString kMarkingKey = QStringLiteral("DelPointSection:Mask");
constexpr long long kMarkingStepBlock = 4096;

QPushButton* MarkingButton(QWidget* parent, const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    // Push buttons in a dialog are auto-default otherwise, and Enter would press the focused one
    // instead of the default Save Complete button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Fills the lists first and connects the signals last, so that setting the start state does not
// run the handlers. Without a database, or without a current line, the column lists stay empty.
CDlgPointMarking::CDlgPointMarking(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameMarkProgress())
{
    setWindowTitle(Lang("Interactively Mark Points", "交互式标记测点"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\InteractiveBatchProcessingOfPointData.htm"));

    m_horizontal = new QComboBox(this);
    m_reference = new QComboBox(this);
    m_mask = new QComboBox(this);
    m_mask->setEditable(true);
    m_mask->setInsertPolicy(QComboBox::NoInsert);
    m_status = new QComboBox(this);
    m_minEdit = new QLineEdit(this);
    m_maxEdit = new QLineEdit(this);
    for (QComboBox* c : {m_horizontal, m_reference, m_mask, m_status})
        c->setMinimumContentsLength(14);
    m_lineLabel = new QLabel(this);
    m_lineLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_chart = new CMarkingChart(this);
    m_chart->setMinimumSize(420, 300);
    m_chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_overview = new CMarkingChart(this);
    m_overview->setFixedSize(350, 140);

    auto* form = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& text, QWidget* w) {
        auto* label = new QLabel(text, this);
        label->setBuddy(w);
        form->addWidget(label, row, 0);
        form->addWidget(w, row, 1, 1, 2);
        ++row;
    };
    addRow(Lang("Horizontal Axis", "横轴"), m_horizontal);
    addRow(Lang("Reference Column", "参考列"), m_reference);
    addRow(Lang("Mask Column", "屏蔽列"), m_mask);
    addRow(Lang("Mask Column Status", "屏蔽列状态"), m_status);
    auto* minLabel = new QLabel(Lang("Min of Reference Column", "参考列最小值"), this);
    minLabel->setBuddy(m_minEdit);
    auto* maxLabel = new QLabel(Lang("Max of Reference Column", "参考列最大值"), this);
    maxLabel->setBuddy(m_maxEdit);
    QPushButton* apply = MarkingButton(this, Lang("Apply", "应用"),
                                Lang("Mark the points outside the limits", "标记超出上下限的测点"));
    form->addWidget(minLabel, row, 0);
    form->addWidget(m_minEdit, row, 1);
    form->addWidget(apply, row, 2, 2, 1);
    ++row;
    form->addWidget(maxLabel, row, 0);
    form->addWidget(m_maxEdit, row, 1);
    ++row;

    QPushButton* returnAll = MarkingButton(this, Lang("Return All", "全部恢复"),
                                    Lang("Unmark every point of this line", "取消本测线所有测点的标记"));
    QPushButton* prev = MarkingButton(this, Lang("Previous Line", "上一条线"),
                               Lang("Keep this line's marks and show the previous line", "保留本线标记并显示上一条测线"));
    QPushButton* next = MarkingButton(this, Lang("Next Line", "下一条线"),
                               Lang("Keep this line's marks and show the next line", "保留本线标记并显示下一条测线"));
    QPushButton* help = MarkingButton(this, Lang("Help Document", "帮助文档"), Lang("Open the help topic", "打开帮助主题"));
    QPushButton* save = MarkingButton(this, Lang("Save Complete", "保存完成"),
                               Lang("Write the mask column for every line and close", "为所有测线写入屏蔽列并关闭"));
    save->setDefault(true);
    auto* buttons = new QGridLayout;
    buttons->addWidget(returnAll, 0, 0);
    buttons->addWidget(help, 0, 1);
    buttons->addWidget(prev, 1, 0);
    buttons->addWidget(next, 1, 1);
    buttons->addWidget(save, 2, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(buttons);
    left->addStretch(1);
    left->addWidget(m_overview);

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));
    struct Tool {
        int command;
        QStyle::StandardPixmap icon;
        const char* en;
        const char* zh;
    };
    static const Tool kTools[] = {
        {CMarkingChart::kCmdSelect, QStyle::SP_ArrowForward, "Marquee Select", "框选"},
        {CMarkingChart::kCmdZoomArea, QStyle::SP_FileDialogContentsView, "Zoom in Selected Area", "放大选中区域"},
        {CMarkingChart::kCmdMove, QStyle::SP_ArrowUp, "Move", "移动"},
        {CMarkingChart::kCmdZoomOut, QStyle::SP_ArrowDown, "Zoom Out", "缩小"},
        {CMarkingChart::kCmdZoomInBar, QStyle::SP_ArrowUp, "Zoom In", "放大"},
        {CMarkingChart::kCmdReset, QStyle::SP_BrowserReload, "Reset", "复位"},
    };
    for (const Tool& t : kTools) {
        QAction* a = m_toolBar->addAction(style()->standardIcon(t.icon), Lang(t.en, t.zh));
        a->setToolTip(Lang(t.en, t.zh));
        a->setData(t.command);
        const int command = t.command;
        connect(a, &QAction::triggered, this, [this, command]() { m_chart->OnToolCommand(command); });
    }

    auto* right = new QVBoxLayout;
    right->addWidget(m_lineLabel);
    right->addWidget(m_toolBar);
    right->addWidget(m_chart, 1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);
    // Wide enough for the toolbar's six buttons with their texts.
    resize(1180, 600);

    // ---- start state -----------------------------------------------------
    ZrLine* cur = m_db ? m_db->GetCurLine() : nullptr;
    // One flag per point: 1 keeps it, 0 marks it.
    if (cur)
        m_keep.assign(static_cast<size_t>(std::max(0, cur->GetPointCount())), 1);
    loadSettings();
    m_status->addItem(Lang("Reset", "重置"));
    m_status->addItem(Lang("Null", "空值"));
    m_status->addItem(Lang("Append", "追加"));
    m_status->setCurrentIndex(kStatusReset);
    if (cur) {
        // Adding the first item to an empty combo box selects it and replaces the edit text. The
        // name is therefore saved here and put back after the selection is cleared; the mask
        // column is looked up by this text, not by the selected entry.
        const QString kept = m_mask->currentText();
        m_horizontal->addItem(Lang("Reference Point", "测点序号"));
        for (int i = 0; i < cur->GetChannelCount(); ++i) {
            ZrChannel* ch = cur->GetChannel(i);
            const QString name = ch ? ch->GetChannelName() : QString();
            m_horizontal->addItem(name);
            m_reference->addItem(name);
            m_mask->addItem(name);
        }
        m_mask->setCurrentIndex(-1);
        m_mask->setEditText(kept);
        const int x = m_db->GetXIndex();
        // Entry 0 is the point number, so column x is entry x + 1: with 5 columns there are 6
        // entries and x = 2 selects entry 3. No usable X column gives entry 0.
        m_horizontal->setCurrentIndex(x >= 0 && x + 1 < m_horizontal->count() ? x + 1 : 0);
        const int y = m_db->GetYIndex();
        // This list has no extra entry, so position and column agree; -1 leaves the charts
        // unloaded at the start.
        m_reference->setCurrentIndex(y >= 0 && y < m_reference->count() ? y : -1);
        m_refIndex = m_reference->currentIndex();
    }
    if (m_mask->currentText().isEmpty())
        m_mask->setEditText(Lang("Mask Column", "屏蔽列"));
    if (m_db) {
        // m_order holds database line indexes in sorted order, and Previous and Next walk along
        // it. An index outside the database is left out.
        m_db->ReSortLine();
        const int lines = m_db->GetLineCount();
        for (int k = 0; k < lines; ++k) {
            const int index = m_db->GetSortLineIndex(k);
            if (index >= 0 && index < lines)
                m_order.push_back(index);
        }
        // Starts at the current line, or at the first one when it is not in the list; -1 means
        // there are no lines.
        const auto it = std::find(m_order.begin(), m_order.end(), m_db->GetIndex());
        m_pos = it == m_order.end() ? (m_order.empty() ? -1 : 0) : static_cast<int>(it - m_order.begin());
    }
    m_chart->SetLinkedChart(m_overview);
    refreshLineLabel();
    if (CurrentLine() >= 0 && m_refIndex >= 0) {
        referenceRange(CurrentLine(), m_min, m_max);
        loadChartsWithKeep();
    }
    showLimits();

    AddCheckComboBox(m_mask, 1, true, Lang("Mask Column", "屏蔽列"));

    connect(m_reference, &QComboBox::currentIndexChanged, this, &CDlgPointMarking::OnReferenceColumnChanged);
    connect(m_horizontal, &QComboBox::currentIndexChanged, this, [this](int) { OnDisplayChanged(); });
    connect(m_mask, &QComboBox::currentIndexChanged, this, [this](int) { OnDisplayChanged(); });
    // activated fires on the user's choice alone, so the setCurrentIndex() calls inside
    // OnStatusChanged() do not run it again.
    connect(m_status, &QComboBox::activated, this, &CDlgPointMarking::OnStatusChanged);
    connect(apply, &QPushButton::clicked, this, &CDlgPointMarking::OnApplyLimits);
    connect(returnAll, &QPushButton::clicked, this, &CDlgPointMarking::OnReturnAll);
    connect(prev, &QPushButton::clicked, this, &CDlgPointMarking::OnPreviousLine);
    connect(next, &QPushButton::clicked, this, &CDlgPointMarking::OnNextLine);
    connect(help, &QPushButton::clicked, this, &CDlgPointMarking::ShowHelp);
    connect(save, &QPushButton::clicked, this, [this]() { OnSaveComplete(); });
}

// Turns the position in m_order into a database index: with the order 4, 0, 2 and m_pos = 1 the
// line is 0. Gives -1 when there is none, which callers have to allow for.
int CDlgPointMarking::CurrentLine() const
{
    if (m_pos < 0 || m_pos >= static_cast<int>(m_order.size()))
        return -1;
    return m_order[static_cast<size_t>(m_pos)];
}

int CDlgPointMarking::pointCount(int line) const
{
    ZrLine* zl = m_db && line >= 0 ? m_db->GetLine(line) : nullptr;
    return zl ? std::max(0, zl->GetPointCount()) : 0;
}

int CDlgPointMarking::horizontalSelection() const
{
    return std::max(0, m_horizontal->currentIndex());
}

// Closes without saving. OnSaveComplete() therefore ends with done(QDialog::Accepted), as a call
// to accept() would come back here and give Rejected.
void CDlgPointMarking::accept()
{
    reject();
}

void CDlgPointMarking::readValues()
{
    // A text that is no number keeps the value it had.
    bool ok = false;
    double v = m_minEdit->text().trimmed().toDouble(&ok);
    if (ok && ProcessTools::IsAllNumber(m_minEdit->text().trimmed()))
        m_min = v;
    v = m_maxEdit->text().trimmed().toDouble(&ok);
    if (ok && ProcessTools::IsAllNumber(m_maxEdit->text().trimmed()))
        m_max = v;
}

void CDlgPointMarking::showLimits()
{
    m_minEdit->setText(QString::number(m_min, 'g', 15));
    m_maxEdit->setText(QString::number(m_max, 'g', 15));
}

void CDlgPointMarking::refreshLineLabel()
{
    const int line = CurrentLine();
    m_lineLabel->setText(Lang("Line: ", "测线: ") + (line >= 0 && m_db ? m_db->GetLineFullName(line) : QString()));
}

// False leaves `min` and `max` as they were; a column with nothing but nulls gives true with 0 and
// 0.
bool CDlgPointMarking::referenceRange(int line, double& min, double& max) const
{
    ZrLine* zl = m_db && line >= 0 ? m_db->GetLine(line) : nullptr;
    ZrChannel* ch = zl && m_refIndex >= 0 && m_refIndex < zl->GetChannelCount() ? zl->GetChannel(m_refIndex) : nullptr;
    if (!ch)
        return false;
    min = max = 0.0;
    bool any = false;
    const int n = std::max(0, zl->GetPointCount());
    std::vector<double> values(static_cast<size_t>(n));
    zr::ReadMarkValues(ch, 0, n, values.data());
    for (const double v : values) {
        if (v == kMarkingNull)
            continue;
        // `any` keeps the starting 0 out of the range: 5, null, 8 gives 5 to 8, not 0 to 8.
        if (!any || v < min)
            min = v;
        if (!any || v > max)
            max = v;
        any = true;
    }
    return true;
}

// Goes by the text, with letter case, so a typed name finds its column too. The list is filled
// with one entry per column in column order, which makes the position the column index.
int CDlgPointMarking::FindMaskColumn() const
{
    const QString text = m_mask->currentText();
    if (text.isEmpty())
        return -1;
    return m_mask->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Starting flags for a line: Null gives all 0, Reset all 1, and Append reads the existing mask
// column, where 1, null, 1 becomes 1, 0, 1. Append without such a column also gives all 1. `found`
// tells whether the column exists, whatever the status.
std::vector<int> CDlgPointMarking::keepFromStatus(int line, int status, bool& found) const
{
    const int n = pointCount(line);
    const int column = FindMaskColumn();
    found = column >= 0;
    if (status == kStatusNull)
        return std::vector<int>(static_cast<size_t>(n), 0);
    std::vector<int> keep(static_cast<size_t>(n), 1);
    if (status == kStatusAppend && found) {
        ZrLine* zl = m_db->GetLine(line);
        ZrChannel* ch = zl && column < zl->GetChannelCount() ? zl->GetChannel(column) : nullptr;
        std::vector<double> values(static_cast<size_t>(n));
        zr::ReadMarkValues(ch, 0, n, values.data());
        for (size_t i = 0; i < values.size(); ++i)
            keep[i] = values[i] == kMarkingNull ? 0 : 1;
    }
    return keep;
}

// Replaces the stored state of the line only when the mask column exists; otherwise the flags go
// to m_keep alone.
void CDlgPointMarking::initKeepFromStatus()
{
    readValues();
    const int line = CurrentLine();
    bool found = false;
    m_keep = keepFromStatus(line, m_status->currentIndex(), found);
    if (found && line >= 0) {
        LineMarkState& s = m_states[line];
        s.min = m_min;
        s.max = m_max;
        s.keep = m_keep;
    }
}

// Remembers in m_chartLine which line the main chart really shows, -1 after a failed load.
// storeCurrentLine() reads the chart's records only when that is the current line.
void CDlgPointMarking::loadChartsWithKeep()
{
    const int line = CurrentLine();
    if (m_keep.empty()) {
        loadChartsWithLimits();
        return;
    }
    const bool loaded = m_chart->LoadProfileWithMarks(m_db, line, horizontalSelection(), m_refIndex, m_keep);
    m_overview->LoadProfileWithMarks(m_db, line, horizontalSelection(), m_refIndex, m_keep);
    m_chartLine = loaded ? line : -1;
}

void CDlgPointMarking::loadChartsWithLimits()
{
    const int line = CurrentLine();
    const bool loaded = m_chart->LoadProfile(m_db, line, horizontalSelection(), m_refIndex, m_max, m_min, -1);
    m_overview->LoadProfile(m_db, line, horizontalSelection(), m_refIndex, m_max, m_min, -1);
    m_chartLine = loaded ? line : -1;
}

// In Append the flags are read again from the mask column, so picking another one shows its nulls
// as marks.
void CDlgPointMarking::OnDisplayChanged()
{
    initKeepFromStatus();
    loadChartsWithKeep();
}

void CDlgPointMarking::OnStatusChanged(int status)
{
    // Append continues an existing column, so it needs one; otherwise the status goes back to
    // Reset and the flags are left alone.
    if (FindMaskColumn() < 0 && status == kStatusAppend) {
        zr::ZrMessageBox::Info(Lang("The mask column does not exist, the 'Append' option cannot be selected",
                                    "屏蔽列不存在,不能选择“追加”"),
                               QStringLiteral("Tip!"), this);
        m_status->setCurrentIndex(kStatusReset);
        return;
    }
    m_status->setCurrentIndex(status);
    m_mask->setEnabled(status != kStatusAppend);
    if (status == kStatusAppend)
        initKeepFromStatus();
    else
        m_keep.assign(static_cast<size_t>(pointCount(CurrentLine())), status == kStatusNull ? 0 : 1);
    loadChartsWithKeep();
}

void CDlgPointMarking::OnReferenceColumnChanged(int index)
{
    m_refIndex = index;
    refreshLineLabel();
    const int line = CurrentLine();
    if (referenceRange(line, m_min, m_max))
        showLimits();
    // Marks belong to points, not to the reference column, so stored flags are used again for the
    // new column.
    const auto it = m_states.find(line);
    if (it != m_states.end()) {
        m_keep = it->second.keep;
        // OnApplyLimits() can create a state that has limits but no flags yet; the status then
        // supplies them.
        if (m_keep.empty()) {
            const int status = m_status->currentIndex();
            if (status == kStatusAppend)
                return;
            m_keep.assign(static_cast<size_t>(pointCount(line)), status == kStatusNull ? 0 : 1);
        }
    } else {
        bool found = false;
        m_keep = keepFromStatus(line, m_status->currentIndex(), found);
        if (m_status->currentIndex() == kStatusAppend && !found)
            return;
    }
    loadChartsWithKeep();
}

// Marks in the chart alone; the flags reach m_states later through storeCurrentLine(), while the
// limits are stored at once.
void CDlgPointMarking::OnApplyLimits()
{
    readValues();
    const QString maxText = m_maxEdit->text().trimmed();
    const QString minText = m_minEdit->text().trimmed();
    // A text that IsAllNumber() rejects opens its side, although readValues() keeps the old value
    // in the member: minimum 10 with a rejected maximum passes 99999999999 and 10 to the chart.
    const double upper = ProcessTools::IsAllNumber(maxText) ? maxText.toDouble() : kMarkingNoUpper;
    const double lower = ProcessTools::IsAllNumber(minText) ? minText.toDouble() : -kMarkingNoUpper;
    m_chart->MarkOutside(upper, lower);
    const int line = CurrentLine();
    if (line >= 0) {
        LineMarkState& s = m_states[line];
        s.min = m_min;
        s.max = m_max;
    }
}

void CDlgPointMarking::OnReturnAll()
{
    const int line = CurrentLine();
    ZrLine* zl = m_db && line >= 0 ? m_db->GetLine(line) : nullptr;
    ZrChannel* ch = zl && m_refIndex >= 0 && m_refIndex < zl->GetChannelCount() ? zl->GetChannel(m_refIndex) : nullptr;
    if (ch) {
        // The limits span the values present: a null is no value, and showing
        // 4294967295 as the maximum only hid the real range of the line.
        const int n = std::max(0, zl->GetPointCount());
        std::vector<double> values(static_cast<size_t>(n));
        zr::ReadMarkValues(ch, 0, n, values.data());
        values.erase(std::remove(values.begin(), values.end(), ZR_NULL_VALUE), values.end());
        m_min = m_max = 0.0;
        if (!values.empty()) {
            const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
            m_min = *lo;
            m_max = *hi;
        }
        showLimits();
    }
    refreshLineLabel();
    m_keep.assign(static_cast<size_t>(pointCount(line)), 1);
    // A state that exists must be reset too, or coming back to the line would bring the old marks
    // back. A line without one gets it from storeCurrentLine().
    const auto it = m_states.find(line);
    if (it != m_states.end()) {
        it->second.min = m_min;
        it->second.max = m_max;
        it->second.keep = m_keep;
    }
    loadChartsWithKeep();
}

// Files the chart's marks and the limits under the current line, so it has to run before m_pos
// changes or the column is written.
void CDlgPointMarking::storeCurrentLine()
{
    const int line = CurrentLine();
    if (line < 0)
        return;
    const int n = pointCount(line);
    if (m_chartLine == line) {
        const std::vector<MarkRecord>& records = m_chart->Records();
        // Starts from 0, so a point for which the chart has no record counts as marked: 5 points
        // with 4 records leave the fifth at 0.
        m_keep.assign(static_cast<size_t>(n), 0);
        for (size_t i = 0; i < m_keep.size() && i < records.size(); ++i)
            m_keep[i] = records[i].marked ? 0 : 1;
    } else if (m_keep.size() != static_cast<size_t>(n)) {
        // The charts never showed this line (no reference column): its flags
        // are what the status gave, not the chart's empty record list.
        bool found = false;
        m_keep = keepFromStatus(line, m_status->currentIndex(), found);
    }
    LineMarkState& s = m_states[line];
    s.min = m_min;
    s.max = m_max;
    s.keep = m_keep;
}

// Order matters: typed limits are read and the line is stored while m_pos still points to it. At
// either end the line is stored but nothing moves.
void CDlgPointMarking::move(int step)
{
    readValues();
    // The status is fixed from the first step on, because writeMaskColumn() applies the same one
    // to the lines never visited.
    m_status->setEnabled(false);
    storeCurrentLine();
    const int target = m_pos + step;
    if (target < 0 || target >= static_cast<int>(m_order.size()))
        return;
    m_pos = target;
    refreshLineLabel();
    const int line = CurrentLine();
    const auto it = m_states.find(line);
    if (it != m_states.end()) {
        m_min = it->second.min;
        m_max = it->second.max;
        m_keep = it->second.keep;
    } else {
        // A first visit takes its flags from the status and its limits from the line just left,
        // since m_min and m_max are unchanged.
        bool found = false;
        m_keep = keepFromStatus(line, m_status->currentIndex(), found);
        LineMarkState& s = m_states[line];
        s.min = m_min;
        s.max = m_max;
        s.keep = m_keep;
    }
    showLimits();
    loadChartsWithKeep();
}

void CDlgPointMarking::OnPreviousLine() { move(-1); }

void CDlgPointMarking::OnNextLine() { move(1); }

// Drops a numeric ending and counts from 1 to the first free name: "Mask_3" tries "Mask_1", then
// "Mask_2"; "a_b" keeps its ending and tries "a_b_1".
QString CDlgPointMarking::MakeUniqueColumnName(const QString& name) const
{
    QString base = name;
    const int cut = base.lastIndexOf(QLatin1Char('_'));
    if (cut >= 0) {
        const QString tail = base.mid(cut + 1);
        // An empty ending passes too, so "Mask_" leads to "Mask_1" and not to "Mask__1".
        const bool digits = std::all_of(tail.begin(), tail.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (digits)
            base = base.left(cut);
    }
    for (int k = 1; k < std::numeric_limits<int>::max(); ++k) {
        const QString candidate = QStringLiteral("%1_%2").arg(base).arg(k);
        if (!m_db || !m_db->ExistChannelName(candidate))
            return candidate;
    }
    return base;
}

// A false return leaves the dialog open with its marks, so the user can try again.
bool CDlgPointMarking::OnSaveComplete()
{
    m_cancelled = false;
    if (!CheckControlSet() || !m_db)
        return false;
    if (CurrentLine() < 0)
        return false;
    storeCurrentLine();

    const QString name = m_mask->currentText();
    int column = FindMaskColumn();
    // Asked when an existing column would be replaced. Append updates it on purpose and is not
    // asked, nor is another try after a yes.
    if (column >= 0 && !m_overwriteConfirmed && m_status->currentIndex() != kStatusAppend) {
        if (!zr::ZrMessageBox::AskYesNo(
                Lang("The mask column already exists. Whether overwrite it?", "屏蔽列已存在,是否覆盖?"),
                QStringLiteral("Tip!"), this)) {
            m_mask->setEditText(MakeUniqueColumnName(name));
            return false;
        }
        m_overwriteConfirmed = true;
    }
    if (column < 0 && m_db->ExistChannelName(name)) {
        // Another column has this name in other letter case: it is not the
        // mask column, and a new column cannot take the name.
        m_mask->setEditText(MakeUniqueColumnName(name));
        zr::ZrMessageBox::Info(Lang("A column with this name in other letter case exists; a free name is proposed.",
                                    "已有仅大小写不同的同名列,已建议一个可用的名称。"),
                               QStringLiteral("Tip!"), this);
        return false;
    }

    // Comes before AddChannel(), so the new column is part of what ResumeDB() takes back. Each
    // return below has to clear it.
    m_db->SetCheckpoint();
    bool created = false;
    if (column < 0) {
        // A negative result means failure; no point has been written by then, so the checkpoint is
        // dropped without a restore.
        column = m_db->AddChannel(name, 0, 1);
        if (column < 0) {
            m_db->ClearCheckpoint();
            zr::ZrMessageBox::Info(Lang("The mask column could not be created. %1", "无法创建屏蔽列。%1")
                                       .arg(m_db->GetLastError()),
                                   QStringLiteral("Tip!"), this);
            return false;
        }
        created = true;
    }
    if (m_progress.begin)
        m_progress.begin(Lang("Interactively delete points...", "交互式删除测点..."));
    const bool written = writeMaskColumn(column);
    if (m_progress.end)
        m_progress.end();
    if (!written) {
        // Cancelled: the database is as before the tool (a new column gone
        // too); the marks stay in the dialog for another try.
        m_db->ResumeDB();
        m_db->ClearCheckpoint();
        m_cancelled = true;
        return false;
    }
    m_db->ClearCheckpoint();
    // Must follow the write: selecting the new entry runs OnDisplayChanged(), which replaces the
    // current line's stored flags by those of the status.
    if (created) {
        m_mask->addItem(m_db->GetChannelName(column));
        m_mask->setCurrentIndex(m_mask->count() - 1);
        m_overwriteConfirmed = true;
    }
    saveSettings();
    done(QDialog::Accepted);
    return true;
}

// Lines with a stored state get their flags. The others get the constant, 1 for Reset and null for
// Null, and are skipped in Append, which keeps what the column has there. A false return leaves
// earlier lines written, so the caller has to restore the checkpoint.
bool CDlgPointMarking::writeMaskColumn(int column)
{
    const int status = m_status->currentIndex();
    const int lines = m_db->GetLineCount();
    long long total = 0;
    for (int i = 0; i < lines; ++i)
        if (status != kStatusAppend || m_states.count(i))
            total += pointCount(i);
    const double constant = status == kStatusNull ? kMarkingNull : 1.0;
    long long passed = 0;
    for (int i = 0; i < lines; ++i) {
        const auto it = m_states.find(i);
        if (status == kStatusAppend && it == m_states.end())
            continue;
        ZrLine* zl = m_db->GetLine(i);
        ZrChannel* ch = zl && column < zl->GetChannelCount() ? zl->GetChannel(column) : nullptr;
        if (!ch)
            continue;
        const int n = std::max(0, zl->GetPointCount());
        const std::vector<int>* keep = it != m_states.end() ? &it->second.keep : nullptr;
        // The line's column is built in memory and written in one call.
        std::vector<double> values(static_cast<size_t>(n), constant);
        // A point past the end of the stored flags is written as null: flags 1, 0 on a line of 3
        // points give 1, null, null.
        for (int j = 0; j < n; ++j, ++passed) {
            if (keep)
                values[static_cast<size_t>(j)] =
                    static_cast<size_t>(j) < keep->size() && (*keep)[static_cast<size_t>(j)] == 1 ? 1.0 : kMarkingNull;
            if (passed % kMarkingStepBlock == 0 && m_progress.step && !m_progress.step(passed, total))
                return false;
        }
        // A column of another length keeps its length: written point by point.
        if (ch->GetChannelPointCount() != n || !ch->SetChannelData(values.data(), n))
            for (int j = 0; j < n; ++j)
                ch->SetValue(j, values[static_cast<size_t>(j)]);
    }
    // Without a step callback the write cannot be cancelled; with one, this last report still can.
    return !m_progress.step || m_progress.step(total, total);
}

// An empty stored name leaves the edit empty, and the constructor then puts in the default one.
void CDlgPointMarking::loadSettings()
{
    if (!m_db)
        return;
    CXMLSetting* store = m_db->GetXmlDBSetting();
    CXMLElement el = store->GetElement(store->GetRootElement(kMarkingRoot), kMarkingElement);
    m_mask->setEditText(store->ReadElement(el, kMarkingKey));
}

// Called after a successful write, with m_db already checked; the stored text is what
// loadSettings() shows next time.
void CDlgPointMarking::saveSettings()
{
    CXMLSetting* store = m_db->GetXmlDBSetting();
    CXMLElement el = store->GetElement(store->GetRootElement(kMarkingRoot), kMarkingElement);
    store->WriteElement(el, kMarkingKey, m_mask->currentText());
    store->Save();
}
