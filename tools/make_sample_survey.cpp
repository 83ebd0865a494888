// Writes the sample survey (MagSurvey.zdb, and the same as MagSurvey.csv for
// trying out the text import), MT soundings for the MT imports (MT/*.edi,
// EH4/), the survey recorded as one flight line with each reading's line
// name (MagFlight.zdb), a polygon around the strong dipole (Dipole.ply), the
// field notes for a block of text on a sheet (SurveyNotes.txt), a magnetic
// base station over the survey's days (MagBase.zdb), a ground gravity survey
// with its base loops (GravSurvey.zdb), the survey's lines with level errors
// and four tie lines across them for the levelling tools (MagLevel.zdb),
// airborne EM soundings across the strong dipole (SampleEM.zdb), resistivity soundings over a conductive body
// with the voxel model interpolated from them and a magnetic inversion's
// susceptibility mesh (soundings.zdb, soundings.zrvox, inversion.zr3DMesh),
// drill holes into that body with their surveys, lithology logs and assays
// (collars.zdb, surveys.zdb, lithology.zdb, assays.zdb) and
// a project that lists both (Sample.zr) with its two maps, the gridded field
// under its contours (Sample.map) and the survey's plan map (Survey.map), and
// the files of other programs for the imports onto maps (the survey outline
// as a shapefile, roads as DXF, a creek as a MapGIS line file, the gridded
// field as a picture with its registration file, station values as text),
// the areas of a follow-up survey (SurveyAreas.ply) with their line layout
// remembered on the survey database, a terrain model of the survey area
// (SampleDEM.grd) as a relief coloured by the field in a 3-D map (Sample.zr3d),
// ore bodies and a fault digitised on six sections (SampleBodies.sply,
// SampleFault.sline) and joined in that map,
// the Euler solutions of the field grid (MagSurvey_Euler.zdb), the MT
// soundings as the EDI import writes them (MTSurvey.zdb: one line of
// stations with resistivity and phase arrays by frequency), a section map
// with the pseudo-3-D map of the EM sample's four lines (Pseudo3D.zsec),
// the 1-D models of the MT stations (MTSurvey_Model1D.zdb) and their
// resistivity-depth section (MTModel.zsec),
// into the folder named on the command line.
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include "app/project/ZrProjectFile.h"
#include "import/mt/write/ZrMtEdiWriter.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/items/CContour.h"
#include "map/items/MapItemTypes.h"
#include "map/model/PaperTables.h"
#include "platform/paths/ZrPath.h"
#include "processing/dialogs/euler/EulerWork.h"
#include "map/model/ZrBasemap.h"
#include "tools/ZrSampleBaseStations.h"
#include "tools/ZrSampleDrillholes.h"
#include "tools/ZrSampleImports.h"
#include "tools/ZrSampleLevelling.h"
#include "tools/ZrSampleIntegratedMap.h"
#include "tools/ZrSampleMap.h"
#include "tools/ZrSampleSheet.h"
#include "tools/ZrSampleEM.h"
#include "tools/ZrSamplePseudo3D.h"
#include "tools/ZrSampleMt.h"
#include "tools/ZrSampleMtModel.h"
#include "tools/ZrSampleSurvey.h"
#include "tools/ZrSampleSurveyAreas.h"
#include "tools/ZrSampleSurveyMap.h"
#include "tools/ZrSampleScene3D.h"
#include "tools/ZrSampleVoxel.h"

namespace {

// The sample EDI files imported into a new database by the import's own
// writer, as resistivity and phase.
bool WriteSampleMtSurvey(const QString& folder, QString& error)
{
    const QDir mt(folder + QStringLiteral("MT"));
    QStringList files;
    for (const QString& name : mt.entryList({QStringLiteral("*.edi")}, QDir::Files, QDir::Name))
        files << mt.filePath(name);
    if (files.isEmpty()) {
        error = QStringLiteral("no EDI file in %1").arg(mt.path());
        return false;
    }
    const QString path = folder + QStringLiteral("MTSurvey.zdb");
    QFile::remove(path);
    ZrDataBase db;
    db.SetDbPath(path);
    db.SetCreateDateTime();
    zr::mt::ZrMtEdiWriter writer(db);
    writer.SetReader(zr::mt::EdiFileSiteReader());
    const zr::mt::MtEdiImportResult r =
        writer.Write(files, zr::mt::MtEdiColumns(), zr::mt::MtEdiDataType::ResistivityPhase);
    if (r.outcome != zr::mt::MtEdiImportResult::Written || !r.unreadable.isEmpty()) {
        error = QStringLiteral("MTSurvey.zdb: %1 %2").arg(r.message, r.unreadable.join(QLatin1Char(' ')));
        return false;
    }
    db.SetIndex(0);
    if (!db.SaveFile()) {
        error = db.GetLastError();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The map items measure their texts with the fonts the map draws in;
    // no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = zr::WithTrailingSlash(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", folder.toLocal8Bit().constData());
        return 1;
    }
    // The pages are laid out on the shipped paper templates, never on a
    // builder's own edited copies of them.
    QTemporaryDir noUserTables;
    if (!noUserTables.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    zr::model::SetMapUserFolder(noUserTables.path());
    const QString survey = folder + QStringLiteral("MagSurvey.zdb");
    QString error;
    if (!zr::WriteSampleSurvey(survey, error)
        || !zr::WriteSampleSurveyCsv(survey, folder + QStringLiteral("MagSurvey.csv"), error)
        || !zr::WriteSampleFlight(survey, folder + QStringLiteral("MagFlight.zdb"), error)
        || !zr::WriteSampleDipolePolygon(folder + QStringLiteral("Dipole.ply"), error)
        || !zr::WriteSampleSurveyNotes(folder + QStringLiteral("SurveyNotes.txt"), error)
        || !zr::WriteSampleMtSoundings(folder, error)
        || !WriteSampleMtSurvey(folder, error)
        || !zr::WriteSampleMagBase(folder + QStringLiteral("MagBase.zdb"), error)
        || !zr::WriteSampleGravSurvey(folder + QStringLiteral("GravSurvey.zdb"), error)
        || !zr::WriteSampleMagLevel(folder + QStringLiteral("MagLevel.zdb"), error)
        || !zr::WriteSampleEM(folder + QStringLiteral("SampleEM.zdb"), error)
        || !zr::WriteSampleVoxels(folder, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The total field on 25 m cells (the lines are 100 m apart), contoured
    // every 5 nT with every other line major and labelled, on a page at 1:25,000; the
    // project opens with the map in front.
    zr::items::RegisterMapItemGroupTypes();
    zr::GridMapLayout map;
    map.gridPath = folder + QStringLiteral("MagSurvey.grd");
    map.mapPath = folder + QStringLiteral("Sample.map");
    map.gridLayer = QStringLiteral("MagSurvey");
    map.scaleDenominator = 25000.0;
    map.contourBase = 0.0;
    map.contourInterval = 5.0;
    map.majorEvery = 2;
    // Room around the map for the title above, the scale bar and the title
    // block below, and the legend and north arrow at the right.
    map.frameWidth = 0.3;
    map.outerMargin = 1.0;
    map.marginLeft = 2.0;
    map.marginTop = 2.5;
    map.marginBottom = 7.5;
    map.marginRight = 4.0;
    map.labelContours = true;
    zr::SampleSheetInput sheet;
    sheet.surveyPath = survey;
    sheet.gridLayer = map.gridLayer;
    sheet.title = QStringLiteral("Total Magnetic Field");
    map.finishPage = [&sheet](zr::model::ZrBasemap& page, QString& why) {
        return zr::FinishSampleSheet(page, sheet, why);
    };
    // The profile groups name their columns by position.
    int magColumn = -1;
    {
        ZrDataBase surveyDb;
        if (surveyDb.ReadFile(survey)) {
            map.coordName = surveyDb.GetProjName();
            map.proj4 = surveyDb.GetProjParam();
            magColumn = surveyDb.GetChannelIndex(QStringLiteral("Mag"));
        }
    }
    if (magColumn < 0) {
        std::fprintf(stderr, "%s holds no column Mag\n", survey.toLocal8Bit().constData());
        return 1;
    }
    // A plan map of the survey as the new-map wizard lays one out, with the
    // lines and the total field drawn on it.
    const QString surveyMap = folder + QStringLiteral("Survey.map");
    const QString integratedMap = folder + QStringLiteral("Sample.zmap");
    if (!zr::WriteSampleFieldGrid(survey, map.gridPath, 25.0, 250.0, error)
        || !zr::WriteGridContourMap(map, nullptr, error) || !zr::WriteSampleSurveyMap(survey, surveyMap, error)
        || !zr::WriteSampleIntegratedMap(map.mapPath, integratedMap, error,
                                         folder + QStringLiteral("SampleEM.zdb"))) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The pseudo-3-D map of the EM sample's lines, coloured with the
    // integrated map's template.
    if (!zr::WriteSamplePseudo3D(folder, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The Euler solutions of the field grid (its dipoles: structural index
    // 3), ready for "Draw Symbols".
    if (!zr::proc::MakeEulerSolutionsOfGrid(map.gridPath, folder + QStringLiteral("MagSurvey_Euler.zdb"), error,
                                            map.coordName, map.proj4)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The 1-D models of the MT soundings and their resistivity-depth
    // section (on the section colour template the integrated map wrote).
    if (!zr::WriteSampleMtModel(folder, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The files the imports bring onto the maps; the creek's width suits
    // the plan map's scale.
    double surveyMapScaleY = 0.0;
    {
        ZrDataBase surveyDb;
        zr::model::ZrBasemap layout;
        if (!surveyDb.ReadFile(survey)
            || !zr::LayOutSurveyPage(layout, zr::SurveyExtent(surveyDb), QStringLiteral("Portrait A4"), error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
        surveyMapScaleY = layout.GetScaleY();
    }
    if (!zr::WriteSampleSurveyOutline(survey, folder + QStringLiteral("SurveyOutline.shp"), error)
        || !zr::WriteSampleRoads(survey, folder + QStringLiteral("Roads.dxf"), error)
        || !zr::WriteSampleCreek(survey, surveyMapScaleY, folder + QStringLiteral("Creek.wal"), error)
        || !zr::WriteSampleGridPicture(map.gridPath, folder + QStringLiteral("MagSurvey.png"),
                                       folder + QStringLiteral("MagSurvey.gcp"), error)
        || !zr::WriteSampleStations(survey, folder + QStringLiteral("Stations.txt"), error)
        || !zr::WriteSampleSurveyAreas(folder + QStringLiteral("SurveyAreas.ply"), error)
        || !zr::WriteSampleSurveyLayout(survey, folder, error)
        || !zr::WriteSampleDrillholes(folder, error)
        || !zr::WriteSampleScene3D(folder, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }

    zr::ZrProjectContent c;
    zr::ZrProjectDatabase db;
    db.path = survey;
    // The first profile pane opens with the total field and the sensor
    // array, each group on its own Y axis, in the panes' first colours.
    db.heights = {0, 230, 0, 0, 0, 0};
    zr::ZrProjectChartGroup mag;
    mag.channels = {magColumn};
    mag.colors = {0xFF0000};
    mag.yAxisLink = 0;
    zr::ZrProjectChartGroup sensors;
    sensors.yAxisLink = 1;
    const std::int32_t colours[] = {0x0000FF, 0x00FF00, 0x0035FF, 0xDA0BFF, 0x00AAFF,
                                    0xC8FF00, 0x0015FF, 0xFF79FF, 0xFF5500, 0x0094FF};
    for (int k = 0; k < 10; ++k) {
        sensors.channels.push_back(magColumn + 1 + k);  // the array follows the total field
        sensors.colors.push_back(colours[k]);
    }
    db.groups = {mag, sensors};
    c.databases.push_back(db);
    // The one-line flight, opened with the total field in the first pane.
    zr::ZrProjectDatabase flight;
    flight.path = folder + QStringLiteral("MagFlight.zdb");
    flight.heights = {0, 230, 0, 0, 0, 0};
    flight.groups = {mag};
    c.databases.push_back(flight);
    // The levelling sample, opened with the total field in the first pane
    // so the levelled column is drawn beside it.
    zr::ZrProjectDatabase level;
    level.path = folder + QStringLiteral("MagLevel.zdb");
    level.heights = {0, 230, 0, 0, 0, 0};
    zr::ZrProjectChartGroup levelMag;
    levelMag.channels = {4}; // X, Y, Date, Time, Mag
    levelMag.colors = {0xFF0000};
    levelMag.yAxisLink = 0;
    level.groups = {levelMag};
    c.databases.push_back(level);
    // The magnetic base station beside the survey and the gravity survey.
    for (const char* name : {"MagBase.zdb", "GravSurvey.zdb", "SampleEM.zdb", "collars.zdb", "surveys.zdb",
                             "lithology.zdb", "assays.zdb", "MagSurvey_Euler.zdb", "MTSurvey.zdb",
                             "MTSurvey_Model1D.zdb"}) {
        zr::ZrProjectDatabase other;
        other.path = folder + QString::fromLatin1(name);
        c.databases.push_back(other);
    }
    // The finished sheet opens last, so it is the map in front.
    c.maps.push_back(surveyMap);
    c.maps.push_back(map.mapPath);
    c.sections.push_back(folder + QStringLiteral("Pseudo3D.zsec"));
    c.composites.push_back(integratedMap);
    c.sections.push_back(folder + QStringLiteral("MTModel.zsec"));
    c.scenes3D.push_back(folder + QStringLiteral("Sample.zr3d"));
    c.geoModels.push_back(folder + QStringLiteral("Sample.zrGModel"));
    c.selected = map.mapPath;
    c.params.company = QStringLiteral("Zoral sample data");
    c.params.createDate = QStringLiteral("2024-12-14");
    c.params.handler = QStringLiteral("Zoral");
    c.params.notes = QStringLiteral("A synthetic ground magnetic survey for trying out the workstation.");
    QByteArray bytes;
    const QString project = folder + QStringLiteral("Sample.zr");
    if (!zr::ZrProjectFile::Compose(c, folder, bytes, error) || !zr::ZrProjectFile::Save(project, bytes, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
