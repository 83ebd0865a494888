#pragma once
// "Create Polyline File" and "Create Section Polygon File": modeless tools of
// a section view that trace outlines section by section (for example the
// boundary of a geological unit), each with a name, a group and colours.
// Outlines of one group on different sections later form one body in 3-D
// (the section outline files carry them there).
//
// The dialog lists every outline of its kind on the page. "Interaction"
// hides it and captures points on the view: the first click must fall in a
// line section, Esc takes back the last point, and the right button offers
// "Complete", "Cancel", "Back" and "Clear All Points". "Add", "Modify" and
// "Delete" change the list and the view's "Section Curve" / "Polygon" layer
// in one step, so the list and the page always agree.
//
// Every handler is public and runs without an event loop; tests drive the
// dialogs directly. The capture is a pick request whose callbacks are the
// plain methods AcceptCapturePoint, OnCaptureRightButton and
// OnCaptureCompleted.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/Geometry.h"
#include "section/layers/SectionDigitItems.h"
#include "section/layers/SectionOutlineFiles.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTreeWidget;

namespace zr {
class CDlgSecView;
class ZrColorButton;
} // namespace zr
namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

// What the right button's menu chose while capturing.
enum class SectionCaptureChoice {
    None,     // the menu was dismissed: capturing goes on
    Complete, // the capture ends and the fields are proposed
    Cancel,   // the capture ends, the points are dropped
    Back,     // the last point is taken back
    ClearAll, // every point is dropped, capturing goes on
};

class CDlgSecCreateOutline : public CZoralDialogEx {
    Q_OBJECT
public:
    ~CDlgSecCreateOutline() override;

    zr::section::SectionOutlineKind Kind() const { return m_kind; }

    // Loads the page's outlines of the dialog's kind and their groups, fills
    // the list and the group box; no row is current.
    void OnInitDialog();
    // The group box keeps its text and lists the groups in order.
    void FillGroupCombo();
    // One row per item; the current row scrolled into view.
    void FillItemList();
    // A row clicked: it becomes current and its item fills the fields and the
    // captured points. Nothing for a row out of range.
    void OnClickItemList(int row);
    // A known group typed or chosen (any case): its colours become current.
    void OnGroupNameChange();
    // Starts capturing on the view: the points emptied, the dialog hidden,
    // the view in its capture state. False when there is no view.
    bool OnBnClickedInteraction();
    // Add, Modify, Delete: true when the list and the page changed.
    bool OnBnClickedAdd();
    bool OnBnClickedModify();
    bool OnBnClickedDelete();
    void OnBnClickedLineColor();
    void OnBnClickedFillColor();
    // Runs the matching save dialog over the page.
    void OnBnClickedSaveFile();
    // After a completed capture: section, name, group, node count and the
    // group's colours proposed. Nothing without a reference section.
    void PrepareNew();

    // ---- the capture (the view's pick request calls these) ----
    // Whether a click at page point `p` is taken: the first point must fall
    // in a shown line section, which becomes the reference section.
    bool AcceptCapturePoint(const zr::model::D2DPoint& p, bool first);
    // The right button's menu at `globalPos`; Cancel and Complete also end
    // the capture state of the view (Complete through OnCaptureCompleted).
    SectionCaptureChoice OnCaptureRightButton(QPoint globalPos);
    // What a menu choice does to the captured points and the view.
    void ApplyCaptureChoice(SectionCaptureChoice choice);
    // The capture completed with `points` (page coordinates).
    void OnCaptureCompleted(const std::vector<zr::model::D2DPoint>& points);

    // Ends the tool: the view idle and redrawn, its tool slot freed, the
    // dialog deleted later. Close, Esc and OK all come here.
    void done(int result) override;

    QTreeWidget* ItemList() const { return m_list; }
    QLineEdit* SectionMapEdit() const { return m_sectionMap; }
    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* GroupCombo() const { return m_group; }
    QLineEdit* LineSizeEdit() const { return m_lineSize; }
    QLineEdit* NodeCountEdit() const { return m_nodes; }
    zr::ZrColorButton* LineColorButton() const { return m_lineColor; }
    zr::ZrColorButton* FillColorButton() const { return m_fillColor; }

    int m_nViewId = -1;
    std::int32_t m_clrLine = zr::section::kDigitDefaultLineColor;
    std::int32_t m_clrFill = zr::section::kDigitDefaultFillColor;
    int m_nSelItem = -1;
    std::vector<zr::section::SectionDigitItem> m_vecItems;
    std::vector<zr::section::SectionDigitGroup> m_vecGroups;
    // The line section under the first captured point; null before one.
    zr::model::CBaseGroup* m_pRefLayer = nullptr;
    std::vector<zr::model::D2DPoint> m_vecPoints;
    QPointer<zr::CDlgSecView> m_pSecView;
    zr::model::ZrSecBasemap* m_pSecMap = nullptr; // not owned

protected:
    CDlgSecCreateOutline(zr::section::SectionOutlineKind kind, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    bool Polygon() const { return m_kind == zr::section::SectionOutlineKind::Polygon; }
    // Steps shared by Add and Modify: the checks, the group's colours, the
    // item from the fields. False when the command stops.
    bool ReadFields(zr::section::SectionDigitItem& item);
    // The uniqueness and text checks' message; false when refused.
    bool AcceptItem(const zr::section::SectionDigitItem& item, int skip);
    void ShowColors();
    void SetViewCapture(bool capturing, bool done);
    // The view's pick request: hides the dialog until the capture ends.
    bool StartCapture();
    // The view redrawn and its document marked modified after a change.
    void PageChanged();

    zr::section::SectionOutlineKind m_kind;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_sectionMap = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_group = nullptr;
    zr::ZrColorButton* m_fillColor = nullptr;
    zr::ZrColorButton* m_lineColor = nullptr;
    QLineEdit* m_lineSize = nullptr;
    QLineEdit* m_nodes = nullptr;
    bool m_closing = false;
};

class CDlgSecCreateLine : public CDlgSecCreateOutline {
    Q_OBJECT
public:
    explicit CDlgSecCreateLine(QWidget* parent = nullptr);
    void PrepareNewLine() { PrepareNew(); }
};

class CDlgSecCreatePolygon : public CDlgSecCreateOutline {
    Q_OBJECT
public:
    explicit CDlgSecCreatePolygon(QWidget* parent = nullptr);
    void PrepareNewPolygon() { PrepareNew(); }
};

namespace zr::section {

// The view's "Create Polyline" / "Create Section Polygon": the view's waiting
// tool closed, the dialog made over the view's page, shown and kept as the
// view's tool; the view in layer selection and idle. Returns the dialog.
CDlgSecCreateOutline* OpenSectionDigitDialog(zr::CDlgSecView& view, SectionOutlineKind kind);

} // namespace zr::section
