// The four vector import commands run through their dialogs with scripted
// answers, on files GDAL's own drivers write: "New Map" and its map name
// with "Back", "Current Map", the layers kept and skipped per format, a
// second import of a file replacing its layer, the window the current-map
// branch takes, and the annotation sizes brought to the page.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <gdal.h>
#include <ogr_api.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "map/dialogs/MapImportCommands.h"
#include "map/dialogs/vectorimport/CDlgImportNewMap.h"
#include "map/dialogs/vectorimport/CDlgImportVector.h"
#include "map/dialogs/vectorimport/VectorImportRun.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/gdal/ZrGdal.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/open/OpenTestSupport.h"

namespace vectorimport_command_tests {

using zr::vectorimport::CDlgImportNewMap;
using zr::vectorimport::CDlgImportVector;
using zr::vectorimport::VectorImportKind;
using Line = std::vector<std::pair<double, double>>;
using Step = std::function<void(QDialog&)>;

// Each case writes small vector files, through GDAL or as plain text, and then lets Run start an
// import while a runner hooked into the dialog opener answers each dialog with the next step of a
// queue. Choose, NameMap and Back build those steps and call the dialogs' own handlers, so the
// real checks decide whether a dialog closes. The result comes back through a callback, after
// which the cases look at the windows, the layer names and the last message. The dialog runner and
// the scripted answers are static state shared between tests, so the fixture switches scripting on
// in SetUp and clears both in TearDown.
const QString kNoActiveMap = QStringLiteral("There is currently no active map! Please open or create a new one!");

// A vector file of `lines` through the GDAL driver `driver`.
void WriteVectorLines(const QString& path, const char* driver, const std::vector<Line>& lines)
{
    // GDALGetDriverByName finds registered drivers only, so the registration has to come first.
    zr::gdal::RegisterDrivers();
    GDALDriverH drv = GDALGetDriverByName(driver);
    // A failed ASSERT leaves this helper and not the test that called it; the test goes on without
    // the file.
    ASSERT_NE(drv, nullptr) << driver;
    // Zero width, height and band count with GDT_Unknown ask for a dataset without a raster, which
    // is how GDAL makes vector files. encodeName is needed because GDAL takes the path as bytes.
    GDALDatasetH ds = GDALCreate(drv, QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(ds, nullptr) << path.toStdString();
    // The nullptr after the layer name leaves out the spatial reference, so the coordinates are
    // plain numbers.
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "lines", nullptr, wkbLineString, nullptr);
    ASSERT_NE(layer, nullptr);
    // MapInfo files need a field of their own.
    OGRFieldDefnH field = OGR_Fld_Create("id", OFTInteger);
    // The 1 lets the driver adjust the field if it can't take it as given. The layer works from
    // its own copy of the definition, so the caller destroys this one.
    OGR_L_CreateField(layer, field, 1);
    OGR_Fld_Destroy(field);
    for (const Line& l : lines) {
        OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGRGeometryH g = OGR_G_CreateGeometry(wkbLineString);
        for (const auto& [x, y] : l)
            OGR_G_AddPoint_2D(g, x, y);
        // OGR_F_SetGeometry copies the geometry. That is why both the geometry and the feature
        // still belong to this loop and are destroyed at its end.
        OGR_F_SetGeometry(f, g);
        EXPECT_EQ(OGR_L_CreateFeature(layer, f), OGRERR_NONE);
        OGR_G_DestroyGeometry(g);
        OGR_F_Destroy(f);
    }
    // Closing makes the driver write out what it still holds; an import started before this could
    // find an incomplete file.
    GDALClose(ds);
}

// Runs the commands on the base fixture's frame. Run takes one command to its end, the static
// helpers make the answers for its dialogs, and LayerNames and WindowOf read the outcome from the
// open windows.
class VectorImportCommand : public opentest::OpenersTest {
protected:
    void SetUp() override
    {
        // The base goes first because the installation below already uses its frame.
        OpenersTest::SetUp();
        zr::ZrUiScript::SetScripted(true);
        zr::mapimport::InstallVectorImportCommands(*frame);
    }
    void TearDown() override
    {
        // An empty function takes out a runner that a test may have left behind, so it can't
        // answer the dialogs of the next test.
        zr::ZrOpenDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        OpenersTest::TearDown();
        zr::model::CBaseGroup::WaitForClearing();
    }

    // Runs the command of `kind`; each dialog it opens is answered by the
    // next step (none left: cancelled). The command's result, when it ended.
    std::optional<bool> Run(VectorImportKind kind, std::vector<Step> steps)
    {
        std::deque<Step> queue(steps.begin(), steps.end());
        opened = 0;
        // The runner refers to the queue on this stack frame. It must therefore be taken out again
        // before Run returns, as is done right after the command.
        zr::ZrOpenDialog::SetRunner([&queue, this](QDialog& d) {
            ++opened;
            if (queue.empty()) {
                d.reject();
                return;
            }
            // The step leaves the queue before it runs, so a dialog opened from within the step
            // would get the next answer and not this one again.
            Step step = std::move(queue.front());
            queue.pop_front();
            step(d);
        });
        // Stays empty if the command has not called back once Settle is done. Comparing with
        // optional false therefore tells an import that ended without success from one that has
        // not ended.
        std::optional<bool> ended;
        zr::vectorimport::RunVectorImport(*frame, kind, [&ended](bool ok) { ended = ok; });
        zr::ZrOpenDialog::SetRunner({});
        Settle();
        EXPECT_TRUE(queue.empty()) << "steps left unused";
        return ended;
    }
    // The import dialog: the files chosen through Browse (none: as it
    // starts), then "New Map" or "Current Map".
    static Step Choose(const QStringList& paths, bool newMap)
    {
        // A cast to a reference throws std::bad_cast if the command opens another dialog than this
        // step is meant for, so a wrong order of dialogs can't go unnoticed.
        return [paths, newMap](QDialog& d) {
            auto& dialog = dynamic_cast<CDlgImportVector&>(d);
            if (!paths.isEmpty()) {
                // The answer has to be queued before OnBrowse asks for it. A format that takes a
                // single file gets the first path of the list.
                zr::ZrUiScript::PushFileAnswer(dialog.Format().severalFiles ? paths : QStringList{paths.front()});
                dialog.OnBrowse();
            }
            // False would mean that the dialog refused its files and stayed open.
            EXPECT_TRUE(newMap ? dialog.OnNewMap() : dialog.OnCurrentMap());
        };
    }
    static Step NameMap(const QString& name, const QString& scale = {})
    {
        return [name, scale](QDialog& d) {
            auto& dialog = dynamic_cast<CDlgImportNewMap&>(d);
            // Both boxes are written, the scale even when empty, so nothing remembered from an
            // earlier run takes part.
            dialog.NameEdit()->setText(name);
            dialog.ScaleEdit()->setText(scale);
            EXPECT_TRUE(dialog.OnOK());
        };
    }
    static Step Back()
    {
        return [](QDialog& d) { dynamic_cast<CDlgImportNewMap&>(d).OnBack(); };
    }

    // An open map window on a saved, unmodified map; it is in front.
    zr::CChildFrameMap* OpenCurrentMap()
    {
        const QString path = SaveMap(QStringLiteral("Survey.map"), 10000);
        EXPECT_TRUE(zr::OpenMapFile(*frame, path));
        zr::CChildFrameMap* w = zr::CChildFrameMap::From(frame->ActiveChildFrame());
        EXPECT_NE(w, nullptr);
        // Cleared so that a modified flag seen later can be put down to the import.
        if (w)
            w->GetMapDoc()->SetModifiedFlag(false);
        return w;
    }
    // Sorted, so that expected lists don't depend on the order in which the page keeps its groups.
    // A window without a page gives an empty list.
    static QStringList LayerNames(zr::CChildFrameMap* w)
    {
        QStringList names;
        if (zr::model::ZrBasemap* page = Page(w))
            for (const auto& [key, group] : page->Groups())
                names.append(group->GetName());
        names.sort();
        return names;
    }
    // Searches the windows of kind kMapFrameMap by map name. The cases use nullptr as the sign
    // that an import made no such map.
    zr::CChildFrameMap* WindowOf(const QString& name) const
    {
        for (zr::CChildFrameMap* w : Windows(zr::kMapFrameMap))
            if (w->MapName() == name)
                return w;
        return nullptr;
    }
    // Two lines of two points each, so an import of this file has to give a layer with two curves.
    QString Roads()
    {
        const QString path = File(QStringLiteral("roads.dxf"));
        WriteVectorLines(path, "DXF", {{{1000, 2000}, {1500, 2600}}, {{1200, 2100}, {1800, 2500}}});
        return path;
    }

    // Dialogs seen by the last Run, including those rejected because no step was left.
    int opened = 0;
};

// Goes through the frame's own command handling and not through Run, so it also proves that the
// installation has connected each id. No window is open, yet the commands have to be enabled.
TEST_F(VectorImportCommand, TheFourCommandsAreAlwaysEnabled)
{
    for (int id : {zr::vectorimport::kCmdImportDxf, zr::vectorimport::kCmdImportShp, zr::vectorimport::kCmdImportMapGis,
                   zr::vectorimport::kCmdImportMapInfo}) {
        SCOPED_TRACE(id);
        zr::ZrCommandState state;
        EXPECT_TRUE(frame->OnUpdateCommand(id, state));
        EXPECT_TRUE(state.enabled);
        // Unanswered, the dialog is cancelled and nothing happens.
        zr::ZrOpenDialog::SetRunner([](QDialog& d) { d.reject(); });
        EXPECT_TRUE(frame->OnCommand(id));
        zr::ZrOpenDialog::SetRunner({});
        Settle();
        EXPECT_TRUE(Windows().empty());
    }
}

TEST_F(VectorImportCommand, NewMapBackAndCancelEndWithoutAMap)
{
    const QString roads = Roads();
    // New Map, Back, New Map, then Cancel in the map name: nothing made.
    EXPECT_EQ(Run(VectorImportKind::Dxf,
                  {Choose({roads}, true), Back(), Choose({}, true), [](QDialog& d) { d.reject(); }}),
              std::optional<bool>(false));
    // Import, name, import, name: Back has to lead to a second import dialog and not end the
    // command.
    EXPECT_EQ(opened, 4);
    EXPECT_TRUE(Windows().empty());
    // Cancel in the import dialog.
    EXPECT_EQ(Run(VectorImportKind::Dxf, {[](QDialog& d) { d.reject(); }}), std::optional<bool>(false));
    EXPECT_TRUE(Windows().empty());
}

// The name is typed without an extension and becomes roads.map in the folder of the data, and the
// typed 20000 becomes the scale denominator of the page.
TEST_F(VectorImportCommand, NewMapNamedRoadsBecomesRoadsMapAroundTheData)
{
    const QString roads = Roads();
    ASSERT_EQ(Run(VectorImportKind::Dxf, {Choose({roads}, true), NameMap(QStringLiteral("roads"), QStringLiteral("20000"))}),
              std::optional<bool>(true));
    zr::CChildFrameMap* w = WindowOf(QStringLiteral("roads.map"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MapPath(), File(QStringLiteral("roads.map")));
    EXPECT_TRUE(w->GetMapDoc()->IsModified());
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("roads.map")))) << "saved only when the user saves";
    EXPECT_DOUBLE_EQ(Page(w)->GetScaleDenominator(), 20000);
    // The layer is named after the file, extension included; this is also the key by which a later
    // import finds it.
    EXPECT_EQ(LayerNames(w), QStringList{QStringLiteral("roads.dxf")});
    const zr::model::CBaseGroup* layer = Page(w)->FindGroup(QStringLiteral("roads.dxf"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetCurveCount(), 2);
}

TEST_F(VectorImportCommand, NewMapBackThenCurrentMapImportsIntoTheMapInFront)
{
    const QString roads = Roads();
    zr::CChildFrameMap* current = OpenCurrentMap();
    ASSERT_NE(current, nullptr);
    // The import dialog shown again starts from the file it remembered.
    ASSERT_EQ(Run(VectorImportKind::Dxf, {Choose({roads}, true), Back(), Choose({}, false)}), std::optional<bool>(true));
    // Still one window, since the New Map choice was given up with Back.
    EXPECT_EQ(Windows().size(), 1u);
    EXPECT_EQ(LayerNames(current), QStringList{QStringLiteral("roads.dxf")});
    EXPECT_TRUE(current->GetMapDoc()->IsModified());
    // The same file again replaces its layer.
    ASSERT_EQ(Run(VectorImportKind::Dxf, {Choose({}, false)}), std::optional<bool>(true));
    // One layer with two curves is expected after two imports. A second layer would show in this
    // list, and curves added to the old layer would make the count four.
    ASSERT_EQ(LayerNames(current), QStringList{QStringLiteral("roads.dxf")});
    EXPECT_EQ(Page(current)->FindGroup(QStringLiteral("roads.dxf"))->GetCurveCount(), 2);
}

// The two formats treat a bad file differently. With B unreadable between A and C, Shp skips it
// and gives A and C, while MapInfo stops there and gives A alone although C is good.
TEST_F(VectorImportCommand, UnreadableFilesAreSkippedOrEndTheListPerFormat)
{
    const Line l{{0, 0}, {100, 100}};
    WriteVectorLines(File(QStringLiteral("A.shp")), "ESRI Shapefile", {l});
    opentest::WriteText(File(QStringLiteral("B.shp")), "not a shapefile");
    WriteVectorLines(File(QStringLiteral("C.shp")), "ESRI Shapefile", {l, l});
    WriteVectorLines(File(QStringLiteral("A.mif")), "MapInfo File", {l});
    opentest::WriteText(File(QStringLiteral("B.mif")), "not a MapInfo file");
    WriteVectorLines(File(QStringLiteral("C.mif")), "MapInfo File", {l});
    const struct {
        VectorImportKind kind;
        const char* ext;
        const char* map;
        QStringList layers;
    } cases[] = {
        {VectorImportKind::Shp, "shp", "shapes", {QStringLiteral("A.shp"), QStringLiteral("C.shp")}},
        {VectorImportKind::MapInfo, "mif", "mapinfo", {QStringLiteral("A.mif")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        QStringList files;
        // The unreadable file has to stand in the middle; as the last one it would give the same
        // result for skipping and for stopping.
        for (const char* n : {"A", "B", "C"})
            files.append(File(QLatin1String(n) + QLatin1Char('.') + QLatin1String(c.ext)));
        ASSERT_EQ(Run(c.kind, {Choose(files, true), NameMap(QLatin1String(c.map))}), std::optional<bool>(true));
        zr::CChildFrameMap* w = WindowOf(QLatin1String(c.map) + QStringLiteral(".map"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(LayerNames(w), c.layers);
    }
    // No file gives a layer: no map.
    ASSERT_EQ(Run(VectorImportKind::Shp, {Choose({File(QStringLiteral("B.shp"))}, true), NameMap(QStringLiteral("none"))}),
              std::optional<bool>(false));
    // The name dialog was accepted, so the missing window comes from the files and not from a
    // cancelled dialog.
    EXPECT_EQ(WindowOf(QStringLiteral("none.map")), nullptr);
}

TEST_F(VectorImportCommand, MapGisFilesGiveALayerEachAndADamagedFileNone)
{
    // Two curves (the count line says one more), and a damaged file.
    opentest::WriteText(File(QStringLiteral("faults.wal")), "WMAP9021\r\n3\r\n"
                                                            "0,0,1,0.5\r\n2\r\n1000,2000\r\n3000,4000\r\n0\r\n"
                                                            "0,0,2,1\r\n3\r\n1000,1000\r\n2000,3000\r\n4000,1500\r\n0\r\n");
    opentest::WriteText(File(QStringLiteral("broken.wal")), "WMAP9021\r\n2\r\n0,0\r\n");
    const QStringList both{File(QStringLiteral("faults.wal")), File(QStringLiteral("broken.wal"))};
    // Emptied first, so the text tested below must come from this import.
    zr::items::ClearLastMessage();
    ASSERT_EQ(Run(VectorImportKind::MapGis, {Choose(both, true), NameMap(QStringLiteral("gis"), QStringLiteral("10000"))}),
              std::optional<bool>(true));
    zr::CChildFrameMap* w = WindowOf(QStringLiteral("gis.map"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(LayerNames(w), QStringList{QStringLiteral("faults.wal")});
    const zr::model::CBaseGroup* layer = Page(w)->FindGroup(QStringLiteral("faults.wal"));
    ASSERT_NE(layer, nullptr);
    // Asserted because curve 0 is read next. At 1:10000 in metres a page centimetre is 100 map
    // units, so 0.1 times the scale is 10 per millimetre and a width of 0.5 becomes 0.05.
    ASSERT_EQ(layer->GetCurveCount(), 2);
    // Widths on the new page: 0.5 map units at 1:10000 in metres.
    EXPECT_NEAR(layer->GetCurve(0)->lineWidth, 0.5 / (0.1 * Page(w)->GetScaleY()), 1e-12);
    EXPECT_TRUE(zr::items::LastMessage().contains(QStringLiteral("broken.wal, line 3")))
        << zr::items::LastMessage().toStdString();

    // Into the current map, the same: the damaged file adds nothing.
    zr::CChildFrameMap* current = OpenCurrentMap();
    ASSERT_NE(current, nullptr);
    // One good file is enough for the command to report success.
    ASSERT_EQ(Run(VectorImportKind::MapGis, {Choose(both, false)}), std::optional<bool>(true));
    EXPECT_EQ(LayerNames(current), QStringList{QStringLiteral("faults.wal")});
    EXPECT_TRUE(current->GetMapDoc()->IsModified());

    // Nothing to lay a new map out around: no map, and the user is told.
    zr::ZrUiScript::ClearRecords();
    // The two maps from the steps above are still open, so the number of windows is compared and
    // not expected to be zero.
    const std::size_t before = Windows().size();
    EXPECT_EQ(Run(VectorImportKind::MapGis,
                  {Choose({File(QStringLiteral("broken.wal"))}, true), NameMap(QStringLiteral("empty"))}),
              std::optional<bool>(false));
    EXPECT_EQ(Windows().size(), before);
    EXPECT_EQ(LastMessage(), QStringLiteral("None of the chosen files holds any data to import!"));
}

TEST_F(VectorImportCommand, CurrentMapNeedsAMapWindowInFront)
{
    const QString roads = Roads();
    zr::CChildFrameMap* map = OpenCurrentMap();
    ASSERT_NE(map, nullptr);
    // A database window in front: no map is active, though one is open.
    frametest::FakeFrame* db = Add(zr::ZrDocKind::Database, File(QStringLiteral("Survey.zdb")));
    Activate(db);
    // Cleared so that the message tested below can't be left over from the setup.
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(Run(VectorImportKind::Dxf, {Choose({roads}, false)}), std::optional<bool>(false));
    EXPECT_EQ(LastMessage(), kNoActiveMap);
    EXPECT_TRUE(LayerNames(map).isEmpty());
    EXPECT_FALSE(map->GetMapDoc()->IsModified());
    // A hidden map window in front hands over to the next visible one.
    const QString otherPath = SaveMap(QStringLiteral("Other.map"));
    ASSERT_TRUE(zr::OpenMapFile(*frame, otherPath));
    zr::CChildFrameMap* other = zr::CChildFrameMap::From(frame->ActiveChildFrame());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, map);
    other->hide();
    // These two lines check the setup: the hidden window must still be the active child, or the
    // search below would have nothing to pass over.
    ASSERT_EQ(frame->ActiveChildFrame(), other);
    ASSERT_FALSE(frame->IsFrameVisible(other));
    EXPECT_EQ(zr::vectorimport::FindImportTargetWindow(*frame), map);
    EXPECT_EQ(Run(VectorImportKind::Dxf, {Choose({roads}, false)}), std::optional<bool>(true));
    EXPECT_EQ(LayerNames(map), QStringList{QStringLiteral("roads.dxf")});
    EXPECT_TRUE(LayerNames(other).isEmpty());
    // CloseWithoutSaving really ends a map window, where a plain close() hides it. It also spares
    // the save question for map, which the import has modified.
    ASSERT_TRUE(other->CloseWithoutSaving());
    // Nothing open at all.
    ASSERT_TRUE(map->CloseWithoutSaving());
    db->close();
    Settle();
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(Run(VectorImportKind::Dxf, {Choose({roads}, false)}), std::optional<bool>(false));
    EXPECT_EQ(LastMessage(), kNoActiveMap);
}

TEST_F(VectorImportCommand, AnnotationSizesAreBroughtToThePage)
{
    // The expected size is size / (0.1 * scaleY), which turns map units into page millimetres: 50
    // / (0.1 * 100) = 5 and 25 / (0.1 * 1000) = 0.25. A scale of 0 would be a division by zero, so
    // there the size has to stay as it is.
    const struct {
        double scaleY; // map units per page centimetre
        double size;   // map units
        double expected;
    } cases[] = {
        {100, 50, 5},      // 1:10000
        {1000, 25, 0.25},  // 1:100000
        {0, 50, 50},       // no scale: left alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scaleY);
        zr::model::ZrBasemap page;
        page.SetScale(c.scaleY, c.scaleY);
        zr::model::CBaseGroup layer;
        auto a = std::make_unique<zr::model::D2AnnoteFeature>();
        a->SetText(QStringLiteral("Hill"));
        a->size = c.size;
        // The move hands the annotation to the layer and leaves a empty, so the result is read
        // back through the layer.
        layer.AddAnnote(std::move(a));
        zr::vectorimport::ScaleImportedText(layer, page);
        EXPECT_DOUBLE_EQ(layer.GetAnnote(0)->size, c.expected);
    }
}

} // namespace vectorimport_command_tests
