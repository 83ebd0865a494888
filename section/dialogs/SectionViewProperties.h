#pragma once
// The properties of a view of a section page, by kind: a section group
// gets "Section Group Properties", any other view but the main one
// "Section View Properties" (the main view's are the page settings).
#include <QString>

class QWidget;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
}

namespace zr::section {

enum class ViewPropertiesOutcome {
    Applied,
    Cancelled,
    NotHandled, // the main view, or no record of that id
};

// Runs the dialog for the view modally (ZrModalDialog) and applies its
// result (ApplyViewSet / ApplySecItemSet). `doc` may be null.
ViewPropertiesOutcome RunViewProperties(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, int viewId,
                                        QWidget* parent = nullptr);

} // namespace zr::section
