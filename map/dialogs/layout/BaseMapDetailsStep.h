#pragma once
// The wizard's "Basemap Detail Settings" step as the base-map runner sees it.
#include "map/dialogs/document/BaseMapWizard.h"

class QDialog;
class QWidget;

namespace zr::model {
class ZrBasemap;
}

namespace zr::layout {

// Makes the detail-settings dialog over `details` (edited in place when the
// user goes on with "Next>"). The caller opens it without a modal loop; its
// `finished(int)` carries document::kDetailsCancel, kDetailsBack or
// kDetailsNext. `details` and `page` outlive the dialog.
QDialog* MakeBasemapDetailsDialog(const model::ZrBasemap& page, document::BaseMapDetails& details,
                                  QWidget* parent);

} // namespace zr::layout
