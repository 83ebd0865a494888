#pragma once
// What the survey plot dialogs share: their column lists, how a remembered
// list index and colour are read back, and the plain colour question of the
// buttons that never give "no colour".
#include <QString>

#include <cstdint>

class QComboBox;
class QWidget;
class ZrDataBase;

namespace zr::mapdlg {
class MapDialogSettings;
}

namespace zr::plots {

// The column names of the database, in column order.
void FillColumnList(QComboBox* list, const ZrDataBase& db);
// The first column that is neither the X nor the Y column; -1 when none.
int FirstDataColumn(const ZrDataBase& db);

// A stored index selects that entry; an index the list does not have leaves
// it without a selection. An empty or unreadable text changes nothing.
void ApplyStoredIndex(const zr::mapdlg::MapDialogSettings& settings, QComboBox* list, const QString& key);
// A stored decimal colour (values from the no-colour value up mean no
// colour); false when nothing readable is stored.
bool StoredColor(const zr::mapdlg::MapDialogSettings& settings, const QString& key, std::uint32_t& color);

// The plain colour question preset with `current`; false when cancelled.
bool PickPlainColor(std::uint32_t current, std::uint32_t& picked, QWidget* parent);

} // namespace zr::plots
