// The mask dialogs: polygon files and database extents become layer masks,
// masks come off layers and go out to polygon files; refused inputs keep the
// dialog open with their message and change nothing.
#include "map/dialogs/mask/LayerMaskDialogs.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MaskPolygons.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using zr::model::CBaseGroup;
using zr::model::MaskPolygons;
namespace mask = zr::mask;

namespace layer_mask_tests {

// The bytes go out untranslated because the file is opened without QIODevice::Text, so a test
// decides for itself between "\r\n" and "\n". A failed ASSERT leaves just this helper, and the
// calling test runs on. The QFile closes at the end of the scope, which puts the text on disk
// before a dialog reads it.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A file that cannot be opened reads as an empty array, so a missing output shows up as a failed
// comparison in the test.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts each test with three unmasked layers on one page and a document that counts as
// unmodified. A mask pointer or a modified flag that differs afterwards therefore comes from the
// test's own steps.
class LayerMasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        zr::ZrUiScript::ClearRecords();
        auto page = std::make_unique<zr::model::ZrBasemap>();
        page->SetMapDataRect(zr::model::D2DBox(0, 100, 0, 50));
        for (const char* name : {"A", "B", "C"}) {
            auto g = std::make_unique<CBaseGroup>();
            g->SetViewName(zr::model::kViewData);
            page->AddGroupToView(QString::fromLatin1(name), std::move(g), true);
        }
        doc.SetBasemap(std::move(page));
        // Has to follow the page setup: the tests read IsModified() as "the dialog changed
        // something", so whatever the setup did to the flag must be wiped first.
        doc.SetModifiedFlag(false);
        // Just a path at this point; the settings test hands it to its dialogs.
        ini = dir.File(QStringLiteral("map.ini"));
    }
    void TearDown() override
    {
        // The runner installed by runApply holds references to that call's arguments and to this
        // fixture, so it must not outlive the test.
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        CBaseGroup::WaitForClearing();
    }
    zr::model::ZrBasemap& page() { return *doc.GetBasemap(); }
    // The name must be one of the layers from SetUp, since the result of FindGroup is used without
    // a null check. A null return means the layer carries no mask, which is what the refusal tests
    // look for.
    MaskPolygons* maskOf(const char* name) { return page().FindGroup(QString::fromLatin1(name))->GetMask(); }
    // The combo entry of a layer ("view/name").
    static int entryOf(QComboBox* list, const char* name)
    {
        // Entry 0 is the "List Selection" prompt, so the search starts at 1. The slash is part of
        // the compared ending: "/A" does not match a layer whose name merely ends in A.
        for (int i = 1; i < list->count(); ++i)
            if (list->itemText(i).endsWith(QLatin1Char('/') + QString::fromLatin1(name)))
                return i;
        return -1;
    }
    // Runs the apply dialog: the test sets its controls in `fill`, then OK.
    template <class Fill>
    int runApply(Fill fill, const std::vector<ZrDataBase*>& dbs = {})
    {
        // The lambda refers to `fill` and to the local scope by reference. That holds while
        // RunApplyMask is running; afterwards the runner is stale until the next runApply replaces
        // it or TearDown removes it.
        zr::ZrModalDialog::SetRunner([&](QDialog& d) {
            auto& dlg = static_cast<mask::CDlgGroupMaskApply&>(d);
            dlg.SetFolder(dir.Path());
            fill(dlg);
            // When the input is refused the dialog does not finish, so result() keeps its initial
            // value 0 (QDialog::Rejected). That is how a refusal reaches the caller as 0 without
            // the test having to close anything.
            dlg.accept();
            return d.result();
        });
        return mask::RunApplyMask(nullptr, doc, dbs) ? 1 : 0;
    }

    // Declared before `doc`, so the document is destroyed first and the scratch folder after it.
    zrtest::ScratchDir dir;
    QString ini;
    zr::CMapDoc doc;
};

// The three cases separate the rules: a missing slash is added between folder and name, an
// extension is recognised in upper case and kept as typed, and a foreign extension is not replaced
// but extended, giving "a.txt.ply".
TEST(LayerMaskPaths, ExtensionAddedUnlessPresentInAnyCase)
{
    EXPECT_EQ(mask::PolygonFilePath(QStringLiteral("/p/"), QStringLiteral("area")), QStringLiteral("/p/area.ply"));
    EXPECT_EQ(mask::PolygonFilePath(QStringLiteral("/p"), QStringLiteral("AREA.PLY")), QStringLiteral("/p/AREA.PLY"));
    EXPECT_EQ(mask::PolygonFilePath(QStringLiteral("/p/"), QStringLiteral("a.txt")), QStringLiteral("/p/a.txt.ply"));
}

TEST_F(LayerMasks, ApplyReplacesPolygonsAndModeAndDropsShortRings)
{
    // Mixes what the reader has to accept: "\r\n" endings, space and tab between the numbers,
    // header lines with and without trailing words, and a last ring with no blank line after it.
    // Three rings go in, with 3, 2 and 3 vertices.
    WriteFile(dir.File(QStringLiteral("one.ply")),
              "poly 0 x\r\n0 0\r\n10\t0\r\n10 10\r\n\r\npoly 1 short\r\n1 1\r\n2 2\r\n\r\npoly 2\r\n20 20\r\n30 20\r\n30 30\r\n");
    // The counterpart with plain "\n" endings and an upper-case extension. It is typed below as
    // "two.PLY", which must find this file and not "two.PLY.ply".
    WriteFile(dir.File(QStringLiteral("two.PLY")), "poly 0\n5 5\n6 5\n6 6\n7 7\n");
    auto chooseA = [this](mask::CDlgGroupMaskApply& dlg) {
        dlg.LayerList()->setCurrentIndex(entryOf(dlg.LayerList(), "A"));
    };
    ASSERT_EQ(runApply([&](mask::CDlgGroupMaskApply& dlg) {
                  chooseA(dlg);
                  dlg.FileEdit()->setText(QStringLiteral("one"));
              }),
              1);
    ASSERT_NE(maskOf("A"), nullptr);
    EXPECT_EQ(maskOf("A")->polygons.size(), 2u); // the two-vertex ring is left out
    // The test left the mode list alone, so this is the mode of its starting entry.
    EXPECT_EQ(maskOf("A")->GetMode(), MaskPolygons::kShowInside);
    // Index 1 is the ring headed "poly 2" in the file: dropping the short ring closes the gap, and
    // the numbers in the headers do not decide the position.
    EXPECT_EQ(maskOf("A")->polygons[1][2].x, 30.0);
    EXPECT_EQ(maskOf("B"), nullptr);
    EXPECT_TRUE(doc.IsModified());

    ASSERT_EQ(runApply([&](mask::CDlgGroupMaskApply& dlg) {
                  chooseA(dlg);
                  dlg.FileEdit()->setText(QStringLiteral("two.PLY"));
                  dlg.ModeList()->setCurrentIndex(1);
              }),
              1);
    // One ring, where appending to the earlier mask would have given three.
    ASSERT_EQ(maskOf("A")->polygons.size(), 1u);
    EXPECT_EQ(maskOf("A")->polygons[0].size(), 4u);
    EXPECT_EQ(maskOf("A")->GetMode(), MaskPolygons::kHideInside);
}

TEST_F(LayerMasks, RefusedInputsKeepTheDialogOpenAndChangeNothing)
{
    // A header without a vertex: the file opens and reads, yet yields no polygon. It has a message
    // of its own, unlike the junk file, which is reported in the same words as a missing one.
    WriteFile(dir.File(QStringLiteral("empty.ply")), "poly 0\n\n");
    WriteFile(dir.File(QStringLiteral("junk.ply")), "\x01\x02 not a polygon file\n");
    WriteFile(dir.File(QStringLiteral("ok.ply")), "poly 0\n0 0\n1 0\n1 1\n");
    struct Case {
        const char* file;
        bool chooseLayer;
        const char* message;
    };
    // The first three cases choose a layer, so the file is the reason for the refusal. The last
    // has a usable file and no layer. "missing" is not written anywhere above.
    const Case cases[] = {
        {"missing", true, "Failed to open"},
        {"junk", true, "Failed to open"},
        {"empty", true, "is empty"},
        {"ok", false, "No mask layer is selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this, the message of the previous case could satisfy the check of the next:
        // "missing" and "junk" expect the same text.
        zr::ZrUiScript::ClearRecords();
        EXPECT_EQ(runApply([&](mask::CDlgGroupMaskApply& dlg) {
                      if (c.chooseLayer)
                          dlg.LayerList()->setCurrentIndex(entryOf(dlg.LayerList(), "B"));
                      dlg.FileEdit()->setText(QString::fromLatin1(c.file));
                  }),
                  0);
        // An ASSERT because last() on an empty list is not allowed. It ends the whole test, so the
        // remaining cases are then not run.
        ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().last().contains(QString::fromLatin1(c.message)));
        EXPECT_EQ(maskOf("B"), nullptr);
        EXPECT_FALSE(doc.IsModified());
    }
}

// A database of two lines; the second is unselected and lies far away, and a
// point with a missing Y must not widen the range.
std::unique_ptr<ZrDataBase> MakeDatabase(const QString& proj4, bool withXY = true)
{
    auto db = std::make_unique<ZrDataBase>();
    db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    // Without the indexes the channels and their data still exist, but nothing tells the database
    // which of them are X and Y. The refusal test needs just that state.
    if (withXY) {
        db->SetXIndex(0);
        db->SetYIndex(1);
    }
    db->SetProjParam(proj4);
    // The first line gives the range 116..117 by 39..40. Its third point has X 500 but no Y, so a
    // scan that took each column on its own would stretch the range to 500. The second line would
    // stretch it to 902 if its selection were ignored.
    const std::vector<std::vector<double>> xs = {{116.0, 117.0, 500.0}, {900.0, 901.0, 902.0}};
    const std::vector<std::vector<double>> ys = {{39.0, 40.0, ZR_NULL_VALUE}, {80.0, 81.0, 82.0}};
    for (int l = 0; l < 2; ++l) {
        const int index = db->AddLine(3, QStringLiteral("Line"), QString::number(l));
        ZrLine* line = db->GetLine(index);
        line->GetChannel(0)->SetChannelData(xs[size_t(l)].data(), 3);
        line->GetChannel(1)->SetChannelData(ys[size_t(l)].data(), 3);
    }
    db->SelectedAll(true);
    db->SelectLine(1, false);
    return db;
}

TEST_F(LayerMasks, DataAreaOfSelectedLinesBecomesTheMask)
{
    auto db = MakeDatabase(QStringLiteral("+proj=longlat +datum=WGS84"));
    ASSERT_EQ(runApply(
                  [&](mask::CDlgGroupMaskApply& dlg) {
                      // Entry 1 switches the source from a polygon file to a database. The two
                      // checks below show that the controls follow the change at once, before OK.
                      dlg.SourceList()->setCurrentIndex(1);
                      EXPECT_FALSE(dlg.FileEdit()->isEnabled());
                      EXPECT_TRUE(dlg.DatabaseList()->isEnabled());
                      dlg.LayerList()->setCurrentIndex(entryOf(dlg.LayerList(), "C"));
                  },
                  {db.get()}),
              1);
    ASSERT_NE(maskOf("C"), nullptr);
    ASSERT_EQ(maskOf("C")->polygons.size(), 1u);
    // The ring runs lower left, upper left, upper right, lower right: (116, 39), (116, 40), (117,
    // 40), (117, 39). It has four vertices, so the first is not repeated at the end.
    const auto& r = maskOf("C")->polygons[0];
    ASSERT_EQ(r.size(), 4u);
    // A geographic database on a map without a projection stays as it is.
    EXPECT_EQ(r[0].x, 116.0);
    EXPECT_EQ(r[0].y, 39.0);
    EXPECT_EQ(r[1].y, 40.0);
    EXPECT_EQ(r[2].x, 117.0);
    EXPECT_EQ(r[3].y, 39.0);
}

TEST_F(LayerMasks, GeographicExtentIsConvertedCornerByCornerOntoAProjectedMap)
{
    auto db = MakeDatabase(QStringLiteral("+proj=longlat +datum=WGS84"));
    mask::Polygon corners;
    QString error;
    ASSERT_TRUE(mask::DatabaseExtentPolygon(*db, QStringLiteral("+proj=utm +zone=50 +datum=WGS84"), corners, error))
        << error.toStdString();
    ASSERT_EQ(corners.size(), 4u);
    // 116..117 E lies west of the zone's meridian (117 E): the corners are
    // metres, and the western edge is not parallel to the Y axis.
    EXPECT_GT(corners[0].x, 400000.0);
    // The eastern corners lie on the zone's central meridian, where UTM's easting is 500000 m by
    // definition; the extra metre is tolerance.
    EXPECT_LT(corners[2].x, 500001.0);
    EXPECT_GT(corners[1].y, 4.3e6);
    // Both western corners are at 116 E, but a degree of longitude is about 86.6 km long at 39 N
    // and 85.4 km at 40 N. Their eastings therefore differ by more than a kilometre. Converting
    // two opposite corners and drawing a rectangle between them would make the difference 0.
    EXPECT_GT(std::fabs(corners[0].x - corners[1].x), 1.0);
}

TEST_F(LayerMasks, DatabaseWithoutUsablePointsIsRefused)
{
    auto noColumns = MakeDatabase(QString(), false);
    auto noneSelected = MakeDatabase(QString());
    // MakeDatabase leaves its first line selected, so the selection has to be removed here to
    // leave no point to use.
    noneSelected->SelectedAll(false);
    mask::Polygon corners;
    QString error;
    EXPECT_FALSE(mask::DatabaseExtentPolygon(*noColumns, QString(), corners, error));
    EXPECT_TRUE(error.contains(QStringLiteral("X and Y columns")));
    // This call comes second on purpose: `error` now holds the text for a database without
    // selected lines, and the dialog below must show that very text.
    EXPECT_FALSE(mask::DatabaseExtentPolygon(*noneSelected, QString(), corners, error));
    EXPECT_TRUE(corners.empty());

    // In the dialog: the message, the dialog stays open, nothing changes.
    EXPECT_EQ(runApply(
                  [&](mask::CDlgGroupMaskApply& dlg) {
                      dlg.SourceList()->setCurrentIndex(1);
                      dlg.LayerList()->setCurrentIndex(entryOf(dlg.LayerList(), "A"));
                  },
                  {noneSelected.get()}),
              0);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), error);
    EXPECT_EQ(maskOf("A"), nullptr);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(LayerMasks, ClearAndExtractOfferOnlyMaskedLayers)
{
    // A right triangle with legs of length 1 whose lower left corner is (o, o). ring(5) is (5, 5),
    // (6, 5), (6, 6), so the offsets can be recognised again in the written files.
    auto ring = [](double o) { return mask::Polygon{{o, o}, {o + 1, o}, {o + 1, o + 1}}; };
    // Works on the page directly and goes around the document, which is why the document can still
    // count as unmodified further down. The masks have to be in place before the dialogs build
    // their layer lists.
    mask::ApplyMaskToPage(page(), {QStringLiteral("A")}, {ring(0), ring(5)}, 1);
    mask::ApplyMaskToPage(page(), {QStringLiteral("C")}, {ring(9)}, 0);

    mask::CDlgGroupMaskToPly extract(&page());
    extract.SetFolder(dir.Path());
    extract.Initialize();
    ASSERT_EQ(extract.LayerList()->count(), 3); // List Selection, A, C
    EXPECT_EQ(entryOf(extract.LayerList(), "B"), -1);
    EXPECT_TRUE(extract.SelectButton()->isEnabled());
    extract.FileEdit()->setText(QStringLiteral("out"));
    extract.LayerList()->setCurrentIndex(entryOf(extract.LayerList(), "A"));
    // OnOK is called directly on a dialog that is not running, so no runner is needed and the same
    // object can export a second layer.
    ASSERT_TRUE(extract.OnOK());
    extract.LayerList()->setCurrentIndex(entryOf(extract.LayerList(), "C"));
    extract.FileEdit()->setText(QStringLiteral("c.ply"));
    ASSERT_TRUE(extract.OnOK());
    // Pins the format byte for byte: a header with the ring's number and the layer's name, six
    // decimals, four tabs between the coordinates, "\r\n" endings and a blank line after each
    // ring, the last one included.
    EXPECT_EQ(ReadFile(dir.File(QStringLiteral("out.ply"))),
              QByteArray("poly 0 A\r\n0.000000\t\t\t\t0.000000\r\n1.000000\t\t\t\t0.000000\r\n1.000000\t\t\t\t1.000000\r\n\r\n"
                         "poly 1 A\r\n5.000000\t\t\t\t5.000000\r\n6.000000\t\t\t\t5.000000\r\n6.000000\t\t\t\t6.000000\r\n\r\n"));
    EXPECT_TRUE(ReadFile(dir.File(QStringLiteral("c.ply"))).startsWith("poly 0 C\r\n9.000000"));
    // Several layers go into one file in their order, each numbering its own.
    const QString both = dir.File(QStringLiteral("both.ply"));
    ASSERT_TRUE(mask::WriteMaskPolygons(page(), {QStringLiteral("A"), QStringLiteral("C")}, both));
    const QByteArray text = ReadFile(both);
    // indexOf gives -1 for a missing header, and the chained comparison below then fails, so it
    // checks presence and order together.
    const qsizetype a0 = text.indexOf("poly 0 A\r\n");
    const qsizetype a1 = text.indexOf("poly 1 A\r\n");
    const qsizetype c0 = text.indexOf("poly 0 C\r\n");
    EXPECT_TRUE(a0 == 0 && a1 > a0 && c0 > a1) << text.constData();
    // Writing masks to files reads the page and must leave the document untouched.
    EXPECT_FALSE(doc.IsModified());

    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto& dlg = static_cast<mask::CDlgGroupMaskClear&>(d);
        // Still the prompt, A and C: extracting the masks did not take them off their layers.
        EXPECT_EQ(dlg.LayerList()->count(), 3);
        dlg.LayerList()->setCurrentIndex(entryOf(dlg.LayerList(), "A"));
        dlg.accept();
        return d.result();
    });
    ASSERT_TRUE(mask::RunClearMask(nullptr, doc));
    EXPECT_EQ(maskOf("A"), nullptr);
    EXPECT_NE(maskOf("C"), nullptr);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(LayerMasks, ApplySettingsAreRememberedOnOkOnly)
{
    WriteFile(dir.File(QStringLiteral("ok.ply")), "poly 0\n0 0\n1 0\n1 1\n");
    {
        mask::CDlgGroupMaskApply dlg(&page());
        // The settings file has to be known before Initialize, which fills the controls from it.
        // The folder passed along is where the typed name "ok" is looked up.
        dlg.SetSettingsFile(ini, dir.Path());
        dlg.Initialize();
        dlg.FileEdit()->setText(QStringLiteral("ok"));
        // Entry 2 and mode 1 both differ from the starting entry 0, so finding them again in the
        // second dialog proves that they were stored.
        dlg.LayerList()->setCurrentIndex(2);
        dlg.ModeList()->setCurrentIndex(1);
        ASSERT_TRUE(dlg.OnOK());
    }
    // A new object, built after the first dialog is gone, so the values can reach it through the
    // settings file alone.
    mask::CDlgGroupMaskApply again(&page());
    again.SetSettingsFile(ini, dir.Path());
    again.Initialize();
    EXPECT_EQ(again.FileEdit()->text(), QStringLiteral("ok"));
    EXPECT_EQ(again.LayerList()->currentIndex(), 2);
    EXPECT_EQ(again.ModeList()->currentIndex(), 1);
    // The source was not changed in the first dialog and comes back as entry 0, the polygon file.
    EXPECT_EQ(again.SourceList()->currentIndex(), 0);
}

} // namespace layer_mask_tests
