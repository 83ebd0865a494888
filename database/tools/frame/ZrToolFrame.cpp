/*
 * Gives the tools their common steps: choosing columns and lines, remembering inputs, refusing
 * protected columns, and running a change that can be undone. Column combos keep the channel index
 * in the data of each entry, and all selecting and reading goes through that data, not the
 * position. A ZrToolRun sets a checkpoint on its databases and ends with Commit, or with Cancel,
 * which its destructor calls for a run still open. ZrStepper passes progress on and remembers a
 * cancel until the next Begin.
 */
#include "database/tools/frame/ZrToolFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

#include <algorithm>

#include "app/progress/ZrBusyGuard.h"
#include "app/progress/ZrGlobalProgress.h"
#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/CDlgChannelSelection.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace zrtool {

QString ListSelectionText()
{
    return Lang("List Selection", "列表选择");
}

void ToolMessage(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, QStringLiteral("Zoral"), QMessageBox::Ok, QMessageBox::Information, parent);
}

// ---- column combos ---------------------------------------------------------

int FillColumnCombo(QComboBox* combo, ZrDataBase* db, const ColumnComboOptions& options)
{
    if (!combo)
        return 0;
    combo->clear();
    // This entry carries -1, which IsListSelection looks for and ColumnOfEntry rejects. It is not
    // counted in the returned number.
    if (options.listSelection)
        combo->addItem(ListSelectionText(), QVariant(-1));
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    // Columns are taken from the current line, so without one the combo holds at most the list
    // entry.
    if (!line)
        return 0;
    int added = 0;
    const int count = line->GetChannelCount();
    for (int i = 0; i < count; ++i) {
        ZrChannel* ch = line->GetChannel(i);
        if (!ch)
            continue;
        if (options.skipProtected && ch->GetChannelProtect() == 1)
            continue;
        if (options.numericOnly && ch->GetChannelDataStyle() != 0)
            continue;
        // The index goes into the data because skipped columns shift the positions: if column 1 is
        // left out, entry 1 carries 2 when there is no list entry.
        combo->addItem(ch->GetChannelName(), QVariant(i));
        ++added;
    }
    return added;
}

// Gives -1 for a position outside the combo, for an entry without a number in its data and for the
// list entry, so callers need a single check.
int ColumnOfEntry(const QComboBox* combo, int entry)
{
    if (!combo || entry < 0 || entry >= combo->count())
        return -1;
    bool ok = false;
    const int channel = combo->itemData(entry).toInt(&ok);
    return ok && channel >= 0 ? channel : -1;
}

int CurrentColumn(const QComboBox* combo)
{
    return combo ? ColumnOfEntry(combo, combo->currentIndex()) : -1;
}

bool IsListSelection(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return false;
    bool ok = false;
    // The order counts: toInt sets `ok`, and && reads it only afterwards.
    return combo->itemData(combo->currentIndex()).toInt(&ok) == -1 && ok;
}

bool SelectColumn(QComboBox* combo, int channel)
{
    if (!combo)
        return false;
    if (channel >= 0)
        for (int k = 0; k < combo->count(); ++k)
            if (ColumnOfEntry(combo, k) == channel) {
                combo->setCurrentIndex(k);
                return true;
            }
    // A column that is not listed clears the selection, so an earlier choice cannot pass for the
    // requested one.
    combo->setCurrentIndex(-1);
    return false;
}

void PreselectX(QComboBox* combo, ZrDataBase* db)
{
    // Without an X column in the database the combo keeps whatever it has selected.
    if (db && db->GetXIndex() != -1)
        SelectColumn(combo, db->GetXIndex());
}

void PreselectY(QComboBox* combo, ZrDataBase* db)
{
    if (db && db->GetYIndex() != -1)
        SelectColumn(combo, db->GetYIndex());
}

// Turns the combo's choice into channel indices, opening the picker for the list entry. An empty
// result can mean that nothing was chosen or that the picker was closed; only `cancelled` tells
// the two apart.
std::vector<int> ResolveColumns(QComboBox* combo, ZrDataBase* db, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (!combo || !db)
        return {};
    if (IsListSelection(combo)) {
        CDlgChannelSelection picker(db, combo->window());
        if (zr::ZrModalDialog::Run(picker) != QDialog::Accepted) {
            if (cancelled)
                *cancelled = true;
            return {};
        }
        return picker.m_vecChannels;
    }
    const int channel = CurrentColumn(combo);
    if (channel < 0)
        return {};
    return {channel};
}

// ---- line scope ------------------------------------------------------------

void FillScopeCombo(QComboBox* combo, bool activateWording, int scope)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItem(activateWording ? Lang("Activate Line", "激活测线") : Lang("Current Line", "当前测线"));
    combo->addItem(Lang("Selected Lines", "选中测线"));
    combo->addItem(Lang("All Lines", "所有测线"));
    // Entry positions double as scope numbers, so the order of the three entries above must stay.
    // A scope outside 0 to 2 selects the first.
    combo->setCurrentIndex(scope >= 0 && scope < 3 ? scope : 0);
}

// Returns line indices in ascending order. An unknown scope, or a current index outside the lines,
// gives an empty list, so a tool looping over it does nothing.
std::vector<int> LinesOfScope(ZrDataBase& db, int scope)
{
    std::vector<int> lines;
    const int count = db.GetLineCount();
    switch (scope) {
    case kCurrentLine: {
        const int cur = db.GetIndex();
        if (cur >= 0 && cur < count)
            lines.push_back(cur);
        break;
    }
    case kSelectedLines:
        return SelectedLines(db);
    case kAllLines:
        lines.reserve(static_cast<size_t>(std::max(0, count)));
        for (int i = 0; i < count; ++i)
            lines.push_back(i);
        break;
    default:
        break;
    }
    return lines;
}

std::vector<int> SelectedLines(ZrDataBase& db)
{
    std::vector<int> lines;
    const int count = db.GetLineCount();
    for (int i = 0; i < count; ++i)
        if (db.GetLineSelect(i))
            lines.push_back(i);
    return lines;
}

QString LineTypeNameFromLetter(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Defined");
    // Only the first character counts, in either case: "l12" gives Line, while "12" gives Defined.
    switch (text.at(0).toUpper().unicode()) {
    case 'L':
        return QStringLiteral("Line");
    case 'B':
        return QStringLiteral("Base");
    case 'T':
        return QStringLiteral("Tie");
    case 'S':
        return QStringLiteral("Test");
    case 'R':
        return QStringLiteral("Trend");
    case 'P':
        return QStringLiteral("Special");
    default:
        return QStringLiteral("Defined");
    }
}

// ---- remembered inputs -----------------------------------------------------

ZrToolSettings::ZrToolSettings(ZrDataBase* db, const QString& family, const QString& tool)
    : m_db(db), m_family(family), m_tool(tool)
{
}

// The tool's name is part of the key: tool "A" and parameter "B" give "A:B". Read and Write both
// build it here, so a changed form would no longer find stored values.
QString ZrToolSettings::Key(const QString& parameter) const
{
    return m_tool + QLatin1Char(':') + parameter;
}

QString ZrToolSettings::ElementName() const
{
    return m_family + QLatin1Char(':') + m_tool;
}

// An empty result stands for a missing database or store as well as for an empty value; the
// restoring methods treat these alike.
QString ZrToolSettings::Read(const QString& parameter) const
{
    if (!m_db)
        return QString();
    CXMLSetting* store = m_db->GetXmlDBSetting();
    if (!store)
        return QString();
    CXMLElement el = store->GetElement(store->GetRootElement(m_family), ElementName());
    return store->ReadElement(el, Key(parameter));
}

// Changes only the settings object of the database; Save has to be called afterwards to have that
// object saved.
void ZrToolSettings::Write(const QString& parameter, const QString& value)
{
    if (!m_db)
        return;
    CXMLSetting* store = m_db->GetXmlDBSetting();
    if (!store)
        return;
    CXMLElement el = store->GetElement(store->GetRootElement(m_family), ElementName());
    store->WriteElement(el, Key(parameter), value);
}

bool ZrToolSettings::Save()
{
    if (!m_db)
        return false;
    CXMLSetting* store = m_db->GetXmlDBSetting();
    return store && store->Save();
}

void ZrToolSettings::RestoreIndex(QComboBox* combo, const QString& parameter, Apply apply) const
{
    if (!combo)
        return;
    const QString text = Read(parameter).trimmed();
    bool ok = false;
    const int index = text.toInt(&ok);
    if (!ok) {
        // Text that is not a number selects the first entry under Always and otherwise leaves the
        // combo alone.
        if (apply == Always)
            combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
        return;
    }
    // A stored number that no longer fits clears the selection: 7 in a combo of 3 entries gives
    // -1.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void ZrToolSettings::RestoreText(QComboBox* combo, const QString& parameter, Apply apply) const
{
    if (!combo)
        return;
    const QString text = Read(parameter);
    if (text.isEmpty() && apply == SkipEmpty)
        return;
    if (combo->isEditable()) {
        // The index is cleared first because changing it also changes the edit text, which would
        // overwrite the restored one.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
        return;
    }
    if (text.isEmpty()) {
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
        return;
    }
    // findText returns -1 for a text that is no longer listed, which leaves nothing selected.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
}

void ZrToolSettings::RestoreText(QWidget* edit, const QString& parameter, Apply apply) const
{
    if (!edit)
        return;
    // A combo box has no "text" property of its own; without this branch the value would land in a
    // dynamic property and not be shown.
    if (auto* combo = qobject_cast<QComboBox*>(edit)) {
        RestoreText(combo, parameter, apply);
        return;
    }
    const QString text = Read(parameter);
    if (text.isEmpty() && apply == SkipEmpty)
        return;
    // Set by name, so every widget with a writable "text" property works, such as a QLineEdit.
    edit->setProperty("text", text);
}

// ---- protected columns -----------------------------------------------------

int FirstProtectedColumn(ZrDataBase& db, const std::vector<int>& columns)
{
    const int count = db.GetChannelCount();
    // Indices outside the database are passed over, so a -1 for no column does not count as
    // protected.
    for (int c : columns)
        if (c >= 0 && c < count && db.GetProtected(c) == 1)
            return c;
    return -1;
}

QString ProtectedColumnText()
{
    return Lang("Data column is being protected!", "数据列处于保护状态！");
}

// True means the message was shown and the caller must stop before writing.
bool RefuseProtectedColumns(ZrDataBase& db, const std::vector<int>& columns, QWidget* parent)
{
    if (FirstProtectedColumn(db, columns) < 0)
        return false;
    ToolMessage(ProtectedColumnText(), parent);
    return true;
}

// ---- output columns ----------------------------------------------------------

int OutputColumn(ZrDataBase& db, const QString& name, int dataStyle)
{
    const QString trimmed = name.trimmed();
    // A name of blanks only gives -1 and adds no column.
    if (trimmed.isEmpty())
        return -1;
    return db.AddChannel(trimmed, dataStyle, 1);
}

// ---- the tool run -------------------------------------------------------------

ZrToolRun::ZrToolRun(ZrDataBase& db, const void* busyKey) : m_db(db)
{
    // The guard is taken before the checkpoint is set. Commit and Cancel do not release it, so it
    // lasts beyond the end of the change.
    if (busyKey)
        m_busy.push_back(std::make_unique<ZrBusyGuard>(busyKey));
    m_db.SetCheckpoint();
}

void ZrToolRun::Include(ZrDataBase& other, const void* busyKey)
{
    // Each database gets one checkpoint per run. The main database, one already included, or a
    // call after the run has ended is ignored.
    if (!m_open || &other == &m_db || std::find(m_others.begin(), m_others.end(), &other) != m_others.end())
        return;
    if (busyKey)
        m_busy.push_back(std::make_unique<ZrBusyGuard>(busyKey));
    other.SetCheckpoint();
    m_others.push_back(&other);
}

std::vector<ZrDataBase*> ZrToolRun::Databases() const
{
    // The main database comes first, followed by the others in the order they were included.
    std::vector<ZrDataBase*> all{&m_db};
    all.insert(all.end(), m_others.begin(), m_others.end());
    return all;
}

ZrToolRun::~ZrToolRun()
{
    // A run left by an early return or an exception is rolled back, so a tool has to call Commit
    // to keep its changes.
    if (m_open)
        Cancel();
}

const void* BusyKeyOf(CDlgGridView* view)
{
    // A null view gives a null key, for which ZrToolRun takes no guard.
    return view ? static_cast<const void*>(view->GetDocument()) : nullptr;
}

zr::ZrToolProgress GlobalToolProgress()
{
    zr::ZrToolProgress p;
    p.begin = [](const QString& caption, int delayMs) {
        BeginGlobalProgress(delayMs);
        SetGlobalProgressTitle(caption);
    };
    p.step = [](long long done, long long total) {
        // The display takes int counts: scale large totals down alike.
        while (total > 0x7fffffffLL || done > 0x7fffffffLL) {
            // Both numbers are halved together, which keeps their ratio: 6 of 8 billion becomes 3
            // of 4 and then 1.5 of 2, which fits an int.
            total /= 2;
            done /= 2;
        }
        return StepGlobalProgress(static_cast<int>(std::max(0LL, done)), static_cast<int>(std::max(0LL, total))) != 0;
    };
    p.end = [] { EndGlobalProgress(); };
    return p;
}

void ZrToolRun::Commit()
{
    if (!m_open)
        return;
    // Cleared before the databases are visited, so the destructor does not roll back a committed
    // run.
    m_open = false;
    for (ZrDataBase* db : Databases())
        db->ClearCheckpoint();
}

void ZrToolRun::Cancel()
{
    if (!m_open)
        return;
    m_open = false;
    for (ZrDataBase* db : Databases()) {
        // The roll back needs the checkpoint, so clearing comes second.
        db->ResumeDB();
        db->ClearCheckpoint();
    }
}

void ZrStepper::Begin(const QString& caption, int delayMs)
{
    m_cancelled = false;
    m_begun = true;
    if (m_progress.begin)
        m_progress.begin(caption, delayMs);
}

// Returns false once the step callback has refused, and from then on without asking it again.
// Without a callback the work goes on.
bool ZrStepper::Step(long long done, long long total)
{
    if (m_cancelled)
        return false;
    if (m_progress.step && !m_progress.step(done, total))
        m_cancelled = true;
    return !m_cancelled;
}

void ZrStepper::End()
{
    // The end callback runs only after a Begin, and a second End does nothing.
    if (m_begun && m_progress.end)
        m_progress.end();
    m_begun = false;
}

// ---- refresh -------------------------------------------------------------------

void RefreshAfterTool(CDlgGridView* view, ZrDataBase* db)
{
    // Shows the line that is current in the database after the run, which the tool may have
    // changed.
    if (view && db)
        view->RefreshLineView(db->GetIndex(), true);
}

} // namespace zrtool
