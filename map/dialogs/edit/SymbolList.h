#pragma once
// The list of symbols the symbol property dialogs choose from: one row per
// point symbol, line type or fill style, its name in the first column and a
// sample in the second, drawn by the same code that draws the features on
// the map, so a row looks like the symbol it stands for. A row may also stand
// for a polygon's whole symbol (its fill and border colours and decorated
// border as well as its fill style), as legends of a layer's fills show them.
#include <QString>
#include <QStyledItemDelegate>

#include <cstdint>
#include <utility>
#include <vector>

class QDialog;
class QTableWidget;
class QWidget;

namespace zr::edit {

enum SymbolKind : int { kSymbolPoint = 0, kSymbolLine = 1, kSymbolFill = 2, kSymbolPolygon = 3 };

// The attributes that make a polygon's look: fill style (-1 solid, 0..
// patterns), fill colour, edge colour, and the colour (0: none) and kind of
// its decorated border. Colours are 0x00BBGGRR.
struct PolygonSymbol {
    int fillStyle = -1;
    std::int32_t lineColor = 0;
    std::int32_t fillColor = 0xFFFFFF;
    std::int32_t borderColor = 0;
    int borderStyle = 0;
    friend bool operator==(const PolygonSymbol&, const PolygonSymbol&) = default;
};

// What a row stands for (kept on the row's name cell).
struct SymbolEntry {
    int kind = kSymbolPoint;
    int code = -1; // below 0 built-in; 0 and above special symbols, decorated lines, patterns
    // kSymbolPolygon: the whole symbol drawn (`code` is not used).
    PolygonSymbol polygon;
};

// Paints the second column ("Style", or a legend's "Legend"): the sample of
// the row's entry in the cell. Rows without an entry, and cells too small for
// a line or fill sample, are painted as plain cells.
class SymbolSampleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Draws the sample of `entry` into `cell` (device pixels, no map
    // transform); false when the cell is too small for it.
    static bool DrawSample(QPainter* painter, const SymbolEntry& entry, const QRect& cell);
};

// A two-column list ("Name", "Style"), full-row selection, grid lines, rows
// 50 pixels high, header not clickable, with the delegate on the style column.
QTableWidget* MakeSymbolList(QWidget* parent);
// Appends one row.
void AddSymbolRow(QTableWidget* list, const SymbolEntry& entry, const QString& name);
// The entry of a row; false when the row has none.
bool SymbolRowEntry(const QTableWidget* list, int row, SymbolEntry& entry);
// Selects, focuses and scrolls to the row of `code`; clears the selection
// when no row has it. The row, or -1.
int SelectSymbolCode(QTableWidget* list, int code);
// The entry of the selected row; false when no row is selected.
bool SelectedSymbol(const QTableWidget* list, SymbolEntry& entry);

// The symbol dialogs' layout: the list on the left, the labelled fields on
// the right, the tool buttons (OK with `applyTip`) below.
void LayOutSymbolDialog(QDialog* dialog, QTableWidget* list, const std::vector<std::pair<QString, QWidget*>>& fields,
                        const QString& applyTip);

} // namespace zr::edit
