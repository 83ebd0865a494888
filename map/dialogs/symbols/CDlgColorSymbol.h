#pragma once
// "Color Symbols": a point symbol at every valued sample of the selected
// lines of a database, coloured by fixed colours or by the class of the value
// in a colour template, sized fixed or in proportion to the value, with an
// optional legend of sample symbols. "Draw" builds the layer
// "Color Symbol Map_<database>_<column>" apart from the page and puts it in
// place only when the build finished, then the legend; a refused input, a
// declined replace question or a cancelled build keeps the dialog open with
// the page as it was (and no legend).
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/symbols/ColorSymbolMap.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class CMapDoc;
class ZrColorButton;
} // namespace zr
namespace zr::model {
class CBaseGroup;
class ZrBasemap;
} // namespace zr::model

class CDlgColorSymbol : public CZoralDialogEx {
    Q_OBJECT
public:
    // The shapes offered: the first 14 built-in symbols.
    static constexpr int kSymbolChoices = 14;

    explicit CDlgColorSymbol(QWidget* parent = nullptr);
    ~CDlgColorSymbol() override;

    void SetDatabase(ZrDataBase* db) { m_db = db; }
    void SetMapDocument(zr::CMapDoc* doc);
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }
    // The project's map settings file; without one nothing is remembered.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // Where colour templates are looked for (with its closing '/'); the
    // program's template folder unless set. Not remembered.
    void SetTemplateFolder(const QString& folder) { m_templateFolder = folder; }
    QString TemplateFolder() const { return m_templateFolder; }
    // Runs the legend dialog for the "Legend" button (the command chains it);
    // without it the button does nothing.
    void SetLegendRunner(std::function<void(CDlgColorSymbol&)> run) { m_runLegend = std::move(run); }

    // Fills the lists, then what the settings remember, then the legend's
    // range from the data. Without a database or a current line the column
    // lists stay empty and nothing is read from the settings.
    void Initialize();

    // The checks, the build and the legend; true when the dialog may close.
    bool OnDraw();
    void accept() override;
    // The data checks of "Draw" (each with its message); false when one fails.
    bool CheckData();
    // Reads the colour template of the controls into ColorList(); false (with
    // the message) when it cannot be read.
    bool ReadColorTemplate(const QString& path);

    // "Estimate" of the base value and of the scale factor.
    void EstimateBase();
    void EstimateFactor();
    // The legend's start, largest value and increment from the data.
    void UpdateLegendRange();
    // The "Legend" button: reads the controls, hides the dialog and hands it
    // to the legend runner.
    void OnLegendButton();
    // "Browse": a template chosen elsewhere moves the template folder.
    void OnBrowse();

    // The symbol settings the controls give (colours and classes as last
    // read).
    zr::colorsym::ColorSymbolParam Param() const;
    const zr::colorsym::ColorLegendParam& Legend() const { return m_legend; }
    void SetLegend(const zr::colorsym::ColorLegendParam& legend);
    const std::vector<zr::ColorRef>& ColorList() const { return m_colours; }
    const std::vector<double>& Boundaries() const { return m_boundaries; }

    void SetFillColor(std::uint32_t color);
    void SetEdgeColor(std::uint32_t color);
    std::uint32_t FillColor() const { return m_fillColor; }
    std::uint32_t EdgeColor() const { return m_edgeColor; }

    // The layers placed by the last successful "Draw" (the legend null when
    // off), and what the symbol build drew and left out.
    zr::model::CBaseGroup* PlacedLayer() const { return m_placed; }
    zr::model::CBaseGroup* PlacedLegend() const { return m_placedLegend; }
    zr::colorsym::SymbolBuildCounts LastCounts() const { return m_counts; }

    QComboBox* DataList() const { return m_data; }
    QComboBox* MaskList() const { return m_mask; }
    QComboBox* SymbolList() const { return m_symbol; }
    QComboBox* SizeModeList() const { return m_sizeMode; }
    QLineEdit* SizeEdit() const { return m_size; }
    QLineEdit* BaseEdit() const { return m_base; }
    QLineEdit* FactorEdit() const { return m_factor; }
    QPushButton* BaseEstimateButton() const { return m_baseEstimate; }
    QPushButton* FactorEstimateButton() const { return m_factorEstimate; }
    QComboBox* FillModeList() const { return m_fillMode; }
    QComboBox* EdgeModeList() const { return m_edgeMode; }
    QLineEdit* TemplateEdit() const { return m_template; }
    QComboBox* TransformList() const { return m_transform; }
    QComboBox* EdgeWeightList() const { return m_edgeWeight; }
    QCheckBox* LegendCheck() const { return m_legendCheck; }
    QPushButton* LegendButton() const { return m_legendButton; }

private:
    void LoadSettings();
    void SaveSettings();
    void UpdateSizeMode();
    // The legend's title, position and look from the remembered settings.
    void LoadLegendSettings();
    void Reappear(bool wasVisible);

    ZrDataBase* m_db = nullptr;
    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    zr::mapdlg::MapDialogSettings m_legendSettings;
    QString m_templateFolder;
    std::function<void(CDlgColorSymbol&)> m_runLegend;

    std::uint32_t m_fillColor = 255;
    std::uint32_t m_edgeColor = 0;
    std::vector<zr::ColorRef> m_colours;
    std::vector<double> m_boundaries;
    zr::colorsym::ColorLegendParam m_legend;
    zr::model::CBaseGroup* m_placed = nullptr;
    zr::model::CBaseGroup* m_placedLegend = nullptr;
    zr::colorsym::SymbolBuildCounts m_counts;

    QComboBox* m_data = nullptr;
    QComboBox* m_mask = nullptr;
    QComboBox* m_symbol = nullptr;
    QComboBox* m_sizeMode = nullptr;
    QLineEdit* m_size = nullptr;
    QLineEdit* m_base = nullptr;
    QLineEdit* m_factor = nullptr;
    QPushButton* m_baseEstimate = nullptr;
    QPushButton* m_factorEstimate = nullptr;
    QComboBox* m_fillMode = nullptr;
    zr::ZrColorButton* m_fillButton = nullptr;
    QComboBox* m_edgeMode = nullptr;
    zr::ZrColorButton* m_edgeButton = nullptr;
    QLineEdit* m_template = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_transform = nullptr;
    QComboBox* m_edgeWeight = nullptr;
    QCheckBox* m_legendCheck = nullptr;
    QPushButton* m_legendButton = nullptr;
};
