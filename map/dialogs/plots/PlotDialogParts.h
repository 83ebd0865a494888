#pragma once
// What the survey plot dialogs share: their column lists, how a remembered
// list index and colour are read back, and the colour questions their colour
// buttons ask.
#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QWidget;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}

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

// Which colour question a colour button asks: the one that can also give
// "no colour" (a clear fill or line), or the plain one.
enum class ColorQuestion { WithNoColor, Plain };

// Asks `question` preset with `current`; a chosen colour goes to `apply`,
// a cancel changes nothing.
void AskColor(ColorQuestion question, std::uint32_t current, QWidget* parent,
              const std::function<void(std::uint32_t)>& apply);
// Clicking `button` asks as AskColor does, preset with `current` as it stands
// at the click. `current` is a member of `dialog`, which owns the connection.
void AskColorOnClick(zr::ZrColorButton* button, QWidget* dialog, const std::uint32_t& current,
                     ColorQuestion question, std::function<void(std::uint32_t)> apply);

} // namespace zr::plots
