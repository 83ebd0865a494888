/*
 * Carries values between the page dialog and a page record. For a new map, AskNewPageSetup sets up
 * the dialog, runs it and reads it back through PageSetupFromDialog, which takes the main view
 * from MainViewRect. LoadPageSetup goes the other way, from an existing page into the dialog. The
 * dialog holds millimetres when loaded and centimetres after OK, so loading multiplies by 10 while
 * reading back copies the numbers unchanged.
 */
#include "section/dialogs/PageSetupResult.h"

#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgPageSetup.h"

#include <QDialog>

#include <cmath>

namespace zr::section {

// A page 21 wide and 29.7 high with margins of 2 gives x from 2 to 19 and y from 2 to 27.7.
std::optional<model::D2DBox> MainViewRect(const model::PageSetupParam& page)
{
    const double xmin = page.dLeftMargin;
    const double xmax = page.dWidth - page.dRightMargin;
    const double ymin = page.dTopMargin;
    const double ymax = page.dHeight - page.dBottomMargin;
    // An infinite width would pass the order test below, since infinity is greater than xmin.
    if (!std::isfinite(xmin) || !std::isfinite(xmax) || !std::isfinite(ymin) || !std::isfinite(ymax))
        return std::nullopt;
    // Equal edges are refused too: margins of 10.5 on both sides of a width of 21 give xmin = xmax
    // = 10.5.
    if (!(xmax > xmin) || !(ymax > ymin))
        return std::nullopt;
    return model::D2DBox(xmin, xmax, ymin, ymax);
}

NewPageSetup PageSetupFromDialog(const CDlgPageSetup& dialog)
{
    NewPageSetup r;
    r.page.strPaperName = dialog.m_strPaper;
    r.page.nLayout = dialog.m_nLayout;
    r.page.dWidth = dialog.m_dWidth;
    r.page.dHeight = dialog.m_dHeight;
    r.page.dTopMargin = dialog.m_dTop;
    r.page.dLeftMargin = dialog.m_dLeft;
    r.page.dBottomMargin = dialog.m_dBottom;
    r.page.dRightMargin = dialog.m_dRight;
    // The dialog's OK refuses margins that leave no area, so the rectangle
    // exists; a dialog not closed with OK gives the empty box.
    if (const auto rect = MainViewRect(r.page))
        r.mainView = *rect;
    r.frameColor = dialog.m_clrFrame;
    r.frameSize = dialog.m_dFrameSize;
    return r;
}

std::optional<NewPageSetup> AskNewPageSetup(const QString& settingsIni, QWidget* parent)
{
    CDlgPageSetup dialog(0, parent);
    dialog.SetSettingsFile(settingsIni);
    dialog.OnInitDialog();
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return std::nullopt;
    NewPageSetup r = PageSetupFromDialog(dialog);
    // PageSetupFromDialog leaves the box empty when MainViewRect refuses the margins; stopping
    // here keeps the promise that a returned mainView has an area.
    if (r.mainView.IsEmpty())
        return std::nullopt;
    return r;
}

void LoadPageSetup(CDlgPageSetup& dialog, const model::PageSetupParam& page, double frameSizeCm,
                   std::uint32_t frameColor)
{
    dialog.m_strPaper = page.strPaperName;
    dialog.m_nLayout = page.nLayout;
    dialog.m_dWidth = page.dWidth * 10.0;
    dialog.m_dHeight = page.dHeight * 10.0;
    dialog.m_dTop = page.dTopMargin * 10.0;
    dialog.m_dLeft = page.dLeftMargin * 10.0;
    dialog.m_dBottom = page.dBottomMargin * 10.0;
    dialog.m_dRight = page.dRightMargin * 10.0;
    dialog.m_dFrameSize = frameSizeCm * 10.0;
    dialog.m_clrFrame = frameColor;
}

} // namespace zr::section
