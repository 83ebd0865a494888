#pragma once
// The font lists of the layout dialogs: the installed families, and a stored
// face found through the faces the map draws with, so a face saved on
// another system (say "Arial" where only its stand-in is installed) selects
// the family the map will draw it in.
#include <QString>

class QFontComboBox;
class QWidget;

namespace zr::layout {

// A drop list of the installed families (not editable: the selection is the face).
QFontComboBox* MakeFaceFontList(QWidget* parent);

// Selects `face`: its own family when the list holds it (letter case
// ignored), else the first of the map's stand-ins for it that the list
// holds. A face the list does not hold and the map knows no stand-in for
// leaves the list without a selection. True when something was selected.
bool SelectFace(QFontComboBox& list, const QString& face);

} // namespace zr::layout
