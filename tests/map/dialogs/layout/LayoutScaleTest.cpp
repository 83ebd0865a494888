// "Redraw Scale Bar": the opening values (a bar's own, else the remembered
// inputs, else the defaults), the numbers as typed back, the unit list, the
// five previews drawn by the bar, the position picked on an offscreen map
// view, the checks on OK, and the command on a main frame, also on a
// geographic map.
#include <gtest/gtest.h> // first: the frame test support uses it

#include "libs/geodesy/CUnitList.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgReDrawScale.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/items/CMapScaleBar.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"
#include "tests/map/dialogs/layout/LayoutArrowTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSize>


#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace layout_scale_tests {

using zr::document::ScaleBarSettings;

// A pixel counts as ink when it differs from opaque white, because qRgb sets alpha to 255. The
// comparison adds 0 or 1 per pixel, so a blank white image gives 0. A transparent pixel would also
// count.
int InkedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// The longest run of non-white pixels along one row: a bar's segments give
// runs of centimetres, its labels only short ones.
int LongestInkRun(const QImage& image)
{
    // The run starts at zero on each row, so ink at the end of one row never joins ink at the
    // start of the next.
    int longest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            // White resets the run and ink extends it: ink, ink, white, ink, ink, ink counts 1, 2,
            // 0, 1, 2, 3, so the row's longest run is 3.
            run = image.pixel(x, y) != qRgb(255, 255, 255) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// Writes the remembered inputs as the dialog would find them from an earlier run. Unit and style
// are list indexes written as text, not names. A failed assertion leaves just this helper, so
// callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
void StoreScaleSettings(const QString& ini, const char* unit, const char* x, const char* y, const char* style,
                        const char* decimals)
{
    zr::ZrIniFile file(ini);
    const QString section = QStringLiteral("ReDrawScale");
    file.SetString(section, QStringLiteral("Unit"), QString::fromUtf8(unit));
    file.SetString(section, QStringLiteral("XLocation"), QString::fromUtf8(x));
    file.SetString(section, QStringLiteral("YLocation"), QString::fromUtf8(y));
    file.SetString(section, QStringLiteral("ScaleType"), QString::fromUtf8(style));
    file.SetString(section, QStringLiteral("Decimal"), QString::fromUtf8(decimals));
    // The dialog is given just the path of the file, so the section has to be on disk before a
    // dialog is made.
    ASSERT_TRUE(file.Save());
}

class LayoutScaleDialog : public layouttest::LayoutPickFixture {
protected:
    // Builds a dialog without a main frame. Values, view and settings path are handed over before
    // Initialize, after which the tests find the controls filled. The message records are cleared
    // last, so whatever a test reads there comes from its own steps.
    std::unique_ptr<CDlgReDrawScale> Dialog(const ScaleBarSettings& values = CDlgReDrawScale::Unset())
    {
        auto dlg = std::make_unique<CDlgReDrawScale>();
        dlg->SetValues(values);
        dlg->SetView(view);
        dlg->SetSettingsFile(ini, dir.path());
        dlg->Initialize();
        zr::ZrUiScript::ClearRecords();
        return dlg;
    }
};

// Checks the order of precedence for the opening values: those handed in, then the stored ones,
// then the defaults. Each case states the text that every control must show.
TEST_F(LayoutScaleDialog, StoredSettingsFillOnlyTheValuesLeftUnset)
{
    ScaleBarSettings bar;
    bar.unitText = QStringLiteral("ft");
    bar.x = 12.5;
    bar.y = 3.0;
    bar.barStyle = 2;
    bar.decimals = 0;
    bar.labelUnit = 2;
    // Copied once all fields of the bar are set, so the two cases differ in nothing but the unit
    // text.
    ScaleBarSettings unknownUnit = bar;
    unknownUnit.unitText = QStringLiteral("(metre)");

    // Bar styles count from 0 while their names count from 1, so barStyle 2 is expected as
    // "Style3". The label form stays 0 when no values are given, even with stored settings, since
    // it has no key in the file.
    const struct {
        const char* name;
        bool stored;
        ScaleBarSettings values;
        const char* unit;
        const char* x;
        const char* y;
        const char* style;
        const char* decimals;
        int label;
    } cases[] = {
        {"nothing given, nothing stored", false, CDlgReDrawScale::Unset(), "m", "", "", "Style1", "1", 0},
        {"nothing given", true, CDlgReDrawScale::Unset(), "km", "7.5", "8", "Style5", "3", 0},
        {"a bar's values", true, bar, "ft", "12.5", "3", "Style3", "0", 2},
        {"an unknown unit selects the first", true, unknownUnit, "m", "12.5", "3", "Style3", "0", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file keeps one case's settings out of the next and gives the first case no
        // file at all. The stored unit "1" then reads back as "km", the second entry, and style
        // "4" as "Style5".
        QFile::remove(ini);
        if (c.stored)
            ASSERT_NO_FATAL_FAILURE(StoreScaleSettings(ini, "1", "7.5", "8", "4", "3"));
        auto dlg = Dialog(c.values);
        EXPECT_EQ(dlg->UnitList()->currentText(), QString::fromUtf8(c.unit));
        EXPECT_EQ(dlg->XEdit()->text(), QString::fromUtf8(c.x));
        EXPECT_EQ(dlg->YEdit()->text(), QString::fromUtf8(c.y));
        EXPECT_EQ(dlg->StyleList()->currentText(), QString::fromUtf8(c.style));
        EXPECT_EQ(dlg->DecimalsEdit()->text(), QString::fromUtf8(c.decimals));
        EXPECT_EQ(dlg->LabelList()->currentIndex(), c.label);
    }

    // Stored texts that are empty or out of range change nothing.
    ASSERT_NO_FATAL_FAILURE(StoreScaleSettings(ini, "99", "", "", "5", ""));
    auto dlg = Dialog();
    // Unit 99 lies past the end of the list, and style 5 is one past the last index, 4. Both lists
    // stay on their first entry, while the empty decimals leave the default 1.
    EXPECT_EQ(dlg->UnitList()->currentIndex(), 0);
    EXPECT_TRUE(dlg->XEdit()->text().isEmpty());
    EXPECT_EQ(dlg->StyleList()->currentIndex(), 0);
    EXPECT_EQ(dlg->DecimalsEdit()->text(), QStringLiteral("1"));
}

// The settings file keeps the unit as an index, so the order of the list is part of what is
// stored. Reordering the units would change the meaning of files already written.
TEST_F(LayoutScaleDialog, UnitsAreTheUnitListsInItsOrderAndNumbersReadAsTyped)
{
    auto dlg = Dialog();
    const CUnitList units;
    ASSERT_EQ(dlg->UnitList()->count(), int(units.lengthUnits().size() + units.angleUnits().size()));
    EXPECT_EQ(dlg->UnitList()->itemText(0), units.lengthUnits().front().name);
    // Length units come first and angle units follow, so the degree's index equals the number of
    // length units.
    EXPECT_EQ(dlg->UnitList()->findText(CUnitList::degreeName()), int(units.lengthUnits().size()));

    // Numbers appear in their shortest form: 3.0 is shown as "3" with no trailing zeros, and -0.25
    // keeps its sign and leading zero.
    for (const auto& [x, text] : {std::pair{12.5, "12.5"}, std::pair{3.0, "3"}, std::pair{-0.25, "-0.25"}}) {
        ScaleBarSettings v = CDlgReDrawScale::Unset();
        v.x = x;
        v.y = x;
        auto shown = Dialog(v);
        EXPECT_EQ(shown->XEdit()->text(), QString::fromUtf8(text));
        EXPECT_EQ(shown->YEdit()->text(), QString::fromUtf8(text));
    }
}

// Fills every control with something other than its default, so a value that OK failed to read
// from its control would show up as a mismatch.
TEST_F(LayoutScaleDialog, OkReturnsTheValuesAndRemembersAllButTheLabelForm)
{
    auto dlg = Dialog();
    dlg->UnitList()->setCurrentIndex(dlg->UnitList()->findText(QStringLiteral("km")));
    dlg->XEdit()->setText(QStringLiteral("9.5"));
    dlg->YEdit()->setText(QStringLiteral("14"));
    dlg->StyleList()->setCurrentIndex(3);
    dlg->DecimalsEdit()->setText(QStringLiteral("2"));
    dlg->LabelList()->setCurrentIndex(1);

    // Refused first: the dialog stays, nothing is stored.
    for (const auto& [edit, text] : {std::pair{dlg->XEdit(), "east"}, std::pair{dlg->DecimalsEdit(), "1.5"},
                                     std::pair{dlg->YEdit(), ""}}) {
        // The good text is put back after each refusal, so every pass has exactly one bad field.
        // "1.5" is a valid number but not a whole one, which the decimals field needs, and an
        // empty position is refused too.
        const QString keep = edit->text();
        edit->setText(QString::fromUtf8(text));
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(dlg->OnOK()) << text;
        EXPECT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
        edit->setText(keep);
    }
    // The file is read afresh from disk here, before the accepted OK, to show that three refusals
    // left no section behind.
    EXPECT_FALSE(zr::ZrIniFile(ini).HasSection(QStringLiteral("ReDrawScale")));

    ASSERT_TRUE(dlg->OnOK());
    const ScaleBarSettings& v = dlg->Values();
    EXPECT_EQ(v.unitText, QStringLiteral("km"));
    EXPECT_DOUBLE_EQ(v.x, 9.5);
    EXPECT_DOUBLE_EQ(v.y, 14.0);
    EXPECT_EQ(v.barStyle, 3);
    EXPECT_EQ(v.decimals, 2);
    EXPECT_EQ(v.labelUnit, 1);
    const zr::ZrIniFile file(ini);
    const QString section = QStringLiteral("ReDrawScale");
    // The returned values carry the unit as text, "km", but the file holds its index in the list.
    EXPECT_EQ(file.GetString(section, QStringLiteral("Unit")), QString::number(dlg->UnitList()->currentIndex()));
    EXPECT_EQ(file.GetString(section, QStringLiteral("XLocation")), QStringLiteral("9.5"));
    EXPECT_EQ(file.GetString(section, QStringLiteral("YLocation")), QStringLiteral("14"));
    EXPECT_EQ(file.GetString(section, QStringLiteral("ScaleType")), QStringLiteral("3"));
    EXPECT_EQ(file.GetString(section, QStringLiteral("Decimal")), QStringLiteral("2"));
    EXPECT_EQ(file.Keys(section).size(), 5) << "the label form is not stored";
}

// Draws each style straight from the bar's class and then through the dialog, so a preview cannot
// drift away from what the bar puts on the page.
TEST_F(LayoutScaleDialog, EachStyleIsPreviewedByTheBarItself)
{
    const QSize size(240, 70);
    // Styles run from 0 to 4. The indexes just outside, -1 and 5, must give an image with no ink.
    EXPECT_EQ(InkedPixels(zr::items::CMapScaleBar::StylePreview(-1, size)), 0);
    EXPECT_EQ(InkedPixels(zr::items::CMapScaleBar::StylePreview(5, size)), 0);
    std::vector<QImage> images;
    for (int style = 0; style < 5; ++style) {
        SCOPED_TRACE(style);
        images.push_back(zr::items::CMapScaleBar::StylePreview(style, size));
        EXPECT_EQ(images.back().size(), size);
        // With a width of 240 pixels the bound below is 240 * 3 / 10 = 72 pixels in one unbroken
        // run, more than the short strokes of a label would give.
        EXPECT_GT(InkedPixels(images.back()), 200);
        // The bar itself, at least 2 of the 5.2 cm across, not only its labels.
        EXPECT_GT(LongestInkRun(images.back()), size.width() * 3 / 10);
        // Comparing with the earlier styles alone still covers each pair once: 0 + 1 + 2 + 3 + 4 =
        // 10 comparisons.
        for (int other = 0; other < style; ++other)
            EXPECT_NE(images[size_t(other)], images.back()) << "like style " << other;
    }

    auto dlg = Dialog();
    dlg->StyleList()->setCurrentIndex(dlg->StyleList()->findText(QStringLiteral("Style5")));
    ASSERT_EQ(dlg->StyleList()->currentIndex(), 4);
    // Images of different sizes are never equal, so the expected one is drawn at the size of the
    // preview widget and not at the 240 by 70 used above.
    EXPECT_EQ(dlg->PreviewImage(), zr::items::CMapScaleBar::StylePreview(4, dlg->Preview()->size()));
    EXPECT_GT(InkedPixels(dlg->PreviewImage()), 200);
}

TEST_F(LayoutScaleDialog, APickGivesPageCoordinatesAndEscKeepsThem)
{
    // The click is turned into a position through the view's own transform, so the view has to be
    // shown before the dialog starts a pick.
    ASSERT_NO_FATAL_FAILURE(ShowView());
    auto dlg = Dialog();
    dlg->show();
    const QPoint at(210, 160);
    // Starting a pick hides the dialog and returns at once. The click that follows finishes the
    // pick and brings the dialog back with both fields filled.
    ASSERT_TRUE(dlg->OnLocation());
    EXPECT_FALSE(dlg->isVisible());
    Click(at);
    EXPECT_TRUE(dlg->isVisible());
    const zr::model::D2DPoint page = PageAt(at);
    ASSERT_GT(page.x, 1.0) << "on the page, far from the map's metres";
    ASSERT_LT(page.x, 11.0);
    // The coordinates have passed through text on their way into the fields, so they are compared
    // within 1e-6 and not for exact equality.
    EXPECT_NEAR(dlg->XEdit()->text().toDouble(), page.x, 1e-6);
    EXPECT_NEAR(dlg->YEdit()->text().toDouble(), page.y, 1e-6);

    // Kept as text, so the check after Esc also catches a field that was rewritten with the same
    // number in another format.
    const QString x = dlg->XEdit()->text();
    const QString y = dlg->YEdit()->text();
    ASSERT_TRUE(dlg->OnLocation());
    Esc();
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->XEdit()->text(), x);
    EXPECT_EQ(dlg->YEdit()->text(), y);
}

// ---------------------------------------------------------------------------
// The command on a main frame.

class LayoutScaleCommand : public mapdlgtest::MapCommandTest {
protected:
    // The base set-up comes first because it provides the frame on which the commands are
    // installed. The modified flag is cleared last, after the map window is open, so that a later
    // IsModified reflects the command under test.
    void SetUp() override
    {
        MapCommandTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        zr::layout::InstallArrowAndScaleCommands(*frame);
        ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
        doc->SetModifiedFlag(false);
    }
    zr::model::ZrBasemap& Page() const { return *doc->GetBasemap(); }
    // Gives null when no dialog opened or when it is of another type, so each caller checks the
    // result before using it.
    CDlgReDrawScale* Open() { return dynamic_cast<CDlgReDrawScale*>(OpenByCommand(zr::document::kCmdRedrawScaleBar)); }
    // Closes the dialog, then delivers pending deferred deletions, which no event loop would do
    // here. The caller's pointer must not be used afterwards.
    void Finish(CDlgReDrawScale* dlg, bool ok)
    {
        if (ok)
            dlg->accept();
        else
            dlg->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(LayoutScaleCommand, ANewBarTakesTheDialogsValuesAndAnExistingOneOpensWithItsOwn)
{
    ASSERT_TRUE(Enabled(zr::document::kCmdRedrawScaleBar));
    ASSERT_EQ(zr::document::FindScaleBar(Page()), nullptr);
    CDlgReDrawScale* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->XEdit()->text().isEmpty()) << "no bar, nothing stored";
    EXPECT_EQ(dlg->StyleList()->currentIndex(), 0);
    // Cancelling must leave no trace: no bar on the page and an unmodified document.
    Finish(dlg, false);
    EXPECT_EQ(zr::document::FindScaleBar(Page()), nullptr);
    EXPECT_FALSE(doc->IsModified());

    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    dlg->UnitList()->setCurrentIndex(dlg->UnitList()->findText(QStringLiteral("km")));
    dlg->XEdit()->setText(QStringLiteral("6"));
    dlg->YEdit()->setText(QStringLiteral("7"));
    dlg->StyleList()->setCurrentIndex(2);
    dlg->DecimalsEdit()->setText(QStringLiteral("2"));
    Finish(dlg, true);
    auto* bar = dynamic_cast<zr::items::CMapScaleBar*>(Page().FindGroup(zr::model::kKeyScaleBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->UnitText, QStringLiteral("km"));
    EXPECT_DOUBLE_EQ(bar->X, 6.0);
    EXPECT_DOUBLE_EQ(bar->Y, 7.0);
    EXPECT_EQ(bar->BarStyle, 2);
    EXPECT_EQ(bar->Decimals, 2);
    // One centimetre on the page covers as many centimetres of ground as the scale denominator.
    // Dividing by 100 gives metres and by 1000 kilometres, so 1:50000 would give 0.5 km.
    EXPECT_DOUBLE_EQ(bar->GroundDistance, Page().GetScaleDenominator() / 100.0 / 1000.0);
    EXPECT_TRUE(doc->IsModified());

    // The bar now on the page wins over the remembered inputs.
    bar->X = 4.0;
    // The inputs remembered from the last OK are X 6 and style 2. Giving the bar 4 and style 4
    // makes it clear which source the dialog used.
    bar->BarStyle = 4;
    dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->XEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(dlg->StyleList()->currentText(), QStringLiteral("Style5"));
    EXPECT_EQ(dlg->UnitList()->currentText(), QStringLiteral("km"));
    Finish(dlg, true);
    // The same pointer shows that OK refilled the existing group and did not replace it, so
    // references to the bar survive an edit.
    EXPECT_EQ(Page().FindGroup(zr::model::kKeyScaleBar), bar) << "rebuilt in place";
}

// On a map in degrees, a ground distance in metres or kilometres needs a conversion between angle
// and length. Every unit in the list is tried, since a missing factor could give zero, infinity or
// not-a-number.
TEST_F(LayoutScaleCommand, AGeographicMapGetsAFiniteBarInEveryUnit)
{
    Page().SetUnitName(CUnitList::degreeName());
    Page().SetScaleDenominator(2.5e6);
    const CUnitList units;
    for (int i = 0; i < int(units.lengthUnits().size() + units.angleUnits().size()); ++i) {
        CDlgReDrawScale* dlg = Open();
        ASSERT_NE(dlg, nullptr);
        dlg->UnitList()->setCurrentIndex(i);
        // The name is copied before Finish, because the dialog and its list may be gone after it.
        const QString unit = dlg->UnitList()->currentText();
        SCOPED_TRACE(unit.toStdString());
        dlg->XEdit()->setText(QStringLiteral("5"));
        dlg->YEdit()->setText(QStringLiteral("5"));
        Finish(dlg, true);
        // The first pass creates the bar and the later ones meet an existing bar, so it is looked
        // up again each time.
        const zr::items::CMapScaleBar* bar = zr::document::FindScaleBar(Page());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->UnitText, unit);
        EXPECT_TRUE(std::isfinite(bar->GroundDistance));
        EXPECT_GT(bar->GroundDistance, 0.0);
        for (int a = 0; a < bar->GetAnnoteCount(); ++a) {
            // The labels are checked besides the distance, since a bad number could arise in their
            // own arithmetic. Lower case lets one test catch "INF", "Inf" and "inf" alike.
            const QString text = bar->GetAnnote(a)->GetText().toLower();
            EXPECT_FALSE(text.contains(QStringLiteral("inf")) || text.contains(QStringLiteral("nan"))) << a;
        }
    }
}

// The dialog works on the map's document, so it must not stay open once that window has closed.
TEST_F(LayoutScaleCommand, ClosingTheMapWindowRejectsTheOpenDialog)
{
    ASSERT_NO_FATAL_FAILURE(ExpectClosingTheMapRejects(OpenByCommand(zr::document::kCmdRedrawScaleBar)));
}

} // namespace layout_scale_tests
