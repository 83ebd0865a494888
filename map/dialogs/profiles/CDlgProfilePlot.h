#pragma once
// "Stacked Profile Map": one column of a line database drawn as profile
// curves along the selected survey lines, the areas above and below a
// baseline value filled in colour classes. The dialog offers three
// estimates from the data (scale, baseline, largest point spacing), asks
// before it uses a baseline or scale far from what the data suggest, and on
// OK builds the layer "Stacked Profile Map_<database>" apart from the page:
// the page changes only when the build finished, and a refused input, a
// declined question, a database without coordinate columns or a cancelled
// build keep the dialog open with the page as it was.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/items/CProfilePlot.h"

#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class CMapDoc;
class ZrColorButton;
} // namespace zr
namespace zr::model {
class ZrBasemap;
}

class CDlgProfilePlot : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgProfilePlot(QWidget* parent = nullptr);
    ~CDlgProfilePlot() override;

    void SetDatabase(ZrDataBase* db) { m_db = db; }
    // The map drawn on; its page is the document's page.
    void SetMapDocument(zr::CMapDoc* doc);
    // A page without a document (tools and tests).
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }
    // The project's map settings file; without one nothing is remembered.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);

    // Fills the controls: defaults, then what the settings remember. Without
    // a database or a current line the controls stay empty.
    void Initialize();

    // The three estimates; a new column runs the first two.
    void OnEstimateScale();
    void OnEstimateBase();
    void OnEstimateSpacing();
    void OnColumnChosen();

    // Checks, asks, builds and remembers; true when the dialog may close.
    bool OnOK();
    void accept() override;

    // The record the controls give (the scale as typed, in value units per
    // page centimetre; OK divides it by the map units per centimetre).
    zr::items::ProfilePlotParam ReadControls() const;
    // Map units per page centimetre of the page, taken as the dialog opened.
    double MapUnitsPerCm() const { return m_mapPerCm; }
    // The layer placed by the last successful OK and the record it got.
    zr::items::CProfilePlot* PlacedLayer() const { return m_placed; }
    const zr::items::ProfilePlotParam& LastParam() const { return m_param; }

    void SetLineColor(std::uint32_t color);
    void SetPositiveColor(std::uint32_t color);
    void SetNegativeColor(std::uint32_t color);
    std::uint32_t LineColor() const { return m_lineColor; }
    std::uint32_t PositiveColor() const { return m_positiveColor; }
    std::uint32_t NegativeColor() const { return m_negativeColor; }

    QComboBox* ColumnList() const { return m_column; }
    QLineEdit* ScaleEdit() const { return m_scale; }
    QLineEdit* BaseEdit() const { return m_base; }
    QComboBox* BaselineList() const { return m_baseline; }
    QComboBox* SmoothList() const { return m_smooth; }
    QComboBox* FullyShownList() const { return m_fullVisible; }
    QComboBox* DrawCurveList() const { return m_drawLine; }
    QLineEdit* LineSizeEdit() const { return m_lineSize; }
    QComboBox* LineTypeList() const { return m_lineType; }
    QLineEdit* LinePitchEdit() const { return m_linePitch; }
    QLineEdit* ClassesEdit() const { return m_classes; }
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QComboBox* PositiveOrderList() const { return m_positiveOrder; }
    QComboBox* NegativeOrderList() const { return m_negativeOrder; }
    QComboBox* StackingList() const { return m_stacking; }
    zr::ZrColorButton* LineColorButton() const { return m_lineButton; }
    zr::ZrColorButton* PositiveColorButton() const { return m_positiveButton; }
    zr::ZrColorButton* NegativeColorButton() const { return m_negativeButton; }

private:
    // The plausibility questions; false when the user wants to change a value.
    bool ConfirmAgainstData(double base, double scale);
    void Reappear(bool wasVisible);

    ZrDataBase* m_db = nullptr;
    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    double m_mapPerCm = 0.0;
    std::uint32_t m_lineColor = 0;
    std::uint32_t m_positiveColor = 0x0000FF;
    std::uint32_t m_negativeColor = 0xFF0000;
    zr::items::ProfilePlotParam m_param;
    zr::items::CProfilePlot* m_placed = nullptr;

    QComboBox* m_column = nullptr;
    QLineEdit* m_scale = nullptr;
    QPushButton* m_scaleEstimate = nullptr;
    QLineEdit* m_base = nullptr;
    QPushButton* m_baseEstimate = nullptr;
    QComboBox* m_baseline = nullptr;
    QComboBox* m_smooth = nullptr;
    QComboBox* m_fullVisible = nullptr;
    QComboBox* m_drawLine = nullptr;
    zr::ZrColorButton* m_lineButton = nullptr;
    QLineEdit* m_lineSize = nullptr;
    QComboBox* m_lineType = nullptr;
    QLineEdit* m_linePitch = nullptr;
    zr::ZrColorButton* m_positiveButton = nullptr;
    zr::ZrColorButton* m_negativeButton = nullptr;
    QLineEdit* m_classes = nullptr;
    QLineEdit* m_spacing = nullptr;
    QPushButton* m_spacingEstimate = nullptr;
    QComboBox* m_positiveOrder = nullptr;
    QComboBox* m_negativeOrder = nullptr;
    QComboBox* m_stacking = nullptr;
};
