#pragma once
// The legends of a colour-graded / scaled symbol layer: the user chooses one
// of the page's such layers, ticks the colour legend, the scale legend or
// both, fills in their titles, positions (page centimetres, typed or picked
// on the map with "Location") and sizes, and "Draw" puts them on the page as
// two groups of the "Base Map" view. Drawing again refills the same groups.
//
// "Location" hides the dialog while the user clicks the legend's lower left
// corner on the map; the dialog is therefore opened with ZrOpenDialog, never
// run with exec(). Its handlers are public so tests drive it without a
// modal loop. The typed inputs are remembered in section
// "ClrProportionalLenged" of the project's map settings file.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/symbols/GradedLegendLayers.h"
#include "map/model/Geometry.h"

#include <QPointer>
#include <QString>

#include <vector>

class CMainFrame;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
class CMapDoc;
} // namespace zr
namespace zr::items {
class CColorAndProportional;
}
namespace zr::model {
class ZrBasemap;
}

class CDlgClrProportionalLegend : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "ClrProportionalLenged";
    // Which legend a "Location" pick places.
    enum class Legend { Color, Scale };

    explicit CDlgClrProportionalLegend(QWidget* parent = nullptr);
    ~CDlgClrProportionalLegend() override;

    // Which legends the command offers ticked (both by default); the help
    // topic follows them.
    void SetLegendFlags(bool colorLegend, bool scaleLegend);
    void SetMapDocument(zr::CMapDoc* doc);
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }
    // The view "Location" picks on and the frame raised meanwhile.
    void SetPickView(zr::CDlgMapView* view, CMainFrame* frame);
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // The resolution the colour legend's labels are measured at (the
    // screen's logical resolution unless set).
    void SetMeasureDpi(double dpiX) { m_dpiX = dpiX; }

    // The layer list, the defaults, what the chosen layer gives and what the
    // settings remember. Call after the setters.
    void Initialize();
    // The chosen layer's titles, base value and factor, and which legends
    // can be ticked.
    void OnReferenceLayerChange();
    // Starts the pick of the lower left corner of one legend; false when no
    // view could be found (the user was told).
    bool OnLocation(Legend legend);
    // The end of a pick: the first point (map coordinates) in page
    // centimetres into that legend's X and Y.
    void OnLocationPicked(Legend legend, const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view);

    // "Draw": the checks, the settings, then the ticked legends. False keeps
    // the dialog open.
    bool OnOK();
    void accept() override;

    // The layer the legends read; null without one.
    zr::items::CColorAndProportional* ReferenceLayer() const;
    QString HelpTopic() const { return m_helpTopic; }
    zr::gradedlegend::ColorLegendInput ColorInput() const;
    zr::gradedlegend::ScaleLegendInput ScaleInput() const;

    QComboBox* ReferenceLayerList() const { return m_layerList; }
    QGroupBox* ColorLegendBox() const { return m_colorBox; }
    QGroupBox* ScaleLegendBox() const { return m_scaleBox; }
    // What both legends open with: titles, lower left corner, font size.
    struct LegendHeadControls {
        QLineEdit* title = nullptr;
        QLineEdit* subtitle = nullptr;
        QLineEdit* x = nullptr;
        QLineEdit* y = nullptr;
        QLineEdit* fontSize = nullptr;
    };
    struct ColorControls : LegendHeadControls {
        QLineEdit* scaleFactor = nullptr;
        QPushButton* location = nullptr;
    };
    struct ScaleControls : LegendHeadControls {
        QLineEdit* base = nullptr;
        QLineEdit* scaleFactor = nullptr;
        QLineEdit* number = nullptr;
        QLineEdit* minimum = nullptr;
        QLineEdit* increment = nullptr;
        QPushButton* location = nullptr;
    };
    const ColorControls& Color() const { return m_color; }
    const ScaleControls& Scale() const { return m_scale; }

private:
    void LoadSettings();
    void SaveSettings();
    bool LayerOnPage(const zr::items::CColorAndProportional* layer) const;

    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    QPointer<zr::CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    double m_dpiX = 0.0;
    bool m_colorFlag = true;
    bool m_scaleFlag = true;
    QString m_helpTopic;
    // The layers of the list, in its order.
    std::vector<zr::items::CColorAndProportional*> m_layers;

    QComboBox* m_layerList = nullptr;
    QGroupBox* m_colorBox = nullptr;
    QGroupBox* m_scaleBox = nullptr;
    ColorControls m_color;
    ScaleControls m_scale;
};
