#pragma once
// What the three surround dialogs of a section page (title block, scale bar,
// north arrow) share: the mode, the page, the item, and the end of an OK.
//
// Mode 0 (create): made hidden and modeless by a view command; the view
// hands it the page range the user marked (SetRange) and shows it. Mode 1
// (edit): run modally from the layer pane's "Properties" with m_pGroup set.
// Every handler is public, so the dialogs are driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/Geometry.h"

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
}

namespace zr::section {

class SectionSurroundDialog : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kModeCreate = 0;
    static constexpr int kModeEdit = 1;

    SectionSurroundDialog(int mode, QWidget* parent);
    ~SectionSurroundDialog() override;

    // The controls from the item (edit mode) or their defaults.
    virtual void OnInitDialog() = 0;
    // Checks the inputs and changes the page; false keeps the dialog open.
    virtual bool OnBnClickedOk() = 0;
    void accept() override;

    // Runs after an OK changed the page: the view ends its drawing tool and
    // draws the page again.
    void SetFinish(std::function<void()> finish) { m_finish = std::move(finish); }

    int m_nMode = kModeCreate;
    zr::model::ZrSecBasemap* m_pSecMap = nullptr; // not owned
    // The document of the page (may stay null): the change runs in its edit
    // scope and marks it modified.
    zr::ZrPageDocument* m_pDoc = nullptr;

protected:
    // After an OK changed the page.
    void Finish();
    // Where a new item goes: in create mode the page range the user marked
    // (false while there is none), in edit mode none (true).
    bool MarkedRange(std::optional<PageRange>& range) const;
    // The same range as a page rectangle.
    bool MarkedRectangle(std::optional<zr::model::D2DBox>& rect) const;

private:
    std::function<void()> m_finish;
};

} // namespace zr::section
