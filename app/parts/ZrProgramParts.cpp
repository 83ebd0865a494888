/*
 * Joins the program's separately built parts at start-up, so that they need not know each other.
 * InstallProgramParts is the entry point: it runs some install functions at once and hands others
 * to CZoralApp wrapped in a function that takes the main frame. ConnectMapEditing, called near its
 * start, links the layer pane's tools and the map view through handler functions. Nothing is kept
 * in this code; what is installed lives in the parts themselves. The order of the calls carries
 * meaning, above all for the 3-D windows and the processing commands.
 */
#include "app/parts/ZrProgramParts.h"

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "coords/ZrCoordCommands.h"
#include "coords/tools/ZrDistanceProjection.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/datetime/ZrDateTimeCommands.h"
#include "database/frame/ZrDatabaseWindows.h"
#include "database/gridding/ZrGridCommands.h"
#include "database/marking/ZrMarkingCommands.h"
#include "database/profile/ZrProfileCommands.h"
#include "database/tools/arrays/ZrArrayTools.h"
#include "database/tools/calc/ZrCalculatorTools.h"
#include "database/tools/columns/ZrColumnEditTools.h"
#include "database/tools/columns/copy/ZrColumnCopyTools.h"
#include "database/tools/columns/derived/ZrDerivedColumnTools.h"
#include "database/tools/columns/resample/ZrResampleTools.h"
#include "database/tools/columns/search/ZrColumnSearchTools.h"
#include "database/tools/columns/sort/ZrColumnSortTools.h"
#include "database/tools/interp/ZrInterpolationTools.h"
#include "database/tools/lines/merge/ZrLineMergeTools.h"
#include "database/tools/lines/split/ZrLineSplitAzimuthPolygonTools.h"
#include "database/tools/lines/split/ZrLineSplitTools.h"
#include "database/tools/selection/ZrMaskTools.h"
#include "database/tools/statistics/ZrSummaryStatisticsTools.h"
#include "database/tools/stats/ZrStatisticsTools.h"
#include "database/tools/utilities/ZrUtilityTools.h"
#include "database/tools/utilities/extract/ZrExtractTools.h"
#include "database/tools/utilities/merge/ZrMergeDatabaseTool.h"
#include "database/tools/utilities/xy/ZrXyGridTools.h"
#include "database/tools/utilities/grid/ZrGridToDataTool.h"
#include "database/tools/utilities/resample/ZrResampleDatabaseTools.h"
#include "import/wizard/ZrImportCommands.h"
#include "map/dialogs/ZrGridToolCommands.h"
#include "map/dialogs/ZrMapModelServices.h"
#include "map/dialogs/arrayprofile/ZrArrayProfileCommands.h"
#include "map/dialogs/contour/ZrContourCommands.h"
#include "map/dialogs/digitise/CDlgDigitize.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/gridfilter/ZrGridFilterCommands.h"
#include "map/dialogs/gridprofile/ZrGridProfileCommands.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/dialogs/GridLayerCommands.h"
#include "map/dialogs/MapImportCommands.h"
#include "map/dialogs/plots/ZrPlotCommands.h"
#include "map/dialogs/symbols/ColorSymbolCommands.h"
#include "map/dialogs/polygon/ZrPolygonCommands.h"
#include "map/dialogs/profiles/StackedProfileCommands.h"
#include "map/dialogs/polyfile/ZrPolygonFileCommands.h"
#include "map/dialogs/symbols/GradedSymbolCommands.h"
#include "map/dialogs/edit/FeatureDialogs.h"
#include "map/dialogs/layer/LayerTools.h"
#include "map/dialogs/newmap/NewMapCommands.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/dialogs/symbols/ProportionalLegendCommands.h"
#include "map/frame/ZrMapWindows.h"
#include "map/output/MapOutputCommands.h"
#include "map/pane/CViewGroupManagerTools.h"
#include "map/view/CDlgMapView.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "scene3d/dialogs/LinePath3DCommands.h"
#include "scene3d/dialogs/SurveyImage3DCommands.h"
#include "scene3d/dialogs/SymbolPlot3DCommands.h"
#include "scene3d/dialogs/Vector3DCommands.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/Zr3DWindows.h"
#include "geomodel/GeoModelWindows.h"
#include "scene3d/drillholes/dialogs/DrillHole3DCommands.h"
#include "scene3d/voxel/dialogs/Voxel3DCommands.h"
#include "processing/launch/ProcessingLaunch.h"
#include "processing/emwire/EMWireDialogs.h"
#include "processing/survey/SurveyDesign.h"
#include "section/pseudo3d/dialogs/Pseudo3DCommands.h"
#include "section/frame/SectionContourCommands.h"
#include "section/frame/SectionCdiCommands.h"
#include "section/frame/SectionCurveCommands.h"
#include "section/frame/SectionDecayCommands.h"
#include "section/frame/SectionDigitCommands.h"
#include "section/frame/SectionLegendCommands.h"
#include "section/frame/SectionPointEditCommands.h"
#include "section/frame/SectionGridCommand.h"
#include "section/frame/SectionGridLoadCommands.h"
#include "section/frame/SectionNullCommands.h"
#include "section/frame/SectionImageCommands.h"
#include "section/frame/SectionPointContrastCommands.h"
#include "section/frame/SectionSurroundCommands.h"
#include "section/frame/ZrSectionDialogHooks.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/layers/SectionLayerTypes.h"

namespace zr {

namespace {

// The map window's editing pieces live in separate libraries; they meet here.
void ConnectMapEditing()
{
    edit::InstallCadDialogs();
    // The setters are static, so one handler serves all map views; the view to act on comes as an
    // argument with the call. The lambdas capture nothing and therefore hold no view that could be
    // closed in the meantime.
    CViewGroupManagerTools::SetNewLayerHandler([](CDlgMapView& view) { edit::NewLayerInView(view); });
    // The first function switches editing on for true and off for false, the second reports it.
    // Both go to the view itself, so no second copy of the editing state can drift away from the
    // view's own. A change to one has to keep the other in step.
    CViewGroupManagerTools::SetCadEditingHandlers(
        [](CDlgMapView& view, bool begin) {
            if (begin)
                view.BeginCadEditing();
            else
                view.ExitCadEditing();
        },
        [](const CDlgMapView& view) { return view.IsCadEditing(); });
    // A selection arrives either as a layer pointer or as a view name, and each has its own method
    // in the view. The two functions are passed in that order.
    CViewGroupManagerTools::SetViewSelectionHandlers(
        [](CDlgMapView& view, model::CBaseGroup* layer) { view.SelectLayer(layer); },
        [](CDlgMapView& view, const QString& name) { view.SelectView(name); });
    // This link runs the other way: here the map view receives a function that calls the pane's
    // tools, while the handlers above let the tools call the view. The document and the page are
    // read from the view at the moment of the call, so the recolouring works on those it has then,
    // and the result goes back to the view's caller.
    CDlgMapView::SetGridRecolourer([](CDlgMapView& view, model::CBaseGroup* grid) {
        return CViewGroupManagerTools::RecolourGrid(view.GetMapDoc(), view.GetPage(), grid, &view);
    });
}

} // namespace

// Two kinds of call are mixed here. A direct call has done its work when the next line runs.
// AddFrameInstaller is only given a function, and the install call inside it runs when that
// function is called with a frame. No frame is in scope here, so a part that needs one has to go
// through AddFrameInstaller.
void InstallProgramParts()
{
    // The map services and the editing handlers are set before the map windows' installer is
    // handed over, so code in that installer can count on them.
    InstallMapModelServices();
    ConnectMapEditing();
    // The lambda captures nothing, so it stays valid after this function has returned. It also
    // lets an install function take a base class of CMainFrame or return a value, because the
    // conversion happens inside and the result is dropped.
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallDatabaseWindows(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallMapWindows(frame); });
    // The section layer types and the document makers need no frame and are in place before the
    // section windows' installer is added. Keep a new section layer type on this side of it.
    zr::section::RegisterSectionLayerGroupTypes();
    zr::InstallSectionDocumentMakers();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallSectionWindows(frame); });
    // The voxel layer kind and commands, before the 3-D windows offer them.
    zr::scene3d::voxel::InstallVoxel3DTools();
    // The address of C3DDoc's setter is passed, not called. The line path tools receive it as an
    // argument, so the choice of the document class is made here and not in the call's target.
    zr::scene3d::InstallLinePath3DTools(&zr::scene3d::C3DDoc::SetViewLayerDialogRunner);
    zr::scene3d::InstallSurvey3DImageTools();
    // The drill-hole layer kinds and commands, likewise.
    zr::scene3d::drillholes::InstallDrillHole3DTools();
    zr::scene3d::InstallSymbolPlot3DTools();
    zr::scene3d::InstallVector3DTools();
    // The direct 3-D calls above have returned by the time this installer is added. A new 3-D
    // layer kind belongs above this line, so that it is known before the windows are installed.
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::scene3d::Install3DWindows(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::geomodel::InstallGeoModelWindows(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallLayerPane(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallMapOpenCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::newmap::InstallNewMapCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallContourCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallPolygonCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallMapPlotCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallStackedProfileCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallGradedSymbolCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallColorSymbolCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallDigitiseCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::polyfile::InstallPolygonFileCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::edit::InstallMapEditCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::layer::InstallLayerCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::output::InstallMapOutputCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallImportCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallDatabaseCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::document::InstallMapDocumentCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallGridFilterCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallGridProfileCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallProportionalLegendCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::layout::InstallLayoutCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::mapimport::InstallMapImportCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::gridlayer::InstallGridLayerCommands(frame); });
    InstallDateTimeTools();
    InstallMarkingTools();
    InstallProfileTools();
    zr::InstallSectionGridTool();
    zr::InstallSectionContourTools();
    zr::InstallSectionImageTools();
    zr::pseudo3d::InstallPseudo3DTools();
    // Unlike the section calls around it, this one takes the frame and so has to be wrapped; the
    // null tools further down are the same case. Their install work therefore does not happen at
    // this point in the sequence.
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallSectionGridLoadTools(frame); });
    zr::InstallSectionCdiTools();
    zr::InstallSectionDecayTools();
    zr::InstallSectionPointEditTools();
    zr::InstallSectionCurveTools();
    zr::InstallSectionPointContrastTools();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallSectionNullTools(frame); });
    zr::section::InstallSectionDialogHooks();
    zr::section::InstallSectionLegendCommands();
    zr::section::InstallSectionDigitCommands();
    zr::InstallSectionSurroundCommands();
    zr::InstallArrayProfileTool();
    // These names are found because the function itself is inside namespace zr; the zr:: written
    // on other calls makes no difference. Leaving it out or adding it does not change which
    // install function runs.
    InstallGridTools();
    InstallGriddingTools();
    InstallInterpolationTools();
    InstallStatisticsTools();
    InstallCalculatorTools();
    InstallColumnSearchTools();
    InstallColumnSortTools();
    InstallLineMergeTools();
    InstallLineSplitTools();
    InstallLineSplitAzimuthPolygonTools();
    InstallArrayTools();
    InstallMaskTools();
    InstallDerivedColumnTools();
    InstallColumnEditTools();
    InstallColumnCopyTools();
    InstallResampleTools();
    InstallDatabaseUtilityTools();
    InstallResampleDatabaseTools();
    InstallDatabaseExtractTools();
    InstallDatabaseMergeTool();
    InstallDatabaseXyGridTools();
    InstallGridToDataTool();
    InstallSummaryStatisticsTools();
    InstallDistanceProjectionChooser();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallCoordinateTools(frame); });
    // Both stand before the processing commands, so an id answered by one of them is already taken
    // when the processing commands look for free ones.
    survey::InstallSurveyDesign();
    emwire::InstallEMWireCommand();
    // Last: the processing commands take only the ids no one else answers.
    proc::InstallProcessingDialogs();
    // Add new command installers above this line. One added below it would come too late for the
    // processing commands to see its ids as taken, and both could then claim the same id. This
    // relies on the frame installers running in the order they were added.
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { proc::InstallProcessingCommands(frame); });
}

} // namespace zr
