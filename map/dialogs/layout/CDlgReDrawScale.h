#pragma once
// "Redraw Scale Bar": the scale bar's length unit, its page position (typed
// or picked on the map with "Location"), one of five bar styles shown in a
// preview the bar itself draws, the decimals and the form of its numbers.
// The caller hands in the values of the page's bar (or none) and reads them
// back after OK; the remembered inputs fill only the values it left unset.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/model/Geometry.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include <vector>

class CMainFrame;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zr {
class CDlgMapView;
}

class CDlgReDrawScale : public CZoralDialogEx {
    Q_OBJECT
public:
    // The values a caller without a bar gives: no unit, no position, no
    // style, no decimals, plain labels.
    static constexpr double kNoPosition = 4294967295.0;
    static zr::document::ScaleBarSettings Unset();

    explicit CDlgReDrawScale(QWidget* parent = nullptr);
    ~CDlgReDrawScale() override;

    // The starting values (Unset() unless given).
    void SetValues(const zr::document::ScaleBarSettings& values) { m_values = values; }
    // The values after OK.
    const zr::document::ScaleBarSettings& Values() const { return m_values; }

    // The view "Location" picks on; the main frame raised meanwhile.
    void SetView(zr::CDlgMapView* view);
    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);

    // The controls from the starting values, then the remembered inputs for
    // the values left unset, then the preview.
    void Initialize();

    // Starts the point pick; false when it could not start.
    bool OnLocation();
    // The pick's end: the first point, in map coordinates, as page position.
    void OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view);

    // Checks the inputs, takes the values and remembers the inputs; false
    // (the dialog stays open) when an input is refused.
    bool OnOK();
    void accept() override;

    // The preview of the selected style (CMapScaleBar::StylePreview) as last drawn, in device pixels
    // (white without one).
    const QImage& PreviewImage() const { return m_previewImage; }
    void RefreshPreview();

    QComboBox* UnitList() const { return m_unit; }
    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }
    QComboBox* StyleList() const { return m_style; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }
    QComboBox* LabelList() const { return m_label; }
    QLabel* Preview() const { return m_preview; }
    QPushButton* LocationButton() const { return m_location; }

private:
    zr::document::ScaleBarSettings m_values = Unset();
    QPointer<zr::CDlgMapView> m_view;
    CMainFrame* m_frame = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    QImage m_previewImage;

    QComboBox* m_unit = nullptr;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
    QComboBox* m_style = nullptr;
    QLineEdit* m_decimals = nullptr;
    QComboBox* m_label = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_location = nullptr;
};
