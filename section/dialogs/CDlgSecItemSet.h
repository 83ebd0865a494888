#pragma once
// "Section View Properties": the name, the frame (shown, colour) and the
// inner margins of a view that is neither the main view nor a section
// group; its rectangle is shown, not edited.
//
// The caller sets the members (LoadSecItemSet fills them from a view
// record), calls OnInitDialog() and runs the dialog; after OK
// ApplySecItemSet writes the result into the page. Every handler is public.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/Geometry.h"

#include <QString>

#include <cstdint>

class QCheckBox;
class QLineEdit;

namespace zr {
class ZrColorButton;
class ZrPageDocument;
} // namespace zr
namespace zr::model {
class ZrSecBasemap;
struct ParentName;
} // namespace zr::model

class CDlgSecItemSet : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kNameEdit = 2205;
    static constexpr int kShowFrameCheck = 1488;
    static constexpr int kFrameColorButton = 2229;
    static constexpr int kRangeUpEdit = 2201;
    static constexpr int kRangeLeftEdit = 1132;
    static constexpr int kRangeDownEdit = 1120;
    static constexpr int kRangeRightEdit = 1140;
    static constexpr int kMarginUpEdit = 2200;
    static constexpr int kMarginLeftEdit = 1131;
    static constexpr int kMarginDownEdit = 1119;
    static constexpr int kMarginRightEdit = 1139;

    explicit CDlgSecItemSet(QWidget* parent = nullptr);
    ~CDlgSecItemSet() override;

    void OnInitDialog();
    // "Display": "Border Color" enabled exactly when ticked.
    void OnShowFrame();
    // "Border Color": the colour chooser on the current colour.
    void OnFrameColor();
    // Takes the controls; false (with the message) keeps the dialog open.
    bool OnBnClickedOk();
    void accept() override;

    QLineEdit* NameEdit() const { return m_name; }
    QCheckBox* ShowFrameCheck() const { return m_showFrame; }
    zr::ZrColorButton* FrameColorButton() const { return m_frameColor; }
    // 0 up, 1 left, 2 down, 3 right.
    QLineEdit* RangeEdit(int side) const { return m_range[side & 3]; }
    QLineEdit* MarginEdit(int side) const { return m_margin[side & 3]; }

    QString m_strName;
    int m_bShowFrame = 1;
    std::uint32_t m_clrFrame = 0; // 0x00BBGGRR
    double m_dRangeUp = 0.0;
    double m_dRangeLeft = 0.0;
    double m_dRangeDown = 0.0;
    double m_dRangeRight = 0.0;
    double m_dMarginUp = 0.0;
    double m_dMarginLeft = 0.0;
    double m_dMarginDown = 0.0;
    double m_dMarginRight = 0.0;
    zr::model::D2DBox m_rcView;

private:
    // Shows the members in the controls.
    void ShowMembers();

    QLineEdit* m_name = nullptr;
    QCheckBox* m_showFrame = nullptr;
    zr::ZrColorButton* m_frameColor = nullptr;
    QLineEdit* m_range[4] = {nullptr, nullptr, nullptr, nullptr};
    QLineEdit* m_margin[4] = {nullptr, nullptr, nullptr, nullptr};
};

namespace zr::section {

struct SecItemSetResult {
    QString name;
    bool showFrame = true;
    std::uint32_t frameColor = 0;
    // Insets: xmin left, xmax right, ymin up, ymax down (never negative).
    zr::model::D2DBox margins;
};

// The margins check of OK on a view rectangle: 0 when they fit, else 1
// (left + right at least half the width) or 2 (up + down at least half the
// height). Negative margins are first raised to 0 in place.
int CheckInnerMargins(const zr::model::D2DBox& viewRect, double& up, double& left, double& down, double& right);

void LoadSecItemSet(CDlgSecItemSet& dialog, const zr::model::ParentName& view);
SecItemSetResult SecItemSetFromDialog(const CDlgSecItemSet& dialog);

// After OK: name through ZrSecBasemap::RenameView, frame flag and colour
// written; the old margins recorded for undo and the view's layers mapped
// from the old inner frame onto the new one. `doc` may be null. False for
// an unknown view.
bool ApplySecItemSet(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, int viewId,
                     const SecItemSetResult& result);

} // namespace zr::section
