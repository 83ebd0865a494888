#pragma once
// The three mask dialogs of a map page: put the polygons of a polygon file
// (or the rectangle a line database covers) on layers as their mask, take
// masks off layers, and write the masks of layers to a polygon file. Each
// dialog only gathers and checks its inputs; the page is changed by the
// caller after OK (ApplyMaskToPage, ClearMasksOnPage), inside an edit scope.
// Extracting changes no page: its file is written on OK.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/model/Geometry.h"

#include <QString>
#include <QStringList>

#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class CMapDoc;
}
namespace zr::model {
class ZrBase;
}

namespace zr::mask {

inline constexpr int kCmdApplyLayerMask = 33038;
inline constexpr int kCmdClearLayerMask = 33039;
inline constexpr int kCmdExtractMaskPolygons = 33040;

using Polygon = std::vector<model::D2DPoint>;

// `name` with ".ply" appended unless it ends so (any case), behind `folder`.
QString PolygonFilePath(const QString& folder, const QString& name);

// The rectangle over every point of the selected lines whose X and Y both
// hold a value, corner by corner (min/min, min/max, max/max, max/min); each
// corner goes from longitude/latitude onto the map when the database is
// geographic and the map projected. False with the message in `error` for
// a database without X or Y column, without any such point, or with a
// corner that does not convert.
bool DatabaseExtentPolygon(ZrDataBase& db, const QString& mapProj4, Polygon& corners, QString& error);

// Writes the masks of `layers` (looked up by name on `page`) in polygon-file
// form: per layer and polygon "poly <n> <layer>", one "x\t\t\t\ty" line per
// vertex and an empty line; n counts from 0 in every layer. False when the
// file cannot be written.
bool WriteMaskPolygons(const model::ZrBase& page, const QStringList& layers, const QString& path);

// Replaces the polygons and mode of the mask of each named layer (created
// when missing); polygons of fewer than three vertices are left out.
// Returns how many layers were changed.
int ApplyMaskToPage(model::ZrBase& page, const QStringList& layers, const std::vector<Polygon>& polygons, int mode);
// Takes the mask off each named layer that has one; returns how many.
int ClearMasksOnPage(model::ZrBase& page, const QStringList& layers);

// What the three dialogs share: the page, the layer combo (index 0 "List
// Selection", then "view/name" in page order, only masked layers when
// asked) and the layer list the "Select" button fills: its chooser starts
// on the list and, on OK, replaces it and turns the combo back to "List
// Selection".
class CDlgGroupMaskBase : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgGroupMaskBase(const model::ZrBase* page, bool maskedOnly, QWidget* parent);

    QComboBox* LayerList() const { return m_layerList; }
    QPushButton* SelectButton() const { return m_select; }
    // The layers OK settled on (by name, in order).
    const QStringList& Targets() const { return m_targets; }
    // The layers chosen with "Select" (by name, in order).
    const QStringList& Selection() const { return m_selection; }
    // "Select": opens the layer chooser.
    void OnSelect();

    void accept() override;
    virtual bool OnOK() = 0;

protected:
    // The layer chosen in the combo, or the selected list; false with the
    // message when that list is empty.
    bool SettleTargets();
    void FillLayers();

    const model::ZrBase* m_page;
    bool m_maskedOnly;
    QStringList m_layerNames; // parallel to combo entries 1..n
    QStringList m_selection;
    QStringList m_targets;
    QComboBox* m_layerList = nullptr;
    QPushButton* m_select = nullptr;
};

class CDlgGroupMaskApply : public CDlgGroupMaskBase {
    Q_OBJECT
public:
    explicit CDlgGroupMaskApply(const model::ZrBase* page, QWidget* parent = nullptr);

    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    void SetDatabases(const std::vector<ZrDataBase*>& databases);
    void SetFolder(const QString& folder) { m_folder = folder; }
    // Fills the controls (lists first, then the remembered inputs).
    void Initialize();

    bool OnOK() override;
    const std::vector<Polygon>& Polygons() const { return m_polygons; }
    int Mode() const { return m_mode; }

    QComboBox* SourceList() const { return m_source; }
    QLineEdit* FileEdit() const { return m_fileEdit; }
    QPushButton* BrowseButton() const { return m_browse; }
    QComboBox* DatabaseList() const { return m_dbList; }
    QComboBox* ModeList() const { return m_modeList; }

private:
    void UpdateSource();
    void Browse();
    bool ReadPolygons();
    bool ReadExtent();

    mapdlg::MapDialogSettings m_settings;
    std::vector<ZrDataBase*> m_databases;
    QString m_folder;
    std::vector<Polygon> m_polygons;
    int m_mode = 0;
    QComboBox* m_source = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_dbList = nullptr;
    QComboBox* m_modeList = nullptr;
};

class CDlgGroupMaskClear : public CDlgGroupMaskBase {
    Q_OBJECT
public:
    explicit CDlgGroupMaskClear(const model::ZrBase* page, QWidget* parent = nullptr);
    bool OnOK() override;
};

class CDlgGroupMaskToPly : public CDlgGroupMaskBase {
    Q_OBJECT
public:
    explicit CDlgGroupMaskToPly(const model::ZrBase* page, QWidget* parent = nullptr);

    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    void SetFolder(const QString& folder) { m_folder = folder; }
    void Initialize();
    // Writes the file; false (dialog stays open) when it cannot.
    bool OnOK() override;

    QLineEdit* FileEdit() const { return m_fileEdit; }

private:
    void Browse();

    mapdlg::MapDialogSettings m_settings;
    QString m_folder;
    QLineEdit* m_fileEdit = nullptr;
    QPushButton* m_browse = nullptr;
};

// Runs a dialog on the document's page; the apply and clear dialogs change
// the page after OK inside an edit scope and mark the document modified.
bool RunApplyMask(QWidget* parent, CMapDoc& doc, const std::vector<ZrDataBase*>& databases);
bool RunClearMask(QWidget* parent, CMapDoc& doc);
bool RunExtractMask(QWidget* parent, CMapDoc& doc);

// Registers the three commands for the active map window.
void InstallMaskCommands(CMainFrame& frame);

} // namespace zr::mask
