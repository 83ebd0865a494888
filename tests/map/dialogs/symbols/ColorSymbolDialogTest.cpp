// The "Color Symbols" dialog and its legend dialog: the data checks and their
// messages, the template checks, the remembered settings, Draw with its
// legend, a cancelled build that keeps the earlier layer and builds no
// legend, the legend dialog's estimate, checks and picked position, and the
// two commands that run the dialog with the legend chained.
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/symbols/CDlgColorSymbol.h"
#include "map/dialogs/symbols/CDlgColorSymbolLegend.h"
#include "map/dialogs/symbols/ColorSymbolCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/app/frame/FrameTestSupport.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"
#include "tests/map/items/SurveyLayerTestSupport.h"

#include "libs/linedb/ZoralTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using zr::model::CBaseGroup;

namespace {

// The layers are found on the page by these exact names. Drawing again under the same name
// rebuilds the layer in place instead of adding another.
const QString kColorSymbolLayer = QStringLiteral("Color Symbol Map_Survey_Value");
const QString kColorSymbolLegendLayer = QStringLiteral("Color Symbol Map Legend_Survey_Value");

// Returns void because ASSERT_TRUE leaves the function with a plain return. The file is closed and
// flushed when `f` goes out of scope, so a dialog can read it straight after the call.
void WriteColorSymbolTemplate(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class ColorSymbolDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::ZrUiScript::SetScripted(true);
        zr::ZrUiScript::ClearRecords();
        surveytest::SetUpPage(page);
        // A heading that names the colour parts, then one colour per line: three lines make three
        // classes, in the order red, green, blue.
        WriteColorSymbolTemplate(dir.filePath(QStringLiteral("rgb.tbl")), "Red Green Blue\n255 0 0\n0 255 0\n0 0 255\n");
    }
    void TearDown() override
    {
        zr::ZrUiScript::SetScripted(false);
        // The page is a member of the fixture and still exists here, as members are destroyed only
        // after TearDown.
        CBaseGroup::WaitForClearing();
    }
    // Builds a dialog as opened by a user: database, page, settings file and template folder are
    // all given before Initialize, which fills the controls. Calling it again on the same fixture
    // reads what an earlier dialog stored.
    std::unique_ptr<CDlgColorSymbol> Dialog()
    {
        survey.db.SetIndex(0);
        auto dlg = std::make_unique<CDlgColorSymbol>();
        dlg->SetDatabase(&survey.db);
        dlg->SetPage(&page);
        dlg->SetSettingsFile(dir.filePath(QStringLiteral("map.ini")), dir.path());
        dlg->SetTemplateFolder(dir.path() + QLatin1Char('/'));
        dlg->Initialize();
        return dlg;
    }
    // A dialog set for coloured classes of the value column.
    std::unique_ptr<CDlgColorSymbol> GradientDialog()
    {
        auto dlg = Dialog();
        // The column's index serves as the list index, so the data list must keep the order of the
        // database columns.
        dlg->DataList()->setCurrentIndex(survey.value);
        // The last entry of the mask list is "None", so no column masks any points.
        dlg->MaskList()->setCurrentIndex(dlg->MaskList()->count() - 1);
        dlg->TemplateEdit()->setText(QStringLiteral("rgb.tbl"));
        dlg->FillModeList()->setCurrentIndex(1);
        dlg->SizeEdit()->setText(QStringLiteral("2"));
        // As a change of the data column does with the legend on.
        dlg->UpdateLegendRange();
        return dlg;
    }
    // Opens the file afresh on each call to see what was really written and not what a dialog
    // holds. A key that isn't there comes back as an empty string.
    QString Setting(const QString& key)
    {
        QSettings ini(dir.filePath(QStringLiteral("map.ini")), QSettings::IniFormat);
        return ini.value(key).toString();
    }

    // Declared before the survey, which is built from this folder's path. Members are destroyed in
    // reverse order, so the folder is removed only after the page and the database are gone.
    QTemporaryDir dir;
    surveytest::SurveyDb survey{dir.path()};
    zr::model::ZrBasemap page;
};

} // namespace

// Each row sets up one state and names the message it must produce. "too large" and "just fits"
// differ only in the base, 0 against 1, so they show that the size check takes the base into
// account and not just the factor.
TEST_F(ColorSymbolDialog, EachDataCheckHasItsMessage)
{
    survey.AddLine(QStringLiteral("10"), {1, 2}, {3, 4}, {5, 6});
    const struct {
        const char* what;
        int data;
        int sizeMode;
        const char* base;
        const char* factor;
        bool noXY;
        const char* message; // null: the check passes
    } cases[] = {
        {"no coordinates", 2, 0, "", "", true, "The X and Y columns of the database are not specified!"},
        {"no column", -1, 0, "", "", false, "Select a data channel!"},
        {"empty factor", 2, 1, "0", "", false, "The proportionality factor cannot be empty!"},
        {"zero factor", 2, 1, "0", "0", false, "The proportionality factor cannot be 0!"},
        {"too large", 2, 1, "0", "0.00005", false,
         "The symbol size is too large, please modify the parameter to reduce the symbol!"},
        {"just fits", 2, 1, "1", "0.00005", false, nullptr},
        {"fixed", 2, 0, "", "", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zr::ZrUiScript::ClearRecords();
        // The database is shared by all the cases, so the X column has to be set back after the
        // one that removes it.
        survey.db.SetXIndex(c.noXY ? -1 : survey.x);
        auto dlg = Dialog();
        // Index -1 clears the combo box, which stands for a user who has chosen no column.
        dlg->DataList()->setCurrentIndex(c.data);
        dlg->SizeModeList()->setCurrentIndex(c.sizeMode);
        dlg->BaseEdit()->setText(QString::fromLatin1(c.base));
        dlg->FactorEdit()->setText(QString::fromLatin1(c.factor));
        // CheckData must pass exactly when no message is expected, and a pass must also be silent.
        EXPECT_EQ(dlg->CheckData(), c.message == nullptr);
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        if (c.message)
            EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.message)});
        else
            EXPECT_TRUE(shown.isEmpty());
    }
}

TEST_F(ColorSymbolDialog, TemplatesThatCannotBeUsedKeepTheDialogOpen)
{
    survey.AddLine(QStringLiteral("10"), {1, 2}, {3, 4}, {5, 6});
    // The file exists and can be read, but its heading doesn't name red, green and blue, so it
    // gets past the first check and fails on the format.
    WriteColorSymbolTemplate(dir.filePath(QStringLiteral("odd.tbl")), "hue sat val\n1 2 3\n");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"missing.tbl", "missing.tbl The file does not exist!"},
        {"odd.tbl", "The color format is not currently supported. If you need support, please contact the developer!"},
    };
    for (const auto& c : cases) {
        zr::ZrUiScript::ClearRecords();
        auto dlg = GradientDialog();
        // Replaces the usable template set by GradientDialog, which leaves the name as the one
        // thing wrong.
        dlg->TemplateEdit()->setText(QString::fromLatin1(c.name));
        EXPECT_FALSE(dlg->OnDraw()) << c.name;
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(QString::fromLatin1(c.message))) << c.name;
        // The refusal comes before anything is placed, so neither a symbol layer nor a legend is
        // on the page.
        EXPECT_EQ(page.GetGroupCount(), 0);
    }
    // A column whose values are all equal has no classes: said, then drawn black.
    survey.AddLine(QStringLiteral("20"), {1}, {1}, {5});
    zr::ZrUiScript::ClearRecords();
    // Turns the first line's values 5 and 6 into 5 and 5. With the second line's single 5 the
    // whole column is then one value, and its range has no width to divide.
    const double same[] = {5, 5};
    survey.db.GetLine(0)->GetChannel(survey.value)->SetChannelData(same, 2);
    auto dlg = GradientDialog();
    ASSERT_TRUE(dlg->OnDraw());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(QStringLiteral("There is no valid data!")));
    CBaseGroup* g = page.FindGroup(kColorSymbolLayer);
    ASSERT_NE(g, nullptr);
    // Two points from the first line and one from the second: the missing classes cost no points.
    ASSERT_EQ(g->GetPointCount(), 3);
    EXPECT_EQ(g->GetPoint(0)->fillColor, 0);
}

TEST_F(ColorSymbolDialog, DrawPlacesClassedSymbolsAndTheirLegend)
{
    // Lowest, middle and highest value fall into the first, second and third of the three classes,
    // so each template colour is used once.
    survey.AddLine(QStringLiteral("10"), {1, 2, 3}, {1, 2, 3}, {0, 50, 100});
    auto dlg = GradientDialog();
    // Opening took the legend's range from the data.
    EXPECT_DOUBLE_EQ(dlg->Legend().start, 0);
    EXPECT_DOUBLE_EQ(dlg->Legend().largest, 100);
    // The range divided by the number of legend symbols: (100 - 0) / 6, about 16.67.
    EXPECT_NEAR(dlg->Legend().increment, 100.0 / 6, 1e-12);
    zr::colorsym::ColorLegendParam legend = dlg->Legend();
    legend.x = 3;
    legend.y = 4;
    legend.count = 3;
    // With a start of 0 and three symbols this labels the legend 0, 50 and 100, which is why the
    // second text is expected to read "50".
    legend.increment = 50;
    dlg->SetLegend(legend);
    ASSERT_TRUE(dlg->LegendCheck()->isChecked());
    ASSERT_TRUE(dlg->OnDraw());
    EXPECT_EQ(dlg->ColorList().size(), 3u);
    // One more boundary than colours, since each class lies between two of them.
    ASSERT_EQ(dlg->Boundaries().size(), 4u);

    CBaseGroup* g = page.FindGroup(kColorSymbolLayer);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(dlg->PlacedLayer(), g);
    ASSERT_EQ(g->GetPointCount(), 3);
    // The colours keep red in the lowest byte, so the template's "255 0 0" becomes 0x0000FF and "0
    // 0 255" becomes 0xFF0000.
    const std::int32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    EXPECT_EQ(g->GetPoint(0)->fillColor, red);
    EXPECT_EQ(g->GetPoint(1)->fillColor, green);
    EXPECT_EQ(g->GetPoint(2)->fillColor, blue);

    CBaseGroup* l = page.FindGroup(kColorSymbolLegendLayer);
    ASSERT_NE(l, nullptr);
    // The legend's position is given on the page and not on the map, so its layer must use page
    // units; the 3 entered as x then turns up unchanged in the first point.
    EXPECT_EQ(l->GetCoordKind(), zr::model::kCoordPageUnits);
    ASSERT_EQ(l->GetPointCount(), 3);
    EXPECT_EQ(l->GetPoint(0)->fillColor, red);
    EXPECT_EQ(l->GetPoint(2)->fillColor, blue);
    EXPECT_DOUBLE_EQ(l->GetPoint(0)->x, 3);
    EXPECT_EQ(l->GetAnnote(1)->GetText(), QStringLiteral("50"));

    // A second Draw rebuilds both in place, each with one undo record.
    const int records = page.GetHistory()->GetCount();
    auto again = GradientDialog();
    again->SetLegend(legend);
    ASSERT_TRUE(again->OnDraw());
    EXPECT_EQ(page.GetGroupCount(), 2);
    // Two records for one Draw, one for the symbols and one for the legend, so each layer can be
    // undone by itself.
    EXPECT_EQ(page.GetHistory()->GetCount(), records + 2);
}

TEST_F(ColorSymbolDialog, ACancelledSymbolBuildKeepsTheEarlierLayerAndBuildsNoLegend)
{
    const int e = survey.AddLine(QStringLiteral("10"), {1, 2}, {3, 4}, {5, 6});
    auto first = GradientDialog();
    // Leaves the legend out of the first drawing. Otherwise finding none at the end would say
    // nothing about the cancelled build.
    first->LegendCheck()->setChecked(false);
    ASSERT_TRUE(first->OnDraw());
    ASSERT_EQ(page.FindGroup(kColorSymbolLayer)->GetPointCount(), 2);
    const int records = page.GetHistory()->GetCount();

    // Makes the line long enough for the build to be interrupted partway. The values repeat from 0
    // to 299, so there is a range to divide into classes.
    std::vector<double> many(20000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = double(i % 300);
    // All three columns get the same length, so each value keeps its pair of coordinates.
    for (int c : {survey.x, survey.y, survey.value})
        survey.db.GetLine(e)->GetChannel(c)->SetChannelData(many.data(), int(many.size()));
    auto dlg = GradientDialog();
    dlg->LegendCheck()->setChecked(true);
    {
        // The sink lives only in this block, so the cancelling is over before the page is
        // examined.
        surveytest::CancellingSink cancel(4);
        EXPECT_FALSE(dlg->OnDraw());
    }
    // Two points are the earlier layer's; a build that had replaced it halfway would show another
    // number.
    EXPECT_EQ(page.FindGroup(kColorSymbolLayer)->GetPointCount(), 2);
    EXPECT_EQ(page.FindGroup(kColorSymbolLegendLayer), nullptr);
    EXPECT_EQ(page.GetGroupCount(), 1);
    // An abandoned build must not leave an undo step behind either.
    EXPECT_EQ(page.GetHistory()->GetCount(), records);
}

TEST_F(ColorSymbolDialog, SettingsAreRememberedInBothSections)
{
    survey.AddLine(QStringLiteral("10"), {1, 2}, {3, 4}, {5, 6});
    {
        // Without stored settings the first column is data and mask, and the
        // default template is named.
        auto fresh = Dialog();
        // The temporary folder holds no settings file yet, so these are the dialog's own defaults.
        EXPECT_EQ(fresh->DataList()->currentIndex(), 0);
        EXPECT_EQ(fresh->MaskList()->currentIndex(), 0);
        EXPECT_EQ(fresh->MaskList()->itemText(fresh->MaskList()->count() - 1), QStringLiteral("None"));
        EXPECT_EQ(fresh->TemplateEdit()->text(), ZoralTools::GetDefaultTblColorName());
        // The size mode decides which fields can be used: a fixed size enables the size field, a
        // proportional one the base and factor. The second half of the test checks the reverse.
        EXPECT_TRUE(fresh->SizeEdit()->isEnabled());
        EXPECT_FALSE(fresh->BaseEdit()->isEnabled());
        EXPECT_TRUE(fresh->LegendButton()->isEnabled());
    }
    auto dlg = GradientDialog();
    dlg->SymbolList()->setCurrentIndex(9);
    dlg->SizeModeList()->setCurrentIndex(1);
    dlg->BaseEdit()->setText(QStringLiteral("1.5"));
    dlg->FactorEdit()->setText(QStringLiteral("2"));
    dlg->EdgeWeightList()->setCurrentIndex(5);
    dlg->TransformList()->setCurrentIndex(1);
    dlg->SetEdgeColor(0x00FF00);
    zr::colorsym::ColorLegendParam legend = dlg->Legend();
    legend.title = QStringLiteral("Total field");
    legend.x = 2.5;
    legend.count = 4;
    legend.decimals = 2;
    legend.rounding = 3;
    dlg->SetLegend(legend);
    // Draw is what stores the settings, so the dialogs opened after it can read them back.
    ASSERT_TRUE(dlg->OnDraw());
    // The key is compared letter for letter, odd spelling included. Renaming it would lose the
    // factor in settings files already written.
    EXPECT_EQ(Setting(QStringLiteral("ZONECOLORED/Coefficierant")), QStringLiteral("2"));
    // Colours are written in decimal: 0x00FF00 is 65280.
    EXPECT_EQ(Setting(QStringLiteral("ZONECOLORED/EdgeColor")), QStringLiteral("65280"));
    EXPECT_EQ(Setting(QStringLiteral("ZONECOLORED/SymbolSize")), QString()); // proportional: not written
    EXPECT_EQ(Setting(QStringLiteral("ZONECOLORED_LEGEND/SymbolNum")), QStringLiteral("4"));

    auto back = Dialog();
    EXPECT_EQ(back->DataList()->currentIndex(), survey.value);
    EXPECT_EQ(back->MaskList()->currentIndex(), back->MaskList()->count() - 1);
    EXPECT_EQ(back->SymbolList()->currentIndex(), 9);
    EXPECT_EQ(back->SizeModeList()->currentIndex(), 1);
    EXPECT_TRUE(back->BaseEdit()->isEnabled());
    EXPECT_FALSE(back->SizeEdit()->isEnabled());
    EXPECT_EQ(back->BaseEdit()->text(), QStringLiteral("1.5"));
    EXPECT_EQ(back->EdgeWeightList()->currentIndex(), 5);
    EXPECT_EQ(back->TransformList()->currentIndex(), 1);
    EXPECT_EQ(back->FillModeList()->currentIndex(), 1);
    EXPECT_EQ(back->EdgeColor(), 0x00FF00u);
    EXPECT_EQ(back->TemplateEdit()->text(), QStringLiteral("rgb.tbl"));
    EXPECT_EQ(back->Legend().title, QStringLiteral("Total field"));
    EXPECT_DOUBLE_EQ(back->Legend().x, 2.5);
    EXPECT_EQ(back->Legend().count, 4);
    EXPECT_EQ(back->Legend().decimals, 2);
    EXPECT_EQ(back->Legend().rounding, 3);
    // The start and increment come from the data again.
    EXPECT_DOUBLE_EQ(back->Legend().start, 5);
    // Not stored but worked out again from the values 5 and 6 and the remembered count of 4: (6 -
    // 5) / 4 = 0.25.
    EXPECT_DOUBLE_EQ(back->Legend().increment, (6.0 - 5.0) / 4);

    // Colours in C notation; a template name without ".tbl" gives the default.
    {
        // The changes reach the file at the latest when this object is destroyed, so the block has
        // to end before the next dialog opens.
        QSettings ini(dir.filePath(QStringLiteral("map.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("ZONECOLORED/FillColor"), QStringLiteral("0x00FF00"));
        // In C notation a leading zero means octal, so "010" is read as 8 and not as 10.
        ini.setValue(QStringLiteral("ZONECOLORED/EdgeColor"), QStringLiteral("010"));
        ini.setValue(QStringLiteral("ZONECOLORED/tblName"), QStringLiteral("rainbow"));
        ini.setValue(QStringLiteral("ZONECOLORED_LEGEND/bIsLegend"), QStringLiteral("0"));
    }
    auto read = Dialog();
    EXPECT_EQ(read->FillColor(), 0x00FF00u);
    EXPECT_EQ(read->EdgeColor(), 8u);
    EXPECT_EQ(read->TemplateEdit()->text(), ZoralTools::GetDefaultTblColorName());
    EXPECT_FALSE(read->LegendCheck()->isChecked());
    // The legend's button follows its check box, also when the state comes from the file.
    EXPECT_FALSE(read->LegendButton()->isEnabled());
}

TEST_F(ColorSymbolDialog, EstimatesComeFromTheColumn)
{
    // Marks a value as absent. It must not count in the estimates: the first line's mean is (2 +
    // 4) / 2 = 3.
    const double N = surveytest::N;
    survey.AddLine(QStringLiteral("10"), {1, 2, 3}, {1, 2, 3}, {2, 4, N});
    survey.AddLine(QStringLiteral("20"), {1, 2}, {1, 2}, {6, 8});
    auto dlg = Dialog();
    dlg->DataList()->setCurrentIndex(survey.value);
    dlg->MaskList()->setCurrentIndex(dlg->MaskList()->count() - 1);
    // The estimates belong to the proportional size mode, so it is chosen before the button is
    // expected to be enabled.
    dlg->SizeModeList()->setCurrentIndex(1);
    ASSERT_TRUE(dlg->BaseEstimateButton()->isEnabled());
    dlg->EstimateBase();
    // The base is the smallest value of the column, written with six decimals.
    EXPECT_EQ(dlg->BaseEdit()->text(), QStringLiteral("2.000000"));
    // Line means 3 and 7, mean of means 5: deviations 3, 1, 1, 3.
    dlg->EstimateFactor();
    // The squares 9 + 1 + 1 + 9 give 20, over four values 5, and the root of 5 divided by 3 is
    // about 0.745. The result is read back from text, hence the tolerance.
    EXPECT_NEAR(dlg->FactorEdit()->text().toDouble(), std::sqrt(5.0) / 3, 1e-6);
}

TEST_F(ColorSymbolDialog, LegendDialogEstimatesChecksAndTakesThePickedCorner)
{
    CDlgColorSymbolLegend dlg;
    zr::colorsym::ColorLegendParam v;
    v.start = 10;
    v.largest = 50;
    v.increment = 7;
    // With no symbols there is nothing to divide the range by, so the estimate must leave the
    // increment of 7 alone.
    v.count = 0;
    v.rounding = 2;
    dlg.SetValues(v);
    EXPECT_EQ(dlg.RoundingList()->count(), 6);
    EXPECT_EQ(dlg.RoundingList()->currentIndex(), 2);
    dlg.OnEstimate();
    EXPECT_EQ(dlg.IncrementEdit()->text(), QStringLiteral("7")); // no symbols: unchanged
    dlg.CountEdit()->setText(QStringLiteral("4"));
    dlg.OnEstimate();
    // The range shared among the symbols: (50 - 10) / 4 = 10.
    EXPECT_EQ(dlg.IncrementEdit()->text(), QStringLiteral("10"));

    // The picked map point becomes the page position.
    const zr::model::D2DPoint mapPoint(50, 120);
    dlg.OnLocationPicked({mapPoint}, *page.GetDrawContext());
    const zr::model::D2DPoint onPage = page.GetDrawContext()->MapToPage(mapPoint);
    // Twelve decimals are written to the field, enough for the values read back at the end to
    // agree within 1e-9.
    EXPECT_EQ(dlg.XEdit()->text(), QString::number(onPage.x, 'f', 12));
    EXPECT_EQ(dlg.YEdit()->text(), QString::number(onPage.y, 'f', 12));

    // Each row spoils one field. The valid one comes first and its title stays in place, which is
    // why "T" is expected after the loop.
    const struct {
        const char* what;
        QLineEdit* edit;
        const char* text;
        bool accepted;
    } cases[] = {
        {"valid", dlg.TitleEdit(), "T", true},
        {"zero increment", dlg.IncrementEdit(), "0", false},
        {"negative spacing", dlg.SpacingEdit(), "-1", false},
        {"fractional count", dlg.CountEdit(), "2.5", false},
        {"too many symbols", dlg.CountEdit(), "100000", false},
        {"negative decimals", dlg.DecimalsEdit(), "-1", false},
        {"no font size", dlg.FontSizeEdit(), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The good text is put back after each refusal, so the next case fails on its own field
        // and not on the one before.
        const QString kept = c.edit->text();
        c.edit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(dlg.OnOK(), c.accepted);
        if (c.accepted)
            continue;
        c.edit->setText(kept);
    }
    // Accepting once more shows that the refusals left nothing behind: the values are those from
    // before the loop plus the title.
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.Values().title, QStringLiteral("T"));
    EXPECT_EQ(dlg.Values().count, 4);
    EXPECT_DOUBLE_EQ(dlg.Values().increment, 10);
    EXPECT_NEAR(dlg.Values().x, onPage.x, 1e-9);
    EXPECT_NEAR(dlg.Values().y, onPage.y, 1e-9);
}

namespace {

class ColorSymbolCommand : public mapdlgtest::MapCommandTest {
protected:
    void SetUp() override
    {
        // Has to come first, as the commands are installed on the frame it sets up.
        MapCommandTest::SetUp();
        zr::InstallColorSymbolCommands(*frame);
        survey.AddLine(QStringLiteral("100"), {10, 20, 30}, {10, 12, 14}, {1, 2, 3});
        // A fatal failure inside a helper only leaves that helper. The wrapper makes it end SetUp
        // too, and googletest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(OpenSurveyWindows());
    }
};

} // namespace

// Both command numbers must lead to the same dialog, so the whole exchange with the legend dialog
// is run for each.
TEST_F(ColorSymbolCommand, BothCommandsRunTheDialogWithTheLegendChained)
{
    for (const int id : {zr::kCmdColorSymbols, zr::kCmdDrawSymbols}) {
        SCOPED_TRACE(id);
        zr::ZrCommandState state;
        EXPECT_TRUE(frame->OnUpdateCommand(id, state) && state.enabled);
        // A QPointer turns null when its dialog is deleted, so an entry can't be left dangling if
        // one goes away during the exchange.
        std::vector<QPointer<QDialog>> opened;
        // Collects each dialog instead of showing it. The lambda refers to `opened`, so the runner
        // has to be taken out again before that vector goes out of scope at the end of the pass.
        zr::ZrOpenDialog::SetRunner([&](QDialog& d) { opened.emplace_back(&d); });
        ASSERT_TRUE(frame->OnCommand(id));
        ASSERT_EQ(opened.size(), 1u);
        auto* symbols = qobject_cast<CDlgColorSymbol*>(opened[0].data());
        ASSERT_NE(symbols, nullptr);
        // The runner doesn't show the dialog, so the test does; otherwise the checks for hiding
        // and showing again would mean nothing.
        symbols->show();

        // "Legend" hides the dialog and opens the legend dialog; its OK
        // hands the values back and shows the dialog again.
        symbols->LegendButton()->click();
        ASSERT_EQ(opened.size(), 2u);
        // The cast gives null for a dialog of another class, so the check below also proves that
        // the right one was opened.
        auto* legend = qobject_cast<CDlgColorSymbolLegend*>(opened[1].data());
        ASSERT_NE(legend, nullptr);
        EXPECT_FALSE(symbols->isVisible());
        legend->TitleEdit()->setText(QStringLiteral("From the legend"));
        legend->accept();
        EXPECT_TRUE(symbols->isVisible());
        EXPECT_EQ(symbols->Legend().title, QStringLiteral("From the legend"));

        // A legend dialog cancelled changes nothing.
        symbols->LegendButton()->click();
        ASSERT_EQ(opened.size(), 3u);
        auto* second = qobject_cast<CDlgColorSymbolLegend*>(opened[2].data());
        ASSERT_NE(second, nullptr);
        // Typed but never accepted, so the title from the first legend dialog must survive in the
        // symbol dialog.
        second->TitleEdit()->setText(QStringLiteral("Dropped"));
        second->reject();
        EXPECT_EQ(symbols->Legend().title, QStringLiteral("From the legend"));
        symbols->reject();
        zr::ZrOpenDialog::SetRunner({});
        // Deletions put off with deleteLater wait for an event loop, and none runs here. Sending
        // them now clears such dialogs away before the next command opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
