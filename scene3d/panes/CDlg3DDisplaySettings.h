#pragma once
// "Display Settings": the axis titles, custom tick starts and intervals,
// box expansion, label size and decimals, colours and show flags of a 3-D
// view. The caller copies the view's record in and takes it back on OK.
// Every handler is public so tests drive it without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "scene3d/core/C3DMapFile.h"

class QCheckBox;
class QLineEdit;
class QWidget;

namespace zr {
class ZrColorButton;
} // namespace zr

namespace zr::scene3d {

class C3DView;

class CDlg3DDisplaySettings : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kXTitle = 1979, kYTitle = 1980, kZTitle = 1981;
    static constexpr int kCustomLabel = 2544, kLockMaxRange = 2546;
    static constexpr int kXStart = 2555, kYStart = 2212, kZStart = 2213;
    static constexpr int kXInterval = 2554, kYInterval = 2210, kZInterval = 2211;
    static constexpr int kExpansion = 2114, kLabelSize = 2112, kDecimals = 2113;
    static constexpr int kAxisColor = 1982, kBackgroundColor = 1983;
    static constexpr int kBorder = 1984, kAxis = 1985, kNavigationCursor = 1986;

    explicit CDlg3DDisplaySettings(QWidget* parent = nullptr);
    ~CDlg3DDisplaySettings() override;

    C3DDisplaySettings Settings;

    void OnInitDialog();
    void OnCustomLabel();
    void OnAxisColor();
    void OnBackgroundColor();
    // Checks and reads the boxes; true when the dialog closed with OK.
    bool OnOK();

    QLineEdit* m_title[3] = {nullptr, nullptr, nullptr};
    QCheckBox* m_customLabel = nullptr;
    QCheckBox* m_lockMaxRange = nullptr;
    QLineEdit* m_start[3] = {nullptr, nullptr, nullptr};
    QLineEdit* m_interval[3] = {nullptr, nullptr, nullptr};
    QLineEdit* m_expansion = nullptr;
    QLineEdit* m_labelSize = nullptr;
    QLineEdit* m_decimals = nullptr;
    ZrColorButton* m_axisColor = nullptr;
    ZrColorButton* m_backgroundColor = nullptr;
    QCheckBox* m_border = nullptr;
    QCheckBox* m_axis = nullptr;
    QCheckBox* m_navigationCursor = nullptr;
};

// Command 33061 and the panel's "Axis Style": stops the spin, runs the
// dialog on a copy of the view's settings, and on OK puts it back, redraws
// and marks the map modified. True on OK.
bool Run3DDisplaySettings(C3DView& view, QWidget* parent);

} // namespace zr::scene3d
