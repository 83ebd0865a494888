#pragma once
// The array columns of a database's current line, as the deletion tools
// list them.
#include <QString>
#include <QStringList>

#include <vector>

class ZrDataBase;

namespace zrcoledit {

// The distinct non-empty array labels of the current line's columns, each
// spelled as its first column spells it, in the order of those columns.
// `ignoreCase` counts labels differing only in case as one. Empty without a
// current line.
QStringList ArrayLabels(ZrDataBase& db, bool ignoreCase);
// The indices of the current line's columns whose array label equals
// `label` ignoring case, in column order. Empty for an empty label.
std::vector<int> ArrayMembers(ZrDataBase& db, const QString& label);

} // namespace zrcoledit
