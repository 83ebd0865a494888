// The base-map wizard's own dialogs driven headless: the margins status line
// and "Next>" of "Overall Setting of Basemap", and what the two title-block
// dialogs read from and keep in section "MAP_LABEL".
#include "map/dialogs/document/BaseMapWizard.h"
#include "map/dialogs/layout/CDlgBasemapLayout.h"
#include "map/dialogs/layout/CDlgFigureTitle.h"
#include "map/dialogs/layout/CDlgMapLabel.h"
#include "map/model/MapLabelInfo.h"
#include "map/model/PaperTables.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Side = CDlgBasemapLayout::Side;

// Every side totals 2.0 cm: outer 0.3 + inner 1.5 + frame 0.2.
zr::model::ZrTemplate EvenTemplate(int rotation = 0)
{
    zr::model::ZrTemplate t;
    t.name = QStringLiteral("Portrait A4");
    t.Rotation = rotation;
    t.paperName = QStringLiteral("A4");
    t.in_Top = t.in_Bottom = t.in_Left = t.in_Right = 1.5;
    t.out_Top = t.out_Bottom = t.out_Left = t.out_Right = 0.3;
    t.frameSize = 0.2;
    return t;
}

// The dialog is a member, so each test gets a new one, while a test may call Open() on it
// repeatedly to start over from a template.
class LayoutWizardLayoutDialog : public ::testing::Test {
protected:
    // Scripted mode is static state shared by the whole test program, so TearDown() switches it
    // off again for the tests that follow.
    void SetUp() override { zr::ZrUiScript::SetScripted(true); }
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    // The three setters supply the input and Initialize() fills the fields from it, so it has to
    // come last. Calling Open() again overwrites what was typed before, which the table tests rely
    // on for the fields they don't set.
    void Open(const zr::model::ZrTemplate& t)
    {
        dlg.SetPaperSize({QStringLiteral("A4"), 21.0, 29.7});
        dlg.SetTemplate(t);
        dlg.SetScale(100000.0);
        dlg.Initialize();
    }
    // Reads the label's text colour from its palette, so the warning can be checked without
    // painting anything.
    bool Red() const
    {
        return dlg.StatusLabel()->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
    }

    CDlgBasemapLayout dlg;
};

TEST_F(LayoutWizardLayoutDialog, OpeningShowsTotalsInnerMarginsBorderAndTheSimpleStyle)
{
    Open(EvenTemplate());
    EXPECT_EQ(dlg.StyleList()->currentText(), QStringLiteral("Simple Style"));
    EXPECT_EQ(dlg.ScaleEdit()->text(), QStringLiteral("100000"));
    for (int s = 0; s < CDlgBasemapLayout::kSides; ++s) {
        // 0.3 + 1.5 + 0.2 gives 2.0, shown without trailing zeros.
        EXPECT_EQ(dlg.TotalEdit(s)->text(), QStringLiteral("2")) << s;
        EXPECT_EQ(dlg.InnerEdit(s)->text(), QStringLiteral("1.5")) << s;
        EXPECT_TRUE(dlg.TotalEdit(s)->isReadOnly());
    }
    EXPECT_EQ(dlg.BorderEdit()->text(), QStringLiteral("2")) << "frame size typed in millimetres";
    // The new scale shows up after Initialize() runs again. A fraction is kept, while the whole
    // number above is written without a decimal point.
    dlg.SetScale(12.5);
    dlg.Initialize();
    EXPECT_EQ(dlg.ScaleEdit()->text(), QStringLiteral("12.5"));
}

// A side is exceeded when border plus inner margin is more than its total of 2.0 cm, with the
// border typed in millimetres. A border of 5 is 0.5 cm: with 1.5 it makes exactly 2.0 and fits,
// with 1.6 it makes 2.1 and does not. A border of 12 gives 1.2 + 1.5 = 2.7 on all four sides. An
// unreadable border counts 0, so even 1.9 fits.
TEST_F(LayoutWizardLayoutDialog, CheckMarginsListsTheSidesThatExceedTheirTotal)
{
    // The page size is given in centimetres and reported in millimetres: 21.0 becomes 210.0. This
    // text appears while no side is exceeded.
    const QString paper = QStringLiteral("\t      Paper width(mm):210.0\n\t      Paper height(mm):297.0");
    struct Case {
        const char* name;
        const char* top;
        const char* right;
        const char* border;
        int rotation;
        QString status;
        bool exceeded;
    } cases[] = {
        {"border + inner equal to the total fits", "1.5", "1.5", "5", 0, paper, false},
        {"top over its total", "1.6", "1.5", "5", 0, QStringLiteral("Top Margin,Exceeded paper extent"), true},
        {"two sides, in side order", "1.6", "1.6", "5", 0,
         QStringLiteral("Top Margin,Right Margin,Exceeded paper extent"), true},
        {"a wide border pushes every side", "1.5", "1.5", "12", 0,
         QStringLiteral("Top Margin,Bottom Margin,Left Margin,Right Margin,Exceeded paper extent"), true},
        {"a text that is no number counts 0", "abc", "1.5", "5", 0, paper, false},
        {"a border that is no number counts 0", "1.9", "1.9", "x", 0, paper, false},
        {"a turned paper swaps width and height", "1.5", "1.5", "5", 1,
         QStringLiteral("\t      Paper width(mm):297.0\n\t      Paper height(mm):210.0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopening resets the bottom and left margins to 1.5, so they exceed only through the
        // border.
        Open(EvenTemplate(c.rotation));
        dlg.BorderEdit()->setText(QString::fromLatin1(c.border));
        dlg.InnerEdit(Side::kTop)->setText(QString::fromLatin1(c.top));
        dlg.InnerEdit(Side::kRight)->setText(QString::fromLatin1(c.right));
        // Nothing asks for a new check after the edits: setting the texts is enough to bring the
        // status line up to date.
        EXPECT_EQ(dlg.StatusText(), c.status);
        EXPECT_EQ(dlg.IsExceeded(), c.exceeded);
        EXPECT_EQ(Red(), c.exceeded);
    }
}

// "Next" keeps the total of each side and lets the outer margin take up the difference: outer =
// total - inner - frame. With the 3 mm border that is 2.0 - 1.0 - 0.3 = 0.7 at the top, 0.45 at
// the bottom, 2.5 - 2.0 - 0.3 = 0.2 on the left and 2.0 - 1.9 - 0.3 = -0.2 on the right.
TEST_F(LayoutWizardLayoutDialog, NextKeepsEverySidesTotalAndTakesStyleMarginsAndBorder)
{
    zr::model::ZrTemplate t = EvenTemplate();
    // 0.8 + 1.5 + 0.2 makes 2.5, unlike the other sides, so a total taken from the wrong side
    // would show.
    t.out_Left = 0.8; // left totals 2.5
    // The dialog is given this value but the test types nothing for it; it has to come out
    // unchanged.
    t.DataExtend = 0.4;
    Open(t);
    dlg.StyleList()->setCurrentIndex(1);
    dlg.InnerEdit(Side::kTop)->setText(QStringLiteral("1"));
    // The blanks around the number are ignored, and 1.25 is taken.
    dlg.InnerEdit(Side::kBottom)->setText(QStringLiteral(" 1.25 "));
    dlg.InnerEdit(Side::kLeft)->setText(QStringLiteral("2"));
    dlg.InnerEdit(Side::kRight)->setText(QStringLiteral("1.9")); // does not fit: shown, not refused
    dlg.BorderEdit()->setText(QStringLiteral("3"));
    // 1.9 + 0.3 = 2.2 is over the right total of 2.0. The warning is shown, yet OnNext() still
    // succeeds.
    ASSERT_TRUE(dlg.IsExceeded());
    ASSERT_TRUE(dlg.OnNext());
    const zr::model::ZrTemplate& out = dlg.GetTemplate();
    EXPECT_EQ(dlg.GetStyle(), 1);
    EXPECT_DOUBLE_EQ(out.frameSize, 0.3);
    EXPECT_DOUBLE_EQ(out.in_Top, 1.0);
    EXPECT_DOUBLE_EQ(out.in_Bottom, 1.25);
    EXPECT_NEAR(out.out_Top + out.in_Top + out.frameSize, 2.0, 1e-12);
    EXPECT_NEAR(out.out_Bottom + out.in_Bottom + out.frameSize, 2.0, 1e-12);
    EXPECT_NEAR(out.out_Left + out.in_Left + out.frameSize, 2.5, 1e-12);
    EXPECT_NEAR(out.out_Right + out.in_Right + out.frameSize, 2.0, 1e-12);
    // The outer margin ends at -0.2, so code that uses the accepted template has to expect a
    // negative value here.
    EXPECT_LT(out.out_Right, 0.0);
    EXPECT_EQ(out.name, t.name);
    EXPECT_DOUBLE_EQ(out.DataExtend, 0.4);
}

// "Next" is stricter than the status line: a text that is no number counts 0 there, but here it
// keeps the dialog from going on.
TEST_F(LayoutWizardLayoutDialog, NextRefusesAMarginOrBorderThatIsNoNumber)
{
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
    // types, and a braced list in a range-for needs elements of one type.
    for (QLineEdit* (*pick)(CDlgBasemapLayout&) :
         {+[](CDlgBasemapLayout& d) { return d.InnerEdit(Side::kLeft); },
          +[](CDlgBasemapLayout& d) { return d.BorderEdit(); }}) {
        Open(EvenTemplate());
        // Messages add up across passes, so the records are emptied for the count of 1 below to
        // stand for this refusal alone.
        zr::ZrUiScript::ClearRecords();
        pick(dlg)->setText(QStringLiteral("abc"));
        EXPECT_FALSE(dlg.OnNext());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        // 0.3 is the outer margin of the template passed in. The refusal comes before any
        // recalculated margin is written.
        EXPECT_DOUBLE_EQ(dlg.GetTemplate().out_Left, 0.3) << "nothing taken";
        pick(dlg)->setText(QString());
        EXPECT_FALSE(dlg.OnNext()) << "required";
    }
}

// ---- the title-block dialogs --------------------------------------------

class LayoutWizardTitleDialogs : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, removed together with the fixture, so stored texts
    // don't carry over from one test to the next.
    void SetUp() override
    {
        zr::ZrUiScript::SetScripted(true);
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("ZrMap_p.ini"));
    }
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    QString Stored(const char* key) const
    {
        return zr::GetPrivateProfileString(QStringLiteral("MAP_LABEL"), QString::fromLatin1(key),
                                           QStringLiteral("<none>"), ini);
    }
    void Store(const char* key, const QString& value) const
    {
        zr::WritePrivateProfileString(QStringLiteral("MAP_LABEL"), QString::fromLatin1(key), value, ini);
    }

    QTemporaryDir dir;
    QString ini;
};

// Runs the same input inside (1) and outside (0) the wizard. The texts are stored alike; what
// differs is the "Previous" button and whether the stored X is replaced.
TEST_F(LayoutWizardTitleDialogs, FigureTitleInTheWizardStoresItsTextsAndAnUnplacedPosition)
{
    Store("MapName", QStringLiteral("Old Name"));
    Store("X", QStringLiteral("5"));
    Store("Y", QStringLiteral("6"));
    for (int inWizard : {1, 0}) {
        SCOPED_TRACE(inWizard);
        CDlgFigureTitle dlg(inWizard);
        // The file has to be set before Initialize(), which reads the texts from it.
        dlg.SetSettingsFile(ini, dir.path());
        dlg.Initialize();
        EXPECT_EQ(dlg.MapNameEdit()->text(), QStringLiteral("Old Name"));
        EXPECT_EQ(dlg.PreviousButton()->isHidden(), inWizard == 0);
        // 40 characters go in and 30 come out, so the excess is cut without refusing the text.
        dlg.MapNameEdit()->setText(QString(40, QLatin1Char('n')));
        dlg.MapIdEdit()->setText(QStringLiteral("K-49"));
        dlg.SubIdEdit()->setText(QStringLiteral("3"));
        ASSERT_TRUE(dlg.OnComplete());
        EXPECT_EQ(dlg.ResultCode(), zr::document::kTitleFinish);
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_EQ(Stored("MapName"), QString(30, QLatin1Char('n'))) << "at most 30 characters";
        EXPECT_EQ(Stored("MapID"), QStringLiteral("K-49"));
        EXPECT_EQ(Stored("SubID"), QStringLiteral("3"));
        // Outside the wizard the position an earlier standard block stored stays.
        const QString position = inWizard ? QStringLiteral("9999.9") : QStringLiteral("5");
        EXPECT_EQ(Stored("X"), position);
        // Puts back what this pass overwrote. Otherwise the second pass would open with the 30
        // letters instead of "Old Name" and find 9999.9 where it expects 5.
        Store("X", QStringLiteral("5"));
        Store("MapName", QStringLiteral("Old Name"));
    }
}

TEST_F(LayoutWizardTitleDialogs, PreviousAndCancelStoreNothingAndSayWhichWay)
{
    Store("MapName", QStringLiteral("Kept"));
    CDlgMapLabel block(1);
    CDlgFigureTitle title(1);
    // The casts give both pointers the common base type, which the braced list needs. The loop
    // then goes through the base interface, so both dialogs have to follow the same rules.
    for (zr::layout::BaseMapTitleDialog* dlg : {static_cast<zr::layout::BaseMapTitleDialog*>(&block),
                                                static_cast<zr::layout::BaseMapTitleDialog*>(&title)}) {
        dlg->SetSettingsFile(ini, dir.path());
        dlg->Initialize();
        // Cancel is the code before any button is pressed, so a dialog that ends without an answer
        // counts as cancelled.
        EXPECT_EQ(dlg->ResultCode(), zr::document::kTitleCancel);
        dlg->TextEdit(QStringLiteral("MapName"))->setText(QStringLiteral("Typed"));
        dlg->PreviousButton()->click();
        EXPECT_EQ(dlg->ResultCode(), zr::document::kTitleBack);
        EXPECT_EQ(Stored("MapName"), QStringLiteral("Kept"));

        // Opened again it starts from the stored texts; the close box cancels.
        dlg->Initialize();
        EXPECT_EQ(dlg->TextEdit(QStringLiteral("MapName"))->text(), QStringLiteral("Kept"));
        dlg->TextEdit(QStringLiteral("MapName"))->setText(QStringLiteral("Typed"));
        dlg->reject();
        // The first round left kTitleBack in this same object, so this also shows that the old
        // code does not outlive a reopened dialog.
        EXPECT_EQ(dlg->ResultCode(), zr::document::kTitleCancel);
        EXPECT_EQ(Stored("MapName"), QStringLiteral("Kept"));
    }
}

// Checks the full round trip for the larger dialog: file to fields, edited fields back to file,
// and a refused position in between that must leave the file as it was.
TEST_F(LayoutWizardTitleDialogs, TitleBlockContentKeepsTwelveTextsAndTheTypedPosition)
{
    // The strings serve both as keys in the file and as the names TextEdit() looks up, so they
    // have to match the dialog's spelling exactly.
    const char* keys[] = {"Company", "MapName", "Cartographer", "Examinator", "Mapper", "Pincipal",
                          "Engineer", "MapID", "SubID", "Scale", "Date", "DataSource"};
    // Each key gets a text of its own, so two fields swapped while loading or saving would be
    // noticed.
    for (const char* key : keys)
        Store(key, QStringLiteral("old ") + QString::fromLatin1(key));
    Store("X", QStringLiteral("4.5"));
    Store("Y", QStringLiteral("7"));

    // In the wizard the stored 4.5 and 7 are passed over and both position fields open empty;
    // outside it, below, the same file fills them.
    CDlgMapLabel inWizard(1);
    inWizard.SetSettingsFile(ini, dir.path());
    inWizard.Initialize();
    EXPECT_TRUE(inWizard.XEdit()->text().isEmpty()) << "the wizard's block starts at its default place";
    EXPECT_TRUE(inWizard.YEdit()->text().isEmpty());

    CDlgMapLabel dlg(0);
    dlg.SetSettingsFile(ini, dir.path());
    dlg.Initialize();
    EXPECT_TRUE(dlg.PreviousButton()->isHidden());
    EXPECT_EQ(dlg.XEdit()->text(), QStringLiteral("4.5"));
    EXPECT_EQ(dlg.YEdit()->text(), QStringLiteral("7"));
    for (const char* key : keys) {
        QLineEdit* edit = dlg.TextEdit(QString::fromLatin1(key));
        ASSERT_NE(edit, nullptr) << key;
        EXPECT_EQ(edit->text(), QStringLiteral("old ") + QString::fromLatin1(key));
        edit->setText(QStringLiteral("new ") + QString::fromLatin1(key));
    }

    // A position that is no number is refused; an empty one is the default place.
    dlg.XEdit()->setText(QStringLiteral("abc"));
    EXPECT_FALSE(dlg.OnComplete());
    EXPECT_EQ(dlg.ResultCode(), zr::document::kTitleCancel);
    // Company was already edited to "new Company", so finding the old text shows that the position
    // is checked before anything is written.
    EXPECT_EQ(Stored("Company"), QStringLiteral("old Company"));
    dlg.XEdit()->clear();
    dlg.YEdit()->setText(QStringLiteral("8.25"));
    ASSERT_TRUE(dlg.OnComplete());
    EXPECT_EQ(dlg.ResultCode(), zr::document::kTitleFinish);
    for (const char* key : keys)
        EXPECT_EQ(Stored(key), QStringLiteral("new ") + QString::fromLatin1(key));
    EXPECT_EQ(Stored("X"), QString());
    EXPECT_EQ(Stored("Y"), QStringLiteral("8.25"));
}

TEST_F(LayoutWizardTitleDialogs, TextsThatCannotBeStoredKeepTheDialogOpen)
{
    // The placement reads the texts back from the file.
    CDlgFigureTitle dlg(1);
    // The folders in this path do not exist, so writing the file fails, while Initialize() still
    // has to cope with nothing to read.
    dlg.SetSettingsFile(dir.filePath(QStringLiteral("missing/folder/ZrMap_p.ini")), dir.path());
    dlg.Initialize();
    dlg.MapNameEdit()->setText(QStringLiteral("Name"));
    EXPECT_FALSE(dlg.OnComplete());
    // Without a stored file the step must not count as finished, so the code stays at its starting
    // value.
    EXPECT_EQ(dlg.ResultCode(), zr::document::kTitleCancel);
    // The whole list is compared, so a message per failed text instead of a single one would fail
    // as well.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("The title block texts could not be saved in the map settings file!")});
}

} // namespace
