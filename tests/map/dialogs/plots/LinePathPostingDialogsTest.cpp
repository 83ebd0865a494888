// "Draw Line" and "Label Value": first-run defaults, the input checks, the
// record from the dialog into the layer and through the map file, what is
// remembered, and the reuse of the one layer of a name.
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/plots/CDlgLinePathPlot.h"
#include "map/dialogs/plots/CDlgPosting.h"
#include "map/dialogs/plots/SurveyPlotLayers.h"
#include "map/items/CLinePathPlot.h"
#include "map/items/CPosting.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using zr::items::CLinePathPlot;
using zr::items::CPosting;
using zr::items::LinePathParam;
using zr::items::PostingParam;
using zr::model::CBaseGroup;

namespace {

// Dialogs made within one test share the map.ini in the temporary directory, so a later one sees
// what an earlier one saved. Each test gets a new fixture and directory, and so starts as a first
// run.
class LinePathDialog : public ::testing::Test {
protected:
    void SetUp() override { zr::ZrUiScript::SetScripted(true); }
    void TearDown() override
    {
        // Scripted mode is static state that outlives the fixture, so it is switched off again for
        // the tests that follow.
        zr::ZrUiScript::SetScripted(false);
        CBaseGroup::WaitForClearing();
    }
    // Makes a new dialog on the same settings file, which is how the tests close and reopen it.
    // The file is named before Initialize(), since the controls already show the stored values
    // when that returns.
    std::unique_ptr<CDlgLinePathPlot> Dialog()
    {
        auto dlg = std::make_unique<CDlgLinePathPlot>();
        dlg->SetSettingsFile(dir.filePath(QStringLiteral("map.ini")), dir.path());
        dlg->Initialize();
        return dlg;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(LinePathDialog, FirstRunShowsTheDefaults)
{
    auto dlg = Dialog();
    EXPECT_EQ(dlg->LineWeightEdit()->text(), QStringLiteral("0.15"));
    EXPECT_TRUE(dlg->DrawLineBox()->isChecked());
    EXPECT_TRUE(dlg->DisconnectBox()->isChecked());
    EXPECT_EQ(dlg->DrawStationList()->currentText(), QStringLiteral("No"));
    EXPECT_EQ(dlg->StationSymbolList()->currentText(), QStringLiteral("Circle"));
    EXPECT_EQ(dlg->StationSizeEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg->DrawNumberList()->currentText(), QStringLiteral("Yes"));
    EXPECT_EQ(dlg->NumberFormatList()->currentText(), QStringLiteral("All"));
    // The count also gives meaning to index 9 used further down: it is the last format.
    EXPECT_EQ(dlg->NumberFormatList()->count(), 10);
    EXPECT_EQ(dlg->DirectionList()->currentText(), QStringLiteral("Yes"));
    EXPECT_EQ(dlg->NorthList()->currentText(), QStringLiteral("+Y is north"));
    EXPECT_EQ(dlg->PositionList()->currentText(), QStringLiteral("Start and End"));
    EXPECT_EQ(dlg->FontSizeEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg->FontWeightList()->currentText(), QStringLiteral("General"));
    EXPECT_EQ(dlg->HorizontalOffsetEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->VerticalOffsetEdit()->text(), QStringLiteral("0"));
    // Spacing and decimation start blank, not "0". A blank is read as 0.0, which is how the record
    // can still equal a default LinePathParam.
    EXPECT_TRUE(dlg->SpacingEdit()->text().isEmpty());
    EXPECT_TRUE(dlg->DecimateEdit()->text().isEmpty());
    // The defaults are the record's.
    EXPECT_EQ(dlg->ReadControls(), LinePathParam{});
}

TEST_F(LinePathDialog, ChecksNumbersAsTheirKindsAllow)
{
    const struct {
        // Pointer to the accessor, so a row can name an edit before its dialog exists.
        QLineEdit* (CDlgLinePathPlot::*edit)() const;
        const char* text;
        bool accepted;
    } cases[] = {
        {&CDlgLinePathPlot::SpacingEdit, "", true},
        {&CDlgLinePathPlot::SpacingEdit, "abc", false},
        {&CDlgLinePathPlot::DecimateEdit, "  ", true},
        {&CDlgLinePathPlot::DecimateEdit, "abc", false},
        {&CDlgLinePathPlot::HorizontalOffsetEdit, "-3.5", true},
        {&CDlgLinePathPlot::VerticalOffsetEdit, "", false},
        {&CDlgLinePathPlot::LineWeightEdit, "-1", false},
        {&CDlgLinePathPlot::StationSizeEdit, "0", false},
        {&CDlgLinePathPlot::FontSizeEdit, "1e-3", true},
    };
    // An accepted row is remembered in map.ini, so later dialogs start from it: the offset -3.5 is
    // still there when the font size row runs. This does no harm, as a row overwrites the one edit
    // it tests and the remembered values are valid.
    for (const auto& c : cases) {
        auto dlg = Dialog();
        // Counts the calls of the apply function. A refused number must stop OnOK() before it,
        // leaving 0; an accepted one reaches it exactly once.
        int applied = 0;
        LinePathParam handed;
        dlg->SetApply([&](const LinePathParam& p) {
            ++applied;
            handed = p;
            return true;
        });
        (dlg.get()->*c.edit)()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(dlg->OnOK(), c.accepted) << c.text;
        EXPECT_EQ(applied, c.accepted ? 1 : 0) << c.text;
        // Matches the two blank rows that pass, "" for spacing and "  " for decimation. The other
        // of the two edits is still blank in both rows, so both fields can be checked for 0.0.
        if (c.accepted && QString::fromLatin1(c.text).trimmed().isEmpty()) {
            EXPECT_EQ(handed.LagerGaps, 0.0);
            EXPECT_EQ(handed.Resolution, 0.0);
        }
    }
}

TEST_F(LinePathDialog, RefusedBuildKeepsItOpenAndRemembersNothing)
{
    auto dlg = Dialog();
    dlg->LineWeightEdit()->setText(QStringLiteral("0.5"));
    dlg->SetApply([](const LinePathParam&) { return false; });
    // The number itself is valid; it is the apply function returning false that fails the OK.
    // Settings are written after a successful apply, so the next dialog shows 0.15 and not 0.5.
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(Dialog()->LineWeightEdit()->text(), QStringLiteral("0.15"));
}

TEST_F(LinePathDialog, ReopensWithTheLastOkIncludingEmptyTexts)
{
    auto dlg = Dialog();
    dlg->SpacingEdit()->setText(QStringLiteral("25"));
    dlg->DecimateEdit()->setText(QStringLiteral("0.2"));
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(Dialog()->SpacingEdit()->text(), QStringLiteral("25"));

    dlg = Dialog();
    // This dialog opened with the remembered 25. The blank must be stored as a value of its own;
    // if empty texts were skipped on saving, 25 would come back on the next opening.
    dlg->SpacingEdit()->clear();
    dlg->DrawLineBox()->setChecked(false);
    dlg->NorthList()->setCurrentIndex(4);
    dlg->NumberFormatList()->setCurrentIndex(9);
    dlg->HorizontalOffsetEdit()->setText(QStringLiteral("-1.5"));
    dlg->SetLabelColor(0x00FF00);
    ASSERT_TRUE(dlg->OnOK());
    LinePathParam last;
    dlg->GetParams(last);

    auto again = Dialog();
    EXPECT_TRUE(again->SpacingEdit()->text().isEmpty());
    // Not touched in the second dialog, so 0.2 has passed through two saves and one load.
    EXPECT_EQ(again->DecimateEdit()->text(), QStringLiteral("0.2"));
    EXPECT_EQ(again->HorizontalOffsetEdit()->text(), QStringLiteral("-1.5"));
    // Compares the record of the last OK with one read from the controls of a new dialog, which
    // covers the lists, boxes and colours not checked singly above.
    EXPECT_EQ(again->ReadControls(), last);
}

TEST_F(LinePathDialog, OnlyTheLinesColourAsksWhiteOrClear)
{
    auto dlg = Dialog();
    // Answers are queued before the call that uses them: the first is for the colour dialog, the
    // second for the question that white brings up. "No" there means no colour instead of white.
    zr::ZrUiScript::PushColorAnswer(QColor(255, 255, 255));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    dlg->OnLineColor();
    EXPECT_EQ(dlg->ReadControls().LineColor, static_cast<std::int32_t>(zr::kNoColor));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);

    zr::ZrUiScript::PushColorAnswer(QColor(255, 255, 255));
    dlg->OnStationColor();
    zr::ZrUiScript::PushColorAnswer(QColor(255, 255, 255));
    dlg->OnLabelColor();
    // Shown messages add up until they are cleared, so a count still at 1 means that neither the
    // station nor the label colour asked anything. No message answer was queued for them either.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(dlg->ReadControls().StationColor, 0xFFFFFF);
    EXPECT_EQ(dlg->ReadControls().LabelColor, 0xFFFFFF);
}

TEST_F(LinePathDialog, TheRecordGoesIntoTheLayerAndThroughTheMapFile)
{
    surveytest::SurveyDb survey(dir.path());
    survey.AddLine(QStringLiteral("100"), {10, 20, 30, 40}, {10, 12, 14, 16}, {1, 2, 3, 4});
    survey.AddLine(QStringLiteral("200"), {10, 20, 30, 40}, {50, 52, 54, 56}, {1, 2, 3, 4});
    zr::items::RegisterMapItemGroupTypes();
    zr::CMapDoc doc;
    doc.SetBasemap(std::make_unique<zr::model::ZrBasemap>());
    zr::model::ZrBasemap& page = *doc.GetBasemap();
    surveytest::SetUpPage(page);

    auto dlg = Dialog();
    // The numbers typed differ from the first-run defaults, such as 0.3 for 0.15 and 1.5 for 2, so
    // a field lost on the way to the layer or the file shows up as a difference between records.
    dlg->LineWeightEdit()->setText(QStringLiteral("0.3"));
    dlg->DrawStationList()->setCurrentIndex(1);
    dlg->StationSymbolList()->setCurrentIndex(2);
    dlg->StationSizeEdit()->setText(QStringLiteral("1.5"));
    dlg->NumberFormatList()->setCurrentIndex(2);
    dlg->NorthList()->setCurrentIndex(3);
    dlg->PositionList()->setCurrentIndex(1);
    dlg->FontSizeEdit()->setText(QStringLiteral("3"));
    dlg->FontWeightList()->setCurrentIndex(4);
    dlg->HorizontalOffsetEdit()->setText(QStringLiteral("-1"));
    dlg->VerticalOffsetEdit()->setText(QStringLiteral("2"));
    dlg->SpacingEdit()->setText(QStringLiteral("15"));
    dlg->DecimateEdit()->setText(QStringLiteral("0.01"));
    // Three different colours, so that a mix-up between line, station and label cannot go
    // unnoticed.
    dlg->SetLineColor(0x0000FF);
    dlg->SetStationColor(0x00FF00);
    dlg->SetLabelColor(0xFF0000);
    // Runs once per OK with a new builder on the same page. Results other than Built count as a
    // refusal and would keep the dialog open.
    dlg->SetApply([&](const LinePathParam& p) {
        zr::mapdlg::MapLayerBuild builder(&doc, page);
        return zr::plots::PlaceLinePaths(builder, survey.db, p) == zr::mapdlg::LayerBuildResult::Built;
    });
    const int records = page.GetHistory()->GetCount();
    ASSERT_TRUE(dlg->OnOK());
    // The second OK is deliberate: it must find the layer the first one placed and rebuild that,
    // adding neither a second group nor a second history record.
    ASSERT_TRUE(dlg->OnOK());
    LinePathParam record;
    dlg->GetParams(record);
    EXPECT_EQ(record.LineThick, 0.3);
    EXPECT_EQ(record.StationSymbol, 2);
    EXPECT_EQ(record.CompassDirection, 3);
    EXPECT_EQ(record.LagerGaps, 15.0);
    EXPECT_EQ(record.Resolution, 0.01);

    // One layer, added once.
    EXPECT_EQ(page.GetGroupCount(), 1);
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);
    // The cast gives null both when the group is missing and when it has another type, so the
    // check below covers the two.
    auto* layer = dynamic_cast<CLinePathPlot*>(page.FindGroup(QStringLiteral("Line_Survey")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Param, record);
    // An equal record shows just that the parameters arrived; the curves show that something was
    // drawn from them.
    EXPECT_GT(layer->GetCurveCount(), 0);

    const QString path = dir.filePath(QStringLiteral("paths.map"));
    ASSERT_TRUE(doc.OnSaveDocument(path)) << doc.LastError().toStdString();
    // A second document, so that the record compared below comes from the file and not from the
    // layer still in memory.
    zr::CMapDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path)) << reopened.LastError().toStdString();
    auto* read = dynamic_cast<CLinePathPlot*>(reopened.GetBasemap()->FindGroup(QStringLiteral("Line_Survey")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Param, record);
    reopened.OnCloseDocument();
    doc.OnCloseDocument();
}

namespace {

class PostingDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::ZrUiScript::SetScripted(true);
        surveytest::SetUpPage(page);
        // The middle value is a null. By default it gets no label, so this line of three points
        // yields two labels, and three once nulls are drawn.
        survey.AddLine(QStringLiteral("100"), {10, 20, 30}, {10, 12, 14}, {1.5, surveytest::N, 3.25});
        survey.db.SetIndex(0);
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        CBaseGroup::WaitForClearing();
    }
    std::unique_ptr<CDlgPosting> Dialog()
    {
        auto dlg = std::make_unique<CDlgPosting>();
        dlg->SetDatabase(&survey.db);
        dlg->SetPage(&page);
        dlg->SetSettingsFile(dir.filePath(QStringLiteral("map.ini")), dir.path());
        dlg->Initialize();
        return dlg;
    }
    // Must stay declared before the survey, whose initializer calls dir.path(): members are built
    // in the order of declaration. They are destroyed in reverse, so the directory goes after the
    // page and the survey.
    QTemporaryDir dir;
    surveytest::SurveyDb survey{dir.path()};
    zr::model::ZrBasemap page;
};

} // namespace

TEST_F(PostingDialog, RangeTestsRefuseInTheirOrder)
{
    const QString decimals = QStringLiteral("The number of decimal places should be positive!");
    const QString angle =
        QStringLiteral("The setting of rotation angle is incorrect, please enter a number between -360 and 360!");
    const QString size =
        QStringLiteral("The setting of label size is incorrect, please enter a number between 0.0001 and 100.0!");
    // Limits belong to the allowed range: -360, 360, 0.0001 and 100 pass. Rows with several wrong
    // values fix the order of the tests: "-1", "400", "0" reports the decimals, and "-361" with
    // size "200" reports the angle.
    const struct {
        const char* decimals;
        const char* angle;
        const char* size;
        QString message; // empty: accepted; "*": refused by the input check
    } cases[] = {
        {"0", "0", "1.0", {}},         {"-1", "0", "1.0", decimals}, {"2", "-360", "1.0", {}},
        {"2", "360", "0.0001", {}},    {"2", "360.5", "1.0", angle}, {"-1", "400", "0", decimals},
        {"2", "-361", "200", angle},   {"2", "0", "100.5", size},    {"2", "0", "100", {}},
        // Counts no int holds fail the input check itself.
        {"99999999999", "0", "1", QStringLiteral("*")},
    };
    for (const auto& c : cases) {
        // The messages are compared as a whole list, so those of earlier rows have to go first.
        zr::ZrUiScript::ClearRecords();
        auto dlg = Dialog();
        dlg->DecimalsEdit()->setText(QString::fromLatin1(c.decimals));
        dlg->AngleEdit()->setText(QString::fromLatin1(c.angle));
        dlg->SizeEdit()->setText(QString::fromLatin1(c.size));
        // The page is shared by the rows and an accepted one leaves its layer there, so a refusal
        // is measured against the count just before it, not against zero.
        const int groups = page.GetGroupCount();
        EXPECT_EQ(dlg->OnOK(), c.message.isEmpty()) << c.decimals << " " << c.angle << " " << c.size;
        if (!c.message.isEmpty()) {
            // 99999999999 is beyond the 2147483647 a 32-bit int can hold. For this row the wording
            // is left open and just the number of messages is checked.
            if (c.message == QStringLiteral("*"))
                EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
            else
                EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{c.message});
            EXPECT_EQ(page.GetGroupCount(), groups);
        }
    }
}

TEST_F(PostingDialog, MaskChoiceNoneIsNoMaskAndIsRemembered)
{
    auto dlg = Dialog();
    EXPECT_EQ(dlg->LabelColumnList()->currentText(), QStringLiteral("Value"));
    EXPECT_EQ(dlg->MaskColumnList()->currentText(), QStringLiteral("None"));
    EXPECT_EQ(dlg->LocationList()->currentText(), QStringLiteral("Above Point"));
    EXPECT_EQ(dlg->ReadControls().MaskChannel, -1);
    // "None" takes entry 0 of the mask list, so a channel sits one entry further down than its
    // number. ReadControls() takes the one off again, which turns "None" into -1.
    dlg->MaskColumnList()->setCurrentIndex(survey.value + 1);
    EXPECT_EQ(dlg->ReadControls().MaskChannel, survey.value);

    // Stored indexes as another run wrote them: "None" is 0.
    zr::mapdlg::MapDialogSettings stored(dir.filePath(QStringLiteral("map.ini")), QStringLiteral("Posting"),
                                         dir.path());
    // The mask is stored as a list index, so 0 reads back as -1 and not as channel 0. PostChannel
    // needs no such shift: the label list has no "None" and the stored number is the channel.
    stored.SetText(QStringLiteral("MaskChannel"), QStringLiteral("0"));
    stored.SetText(QStringLiteral("PostChannel"), QString::number(survey.note));
    stored.SetText(QStringLiteral("DecimalPlaces"), QStringLiteral("4"));
    stored.SetText(QStringLiteral("PostingColor"), QStringLiteral("255"));
    // The file has to be written before the next Dialog(), which loads it in Initialize().
    ASSERT_TRUE(stored.Write());
    auto again = Dialog();
    EXPECT_EQ(again->MaskColumnList()->currentIndex(), 0);
    const PostingParam p = again->ReadControls();
    EXPECT_EQ(p.MaskChannel, -1);
    EXPECT_EQ(p.LabelChannel, survey.note);
    EXPECT_EQ(p.DecimalPlaces, 4);
    EXPECT_EQ(p.LabelColor, 255);
}

TEST_F(PostingDialog, OkTwiceReusesTheOneLayerWithOneUndoRecord)
{
    const int records = page.GetHistory()->GetCount();
    auto dlg = Dialog();
    dlg->DecimalsEdit()->setText(QStringLiteral("1"));
    ASSERT_TRUE(dlg->OnOK());
    CPosting* first = dlg->PlacedLayer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, QStringLiteral("Label_Survey_Value"));
    // Three points, one with a null value, which is left out by default.
    EXPECT_EQ(first->GetAnnoteCount(), 2);
    EXPECT_EQ(first->Param.DecimalPlaces, 1);

    dlg->DrawNullList()->setCurrentIndex(1);
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(page.GetGroupCount(), 1);
    // The same pointer, not just the same name: the second OK refills the existing layer, so
    // pointers held to it stay usable.
    EXPECT_EQ(page.FindGroup(QStringLiteral("Label_Survey_Value")), first);
    EXPECT_EQ(first->GetAnnoteCount(), 3);
    EXPECT_EQ(first->Param.DrawNull, 1);
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 1);
}

TEST_F(PostingDialog, ACancelledRebuildKeepsTheEarlierLabels)
{
    auto dlg = Dialog();
    ASSERT_TRUE(dlg->OnOK());
    // Far more points than before, so that a rebuild carried through would leave a very different
    // label count from the two of the first OK.
    std::vector<double> many(30000, 5.0);
    ZrLine* line = survey.db.GetLine(0);
    line->GetChannel(survey.x)->SetChannelData(many.data(), int(many.size()));
    line->GetChannel(survey.y)->SetChannelData(many.data(), int(many.size()));
    line->GetChannel(survey.value)->SetChannelData(many.data(), int(many.size()));
    {
        // The block limits the cancelling sink to this one OK.
        surveytest::CancellingSink cancel(3);
        EXPECT_FALSE(dlg->OnOK());
    }
    const CBaseGroup* layer = page.FindGroup(QStringLiteral("Label_Survey_Value"));
    ASSERT_NE(layer, nullptr);
    // Still the two labels of the first build. Clearing the layer before the new labels were
    // complete would leave none or a part of them here.
    EXPECT_EQ(layer->GetAnnoteCount(), 2);
}
