#pragma once
// The line-style and point-symbol lists of the curve dialogs (curve maps and
// decay curves), in the user's language. Stored codes are positions in these
// lists, so a map drawn in one language reads the same in the other.
#include <QString>
#include <QStringList>

class QComboBox;

namespace zr::section {

// The six line styles, "Solid" to "Long Dash Dot".
QStringList CurveLineStyleNames();
// The fifteen point symbols, "Circle" to "Long Line", after "None" when
// `withNone`.
QStringList CurvePointSymbolNames(bool withNone);

// Empties the list, fills it and chooses its first entry.
void FillCurveLineStyles(QComboBox* list);
void FillCurvePointSymbols(QComboBox* list, bool withNone);

// Line-style code of a list position: -(position + 1), so -1 "Solid" to -6
// "Long Dash Dot"; and back, -1 for a code that names no style.
int CurveLineStyleCode(int position);
int CurveLineStylePosition(int code);

// Point-symbol code of a list position. With "None" first the code is
// -position ("None" 0, "Circle" -1, "Long Line" -15); without it the code
// is -(position + 1). Back: the list position, -1 for a code naming no entry
// (0 with "None" names "None").
int CurvePointSymbolCode(int position, bool withNone);
int CurvePointSymbolPosition(int code, bool withNone);

} // namespace zr::section
