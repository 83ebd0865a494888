#pragma once
// "Point Position Symbol Drawing": one point symbol at every measured X/Y
// position of the selected lines of a database, optionally only where a
// chosen column holds a value. OK builds the layer "Point Position
// Symbol_<database>_<column>" apart from the page and puts it in place only
// when the build finished; a refused input, a declined replace question or a
// cancelled build keeps the dialog open with the page as it was.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/plots/PointPositionLayer.h"

#include <cstdint>

class QComboBox;
class QLineEdit;
class ZrDataBase;

namespace zr {
class CMapDoc;
class ZrColorButton;
} // namespace zr
namespace zr::model {
class CBaseGroup;
class ZrBasemap;
} // namespace zr::model

class CDlgLocationPlot : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgLocationPlot(QWidget* parent = nullptr);
    ~CDlgLocationPlot() override;

    void SetDatabase(ZrDataBase* db) { m_db = db; }
    // The map drawn on; its page is the document's page.
    void SetMapDocument(zr::CMapDoc* doc);
    // A page without a document (tools and tests).
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }
    // The project's map settings file; without one nothing is remembered.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);

    // Fills the controls: columns, symbols, defaults, then what the settings
    // remember. Without a database or a current line the controls stay empty.
    void Initialize();

    // Checks, builds and remembers; true when the dialog may close.
    bool OnOK();
    void accept() override;

    // The settings the controls give (the size as typed, converted).
    zr::plots::PointPositionParam Param() const;
    // The layer placed by the last successful OK.
    zr::model::CBaseGroup* PlacedLayer() const { return m_placed; }
    // What the last build drew and left out.
    zr::plots::PointBuildCounts LastCounts() const { return m_counts; }

    void SetSymbolColor(std::uint32_t color);
    void SetFillColor(std::uint32_t color);
    std::uint32_t SymbolColor() const { return m_symbolColor; }
    std::uint32_t FillColor() const { return m_fillColor; }

    QComboBox* ColumnList() const { return m_column; }
    QComboBox* SymbolList() const { return m_symbol; }
    QLineEdit* SizeEdit() const { return m_size; }
    QComboBox* EdgeList() const { return m_edge; }
    zr::ZrColorButton* SymbolColorButton() const { return m_symbolButton; }
    zr::ZrColorButton* FillColorButton() const { return m_fillButton; }

private:
    // Shown when the dialog stays open after it hid for a build.
    void Reappear(bool wasVisible);

    ZrDataBase* m_db = nullptr;
    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    zr::mapdlg::MapDialogSettings m_settings;
    std::uint32_t m_symbolColor = 0;
    std::uint32_t m_fillColor = 255;
    zr::model::CBaseGroup* m_placed = nullptr;
    zr::plots::PointBuildCounts m_counts;

    QComboBox* m_column = nullptr;
    QComboBox* m_symbol = nullptr;
    QLineEdit* m_size = nullptr;
    QComboBox* m_edge = nullptr;
    zr::ZrColorButton* m_symbolButton = nullptr;
    zr::ZrColorButton* m_fillButton = nullptr;
};
