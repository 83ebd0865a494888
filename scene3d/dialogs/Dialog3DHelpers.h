#pragma once
// What the 3-D layer dialogs share among themselves: their Browse buttons and
// typed fields, the split of a chosen path into the folder kept aside and
// the name shown, the "replace the layer?" question, the list of reference
// layers, and the main frame's open grids and settings file they start from.
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace zr::mapdlg {
class MapDialogSettings;
}

namespace zr::scene3d {

class C3DLayer;
class Zr3DBase;

// A "Browse" button with its tooltip and control id; it never takes Enter.
QPushButton* Make3DBrowseButton(QWidget* owner, const QString& tip, int id);
// A typed field with its tooltip and control id.
QLineEdit* Make3DEdit(QWidget* owner, const QString& tip, int id);
// An editable grid list wide enough for a file name.
QComboBox* Make3DGridCombo(QWidget* owner, const QString& tip, int id);
// A row with `button` at its right end (a "Location" under a form).
QHBoxLayout* RightAlignedButtonRow(QPushButton* button);

// The folder of a path with its trailing '/' (empty for a bare name), and
// the file name; backslashes count as '/'.
QString DialogFolderOf(const QString& path);
QString DialogNameOf(const QString& path);
// A folder with one trailing '/', separators made '/'.
QString DialogFolderWithSlash(const QString& folder);
// The file a name box means: a name typed with its own full path stands as
// typed, a bare name lies in `folder` (the folder last browsed).
QString DialogPathIn(const QString& folder, const QString& name);

// A remembered grid name: selects it in the list when it is there, and
// shows the remembered text either way.
void ApplyRememberedGrid(const zr::mapdlg::MapDialogSettings& settings, QComboBox* combo, const QString& key);

// The message in the user's language, titled with the application's name.
void Tell3D(const QString& english, const QString& chinese, QWidget* parent);
// "The layer already exists. Do you want to replace it?"; true on Yes.
bool AskReplace3DLayer(const QString& name, QWidget* parent);

// Refills `list` with the names of the scene's layers that `fits`, each
// carrying its index in the scene, and selects the first (none when empty).
void ListReferenceLayers(QComboBox& list, const Zr3DBase& scene, const std::function<bool(const C3DLayer&)>& fits);
// Selects the entry named `name` (ignoring case); the selection stays when
// there is none.
void SelectReferenceLayer(QComboBox& list, const QString& name);

// What the main frame above `parent` (else the application's) offers a
// dialog over grids: its open grids, and the 3-D settings file of an open
// project (empty paths without one).
struct Frame3DInputs {
    bool hasFrame = false;
    QStringList grids;
    int activeGrid = 0;
    QString settingsPath;
    QString projectFolder;
};
Frame3DInputs MainFrame3DInputs(QWidget* parent);

// Gives a table's columns the widths asked for, each at least as wide as
// its heading, and the table room for all of them.
void SetTableColumnWidths(QTableWidget& table, std::initializer_list<int> widths);

} // namespace zr::scene3d
