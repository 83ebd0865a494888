#pragma once
// What "Page Settings" gives a section or integrated map page: the paper
// record, the main view's rectangle inside the margins, and the main view's
// frame colour and border spacing. The new-map commands ask for it with
// AskNewPageSetup; the main view's properties command fills the dialog from
// the page with LoadPageSetup.
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"

#include <QString>

#include <cstdint>
#include <optional>

class CDlgPageSetup;
class QWidget;

namespace zr::section {

struct NewPageSetup {
    model::PageSetupParam page;          // centimetres
    model::D2DBox mainView;              // the main view: inside the margins, never empty
    std::uint32_t frameColor = 0x141414; // the main view's frame colour, 0x00BBGGRR
    double frameSize = 0.2;              // centimetres: the main view's four inner margins
};

// (left, width - right) across and (top, height - bottom) down; nullopt when
// the margins leave no area (or a length is not finite).
std::optional<model::D2DBox> MainViewRect(const model::PageSetupParam& page);

// The values of a dialog that closed with OK (its lengths are centimetres then).
NewPageSetup PageSetupFromDialog(const CDlgPageSetup& dialog);

// The dialog of a new map: mode 0, starting from its defaults and the inputs
// remembered in `settingsIni` (the project's map settings file; empty for
// none), run modally through ZrModalDialog. nullopt unless it ends with OK.
std::optional<NewPageSetup> AskNewPageSetup(const QString& settingsIni, QWidget* parent = nullptr);

// Sets the dialog's members from a page: its paper record and its main
// view's border spacing (centimetres) and frame colour; lengths become
// millimetres. Call before OnInitDialog.
void LoadPageSetup(CDlgPageSetup& dialog, const model::PageSetupParam& page, double frameSizeCm,
                   std::uint32_t frameColor);

} // namespace zr::section
