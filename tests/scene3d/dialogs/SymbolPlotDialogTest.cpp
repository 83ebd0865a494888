// "3D Symbol Map" driven without exec(): the column lists and defaults, the
// clipping range from the draw column's statistics, the default size, the
// remembered inputs, the colour template lookup and the replacement of a
// layer of the name only after the new one is built.
#include "scene3d/dialogs/CDlgClrSymbolsPlot.h"

#include "TestSupport.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/items/ItemsFeedback.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSymbolPlots.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using zr::scene3d::C3DSymbolPlots;

namespace {

// Builds a small line database in memory, opens the symbol dialog on it and calls its handlers
// directly, then checks the fields, the layer in the scene and the settings file. MakeDatabase
// comes first, then Remember for values the dialog should start from, then Open, which reads both.
// Results are seen in three places: questions in ZrUiScript, build errors in the last message of
// zr::items, and remembered inputs through Remembered.
class SymbolPlotDialogTest : public zr::scene3d::test::Dialog3DTest {
protected:
    void SetUp() override
    {
        Dialog3DTest::SetUp();
        // Both records are shared by the whole process; without clearing them a test could find a
        // message left by an earlier one.
        zr::ZrUiScript::ClearRecords();
        zr::items::ClearLastMessage();
        QFile f(dir.File(QStringLiteral("rainbow.tbl")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("red green blue\n0 0 255\n0 255 0\n255 0 0\n");
        m_defaultTable = dir.File(QStringLiteral("default.tbl"));
        QFile::copy(dir.File(QStringLiteral("rainbow.tbl")), m_defaultTable);
    }
    void TearDown() override
    {
        // Progress hooks are shared too. One that cancels would stop the statistics of later tests
        // as well, so they are removed after every test.
        zr::items::SetProgressHooks({});
        Dialog3DTest::TearDown();
    }

    // Columns X, Y, Mag, Alt; `lines` lines of `rows` rows, Mag from 100 by
    // 10 per row, Alt 50 everywhere (or null with nullAlt).
    void MakeDatabase(int lines, int rows, bool nullAlt = false)
    {
        // Replaces the database of an earlier call. Dialogs hold a plain pointer to it, so one
        // opened before must not be used on its data afterwards; the tests open a new one.
        db = std::make_unique<ZrDataBase>();
        // The file name matters: its base, Survey, becomes part of the layer name
        // Symbol_Survey_Mag.
        db->SetDbPath(dir.File(QStringLiteral("Survey.zdb")));
        for (const char* name : {"X", "Y", "Mag", "Alt"})
            db->AddChannel(QString::fromLatin1(name), ZR_STYLE_NUMERIC);
        db->SetXIndex(0);
        db->SetYIndex(1);
        for (int l = 0; l < lines; ++l) {
            ZrLine* line = db->GetLine(db->AddLine(rows, QStringLiteral("Line"), QString::number(l + 1)));
            // Lines have to be selected to count; a test that wants one left out clears this again
            // before opening the dialog.
            line->SetLineSelect(true);
            std::vector<double> x, y, mag, alt;
            for (int r = 0; r < rows; ++r) {
                x.push_back(500000 + 10.0 * r);
                y.push_back(3500000 + 100.0 * l);
                // With 11 rows Mag runs from 100 to 200, with 20 rows from 100 to 290. The clip
                // texts the tests expect follow from these ranges.
                mag.push_back(100 + 10.0 * r);
                alt.push_back(nullAlt ? ZR_NULL_VALUE : 50);
            }
            line->GetChannel(0)->SetChannelData(x.data(), rows);
            line->GetChannel(1)->SetChannelData(y.data(), rows);
            line->GetChannel(2)->SetChannelData(mag.data(), rows);
            line->GetChannel(3)->SetChannelData(alt.data(), rows);
        }
        db->SetIndex(0);
    }

    QString Ini() const { return dir.File(QStringLiteral("Survey3D.ini")); }

    void Remember(const QString& key, const QString& value)
    {
        // The file is loaded before it is saved, so keys from earlier calls stay. Must be called
        // before Open, because the dialog reads the settings once, in OnInitDialog.
        zr::ZrIniFile ini;
        ini.Load(Ini());
        ini.SetString(QStringLiteral("ClrSymbolsPlot"), key, value);
        ASSERT_TRUE(ini.SaveAs(Ini()));
    }
    QString Remembered(const QString& key) const
    {
        // Reads the file anew on each call, so it shows what the dialog saved and not what it
        // holds in its fields.
        zr::ZrIniFile ini;
        ini.Load(Ini());
        return ini.GetString(QStringLiteral("ClrSymbolsPlot"), key);
    }

    std::unique_ptr<CDlgClrSymbolsPlot> Open()
    {
        // Everything is set before OnInitDialog: the column lists need the database, and the
        // remembered inputs need the settings file.
        auto d = std::make_unique<CDlgClrSymbolsPlot>();
        d->SetScene(&scene);
        d->SetDatabase(db.get());
        d->SetDefaultColorTable(m_defaultTable);
        d->SetSettingsFile(Ini(), dir.Path());
        d->OnInitDialog();
        return d;
    }

    // As a member of the fixture it outlives the dialogs, which are locals of the test bodies and
    // do not own it.
    std::unique_ptr<ZrDataBase> db;
    QString m_defaultTable;
};

} // namespace

TEST(SymbolPlotDialogRules, DefaultSizeAndClippingTexts)
{
    // The limit lies exactly at 1000 points: 999 still gives 1. The last value does not fit into
    // 32 bits, so the count has to be passed on as a 64-bit number.
    EXPECT_EQ(zr::scene3d::DefaultSymbolSizeText(0), QStringLiteral("1"));
    EXPECT_EQ(zr::scene3d::DefaultSymbolSizeText(999), QStringLiteral("1"));
    EXPECT_EQ(zr::scene3d::DefaultSymbolSizeText(1000), QStringLiteral("3"));
    EXPECT_EQ(zr::scene3d::DefaultSymbolSizeText(5000000000LL), QStringLiteral("3"));
    // The margin is one percent of the range on each side: 0 to 100 gives 1, so -1 and 101; 10.5
    // to 20.5 gives 0.1, so 10.4 and 20.6. A single value has no range and stays as it is.
    const struct {
        double low, high;
        const char* a;
        const char* b;
    } cases[] = {{0, 100, "-1", "101"}, {10.5, 20.5, "10.4", "20.6"}, {7, 7, "7", "7"}, {-50, 50, "-51", "51"}};
    for (const auto& c : cases) {
        QString a, b;
        zr::scene3d::SymbolClipTexts(c.low, c.high, a, b);
        EXPECT_EQ(a, QString::fromLatin1(c.a));
        EXPECT_EQ(b, QString::fromLatin1(c.b));
    }
}

TEST_F(SymbolPlotDialogTest, OpensWithTheColumnsDefaultsAndTheDrawColumnsRangeWidenedByOnePercent)
{
    MakeDatabase(2, 11);
    // Remembered clip texts give way to the draw column's statistics.
    Remember(QStringLiteral("ClipMin"), QStringLiteral("-7"));
    Remember(QStringLiteral("ClipMax"), QStringLiteral("7"));
    Remember(QStringLiteral("SymbolType"), QStringLiteral("9"));
    auto d = Open();
    EXPECT_EQ(d->m_drawColumn->count(), 4);
    EXPECT_EQ(d->m_drawColumn->currentText(), QStringLiteral("Mag"));
    EXPECT_EQ(d->m_colorReference->currentText(), QStringLiteral("Mag"));
    // One more than the four columns because "None" comes first, so a mask index is the column
    // index plus one.
    EXPECT_EQ(d->m_maskColumn->count(), 5);
    EXPECT_EQ(d->m_maskColumn->currentText(), QStringLiteral("None"));
    // An index the list does not have selects nothing.
    EXPECT_EQ(d->m_symbolType->currentIndex(), -1);
    EXPECT_EQ(d->m_symbolSize->text(), QStringLiteral("1.0"));
    EXPECT_EQ(d->m_colorType->currentIndex(), 0);
    EXPECT_EQ(d->SingleColor(), 0x141414u);
    EXPECT_EQ(d->m_transform->currentIndex(), 0);
    EXPECT_EQ(d->m_template->text(), QStringLiteral("default.tbl"));
    // Mag runs 100 .. 200 on both lines.
    EXPECT_EQ(d->m_clipMin->text(), QStringLiteral("99"));
    EXPECT_EQ(d->m_clipMax->text(), QStringLiteral("201"));
    // Single colour: the colour button only.
    EXPECT_TRUE(d->m_colorButton->isEnabled());
    EXPECT_FALSE(d->m_colorReference->isEnabled());
    EXPECT_FALSE(d->m_transform->isEnabled());
    EXPECT_FALSE(d->m_template->isEnabled());
    EXPECT_FALSE(d->m_browse->isEnabled());
    // Changing the index is enough: the dialog reacts to the combo box itself and switches the
    // fields over.
    d->m_colorType->setCurrentIndex(1);
    EXPECT_FALSE(d->m_colorButton->isEnabled());
    EXPECT_TRUE(d->m_colorReference->isEnabled());
    EXPECT_TRUE(d->m_browse->isEnabled());
}

TEST_F(SymbolPlotDialogTest, AColumnWithoutValuesOrACancelledCountKeepsTheClippingTexts)
{
    MakeDatabase(1, 20, true);
    Remember(QStringLiteral("ClipMin"), QStringLiteral("-7"));
    Remember(QStringLiteral("ClipMax"), QStringLiteral("7"));
    Remember(QStringLiteral("ZChannel"), QStringLiteral("3")); // Alt: null everywhere
    auto d = Open();
    EXPECT_EQ(d->m_drawColumn->currentText(), QStringLiteral("Alt"));
    EXPECT_EQ(d->m_clipMin->text(), QStringLiteral("-7"));
    // False means that the clip texts were not replaced. A column of nulls has no minimum or
    // maximum, so the remembered values are the best there is.
    EXPECT_FALSE(d->OnDrawColumnChanged());
    EXPECT_EQ(d->m_clipMin->text(), QStringLiteral("-7"));
    EXPECT_EQ(d->m_clipMax->text(), QStringLiteral("7"));

    zr::items::ProgressHooks cancel;
    // A step that returns false is the user's Cancel. The hook is in place before the column
    // changes, so a count started by the change itself is cancelled as well.
    cancel.step = [](int, int) { return false; };
    zr::items::SetProgressHooks(cancel);
    d->m_drawColumn->setCurrentIndex(2);
    EXPECT_FALSE(d->OnDrawColumnChanged());
    EXPECT_EQ(d->m_clipMin->text(), QStringLiteral("-7"));
    zr::items::SetProgressHooks({});
    EXPECT_TRUE(d->OnDrawColumnChanged());
    // One percent of 290 - 100 is 1.9, and 100 - 1.9 = 98.1. The same call succeeds as soon as the
    // hook is gone, so a cancelled count leaves nothing behind.
    EXPECT_EQ(d->m_clipMin->text(), QStringLiteral("98.1"));
}

TEST_F(SymbolPlotDialogTest, DefaultSizeCountsTheSelectedPoints)
{
    // 2 x 500 reaches the limit of 1000 just by adding the lines together; counted singly, each
    // would give size 1.
    const struct {
        int lines, rows;
        const char* size;
    } cases[] = {{1, 999, "1"}, {2, 500, "3"}, {1, 1000, "3"}};
    for (const auto& c : cases) {
        MakeDatabase(c.lines, c.rows);
        auto d = Open();
        d->OnDefaultSize();
        EXPECT_EQ(d->m_symbolSize->text(), QString::fromLatin1(c.size)) << c.lines << " x " << c.rows;
    }
    // Unselected lines do not count.
    MakeDatabase(2, 500);
    // Leaves 500 selected points out of 1000, which is below the limit again.
    db->GetLine(1)->SetLineSelect(false);
    auto d = Open();
    d->OnDefaultSize();
    EXPECT_EQ(d->m_symbolSize->text(), QStringLiteral("1"));
}

TEST_F(SymbolPlotDialogTest, OkBuildsTheLayerAndRemembersTheInputsAsTyped)
{
    MakeDatabase(2, 11);
    auto d = Open();
    d->m_symbolSize->setText(QStringLiteral("1.5"));
    // An empty clip field is allowed: the layer gets -1 for it, but the settings keep the empty
    // text, as typed.
    d->m_clipMin->clear();
    d->m_maskColumn->setCurrentIndex(4); // Alt
    d->m_colorType->setCurrentIndex(1);
    d->m_transform->setCurrentIndex(1);
    d->m_template->setText(QStringLiteral("rainbow")); // found with ".tbl" added
    ASSERT_TRUE(d->OnOK());
    C3DSymbolPlots* layer = d->ResultLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Symbol_Survey_Mag")), layer);
    EXPECT_EQ(layer->LayerType, 1);
    EXPECT_EQ(layer->ZChannel, 2);
    // The mask is stored as its place in the list, where "None" is 0, so Alt is 4. ZChannel holds
    // the plain column index, so Mag is 2 there.
    EXPECT_EQ(layer->MaskChannel, 4);
    // The layer keeps twice the size shown in the dialog: 1.5 becomes 3.0. Editing halves it
    // again.
    EXPECT_EQ(layer->SymbolSize, 3.0f);
    EXPECT_EQ(layer->ClipMin, -1.0);
    EXPECT_EQ(layer->ClipMax, 201.0);
    EXPECT_EQ(layer->ColorType, 1);
    EXPECT_EQ(layer->ColorChannel, 2);
    EXPECT_EQ(layer->ColorMode, 1);
    EXPECT_EQ(layer->ColorTblPath, dir.File(QStringLiteral("rainbow.tbl")));
    EXPECT_EQ(layer->Colors.size(), 3u);
    // Two lines of 11 rows, none of them dropped.
    EXPECT_EQ(layer->Points().size(), 22u);

    EXPECT_EQ(Remembered(QStringLiteral("ZChannel")), QStringLiteral("2"));
    EXPECT_EQ(Remembered(QStringLiteral("MaskChannel")), QStringLiteral("4"));
    EXPECT_EQ(Remembered(QStringLiteral("SymbolType")), QStringLiteral("0"));
    EXPECT_EQ(Remembered(QStringLiteral("SymbolSize")), QStringLiteral("1.5"));
    EXPECT_EQ(Remembered(QStringLiteral("ClipMin")), QString());
    EXPECT_EQ(Remembered(QStringLiteral("ClipMax")), QStringLiteral("201"));
    EXPECT_EQ(Remembered(QStringLiteral("ColorType")), QStringLiteral("1"));
    // The colour is written as a decimal number: 0x141414 is stored as 1315860.
    EXPECT_EQ(Remembered(QStringLiteral("FixedColor")), QString::number(0x141414));
    EXPECT_EQ(Remembered(QStringLiteral("ColorMode")), QStringLiteral("1"));
    // The settings keep the name without the extension, although the layer has the full path of
    // the file that was found.
    EXPECT_EQ(Remembered(QStringLiteral("ColorTblName")), QStringLiteral("rainbow"));

    // The next run starts from them; only the name is kept, looked up in
    // the default template's folder.
    auto again = Open();
    EXPECT_EQ(again->m_maskColumn->currentIndex(), 4);
    EXPECT_EQ(again->m_colorType->currentIndex(), 1);
    EXPECT_EQ(again->m_template->text(), QStringLiteral("rainbow"));
    EXPECT_EQ(again->TemplateFolder(), dir.Path() + QLatin1Char('/'));
    EXPECT_TRUE(again->m_template->isEnabled());
}

TEST_F(SymbolPlotDialogTest, AMissingTemplateOrAFailedCheckKeepsTheDialogOpenAndRemembersNothing)
{
    MakeDatabase(1, 5);
    auto d = Open();
    d->m_colorType->setCurrentIndex(1);
    d->m_template->setText(QStringLiteral("absent.tbl"));
    EXPECT_FALSE(d->OnOK());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(QStringLiteral("The color template does not exist!")));
    // Corrects the template so that the negative size is the one thing left to refuse.
    d->m_template->setText(QStringLiteral("rainbow.tbl"));
    d->m_symbolSize->setText(QStringLiteral("-2"));
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 0);
    // This test does not call Remember, so the settings file could exist only if a refused OK had
    // written it.
    EXPECT_FALSE(QFile::exists(Ini()));
}

TEST_F(SymbolPlotDialogTest, ALayerOfTheNameIsReplacedOnlyByOneBuiltAndOnYes)
{
    MakeDatabase(1, 5);
    auto first = Open();
    ASSERT_TRUE(first->OnOK());
    C3DSymbolPlots* old = first->ResultLayer();
    ASSERT_EQ(old->Points().size(), 5u);

    // No: the dialog stays open, the scene as it was.
    MakeDatabase(1, 7);
    auto d = Open();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Symbol_Survey_Mag")), old);

    // Yes, but the build fails (no Y column): the old layer stays, the user
    // is told why and the dialog stays open.
    db->SetYIndex(-1);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Symbol_Survey_Mag")), old);
    EXPECT_EQ(zr::items::LastMessage(), QStringLiteral("The database does not specify the X and Y columns!"));
    // The result stays null until a build succeeds, so a caller can not pick up a layer that is
    // not in the scene.
    EXPECT_EQ(d->ResultLayer(), nullptr);

    // Yes with a build that succeeds: swapped.
    db->SetYIndex(1);
    // Each attempt asks again, so each needs its own answer. The old pointer is not used after
    // this swap.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Symbol_Survey_Mag")), d->ResultLayer());
    EXPECT_EQ(d->ResultLayer()->Points().size(), 7u);
}

TEST_F(SymbolPlotDialogTest, EditingALayerStartsFromItsInputs)
{
    MakeDatabase(1, 5);
    // A plain local that is not in the scene: the dialog just reads its starting values here. It
    // is declared before the dialog and so outlives it.
    C3DSymbolPlots layer;
    layer.ZChannel = 3;
    // In the mask list 3 is Mag, while ZChannel 3 is Alt. Using the same number for both would
    // expose a mix-up of the two ways of counting.
    layer.MaskChannel = 3;
    layer.SymbolType = 2;
    layer.SymbolSize = 5.0f;
    layer.ColorType = 1;
    layer.FixedColor = 0x0000FF;
    layer.ColorChannel = 2;
    layer.ColorMode = 1;
    layer.ColorTblPath = dir.File(QStringLiteral("rainbow.tbl"));
    auto d = std::make_unique<CDlgClrSymbolsPlot>();
    d->SetScene(&scene);
    d->SetDatabase(db.get());
    // No settings file and no default table are given, so the values checked below come from the
    // layer itself.
    d->SetEditedLayer(&layer);
    d->OnInitDialog();
    EXPECT_EQ(d->m_drawColumn->currentText(), QStringLiteral("Alt"));
    EXPECT_EQ(d->m_maskColumn->currentText(), QStringLiteral("Mag"));
    EXPECT_EQ(d->m_symbolType->currentIndex(), 2);
    // The stored size of 5.0 is shown as half of it, the reverse of the doubling on OK.
    EXPECT_EQ(d->m_symbolSize->text(), QStringLiteral("2.5"));
    EXPECT_EQ(d->m_colorType->currentIndex(), 1);
    EXPECT_EQ(d->SingleColor(), 0x0000FFu);
    EXPECT_EQ(d->m_template->text(), QStringLiteral("rainbow.tbl"));
    EXPECT_FALSE(d->m_colorButton->isEnabled());
}
