#pragma once
// "Traces Parameters": the trace line and the depth ticks' labels of a
// drill-trace layer. Like "Collar Parameters" it works on its own copies of
// the style fields: colours are kept as soon as they are picked, the other
// fields on OK, and the caller takes them back only after OK.
#include "libs/dialogex/CZoralDialogEx.h"
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zr {
class ZrColorButton;
}

class CDlg3DDHLocusParam : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kLocusWidth = 2614;
    static constexpr int kLocusColor = 2615;
    static constexpr int kLabelOffset = 2113;
    static constexpr int kDepthLabelSize = 2112;
    static constexpr int kDepthLabelColor = 2487;
    static constexpr int kLabelFont = 2486;
    static constexpr int kScaleSpace = 1114;

    explicit CDlg3DDHLocusParam(QWidget* parent = nullptr);
    ~CDlg3DDHLocusParam() override;

    // Takes the seven trace fields of `style`; PutInto gives them back.
    void TakeFrom(const zr::scene3d::drillholes::DHLocusParam& style);
    void PutInto(zr::scene3d::drillholes::DHLocusParam& style) const;

    void OnInitDialog();
    void OnLocusColor();
    void OnDepthLabelColor();
    bool OnOK();

    double LocusWidth = 1.0;
    std::uint32_t clrLocus = 0xAAAAAA;
    double LabelOffset = 2.0;
    double DepthLabelSize = 10.0;
    std::uint32_t clrDepthLabel = 0x141414;
    QString LabelFont = QStringLiteral("Arial");
    double ScaleSpace = 100.0;

    QLineEdit* m_locusWidth = nullptr;
    zr::ZrColorButton* m_locusColor = nullptr;
    QLineEdit* m_labelOffset = nullptr;
    QLineEdit* m_depthLabelSize = nullptr;
    zr::ZrColorButton* m_depthLabelColor = nullptr;
    QComboBox* m_labelFont = nullptr;
    QLineEdit* m_scaleSpace = nullptr;
};
