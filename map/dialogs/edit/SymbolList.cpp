/*
 * Builds and reads the two-column symbol tables of the symbol dialogs and paints their samples.
 * AddSymbolRow stores a row's SymbolEntry in custom data roles of the name cell, and
 * RowEntryFromCell turns those roles back into an entry for the painting delegate, SymbolRowEntry
 * and the selection functions. The name cell is thus the only place where a row's meaning is kept,
 * so writer and reader must agree on its roles and field order. While painting, the delegate takes
 * the entry from column 0 and draws it into column 1 with the model's own drawing code.
 */
#include "map/dialogs/edit/SymbolList.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/LineTypes.h"
#include "map/model/PointSymbols.h"

#include <QAbstractItemView>
#include <QColor>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVariant>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace zr::edit {

namespace {

// The entry's data roles start above Qt::UserRole, so they cannot collide with the text and
// alignment roles that Qt uses on the same cell.
constexpr int kEntryKindRole = Qt::UserRole + 1;
constexpr int kEntryCodeRole = Qt::UserRole + 2;
constexpr int kEntryPolygonRole = Qt::UserRole + 3;
constexpr int kRowHeight = 50;

// Negative codes are drawn through a temporary curve feature, codes from 0 up through the
// decorated line routine. Both get the same horizontal line at mid height, kept 5 pixels from each
// side of the cell.
void DrawLineSample(QPainter* g, int code, const QRect& cell)
{
    const int l = cell.left();
    // Left plus width is used because QRect::right() is one less than that, for historical reasons
    // in Qt.
    const int r = cell.left() + cell.width();
    const int cy = cell.top() + cell.height() / 2;
    if (code < 0) {
        model::D2CurveFeature curve;
        curve.lineType = code;
        curve.lineWidth = 3.0;
        curve.dashUnit = 20.0;
        auto part = std::make_unique<model::D2Polyline>();
        part->AddPoint(l + 5, cy);
        part->AddPoint(r - 5, cy);
        curve.AddPart(std::move(part));
        curve.DrawGdiPlus(g, nullptr, 255);
        return;
    }
    const QPoint pts[2] = {QPoint(l + 5, cy), QPoint(r - 5, cy)};
    model::DrawDecoratedLine(code, pts, 2, 1.0, g, QColor(0, 0, 0), 0.05, 100.0, 15.0, 25.0);
}

void DrawFillSample(QPainter* g, const PolygonSymbol& symbol, const QRect& cell)
{
    // The ring: the cell inset 5 pixels left and right and 10 top and
    // bottom, corners and edge midpoints clockwise from the top left.
    const double l = cell.left() + 5;
    // For a cell at (0, 0) of 120 by 50 pixels the ring runs from x 5 to 115 and y 10 to 40, with
    // its midpoints at x 60 and y 25.
    const double r = cell.left() + cell.width() - 5;
    const double t = cell.top() + 10;
    const double b = cell.top() + cell.height() - 10;
    const double mx = (l + r) / 2;
    const double my = (t + b) / 2;
    auto ring = std::make_unique<model::D2Polyline>();
    for (const auto& [x, y] : {std::pair{l, t}, {mx, t}, {r, t}, {r, my}, {r, b}, {mx, b}, {l, b}, {l, my}})
        ring->AddPoint(x, y);
    model::D2PolygonFeature polygon;
    polygon.SetFillStyle(symbol.fillStyle);
    polygon.fillColor = symbol.fillColor;
    polygon.lineColor = symbol.lineColor;
    polygon.borderColor = symbol.borderColor;
    polygon.borderStyle = symbol.borderStyle;
    // The feature takes over the ring, so `ring` is empty after this line and must not be used
    // again.
    polygon.AddPart(std::move(ring));
    polygon.DrawGdiPlus(g, nullptr, 255);
}

// The entry kept on a row's name cell; false when the cell holds none.
bool RowEntryFromCell(const QModelIndex& nameCell, SymbolEntry& entry)
{
    // The validity of the variant decides whether there is an entry. toInt() alone could not tell,
    // since it gives 0 for a missing value and 0 is also kSymbolPoint.
    const QVariant kind = nameCell.data(kEntryKindRole);
    if (!kind.isValid())
        return false;
    entry.kind = kind.toInt();
    entry.code = nameCell.data(kEntryCodeRole).toInt();
    // Reset first, so an entry object reused by the caller does not carry the polygon of an
    // earlier row.
    entry.polygon = PolygonSymbol{};
    if (entry.kind == kSymbolPolygon) {
        const QVariantList fields = nameCell.data(kEntryPolygonRole).toList();
        // A polygon row without its five fields counts as having no entry. Kind and code are
        // already overwritten by then, so callers must not use `entry` after false.
        if (fields.size() != 5)
            return false;
        // Aggregate initialization goes by position: this order must match both the members of
        // PolygonSymbol and the list built in AddSymbolRow.
        entry.polygon = PolygonSymbol{fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt(),
                                      fields[4].toInt()};
    }
    return true;
}

} // namespace

// Picks the drawing routine by kind. False means that nothing was drawn: no painter, an unknown
// kind or a cell too small for the sample.
bool SymbolSampleDelegate::DrawSample(QPainter* painter, const SymbolEntry& entry, const QRect& cell)
{
    if (!painter)
        return false;
    const int w = cell.width();
    const int h = cell.height();
    switch (entry.kind) {
    // A point symbol is placed on the cell's centre without a size check; paint() clips whatever
    // reaches past the cell.
    case kSymbolPoint:
        model::DrawPointSymbolSample(painter, entry.code, cell.center());
        return true;
    case kSymbolLine:
        if (w <= 11)
            return false;
        DrawLineSample(painter, entry.code, cell);
        return true;
    case kSymbolFill:
    case kSymbolPolygon: {
        if (w <= 10 && h <= 20)
            return false;
        // A fill style alone is drawn black on white, without a border.
        PolygonSymbol symbol = entry.polygon;
        if (entry.kind == kSymbolFill)
            symbol = PolygonSymbol{entry.code};
        DrawFillSample(painter, symbol, cell);
        return true;
    }
    default:
        return false;
    }
}

void SymbolSampleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // The cell's background and selection as the style draws them, then the
    // sample over it.
    QStyledItemDelegate::paint(painter, option, index);
    SymbolEntry entry;
    // The delegate is asked about the style cell, but the entry lives on the name cell of the same
    // row, hence the step to column 0.
    if (index.column() != 1 || !RowEntryFromCell(index.siblingAtColumn(0), entry))
        return;
    // The clip keeps wide lines and large symbols out of neighbouring cells. Save and restore are
    // needed because the view goes on using this painter for other cells.
    painter->save();
    painter->setClipRect(option.rect);
    DrawSample(painter, entry, option.rect);
    painter->restore();
}

QTableWidget* MakeSymbolList(QWidget* parent)
{
    auto* list = new QTableWidget(0, 2, parent);
    list->setHorizontalHeaderLabels({mapdlg::Tr("Name", "名称"), mapdlg::Tr("Style", "样式")});
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With the fixed resize mode each row keeps this height, which leaves a fill sample 30 pixels
    // after its insets of 10 at top and bottom.
    list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The header names the columns; it neither sorts nor resizes.
    list->horizontalHeader()->setSectionsClickable(false);
    list->horizontalHeader()->setEnabled(false);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style column takes up any spare width, so its 120 pixels below are only a starting size
    // and samples grow with the list.
    list->horizontalHeader()->setStretchLastSection(true);
    list->setColumnWidth(0, 80);
    list->setColumnWidth(1, 120);
    // A view does not own its delegates. The list is passed as the parent so that the delegate is
    // destroyed with it.
    list->setItemDelegateForColumn(1, new SymbolSampleDelegate(list));
    list->setMinimumWidth(80 + 120 + 24);
    return list;
}

void AddSymbolRow(QTableWidget* list, const SymbolEntry& entry, const QString& name)
{
    if (!list)
        return;
    const int row = list->rowCount();
    list->insertRow(row);
    auto* nameItem = new QTableWidgetItem(name);
    nameItem->setTextAlignment(Qt::AlignCenter);
    nameItem->setData(kEntryKindRole, entry.kind);
    nameItem->setData(kEntryCodeRole, entry.code);
    // The polygon fields are stored for this kind alone, as RowEntryFromCell reads them for no
    // other.
    if (entry.kind == kSymbolPolygon) {
        const PolygonSymbol& p = entry.polygon;
        nameItem->setData(kEntryPolygonRole,
                          QVariantList{p.fillStyle, p.lineColor, p.fillColor, p.borderColor, p.borderStyle});
    }
    // From here the table owns the item. The data was set before, so the row never shows a name
    // cell without its entry.
    list->setItem(row, 0, nameItem);
    // The style cell gets an item without text, so the standard painting gives just background and
    // selection beneath the sample.
    list->setItem(row, 1, new QTableWidgetItem);
}

bool SymbolRowEntry(const QTableWidget* list, int row, SymbolEntry& entry)
{
    // A null list, a row out of range and a row without a name item all end as a null item, and so
    // as false.
    const QTableWidgetItem* item = list && row >= 0 && row < list->rowCount() ? list->item(row, 0) : nullptr;
    return item && RowEntryFromCell(list->model()->index(row, 0), entry);
}

// Compares the code only, not the kind, and stops at the topmost match. A return of -1 means no
// match; it is a row number and has nothing to do with the built-in code -1.
int SelectSymbolCode(QTableWidget* list, int code)
{
    if (!list)
        return -1;
    // Cleared before the search, so that a code without a row leaves nothing selected and
    // SelectedSymbol then returns false.
    list->clearSelection();
    for (int row = 0; row < list->rowCount(); ++row) {
        SymbolEntry e;
        if (SymbolRowEntry(list, row, e) && e.code == code) {
            list->selectRow(row);
            list->setCurrentCell(row, 0);
            list->scrollToItem(list->item(row, 0));
            list->setFocus();
            return row;
        }
    }
    list->setFocus();
    return -1;
}

bool SelectedSymbol(const QTableWidget* list, SymbolEntry& entry)
{
    if (!list || !list->selectionModel())
        return false;
    // Asks for the selection rather than the current cell, because a cell can stay current after
    // clearSelection(). Single selection means there is at most one row.
    const QModelIndexList rows = list->selectionModel()->selectedRows(0);
    return !rows.isEmpty() && SymbolRowEntry(list, rows.first().row(), entry);
}

void LayOutSymbolDialog(QDialog* dialog, QTableWidget* list, const std::vector<std::pair<QString, QWidget*>>& fields,
                        const QString& applyTip)
{
    auto* form = new QFormLayout;
    for (const auto& [text, field] : fields) {
        auto* label = new QLabel(text, dialog);
        label->setBuddy(field);
        form->addRow(label, field);
    }
    auto* column = new QVBoxLayout;
    column->addLayout(form);
    // The stretch takes the spare height, which keeps the fields together at the top.
    column->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(list, 1);
    body->addLayout(column);
    // Constructing the layout with the dialog installs it there, so the dialog must not have a
    // layout yet. The nested layouts then make the list and the fields children of the dialog.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(body);
    layout->addWidget(zrtool::MakeToolButtons(dialog, applyTip));
}

} // namespace zr::edit
