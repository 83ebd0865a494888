/*
 * Turns the samples of one column into cell texts, tests those texts against a search value, works
 * out what a replaced cell becomes, and brings a found cell into view. A ZrColumnCells holds its
 * own copy of one line's samples, so edits made to the channel after it was built are not seen.
 * ZrCellMatcher asks it first for an ASCII form through PlainText and falls back on Text, and both
 * roads have to give the same answer for a cell. Apart from ShowFoundCell, which moves the view,
 * the code here changes nothing in the database.
 */
#include "database/tools/columns/search/ZrColumnSearch.h"

#include <QItemSelectionModel>

#include <charconv>
#include <cmath>
#include <cstdint>

#include "database/CDlgGridView.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataFormat.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrText.h"

namespace zrsearch {

namespace {

// Decimals come from the file: keep the fixed form to what a double can show.
int SearchFixedDecimals(int decimals)
{
    // For example, -2 becomes 0 and 45 becomes 30.
    return decimals < 0 ? 0 : (decimals > 30 ? 30 : decimals);
}

} // namespace

// With a null channel the count stays 0 and the cells stay numeric and not plain, so every index
// reads as missing and PlainText declines.
ZrColumnCells::ZrColumnCells(const ZrChannel* channel, ZrCellTextKind kind) : m_kind(kind)
{
    if (!channel)
        return;
    m_isText = channel->GetChannelDataStyle() != ZR_STYLE_NUMERIC;
    m_decimals = channel->GetChannelDecimals();
    m_format = channel->GetChannelFormat();
    if (!m_isText) {
        if (kind == ZrCellTextKind::Fixed) {
            m_plain = true;
            m_places = SearchFixedDecimals(m_decimals);
        } else {
            // The spreadsheet's plain number form (no date, time or angle).
            const std::optional<DataFormat> f = ProcessTools::m_zrDataFormat.GetDataFormat(m_format);
            // A format number that has no entry is treated as a plain number, like the normal
            // type.
            m_plain = !f || f->type == ZR_FMT_NORMAL;
            // Negative decimals are kept as -1, the mark by which PlainText picks the general form
            // with 15 significant digits.
            m_places = m_decimals < 0 ? -1 : (m_decimals > 30 ? 30 : m_decimals);
        }
    }
    if (m_isText) {
        m_texts = channel->GetChannelTexts();
        m_count = static_cast<int>(m_texts.size());
    } else {
        m_values = channel->GetChannelValues();
        m_count = static_cast<int>(m_values.size());
    }
}

QString ZrColumnCells::Text(int index) const
{
    const bool inside = index >= 0 && index < m_count;
    if (m_isText)
        return inside ? m_texts[size_t(index)] : QString();
    const double v = inside ? m_values[size_t(index)] : ZR_NULL_VALUE;
    // The null value is printed here like any other number, which is why SearchDialogValue turns a
    // typed "*" into that same number text.
    if (m_kind == ZrCellTextKind::Fixed)
        return zr::FormatFixed(v, SearchFixedDecimals(m_decimals));
    if (v == ZR_NULL_VALUE)
        return QStringLiteral("*");
    QString text;
    ProcessTools::FormatVal2Str(m_format, m_decimals, v, text);
    // The spreadsheet shows "*" for a number it cannot show.
    return text.isEmpty() ? QStringLiteral("*") : text;
}

bool ZrColumnCells::PlainText(int index, char* room, std::string_view& text) const
{
    if (!m_plain || m_isText)
        return false;
    const double v = index >= 0 && index < m_count ? m_values[size_t(index)] : ZR_NULL_VALUE;
    // Infinities and NaN are left to Text, because std::to_chars spells them in its own way.
    if (!std::isfinite(v))
        return false;
    // Only the Shown kind has a star; with Fixed the null value goes on to be printed as a number,
    // as in Text.
    if (m_kind == ZrCellTextKind::Shown && v == ZR_NULL_VALUE) {
        room[0] = '*';
        text = std::string_view(room, 1);
        return true;
    }
    // With 2.5 in the cell, 2 places give "2.50" and -1 gives "2.5". The longest fixed text has a
    // sign, 309 digits, a point and 30 decimals, 341 characters, so it fits the room. No
    // terminating zero is written: the text ends at r.ptr.
    const std::to_chars_result r = m_places < 0
        ? std::to_chars(room, room + kPlainTextRoom, v, std::chars_format::general, 15)
        : std::to_chars(room, room + kPlainTextRoom, v, std::chars_format::fixed, m_places);
    if (r.ec != std::errc())
        return false;
    // The view points into the caller's room, so it is valid only while that buffer lives, and it
    // changes when the buffer is changed.
    text = std::string_view(room, size_t(r.ptr - room));
    return true;
}

QString ZrColumnCells::Stored(int index) const
{
    const bool inside = index >= 0 && index < m_count;
    if (m_isText)
        return inside ? m_texts[size_t(index)] : QString();
    const double v = inside ? m_values[size_t(index)] : ZR_NULL_VALUE;
    // Unlike Text, this does not round to the column's decimals: 2.345 in a column with one
    // decimal is "2.345" here and "2.3" as Fixed text.
    return v == ZR_NULL_VALUE ? QStringLiteral("*") : zr::FormatShortest(v);
}

QString SearchDialogValue(const QString& typed, const ZrChannel* channel)
{
    const QString value = typed.trimmed();
    if (value != QLatin1String("*") || !channel)
        return value;
    // The decimals must be limited exactly as in ZrColumnCells::Text, or the value would no longer
    // equal the text of a missing cell.
    if (channel->GetChannelDataStyle() == ZR_STYLE_NUMERIC)
        return zr::FormatFixed(ZR_NULL_VALUE, SearchFixedDecimals(channel->GetChannelDecimals()));
    return zr::FormatFixed(ZR_NULL_VALUE, 0);
}

bool SearchDialogMatches(const QString& cell, const QString& value, int scheme, int features)
{
    // An empty value is contained in every text, so it matches every cell here, while under the
    // other scheme it matches empty cells only.
    if (scheme == 0)
        return cell.contains(value, Qt::CaseSensitive);
    return cell.compare(value, features == 0 ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

bool ReplaceMatches(const QString& cell, const QString& value, bool matchCase, bool whole)
{
    if (matchCase)
        return whole ? cell == value : cell.contains(value);
    // Only the cell is lowered: "AB12" contains the value "ab", but a value passed as "AB" would
    // not be found.
    const QString lowered = cell.toLower();
    return whole ? lowered == value : lowered.contains(value);
}

ZrCellMatcher::ZrCellMatcher(const QString& value, Rule rule) : m_value(value), m_rule(rule)
{
    // One character above 0x7f leaves m_ascii false and m_bytes empty, and the cell test then uses
    // m_value alone.
    m_ascii = true;
    for (QChar c : value)
        if (c.unicode() > 0x7f) {
            m_ascii = false;
            break;
        }
    if (!m_ascii)
        return;
    m_bytes = value.toLatin1();
    // These three rules compare with a lowered cell, so the bytes are lowered too; m_value stays
    // as it was passed in.
    if (rule == Rule::EqualsIgnoringCase || rule == Rule::ContainsLowered || rule == Rule::EqualsLowered)
        m_bytes = m_bytes.toLower();
}

ZrCellMatcher ZrCellMatcher::ForSearchDialog(const QString& value, int scheme, int features)
{
    if (scheme == 0)
        return ZrCellMatcher(value, Rule::Contains);
    return ZrCellMatcher(value, features == 0 ? Rule::EqualsIgnoringCase : Rule::Equals);
}

ZrCellMatcher ZrCellMatcher::ForReplace(const QString& value, bool matchCase, bool whole)
{
    if (matchCase)
        return ZrCellMatcher(value, whole ? Rule::Equals : Rule::Contains);
    // The value is lowered here because the two lowered rules lower only the cell when they
    // compare texts.
    return ZrCellMatcher(value.toLower(), whole ? Rule::EqualsLowered : Rule::ContainsLowered);
}

bool ZrCellMatcher::Matches(const QString& cell) const
{
    switch (m_rule) {
    case Rule::Contains: return cell.contains(m_value);
    case Rule::Equals: return cell == m_value;
    case Rule::EqualsIgnoringCase: return cell.compare(m_value, Qt::CaseInsensitive) == 0;
    case Rule::ContainsLowered: return cell.toLower().contains(m_value);
    case Rule::EqualsLowered: return cell.toLower() == m_value;
    }
    return false;
}

bool ZrCellMatcher::Matches(const ZrColumnCells& cells, int index) const
{
    // A value with other than ASCII characters is compared as text: case
    // folding may map such a character onto an ASCII one.
    char room[ZrColumnCells::kPlainTextRoom];
    std::string_view text;
    // Text columns, date, time or angle formats and numbers that PlainText declines all take the
    // slower road, which makes a QString for the cell.
    if (!m_ascii || !cells.PlainText(index, room, text))
        return Matches(cells.Text(index));
    const std::string_view value(m_bytes.constData(), size_t(m_bytes.size()));
    switch (m_rule) {
    case Rule::Contains: return text.find(value) != std::string_view::npos;
    case Rule::Equals: return text == value;
    default: break;
    }
    // Number texts hold ASCII only: lowering is byte by byte.
    for (size_t i = 0; i < text.size(); ++i)
        if (room[i] >= 'A' && room[i] <= 'Z')
            room[i] = char(room[i] - 'A' + 'a');
    if (m_rule == Rule::ContainsLowered)
        return text.find(value) != std::string_view::npos;
    // EqualsIgnoringCase and EqualsLowered both end here, since with both sides lowered they are
    // the same comparison.
    return text == value;
}

bool ReplacedText(const QString& text, const QString& value, const QString& replacement, bool matchCase, bool whole,
                  QString& out)
{
    // The text is not compared again for a whole-cell match, so the caller must have matched the
    // cell before.
    if (whole) {
        out = replacement;
        return true;
    }
    qsizetype at = -1;
    if (matchCase) {
        at = text.indexOf(value);
    } else {
        const QString lowText = text.toLower();
        const QString lowValue = value.toLower();
        // Lowering keeps the length for nearly every character; where it does
        // not, positions in the lowered copy are not positions in the text.
        if (lowText.size() == text.size() && lowValue.size() == value.size())
            at = lowText.indexOf(lowValue);
        else
            at = text.indexOf(value, 0, Qt::CaseInsensitive);
    }
    if (at < 0)
        return false;
    // Only the first occurrence goes: "A12A12" with value "a12", replacement "B" and case ignored
    // is found at 0 and becomes "BA12". The rest of the text keeps its own case, because it is cut
    // from the original and not from the lowered copy.
    out = text.left(at) + replacement + text.mid(at + value.size());
    return true;
}

double ReplacementValue(const QString& text, int format)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("*"))
        return ZR_NULL_VALUE;
    double v = 0;
    // The plain number is tried before the column's format, so "2024" typed for a date column is
    // stored as the number 2024. Text that is no number in a column of format 0 ends as missing.
    if (zr::ParseDouble(t, v))
        return v;
    if (format != 0)
        return ProcessTools::FormatStr2Val(format, t);
    return ZR_NULL_VALUE;
}

bool IsNumericInput(const QString& text)
{
    // The star is compared without trimming, so it must be the whole text.
    return text == QLatin1String("*") || ProcessTools::IsAllNumber(text);
}

std::vector<int> SearchLineOrder(ZrDataBase& db, int range)
{
    std::vector<int> order;
    const int count = db.GetLineCount();
    if (count <= 0)
        return order;
    int current = db.GetIndex();
    if (current < 0 || current >= count)
        current = 0;
    // The current line is searched on its own even when it is not selected.
    if (range == 0) {
        order.push_back(current);
        return order;
    }
    if (range != 1 && range != 2)
        return order;
    order.reserve(size_t(count));
    for (int k = 0; k < count; ++k) {
        const int line = (current + k) % count;
        if (range == 2 || db.GetLineSelect(line))
            order.push_back(line);
    }
    return order;
}

bool ShowFoundCell(CDlgGridView* view, int line, int point, int column)
{
    ZrDataBase* db = view ? view->GetDataBase() : nullptr;
    ZoralGrid* grid = view ? view->GetGrid() : nullptr;
    if (!db || !grid || line < 0 || line >= db->GetLineCount())
        return false;
    // The line has to be switched before the row mapping is read, because the mapping belongs to
    // the line shown. The switch stays in effect even if a later check returns false.
    if (db->GetIndex() != line || grid->GridModel()->GetContext().line != line)
        view->RefreshLineView(line, true);
    ZrGridModel* model = grid->GridModel();
    const zr::grid::RowMapping& map = model->GetContext().map;
    // Converts a point to a grid row. With start 10, increment 5 and 4 rows, point 20 has offset
    // 10 and is row 2; point 22 falls between rows, and point 30 would be row 4, past the end.
    const std::int64_t offset = std::int64_t(point) - map.relativeStart;
    // An increment of zero or less counts as 1, which also keeps the remainder and division below
    // from dividing by zero.
    const int increment = map.increment > 0 ? map.increment : 1;
    if (offset < 0 || offset % increment != 0 || offset / increment >= map.rows)
        return false;
    const int row = static_cast<int>(offset / increment);
    if (column < 0 || column >= model->ChannelColumns())
        return false;
    const QModelIndex index = model->index(row, column);
    if (!index.isValid())
        return false;
    grid->setCurrentIndex(index);
    // What setCurrentIndex selects depends on the grid's selection mode; the explicit selection
    // leaves this one cell whatever the mode.
    grid->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    grid->scrollTo(index, QAbstractItemView::EnsureVisible);
    return true;
}

} // namespace zrsearch
