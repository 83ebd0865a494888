#pragma once
// "Section Group Properties": the name, the shared x axis ("Coaxial"), the
// rectangle and the order of the sections of a section group view.
//
// The caller sets the members (LoadViewSet fills them from a view record),
// calls OnInitDialog() and runs the dialog; after OK the members hold the
// result and ApplyViewSet writes it into the page. Every handler is public,
// so the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/Geometry.h"

#include <QString>

#include <optional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
struct ParentName;
} // namespace zr::model

class CDlgViewSet : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kNameEdit = 2205;
    static constexpr int kCoaxialCheck = 1492;
    static constexpr int kUpEdit = 2200;
    static constexpr int kLeftEdit = 1131;
    static constexpr int kDownEdit = 1119;
    static constexpr int kRightEdit = 1139;
    static constexpr int kHorizontalRadio = 2360;
    static constexpr int kVerticalRadio = 2361;
    static constexpr int kGridRadio = 2015;

    explicit CDlgViewSet(QWidget* parent = nullptr);
    ~CDlgViewSet() override;

    // Shows the members; "Coaxial" only for a section group (kind 3); the
    // order button of m_nLayout (none for another value).
    void OnInitDialog();
    // Takes the edits; false (with the message) keeps the dialog open.
    bool OnBnClickedOk();
    void accept() override;

    QLineEdit* NameEdit() const { return m_name; }
    QCheckBox* CoaxialCheck() const { return m_coaxial; }
    QLineEdit* UpEdit() const { return m_up; }
    QLineEdit* LeftEdit() const { return m_left; }
    QLineEdit* DownEdit() const { return m_down; }
    QLineEdit* RightEdit() const { return m_right; }
    QRadioButton* LayoutRadio(int layout) const; // 0, 1, 2; null otherwise

    QString m_strName;
    int m_bCoaxial = 0;
    double m_dUp = 0.0;    // minimum y
    double m_dLeft = 0.0;  // minimum x
    double m_dDown = 0.0;  // maximum y
    double m_dRight = 0.0; // maximum x
    int m_nLayout = 1;
    int m_nKind = -1;

private:
    QLineEdit* m_name = nullptr;
    QCheckBox* m_coaxial = nullptr;
    QLineEdit* m_up = nullptr;
    QLineEdit* m_left = nullptr;
    QLineEdit* m_down = nullptr;
    QLineEdit* m_right = nullptr;
    QRadioButton* m_layouts[3] = {nullptr, nullptr, nullptr};
};

namespace zr::section {

// What the dialog gives a section group view.
struct ViewSetResult {
    QString name;
    bool coaxial = false;
    zr::model::D2DBox rect; // minimum below maximum on both axes
    int layout = 1;
};

// The rectangle of four typed sides, each pair ordered; nullopt when it has
// no area (either side 1e-4 or less, or not finite).
std::optional<zr::model::D2DBox> ViewSetRange(double up, double left, double down, double right);

// Fills the dialog's members from a view record (Up/Left/Down/Right are
// ymin/xmin/ymax/xmax of its rectangle).
void LoadViewSet(CDlgViewSet& dialog, const zr::model::ParentName& view);
// The result of a dialog that closed with OK.
ViewSetResult ViewSetFromDialog(const CDlgViewSet& dialog);

// After OK: one undo step holding the view's subtree, the name through
// ZrSecBasemap::RenameView (tree item and layers follow), the flag, the
// rectangle and the order written, the member views laid out again. `doc`
// may be null (no edit scope, nothing marked modified). False for an
// unknown view.
bool ApplyViewSet(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, int viewId, const ViewSetResult& result);

} // namespace zr::section
