#pragma once
// "X Axis Properties" / "Y Axis Properties": the title, tick marks,
// reference lines, labels and logarithmic mesh of one section axis layer,
// which OK rebuilds as one step of the page's undo history.
//
// The caller sets m_pGroup (and m_pDoc when the page has a document), calls
// OnInitDialog() and runs the dialog. Every handler is public, so the dialog
// is driven without exec(). Without an axis the dialog stays empty and OK
// only closes it.
#include "libs/dialogex/CZoralDialogEx.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zr {
class ZrColorButton;
class ZrPageDocument;
} // namespace zr
namespace zr::section {
class CSectionAxis;
}

class CDlgSectionAxis : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kTitleEdit = 2346;
    static constexpr int kTitleLocationList = 2347;
    static constexpr int kTitleSizeEdit = 2348;
    static constexpr int kTickPositionList = 2349;
    static constexpr int kTickColorButton = 2350;
    static constexpr int kTickWeightEdit = 2351;
    static constexpr int kRefLineTypeList = 1369;
    static constexpr int kRefLineColorButton = 2273;
    static constexpr int kRefLineWeightEdit = 2352;
    static constexpr int kLabelOffsetEdit = 2353;
    static constexpr int kLabelColorButton = 2274;
    static constexpr int kLabelSizeEdit = 2206;
    static constexpr int kLabelSpacingEdit = 2209;
    static constexpr int kMeshDisplayList = 2231;
    static constexpr int kMeshLengthEdit = 2374;
    static constexpr int kMeshLengthLabel = 2383;
    static constexpr int kMeshColorButton = 2275;
    static constexpr int kMeshWeightEdit = 2345;

    explicit CDlgSectionAxis(QWidget* parent = nullptr);
    ~CDlgSectionAxis() override;

    // Fills the lists and shows the axis's fields (nothing more without one).
    void OnInitDialog();
    // The four colour buttons: the chooser on the colour; OK shows the new one.
    void OnTickColor();
    void OnRefLineColor();
    void OnLabelColor();
    void OnMeshColor();
    // Checks the inputs (false keeps the dialog open), then writes them into
    // the axis and rebuilds it inside the document's edit scope, with one
    // undo record. True also when there is no axis, or it has left the page.
    bool OnBnClickedOk();
    void accept() override;

    // The axis edited (not owned); after OK the one the page now holds.
    zr::section::CSectionAxis* m_pGroup = nullptr;
    // The document of the axis's page (may stay null: no edit scope).
    zr::ZrPageDocument* m_pDoc = nullptr;
    // 0x00BBGGRR colours shown on the buttons.
    std::uint32_t m_clrTick = 0;
    std::uint32_t m_clrRefLine = 0;
    std::uint32_t m_clrLabel = 0;
    std::uint32_t m_clrMesh = 0;

    QLineEdit* TitleEdit() const { return m_title; }
    QComboBox* TitleLocationList() const { return m_titleLocation; }
    QLineEdit* TitleSizeEdit() const { return m_titleSize; }
    QComboBox* TickPositionList() const { return m_tickPosition; }
    QLineEdit* TickWeightEdit() const { return m_tickWeight; }
    QComboBox* RefLineTypeList() const { return m_refLineType; }
    QLineEdit* RefLineWeightEdit() const { return m_refLineWeight; }
    QLineEdit* LabelOffsetEdit() const { return m_labelOffset; }
    QLineEdit* LabelSizeEdit() const { return m_labelSize; }
    QLineEdit* LabelSpacingEdit() const { return m_labelSpacing; }
    QComboBox* MeshDisplayList() const { return m_meshDisplay; }
    QLineEdit* MeshLengthEdit() const { return m_meshLength; }
    QLabel* MeshLengthLabel() const { return m_meshLengthLabel; }
    QLineEdit* MeshWeightEdit() const { return m_meshWeight; }
    zr::ZrColorButton* TickColorButton() const { return m_tickColor; }
    zr::ZrColorButton* RefLineColorButton() const { return m_refLineColor; }
    zr::ZrColorButton* LabelColorButton() const { return m_labelColor; }
    zr::ZrColorButton* MeshColorButton() const { return m_meshColor; }

private:
    void PickColor(std::uint32_t& color, zr::ZrColorButton* button);

    QLineEdit* m_title = nullptr;
    QComboBox* m_titleLocation = nullptr;
    QLineEdit* m_titleSize = nullptr;
    QComboBox* m_tickPosition = nullptr;
    zr::ZrColorButton* m_tickColor = nullptr;
    QLineEdit* m_tickWeight = nullptr;
    QComboBox* m_refLineType = nullptr;
    zr::ZrColorButton* m_refLineColor = nullptr;
    QLineEdit* m_refLineWeight = nullptr;
    QLineEdit* m_labelOffset = nullptr;
    zr::ZrColorButton* m_labelColor = nullptr;
    QLineEdit* m_labelSize = nullptr;
    QLineEdit* m_labelSpacing = nullptr;
    QComboBox* m_meshDisplay = nullptr;
    QLabel* m_meshLengthLabel = nullptr;
    QLineEdit* m_meshLength = nullptr;
    zr::ZrColorButton* m_meshColor = nullptr;
    QLineEdit* m_meshWeight = nullptr;
};
