#pragma once
// "Color Grading Symbols", "Scale Grading Symbols" and "Color Grading Scale
// Symbols": one dialog with two kinds of grading, each switched by its check
// box. Colour grading gives each point the colour and shape of the grade its
// value falls in (the grades come from "Grading Options"); scale grading
// sizes it by (value - start) / factor. "Draw" checks the inputs and the
// database's X and Y columns, builds the layer apart from the page and puts
// it in place; a refused input, a declined replace question, a failed or a
// cancelled build keeps the dialog open with the page as it was.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/symbols/CDlgGradingOptions.h"
#include "map/dialogs/symbols/GradedSymbolLayer.h"

#include <QPointer>

#include <cstdint>
#include <vector>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class CMapDoc;
class ZrColorButton;
} // namespace zr
namespace zr::items {
class CColorAndProportional;
}
namespace zr::model {
class ZrBasemap;
}

class CDlgColorGradingSymbols : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgColorGradingSymbols(QWidget* parent = nullptr);
    ~CDlgColorGradingSymbols() override;

    void SetDatabase(ZrDataBase* db) { m_db = db; }
    // The map drawn on; its page is the document's page.
    void SetMapDocument(zr::CMapDoc* doc);
    // A page without a document (tools and tests).
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }
    // The project's map settings file; without one nothing is remembered.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // The kinds the command asks for; they choose the caption and help topic
    // (neither: the caption of both).
    void SetGradingFlags(bool colorGrading, bool scaleGrading);

    // Fills the controls: columns, choices, defaults, then what the settings
    // remember. Without a database, X/Y columns or a current line the lists
    // stay empty.
    void Initialize();

    // Checks, builds and remembers; true when the dialog may close.
    bool OnOK();
    void accept() override;

    // "Grading Options": the colour column's range, then the options dialog
    // (opened without a modal loop); its grades replace these on OK.
    void OnGradingOptions();
    // The two "cal" buttons; false when there was nothing to estimate.
    bool EstimateStartValue();
    bool EstimateScaleFactor();

    bool ColorGrading() const;
    bool ScaleGrading() const;
    const std::vector<zr::mapdlg::GradeLevel>& Grades() const { return m_grades; }
    void SetGrades(const std::vector<zr::mapdlg::GradeLevel>& grades) { m_grades = grades; }
    // What the controls give for a build.
    zr::symbols::GradedSymbolInputs Inputs() const;
    // The layer placed by the last successful "Draw", and what it drew.
    zr::items::CColorAndProportional* PlacedLayer() const { return m_placed; }
    zr::symbols::GradedBuildCounts LastCounts() const { return m_counts; }
    // The options dialog while it is open.
    CDlgGradingOptions* GradingOptionsDialog() const { return m_options.data(); }

    void SetEdgeColor(std::uint32_t color);
    void SetSymbolColor(std::uint32_t color);
    std::uint32_t EdgeColor() const { return m_edgeColor; }
    std::uint32_t SymbolColor() const { return m_symbolColor; }

    QGroupBox* ColorGradingBox() const { return m_colorBox; }
    QGroupBox* ScaleGradingBox() const { return m_scaleBox; }
    QComboBox* ColorColumnList() const { return m_colorColumn; }
    QComboBox* LevelList() const { return m_levels; }
    QComboBox* ColorMaskList() const { return m_colorMask; }
    QComboBox* EdgeWeightList() const { return m_edgeWeight; }
    QLineEdit* AngleEdit() const { return m_angle; }
    QComboBox* ScaleColumnList() const { return m_scaleColumn; }
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* FactorEdit() const { return m_factor; }
    QComboBox* ScaleMaskList() const { return m_scaleMask; }
    QComboBox* SymbolTypeList() const { return m_symbolType; }

private:
    void Reappear(bool wasVisible);
    void LoadSettings();
    void SaveSettings();
    // The symbols of legends already drawn for these columns follow the new
    // colours and shapes.
    void RestyleLegends(const zr::symbols::GradedSymbolInputs& inputs);

    ZrDataBase* m_db = nullptr;
    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    std::uint32_t m_edgeColor = 0;
    std::uint32_t m_symbolColor = 255;
    std::vector<zr::mapdlg::GradeLevel> m_grades;
    zr::items::CColorAndProportional* m_placed = nullptr;
    zr::symbols::GradedBuildCounts m_counts;
    QPointer<CDlgGradingOptions> m_options;

    QGroupBox* m_colorBox = nullptr;
    QComboBox* m_colorColumn = nullptr;
    QComboBox* m_levels = nullptr;
    QComboBox* m_colorMask = nullptr;
    QComboBox* m_edgeWeight = nullptr;
    zr::ZrColorButton* m_colorEdgeButton = nullptr;
    QLineEdit* m_angle = nullptr;
    QPushButton* m_optionsButton = nullptr;
    QGroupBox* m_scaleBox = nullptr;
    QComboBox* m_scaleColumn = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_factor = nullptr;
    QComboBox* m_scaleMask = nullptr;
    QComboBox* m_symbolType = nullptr;
    zr::ZrColorButton* m_symbolButton = nullptr;
    zr::ZrColorButton* m_scaleEdgeButton = nullptr;
};
