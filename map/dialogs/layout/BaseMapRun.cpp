/*
 * Chains dialogs without modal loops into two commands. In BaseMapRun, Step opens the dialog for
 * the wizard's current state, the dialog's handler passes the outcome to the wizard, and Step is
 * called again until the state is Finished or Cancelled. The label command needs no wizard: the
 * chosen style leads to one title dialog, and its finish code triggers the insertion. Handlers
 * that read a dialog do so through a QPointer, since it may have been destroyed by then.
 */
#include "map/dialogs/layout/BaseMapRun.h"

#include "app/CMainFrame.h"
#include "map/dialogs/MapCommandSteps.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/document/BaseMapWizard.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/BaseMapDetailsStep.h"
#include "map/dialogs/layout/CDlgBasemapLayout.h"
#include "map/dialogs/layout/CDlgFigureTitle.h"
#include "map/dialogs/layout/CDlgMapLabel.h"
#include "map/dialogs/layout/CDlgSelMapLabel.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

namespace zr::layout {

namespace {

using mapdlg::MapDialogCommand;
using mapdlg::MapDialogTarget;

using mapdlg::DocumentTargetOf;

// Points a title dialog at the project's "MAP_LABEL" texts.
void UseProjectTexts(const CMainFrame& frame, BaseMapTitleDialog& dialog)
{
    const mapdlg::ProjectMapSettingsPlace place = mapdlg::ProjectMapSettings(&frame);
    dialog.SetSettingsFile(place.ini, place.folder);
}

// One run of the wizard. It lives as long as its command (a child of it),
// so the detail settings it hands the details dialog outlive that dialog's
// every use.
class BaseMapRun : public QObject {
public:
    BaseMapRun(MapDialogCommand& command, const model::ZrBasemap& page)
        : QObject(&command), m_command(command), m_wizard(page)
    {
    }

    // Opens the dialog of the wizard's state, or finishes.
    void Step()
    {
        // Looked up afresh at each step, so a document or page that went away between two dialogs
        // ends the run here with nothing drawn.
        model::ZrBasemap* page = m_command.Target().doc ? m_command.Target().doc->GetBasemap() : nullptr;
        if (!page)
            return;
        switch (m_wizard.GetState()) {
        case document::BaseMapWizard::State::Layout:
            OpenLayout(*page);
            break;
        case document::BaseMapWizard::State::Details:
            OpenDetails(*page);
            break;
        case document::BaseMapWizard::State::Title:
            OpenTitle(m_title, [this] { return new CDlgFigureTitle(1, &m_command.Frame()); });
            break;
        case document::BaseMapWizard::State::TitleBlock:
            OpenTitle(m_block, [this] {
                auto* block = new CDlgMapLabel(1, &m_command.Frame());
                block->SetView(m_command.Target().view);
                block->SetFrame(&m_command.Frame());
                return block;
            });
            break;
        case document::BaseMapWizard::State::Finished:
            // FinishOnMap is called only when the placement reports Done; with another end the run
            // stops without it.
            if (document::FinishBaseMap(DocumentTargetOf(m_command), m_wizard.Setup()).end ==
                document::CommandEnd::Done)
                m_command.FinishOnMap();
            break;
        case document::BaseMapWizard::State::Cancelled:
            break;
        }
    }

private:
    void OpenLayout(const model::ZrBasemap& page)
    {
        // Made on the first visit and reused when the user comes back to this step. If the dialog
        // was destroyed meanwhile, the QPointer is null and a new one is made.
        if (!m_layout)
            m_layout = new CDlgBasemapLayout(&m_command.Frame());
        // Shown again it starts from what was last accepted.
        if (const model::ZrPaperSize* paper = page.GetPaperSize())
            m_layout->SetPaperSize(*paper);
        m_layout->SetTemplate(m_wizard.Setup().layout);
        m_layout->SetScale(page.GetScaleDenominator());
        m_layout->Initialize();
        m_command.Open(m_layout, [this](int result) {
            // Template and style are read from the dialog itself, so without it the wizard is not
            // advanced and the run stops.
            if (!m_layout)
                return;
            m_wizard.OnLayout(result == QDialog::Accepted, m_layout->GetTemplate(), m_layout->GetStyle());
            Step();
        });
    }

    void OpenDetails(const model::ZrBasemap& page)
    {
        // The dialog edits the wizard's own details in place, which is why its handler passes on
        // just the outcome code. Unlike the other steps, a reused dialog is not initialised again
        // here; MakeBasemapDetailsDialog does that once on creation.
        if (!m_details)
            m_details = MakeBasemapDetailsDialog(page, m_wizard.Setup().details, &m_command.Frame());
        m_command.Open(m_details, [this](int outcome) {
            m_wizard.OnDetails(outcome);
            Step();
        });
    }

    // Serves both title dialogs. `make` is called only while `dialog` is empty, so the settings
    // place is set once per dialog, but Initialize runs on every visit. That order matters:
    // Initialize reads the texts from the place set before it.
    template <class Dialog, class Make>
    void OpenTitle(QPointer<Dialog>& dialog, Make make)
    {
        if (!dialog) {
            dialog = make();
            UseProjectTexts(m_command.Frame(), *dialog);
        }
        dialog->Initialize();
        QPointer<Dialog> opened = dialog;
        m_command.Open(dialog, [this, opened](int) {
            // The int from `finished` is ignored because "Complete" and "<Previous" both close
            // through the base accept() and would look alike. ResultCode() separates them:
            // kTitleFinish for the first, kTitleBack for the second. A destroyed dialog counts as
            // Cancel.
            m_wizard.OnTitle(opened ? opened->ResultCode() : document::kTitleCancel);
            Step();
        });
    }

    MapDialogCommand& m_command;
    document::BaseMapWizard m_wizard;
    // The dialogs are created with the main frame as parent, not this run, so their lifetime is
    // tracked by QPointer instead of being assumed.
    QPointer<CDlgBasemapLayout> m_layout;
    QPointer<QDialog> m_details;
    QPointer<CDlgFigureTitle> m_title;
    QPointer<CDlgMapLabel> m_block;
};

// Second half of "Insert Label", called from the style dialog's handler and opening its dialog on
// the same command. A choice that is neither kStandard nor kSimple returns with nothing opened.
void RunLabelDialog(MapDialogCommand* command, int choice)
{
    CMainFrame& frame = command->Frame();
    BaseMapTitleDialog* dialog = nullptr;
    if (choice == CDlgSelMapLabel::kStandard) {
        auto* block = new CDlgMapLabel(0, &frame);
        block->SetView(command->Target().view);
        block->SetFrame(&frame);
        dialog = block;
    } else if (choice == CDlgSelMapLabel::kSimple) {
        dialog = new CDlgFigureTitle(0, &frame);
    } else {
        return;
    }
    UseProjectTexts(frame, *dialog);
    dialog->Initialize();
    QPointer<BaseMapTitleDialog> opened = dialog;
    command->Open(dialog, [command, opened, choice](int) {
        // Only a successful "Complete" yields kTitleFinish; Cancel, closing the window and a
        // destroyed dialog all leave the map untouched.
        if (!opened || opened->ResultCode() != document::kTitleFinish)
            return;
        // The dialogs have been answered: the handler is handed their answers.
        document::InsertLabelSteps steps;
        steps.chooseStyle = [choice] { return choice; };
        steps.titleBlock = [] { return true; };
        steps.figureTitle = [] { return true; };
        if (document::InsertLabel(DocumentTargetOf(*command), steps).end == document::CommandEnd::Done)
            command->FinishOnMap();
    });
}

} // namespace

bool RunDrawBaseMap(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!mapdlg::FindIdlePageTarget(frame, target))
        return false;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* run = new BaseMapRun(*command, *target.doc->GetBasemap());
    run->Step();
    // True means that the command was started, not that a base map was drawn; the rest happens
    // later in the dialogs' handlers.
    return true;
}

bool RunInsertLabel(CMainFrame& frame)
{
    MapDialogTarget target;
    if (!mapdlg::FindIdlePageTarget(frame, target))
        return false;
    MapDialogCommand* command = MapDialogCommand::Start(frame, target);
    auto* style = new CDlgSelMapLabel(&frame);
    QPointer<CDlgSelMapLabel> opened = style;
    command->Open(style, [command, opened](int result) {
        if (result == QDialog::Accepted && opened)
            RunLabelDialog(command, opened->Choice());
    });
    return true;
}

} // namespace zr::layout
