/*
 * Wraps one modal run of CDlgSetProjection as a plain function call, turning the given name and
 * proj4 text into the dialog's start values and its result back into such a pair.
 */
#include "coords/chooser/ZrCoordSystemChooser.h"

#include "coords/chooser/CDlgSetProjection.h"
#include "libs/geodesy/CProjectionTable.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

std::optional<CoordSystemChoice> ChooseCoordinateSystem(const CoordSystemChoice& current,
                                                       const CoordSystemChooserOptions& options, QWidget* parent)
{
    CProjectionTable* table = options.table ? options.table : CProjectionTable::instance();
    CDlgSetProjection dlg(nullptr, parent);
    dlg.m_strXName = options.xName;
    dlg.m_strYName = options.yName;
    dlg.SetProjectedOnly(options.projectedOnly ? 1 : 0);
    // The same table serves to derive the start record and to run the dialog, and both are set
    // before OnInitDialog.
    dlg.m_coordParam.SetFromProj4(*table, current.name, current.proj4);
    dlg.SetProjectionTable(table);
    dlg.OnInitDialog();
    if (ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return std::nullopt;
    return CoordSystemChoice{dlg.m_strProjName, dlg.m_strProjParam};
}

} // namespace zr
