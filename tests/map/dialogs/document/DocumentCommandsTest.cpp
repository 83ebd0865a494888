// The map document's single base-map commands driven with scripted dialog
// results: text blocks, balloons, title blocks, scale bar and mesh lines.
#include <gtest/gtest.h>

#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CRefGridLine.h"
#include "map/items/CTextBalloon.h"
#include "map/items/CTextBlock.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h" // after gtest, which it uses
#include "tests/map/view/MapTestPage.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

namespace document_command_tests {

using zr::document::CommandEnd;
using zr::document::DocumentTarget;
using zr::model::CBaseGroup;

// Runs the commands on a document with one plain layer and no view. The dialogs are replaced by
// callables passed to the commands, and the settings path points into a fresh temporary directory,
// so tests do not share settings.
class DocumentCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        zr::ZrUiScript::SetScripted(true);
        settings = dir.filePath(QStringLiteral("map.ini"));
        doc = std::make_unique<zr::CMapDoc>();
        auto page = zr::test::MakeTestPage(zr::model::D2DBox(0, 20000, 0, 15000), zr::model::D2DBox(0, 20, 0, 15),
                                           1000.0, 100000.0);
        auto survey = std::make_unique<CBaseGroup>();
        page->AddGroupToView(QStringLiteral("Survey"), std::move(survey), true);
        doc->SetBasemap(std::move(page));
        doc->SetModifiedFlag(false);
    }
    // gtest calls TearDown even after a failed SetUp, so the static script switch is not left on
    // for later tests.
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    zr::model::ZrBasemap& Page() const { return *doc->GetBasemap(); }
    DocumentTarget Target() const { return {doc.get(), nullptr, settings}; }
    // Writes a file into the temporary directory and returns its path. The QFile closes on return,
    // which flushes the bytes before a command opens the file. EXPECT is used because gtest's
    // ASSERT macros need a function returning void.
    QString TextFile(const char* name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Gives a dialog that was accepted with this layer and file. The lambda holds copies, so it
    // stays valid after the arguments are gone.
    static zr::document::TextBlockStep TextStep(const QString& layer, const QString& file)
    {
        return [layer, file]() -> std::optional<zr::document::TextBlockInput> {
            zr::document::TextBlockInput in;
            in.layerName = layer;
            in.param.FileFullName = file;
            return in;
        };
    }

    QTemporaryDir dir;
    QString settings;
    std::unique_ptr<zr::CMapDoc> doc;
};

TEST_F(DocumentCommands, InsertTextAddsABlockAndUpdatesAnExistingBlockInPlace)
{
    // Two lines here and one in the other file, so the annotation count tells which file the block
    // was built from; the trailing newline adds no line of its own.
    const QString one = TextFile("one.txt", "first\nsecond\n");
    const QString two = TextFile("two.txt", "only\n");
    ASSERT_EQ(zr::document::InsertText(Target(), TextStep(QStringLiteral("Notes"), one)).end, CommandEnd::Done);
    auto* block = dynamic_cast<zr::items::CTextBlock*>(Page().FindGroup(QStringLiteral("Notes")));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetAnnoteCount(), 2);
    EXPECT_TRUE(doc->IsModified());

    doc->SetModifiedFlag(false);
    const int groups = Page().GetGroupCount();
    ASSERT_EQ(zr::document::InsertText(Target(), TextStep(QStringLiteral("Notes"), two)).end, CommandEnd::Done);
    EXPECT_EQ(Page().FindGroup(QStringLiteral("Notes")), block) << "the same block, rebuilt";
    EXPECT_EQ(block->GetTextParam().FileFullName, two);
    EXPECT_EQ(block->GetAnnoteCount(), 1);
    EXPECT_EQ(Page().GetGroupCount(), groups);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentCommands, InsertTextRefusesWhatItCannotUseAndChangesNothing)
{
    const QString file = TextFile("one.txt", "first\n");
    // One accepted insert comes first, so that the cases below have an existing text block to fail
    // on.
    ASSERT_EQ(zr::document::InsertText(Target(), TextStep(QStringLiteral("Notes"), file)).end, CommandEnd::Done);
    auto* block = dynamic_cast<zr::items::CTextBlock*>(Page().FindGroup(QStringLiteral("Notes")));
    ASSERT_NE(block, nullptr);
    doc->SetModifiedFlag(false);
    const int groups = Page().GetGroupCount();
    CBaseGroup* survey = Page().FindGroup(QStringLiteral("Survey"));

    // Four ways to be refused. A name of two blanks counts as empty, and an unreadable file is
    // refused for a new block and an existing one alike.
    struct Case {
        const char* name;
        QString layer;
        QString file;
    } cases[] = {
        {"existing layer of another kind", QStringLiteral("Survey"), file},
        {"empty name", QStringLiteral("  "), file},
        {"unreadable file for a new block", QStringLiteral("Fresh"), dir.filePath(QStringLiteral("missing.txt"))},
        {"unreadable file for an existing block", QStringLiteral("Notes"), dir.filePath(QStringLiteral("missing.txt"))},
    };
    // The cases run on the same page without a reset, so a group left behind by one would also
    // show in the count of the next.
    for (const Case& c : cases) {
        const auto result = zr::document::InsertText(Target(), TextStep(c.layer, c.file));
        EXPECT_EQ(result.end, CommandEnd::Refused) << c.name;
        EXPECT_EQ(Page().GetGroupCount(), groups) << c.name;
        EXPECT_FALSE(doc->IsModified()) << c.name;
    }
    EXPECT_EQ(Page().FindGroup(QStringLiteral("Survey")), survey);
    EXPECT_EQ(survey->type, zr::model::kGroupTypeBase) << "not turned into a text block";
    // A rebuild that fails must leave both the file name and the one annotation of the earlier
    // insert.
    EXPECT_EQ(block->GetTextParam().FileFullName, file) << "a failed rebuild keeps the settings";
    EXPECT_EQ(block->GetAnnoteCount(), 1);
    // The refusal message has to name the layer that is in the way.
    EXPECT_TRUE(zr::document::InsertText(Target(), TextStep(QStringLiteral("Survey"), file))
                    .message.contains(QStringLiteral("Survey")));

    // Cancel.
    EXPECT_EQ(zr::document::InsertText(Target(), [] { return std::optional<zr::document::TextBlockInput>(); }).end,
              CommandEnd::Cancelled);
    EXPECT_FALSE(doc->IsModified());
}

// The answer to the style question and the placed style are opposite numbers: answer 0 opens the
// title block dialog and gives Style 1, answer 1 opens the figure title dialog and gives Style 0.
// Answer 2 cancels before either dialog.
TEST_F(DocumentCommands, InsertLabelPlacesTheKindTheChosenStyleGives)
{
    // Both kinds take the map id from the settings file, so this value has to arrive whichever
    // dialog ran.
    zr::WritePrivateProfileString(QStringLiteral("MAP_LABEL"), QStringLiteral("MapID"), QStringLiteral("K-49"),
                                  settings);
    struct Case {
        const char* name;
        int style;
        bool dialogOk;
        std::string dialogs;
        int kind; // -1: nothing placed
    } cases[] = {
        {"yes gives the full block", 0, true, "block", 1},
        {"no gives the simple block", 1, true, "title", 0},
        {"cancelled title block", 0, false, "block", -1},
        {"cancelled figure title", 1, false, "title", -1},
        {"cancelled style question", 2, true, "", -1},
    };
    for (const Case& c : cases) {
        // Removes the label of the previous case, so that a null result later means this case
        // placed none. On the first pass there is no label and the call receives null.
        Page().RemoveGroup(Page().FindGroup(zr::model::kKeyMapLabel));
        doc->SetModifiedFlag(false);
        std::string dialogs;
        zr::document::InsertLabelSteps steps;
        steps.chooseStyle = [&] { return c.style; };
        steps.titleBlock = [&] {
            dialogs += "block";
            return c.dialogOk;
        };
        steps.figureTitle = [&] {
            dialogs += "title";
            return c.dialogOk;
        };
        const auto result = zr::document::InsertLabel(Target(), steps);
        EXPECT_EQ(dialogs, c.dialogs) << c.name;
        auto* block = dynamic_cast<zr::items::CMapLabel*>(Page().FindGroup(zr::model::kKeyMapLabel));
        if (c.kind < 0) {
            EXPECT_EQ(result.end, CommandEnd::Cancelled) << c.name;
            EXPECT_EQ(block, nullptr) << c.name;
            EXPECT_FALSE(doc->IsModified()) << c.name;
            // There is no block to inspect, and the ASSERT below would end the whole test.
            continue;
        }
        EXPECT_EQ(result.end, CommandEnd::Done) << c.name;
        ASSERT_NE(block, nullptr) << c.name;
        EXPECT_EQ(block->Style, c.kind) << c.name;
        EXPECT_EQ(block->Info.mapId, QStringLiteral("K-49")) << c.name;
        EXPECT_TRUE(doc->IsModified()) << c.name;
    }
}

// Runs the same check with the bar under the current key and under the old one. An edit must keep
// the bar under the key it has, as a page with the old key would otherwise gain a second bar.
TEST_F(DocumentCommands, RedrawScaleBarFindsTheBarUnderEitherNameAndRebuildsItInPlace)
{
    for (const QString& key : {zr::model::kKeyScaleBar, zr::document::kKeyOldScaleBar}) {
        // Both keys are cleared, or the bar from the first pass would still be found in the
        // second.
        for (const QString& k : {zr::model::kKeyScaleBar, zr::document::kKeyOldScaleBar})
            Page().RemoveGroup(Page().FindGroup(k));
        auto bar = std::make_unique<zr::items::CMapScaleBar>();
        bar->UnitText = QStringLiteral("km");
        bar->X = 12.0;
        bar->Y = 17.0;
        bar->BarStyle = 2;
        // The bar now belongs to the page, so the returned pointer replaces the moved-from one.
        // The static_cast holds because the group just handed over is a CMapScaleBar.
        auto* placed = static_cast<zr::items::CMapScaleBar*>(Page().AddGroupToView(key, std::move(bar), true));
        ASSERT_EQ(zr::document::FindScaleBar(Page()), placed);
        doc->SetModifiedFlag(false);
        const int groups = Page().GetGroupCount();

        zr::document::ScaleBarSettings seen;
        const auto result = zr::document::RedrawScaleBar(Target(), [&](zr::document::ScaleBarSettings& s) {
            // Copied before the edits, so seen holds what the dialog was opened with.
            seen = s;
            s.unitText = QStringLiteral("km");
            s.x = 10.0;
            s.decimals = 2;
            return true;
        });
        ASSERT_EQ(result.end, CommandEnd::Done);
        EXPECT_EQ(seen.unitText, QStringLiteral("km")) << "the dialog starts from the bar";
        EXPECT_DOUBLE_EQ(seen.x, 12.0);
        EXPECT_DOUBLE_EQ(seen.y, 17.0);
        EXPECT_EQ(seen.barStyle, 2);
        EXPECT_EQ(Page().FindGroup(key), placed) << "rebuilt in place";
        EXPECT_EQ(Page().GetGroupCount(), groups) << "no second bar";
        EXPECT_DOUBLE_EQ(placed->X, 10.0);
        EXPECT_EQ(placed->Decimals, 2);
        // One centimetre on the page is 100000 cm on the ground, which is 1 km; metres would give
        // 1000.
        EXPECT_DOUBLE_EQ(placed->GroundDistance, 1.0) << "1:100000 in kilometres per centimetre";
        EXPECT_GT(placed->GetAnnoteCount(), 0);
        EXPECT_TRUE(doc->IsModified()) << "the page changed";
    }
}

TEST_F(DocumentCommands, RedrawScaleBarWithoutABarPlacesANewOneAndCancelChangesNothing)
{
    ASSERT_EQ(zr::document::FindScaleBar(Page()), nullptr);
    // Supplies the expected values, so the test does not repeat the class's defaults as numbers.
    const zr::items::CMapScaleBar fresh;
    const int groups = Page().GetGroupCount();
    // Cancelling must not leave behind a new bar whose settings were offered to the dialog.
    EXPECT_EQ(zr::document::RedrawScaleBar(Target(), [](zr::document::ScaleBarSettings&) { return false; }).end,
              CommandEnd::Cancelled);
    EXPECT_EQ(Page().GetGroupCount(), groups);
    EXPECT_FALSE(doc->IsModified());

    zr::document::ScaleBarSettings seen;
    ASSERT_EQ(zr::document::RedrawScaleBar(Target(),
                                           [&](zr::document::ScaleBarSettings& s) {
                                               seen = s;
                                               s.unitText = QStringLiteral("m");
                                               s.x = 8.0;
                                               s.y = 16.0;
                                               return true;
                                           })
                  .end,
              CommandEnd::Done);
    EXPECT_EQ(seen.unitText, fresh.UnitText) << "a new bar's defaults";
    EXPECT_EQ(seen.decimals, fresh.Decimals);
    auto* bar = dynamic_cast<zr::items::CMapScaleBar*>(Page().FindGroup(zr::model::kKeyScaleBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->X, 8.0);
    EXPECT_DOUBLE_EQ(bar->GroundDistance, 1000.0);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentCommands, RedrawMeshLinesStartsFromThePagesSettingsAndReplacesThem)
{
    auto mesh = std::make_unique<zr::items::CRefGridLine>();
    mesh->Param.PlaneSpacing = 5000.0;
    // A value the dialog does not touch. It has to reach the dialog and survive the replacement,
    // which shows that the edit starts from the page's parameters and not from defaults.
    mesh->Param.PlaneColor = 42;
    Page().PlaceMeshLines(std::move(mesh));
    doc->SetModifiedFlag(false);
    const int groups = Page().GetGroupCount();

    EXPECT_EQ(zr::document::RedrawMeshLines(Target(), [](zr::items::MeshLineParam&) { return false; }).end,
              CommandEnd::Cancelled);
    EXPECT_FALSE(doc->IsModified());

    zr::items::MeshLineParam seen;
    ASSERT_EQ(zr::document::RedrawMeshLines(Target(),
                                            [&](zr::items::MeshLineParam& p) {
                                                seen = p;
                                                p.PlaneSpacing = 2500.0;
                                                return true;
                                            })
                  .end,
              CommandEnd::Done);
    EXPECT_EQ(seen.PlaneColor, 42);
    auto* placed = dynamic_cast<zr::items::CRefGridLine*>(Page().FindMeshLines());
    ASSERT_NE(placed, nullptr);
    EXPECT_DOUBLE_EQ(placed->Param.PlaneSpacing, 2500.0);
    EXPECT_EQ(placed->Param.PlaneColor, 42);
    // New parameters alone are not enough: lines must have been generated from them.
    EXPECT_GT(placed->GetCurveCount(), 0);
    // The count is unchanged, so the new lines took the place of the old group.
    EXPECT_EQ(Page().GetGroupCount(), groups);
    EXPECT_TRUE(doc->IsModified()) << "the page changed";
}

// A refused spacing must be detected before the old group is given up: the page keeps the same
// object with its spacing of 5000 and its curves.
TEST_F(DocumentCommands, MeshSpacingTheLinesRefuseKeepsTheOldLines)
{
    auto mesh = std::make_unique<zr::items::CRefGridLine>();
    mesh->Param.PlaneSpacing = 5000.0;
    auto* old = Page().PlaceMeshLines(std::move(mesh));
    const int curves = old->GetCurveCount();
    doc->SetModifiedFlag(false);
    const auto result = zr::document::RedrawMeshLines(Target(), [](zr::items::MeshLineParam& p) {
        p.PlaneSpacing = 0.5; // 40000 lines across the map
        return true;
    });
    EXPECT_EQ(result.end, CommandEnd::Refused);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(Page().FindMeshLines(), old);
    EXPECT_DOUBLE_EQ(dynamic_cast<zr::items::CRefGridLine*>(old)->Param.PlaneSpacing, 5000.0);
    EXPECT_EQ(old->GetCurveCount(), curves);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentCommands, PageDialogsMarkModifiedOnOkAndProfileLegendNeedsAProfilePlot)
{
    EXPECT_EQ(zr::document::RunPageDialog(Target(), [](zr::model::ZrBasemap&) { return false; }).end,
              CommandEnd::Cancelled);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(zr::document::RunPageDialog(Target(), [](zr::model::ZrBasemap&) { return true; }).end, CommandEnd::Done);
    // The flag follows from the dialog's result alone, since the dialog here changes nothing on
    // the page.
    EXPECT_TRUE(doc->IsModified());

    EXPECT_FALSE(zr::document::HasProfilePlot(Page()));
    auto plot = std::make_unique<CBaseGroup>();
    // The type marks the group as a profile plot. It is set before the move, which leaves the
    // local pointer null.
    plot->type = zr::model::kGroupTypeProfilePlot;
    Page().AddGroupToView(QStringLiteral("Profiles"), std::move(plot), true);
    EXPECT_TRUE(zr::document::HasProfilePlot(Page()));
}

// The balloon is built in the view it was drawn in: a map window is needed.
class CustomTextOnMap : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        // The base class must run first, because it provides the frame the map window is created
        // in.
        FrameTest::SetUp();
        auto doc = std::make_unique<zr::CMapDoc>();
        doc->SetBasemap(zr::test::MakeTestPage(zr::model::D2DBox(0, 20000, 0, 15000), zr::model::D2DBox(0, 20, 0, 15),
                                               1000.0, 100000.0));
        window = zr::CChildFrameMap::Create(*frame, std::move(doc), zr::kMapFrameMap);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        CBaseGroup::WaitForClearing();
    }
    // Gives an accepted balloon dialog. The lambda keeps just the pointer, so the text must
    // outlive the step, as string literals do. The box and its target lie within the 20000 by
    // 15000 map.
    static zr::document::TextBalloonStep Balloon(const char* text)
    {
        return [text]() -> std::optional<zr::items::TextBalloonParam> {
            zr::items::TextBalloonParam p;
            p.Text = QString::fromLatin1(text);
            p.BoxX = 1000;
            p.BoxY = 1000;
            p.TargetX = 3000;
            p.TargetY = 4000;
            p.Width = 2000;
            p.Height = 1000;
            return p;
        };
    }
    // Set by Create and not deleted here; the document was moved into the window, so tests reach
    // it through GetMapDoc.
    zr::CChildFrameMap* window = nullptr;
};

TEST_F(CustomTextOnMap, TwiceLeavesOneTextBalloonHoldingTheSecond)
{
    zr::CMapDoc* doc = window->GetMapDoc();
    const DocumentTarget target{doc, window->GetMapView(), {}};
    const int groups = doc->GetBasemap()->GetGroupCount();
    ASSERT_EQ(zr::document::CustomText(target, Balloon("first")).end, CommandEnd::Done);
    ASSERT_EQ(zr::document::CustomText(target, Balloon("second")).end, CommandEnd::Done);
    // Two runs add a single group, so the second balloon takes the place of the first.
    EXPECT_EQ(doc->GetBasemap()->GetGroupCount(), groups + 1);
    auto* balloon = dynamic_cast<zr::items::CTextBalloon*>(doc->GetBasemap()->FindGroup(QStringLiteral("Text Ballon")));
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->GetBalloonParam().Text, QStringLiteral("second"));
    EXPECT_TRUE(doc->IsModified());

    // Without a view there is nothing to measure the balloon in.
    doc->SetModifiedFlag(false);
    // The step is ready to supply a balloon, yet the command ends as Cancelled and not Refused,
    // and the balloon on the page keeps its text.
    EXPECT_EQ(zr::document::CustomText({doc, nullptr, {}}, Balloon("third")).end, CommandEnd::Cancelled);
    EXPECT_EQ(balloon->GetBalloonParam().Text, QStringLiteral("second"));
    EXPECT_FALSE(doc->IsModified());
}

} // namespace document_command_tests
