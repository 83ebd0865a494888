#pragma once
// "3D Drillhole Assay Data": which database and which columns hold the
// assay intervals, the cylinder sizes, the logarithm choice and the table
// of elements to draw (a column and a colour each). Runs either on the
// drawing dialog's assay block, changing it on OK, or on an assay layer of a
// 3-D map: then it works on a block of its own and its OK rebuilds the layer
// (built apart first; a failure leaves the layer as it was) and remembers
// the inputs in the "DHGeoAssay" section of the project's 3-D settings.
// Every handler is public so tests drive the dialog without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <cstdint>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}
namespace zr::scene3d {
class Zr3DBase;
}
namespace zr::scene3d::drillholes {
class C3DDrillHoleAssay;
}

class CDlg3DDrillHoleAssay : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kDatabase = 2628;
    static constexpr int kHoleId = 2629;
    static constexpr int kFrom = 2630;
    static constexpr int kTo = 2631;
    static constexpr int kMinSize = 2632;
    static constexpr int kMaxSize = 2622;
    static constexpr int kLogarithm = 2635;
    static constexpr int kTable = 2624;
    static constexpr int kElementId = 2623;
    static constexpr int kElementColumn = 2633;
    static constexpr int kElementColor = 2634;
    static constexpr int kAddModify = 2265;
    static constexpr int kDelete = 2267;
    static constexpr const char* kSettingsSection = "DHGeoAssay";
    // The colour a new element starts with until one is picked or clicked.
    static constexpr std::uint32_t kFirstElementColor = 0x0000FF;

    explicit CDlg3DDrillHoleAssay(QWidget* parent = nullptr);
    ~CDlg3DDrillHoleAssay() override;

    // ---- set by the opener before OnInitDialog ----
    // A new drawing: the drawing dialog's block, changed on OK. Not owned.
    void SetBlock(zr::scene3d::drillholes::DHGeoAssayParam* block) { m_block = block; }
    // Edit mode: the scene and its assay layer. Not owned.
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    void SetLayer(zr::scene3d::drillholes::C3DDrillHoleAssay* layer) { m_layer = layer; }
    // The open databases offered (nulls are skipped).
    void SetOpenDatabases(const std::vector<ZrDataBase*>& databases) { m_databases = databases; }

    void OnInitDialog();
    void OnAssayDatabaseChanged();
    void FillElementTable();
    void OnElementTableClick();
    void OnElementColor();
    void OnAddElement();
    void OnDeleteElement();
    // Checks, fills the block and, in edit mode, rebuilds the layer; true
    // when the dialog closed with OK.
    bool OnOK();
    void SaveAssaySettings();
    // Paints the "Element Color" cells with their elements' colours, the
    // other cells white.
    void OnElementTableCustomDraw();

    // Makes `row` the table's current row and shows it (as a click does).
    void ClickRow(int row);
    // Sets the colour "Add/Modify" uses (as the colour button does).
    void SetCurrentColor(std::uint32_t color);
    std::uint32_t CurrentColor() const { return m_color; }

    bool IsEditMode() const { return m_layer != nullptr; }
    zr::scene3d::drillholes::DHGeoAssayParam* Block() { return m_work; }
    ZrDataBase* ChosenDatabase() const;

    // The working list and the current row (-1: none).
    std::vector<zr::scene3d::drillholes::DHAssayElement> m_elements;
    int m_current = -1;

    QComboBox* m_database = nullptr;
    QComboBox* m_holeId = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QLineEdit* m_minSize = nullptr;
    QLineEdit* m_maxSize = nullptr;
    QComboBox* m_logarithm = nullptr;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_elementId = nullptr;
    QComboBox* m_elementColumn = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;

private:
    zr::scene3d::drillholes::DHGeoAssayParam* m_block = nullptr;
    zr::scene3d::drillholes::DHGeoAssayParam m_own;
    zr::scene3d::drillholes::DHGeoAssayParam* m_work = nullptr;
    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::drillholes::C3DDrillHoleAssay* m_layer = nullptr;
    std::vector<ZrDataBase*> m_databases;
    std::uint32_t m_color = kFirstElementColor;
};
