#pragma once
// What the two column search dialogs share: the texts of one column of one
// line (read from the database once, formatted on demand with one plain
// formatter instead of a database call per cell), the two match rules, the
// order in which the replacing search visits lines, and the showing of a
// found cell in the spreadsheet.
#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

class CDlgGridView;
class ZrChannel;
class ZrDataBase;

namespace zrsearch {

// How numbers become cell texts.
enum class ZrCellTextKind {
    // "%.<decimals>f" of the stored number, the null value included
    // (the "Search" dialog's texts).
    Fixed,
    // The text the spreadsheet shows: the column's data format and decimals;
    // a missing number shows as "*".
    Shown,
};

// The samples of one channel of one line, read once.
class ZrColumnCells {
public:
    ZrColumnCells() = default;
    ZrColumnCells(const ZrChannel* channel, ZrCellTextKind kind);

    int Count() const { return m_count; }
    bool IsText() const { return m_isText; }
    // The cell text of point `index` (a point outside the channel reads as
    // missing).
    QString Text(int index) const;
    // The stored text of a point: a text sample as stored, a number as its
    // shortest exact text, a missing number as "*".
    QString Stored(int index) const;

    // Room for any plain number text.
    static constexpr int kPlainTextRoom = 400;
    // Numbers shown as plain ASCII text (no date, time or angle format):
    // true, with Text(index) written into `room`, for such a cell; false
    // when the cell needs Text.
    bool PlainText(int index, char* room, std::string_view& text) const;

private:
    int m_count = 0;
    // Plain cells: fixed with m_places decimals (m_places < 0: "%.15g").
    bool m_plain = false;
    int m_places = 0;
    bool m_isText = false;
    int m_decimals = 0;
    int m_format = 0;
    ZrCellTextKind m_kind = ZrCellTextKind::Fixed;
    std::vector<double> m_values;
    std::vector<QString> m_texts;
};

// The search value of the "Search" dialog: trimmed; "*" stands for the null
// value in the column's fixed-point form ("%.0f" for a text column).
QString SearchDialogValue(const QString& typed, const ZrChannel* channel);

// The "Search" dialog's rule: scheme 0 ("Local Match") is a case-sensitive
// containment whatever the features say; scheme 1 ("Exact Match") is
// equality, ignoring case with features 0 and exact with features 1.
bool SearchDialogMatches(const QString& cell, const QString& value, int scheme, int features);

// The replacing search's rule. `value` is already lowered when !matchCase.
bool ReplaceMatches(const QString& cell, const QString& value, bool matchCase, bool whole);

// One of the rules above, applied to the cells of a column: numbers shown
// as plain text are compared as ASCII bytes without making a text per cell,
// with the same answer.
class ZrCellMatcher {
public:
    enum class Rule {
        Contains,            // case-sensitive containment
        Equals,              // case-sensitive equality
        EqualsIgnoringCase,  // equality ignoring case
        ContainsLowered,     // the lowered cell contains the (lowered) value
        EqualsLowered,       // the lowered cell is the (lowered) value
    };
    ZrCellMatcher(const QString& value, Rule rule);
    // The "Search" dialog's rule for scheme and features.
    static ZrCellMatcher ForSearchDialog(const QString& value, int scheme, int features);
    // The replacing search's rule (`value` as typed).
    static ZrCellMatcher ForReplace(const QString& value, bool matchCase, bool whole);

    bool Matches(const QString& cell) const;
    bool Matches(const ZrColumnCells& cells, int index) const;

private:
    QString m_value;
    Rule m_rule;
    bool m_ascii = false;
    QByteArray m_bytes;  // the value in ASCII (lowered for the lowered and ignoring-case rules)
};

// The new text of a matched cell: the replacement for a whole-cell match,
// else `text` with the first occurrence of `value` (found ignoring case
// unless matchCase) replaced. False when `text` does not hold `value`
// (the cell is then left as it is).
bool ReplacedText(const QString& text, const QString& value, const QString& replacement, bool matchCase, bool whole,
                  QString& out);

// A typed text read as a number of a column of data format `format`, the way
// the database reads a cell written as text: "" and "*" are missing, a plain
// number is itself, a text of the column's date, time or angle format its
// value, anything else missing.
double ReplacementValue(const QString& text, int format);

// Whether a text may be searched for or written into a numeric column: "*"
// or a number.
bool IsNumericInput(const QString& text);

// The lines the replacing search visits, starting at the current line (line
// 0 when there is none): range 0 the current line alone; 1 the selected
// lines from the current one to the last, then from the first up to the one
// before it; 2 every line in that wrapped order.
std::vector<int> SearchLineOrder(ZrDataBase& db, int range);

// Shows a found cell: the line first when it is not the one shown (it then
// becomes the current line, with the lines list brought in step), then the
// cell of point `point` in channel column `column` becomes the current and
// only selected cell of the spreadsheet, scrolled into view. False when the
// view has no such cell.
bool ShowFoundCell(CDlgGridView* view, int line, int point, int column);

} // namespace zrsearch
