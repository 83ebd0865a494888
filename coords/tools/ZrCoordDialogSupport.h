#pragma once
// What the coordinate dialogs of the database window share: their texts in
// both languages, their settings under the root "Coordinate" of the
// database's settings store, column lists filled from the current line, and
// the button row.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "app/progress/ZrToolProgress.h"
#include "coords/chooser/ZrCoordSystemChooser.h"

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QWidget;
class ZrDataBase;

namespace zr::coords {

QString Tr(const char* english, const char* chinese);

// Column names of the database's current line, in column order; empty
// without a current line.
QStringList CurrentLineColumns(ZrDataBase& db);

// Position of the last name equal to `name` without regard to case; -1.
int LastNamed(const QStringList& names, const QString& name);

// One element of the "Coordinate" settings: read and write texts by key,
// save the file.
class CoordSettings {
public:
    CoordSettings(ZrDataBase& db, const QString& element);
    QString Read(const QString& key) const;
    void Write(const QString& key, const QString& value);
    bool Save();
    // A stored list position, when the text is not empty and names an entry
    // of a list of `count` entries.
    std::optional<int> Position(const QString& key, int count) const;

private:
    ZrDataBase& m_db;
    QString m_element;
};

// A drop-down list (editable: a combo box whose text may be typed).
QComboBox* MakeColumnList(QWidget* parent, int id, const QStringList& names, bool editable,
                          const QString& tooltip);

// OK and Cancel, with their tooltips; OK is the default button and calls
// `onOk`, Cancel rejects.
QDialogButtonBox* MakeButtons(QDialog* dialog, const QString& okText, const QString& okTip,
                              const std::function<void()>& onOk);

// The chooser as the dialogs call it; tests put their own in its place.
using SystemChooser =
    std::function<std::optional<CoordSystemChoice>(const CoordSystemChoice&, const CoordSystemChooserOptions&, QWidget*)>;
SystemChooser DefaultSystemChooser();

} // namespace zr::coords
