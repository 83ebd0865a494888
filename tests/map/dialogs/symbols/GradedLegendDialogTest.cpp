// The legend dialog of colour-graded / scaled symbols driven through its
// handlers: what the chosen layer and the command's flags tick and enable,
// the checks that keep it open, the remembered inputs (stored titles beat
// the layer's column names; base and factor always come from the layer),
// and, through the three map commands on a main frame, "Location" picking
// the corner on the map and "Draw" finishing on it.
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/symbols/CDlgClrProportionalLegend.h"
#include "map/dialogs/symbols/GradedLegendLayers.h"
#include "map/dialogs/symbols/ProportionalLegendCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/items/CColorAndProportional.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace graded_legend_dialog_tests {

using zr::items::CColorAndProportional;

// A graded layer on `page` named `name`, with the given kinds of grading.
CColorAndProportional* AddGradedLegendLayer(zr::model::ZrBasemap& page, const QString& name, bool color, bool scale)
{
    auto layer = std::make_unique<CColorAndProportional>();
    auto& p = layer->Param;
    // The legend groups are later looked up by names built from this name without its extension
    // and from the column: MagSurvey.zdb and Mag give "Color Grading Legend_MagSurvey_Mag".
    // Changing either here means changing the names the tests search for.
    p.DatabaseName = QStringLiteral("MagSurvey.zdb");
    p.ColorGrading = color ? 1 : 0;
    p.ClrChannel = QStringLiteral("Mag");
    // The four level lists run in parallel, one entry per level, so they must stay equally long.
    // Three levels are what makes the drawn colour legend hold three points.
    p.LevelVal = {10.0, 20.0, 30.0};
    p.LevelColor = {0x0000FF, 0x00FF00, 0xFF0000};
    p.LevelSymbol = {0, 1, 2};
    p.LevelSymbolSize = {1.0, 2.0, 3.0};
    p.ScaledSymbols = scale ? 1 : 0;
    p.PpChannel = QStringLiteral("Grad");
    // A scaled symbol's size is (value - base) / coefficient, so with 12.5 and 2 a value of 16.5
    // gives 2 mm. The dialog shows the two numbers as "12.5" and "2", and the tests compare those
    // texts exactly.
    p.PpBase = 12.5;
    p.PpCoefficient = 2.0;
    // The page takes over the layer, and the returned pointer is borrowed: it may be used only
    // while the page still holds the group. The cast back is sound because the object was created
    // above as this very type.
    return static_cast<CColorAndProportional*>(page.AddGroupToView(name, std::move(layer), false));
}

// Runs the dialog without a frame or a map window. Each test has its own temporary settings file,
// so remembered inputs cannot pass from one test to another, while dialogs opened one after the
// other within a test share them.
class GradedLegendDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::items::RegisterMapItemGroupTypes();
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("MapSettings.ini"));
    }
    // Called before the fixture's members are destroyed, so the page still exists while this
    // waits.
    void TearDown() override { zr::model::CBaseGroup::WaitForClearing(); }
    // Builds a dialog ready for its handlers but does not show it. Flags, page, settings file and
    // resolution are all set before Initialize, which fills the controls from them. The caller
    // owns the dialog, and the page given in `on`, or the fixture's own when it is null, must
    // outlive it.
    std::unique_ptr<CDlgClrProportionalLegend> Open(bool colorFlag = true, bool scaleFlag = true,
                                                    zr::model::ZrBasemap* on = nullptr)
    {
        auto dlg = std::make_unique<CDlgClrProportionalLegend>();
        dlg->SetLegendFlags(colorFlag, scaleFlag);
        dlg->SetPage(on ? on : &page);
        dlg->SetSettingsFile(ini, dir.path());
        dlg->SetMeasureDpi(96.0);
        dlg->Initialize();
        return dlg;
    }
    // Gives the fields that a first opening leaves without a usable value, so that OnOK passes its
    // checks. With the default number of 4, minimum 14.5 and increment 2 give the values 14.5,
    // 16.5, 18.5 and 20.5.
    static void FillPositions(CDlgClrProportionalLegend& dlg)
    {
        dlg.Color().x->setText(QStringLiteral("15"));
        dlg.Color().y->setText(QStringLiteral("25"));
        dlg.Scale().x->setText(QStringLiteral("18"));
        dlg.Scale().y->setText(QStringLiteral("25"));
        dlg.Scale().minimum->setText(QStringLiteral("14.5"));
        dlg.Scale().increment->setText(QStringLiteral("2"));
    }

    // Declared first, so it is in place before the other members are made and goes after them.
    zr::ZrScriptedUi scripted;
    QTemporaryDir dir;
    QString ini;
    zr::model::ZrBasemap page;
};

TEST_F(GradedLegendDialog, LayerAndCommandDecideWhatIsTickedAndEnabled)
{
    // A legend is enabled when the layer has that kind of grading, and ticked when the command's
    // flag asks for it as well. In the "scale only" row the colour flag is set but the layer has
    // no colour grading, so the colour box is neither ticked nor enabled.
    const struct {
        const char* name;
        bool layer, color, scale; // the layer's grading
        bool colorFlag, scaleFlag; // the command's
        bool colorTicked, colorEnabled, scaleTicked, scaleEnabled;
        const char* help;
    } cases[] = {
        {"both kinds, both legends", true, true, true, true, true, true, true, true, true,
         "ColorScaleGradingSymbolsLegend"},
        {"scale only", true, false, true, true, true, false, false, true, true, "ColorScaleGradingSymbolsLegend"},
        // The colour legend's command leaves the scale legend for the user to tick.
        {"colour legend command", true, true, true, true, false, true, true, false, true, "ColorGradingSymbolsLegend"},
        {"scale legend command", true, true, true, false, true, false, true, true, true, "ScaleGradingSymbolsLegend"},
        {"no layer", false, false, false, true, true, false, false, false, false, "ColorScaleGradingSymbolsLegend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each row keeps the layers of earlier rows out of the list. It is declared
        // before the dialog, so the dialog that points to it is destroyed first.
        zr::model::ZrBasemap fresh;
        if (c.layer)
            AddGradedLegendLayer(fresh, QStringLiteral("Graded"), c.color, c.scale);
        auto dlg = Open(c.colorFlag, c.scaleFlag, &fresh);
        EXPECT_EQ(dlg->ColorLegendBox()->isChecked(), c.colorTicked);
        EXPECT_EQ(dlg->ColorLegendBox()->isEnabled(), c.colorEnabled);
        EXPECT_EQ(dlg->ScaleLegendBox()->isChecked(), c.scaleTicked);
        EXPECT_EQ(dlg->ScaleLegendBox()->isEnabled(), c.scaleEnabled);
        // A field is usable exactly while its legend is ticked and enabled.
        EXPECT_EQ(dlg->Color().x->isEnabled(), c.colorTicked && c.colorEnabled);
        EXPECT_EQ(dlg->Scale().minimum->isEnabled(), c.scaleTicked && c.scaleEnabled);
        // The help topic follows the command's flags alone: the "scale only" and "no layer" rows
        // still expect the topic for both legends.
        EXPECT_TRUE(dlg->HelpTopic().endsWith(QString::fromLatin1(c.help) + QStringLiteral(".htm")));
        // These are the defaults with nothing remembered. That holds because the one row that
        // calls OnOK stands last in the table; a row added after it could meet stored inputs.
        EXPECT_EQ(dlg->Color().fontSize->text(), QStringLiteral("2.5"));
        EXPECT_EQ(dlg->Color().scaleFactor->text(), QStringLiteral("1"));
        EXPECT_EQ(dlg->Scale().fontSize->text(), QStringLiteral("2.5"));
        EXPECT_EQ(dlg->Scale().number->text(), QStringLiteral("4"));
        EXPECT_TRUE(dlg->Scale().minimum->text().isEmpty());
        EXPECT_TRUE(dlg->Scale().increment->text().isEmpty());
        // Titles, base and factor come from the layer's grading and not from the ticks: under the
        // colour legend's command the scale title is already "Grad" although its box is not
        // ticked.
        EXPECT_EQ(dlg->Color().title->text(), QString::fromLatin1(c.layer && c.color ? "Mag" : ""));
        EXPECT_EQ(dlg->Scale().title->text(), QString::fromLatin1(c.layer && c.scale ? "Grad" : ""));
        EXPECT_EQ(dlg->Scale().base->text(), QString::fromLatin1(c.layer && c.scale ? "12.5" : ""));
        EXPECT_EQ(dlg->Scale().scaleFactor->text(), QString::fromLatin1(c.layer && c.scale ? "2" : ""));
        // Of the rows above, just the colour legend's command gets here. Ticking the box must
        // enable the fields at once, with no further call on the dialog.
        if (c.scaleEnabled && !c.scaleTicked) {
            dlg->ScaleLegendBox()->setChecked(true);
            EXPECT_TRUE(dlg->Scale().minimum->isEnabled());
        }
        if (!c.layer) {
            // Nothing to draw: Draw only closes.
            EXPECT_TRUE(dlg->OnOK());
            EXPECT_EQ(fresh.GetGroupCount(), 0);
        }
    }
}

// The list holds the page's graded layers alone, in the page's order; the
// chosen one gives its column names.
TEST_F(GradedLegendDialog, ReferenceLayerListsTheGradedLayers)
{
    // A plain group, there to be left out of the list.
    page.AddGroupToView(QStringLiteral("Lines"), std::make_unique<zr::model::CBaseGroup>(), false);
    AddGradedLegendLayer(page, QStringLiteral("First"), true, true);
    CColorAndProportional* second = AddGradedLegendLayer(page, QStringLiteral("Second"), true, false);
    // A column name of its own lets the title show which layer was chosen, since both layers are
    // otherwise created with "Mag".
    second->Param.ClrChannel = QStringLiteral("Gamma");
    QStringList want;
    // The expected order is read back from the page, so the test does not depend on where
    // AddGroupToView places a new group.
    for (int i = 0; i < page.GetGroupCount(); ++i)
        if (dynamic_cast<CColorAndProportional*>(page.GetGroupAt(i)))
            want << page.GetGroupAt(i)->name;
    auto dlg = Open();
    QStringList listed;
    for (int i = 0; i < dlg->ReferenceLayerList()->count(); ++i)
        listed << dlg->ReferenceLayerList()->itemText(i);
    EXPECT_EQ(listed, want);
    // Without this, two empty lists would compare equal and pass.
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(dlg->ReferenceLayerList()->currentIndex(), 0);

    // The entry is found by its text because its position depends on the page's order. The index
    // change itself must update the dialog, as nothing else is called before the checks.
    dlg->ReferenceLayerList()->setCurrentIndex(static_cast<int>(listed.indexOf(QStringLiteral("Second"))));
    EXPECT_EQ(dlg->ReferenceLayer(), second);
    EXPECT_EQ(dlg->Color().title->text(), QStringLiteral("Gamma"));
    // The second layer has no scaled symbols, so choosing it must clear the scale legend's tick as
    // well as disable the box.
    EXPECT_FALSE(dlg->ScaleLegendBox()->isEnabled());
    EXPECT_FALSE(dlg->ScaleLegendBox()->isChecked());
}

TEST_F(GradedLegendDialog, DrawPutsBothLegendsOnThePageAndAgainRefillsThem)
{
    AddGradedLegendLayer(page, QStringLiteral("Graded"), true, true);
    auto dlg = Open();
    FillPositions(*dlg);
    ASSERT_TRUE(dlg->OnOK());
    // Both legends are found by name, which is also how the second Draw below can be shown to
    // reuse the same group and not add another.
    auto* color = page.FindGroup(QStringLiteral("Color Grading Legend_MagSurvey_Mag"));
    auto* scale = page.FindGroup(QStringLiteral("Scaled Symbol Legend_MagSurvey_Grad"));
    ASSERT_NE(color, nullptr);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(color->GetPointCount(), 3);
    // The first symbol sits exactly on the corner typed in FillPositions.
    EXPECT_DOUBLE_EQ(color->GetPoint(0)->x, 15.0);
    EXPECT_DOUBLE_EQ(color->GetPoint(0)->y, 25.0);
    // Scale symbols of 14.5 .. 20.5 over base 12.5, factor 2: 1 .. 4 mm.
    ASSERT_EQ(scale->GetPointCount(), 4);
    EXPECT_FLOAT_EQ(scale->GetPoint(0)->size, 1.0f);
    EXPECT_FLOAT_EQ(scale->GetPoint(3)->size, 4.0f);
    EXPECT_EQ(scale->GetAnnote(0)->GetText(), QStringLiteral("14.5"));
    // Taken after the first Draw, so that the second one can be seen to add no group.
    const int groups = page.GetGroupCount();

    // Only the scale legend ticked: it is refilled, the colour legend stays.
    dlg->ColorLegendBox()->setChecked(false);
    dlg->Scale().number->setText(QStringLiteral("2"));
    dlg->Color().x->clear(); // not checked while the colour legend is off
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(page.GetGroupCount(), groups);
    // The same object must be kept, not replaced by one of the same name; the pointers `scale` and
    // `color` used below rely on that.
    EXPECT_EQ(page.FindGroup(QStringLiteral("Scaled Symbol Legend_MagSurvey_Grad")), scale);
    EXPECT_EQ(scale->GetPointCount(), 2);
    EXPECT_EQ(color->GetPointCount(), 3);
}

TEST_F(GradedLegendDialog, ChecksKeepTheDialogOpenWithThePageUnchanged)
{
    AddGradedLegendLayer(page, QStringLiteral("Graded"), true, true);
    // Each row spoils one field through a member pointer: one of the two pointers is set, the
    // other is null and tells which legend is meant. The rest keeps the valid inputs of
    // FillPositions, so the one bad text is the cause of the refusal.
    const struct {
        const char* name;
        QLineEdit* CDlgClrProportionalLegend::ColorControls::*color;
        QLineEdit* CDlgClrProportionalLegend::ScaleControls::*scale;
        const char* text;
    } cases[] = {
        // The colour legend's position and sizes are needed as the scale legend's are.
        {"colour X empty", &CDlgClrProportionalLegend::ColorControls::x, nullptr, ""},
        {"colour font size 0", &CDlgClrProportionalLegend::ColorControls::fontSize, nullptr, "0"},
        {"colour factor text", &CDlgClrProportionalLegend::ColorControls::scaleFactor, nullptr, "big"},
        {"scale Y empty", nullptr, &CDlgClrProportionalLegend::ScaleControls::y, ""},
        {"scale base text", nullptr, &CDlgClrProportionalLegend::ScaleControls::base, "x"},
        {"number 0", nullptr, &CDlgClrProportionalLegend::ScaleControls::number, "0"},
        {"number 2.5", nullptr, &CDlgClrProportionalLegend::ScaleControls::number, "2.5"},
        {"number past the most", nullptr, &CDlgClrProportionalLegend::ScaleControls::number, "1001"},
        {"increment negative", nullptr, &CDlgClrProportionalLegend::ScaleControls::increment, "-1"},
        {"minimum empty", nullptr, &CDlgClrProportionalLegend::ScaleControls::minimum, ""},
        {"beyond any page", nullptr, &CDlgClrProportionalLegend::ScaleControls::x, "1e300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = Open();
        FillPositions(*dlg);
        if (c.color)
            (dlg->Color().*c.color)->setText(QString::fromLatin1(c.text));
        else
            (dlg->Scale().*c.scale)->setText(QString::fromLatin1(c.text));
        // Cleared after the typing, so the count below covers the messages of OnOK alone: one
        // message for one bad field.
        zr::ZrUiScript::ClearRecords();
        // Both legends are ticked here, so the checks of both must come before any drawing. If the
        // colour legend were drawn first, a bad scale base such as "x" would leave the page with
        // one group more.
        const int groups = page.GetGroupCount();
        EXPECT_FALSE(dlg->OnOK());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(page.GetGroupCount(), groups) << "neither legend is drawn";
    }
    // A number as large as allowed draws.
    auto dlg = Open();
    FillPositions(*dlg);
    // The limit itself is accepted. The refused row above holds a literal 1001, so raising the
    // constant that far means changing that row too.
    dlg->Scale().number->setText(QString::number(zr::gradedlegend::kMaxScaleSymbols));
    EXPECT_TRUE(dlg->OnOK());
}

TEST_F(GradedLegendDialog, InputsRememberedOnDrawNotOnCancel)
{
    AddGradedLegendLayer(page, QStringLiteral("Graded"), true, true);
    {
        auto dlg = Open();
        FillPositions(*dlg);
        // Texts that differ from the column names "Mag" and "Grad", so that on reopening a
        // remembered title can be told from one taken from the layer.
        dlg->Color().title->setText(QStringLiteral("Total field"));
        dlg->Color().subtitle->setText(QStringLiteral("nT"));
        dlg->Color().scaleFactor->setText(QStringLiteral("1.5"));
        dlg->Scale().title->setText(QStringLiteral("Gradient"));
        dlg->Scale().number->setText(QStringLiteral("3"));
        // Valid for this Draw, and different from the layer's 12.5 and 2, so the checks at the end
        // can tell which pair a new dialog shows.
        dlg->Scale().base->setText(QStringLiteral("0"));
        dlg->Scale().scaleFactor->setText(QStringLiteral("5"));
        ASSERT_TRUE(dlg->OnOK());
    }
    {
        // Cancelled changes are forgotten.
        auto dlg = Open();
        dlg->Color().title->setText(QStringLiteral("Not kept"));
        // Closes without OnOK, so the title typed above must not reach the settings file that the
        // next dialog reads.
        dlg->reject();
    }
    auto dlg = Open();
    EXPECT_EQ(dlg->Color().title->text(), QStringLiteral("Total field"));
    EXPECT_EQ(dlg->Color().subtitle->text(), QStringLiteral("nT"));
    EXPECT_EQ(dlg->Color().x->text(), QStringLiteral("15"));
    EXPECT_EQ(dlg->Color().y->text(), QStringLiteral("25"));
    EXPECT_EQ(dlg->Color().scaleFactor->text(), QStringLiteral("1.5"));
    EXPECT_EQ(dlg->Scale().title->text(), QStringLiteral("Gradient"));
    EXPECT_EQ(dlg->Scale().x->text(), QStringLiteral("18"));
    EXPECT_EQ(dlg->Scale().number->text(), QStringLiteral("3"));
    EXPECT_EQ(dlg->Scale().minimum->text(), QStringLiteral("14.5"));
    EXPECT_EQ(dlg->Scale().increment->text(), QStringLiteral("2"));
    // Base value and factor are the layer's, whatever was typed.
    EXPECT_EQ(dlg->Scale().base->text(), QStringLiteral("12.5"));
    EXPECT_EQ(dlg->Scale().scaleFactor->text(), QStringLiteral("2"));

    // Reads the file directly, past the dialog. The fields alone could not show whether a typed
    // base had been stored and then ignored; the empty "PpBase" shows that it is not kept. The 2
    // under "PpDPolt" is the increment, as the scale factor was typed as 5.
    const zr::mapdlg::MapDialogSettings stored(ini, QString::fromLatin1(CDlgClrProportionalLegend::kSettingsSection),
                                               dir.path());
    EXPECT_EQ(stored.Text(QStringLiteral("ClrCoefficient")), QStringLiteral("1.5"));
    EXPECT_EQ(stored.Text(QStringLiteral("PpDPolt")), QStringLiteral("2"));
    EXPECT_TRUE(stored.Text(QStringLiteral("PpBase")).isEmpty());
}

// The three commands on a main frame with a map window.
class GradedLegendCommands : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        // The base class comes first because the steps below need its frame.
        FrameTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        zr::InstallProportionalLegendCommands(*frame);
        auto made = std::make_unique<zr::CMapDoc>();
        made->SetBasemap(std::make_unique<zr::model::ZrBasemap>());
        surveytest::SetUpPage(*made->GetBasemap());
        // The layer goes in while `made` still owns the document. Create takes that ownership, so
        // from then on the document is reached through the window.
        AddGradedLegendLayer(*made->GetBasemap(), QStringLiteral("Graded"), true, true);
        window = zr::CChildFrameMap::Create(*frame, std::move(made), zr::kMapFrameMap);
        ASSERT_NE(window, nullptr);
        doc = window->GetMapDoc();
        view = window->GetMapView();
        // Building the map may have marked the document as changed; clearing the flag here makes a
        // later IsModified speak for the commands alone.
        doc->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        // The pick session and the dialog runner are shared by the whole process, so a test that
        // stopped half-way would leave them set for the next one. The pick is cancelled while the
        // frame and its map window still exist.
        zr::MapPickSession::Instance().Cancel();
        zr::ZrOpenDialog::SetRunner({});
        FrameTest::TearDown();
        zr::model::CBaseGroup::WaitForClearing();
    }
    // Runs a command and returns the dialog it opened, or null when it opened none. The runner
    // shows the dialog without blocking, so the test can go on driving it. The caller does not own
    // the result: the dialog deletes itself after closing, so tests hold it in a QPointer.
    CDlgClrProportionalLegend* OpenByCommand(int id)
    {
        CDlgClrProportionalLegend* opened = nullptr;
        zr::ZrOpenDialog::SetRunner([&](QDialog& d) {
            opened = qobject_cast<CDlgClrProportionalLegend*>(&d);
            d.show();
        });
        EXPECT_TRUE(frame->OnCommand(id));
        // The runner refers to the local `opened`, so it has to be removed before this method
        // returns.
        zr::ZrOpenDialog::SetRunner({});
        // With the dialog as the connection's context, the connection ends when the dialog is
        // destroyed.
        if (opened)
            QObject::connect(opened, &QDialog::finished, opened, [this](int r) { lastResult = r; });
        return opened;
    }
    zr::model::MapDrawContext* Dc() const { return doc->GetBasemap()->GetDrawContext(); }

    // Becomes null when the window is destroyed. The document and view below are plain pointers
    // obtained from it and give no such sign, so they must not be used once the window has closed.
    QPointer<zr::CChildFrameMap> window;
    zr::CMapDoc* doc = nullptr;
    zr::CDlgMapView* view = nullptr;
    // Neither Rejected (0) nor Accepted (1), so -1 means that no dialog has finished yet.
    int lastResult = -1;
};

TEST_F(GradedLegendCommands, EachCommandOffersItsLegends)
{
    // The layer has both kinds of grading, so the ticks here depend on the command alone.
    const struct {
        int id;
        bool color, scale;
    } cases[] = {
        {zr::kCmdColorGradingSymbolLegend, true, false},
        {zr::kCmdScaleSymbolLegend, false, true},
        {zr::kCmdColorGradingScaleSymbolLegend, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        zr::ZrCommandState state;
        EXPECT_TRUE(frame->OnUpdateCommand(c.id, state) && state.enabled);
        QPointer<CDlgClrProportionalLegend> dlg = OpenByCommand(c.id);
        ASSERT_FALSE(dlg.isNull());
        EXPECT_EQ(dlg->ColorLegendBox()->isChecked(), c.color);
        EXPECT_EQ(dlg->ScaleLegendBox()->isChecked(), c.scale);
        dlg->reject();
        // No event loop runs here, so the deletion the dialog has asked for must be delivered by
        // hand. The null pointer then proves that a cancelled dialog does not linger.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dlg.isNull());
    }
    // Opening and cancelling all three dialogs must leave the document unmodified.
    EXPECT_FALSE(doc->IsModified());

    // With the window closed and its deletion carried out there is no map left. The command is
    // still handled, since OpenByCommand expects OnCommand to return true, but it gives a message
    // in place of a dialog.
    ASSERT_TRUE(window->CloseWithoutSaving());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(OpenByCommand(zr::kCmdColorGradingScaleSymbolLegend), nullptr);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(
        QStringLiteral("There is no map in the current project, please create or open a map!")));
}

// "Location" hides the dialog until the corner is clicked; Esc brings it
// back with its old corner; "Draw" then finishes on the map.
TEST_F(GradedLegendCommands, LocationPicksTheCornerAndDrawFinishesOnTheMap)
{
    QPointer<CDlgClrProportionalLegend> dlg = OpenByCommand(zr::kCmdColorGradingScaleSymbolLegend);
    ASSERT_FALSE(dlg.isNull());
    dlg->Scale().minimum->setText(QStringLiteral("14.5"));
    dlg->Scale().increment->setText(QStringLiteral("2"));
    dlg->Scale().x->setText(QStringLiteral("18"));
    dlg->Scale().y->setText(QStringLiteral("20"));

    // Makes the Location prompt the first message on record, which is the one checked below.
    zr::ZrUiScript::ClearRecords();
    QTest::mouseClick(dlg->Color().location, Qt::LeftButton);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), QStringLiteral("Locate the lower left corner of the legend"));
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_TRUE(zr::MapPickSession::Instance().Targets(view));
    const QPoint click(120, 90);
    // The expected corner is worked out before the click, through the map's own conversions: from
    // window pixels to map coordinates, then to the page.
    const zr::model::D2DPoint at = Dc()->MapToPage(Dc()->DeviceToMap(click));
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, click);
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_TRUE(dlg->isVisible());
    // The corner is written with 12 decimals, which rounds it by at most 5e-13. The fields are
    // therefore compared as text here, and the drawn point below within 1e-9.
    EXPECT_EQ(dlg->Color().x->text(), zr::Format("%0.12f", at.x));
    EXPECT_EQ(dlg->Color().y->text(), zr::Format("%0.12f", at.y));
    EXPECT_EQ(dlg->Scale().x->text(), QStringLiteral("18")) << "the other legend keeps its corner";

    // Esc during the scale legend's pick: the dialog back as it was.
    QTest::mouseClick(dlg->Scale().location, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    // The key goes to the map's viewport and not to the hidden dialog, because the pick is running
    // there.
    QTest::keyClick(view->Viewport(), Qt::Key_Escape);
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->Scale().x->text(), QStringLiteral("18"));
    EXPECT_EQ(dlg->Scale().y->text(), QStringLiteral("20"));

    // Finishes through the dialog's own accept, so the result arrives by its finished signal,
    // unlike the direct OnOK calls of the other fixture.
    dlg->accept();
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    // The dialog is deleted before the map is checked, so the legends are seen to stay on the page
    // without it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(doc->IsModified());
    zr::model::CBaseGroup* color = doc->GetBasemap()->FindGroup(QStringLiteral("Color Grading Legend_MagSurvey_Mag"));
    ASSERT_NE(color, nullptr);
    EXPECT_NEAR(color->GetPoint(0)->x, at.x, 1e-9);
    EXPECT_NEAR(color->GetPoint(0)->y, at.y, 1e-9);
    EXPECT_NE(doc->GetBasemap()->FindGroup(QStringLiteral("Scaled Symbol Legend_MagSurvey_Grad")), nullptr);
}

} // namespace graded_legend_dialog_tests
