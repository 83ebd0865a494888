/*
 * Builds the three-text title form on top of BaseMapTitleDialog, which supplies the text rows and
 * the button row, and adds its position rule by overriding StoreExtra.
 */
#include "map/dialogs/layout/CDlgFigureTitle.h"

#include "map/dialogs/MapDialogText.h"
#include "map/model/MapLabelInfo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

CDlgFigureTitle::CDlgFigureTitle(int inWizard, QWidget* parent) : BaseMapTitleDialog(inWizard, parent)
{
    setWindowTitle(Tr("Map Title Block", "图签"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\BaseMapFolder\\MapTitleBlock.htm"));
    auto* form = new QFormLayout;
    m_name = AddText(form, Tr("Map Name", "图名"), QStringLiteral("MapName"));
    m_id = AddText(form, Tr("Map No.", "图号"), QStringLiteral("MapID"));
    m_sub = AddText(form, Tr("Order", "序号"), QStringLiteral("SubID"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // No extra button is passed; CDlgMapLabel hands its "Location" button to the same call.
    layout->addLayout(MakeButtonRow(nullptr));
}

CDlgFigureTitle::~CDlgFigureTitle() = default;

void CDlgFigureTitle::StoreExtra(zr::mapdlg::MapDialogSettings& settings)
{
    if (!InWizard())
        return;
    // The settings take text, so the marker number is written as a decimal string, the same for
    // both coordinates.
    const QString unplaced = QString::number(zr::MapLabelInfo::kUnplaced);
    settings.SetText(QStringLiteral("X"), unplaced);
    settings.SetText(QStringLiteral("Y"), unplaced);
}
