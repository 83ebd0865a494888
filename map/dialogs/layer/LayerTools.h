#pragma once
// Three small layer tools of a map page: "Move Layer" (typed offsets with the
// dialog's own undo), "Layer Data Conversion" (every coordinate of one layer
// between projected X/Y and longitude/latitude) and "Calculate the Area of
// Polygon". The work is plain calls the dialogs and tests share; every page
// change is made inside an edit scope of the document with its undo record.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CMainFrame;
class QComboBox;
class QLineEdit;

namespace zr {
class CDlgMapView;
class CMapDoc;
} // namespace zr

namespace zr::model {
class ZrBase;
}

namespace zr::layer {

inline constexpr int kCmdMoveLayer = 24577;     // the context menu's "Move", low 16 bits
inline constexpr int kCmdMoveLayerFull = 90113; // the same item's full id
inline constexpr int kCmdLayerDataConversion = 33316;
inline constexpr int kCmdPolygonArea = 33037;

// Direction of a layer conversion, as the method combo lists them.
enum class ConvertDirection { XYToLonLat = 0, LonLatToXY = 1 };

enum class ConvertResult { Converted, NotProjected, NoLayer, Failed };

struct ConvertOutcome {
    ConvertResult result = ConvertResult::NoLayer;
    long long failedPairs = 0; // pairs the library could not convert
    QString message;           // what the user is told; empty on success
};

// Converts every coordinate pair of the layer named `layerName` on the
// document's page. The change is recorded first (the clone is converted);
// when any pair does not convert, the record is undone and dropped, so the
// page is as before. Refused without change when `proj4` is not a projected
// system.
ConvertOutcome ConvertLayerCoordinates(CMapDoc& doc, const QString& layerName, const QString& proj4,
                                       ConvertDirection direction);

// The name of the layer a "view/layer" combo entry means: the text after its
// last "/".
QString LayerNameOfEntry(const QString& entry);
// The sum of the absolute areas of the polygons of that layer; 0 when the
// page holds no layer of that name.
double PolygonAreaOfEntry(const model::ZrBase& page, const QString& entry);
// "The area of <name> is 100.000000".
QString PolygonAreaMessage(const QString& layerName, double area);

// "view/layer" for every layer of the page in its key order.
QStringList LayerEntries(const model::ZrBase& page);

// What "Move Layer" moves and how it moves it: the plan view's current layer
// or selected view, or those of a section view.
class MoveLayerTarget {
public:
    struct Selection {
        bool isLayer = false;
        QString name;
        int viewId = -1; // section pages key layers and views by id too
    };
    virtual ~MoveLayerTarget() = default;
    // The current layer, else the selected view; false when neither is.
    virtual bool Current(Selection& out) const = 0;
    // Moves it by (dx, dy) with an undo record inside an edit scope of the
    // document and marks it modified; false when it is gone.
    virtual bool Move(const Selection& what, double dx, double dy) = 0;
};

// "Move Layer": moves the view's current layer, or else its selected view,
// by typed offsets. Its Undo moves back what the last Move moved (that layer
// or view, found by name), whatever is current by then.
class CDlgMoveViewGroup : public CZoralDialogEx {
public:
    explicit CDlgMoveViewGroup(CDlgMapView* view, QWidget* parent = nullptr);
    explicit CDlgMoveViewGroup(std::unique_ptr<MoveLayerTarget> target, QWidget* parent = nullptr);
    ~CDlgMoveViewGroup() override;

    // "Move": false when the input checks fail, the offsets are negligible,
    // or nothing is current to move.
    bool OnMove();
    // "Undo": false when there is nothing to undo or its target is gone.
    bool OnUndo();
    int HistoryCount() const { return static_cast<int>(m_history.size()); }

    QLineEdit* XEdit() const { return m_xEdit; }
    QLineEdit* YEdit() const { return m_yEdit; }

private:
    struct Move {
        MoveLayerTarget::Selection what;
        double dx = 0.0;
        double dy = 0.0;
    };
    void Build();
    bool Apply(const Move& move, double sign);

    std::unique_ptr<MoveLayerTarget> m_target;
    std::vector<Move> m_history;
    QLineEdit* m_xEdit = nullptr;
    QLineEdit* m_yEdit = nullptr;
};

// "Layer Data Conversion".
class CDlgGroupDataProjTrans : public CZoralDialogEx {
public:
    CDlgGroupDataProjTrans(CMapDoc* doc, QWidget* parent = nullptr);

    // Where the layer, method and system are remembered (read now, written
    // after a successful conversion); an empty path remembers nothing.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    void SetSystem(const QString& name, const QString& proj4);
    QString SystemName() const { return m_projName; }
    QString SystemText() const { return m_projText; }
    // "Coordinate System Settings": the projected-systems chooser.
    void OnChooseSystem();
    // "OK": converts; the dialog closes only on success.
    bool OnOK();
    void accept() override;
    const ConvertOutcome& LastOutcome() const { return m_outcome; }

    QComboBox* LayerList() const { return m_layers; }
    QComboBox* MethodList() const { return m_methods; }

private:
    CMapDoc* m_doc;
    mapdlg::MapDialogSettings m_settings;
    QString m_projName;
    QString m_projText;
    ConvertOutcome m_outcome;
    QComboBox* m_layers = nullptr;
    QComboBox* m_methods = nullptr;
    QLineEdit* m_systemShown = nullptr;
};

// "Calculate the Area of Polygon": OK shows the area and keeps the dialog open.
class CDlgCalcAreaOfClosedPolygon : public CZoralDialogEx {
public:
    CDlgCalcAreaOfClosedPolygon(const model::ZrBase* page, QWidget* parent = nullptr);
    // The message shown, empty when the input check failed.
    QString OnOK();
    void accept() override;
    QComboBox* LayerList() const { return m_layers; }

private:
    const model::ZrBase* m_page;
    QComboBox* m_layers = nullptr;
};

// Registers Move Layer (both ids), Layer Data Conversion and the polygon area
// for the active map window.
void InstallLayerCommands(CMainFrame& frame);

} // namespace zr::layer
