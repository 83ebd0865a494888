#pragma once
// The three dialogs that write polygon files (see PolygonFileFormat.h):
//
// - "Create Polygon File": polygons drawn with the mouse on a map view. The
//   dialog hides itself while the user clicks the vertices; the right button
//   offers "Complete the Polygon Drawing" (the polygon is written and the
//   dialog ends) and "Continue to draw the next polygon" (the polygon is
//   written and the next one starts); Esc takes back the last point.
// - "Create Rectangular File": a rectangle typed as four bounds, or picked
//   with two clicks on the map view ("Interaction"; Esc brings the dialog
//   back with its bounds unchanged). The dialog stays open for more.
// - "Create Geographic Coordinate File": a longitude/latitude rectangle whose
//   edges are cut into equal steps.
//
// The picking dialogs are opened with ZrOpenDialog, never run with exec().
// Every handler is public and runs without an event loop, so tests drive the
// dialogs directly. Each dialog remembers its inputs in its own section of
// the project's map settings file.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/model/Geometry.h"
#include "map/view/MapPickSession.h"

#include <QPointer>
#include <QString>

#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
} // namespace zr

namespace zr::polyfile {

// The menu ids of the right-button choices while a polygon is drawn.
inline constexpr int kCmdCompletePolygon = 0x20011;
inline constexpr int kCmdNextPolygon = 0x20012;

// Shared by the three: the file name, its folder, the inside/outside choice
// and the remembered inputs.
class PolygonFileDialogBase : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit PolygonFileDialogBase(QWidget* parent = nullptr);

    // The project's map settings file and folder; without a file nothing is
    // remembered. Reads the remembered inputs.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // The view picked on, and the main window raised while the user picks.
    void SetMapView(zr::CDlgMapView* view);
    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    zr::CDlgMapView* MapView() const;

    QLineEdit* FileEdit() const { return m_file; }
    QComboBox* ModeList() const { return m_mode; }
    // The folder the file goes to (absolute); the project folder by default.
    QString Folder() const { return m_folder; }
    void SetFolder(const QString& folder) { m_folder = folder; }
    // The folder + `name` (`name` alone when it is absolute or there is no
    // folder).
    QString PathOf(const QString& name) const;

protected:
    virtual QString Section() const = 0;
    virtual void LoadSettings() = 0;
    // "Browse": a save-file dialog; the chosen file's name and folder.
    void Browse(const QString& caption, const QString& start);
    bool Exclusive() const;
    // Stores the folder under `key`: empty for the project folder itself
    // (which loads back as the default), relative inside it, else whole.
    void RememberFolder(const QString& key);

    zr::mapdlg::MapDialogSettings m_settings;
    QString m_projectFolder;
    QString m_folder;
    QPointer<zr::CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;
    QLineEdit* m_file = nullptr;
    QComboBox* m_mode = nullptr;
};

class CDlgCreatePolygonPLYFile : public PolygonFileDialogBase {
    Q_OBJECT
public:
    static QString SettingsSection() { return QStringLiteral("POLYGONPLYFILE"); }

    explicit CDlgCreatePolygonPLYFile(QWidget* parent = nullptr);

    // "New" and "Append": the checks, then the drawing starts. True when it
    // did (the dialog is hidden meanwhile).
    bool OnNew();
    bool OnAppend();
    // Writes one drawn polygon (map coordinates): the first of a "New"
    // drawing starts the file, the others are appended with the next number.
    // False, after saying so, when the file cannot be written.
    bool SavePolygon(const std::vector<zr::model::D2DPoint>& points);
    // The right button while drawing: the menu, and what the pick does next.
    zr::MapPickRightChoice OnRightButton(QPoint globalPos, const std::vector<zr::model::D2DPoint>& points);
    // "Complete the Polygon Drawing": writes the polygon; when that worked
    // tells the user, remembers the inputs and ends the dialog with OK.
    void OnPolygonCompleted(const std::vector<zr::model::D2DPoint>& points);

    // The file name drawing writes to (with ".ply").
    QString DrawingFileName() const { return m_drawName; }

protected:
    QString Section() const override { return SettingsSection(); }
    void LoadSettings() override;

private:
    bool StartDrawing(bool newFile);
    void SaveSettings();

    QString m_drawName;
    bool m_newFile = false;
    QPushButton* m_new = nullptr;
    QPushButton* m_append = nullptr;
};

class CDlgCreateRectPLYFile : public PolygonFileDialogBase {
    Q_OBJECT
public:
    static QString SettingsSection() { return QStringLiteral("RECTPLYFILE"); }

    explicit CDlgCreateRectPLYFile(QWidget* parent = nullptr);

    // "New" and "Append": true when the file was written. The dialog stays.
    bool OnNew();
    bool OnAppend();
    // "Interaction": the rectangle picked with two clicks; true when the
    // pick started.
    bool OnInteraction();
    // The two picked corners (map coordinates) become the four bounds.
    void OnRectanglePicked(const std::vector<zr::model::D2DPoint>& points);

    QLineEdit* XMinEdit() const { return m_xmin; }
    QLineEdit* XMaxEdit() const { return m_xmax; }
    QLineEdit* YMinEdit() const { return m_ymin; }
    QLineEdit* YMaxEdit() const { return m_ymax; }

protected:
    QString Section() const override { return SettingsSection(); }
    void LoadSettings() override;

private:
    bool Write(bool append);
    void SaveSettings();

    QLineEdit* m_xmin = nullptr;
    QLineEdit* m_xmax = nullptr;
    QLineEdit* m_ymin = nullptr;
    QLineEdit* m_ymax = nullptr;
};

class CDlgCreateGeoPLYFile : public PolygonFileDialogBase {
    Q_OBJECT
public:
    static QString SettingsSection() { return QStringLiteral("CREATEGEOPLY"); }

    explicit CDlgCreateGeoPLYFile(QWidget* parent = nullptr);

    // Checks, writes and remembers; true when the dialog may close (also
    // after a file that could not be written: the user was told).
    bool OnOK();
    void accept() override;

    QComboBox* NewOrAppendList() const { return m_newOrAppend; }
    QLineEdit* WestEdit() const { return m_west; }
    QLineEdit* EastEdit() const { return m_east; }
    QLineEdit* SouthEdit() const { return m_south; }
    QLineEdit* NorthEdit() const { return m_north; }
    QLineEdit* DivisionsEdit() const { return m_divisions; }

protected:
    QString Section() const override { return SettingsSection(); }
    void LoadSettings() override;

private:
    void SaveSettings();

    QComboBox* m_newOrAppend = nullptr;
    QLineEdit* m_west = nullptr;
    QLineEdit* m_east = nullptr;
    QLineEdit* m_south = nullptr;
    QLineEdit* m_north = nullptr;
    QLineEdit* m_divisions = nullptr;
};

} // namespace zr::polyfile
