/*
 * Drives the page setup dialog without a screen and checks the sizes, margins, messages and
 * settings it produces. The fixture supplies a three-row paper table and a scratch settings file,
 * then each test constructs a dialog, gives it a settings file or page values where needed, and
 * calls OnInitDialog before touching the controls. Edits show millimetres, while the accepted page
 * record holds centimetres, so 297 on screen becomes 29.7. Mode 0 restores and saves the inputs
 * through the settings file; mode 1 leaves that file alone. Language, folders, scripted answers
 * and the modal runner are process-wide, so the fixture resets them after each test.
 */
#include "section/dialogs/CDlgPageSetup.h"
#include "section/dialogs/PageSetupResult.h"

#include "map/model/PaperTables.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using zr::section::NewPageSetup;

namespace {

// Entries of the paper list built from the fixture's table.
constexpr int kDefine = 0;
// Entry 0 is the dialog's own "Define", so row n of the fixture's table, counted from 1 below its
// heading, is entry n. Reordering the rows in SetUp means changing these constants too.
constexpr int kA4 = 1;
constexpr int kA3 = 2;
constexpr int kWide = 3; // stored landscape, the others upright

// A paper table and a project settings file of their own, English texts and
// scripted questions.
class PageSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        const QString program = m_root.path() + QStringLiteral("/program/");
        QDir().mkpath(program);
        QFile papers(program + QLatin1String(zr::model::PaperSizeTable::kFileName));
        ASSERT_TRUE(papers.open(QIODevice::WriteOnly));
        papers.write("Media,Width,Height\r\nA4,21,29.7\r\nA3,29.7,42\r\nWide,29.7,21\r\n");
        // Closing flushes the rows to disk, which has to happen before a dialog builds its paper
        // list from the table.
        papers.close();
        zr::model::SetMapProgramFolder(program);
        // The user folder is only named, not created, so the program folder written above is the
        // one that holds a paper table.
        zr::model::SetMapUserFolder(m_root.path() + QStringLiteral("/user/"));
        // The language is shared by the whole process. It is saved here before English (1) is set,
        // because the tests compare label and message texts literally and TearDown has to put the
        // old value back.
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        m_ini = m_root.path() + QStringLiteral("/ZrMap_Survey.ini");
    }
    void TearDown() override
    {
        // An empty runner drops the lambda a test may have installed; otherwise it would answer
        // the modal dialogs of later tests.
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        zr::model::SetMapProgramFolder(QString());
        zr::model::SetMapUserFolder(QString());
        zr::SetLanguage(m_language);
    }

    static void ChoosePaper(CDlgPageSetup& dlg, int index)
    {
        // The handler is called directly after the selection is set, so the recalculation under
        // test does not depend on a signal reaching the dialog. ChooseLayout works the same way.
        dlg.PaperList()->setCurrentIndex(index);
        dlg.OnSelchangePaper();
    }
    static void ChooseLayout(CDlgPageSetup& dlg, int index)
    {
        dlg.LayoutList()->setCurrentIndex(index);
        dlg.OnSelchangeLayout();
    }
    // The order is top, left, bottom, right, the same as in the settings file. All four are plain
    // strings, so swapped arguments would compile unnoticed.
    static void SetMargins(CDlgPageSetup& dlg, const char* top, const char* left, const char* bottom,
                           const char* right)
    {
        dlg.TopEdit()->setText(QString::fromLatin1(top));
        dlg.LeftEdit()->setText(QString::fromLatin1(left));
        dlg.BottomEdit()->setText(QString::fromLatin1(bottom));
        dlg.RightEdit()->setText(QString::fromLatin1(right));
    }
    QString Stored(const char* key) const
    {
        // Returns the raw text of the key, so callers compare "297.00" and "1" as strings and
        // notice a change of number format as well as of value.
        return zr::ZrIniFile(m_ini).GetString(QStringLiteral("PageSetup"), QString::fromLatin1(key));
    }
    QByteArray IniBytes() const
    {
        QFile f(m_ini);
        // A file that cannot be opened gives empty bytes, the same as an empty file. A before and
        // after comparison therefore proves something only when the file is known to exist, as it
        // does in the mode test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
    QString m_ini;
    int m_language = 1;
};

TEST_F(PageSetup, OpensOnA4LandscapeWithTwoCentimetreMargins)
{
    CDlgPageSetup dlg(0);
    dlg.SetSettingsFile(m_ini); // no file yet: the defaults stand
    dlg.OnInitDialog();

    ASSERT_EQ(dlg.PaperList()->count(), 4);
    EXPECT_EQ(dlg.PaperList()->itemText(kDefine), QStringLiteral("Define"));
    EXPECT_EQ(dlg.PaperList()->currentIndex(), kA4);
    EXPECT_EQ(dlg.LayoutList()->currentText(), QStringLiteral("Horizontal"));
    EXPECT_EQ(dlg.WidthEdit()->text(), QStringLiteral("297"));
    EXPECT_EQ(dlg.HeightEdit()->text(), QStringLiteral("210"));
    for (QLineEdit* margin : {dlg.TopEdit(), dlg.LeftEdit(), dlg.BottomEdit(), dlg.RightEdit()})
        EXPECT_EQ(margin->text(), QStringLiteral("20"));
    EXPECT_EQ(dlg.FrameSizeEdit()->text(), QStringLiteral("2"));
    // The label gives the area inside the margins, not the paper: 210 - 20 - 20 = 170 high and 297
    // - 20 - 20 = 257 wide.
    EXPECT_EQ(dlg.SizeLabel()->text(), QStringLiteral("Size: Height 170 mm Width 257 mm"));
    EXPECT_EQ(dlg.FrameColorButton()->ShownColor(), 0x141414u);
    EXPECT_EQ(dlg.m_nPaperSel, kA4);
    EXPECT_EQ(dlg.m_nLayoutSel, 0);

    // A paper name no longer in the table opens on "Define".
    CDlgPageSetup gone(1);
    gone.m_strPaper = QStringLiteral("Letter");
    gone.OnInitDialog();
    EXPECT_EQ(gone.PaperList()->currentIndex(), kDefine);
}

TEST_F(PageSetup, PaperAndOrientationSetTheSize)
{
    struct Step {
        int paper;  // -1: leave
        int layout; // -1: leave
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* width;
        const char* height;
        const char* size;
    };
    // Horizontal puts the longer side across and vertical the shorter one, however the table
    // stores the paper; that is why Wide, stored as 29.7 x 21, still turns to 210 x 297. Two
    // decimals show that the dialog rewrote the size, while the bare "297" of the last case shows
    // that the edits were left untouched. The size line takes 40 mm of margins off each side, so
    // A3 across gives 420 - 40 = 380.
    const Case cases[] = {
        {"upright A4 turned vertical", {{-1, 1}}, "210.00", "297.00", "Size: Height 257 mm Width 170 mm"},
        {"back to horizontal", {{-1, 1}, {-1, 0}}, "297.00", "210.00", "Size: Height 170 mm Width 257 mm"},
        {"landscape-stored paper vertical", {{kWide, -1}, {-1, 1}}, "210.00", "297.00",
         "Size: Height 257 mm Width 170 mm"},
        {"A3 horizontal", {{kA3, -1}}, "420.00", "297.00", "Size: Height 257 mm Width 380 mm"},
        {"Define keeps the size", {{kDefine, -1}, {-1, 1}}, "297", "210", "Size: Height 170 mm Width 257 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgPageSetup dlg(1);
        dlg.OnInitDialog();
        for (const Step& s : c.steps) {
            if (s.paper >= 0)
                ChoosePaper(dlg, s.paper);
            if (s.layout >= 0)
                ChooseLayout(dlg, s.layout);
        }
        EXPECT_EQ(dlg.WidthEdit()->text(), QString::fromLatin1(c.width));
        EXPECT_EQ(dlg.HeightEdit()->text(), QString::fromLatin1(c.height));
        EXPECT_EQ(dlg.SizeLabel()->text(), QString::fromLatin1(c.size));
    }
}

TEST_F(PageSetup, A4VerticalGivesUprightPageWithMainViewInsideMargins)
{
    // Through the new-map path: the runner picks "Vertical" and presses OK.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        // The cast is unchecked, so this runner suits only calls that open a CDlgPageSetup. It
        // returns the dialog's own result, which lets a refused OK reach the caller as something
        // other than accepted.
        auto& dlg = static_cast<CDlgPageSetup&>(d);
        ChooseLayout(dlg, 1);
        dlg.accept();
        return dlg.result();
    });
    const std::optional<NewPageSetup> r = zr::section::AskNewPageSetup(m_ini);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->page.strPaperName, QStringLiteral("A4"));
    EXPECT_EQ(r->page.nLayout, 1);
    EXPECT_DOUBLE_EQ(r->page.dWidth, 21.0);
    EXPECT_DOUBLE_EQ(r->page.dHeight, 29.7);
    EXPECT_DOUBLE_EQ(r->page.dTopMargin, 2.0);
    EXPECT_DOUBLE_EQ(r->page.dLeftMargin, 2.0);
    EXPECT_DOUBLE_EQ(r->page.dBottomMargin, 2.0);
    EXPECT_DOUBLE_EQ(r->page.dRightMargin, 2.0);
    EXPECT_DOUBLE_EQ(r->mainView.xmin, 2.0);
    // The main view is the page less its margins, in centimetres: 21 - 2 = 19 across and 29.7 - 2
    // = 27.7 up. The frame size is converted as well, from 2 mm to 0.2.
    EXPECT_DOUBLE_EQ(r->mainView.xmax, 19.0);
    EXPECT_DOUBLE_EQ(r->mainView.ymin, 2.0);
    EXPECT_DOUBLE_EQ(r->mainView.ymax, 27.7);
    EXPECT_EQ(r->frameColor, 0x141414u);
    EXPECT_DOUBLE_EQ(r->frameSize, 0.2);
    // The table's own size: still a named paper.
    EXPECT_EQ(Stored("Paper"), QStringLiteral("1"));

    // Cancel gives nothing.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(zr::section::AskNewPageSetup(m_ini).has_value());
}

TEST_F(PageSetup, MarginsThatLeaveNoAreaAreRefused)
{
    struct Case {
        const char* width;
        const char* height;
        const char* top;
        const char* left;
        const char* bottom;
        const char* right;
        bool accepted;
    };
    // Sizes and margins are in millimetres. The first case leaves 297 - 150 - 147 = 0, the second
    // 210 - 120 - 100 = -10 and the third 297 - 200 - 200 = -103. The last leaves 0.1 mm each way
    // (297 - 148 - 148.9 and 210 - 104.9 - 105), so the limit is an area above zero and not some
    // minimum size.
    const Case cases[] = {
        {"297", "210", "20", "150", "20", "147", false}, // margins meet across
        {"297", "210", "120", "20", "100", "20", false}, // and down
        {"297", "210", "20", "200", "20", "200", false}, // crossed
        {"0", "210", "0", "0", "0", "0", false},         // no width at all
        {"297", "210", "104.9", "148", "105", "148.9", true}, // a sliver left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + c.right + " " + c.top + " " + c.bottom);
        // A dialog in mode 0 restores what it finds in the file, and the check below expects no
        // file after a refusal, so each case starts without one. The message records are cleared
        // for the same reason: they would otherwise add up over the cases.
        QFile::remove(m_ini);
        zr::ZrUiScript::ClearRecords();
        CDlgPageSetup dlg(0);
        dlg.SetSettingsFile(m_ini);
        dlg.OnInitDialog();
        dlg.WidthEdit()->setText(QString::fromLatin1(c.width));
        dlg.HeightEdit()->setText(QString::fromLatin1(c.height));
        SetMargins(dlg, c.top, c.left, c.bottom, c.right);
        EXPECT_EQ(dlg.OnBnClickedOk(), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
            const NewPageSetup r = zr::section::PageSetupFromDialog(dlg);
            EXPECT_FALSE(r.mainView.IsEmpty());
            EXPECT_GT(r.mainView.xmax, r.mainView.xmin);
            EXPECT_GT(r.mainView.ymax, r.mainView.ymin);
            continue;
        }
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("The set range is NULL!")});
        // Nothing taken, nothing remembered.
        EXPECT_DOUBLE_EQ(dlg.m_dWidth, 297.0);
        EXPECT_DOUBLE_EQ(dlg.m_dLeft, 20.0);
        EXPECT_FALSE(QFileInfo::exists(m_ini));
        // The page record alone gives no main view either.
        zr::model::PageSetupParam page;
        // The page record is in centimetres, hence the division by 10 of what was typed.
        // MainViewRect has to refuse the same inputs as the dialog, since it can be called with a
        // record that did not pass through OK.
        page.dWidth = zr::Atof(QString::fromLatin1(c.width)) / 10;
        page.dHeight = zr::Atof(QString::fromLatin1(c.height)) / 10;
        page.dTopMargin = zr::Atof(QString::fromLatin1(c.top)) / 10;
        page.dLeftMargin = zr::Atof(QString::fromLatin1(c.left)) / 10;
        page.dBottomMargin = zr::Atof(QString::fromLatin1(c.bottom)) / 10;
        page.dRightMargin = zr::Atof(QString::fromLatin1(c.right)) / 10;
        EXPECT_FALSE(zr::section::MainViewRect(page).has_value());
    }

    // A length that is no number is the base's check, before the range.
    zr::ZrUiScript::ClearRecords();
    CDlgPageSetup dlg(1);
    dlg.OnInitDialog();
    dlg.RightEdit()->setText(QStringLiteral("2x"));
    EXPECT_FALSE(dlg.OnBnClickedOk());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages()[0], QStringLiteral("\"Right\" must be a number."));
}

TEST_F(PageSetup, TypedSizeKeepsTheNameButRemembersDefine)
{
    CDlgPageSetup dlg(0);
    dlg.SetSettingsFile(m_ini);
    dlg.OnInitDialog();
    dlg.WidthEdit()->setText(QStringLiteral("300"));
    ASSERT_TRUE(dlg.OnBnClickedOk());
    EXPECT_EQ(dlg.m_strPaper, QStringLiteral("A4"));
    EXPECT_DOUBLE_EQ(dlg.m_dWidth, 30.0);
    // 300 x 210 matches no size in the table, so OK moves the list to "Define" and stores entry 0,
    // while the name stays A4. An unchanged size stores the paper's own entry, as the vertical A4
    // test shows with "1".
    EXPECT_EQ(dlg.PaperList()->currentIndex(), kDefine);
    EXPECT_EQ(Stored("Paper"), QStringLiteral("0"));
}

TEST_F(PageSetup, ModeZeroRemembersInputsModeOneLeavesThemAlone)
{
    {
        CDlgPageSetup dlg(0);
        dlg.SetSettingsFile(m_ini);
        dlg.OnInitDialog();
        ChoosePaper(dlg, kA3);
        ChooseLayout(dlg, 1);
        SetMargins(dlg, "15", "10", "25", "30");
        dlg.FrameSizeEdit()->setText(QStringLiteral("3.5"));
        zr::ZrUiScript::PushColorAnswer(QColor(1, 2, 3));
        dlg.OnFrameColor();
        // Colours are packed with red in the lowest byte, so QColor(1, 2, 3) becomes 0x030201. The
        // settings file stores it in decimal: 3 * 65536 + 2 * 256 + 1 = 197121.
        EXPECT_EQ(dlg.m_clrFrame, 0x030201u);
        EXPECT_EQ(dlg.FrameColorButton()->ShownColor(), 0x030201u);
        zr::ZrUiScript::PushColorAnswer(QColor()); // cancelled: unchanged
        dlg.OnFrameColor();
        EXPECT_EQ(dlg.m_clrFrame, 0x030201u);
        ASSERT_TRUE(dlg.OnBnClickedOk());
    }
    // The lists are compared in order, so both the set of ten keys and the sequence in which they
    // are written are fixed here.
    EXPECT_EQ(zr::GetPrivateProfileKeys(QStringLiteral("PageSetup"), m_ini),
              (QStringList{"Paper", "Layout", "FrameColor", "Width", "Height", "Top", "Left", "Bottom", "Right",
                           "FrameSize"}));
    EXPECT_EQ(Stored("Paper"), QStringLiteral("2"));
    EXPECT_EQ(Stored("Layout"), QStringLiteral("1"));
    EXPECT_EQ(Stored("FrameColor"), QStringLiteral("197121"));
    EXPECT_EQ(Stored("Width"), QStringLiteral("297.00"));
    EXPECT_EQ(Stored("Height"), QStringLiteral("420.00"));

    CDlgPageSetup again(0);
    again.SetSettingsFile(m_ini);
    again.OnInitDialog();
    EXPECT_EQ(again.PaperList()->currentIndex(), kA3);
    EXPECT_EQ(again.LayoutList()->currentIndex(), 1);
    EXPECT_EQ(again.m_nPaperSel, kA3);
    EXPECT_EQ(again.m_clrFrame, 0x030201u);
    EXPECT_EQ(again.FrameColorButton()->ShownColor(), 0x030201u);
    EXPECT_EQ(again.WidthEdit()->text(), QStringLiteral("297.00"));
    EXPECT_EQ(again.HeightEdit()->text(), QStringLiteral("420.00"));
    EXPECT_EQ(again.TopEdit()->text(), QStringLiteral("15"));
    EXPECT_EQ(again.RightEdit()->text(), QStringLiteral("30"));
    EXPECT_EQ(again.FrameSizeEdit()->text(), QStringLiteral("3.5"));
    // The size line tells what the restored edits give.
    EXPECT_EQ(again.SizeLabel()->text(), QStringLiteral("Size: Height 380 mm Width 257 mm"));
    // Turning the restored upright paper back lays it across.
    ChooseLayout(again, 0);
    EXPECT_EQ(again.WidthEdit()->text(), QStringLiteral("420.00"));
    EXPECT_EQ(again.HeightEdit()->text(), QStringLiteral("297.00"));

    // Mode 1 starts from the page and neither reads nor writes the file.
    const QByteArray before = IniBytes();
    CDlgPageSetup page(1);
    page.SetSettingsFile(m_ini);
    zr::model::PageSetupParam param;
    // The lower-case name still finds the table's A4, and after OK the record carries the table's
    // spelling. The file holds an upright A3 at this point, so opening on A4 across shows that it
    // was not read.
    param.strPaperName = QStringLiteral("a4");
    param.nLayout = 0;
    param.dWidth = 29.7;
    param.dHeight = 21.0;
    param.dTopMargin = param.dLeftMargin = param.dBottomMargin = param.dRightMargin = 1.0;
    zr::section::LoadPageSetup(page, param, 0.5, 0x00FF00);
    page.OnInitDialog();
    EXPECT_EQ(page.PaperList()->currentIndex(), kA4);
    EXPECT_EQ(page.LayoutList()->currentIndex(), 0);
    EXPECT_EQ(page.TopEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(page.FrameSizeEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(page.m_clrFrame, 0x00FF00u);
    ASSERT_TRUE(page.OnBnClickedOk());
    const NewPageSetup r = zr::section::PageSetupFromDialog(page);
    EXPECT_EQ(r.page.strPaperName, QStringLiteral("A4"));
    EXPECT_DOUBLE_EQ(r.page.dTopMargin, 1.0);
    EXPECT_DOUBLE_EQ(r.frameSize, 0.5);
    EXPECT_EQ(IniBytes(), before);
}

TEST_F(PageSetup, DamagedSettingsChangeNothing)
{
    QFile f(m_ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each key is judged by itself. Entry 99 is beyond the four papers, -1 is no layout, 16777216
    // is one above the largest 24-bit colour 0xFFFFFF, and empty sizes are passed over; all of
    // these fall back to the defaults, while the valid Top=12 is still restored.
    f.write("[PageSetup]\r\nPaper=99\r\nLayout=-1\r\nFrameColor=16777216\r\nWidth=\r\nHeight=\r\n"
            "Top=12\r\n");
    f.close();
    CDlgPageSetup dlg(0);
    dlg.SetSettingsFile(m_ini);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.PaperList()->currentIndex(), kA4);
    EXPECT_EQ(dlg.LayoutList()->currentIndex(), 0);
    EXPECT_EQ(dlg.m_clrFrame, 0x141414u);
    EXPECT_EQ(dlg.WidthEdit()->text(), QStringLiteral("297"));
    EXPECT_EQ(dlg.HeightEdit()->text(), QStringLiteral("210"));
    EXPECT_EQ(dlg.TopEdit()->text(), QStringLiteral("12"));
}

TEST_F(PageSetup, ChineseTextsFitAndDefineKeepsItsName)
{
    const QString shots = qEnvironmentVariable("ZR_SHOT_DIR");
    for (const int language : {1, 0}) {
        zr::SetLanguage(language);
        CDlgPageSetup dlg(1);
        dlg.OnInitDialog();
        // The layout is activated once so that sizeHint reflects the current language's texts, and
        // again after the resize so that the labels get their final widths before they are
        // measured.
        dlg.layout()->activate();
        dlg.resize(dlg.sizeHint());
        dlg.layout()->activate();
        const QPixmap shot = dlg.grab(); // lays the dialog out as shown
        for (const QLabel* label : dlg.findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_LE(dlg.width(), 640);
        // Pictures are saved only when ZR_SHOT_DIR is set; an ordinary run writes none.
        if (!shots.isEmpty())
            shot.save(QDir(shots).filePath(QStringLiteral("PageSettings_%1.png").arg(language)));
        if (language == 0) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("页面设置"));
            EXPECT_EQ(dlg.PaperList()->itemText(kDefine), QStringLiteral("自定义"));
            ChoosePaper(dlg, kDefine);
            ASSERT_TRUE(dlg.OnBnClickedOk());
            // Only the shown entry is translated. The name kept in the dialog stays "Define", so
            // it does not depend on the language in which the page was set up.
            EXPECT_EQ(dlg.m_strPaper, QStringLiteral("Define"));
        }
    }
}

} // namespace
