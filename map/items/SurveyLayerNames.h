#pragma once
// The names under which the line paths and the value posting of a line
// database go on a map page.
#include <QString>

class ZrDataBase;

namespace zr::items {

// "Line_" and the database name less its last four characters (".zdb").
QString LinePathLayerName(const ZrDataBase& db);
// "Label_<database name without extension>_<posted column's name>".
QString PostingLayerName(ZrDataBase& db, int labelChannel);

} // namespace zr::items
