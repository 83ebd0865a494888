/*
 * Checks the numbers and strata typed into the point dialogs, shows the points being edited in the
 * view, and holds the table model for editing many points at once. Dialog fields and table cells
 * follow the same path: the text is parsed, an unchanged value is let through, and a changed one
 * is tested against a range that for coordinates comes from the model's box. The first problem is
 * reported to the user and nothing is handed on. The points on show live in one shared object that
 * the view is refreshed from, so only one dialog at a time can own them.
 */
#include "geomodel/dialogs/GeoModelPointCommon.h"

#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaObject>
#include <QTableView>
#include <QWidget>

#include <cmath>
#include <utility>

namespace zr::geomodel {

// Axis 0 is X, 1 is Y, and any other number is treated as Z. Both limits belong to the range.
GmRange GmBoxRange(const strata::ZrGeoModelBase& model, int axis)
{
    const strata::Box3D& b = model.Get3DBox();
    const double lo = axis == 0 ? b.minX : axis == 1 ? b.minY : b.minZ;
    const double hi = axis == 0 ? b.maxX : axis == 1 ? b.maxY : b.maxZ;
    // Written as !(lo < hi) so that a NaN limit fails as well as an empty or reversed box; the
    // default range is then used in place of the box.
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return GmRange{};
    return GmRange{lo, hi, false, false};
}

// Returns nothing when the value fits, else the finished message. With low 0, high 10 and highOpen
// set, 0 and 9.99 pass and 10 is refused. A NaN would pass both comparisons, so callers parse with
// GmParseNumber first, which yields finite numbers only.
std::optional<QString> GmRangeProblem(const QString& name, double value, const GmRange& range)
{
    const bool below = value < range.low;
    const bool above = range.highOpen ? value >= range.high : value > range.high;
    if (!below && !above)
        return std::nullopt;
    const QString lo = GmNumber(range.low), hi = GmNumber(range.high);
    if (range.highOpen)
        return range.degrees
                   ? GmText("\"%1\" must be at least %2 and less than %3 degrees.", "“%1”必须不小于%2度且小于%3度。")
                         .arg(name, lo, hi)
                   : GmText("\"%1\" must be at least %2 and less than %3.", "“%1”必须不小于%2且小于%3。")
                         .arg(name, lo, hi);
    // With one limit infinite, the message names only the finite one.
    if (!std::isfinite(range.low))
        return GmText("\"%1\" must not exceed %2.", "“%1”不能大于%2。").arg(name, hi);
    if (!std::isfinite(range.high))
        return GmText("\"%1\" must not be below %2.", "“%1”不能小于%2。").arg(name, lo);
    return range.degrees ? GmText("\"%1\" must lie from %2 to %3 degrees.", "“%1”必须在%2度到%3度之间。")
                               .arg(name, lo, hi)
                         : GmText("\"%1\" is out of range: it must lie from %2 to %3.",
                                  "“%1”超出范围：必须在%2到%3之间。")
                               .arg(name, lo, hi);
}

// Returns the values in the order of `fields`, or nothing at the first bad one, so callers never
// get a partial list. The dialog's own check runs first, then each text is parsed and tested here.
std::optional<std::vector<double>> GmReadNumbers(CZoralDialogEx& dialog, const std::vector<GmNumberField>& fields)
{
    // The check set is rebuilt from `fields` on each call, which drops checks registered with the
    // dialog earlier.
    dialog.ClearCheckSet();
    for (const GmNumberField& f : fields)
        dialog.AddCheckEditBox(f.edit, CZoralDialogEx::kReal, true, f.name);
    if (!dialog.CheckControlSet())
        return std::nullopt;
    const QString caption = dialog.windowTitle();
    std::vector<double> values;
    values.reserve(fields.size());
    for (const GmNumberField& f : fields) {
        // The dialog's check takes "inf" and "nan" as numbers; a point cannot.
        const std::optional<double> v = GmParseNumber(f.edit->text());
        std::optional<QString> problem;
        // A value equal to the one first shown skips the range test, so a point already outside
        // the box can have its other fields edited. With a box top of 1000 and a shown z of 1250,
        // leaving 1250 passes while typing 1251 is refused.
        if (!v)
            problem = GmText("\"%1\" must be a number.", "“%1”必须是数字。").arg(f.name);
        else if (!(f.shown && *f.shown == *v))
            problem = GmRangeProblem(f.name, *v, f.range);
        if (problem) {
            f.edit->setFocus();
            ZrMessageBox::Warning(*problem, caption, &dialog);
            // The message box takes the focus while open, so it is given back here, with the text
            // selected for retyping.
            f.edit->setFocus();
            f.edit->selectAll();
            return std::nullopt;
        }
        values.push_back(*v);
    }
    return values;
}

// The name is looked up in the model as well, since the list was filled earlier and need not match
// the column any more.
std::optional<QString> GmReadStratum(CZoralDialogEx& dialog, QComboBox* combo, const strata::ZrGeoModelBase& model,
                                     const QString& fieldName)
{
    const QString name = ChosenStratum(combo);
    std::optional<QString> problem;
    if (name.isEmpty())
        problem = GmText("Please choose a stratum or fault in \"%1\".", "请在“%1”中选择地层或断层。").arg(fieldName);
    else if (!model.GetStrata(name))
        problem = GmText("\"%1\" is not a stratum or fault of the model's column.", "“%1”不是模型地层柱中的地层或断层。")
                      .arg(name);
    if (problem) {
        combo->setFocus();
        ZrMessageBox::Warning(*problem, dialog.windowTitle(), &dialog);
        combo->setFocus();
        return std::nullopt;
    }
    return name;
}

// Only a plan replaces a missing z, by its elevation; on other layers even the null value is
// returned unchanged.
double GmStartZ(const strata::C2DGMLayer& layer, double z)
{
    if (layer.kind == strata::kLayerPlan && (z == strata::kGeoNullZ || !std::isfinite(z)))
        return layer.elevation;
    return z;
}

// Rounds to two decimals, halves away from zero: 1234.5678 becomes 123456.78, then 123457, then
// 1234.57. The null value must come back exactly, as it is recognised by equality. Above 1e13 the
// product nears 2^53, where a double has no fraction left to round.
double GmClicked(double value)
{
    if (!std::isfinite(value) || value == strata::kGeoNullZ || std::abs(value) > 1e13)
        return value;
    return std::round(value * 100.0) / 100.0;
}

// One string shared by all callers until the program ends, empty at first; callers write through
// the reference.
QString& GmLastAddedStratum()
{
    static QString last;
    return last;
}

// Clearing in the destructor removes the points however the dialog is left. The refresh comes
// second so that the view is redrawn without them.
GmEditPointsShown::~GmEditPointsShown()
{
    strata::DialogEditPoints().Clear();
    strata::RefreshView(false);
}

// Replaces the whole shared set rather than adding to it, then refreshes.
void GmEditPointsShown::Publish(const strata::GMDialogEditPoints& points)
{
    strata::DialogEditPoints() = points;
    strata::RefreshView(false);
}

// ---- the point table ----------------------------------------------------------

GmPointTable::GmPointTable(std::vector<GmPointColumn> columns, const strata::ZrGeoModelBase& model,
                           QWidget* messageParent)
    : QAbstractTableModel(messageParent), m_columns(std::move(columns)), m_messageParent(messageParent)
{
    // The ranges are copied once here, so a later change of the model's box does not reach an
    // existing table.
    for (int axis = 0; axis < 3; ++axis)
        m_box[axis] = GmBoxRange(model, axis);
}

void GmPointTable::SetRows(std::vector<GmPointRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// `rows` must be ascending and free of duplicates, because a single cursor walks it alongside the
// table. Of five rows, {1, 3} returns rows 1 and 3 and keeps 0, 2 and 4. An entry that never
// matches stops the cursor: {3, 1} takes only row 3.
std::vector<GmPointRow> GmPointTable::TakeRows(const std::vector<int>& rows)
{
    std::vector<GmPointRow> taken;
    if (rows.empty())
        return taken;
    // One pass over the table, however many rows go.
    beginResetModel();
    std::vector<GmPointRow> kept;
    // The sizes are unsigned, so the subtraction would wrap round to a huge number if more rows
    // were asked for than exist.
    kept.reserve(m_rows.size() >= rows.size() ? m_rows.size() - rows.size() : 0);
    taken.reserve(rows.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (next < rows.size() && rows[next] >= 0 && std::size_t(rows[next]) == i) {
            taken.push_back(m_rows[i]);
            ++next;
        } else {
            kept.push_back(m_rows[i]);
        }
    }
    m_rows = std::move(kept);
    endResetModel();
    return taken;
}

QString GmPointTable::ColumnTitle(int column) const
{
    if (column < 0 || std::size_t(column) >= m_columns.size())
        return QString();
    switch (m_columns[std::size_t(column)]) {
    case GmPointColumn::Line: return GmText("Line", "线");
    case GmPointColumn::Point: return GmText("Point", "点");
    case GmPointColumn::X: return QStringLiteral("X");
    case GmPointColumn::Y: return QStringLiteral("Y");
    case GmPointColumn::Z: return QStringLiteral("Z");
    case GmPointColumn::DipDirection: return GmText("Dip direction", "倾向");
    case GmPointColumn::Dip: return GmText("Dip", "倾角");
    case GmPointColumn::Overturned: return GmText("Overturned", "倒转");
    }
    return QString();
}

int GmPointTable::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GmPointTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

namespace {

// Being a template on Row, it yields a pointer to const from a const row and a writable one from a
// mutable row, so data() and setData() share it. Columns without a floating-point value give null.
template <class Row>
auto GmCell(Row& row, GmPointColumn column) -> decltype(&row.p.x)
{
    switch (column) {
    case GmPointColumn::X: return &row.p.x;
    case GmPointColumn::Y: return &row.p.y;
    case GmPointColumn::Z: return &row.p.z;
    case GmPointColumn::DipDirection: return &row.p.dipDirection;
    case GmPointColumn::Dip: return &row.p.dip;
    default: return nullptr;
    }
}

} // namespace

QVariant GmPointTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const GmPointRow& row = m_rows[std::size_t(index.row())];
    const GmPointColumn column = m_columns[std::size_t(index.column())];
    // This column is drawn as a check box alone, without text; only a flag of exactly 1 counts as
    // checked.
    if (column == GmPointColumn::Overturned) {
        if (role == Qt::CheckStateRole)
            return row.p.flag == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Line and point indices are stored from 0 and shown from 1.
    if (column == GmPointColumn::Line)
        return row.line + 1;
    if (column == GmPointColumn::Point)
        return row.point + 1;
    // GmCell cannot return null here because the three columns without a number have returned
    // above. A new column kind of that sort needs its own branch before this line.
    return GmNumber(*GmCell(row, column));
}

QVariant GmPointTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return ColumnTitle(section);
    return section + 1;
}

Qt::ItemFlags GmPointTable::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    const GmPointColumn column = m_columns[std::size_t(index.column())];
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (column == GmPointColumn::Overturned)
        f |= Qt::ItemIsUserCheckable;
    else if (column != GmPointColumn::Line && column != GmPointColumn::Point)
        f |= Qt::ItemIsEditable;
    return f;
}

// Returning false leaves the stored value as it was. Only a real change is written and signalled,
// so committing an untouched cell has no effect.
bool GmPointTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    GmPointRow& row = m_rows[std::size_t(index.row())];
    const GmPointColumn column = m_columns[std::size_t(index.column())];
    if (column == GmPointColumn::Overturned) {
        if (role != Qt::CheckStateRole)
            return false;
        const int flag = value.toInt() == Qt::Checked ? 1 : 0;
        if (row.p.flag != flag) {
            row.p.flag = flag;
            emit dataChanged(index, index, {Qt::CheckStateRole});
        }
        return true;
    }
    // Null for the line and point columns, which makes them read-only here just as in flags().
    double* cell = GmCell(row, column);
    if (!cell || role != Qt::EditRole)
        return false;
    const QString name = GmText("Row %1, \"%2\"", "第%1行“%2”").arg(index.row() + 1).arg(ColumnTitle(index.column()));
    const std::optional<double> v = GmParseNumber(value.toString());
    std::optional<QString> problem;
    if (!v) {
        problem = GmText("%1 must be a number.", "%1必须是数字。").arg(name);
    } else if (*v != *cell) {
        // Reached only for a changed value, so a cell already out of range can be opened and
        // closed without complaint. The last branch can only be Z, as the other columns are gone
        // by now.
        const GmRange range = column == GmPointColumn::DipDirection ? kGmDipDirectionRange
                              : column == GmPointColumn::Dip        ? kGmDipRange
                              : column == GmPointColumn::X          ? m_box[0]
                              : column == GmPointColumn::Y          ? m_box[1]
                                                                    : m_box[2];
        // The range message quotes the name itself.
        problem = GmRangeProblem(ColumnTitle(index.column()), *v, range);
        if (problem)
            problem = GmText("Row %1: %2", "第%1行：%2").arg(index.row() + 1).arg(*problem);
    }
    if (problem) {
        // Told after the edit ends: a modal box opened inside the commit
        // takes the editor's focus, which commits (and warns) a second time.
        const QString title = m_messageParent ? m_messageParent->window()->windowTitle() : QString();
        const QString caption = title.isEmpty() ? GmText("Tip!", "提示！") : title;
        // Text and caption are captured by value because the locals are gone when the queued call
        // runs. Passing `this` as context makes Qt drop the call if the table is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, text = *problem, caption] {
                ZrMessageBox::Warning(text, caption, m_messageParent);
            },
            Qt::QueuedConnection);
        return false;
    }
    if (*v != *cell) {
        *cell = *v;
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    }
    return true;
}

void GmSetUpPointView(QTableView* view, GmPointTable* table)
{
    // The model has to be set first, since the per-column settings below need the header's
    // sections to exist.
    view->setModel(table);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QHeaderView* rows = view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(view->fontMetrics().height() + 8);
    QHeaderView* columns = view->horizontalHeader();
    // Stretch is set for all columns before the loop makes exceptions; done afterwards, it would
    // override them.
    columns->setSectionResizeMode(QHeaderView::Stretch);
    for (int c = 0; c < table->columnCount(); ++c) {
        const GmPointColumn kind = table->Columns()[std::size_t(c)];
        if (kind == GmPointColumn::Line || kind == GmPointColumn::Point || kind == GmPointColumn::Overturned) {
            columns->setSectionResizeMode(c, QHeaderView::Fixed);
            // Short columns get their title's width plus 24 pixels, so a 40-pixel title gives 64,
            // and the coordinate and angle columns share what remains.
            columns->resizeSection(c, view->fontMetrics().horizontalAdvance(table->ColumnTitle(c)) + 24);
        }
    }
}

} // namespace zr::geomodel
