#pragma once
// What every line, column and database tool dialog shares, as small helpers
// a dialog calls from its initialisation and its OK handler:
//
//   - column combos: the channel names of the current line in channel order,
//     so that a combo index is a channel index (entry k is channel k-1 when
//     the combo starts with "List Selection");
//   - the line scope ("Current Line", "Selected Lines", "All Lines") and the
//     list of line indices it stands for;
//   - remembered inputs in the database's XML settings (one root element per
//     tool family, one element per tool, one text per parameter);
//   - the refusal of protected columns;
//   - the tool run: a checkpoint taken before the first write, so that a
//     cancelled or failed run returns the database exactly to where it was
//     (the user's earlier unsaved edits included);
//   - the refresh of the database window after the work.
//
// Nothing here shows a window of its own except the messages named below;
// messages go through the message-box seam so tests can answer them.
// UI thread only, except where a function says otherwise.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "app/progress/ZrToolProgress.h"

class CDlgGridView;
class CXMLSetting;
class ZrBusyGuard;
class QComboBox;
class QWidget;
class ZrDataBase;

namespace zrtool {

// The text of the first entry of a column combo that offers the picker.
QString ListSelectionText();

// A tool's own validation message: OK only, the application's name as
// caption. The dialog that shows it stays open.
void ToolMessage(const QString& text, QWidget* parent = nullptr);

// ---- column combos ---------------------------------------------------------

// Options of FillColumnCombo.
struct ColumnComboOptions {
    // "List Selection" first; entry k (k >= 1) is then channel k-1.
    bool listSelection = false;
    // Protected channels are left out. The combo index then no longer equals
    // the channel index: read the channel with ColumnOfEntry.
    bool skipProtected = false;
    // Only numeric (data style 0) channels (text channels left out, as above).
    bool numericOnly = false;
};

// Clears `combo` and fills it with the channel names of the current line of
// `db` in channel order (each entry carries its channel index as item data).
// No current line: the combo stays empty. Returns the number of column
// entries added (the "List Selection" entry not counted).
int FillColumnCombo(QComboBox* combo, ZrDataBase* db, const ColumnComboOptions& options = {});

// The channel index of combo entry `entry` (its item data), -1 for "List
// Selection", no entry (-1) or an entry out of range.
int ColumnOfEntry(const QComboBox* combo, int entry);
// The channel index of the current entry (as ColumnOfEntry).
int CurrentColumn(const QComboBox* combo);
// Whether the combo stands on "List Selection".
bool IsListSelection(const QComboBox* combo);
// Selects the entry whose channel index is `channel`; false (and nothing
// selected) when there is none.
bool SelectColumn(QComboBox* combo, int channel);
// Preselects the database's current X / Y channel in `combo` when it is set
// (GetXIndex / GetYIndex not -1) and the combo holds it.
void PreselectX(QComboBox* combo, ZrDataBase* db);
void PreselectY(QComboBox* combo, ZrDataBase* db);

// Resolves a column combo into channel indices: "List Selection" runs the
// shared column picker over `db` (CDlgChannelSelection) and gives its
// choice; any other entry gives that one channel. Empty when nothing is
// selected or the picker was cancelled (`cancelled` then true).
std::vector<int> ResolveColumns(QComboBox* combo, ZrDataBase* db, bool* cancelled = nullptr);

// ---- line scope ------------------------------------------------------------

enum ZrLineScope : int { kCurrentLine = 0, kSelectedLines = 1, kAllLines = 2 };

// Fills a scope combo with "Current Line" (or "Activate Line"), "Selected
// Lines", "All Lines" and selects `scope` (0 when out of range).
void FillScopeCombo(QComboBox* combo, bool activateWording = false, int scope = kCurrentLine);

// The line indices `scope` stands for: the current line (none when there is
// none); every selected line in database order; every line. Any other value
// gives no line.
std::vector<int> LinesOfScope(ZrDataBase& db, int scope);
// Every line whose selection flag is set, in database order (the lines of
// tools without a scope control).
std::vector<int> SelectedLines(ZrDataBase& db);

// The line-type name for the first character of a name, either case: "L"
// Line, "B" Base, "T" Tie, "S" Test, "R" Trend, "P" Special, any other
// (and an empty text) "Defined".
QString LineTypeNameFromLetter(const QString& text);

// ---- remembered inputs -----------------------------------------------------

// The remembered inputs of one tool: root element `family` ("ColumnTools"),
// element "family:tool" and keys "tool:parameter".
class ZrToolSettings {
public:
    ZrToolSettings(ZrDataBase* db, const QString& family, const QString& tool);

    // The stored text of `parameter` ("" when absent or without a database).
    QString Read(const QString& parameter) const;
    // Writes the text (kept in memory until Save).
    void Write(const QString& parameter, const QString& value);
    void WriteIndex(const QString& parameter, int index) { Write(parameter, QString::number(index)); }
    // Writes the settings file. False when it could not be written.
    bool Save();

    // How a tool applies a stored value.
    enum Apply {
        SkipEmpty,     // an empty stored text keeps the control's default
        Always         // an empty index selects the first entry, an empty text clears
    };
    // Applies a stored combo index. An index the combo does not hold (the
    // columns changed) selects nothing, so the input check asks for a choice.
    // A text that is not a whole number is treated like an empty one.
    void RestoreIndex(QComboBox* combo, const QString& parameter, Apply apply = SkipEmpty) const;
    // Applies a stored text: an editable combo gets it as its text; a
    // drop-down list selects the entry of that text (none when absent; an
    // empty text under Always selects the first entry).
    void RestoreText(QComboBox* combo, const QString& parameter, Apply apply = SkipEmpty) const;
    // Stored text into a line edit (or any widget with a "text" property).
    void RestoreText(QWidget* edit, const QString& parameter, Apply apply = SkipEmpty) const;

    // The full key of `parameter` ("tool:parameter") and the element name.
    QString Key(const QString& parameter) const;
    QString ElementName() const;

private:
    ZrDataBase* m_db = nullptr;
    QString m_family;
    QString m_tool;
};

// ---- protected columns -----------------------------------------------------

// The first of `columns` that is protected (GetChannelProtect 1) in `db`,
// or -1. Indices outside the database are ignored.
int FirstProtectedColumn(ZrDataBase& db, const std::vector<int>& columns);
// "Data column is being protected!".
QString ProtectedColumnText();
// Shows ProtectedColumnText and returns true when one of `columns` is
// protected; false (nothing shown) otherwise.
bool RefuseProtectedColumns(ZrDataBase& db, const std::vector<int>& columns, QWidget* parent = nullptr);

// ---- output columns ----------------------------------------------------------

// The index of a column named `name` (trimmed): an existing column of that
// name (ignoring case) is reused, else a new numeric one is added
// (AddChannel with flag 1). -1 when the name is empty or the column cannot
// be added; the database then is unchanged.
int OutputColumn(ZrDataBase& db, const QString& name, int dataStyle = 0);

// ---- the tool run -------------------------------------------------------------

// One run of a tool's work on a database. The constructor takes the
// checkpoint; Commit ends the run keeping its changes (as ordinary unsaved
// edits); Cancel (and the destructor of a run neither committed nor
// cancelled, such as one left by an exception) returns the database to its
// state at the constructor, the user's earlier unsaved edits included.
//
// With a busy key (the database window's document) the document counts as
// busy for the life of the run, so that no command of the window runs on it
// while a progress step lets events through.
//
// A tool that also changes another database (one open in another window)
// adds it with Include before writing to it: that database gets its own
// checkpoint (and busy key), and Commit / Cancel end or resume it together
// with the first one, so a cancel there keeps that window's earlier unsaved
// edits too.
class ZrToolRun {
public:
    explicit ZrToolRun(ZrDataBase& db, const void* busyKey = nullptr);
    ~ZrToolRun();
    ZrToolRun(const ZrToolRun&) = delete;
    ZrToolRun& operator=(const ZrToolRun&) = delete;

    // Takes a checkpoint on `other` too (nothing when it is the run's own
    // database or already included, or the run has ended).
    void Include(ZrDataBase& other, const void* busyKey = nullptr);
    void Commit();
    void Cancel();
    bool IsOpen() const { return m_open; }
    // The run's databases, its own first.
    std::vector<ZrDataBase*> Databases() const;

private:
    ZrDataBase& m_db;
    std::vector<ZrDataBase*> m_others;
    std::vector<std::unique_ptr<ZrBusyGuard>> m_busy;
    bool m_open = true;
};

// The busy key of a database window's view (its document); null without one.
const void* BusyKeyOf(CDlgGridView* view);

// Progress form C: the window-independent global progress display as a
// tool's progress (for work where no main-frame window is addressed).
zr::ZrToolProgress GlobalToolProgress();

// Progress form A (the frame's delayed indicator) as a tool's work sees it:
// Step(i, n) is true to go on, false once the user cancelled. Without a
// progress (empty functions) steps go on.
class ZrStepper {
public:
    ZrStepper() = default;
    explicit ZrStepper(zr::ZrToolProgress progress) : m_progress(std::move(progress)) {}
    void Begin(const QString& caption, int delayMs = 500);
    bool Step(long long done, long long total);
    void End();
    // Once the user cancelled (a step answered false), every later step
    // answers false too.
    bool Cancelled() const { return m_cancelled; }

private:
    zr::ZrToolProgress m_progress;
    bool m_begun = false;
    bool m_cancelled = false;
};

// ---- refresh -------------------------------------------------------------------

// After a tool's work: shows the current line again with the lines list
// (RefreshLineView(current, true)). Null view: nothing.
void RefreshAfterTool(CDlgGridView* view, ZrDataBase* db);

} // namespace zrtool
