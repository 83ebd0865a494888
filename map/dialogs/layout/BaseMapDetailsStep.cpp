#include "map/dialogs/layout/BaseMapDetailsStep.h"

#include <QDialog>

namespace zr::layout {

QDialog* MakeBasemapDetailsDialog(const model::ZrBasemap&, document::BaseMapDetails&, QWidget* parent)
{
    return new QDialog(parent);
}

} // namespace zr::layout
