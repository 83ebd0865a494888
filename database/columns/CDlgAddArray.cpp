/*
 * Adds one element to a chosen array channel, or to all array channels, and can fill it from an
 * existing column on the selected lines. The work has two stages: OnOK() checks the inputs and
 * reduces them to a plan, and Insert() later carries that plan out without reading the controls
 * that shaped it. Insert() therefore needs a successful OnOK() first, and it uses the plan up. Its
 * changes run under a database checkpoint, so a failed insertion or a cancel takes back the arrays
 * already extended. The inputs are stored after a completed run and offered again by the next
 * dialog.
 */
#include "database/columns/CDlgAddArray.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/progress/ZrToolProgress.h"
#include "app/progress/ZrBusyGuard.h"
#include "database/columns/ZrColumnUi.h"
#include "database/columns/ZrDialogText.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

// restoreInputs() and saveInputs() share these names; after a change here, values stored under the
// old ones are no longer found.
const QString kRoot = QStringLiteral("ChannelHead");
const QString kElement = QStringLiteral("ChannelHead:NewArrayChannel");
const QString kKeyArray = QStringLiteral("NewArrayChannel:Array");
const QString kKeyData = QStringLiteral("NewArrayChannel:Data");
const QString kKeyPos = QStringLiteral("NewArrayChannel:Pos");
const QString kKeySync = QStringLiteral("NewArrayChannel:Synchro");

// The main frame's delayed progress, or nothing without a frame.
CDlgAddArray::Progress FrameProgress()
{
    const zr::ZrToolProgress frame = zr::FrameToolProgress();
    CDlgAddArray::Progress p;
    // begin is copied into the lambda because frame is a local that ends with this function.
    p.begin = [begin = frame.begin](const QString& caption) { begin(caption, 500); };
    p.step = frame.step;
    p.end = frame.end;
    return p;
}

// On failure value keeps what the caller put there, so callers preset their default. " 7 " gives
// 7; an empty text or "2.5" fails.
bool ParseInt(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

CDlgAddArray::CDlgAddArray(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db), m_progress(FrameProgress())
{
    setWindowTitle(Lang("Add Array Channel", "添加数组单元"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\AddArrayChannel.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    // row is captured by reference, so the order of the calls is the order of the rows.
    auto addRow = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    m_array = new QComboBox(this);
    m_array->setEditable(true);
    // A typed name must not join the list: OnOK() searches the list to tell an existing array from
    // a new one.
    m_array->setInsertPolicy(QComboBox::NoInsert);
    m_array->setToolTip(Lang("The array that gets the new element", "要添加单元的数组"));
    addRow(Lang("Array Name", "数组名"), m_array);
    m_data = new QComboBox(this);
    m_data->setToolTip(Lang("\"New\" leaves the element empty; a column fills it on the selected lines",
                            "“新建”为空单元；选择数据列则在选中测线上复制其数据"));
    addRow(Lang("Insert Data", "插入数据"), m_data);
    m_pos = new QLineEdit(QStringLiteral("1"), this);
    m_pos->setToolTip(Lang("Element number the new element gets (1 = first)", "新单元的序号（1 为第一个）"));
    addRow(Lang("Insert Position", "插入位置"), m_pos);
    m_sync = new QComboBox(this);
    // The order matters: OnOK() takes index 1 as all arrays, and the index itself is what gets
    // stored.
    m_sync->addItems({Lang("Apply to Current Array ", "应用于当前数组 "),
                      Lang("Synchronize to All Arrays ", "同步到所有数组 ")});
    m_sync->setCurrentIndex(1);
    addRow(Lang("Sync to Array ", "同步到数组 "), m_sync);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(zr::MakeOkCancelHelp(this));

    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (line) {
        m_data->addItem(Lang("New", "新建"));
        QStringList labels;
        for (int i = 0; i < line->GetChannelCount(); ++i) {
            ZrChannel* ch = line->GetChannel(i);
            if (!ch)
                continue;
            m_data->addItem(ch->GetChannelName());
            const QString label = ch->GetChannelArrayLabel();
            // Several channels can carry the same array label; it is listed once, ignoring case.
            if (!label.trimmed().isEmpty() && !labels.contains(label, Qt::CaseInsensitive))
                labels.push_back(label);
        }
        m_data->setCurrentIndex(0);
        m_array->addItems(labels);
        m_array->setCurrentIndex(labels.isEmpty() ? -1 : 0);
        // Must follow the filling of the combo boxes, since stored indices are checked against
        // their entry counts.
        restoreInputs();
    }
    setMinimumWidth(360);
    adjustSize();
}

// Needs a non-null m_db; the constructor calls it only after finding a current line.
void CDlgAddArray::restoreInputs()
{
    CXMLSetting* store = m_db->GetXmlDBSetting();
    if (!store)
        return;
    CXMLElement el = store->GetElement(store->GetRootElement(kRoot), kElement);
    // The box is editable, so a stored name that is not in the list still appears as typed text.
    const QString array = store->ReadElement(el, kKeyArray);
    if (!array.isEmpty())
        m_array->setCurrentText(array);
    int index = 0;
    // Stored indices come from a file: only one that names an entry is used.
    if (ParseInt(store->ReadElement(el, kKeyData), index) && index >= 0 && index < m_data->count())
        m_data->setCurrentIndex(index);
    const QString pos = store->ReadElement(el, kKeyPos);
    if (!pos.isEmpty())
        m_pos->setText(pos);
    if (ParseInt(store->ReadElement(el, kKeySync), index) && index >= 0 && index < m_sync->count())
        m_sync->setCurrentIndex(index);
}

void CDlgAddArray::saveInputs()
{
    CXMLSetting* store = m_db->GetXmlDBSetting();
    if (!store)
        return;
    CXMLElement el = store->GetElement(store->GetRootElement(kRoot), kElement);
    store->WriteElement(el, kKeyArray, m_array->currentText());
    store->WriteElement(el, kKeyData, QString::number(m_data->currentIndex()));
    store->WriteElement(el, kKeyPos, m_pos->text());
    store->WriteElement(el, kKeySync, QString::number(m_sync->currentIndex()));
    store->Save();
}

void CDlgAddArray::accept()
{
    // OnOK() closes the dialog through QDialog::accept(); calling the unqualified accept() there
    // would come straight back here.
    OnOK();
}

// Copies column src to dst on every selected line. Returns false only when the progress step asks
// to stop, leaving the lines done so far changed, so the caller must roll back. Progress runs over
// all arrays: with 3 arrays of 1000 points, array index 1 starts at 1000 of 3000.
bool CDlgAddArray::copyColumn(int src, int dst, long long arrayIndex, long long arrays, long long totalPoints)
{
    const int lineCount = m_db->GetLineCount();
    long long done = arrayIndex * totalPoints;
    const long long total = totalPoints * arrays;
    for (int l = 0; l < lineCount; ++l) {
        if (!m_db->GetLineSelect(l))
            continue;
        ZrLine* line = m_db->GetLine(l);
        if (!line)
            continue;
        const int points = std::max(0, line->GetPointCount());
        ZrChannel* from = line->GetChannel(src);
        ZrChannel* to = line->GetChannel(dst);
        if (from && to) {
            // Whole columns at a time: the same result as point by point,
            // without a round trip per cell.
            if (from->GetChannelDataStyle() != ZR_STYLE_NUMERIC) {
                // The text count is fitted to the line's points: a short column gains empty texts,
                // a long one is cut.
                std::vector<QString> texts = from->GetChannelTexts();
                texts.resize(static_cast<size_t>(points));
                to->SetChannelTexts(texts);
            } else {
                std::vector<double> values = from->GetChannelValues();
                // Missing values are padded with the null value; a plain resize would pad with
                // zeros, which read as data.
                values.resize(static_cast<size_t>(points), ZR_NULL_VALUE);
                to->SetChannelData(values.data(), points);
            }
        }
        // Lines without one of the channels count too, because totalPoints includes them.
        done += points;
        if (m_progress.step && !m_progress.step(done, total))
            return false;
    }
    return true;
}

bool CDlgAddArray::OnOK()
{
    // Dropped first, so that a refused attempt leaves no earlier plan for Insert() to run.
    m_plan.reset();
    ClearCheckSet();
    AddCheckComboBox(m_array, kTextNotEmpty, true);
    AddCheckComboBox(m_data, kTextNotEmpty, true);
    AddCheckEditBox(m_pos, kInteger, true);
    if (!CheckControlSet())
        return false;
    if (!m_db || !m_db->GetCurLine())
        return false;

    const QString array = m_array->currentText().trimmed();
    if (array.isEmpty()) {
        zr::ZrMessageBox::Info(Lang("Please enter the array name!", "请输入数组名！"), QStringLiteral("Tip!"), this);
        return false;
    }
    const int data = m_data->currentIndex();
    int position = 1;
    ParseInt(m_pos->text(), position);
    // From the 1-based input to a 0-based position: 3 becomes 2, while 1, 0 and negative numbers
    // become 0.
    const int pos = std::max(0, position - 1);
    int sync = m_sync->currentIndex();
    // A name not in the list, compared without case, is a new array: only that one is extended,
    // whatever the sync choice.
    if (m_array->findText(array, Qt::MatchFixedString) < 0)
        sync = 0;

    // The arrays to extend, the chosen one first.
    QStringList arrays;
    // The chosen array is moved to the front because Insert() copies a plain source column into
    // the first array only and reports that array's new column.
    if (sync == 1) {
        m_db->GetChannelArrayLabel(arrays);
        for (int i = 0; i < arrays.size(); ++i) {
            if (zr::SameName(arrays[i], array)) {
                arrays.removeAt(i);
                break;
            }
        }
        arrays.push_front(array);
    } else {
        arrays = QStringList{array};
    }

    Plan plan;
    // The source: an element of the chosen array is followed by its element
    // position in each array; any other column by its index.
    const int dataColumn = data >= 1 ? data - 1 : -1;
    // Entry 0 is "New" and gives -1, as does no selection; entry 3 gives column 2.
    if (dataColumn >= 0 && dataColumn < m_db->GetChannelCount()) {
        std::vector<int> elements;
        m_db->GetArChannelIndex(array, elements);
        const auto it = std::find(elements.begin(), elements.end(), dataColumn);
        if (it != elements.end()) {
            // With elements in columns 4, 5, 6 and source column 5, j is 1. Inserting at pos 0 or
            // 1 pushes it to 2; inserting at pos 2 leaves it at 1.
            int j = static_cast<int>(it - elements.begin());
            if (j >= pos)
                ++j; // the element moves up with the insertion
            plan.sourcePos = j;
        } else {
            plan.sourceColumn = dataColumn;
        }
    }

    plan.arrays = arrays;
    plan.pos = pos;
    // Stored before the dialog closes, so that whatever reacts to the closing already finds the
    // plan.
    m_plan = plan;
    QDialog::accept();
    return true;
}

// Returns false without a plan or when an insertion fails. A cancel returns true with m_cancelled
// set, so the result alone does not tell that an element was added.
bool CDlgAddArray::Insert()
{
    m_cancelled = false;
    m_inserted = -1;
    if (!m_plan || !m_db)
        return false;
    const Plan plan = *m_plan;
    m_plan.reset();
    const QStringList& arrays = plan.arrays;
    const int pos = plan.pos;
    const std::optional<int> sourcePos = plan.sourcePos;
    int sourceColumn = plan.sourceColumn;

    long long totalPoints = 0;
    for (int l = 0; l < m_db->GetLineCount(); ++l)
        if (m_db->GetLineSelect(l))
            if (ZrLine* line = m_db->GetLine(l))
                totalPoints += std::max(0, line->GetPointCount());

    ZrBusyGuard busy(m_busyKey);
    // Set before the first insertion, so that ResumeDB() on the exits below goes back to the state
    // without any new element.
    m_db->SetCheckpoint();
    if (m_progress.begin)
        m_progress.begin(Lang("Insert Array...", "插入数组..."));
    const auto finish = [&]() {
        if (m_progress.end)
            m_progress.end();
    };
    // Asks once before anything is inserted, so an early cancel ends here.
    if (m_progress.step && !m_progress.step(0, 1)) {
        m_db->ResumeDB();
        m_db->ClearCheckpoint();
        finish();
        m_cancelled = true;
        return true;
    }

    const long long arrayCount = arrays.size();
    for (long long a = 0; a < arrayCount; ++a) {
        const QString& label = arrays[static_cast<int>(a)];
        const int n = m_db->InsertArrayChannel(label, pos, 0);
        if (n < 0) {
            // Nothing half done stays behind: earlier arrays lose their new
            // element too.
            const QString why = m_db->GetLastError();
            // The error text is fetched before this rollback, which could replace it.
            m_db->ResumeDB();
            m_db->ClearCheckpoint();
            finish();
            zr::ZrMessageBox::Info(Lang("The array element could not be inserted into %1. %2",
                                        "无法向数组 %1 插入单元。%2")
                                       .arg(label, why),
                                   QStringLiteral("Tip!"), parentWidget());
            return false;
        }
        if (a == 0)
            m_inserted = n;
        // The insertion moves columns from n on one to the right: source 5 becomes 6 when n is 3
        // and stays 5 when n is 7. The -1 for no source is never moved, as n is not negative here.
        if (sourceColumn >= n)
            ++sourceColumn;
        m_db->ReSortArrayChannelName(label);

        int src = -1;
        // Looked up afresh for each array, after its insertion, since the same element position is
        // a different column in each. An array too short for the position keeps its new element
        // unfilled.
        if (sourcePos) {
            std::vector<int> elements;
            m_db->GetArChannelIndex(label, elements);
            if (*sourcePos < static_cast<int>(elements.size()))
                src = elements[static_cast<size_t>(*sourcePos)];
        } else if (a == 0 && sourceColumn >= 0) {
            src = sourceColumn;
        }
        // Column 0 is a column like any other: it is copied too.
        if (src >= 0 && src != n && !copyColumn(src, n, a, arrayCount, totalPoints)) {
            m_db->ResumeDB();
            m_db->ClearCheckpoint();
            finish();
            m_cancelled = true;
            // The rollback removed the column this index named.
            m_inserted = -1;
            return true;
        }
    }
    // Brings the progress to its end even when nothing was copied; the answer is ignored, as the
    // work is done.
    if (m_progress.step)
        m_progress.step(1, 1);
    // Without a ResumeDB() before it, this keeps the changes.
    m_db->ClearCheckpoint();
    finish();
    saveInputs();
    return true;
}
