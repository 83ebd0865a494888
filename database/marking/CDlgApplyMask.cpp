/*
 * Copies the nulls of one column into up to three others on the lines of the database. The
 * constructor fills the four lists from the current line and restores the remembered positions; OK
 * goes through accept() to OnApplyMask(), which checks the choices, sets a checkpoint, writes
 * point by point and reports progress. From the checkpoint on, a run ends either by restoring the
 * database and staying open, or by dropping the checkpoint, refreshing the view, saving the
 * choices and closing.
 */
#include "database/marking/CDlgApplyMask.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

// Tested for in the reference column and written to the others. The == test is exact, since a
// double holds this whole number without rounding.
constexpr double kApplyNull = 4294967295.0;
const QString kApplyRoot = QStringLiteral("ApplyMaskSection");
const QString kApplyElement = QStringLiteral("ApplyMask:ApplyMask");
// In the order of the `combos` arrays in loadSettings() and saveSettings(), with the reference
// list last; the three must change together.
const QString kApplyKeys[4] = {QStringLiteral("ApplyMask:First"), QStringLiteral("ApplyMask:Second"),
                          QStringLiteral("ApplyMask:Third"), QStringLiteral("ApplyMask:Mask")};
constexpr long long kApplyStepBlock = 4096;

} // namespace

CDlgApplyMask::CDlgApplyMask(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr),
      m_progress(zr::FrameMarkProgress())
{
    setWindowTitle(Lang("Mask Column by Reference Column", "参考列屏蔽指定列"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\DataSelectionFolder\\MaskSpecifiedColumnByReferenceColumn.htm"));
    auto* grid = new QGridLayout;
    const auto addRow = [&](int row, const QString& text, QComboBox*& combo) {
        combo = new QComboBox(this);
        combo->setMinimumContentsLength(16);
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
    };
    addRow(0, Lang("Mask Reference Column", "屏蔽参考列"), m_reference);
    addRow(1, Lang("Apply Data Column 1", "应用数据列1"), m_applied[0]);
    addRow(2, Lang("Apply Data Column 2", "应用数据列2"), m_applied[1]);
    addRow(3, Lang("Apply Data Column 3", "应用数据列3"), m_applied[2]);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Lang("OK", "确定"));
    buttons->button(QDialogButtonBox::Ok)->setToolTip(
        Lang("Set the chosen columns to null where the reference column is null",
             "在参考列为空值处将所选列置为空值"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Lang("Cancel", "取消"));
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(Lang("Close without changes", "不做修改并关闭"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgApplyMask::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgApplyMask::reject);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    // The blank first entry means no column and shifts the rest by one, so column 0 is entry 1
    // here but entry 0 in the reference list.
    for (QComboBox* c : m_applied)
        c->addItem(QString());
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (line) {
        for (int i = 0; i < m_db->GetChannelCount(); ++i) {
            ZrChannel* ch = line->GetChannel(i);
            const QString name = ch ? ch->GetChannelName() : m_db->GetChannelName(i);
            m_reference->addItem(name);
            for (QComboBox* c : m_applied)
                c->addItem(name);
        }
    }
    for (QComboBox* c : {m_reference, m_applied[0], m_applied[1], m_applied[2]})
        c->setCurrentIndex(-1);
    loadSettings();
    // Lists without a usable remembered position fall back to their first entry: blank for the
    // applied ones, the first column for the reference. An empty reference list stays at -1, which
    // OnApplyMask() refuses.
    for (QComboBox* c : {m_reference, m_applied[0], m_applied[1], m_applied[2]})
        if (c->currentIndex() < 0 && c->count() > 0)
            c->setCurrentIndex(0);
}

// Positions are stored, not names; with 4 entries in a list, "3" is taken and "4" is ignored.
void CDlgApplyMask::loadSettings()
{
    if (!m_db)
        return;
    CXMLSetting* store = m_db->GetXmlDBSetting();
    CXMLElement el = store->GetElement(store->GetRootElement(kApplyRoot), kApplyElement);
    QComboBox* combos[4] = {m_applied[0], m_applied[1], m_applied[2], m_reference};
    for (int k = 0; k < 4; ++k) {
        const QString text = store->ReadElement(el, kApplyKeys[k]);
        if (text.isEmpty())
            continue;
        bool ok = false;
        const int pos = text.trimmed().toInt(&ok);
        // A remembered position the lists no longer have selects nothing.
        if (ok && pos >= 0 && pos < combos[k]->count())
            combos[k]->setCurrentIndex(pos);
    }
}

// Uses m_db unchecked, so it may be called only after OnApplyMask() has tested it.
void CDlgApplyMask::saveSettings()
{
    CXMLSetting* store = m_db->GetXmlDBSetting();
    CXMLElement el = store->GetElement(store->GetRootElement(kApplyRoot), kApplyElement);
    QComboBox* combos[4] = {m_applied[0], m_applied[1], m_applied[2], m_reference};
    for (int k = 0; k < 4; ++k)
        store->WriteElement(el, kApplyKeys[k], QString::number(combos[k]->currentIndex()));
    store->Save();
}

// Does not call the base accept(), which would close the dialog even after a failed check;
// OnApplyMask() closes it through done().
void CDlgApplyMask::accept()
{
    OnApplyMask();
}

bool CDlgApplyMask::OnApplyMask()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    const int ref = m_reference->currentIndex();
    if (ref < 0) {
        zr::ZrMessageBox::Info(Lang("Current mask reference channel is empty", "当前屏蔽参考列为空"),
                               QStringLiteral("Tip!"), this);
        return false;
    }
    int pos[3];
    for (int k = 0; k < 3; ++k)
        pos[k] = std::max(0, m_applied[k]->currentIndex());
    if (pos[0] == 0 && pos[1] == 0 && pos[2] == 0) {
        zr::ZrMessageBox::Info(Lang("All entries of applied channel cannot be empty", "应用数据列不能全部为空"),
                               QStringLiteral("Tip!"), this);
        return false;
    }
    // Blank entries may repeat: positions 0, 0, 2 pass, while 2, 0, 2 are refused by the
    // comparison of the first with the third.
    if ((pos[0] && (pos[0] == pos[1] || pos[0] == pos[2])) || (pos[1] && pos[1] == pos[2])) {
        zr::ZrMessageBox::Info(Lang("The applied channel cannot be selected repeatedly", "应用数据列不能重复选择"),
                               QStringLiteral("Tip!"), this);
        return false;
    }

    // Total work for the progress: every point of the reference column.
    const int lines = m_db->GetLineCount();
    long long total = 0;
    for (int i = 0; i < lines; ++i)
        if (ZrLine* line = m_db->GetLine(i))
            if (ZrChannel* ch = line->GetChannel(ref))
                total += std::max(0, ch->GetChannelPointCount());

    // Must precede the first write, and each way out from here has to clear it.
    m_db->SetCheckpoint();
    if (m_progress.begin)
        m_progress.begin(Lang("Mask specific channel with reference channel...", "用参考列屏蔽指定列..."));
    // Restores before clearing, as the checkpoint is what the database returns to, and gives false
    // so that the loop can return its result directly.
    const auto cancel = [&]() {
        m_db->ResumeDB();
        m_db->ClearCheckpoint();
        if (m_progress.end)
            m_progress.end();
        m_cancelled = true;
        return false;
    };
    long long passed = 0;
    for (int i = 0; i < lines; ++i) {
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* rc = line ? line->GetChannel(ref) : nullptr;
        const int n = rc ? rc->GetChannelPointCount() : 0;
        if (n <= 0)
            continue;
        ZrChannel* targets[3] = {nullptr, nullptr, nullptr};
        for (int k = 0; k < 3; ++k)
            if (pos[k] > 0)
                targets[k] = line->GetChannel(pos[k] - 1);
        // Reads the reference column ahead of the line's writes, so the tests use its values as
        // they were even if it is also an applied column.
        std::vector<double> values(static_cast<size_t>(n));
        zr::ReadMarkValues(rc, 0, n, values.data());
        for (int j = 0; j < n; ++j, ++passed) {
            // A target shorter than the reference column is written to its own end; points past
            // the reference column's end keep their values.
            if (values[static_cast<size_t>(j)] == kApplyNull)
                for (ZrChannel* t : targets)
                    if (t && j < t->GetChannelPointCount())
                        t->SetValue(j, kApplyNull);
            // Reports at passed = 0, 4096, 8192 and so on, counted across lines; a false from
            // step() is the user's cancel.
            if (passed % kApplyStepBlock == 0 && m_progress.step && !m_progress.step(passed, total))
                return cancel();
        }
    }
    // The last report can still cancel, so it comes before the checkpoint is dropped.
    if (m_progress.step && !m_progress.step(total, total))
        return cancel();
    m_db->ClearCheckpoint();
    if (m_progress.end)
        m_progress.end();
    if (m_view)
        m_view->RefreshLineView(m_db->GetIndex(), true);
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
