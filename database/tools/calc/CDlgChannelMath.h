#pragma once
// CDlgChannelMath: the Database Calculator. The user composes a formula over
// the columns of the database with the dialog's buttons, keys and column list
// (the formula box itself is read-only), names an output column, and
// "Compute" evaluates the formula for every selected line into that column
// (or into a new array column when the result is an array).
//
// A run is all or nothing: the database's checkpoint is taken before the
// first write, and a cancel on the progress display, a formula that fails on
// some line or an output column that cannot be made return the database to
// where it was before "Compute" was pressed, the user's earlier unsaved edits
// included. A formula that does not read (unbalanced brackets, an unknown
// column, ...) is refused before anything is written.
//
// Every handler is callable without exec(), which is how the tests drive it.
#include <QString>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgChannelMathTabRegular;
class CDlgChannelMathTabSpecial;
class CDlgChannelMathTabTrig;
class CDlgGridView;
class QComboBox;
class QKeyEvent;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ZrDataBase;

class CDlgChannelMath : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over the database window's spreadsheet view (its database is used; the
    // window is redrawn after a run that had to be undone).
    explicit CDlgChannelMath(CDlgGridView* view, QWidget* parent = nullptr);
    // Over a database without a view.
    explicit CDlgChannelMath(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgChannelMath() override;

    // Runs the dialog modally (through the modal-dialog seam) until it is
    // closed: a run that had to be undone after the dialog was hidden for the
    // progress display shows it again, with the formula as it was.
    int RunModal();

    // Replaces the progress display (tests); the default is the global one.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // ---- handlers ------------------------------------------------------------

    // Fills the column list and the output combo from the current line: the
    // column names, or in array mode one entry per array label ("label[array]"
    // in the list, the label in the combo; labels compared ignoring case,
    // first spelling kept) and the plain columns. The combo's text becomes
    // "Calculation Results". No current line: both stay empty.
    void FillColumnLists();
    // Inserts the selected list entry in single quotes.
    void OnColumnListSelChange();
    // Keypad buttons 1558 ("0") to 1569 ("Null").
    void OnKeypadButton(int id);
    // Shows the page of tab `index` (0 regular, 1 functions, 2 trigonometric).
    void OnTabSelChange(int index);
    // Deletes the selection, else the whole quoted column name or the one
    // character before the caret.
    void OnBackspace();
    void OnClearAll();
    // "Compute". True when the run went through and the dialog closed with
    // OK; false when the dialog stays open (a check failed, the formula was
    // refused, or the run was cancelled or failed and has been undone).
    bool OnCompute();
    // The formula box's key filter: true when the key was used (Backspace,
    // digits, the decimal point, the numeric pad's operators, undo and redo).
    bool FilterFormulaKey(QKeyEvent* event);

    // How the last OnCompute ended.
    enum class Outcome {
        None,           // not pressed yet
        CheckFailed,    // an empty field: the base class told the user
        Refused,        // the formula or the output column was refused before any write
        Completed,      // every selected line computed; the dialog closed with OK
        Failed,         // the formula failed on a line: undone, told
        OutputRefused,  // the output column could not be made: undone, silent
        Cancelled,      // cancelled on the progress display: undone
    };
    Outcome LastOutcome() const { return m_outcome; }
    // Set when the dialog hid itself for a run that was then undone: the
    // modal loop shows it again.
    bool ReopenRequested() const { return m_reopen; }

    // ---- controls --------------------------------------------------------------

    QListWidget* ColumnList() const { return m_list; }
    QPlainTextEdit* FormulaBox() const { return m_formula; }
    QComboBox* OutputCombo() const { return m_output; }
    QTabWidget* Tabs() const { return m_tabs; }
    QRadioButton* RegularRadio() const { return m_regularRadio; }
    QRadioButton* ArrayRadio() const { return m_arrayRadio; }
    CDlgChannelMathTabRegular* RegularPage() const { return m_regular; }
    CDlgChannelMathTabSpecial* SpecialPage() const { return m_special; }
    CDlgChannelMathTabTrig* TrigPage() const { return m_trig; }
    QString FormulaText() const;

    // "Not an effective formula!" and its caption "Mathematical Formula".
    static QString NotEffectiveText();
    static QString FormulaCaption();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void accept() override;

private:
    void build();
    void insert(const QString& text, int caretBack = 0);
    void tellNotEffective(const QString& detail);

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    zr::ZrToolProgress m_progress;
    Outcome m_outcome = Outcome::None;
    bool m_reopen = false;

    QListWidget* m_list = nullptr;
    QPlainTextEdit* m_formula = nullptr;
    QComboBox* m_output = nullptr;
    QTabWidget* m_tabs = nullptr;
    QRadioButton* m_regularRadio = nullptr;
    QRadioButton* m_arrayRadio = nullptr;
    CDlgChannelMathTabRegular* m_regular = nullptr;
    CDlgChannelMathTabSpecial* m_special = nullptr;
    CDlgChannelMathTabTrig* m_trig = nullptr;
};
