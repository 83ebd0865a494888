#pragma once
// "Draw Polygon": draws the polygons of a polygon file on the map as one
// layer (see PolygonFileLayer.h). OK reads the file and puts the layer on the
// page; a file that cannot be read or is empty keeps the dialog open with a
// message and the page untouched. The inputs are remembered in the project's
// map settings after a successful drawing.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/polygon/PolygonFileLayer.h"

#include <cstdint>

class QComboBox;
class QLineEdit;

namespace zr {
class CDlgMapView;
class CMapDoc;
class ZrColorButton;
} // namespace zr
namespace zr::model {
class ZrBasemap;
}

class CDlgDrawFromAPolygonFile : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgDrawFromAPolygonFile(QWidget* parent = nullptr);

    // The map drawn on (its changes run in the document's edit scope); a page
    // without a document for tests.
    void SetMapDocument(zr::CMapDoc* doc);
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }
    // The view whose CAD editing stops when the layer is added; may be null.
    void SetMapView(zr::CDlgMapView* view) { m_view = view; }
    // The project's map settings file and folder; without a file nothing is
    // remembered and Browse starts in `projectFolder`.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // Defaults, then what the settings remember.
    void Initialize();

    // Checks, draws and remembers; true when the dialog may close.
    bool OnOK();
    void accept() override;
    void OnBrowse();

    // The dialog's values as drawing options (the line weight as typed).
    zr::polygon::PolygonDrawOptions Options() const;

    QLineEdit* FileEdit() const { return m_file; }
    QLineEdit* LineWeightEdit() const { return m_weight; }
    QComboBox* ViewList() const { return m_viewList; }
    QComboBox* CutList() const { return m_cut; }
    QComboBox* PolylineList() const { return m_polyline; }
    QComboBox* SingleList() const { return m_single; }
    std::uint32_t LineColor() const { return m_lineColor; }
    std::uint32_t FillColor() const { return m_fillColor; }
    void SetLineColor(std::uint32_t color);
    void SetFillColor(std::uint32_t color);
    QString Folder() const { return m_folder; }
    void SetFolder(const QString& folder) { m_folder = folder; }

    static QString SettingsSection() { return QStringLiteral("DRAWPOLYGON"); }

private:
    QString FullPath() const;

    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    zr::CDlgMapView* m_view = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    QString m_projectFolder;
    QString m_folder;
    QLineEdit* m_file = nullptr;
    QComboBox* m_viewList = nullptr;
    QComboBox* m_cut = nullptr;
    QComboBox* m_polyline = nullptr;
    QComboBox* m_single = nullptr;
    QLineEdit* m_weight = nullptr;
    zr::ZrColorButton* m_lineButton = nullptr;
    zr::ZrColorButton* m_fillButton = nullptr;
    std::uint32_t m_lineColor = 0;
    std::uint32_t m_fillColor = 0xFFFFFF;
};
