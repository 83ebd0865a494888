// The contour label dialogs: "Label Setting" from Standard Contour down to
// the labels on the cone's rings, and "Custom Label" on a map document with
// its undo step and remembered inputs.
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/contour/CDlgAddLabelFromLines.h"
#include "map/dialogs/contour/CDlgContour.h"
#include "map/dialogs/contour/CDlgContourLabelSet.h"
#include "map/items/CContour.h"
#include "map/items/MapItemTypes.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "TestSupport.h"
#include "tests/map/items/ContourTestGrids.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using zr::items::CContour;
using zr::model::CBaseGroup;
using zr::model::D2CurveFeature;
using zr::model::D2Polyline;

namespace {

// Gives each test an empty page in its own document, with message boxes and colour choices
// answered by script. The dialogs are driven through their controls and handlers, and the page,
// its history and the settings file are then read back. The language, the scripted mode and the
// modal runner are set through static calls and not held by the fixture, so TearDown has to put
// back the last two.
class ContourLabelDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare English texts, so the language is chosen before a dialog is
        // constructed.
        zr::SetLanguage(1);
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
        auto page = std::make_unique<zr::model::ZrBasemap>();
        page->SetScale(0.1, 0.1); // 0.1 map units per page centimetre
        doc.SetBasemap(std::move(page));
        // Cleared after the page is in place, so that a modified flag seen later comes from the
        // labelling and not from this set-up.
        doc.SetModifiedFlag(false);
    }
    void TearDown() override
    {
        // A runner stays installed until it is replaced. Without the empty one, the next test
        // would inherit this test's lambda.
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        // The fixture's members are destroyed only after TearDown returns, so the document and its
        // page still exist during this wait.
        CBaseGroup::WaitForClearing();
    }
    zr::model::ZrBasemap& page() { return *doc.GetBasemap(); }

    QString writeCone()
    {
        const QString path = dir.File(QStringLiteral("cone.grd"));
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. If
        // writing fails, the path is returned all the same and the test goes on.
        EXPECT_TRUE(contourtest::WriteConeGrid(path));
        return path;
    }

    // Declared before the document, hence destroyed after it: the folder outlasts everything that
    // may refer to files in it.
    zrtest::ScratchDir dir;
    zr::CMapDoc doc;
};

// Builds a curve with one part through the given points and hands it to the caller. The value is
// the level a contour line stands for; the guide lines simply pass 0.
std::unique_ptr<D2CurveFeature> Line(double value, std::initializer_list<zr::model::D2DPoint> points)
{
    auto curve = std::make_unique<D2CurveFeature>();
    curve->value = value;
    auto part = std::make_unique<D2Polyline>();
    for (const auto& p : points)
        part->AddPoint(p.x, p.y);
    curve->AddPart(std::move(part));
    return curve;
}

} // namespace

// One dialog object serves the whole test, so state carries over from step to step. Bold and
// direction 3, set together with the unknown font, are never touched again and must still be there
// in the style read after the accepted OK at the end.
TEST_F(ContourLabelDialogs, LabelSettingShowsTheStyleAndChecksItsInputs)
{
    CDlgContourLabelSet dlg;
    // A record never touched: 1 mm, black, not bold, one decimal, "Up on Map".
    const CDlgContourLabelSet::LabelStyle fresh = dlg.Style();
    EXPECT_EQ(fresh.size, 1.0);
    EXPECT_EQ(fresh.color, 0);
    EXPECT_FALSE(fresh.bold);
    EXPECT_EQ(fresh.decimals, 1);
    EXPECT_EQ(dlg.DirectionList()->currentText(), QStringLiteral("Up on Map"));

    // The size is shown in its shortest form: 10.0 becomes "10" without a decimal point, while
    // 0.25 keeps both its digits.
    for (const auto& [size, shown] : {std::pair{1.5, "1.5"}, std::pair{10.0, "10"}, std::pair{0.25, "0.25"}}) {
        CDlgContourLabelSet::LabelStyle s;
        s.size = size;
        dlg.SetStyle(s);
        EXPECT_EQ(dlg.SizeEdit()->text(), QString::fromLatin1(shown));
    }

    // A font no installed face begins with opens empty and is refused on OK.
    CDlgContourLabelSet::LabelStyle s;
    s.font = QStringLiteral("NoSuchFaceAnywhere");
    s.bold = true;
    s.direction = 3;
    s.decimals = 2;
    dlg.SetStyle(s);
    EXPECT_TRUE(dlg.FontList()->currentText().isEmpty());
    EXPECT_EQ(dlg.BoldList()->currentText(), QStringLiteral("Bold"));
    EXPECT_EQ(dlg.DirectionList()->currentText(), QStringLiteral("Up on Map, Straight"));
    EXPECT_FALSE(dlg.OnOK());
    // Index 0 needs at least one installed face. Choosing it takes the font out of the way, so the
    // refusals that follow come from the other fields.
    ASSERT_GT(dlg.FontList()->count(), 0);
    dlg.FontList()->setCurrentIndex(0);

    // Decimals -1 pass the integer check and are refused with their message; 0 is accepted.
    zr::ZrUiScript::ClearRecords();
    dlg.DecimalsEdit()->setText(QStringLiteral("-1"));
    EXPECT_FALSE(dlg.OnOK());
    // Calling last() on an empty list is undefined, so this check must be fatal.
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(),
              QStringLiteral("The number of decimal places must be an integer greater than or equal to 0!"));
    // Decimals go back to a valid 0 first, which leaves the size as the only reason to refuse:
    // zero, a negative number and a text that is no number.
    for (const char* bad : {"0", "-2", "x"}) {
        dlg.DecimalsEdit()->setText(QStringLiteral("0"));
        dlg.SizeEdit()->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(dlg.OnOK()) << bad;
    }
    dlg.SizeEdit()->setText(QStringLiteral("2.5"));
    // The answer has to be queued before OnPickColor asks for it.
    zr::ZrUiScript::PushColorAnswer(QColor(0, 0, 255));
    dlg.OnPickColor();
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.Style().size, 2.5);
    EXPECT_EQ(dlg.Style().decimals, 0);
    EXPECT_EQ(dlg.Style().color, 0xFF0000); // blue as 0x00BBGGRR
    EXPECT_EQ(dlg.Style().font, dlg.FontList()->itemText(0));
    EXPECT_TRUE(dlg.Style().bold);
    EXPECT_EQ(dlg.Style().direction, 3);
}

// The runner stands in for the modal loop: it receives the dialog, works its controls as a user
// would and returns the result code. The first run ends in Cancel and the settings are compared
// field by field; the second ends in OK, and the style is followed into the built layer.
TEST_F(ContourLabelDialogs, LabelSettingCancelChangesNothingAndOkReachesTheLabels)
{
    const QString cone = writeCone();
    CDlgContour dlg;
    dlg.SetMapDocument(&doc);
    // The 0 is the index of the active grid in the list. The document and the grids are handed
    // over before Initialize, which prepares the dialog from them.
    dlg.SetOpenGrids({cone}, 0);
    dlg.Initialize();
    ASSERT_TRUE(dlg.LabelSettingsButton()->isEnabled());
    const zr::contour::ContourLayerSettings before = dlg.Settings();

    // Everything changed in the dialog, the colour chosen, then Cancel.
    zr::ZrUiScript::PushColorAnswer(QColor(255, 0, 0));
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        // The cast gives null for a dialog of another class, which is then rejected so that it
        // cannot hold up the test.
        auto* labels = qobject_cast<CDlgContourLabelSet*>(&d);
        if (!labels)
            return int(QDialog::Rejected);
        labels->SizeEdit()->setText(QStringLiteral("3"));
        labels->BoldList()->setCurrentIndex(1);
        labels->DecimalsEdit()->setText(QStringLiteral("3"));
        labels->DirectionList()->setCurrentIndex(0);
        labels->OnPickColor();
        labels->reject();
        return int(QDialog::Rejected);
    });
    dlg.OnLabelSettings();
    const zr::contour::ContourLayerSettings after = dlg.Settings();
    EXPECT_EQ(after.labelSize, before.labelSize);
    EXPECT_EQ(after.labelFont, before.labelFont);
    EXPECT_EQ(after.labelColor, before.labelColor);
    EXPECT_EQ(after.labelBold, before.labelBold);
    EXPECT_EQ(after.labelDecimal, before.labelDecimal);
    EXPECT_EQ(after.labelType, before.labelType);

    // OK: the style goes to the layer, and every major ring gets labels.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* labels = qobject_cast<CDlgContourLabelSet*>(&d);
        if (!labels)
            return int(QDialog::Rejected);
        labels->SizeEdit()->setText(QStringLiteral("1.5"));
        labels->FontList()->setCurrentIndex(0);
        labels->DecimalsEdit()->setText(QStringLiteral("0"));
        labels->DirectionList()->setCurrentIndex(2);
        labels->accept();
        // The result is read back and not assumed. If accept() does not end in acceptance,
        // OnLabelSettings is told so and the checks on the settings below fail.
        return labels->result();
    });
    dlg.OnLabelSettings();
    EXPECT_EQ(dlg.Settings().labelSize, 1.5);
    EXPECT_EQ(dlg.Settings().labelDecimal, 0);
    EXPECT_EQ(dlg.Settings().labelType, 2);

    dlg.MinimumEdit()->setText(QStringLiteral("0"));
    dlg.SpacingEdit()->setText(QStringLiteral("2"));
    dlg.MajorSpacingBox()->setValue(2);
    ASSERT_TRUE(dlg.OnOK()) << zr::ZrUiScript::ShownMessages().join(QLatin1Char('|')).toStdString();
    // The layer is named after the grid file without its suffix, cone.grd giving Contour_cone. The
    // cast is null both when there is no such group and when it is not a contour layer.
    auto* layer = dynamic_cast<CContour*>(page().FindGroup(QStringLiteral("Contour_cone")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->LabelSize, 1.5);
    EXPECT_EQ(layer->LabelType, 2);
    // Levels 2, 4, 6, 8 with every second major: 4 and 8 are labelled, each
    // on its own ring about the peak (the tracer puts it at (10.5, 10.5)).
    std::set<QString> texts;
    for (int i = 0; i < layer->GetAnnoteCount(); ++i) {
        const zr::model::D2AnnoteFeature* a = layer->GetAnnote(i);
        // A set, because only which levels carry labels matters here, not how many labels each
        // ring gets.
        texts.insert(a->GetText());
        // The cone drops by one per unit of distance from a peak of 9.5, so a level lies at radius
        // 9.5 minus its value: 5.5 for "4" and 1.5 for "8".
        const double radius = 9.5 - a->GetText().toDouble();
        EXPECT_NEAR(std::hypot(a->x - 10.5, a->y - 10.5), radius, 0.3) << a->GetText().toStdString();
        EXPECT_EQ(a->size, 1.5);
    }
    // Equality catches both a major ring left without a label and a minor ring, 2 or 6, that got
    // one.
    EXPECT_EQ(texts, (std::set<QString>{QStringLiteral("4"), QStringLiteral("8")}));
    // Four entries match the four levels, not just the two that are labelled.
    EXPECT_EQ(layer->LabelCurves.size(), 4u);
}

namespace {

// A contour layer of three vertical lines at levels 10, 20, 30 and a guide layer crossing them.
void AddLayers(zr::model::ZrBasemap& page)
{
    auto contour = std::make_unique<CContour>();
    // Level z stands at x = z / 10, so the lines are at x 1, 2 and 3, and guides running from x 0
    // to 4 cross them all. The vertices at y -5, -1, 1 and 5 keep the crossings at y 0 and y 2
    // inside a segment, never on a vertex.
    for (int z = 10; z <= 30; z += 10)
        contour->AddCurve(Line(z, {{z * 0.1, -5}, {z * 0.1, -1}, {z * 0.1, 1}, {z * 0.1, 5}}));
    // Has to come before the move below, which leaves this pointer null. Labelling cuts the
    // curves, and a repeated run is expected to start again from these uncut ones.
    contour->SaveLabelCurves();
    page.AddGroupToView(QStringLiteral("Contour_a"), std::move(contour), true);
    // A plain group and not a contour layer, which is why the dialog must leave it out of the
    // contour list while still offering it as a guide.
    auto guides = std::make_unique<CBaseGroup>();
    guides->AddCurve(Line(0, {{0, 0}, {4, 0}}));
    page.AddGroupToView(QStringLiteral("Guides"), std::move(guides), false);
    auto second = std::make_unique<CBaseGroup>();
    // Two units above the first guide, so a label's y tells which run placed it.
    second->AddCurve(Line(0, {{0, 2}, {4, 2}}));
    page.AddGroupToView(QStringLiteral("Guides2"), std::move(second), false);
}

} // namespace

// Each run opens a dialog of its own, as a user calling the command twice would. The layer is
// looked up again by name after the second run and after each undo, because a pointer taken
// earlier need not be the layer the page holds now.
TEST_F(ContourLabelDialogs, CustomLabelTwiceWithYesKeepsTheSecondRunAndOneUndoTakesItOff)
{
    AddLayers(page());
    const QString ini = dir.File(QStringLiteral("map.ini"));
    // The document and the settings file are set before Initialize, which fills the lists and
    // restores remembered inputs. The dialog dies when the lambda returns, so a later run can
    // learn of an earlier one only through the page and the file.
    auto run = [&](const QString& guides, const char* spacing) {
        CDlgAddLabelFromLines dlg;
        dlg.SetMapDocument(&doc);
        dlg.SetSettingsFile(ini, dir.Path());
        dlg.Initialize();
        // Only contour layers are offered for labelling.
        EXPECT_EQ(dlg.ContourList()->count(), 1);
        EXPECT_EQ(dlg.ContourList()->currentText(), QStringLiteral("Contour_a"));
        dlg.LineList()->setCurrentIndex(dlg.LineList()->findText(guides));
        dlg.SpacingEdit()->setText(QString::fromLatin1(spacing));
        dlg.SizeEdit()->setText(QStringLiteral("2"));
        return dlg.OnOK();
    };
    ASSERT_TRUE(run(QStringLiteral("Guides"), "0"));
    auto* layer = dynamic_cast<CContour*>(page().FindGroup(QStringLiteral("Contour_a")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetAnnoteCount(), 6); // "10", "20", "30" at y 0
    EXPECT_TRUE(doc.IsModified());

    zr::ZrUiScript::ClearRecords();
    // By now the layer has labels, so OnOK will ask about them. The answer must be waiting before
    // the run starts.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(run(QStringLiteral("Guides2"), "0"));
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].startsWith(QStringLiteral("Whether to clear past label?")));
    layer = dynamic_cast<CContour*>(page().FindGroup(QStringLiteral("Contour_a")));
    ASSERT_NE(layer, nullptr);
    // Still six and not twelve: answering Yes removed the first run's labels before the new ones
    // were added.
    ASSERT_EQ(layer->GetAnnoteCount(), 6);
    for (int i = 0; i < layer->GetAnnoteCount(); ++i)
        EXPECT_NEAR(layer->GetAnnote(i)->y, 2.0, 0.2) << i; // the second run's only
    // Three lines in two pieces each make six. Cutting the first run's pieces again at y 2 would
    // split the three upper ones and give nine.
    EXPECT_EQ(layer->GetCurveCount(), 6);                   // the traced lines, each cut once

    // One undo step: the layer as the second run found it (the first run's
    // labels); another: unlabelled.
    zr::model::ZrHtyStack& history = *page().GetHistory();
    history.Undo();
    layer = dynamic_cast<CContour*>(page().FindGroup(QStringLiteral("Contour_a")));
    ASSERT_NE(layer, nullptr);
    for (int i = 0; i < layer->GetAnnoteCount(); ++i)
        EXPECT_NEAR(layer->GetAnnote(i)->y, 0.0, 0.2) << i;
    history.Undo();
    layer = dynamic_cast<CContour*>(page().FindGroup(QStringLiteral("Contour_a")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetAnnoteCount(), 0);
    // Three curves of four vertices show that undo also joins the lines again, besides taking the
    // labels off.
    EXPECT_EQ(layer->GetCurveCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(layer->GetCurve(i)->GetVertexCount(), 4);

    // The inputs were remembered, and come back on the next opening.
    EXPECT_EQ(zr::GetPrivateProfileString(QStringLiteral("AddLabelFromLines"), QStringLiteral("Line"), {}, ini),
              QStringLiteral("Guides2"));
    // Opened without the lambda above, which would fill in the fields itself. What this dialog
    // shows comes from the settings file, and it still names the second guide although both runs
    // were undone: undo concerns the page, not the remembered inputs.
    CDlgAddLabelFromLines again;
    again.SetMapDocument(&doc);
    again.SetSettingsFile(ini, dir.Path());
    again.Initialize();
    EXPECT_EQ(again.LineList()->currentText(), QStringLiteral("Guides2"));
    EXPECT_EQ(again.SpacingEdit()->text(), QStringLiteral("0"));
}

TEST_F(ContourLabelDialogs, CustomLabelRefusesBadInputsAndCancelWritesNothing)
{
    AddLayers(page());
    const QString ini = dir.File(QStringLiteral("map.ini"));
    // Contour names a layer the page does not have, and LabelSize is present but empty. The same
    // bytes are compared with the file at the end.
    const QByteArray stored = "[AddLabelFromLines]\r\nContour=Gone\r\nLabelSize=\r\n";
    {
        // The inner block destroys the file object, which flushes and closes it before the dialog
        // reads the settings.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stored);
    }
    CDlgAddLabelFromLines dlg;
    dlg.SetMapDocument(&doc);
    dlg.SetSettingsFile(ini, dir.Path());
    dlg.Initialize();
    // A stored layer that is gone: no selection, and OK is refused until one is chosen.
    EXPECT_EQ(dlg.ContourList()->currentIndex(), -1);
    EXPECT_EQ(dlg.SizeEdit()->text(), QStringLiteral("2")); // an empty stored text is not applied
    // Neither the spacing nor the decimals are stored in the file, so 4 and 0 are the dialog's own
    // defaults.
    EXPECT_EQ(dlg.SpacingEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(dlg.DecimalsEdit()->text(), QStringLiteral("0"));
    EXPECT_FALSE(dlg.OnOK());
    // With a layer chosen, the refusals below can come only from the numbers typed in.
    dlg.ContourList()->setCurrentIndex(0);

    struct Case {
        const char* spacing;
        const char* decimals;
        const char* message; // empty: accepted
    } cases[] = {
        {"11", "0", "The label interval is set incorrectly! The setting range is 0-10!"},
        {"-1", "0", "The label interval is set incorrectly! The setting range is 0-10!"},
        {"11", "-1", "The number of decimal places must be an integer greater than or equal to 0!"},
    };
    // The last case has both inputs wrong and expects the decimals message alone, so decimals are
    // checked before the interval and the first refusal ends the check.
    for (const Case& c : cases) {
        zr::ZrUiScript::ClearRecords();
        dlg.SpacingEdit()->setText(QString::fromLatin1(c.spacing));
        dlg.DecimalsEdit()->setText(QString::fromLatin1(c.decimals));
        EXPECT_FALSE(dlg.OnOK()) << c.spacing;
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << c.spacing;
        EXPECT_EQ(zr::ZrUiScript::ShownMessages()[0], QString::fromLatin1(c.message));
    }
    // Nothing was labelled or written by the refusals (and Cancel writes nothing).
    dlg.reject();
    EXPECT_EQ(dynamic_cast<CContour*>(page().FindGroup(QStringLiteral("Contour_a")))->GetAnnoteCount(), 0);
    EXPECT_FALSE(page().GetHistory()->CanUndo());
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even rewriting the file with equal values would be noticed.
    EXPECT_EQ(f.readAll(), stored);

    // Spacing 10 is accepted.
    dlg.SpacingEdit()->setText(QStringLiteral("10"));
    // The last refused case left "-1" here. Once it is reset, the spacing alone decides, and 10 is
    // the inclusive upper end of the range. Rejecting only hid the dialog, so it can still be
    // used.
    dlg.DecimalsEdit()->setText(QStringLiteral("0"));
    EXPECT_TRUE(dlg.OnOK());
}

// One object collects values in memory and a second one reads the file, so the values checked
// through the second must have passed through the disk.
TEST(MapDialogSettings, StoresFoldersRelativeToTheProjectAndWritesOnlyOnWrite)
{
    zrtest::ScratchDir dir;
    const QString ini = dir.File(QStringLiteral("map.ini"));
    zr::mapdlg::MapDialogSettings s(ini, QStringLiteral("Sec"), dir.Path());
    s.SetFolder(QStringLiteral("Folder"), dir.File(QStringLiteral("grids")));
    s.SetText(QStringLiteral("Name"), QStringLiteral("a"));
    // Differs from the key before only in case. Keys are matched without regard to case, so this
    // replaces "a", and reading "Name" later gives "b".
    s.SetText(QStringLiteral("name"), QStringLiteral("b"));
    EXPECT_FALSE(QFile::exists(ini));
    ASSERT_TRUE(s.Write());
    EXPECT_EQ(zr::GetPrivateProfileString(QStringLiteral("Sec"), QStringLiteral("Folder"), {}, ini),
              QStringLiteral("grids"));
    EXPECT_EQ(zr::GetPrivateProfileString(QStringLiteral("Sec"), QStringLiteral("Name"), {}, ini), QStringLiteral("b"));
    zr::mapdlg::MapDialogSettings read(ini, QStringLiteral("Sec"), dir.Path());
    // The stored "grids" is joined to the project folder again. Both sides are cleaned first, so
    // that separators or dots do not decide the comparison.
    EXPECT_EQ(QDir::cleanPath(read.Folder(QStringLiteral("Folder"))), QDir::cleanPath(dir.File(QStringLiteral("grids"))));
    // A key that is not stored gives an empty folder, not the project folder itself.
    EXPECT_TRUE(read.Folder(QStringLiteral("Missing")).isEmpty());
    // Without a file nothing is read or written.
    zr::mapdlg::MapDialogSettings none;
    EXPECT_FALSE(none.Write());
    EXPECT_TRUE(none.Text(QStringLiteral("Name")).isEmpty());
}
