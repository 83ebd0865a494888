// "Select Calculation Point": two lists of a line's soundings and the moves
// between them.
#include "section/electrical/CDlgPointSelect.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zr::section {

namespace {

// The record index travels in the item's UserRole data, apart from the text: the text may be a
// channel value or "*", from which no index could be recovered. OnBnClickedOk reads the choice
// back from this role alone.
void AddPointItem(QListWidget* list, const QString& text, int point)
{
    // Made without a parent; addItem hands the ownership to the list.
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, point);
    list->addItem(item);
}

// Moves the highlighted items (or all) of `from` to the end of `to`, in
// their order.
void MovePointItems(QListWidget* from, QListWidget* to, bool all)
{
    // The rows are gathered before anything is removed, since taking items out during the walk
    // would shift the rows still to be visited.
    std::vector<int> rows;
    for (int row = 0; row < from->count(); ++row) {
        if (all || from->item(row)->isSelected())
            rows.push_back(row);
    }
    for (int row : rows) {
        // A new item is made from the text and the index, so the highlight is not carried over to
        // the other list.
        const QListWidgetItem* item = from->item(row);
        AddPointItem(to, item->text(), item->data(Qt::UserRole).toInt());
    }
    // Removal runs from the bottom up so that the gathered rows stay valid. With rows 1 and 3,
    // taking 1 first would turn row 3 into row 2; taking 3 first leaves row 1 where it was.
    // takeItem gives up the list's ownership, hence the delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete from->takeItem(*it);
}

QPushButton* PointMoveButton(QWidget* owner, const char* text, int id, const QString& tip)
{
    auto* button = new QPushButton(QString::fromLatin1(text), owner);
    CZoralDialogEx::SetControlId(button, id);
    button->setToolTip(tip);
    // A push button in a dialog is auto-default unless told otherwise, and Enter would then press
    // a focused move button instead of OK.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Builds the widgets and connections only. The point lists stay empty until OnInitDialog, because
// the line index and the presets are members the caller sets after construction.
CDlgPointSelect::CDlgPointSelect(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_pDataBase(db)
{
    setWindowTitle(Tr("Select Calculation Point", "选择计算点"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::"));
    m_cmbFiducialChannel = new QComboBox(this);
    // The width follows a minimum of 16 characters and not the longest entry, so a long channel
    // name does not widen the dialog.
    m_cmbFiducialChannel->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cmbFiducialChannel->setMinimumContentsLength(16);
    m_cmbFiducialChannel->setToolTip(Tr("How the points are labelled: by number or by a channel's value",
                                        "测点的标注方式：按序号或按某列的值"));
    SetControlId(m_cmbFiducialChannel, kFiducialChannel);
    m_lstNotCalculate = new QListWidget(this);
    m_lstCalculate = new QListWidget(this);
    SetControlId(m_lstNotCalculate, kNotCalculate);
    SetControlId(m_lstCalculate, kCalculate);
    m_lstNotCalculate->setToolTip(Tr("Points that are not drawn", "不绘制的测点"));
    m_lstCalculate->setToolTip(Tr("Points that are drawn", "要绘制的测点"));
    for (QListWidget* list : {m_lstNotCalculate, m_lstCalculate}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The order of the rows is the order of insertion. Sorting by text would put "10" before
        // "2" and break the rule that moved items go to the end.
        list->setSortingEnabled(false);
        list->setMinimumSize(150, 260);
    }
    auto* right = PointMoveButton(this, ">", kMoveRight, Tr("Calculate the highlighted points", "计算高亮的测点"));
    auto* left = PointMoveButton(this, "<", kMoveLeft, Tr("Do not calculate the highlighted points", "不计算高亮的测点"));
    auto* allRight = PointMoveButton(this, ">>", kMoveAllRight, Tr("Calculate all points", "计算全部测点"));
    auto* allLeft = PointMoveButton(this, "<<", kMoveAllLeft, Tr("Calculate no point", "全部不计算"));

    auto* top = new QHBoxLayout;
    auto* channelLabel = new QLabel(Tr("Points Fiducial Channel", "测点标注列"), this);
    channelLabel->setBuddy(m_cmbFiducialChannel);
    top->addWidget(channelLabel);
    top->addWidget(m_cmbFiducialChannel, 1);

    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* b : {right, left, allRight, allLeft})
        moves->addWidget(b);
    // With a stretch of 1 above and 2 below, the buttons sit a third of the way down the spare
    // height.
    moves->addStretch(2);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(Tr("Not Calculate", "不计算"), this), 0, 0, Qt::AlignHCenter);
    lists->addWidget(new QLabel(Tr("Calculate", "计算"), this), 0, 2, Qt::AlignHCenter);
    lists->addWidget(m_lstNotCalculate, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(m_lstCalculate, 1, 2);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QDialogButtonBox::Ok);
    ok->setText(Tr("OK", "确定"));
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ok->setToolTip(Tr("Draw the points of the Calculate list", "绘制“计算”列表中的测点"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QDialogButtonBox::Cancel);
    cancel->setText(Tr("Cancel", "取消"));
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancel->setToolTip(Tr("Close without changes", "不做修改并关闭"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addWidget(box);

    // `activated` fires for a choice made by the user, not for setCurrentIndex, so OnInitDialog
    // has to call the handler itself after presetting the list.
    connect(m_cmbFiducialChannel, &QComboBox::activated, this, [this] { OnSelchangeFiducialChannel(); });
    connect(right, &QPushButton::clicked, this, [this] { OnMoveRight(); });
    connect(left, &QPushButton::clicked, this, [this] { OnMoveLeft(); });
    connect(allRight, &QPushButton::clicked, this, [this] { OnMoveAllRight(); });
    connect(allLeft, &QPushButton::clicked, this, [this] { OnMoveAllLeft(); });
    // Goes to this class's accept(), where an empty choice is refused before the dialog can close.
    connect(box, &QDialogButtonBox::accepted, this, &CDlgPointSelect::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CDlgPointSelect::~CDlgPointSelect() = default;

bool CDlgPointSelect::OnInitDialog()
{
    // Cleared before the line is looked up, so that a failed opening shows nothing left from an
    // earlier call.
    m_cmbFiducialChannel->clear();
    m_lstNotCalculate->clear();
    m_lstCalculate->clear();
    ZrLine* line = m_pDataBase && m_nLineIndex >= 0 ? m_pDataBase->GetLine(m_nLineIndex) : nullptr;
    if (!line)
        return false;
    // Entry 0 stands for the record number, which puts channel c at entry c + 1: a preset
    // m_nFiducialChannel of 3 labels the points by channel 2.
    m_cmbFiducialChannel->addItem(Tr("Fiducial Points", "测点序号"));
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* channel = line->GetChannel(c);
        // A channel that cannot be had still takes an entry, with an empty name; skipping it would
        // shift the positions of the channels after it.
        m_cmbFiducialChannel->addItem(channel ? channel->GetChannelName() : QString());
    }
    // A preset outside the list is ignored, and the combo box stays on entry 0, which became
    // current when it was added to the empty list.
    if (m_nFiducialChannel >= 0 && m_nFiducialChannel < m_cmbFiducialChannel->count())
        m_cmbFiducialChannel->setCurrentIndex(m_nFiducialChannel);
    OnSelchangeFiducialChannel();
    return true;
}

void CDlgPointSelect::OnSelchangeFiducialChannel()
{
    if (m_nLineIndex < 0)
        return;
    m_lstNotCalculate->clear();
    m_lstCalculate->clear();
    ZrLine* line = m_pDataBase ? m_pDataBase->GetLine(m_nLineIndex) : nullptr;
    if (!line)
        return;
    const int position = m_cmbFiducialChannel->currentIndex();
    // Undoes the offset of the list: entry 0, or no entry at all (-1), means no channel and labels
    // by number.
    const ZrChannel* channel = position > 0 ? line->GetChannel(position - 1) : nullptr;
    if (position > 0 && !channel)
        return;
    // A chosen channel decides the number of points by its own count, so switching the labelling
    // can change which soundings are offered.
    const int count = channel ? channel->GetChannelPointCount() : line->GetPointCount();
    if (count <= 0)
        return;
    // One flag per sounding instead of a search of the preset for each: a
    // line may hold hundreds of thousands of soundings.
    std::vector<char> chosen(static_cast<size_t>(count), 0);
    for (int p : m_arrPointIndex) {
        if (p >= 0 && p < count)
            chosen[static_cast<size_t>(p)] = 1;
    }
    // An empty cell is shown as "*", so that its row can still be seen and picked.
    auto label = [channel](int i) {
        if (!channel)
            return QString::number(i);
        const QString text = channel->GetData(i, true);
        return text.isEmpty() ? QStringLiteral("*") : text;
    };
    // Painting is suspended while this list, which may get nearly every sounding of the line, is
    // filled.
    m_lstNotCalculate->setUpdatesEnabled(false);
    for (int i = 0; i < count; ++i) {
        if (!chosen[static_cast<size_t>(i)])
            AddPointItem(m_lstNotCalculate, label(i), i);
    }
    m_lstNotCalculate->setUpdatesEnabled(true);
    // A preset sounding the line no longer has (the database changed since
    // the layer was built) is not offered.
    for (int p : m_arrPointIndex) {
        if (p >= 0 && p < count)
            AddPointItem(m_lstCalculate, label(p), p);
    }
}

void CDlgPointSelect::OnMoveRight() { MovePointItems(m_lstNotCalculate, m_lstCalculate, false); }

void CDlgPointSelect::OnMoveLeft() { MovePointItems(m_lstCalculate, m_lstNotCalculate, false); }

void CDlgPointSelect::OnMoveAllRight() { MovePointItems(m_lstNotCalculate, m_lstCalculate, true); }

void CDlgPointSelect::OnMoveAllLeft() { MovePointItems(m_lstCalculate, m_lstNotCalculate, true); }

bool CDlgPointSelect::OnBnClickedOk()
{
    // Tested before m_arrPointIndex is touched, so a refusal keeps the preset that
    // OnSelchangeFiducialChannel refills the lists from.
    if (m_lstCalculate->count() == 0) {
        ZrMessageBox::Show(Tr("Please select at least one column of data!", "请至少选择一列数据！"),
                           Tr("Select Column", "选择列"), QMessageBox::Ok, QMessageBox::Critical, this);
        return false;
    }
    m_arrPointIndex.clear();
    m_arrPointIndex.reserve(static_cast<size_t>(m_lstCalculate->count()));
    for (int row = 0; row < m_lstCalculate->count(); ++row)
        m_arrPointIndex.push_back(m_lstCalculate->item(row)->data(Qt::UserRole).toInt());
    // Moves append to the end, so the rows reflect the order of the clicks: rows holding 7, 2 and
    // 4 are returned as 2, 4, 7.
    std::sort(m_arrPointIndex.begin(), m_arrPointIndex.end());
    return true;
}

void CDlgPointSelect::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

} // namespace zr::section
