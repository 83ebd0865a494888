#pragma once
// "3D Symbol Map": readings of the active line database as coloured solids
// in the current 3-D map. The dialog lists the database's columns, suggests
// the clipping range from the draw column (widened by 1 % each side) and a
// symbol size from the number of selected points, and on OK builds one
// symbol plot layer. Inputs are remembered in the "ClrSymbolsPlot" section
// of the project's 3-D settings file.
//
// The layer is built before the scene changes: a layer of the same name is
// replaced only once the new one is built, and a failed build leaves the
// scene as it was, tells why and keeps the dialog open. Every handler is
// public so tests drive the dialog without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}
namespace zr::scene3d {
class C3DSymbolPlots;
class Zr3DBase;
} // namespace zr::scene3d

class CDlgClrSymbolsPlot : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kDrawColumn = 1376;
    static constexpr int kMaskColumn = 1996;
    static constexpr int kSymbolType = 1997;
    static constexpr int kSymbolSize = 1998;
    static constexpr int kDefaultSize = 1632;
    static constexpr int kClipMin = 2079;
    static constexpr int kClipMax = 1113;
    static constexpr int kColorType = 1365;
    static constexpr int kSingleColor = 2000;
    static constexpr int kColorReference = 2001;
    static constexpr int kTransform = 1403;
    static constexpr int kColorTemplate = 2432;
    static constexpr int kBrowse = 2161;
    static constexpr const char* kSettingsSection = "ClrSymbolsPlot";

    explicit CDlgClrSymbolsPlot(QWidget* parent = nullptr);
    ~CDlgClrSymbolsPlot() override;

    // ---- set by the opener before OnInitDialog ----
    void SetDatabase(ZrDataBase* db) { m_db = db; }
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The default template (its folder is where typed names are looked up).
    void SetDefaultColorTable(const QString& path) { m_defaultTable = path; }
    // Editing a layer: its inputs replace the remembered ones.
    void SetEditedLayer(const zr::scene3d::C3DSymbolPlots* layer) { m_edited = layer; }

    void OnInitDialog();
    // The statistics of the draw column fill the clipping fields; false when
    // nothing changed (no selection, no value, or cancelled).
    bool OnDrawColumnChanged();
    void OnDefaultSize();
    void OnColorTypeChanged();
    void OnPickColor();
    void OnBrowseTemplate();
    // Checks, builds and swaps; true when the dialog closed with OK.
    bool OnOK();

    std::uint32_t SingleColor() const { return m_color; }
    void SetSingleColor(std::uint32_t color);
    QString TemplateFolder() const { return m_tableDir; }
    // The layer added by the last successful OK.
    zr::scene3d::C3DSymbolPlots* ResultLayer() const { return m_result; }

    QComboBox* m_drawColumn = nullptr;
    QComboBox* m_maskColumn = nullptr;
    QComboBox* m_symbolType = nullptr;
    QLineEdit* m_symbolSize = nullptr;
    QPushButton* m_defaultSize = nullptr;
    QLineEdit* m_clipMin = nullptr;
    QLineEdit* m_clipMax = nullptr;
    QComboBox* m_colorType = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
    QComboBox* m_colorReference = nullptr;
    QComboBox* m_transform = nullptr;
    QLineEdit* m_template = nullptr;
    QPushButton* m_browse = nullptr;

private:
    void LoadSettings();
    void ApplyEditedLayer();
    void SaveSettings();
    QString LayerName() const;

    ZrDataBase* m_db = nullptr;
    zr::scene3d::Zr3DBase* m_scene = nullptr;
    const zr::scene3d::C3DSymbolPlots* m_edited = nullptr;
    zr::scene3d::C3DSymbolPlots* m_result = nullptr;
    std::uint32_t m_color = 0x141414;
    QString m_defaultTable;
    QString m_tableDir; // ends with '/'
};

namespace zr::scene3d {

// The size a symbol gets by default: "1" below 1000 selected points, "3"
// from 1000 on.
QString DefaultSymbolSizeText(long long selectedPoints);
// The clipping bounds the statistics give: the range widened by 1 % each
// side, formatted as "%f" without trailing zeros and point.
void SymbolClipTexts(double minimum, double maximum, QString& low, QString& high);

// "3D Symbol Map" over the scene with the given database (the active one
// for the commands). True when a layer was added. Without a database the
// user is told and nothing runs.
bool Run3DSymbolPlotDialog(QWidget* parent, Zr3DBase& scene, ZrDataBase* db,
                           const C3DSymbolPlots* edited = nullptr);

} // namespace zr::scene3d
