#pragma once
// CDlgSearchReplace: "Search/Replace of Column Data". Finds the cells of one
// column whose spreadsheet text matches a value, through the lines of a
// range from the current one, and replaces the text of the cell found last
// ("Replace", after the "Tip" prompt) or of every matching cell ("Replace
// All", one tool run: a cancel returns the database to where it was, earlier
// unsaved edits kept). Closed with the window's close box.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

// The "Tip" prompt before a single replacement.
class CDlgSearchReplace_PointOut : public CZoralDialogEx {
    Q_OBJECT
public:
    enum Answer { DoNotReplace = 0, Replace = 1, ReplaceAndStopAsking = 2 };

    explicit CDlgSearchReplace_PointOut(QWidget* parent = nullptr);

    // Yes / No as the buttons do.
    void OnYes();
    void OnNo();
    // The answer after the prompt ended (DoNotReplace unless Yes was pressed).
    Answer GetAnswer() const { return m_answer; }

    QCheckBox* DontTipBox() const { return m_dontTip; }
    QPushButton* YesButton() const { return m_yes; }
    QPushButton* NoButton() const { return m_no; }

    // The prompt's text.
    static QString PromptText();

private:
    QCheckBox* m_dontTip = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
    Answer m_answer = DoNotReplace;
};

class CDlgSearchReplace : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSearchReplace(CDlgGridView* view, QWidget* parent = nullptr);

    // Replaces the progress display (tests); the default is the main frame's.
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // The buttons: true when a match was shown (SearchNext, ReplaceOne) or
    // the replacement ran to its end (ReplaceAll).
    bool SearchNext();
    bool ReplaceOne();
    bool ReplaceAll();

    QComboBox* RangeCombo() const { return m_range; }
    QComboBox* ColumnCombo() const { return m_column; }
    QLineEdit* ValueEdit() const { return m_value; }
    QLineEdit* ReplaceEdit() const { return m_replace; }
    QCheckBox* MatchCaseBox() const { return m_matchCase; }
    QCheckBox* MatchWholeBox() const { return m_matchWhole; }
    QCheckBox* SearchUpBox() const { return m_searchUp; }
    QPushButton* SearchNextButton() const { return m_searchNext; }
    QPushButton* ReplaceButton() const { return m_replaceOne; }
    QPushButton* ReplaceAllButton() const { return m_replaceAll; }

    int LastFoundPoint() const { return m_lastFound; }
    bool AsksBeforeReplacing() const { return m_askBeforeReplace; }
    // The number "Replace All" replaced last; -1 before one ran.
    long long LastReplacedCount() const { return m_replacedCount; }
    bool WasCancelled() const { return m_cancelled; }

private:
    void build();
    void loadSettings();
    void saveSettings();
    // Whether the column of the current line is numeric.
    bool isNumericColumn(int column) const;
    // Forgets the last found point when the search inputs changed since the
    // last search; remembers them when `remember`.
    void followInputs(int column, const QString& value, bool matchCase, bool whole, bool remember);

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    zr::ZrToolProgress m_progress;
    QComboBox* m_range = nullptr;
    QComboBox* m_column = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_matchWhole = nullptr;
    QCheckBox* m_searchUp = nullptr;
    QPushButton* m_searchNext = nullptr;
    QPushButton* m_replaceOne = nullptr;
    QPushButton* m_replaceAll = nullptr;

    int m_lastFound = -1;
    int m_lastColumn = -1;
    QString m_lastValue;
    bool m_lastMatchCase = true;
    bool m_lastWhole = true;
    bool m_askBeforeReplace = true;
    long long m_replacedCount = -1;
    bool m_cancelled = false;
};
