/*
 * Ties OK to the derived dialog's own handler and tells that dialog where a new item goes. The
 * base class's accept runs only after OnBnClickedOk succeeds, so a refused input leaves the dialog
 * open.
 */
#include "section/dialogs/SectionSurroundDialog.h"

#include "map/model/Geometry.h"

#include <QWidget>

#include <optional>

namespace zr::section {

SectionSurroundDialog::SectionSurroundDialog(int mode, QWidget* parent) : CZoralDialogEx(parent), m_nMode(mode) {}

SectionSurroundDialog::~SectionSurroundDialog() = default;

void SectionSurroundDialog::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

void SectionSurroundDialog::Finish()
{
    if (m_finish)
        m_finish();
}

bool SectionSurroundDialog::MarkedRange(std::optional<PageRange>& range) const
{
    // Cleared first, so a failed call leaves no older range behind.
    range.reset();
    if (m_nMode != kModeCreate)
        return true;
    if (!HasRange())
        return false;
    range = GetRange();
    return true;
}

bool SectionSurroundDialog::MarkedRectangle(std::optional<zr::model::D2DBox>& rect) const
{
    // On false, rect keeps its value; in edit mode it comes back empty.
    std::optional<PageRange> range;
    if (!MarkedRange(range))
        return false;
    rect.reset();
    if (range)
        rect = zr::model::D2DBox(range->xMin, range->xMax, range->yMin, range->yMax);
    return true;
}

} // namespace zr::section
