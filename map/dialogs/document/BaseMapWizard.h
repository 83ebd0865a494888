#pragma once
// "Draw Base Map": the steps of the base-map wizard (overall layout, detail
// settings, then the figure title for the simple style or the title block
// for the standard one, each with Back) as a state machine, and the placement
// of the surround that finishing it makes: frame, mesh lines, scale bar,
// north arrow, title and title block, each replacing the group of its name.
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/items/CRefGridLine.h"
#include "map/model/PaperTables.h"

#include <QString>

namespace zr::model {
class ZrBasemap;
}

namespace zr {
struct MapLabelInfo;
}

namespace zr::document {

// What the detail-settings step edits.
struct BaseMapDetails {
    items::MeshLineParam mesh;
    int northArrowStyle = 0;
    double declination = 0.0; // degrees
};

// Everything finishing the wizard places from.
struct BaseMapSetup {
    model::ZrTemplate layout; // becomes the page's template
    int style = 0;            // 0 simple, anything else standard
    BaseMapDetails details;
};

// Where the scale bar's reference point goes: `right` and `bottom` are the
// page rectangle's xmax and ymax. The standard style leaves room for the
// title block above the bar.
struct PagePoint {
    double x = 0.0;
    double y = 0.0;
};
PagePoint BaseMapScaleBarPosition(const model::ZrTemplate& layout, double right, double bottom, int style);

// Places the whole surround on `page` from `setup`: the template, then
// "Frame", "Meshline", "Scale Bar", "North Arrow", "Title" (only when
// `mapName` is not empty) and "Map Label" with `label` and the style's kind.
void PlaceBaseMap(model::ZrBasemap& page, const BaseMapSetup& setup, const MapLabelInfo& label,
                  const QString& mapName);

// The dialogs' outcomes the wizard understands.
inline constexpr int kDetailsCancel = 0;
inline constexpr int kDetailsBack = 1;
inline constexpr int kDetailsNext = 2;
inline constexpr int kTitleFinish = 0;
inline constexpr int kTitleBack = 1;
inline constexpr int kTitleCancel = 2;

// The wizard's states and moves; a dialog run in its own `finished` slot
// (or a test) feeds each outcome in and opens the dialog of the new state.
class BaseMapWizard {
public:
    enum class State { Layout, Details, Title, TitleBlock, Finished, Cancelled };

    // Starts in Layout with the page's template and mesh-line settings.
    explicit BaseMapWizard(const model::ZrBasemap& page);

    State GetState() const { return m_state; }
    bool IsOver() const { return m_state == State::Finished || m_state == State::Cancelled; }
    BaseMapSetup& Setup() { return m_setup; }
    const BaseMapSetup& Setup() const { return m_setup; }

    // Layout: Cancel ends; OK takes its template and style and goes on.
    void OnLayout(bool ok, const model::ZrTemplate& layout, int style);
    // Details: 0 ends, 1 back to the layout, 2 on to the title (simple) or
    // the title block (standard); anything else stays.
    void OnDetails(int outcome);
    // Title or title block: 2 ends, 1 back to the details, 0 finishes;
    // anything else stays.
    void OnTitle(int outcome);

private:
    State m_state = State::Layout;
    BaseMapSetup m_setup;
};

// The dialogs of the wizard, created once for the whole run.
class BaseMapSteps {
public:
    virtual ~BaseMapSteps() = default;
    // "Overall Setting of Basemap": given the page (paper size, map scale)
    // and the template copy; fills the template and the style on OK.
    virtual bool Layout(const model::ZrBasemap& page, model::ZrTemplate& layout, int& style) = 0;
    // "Basemap Detail Settings": edits the details; returns its outcome.
    virtual int Details(BaseMapDetails& details) = 0;
    // The figure title (simple style) and the title block (standard style)
    // in wizard mode; each returns its outcome and stores its texts in the
    // project's map settings.
    virtual int Title() = 0;
    virtual int TitleBlock() = 0;
};

// Runs the wizard to its end. Finishing places the base map (title and
// title-block texts from the settings file), leaves CAD editing and marks the
// document modified; a cancel at any step leaves the page untouched.
CommandResult DrawBaseMap(const DocumentTarget& target, BaseMapSteps& steps);

// The end of a finished wizard, however its dialogs ran: places the base map
// from `setup` with the title and title-block texts the title-block dialogs
// have just written to the settings file (unplaced and empty without one).
CommandResult FinishBaseMap(const DocumentTarget& target, const BaseMapSetup& setup);

} // namespace zr::document
