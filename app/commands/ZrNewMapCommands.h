#pragma once
// The main frame's own two small commands, New Section Map and New
// Integrated Map: ask for the new file with a save dialog that starts in the
// project folder, then hand the path to the creator (the frame's
// NewSectionMapWithPageSetup / NewIntegratedMapWithPageSetup). Cancel does
// nothing.
#include <QString>

#include <functional>

class QWidget;

namespace zr {

enum class ZrNewMapKind { Section, Integrated };

// The chosen path, with the kind's extension added when the name has none;
// empty on Cancel.
QString AskNewMapPath(ZrNewMapKind kind, const QString& projectDir, QWidget* owner = nullptr);

// Asks and, on OK, calls create(path). True when a path was chosen.
bool RunNewMapCommand(ZrNewMapKind kind, const QString& projectDir, QWidget* owner,
                      const std::function<void(const QString&)>& create);

} // namespace zr
