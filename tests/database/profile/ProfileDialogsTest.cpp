// The profile pane's two settings dialogs: curve settings (styles, X
// channel, log base, colours and colour templates) and curve removal.
#include "database/charts/CChartCtrl.h"
#include "database/profile/CDlgChartDeleteSeries.h"
#include "database/profile/CDlgChartProfile.h"
#include "database/profile/CDlgChartView.h"
#include "database/profile/ZrProfileDialogs.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace profiledialogstest {

// Works the profile pane's two dialogs from inside, with no window loop: a test fills the pane
// with curve groups, installs a runner that takes the place of the modal loop, and operates the
// dialog's controls from there. Results are checked in up to three places: the fields stored in
// the group, the series on the chart, and what the controls show when the dialog opens again.
// Messages, file questions and colour questions go through a scripted queue, so answers must be
// pushed before the handler that asks. The last tests call the colour template reader directly on
// small files they write.
constexpr int kX = 0, kY = 1, kMag = 2, kNote = 3, kEm1 = 4, kEm2 = 5, kEm3 = 6;
// Compared exactly with the stored base, so it has to be the double nearest to e and not a shorter
// approximation.
constexpr double kE = 2.718281828459045;

using zr::profile::ColourTemplate;

// Reduces the pane to its channel lists in group order, so one comparison checks both which groups
// are left and how they are ordered.
std::vector<std::vector<int>> ChannelsOf(const CDlgChartView& pane)
{
    std::vector<std::vector<int>> out;
    for (const ProfileCurveGroup& g : pane.Groups())
        out.push_back(g.channels);
    return out;
}

// Entries are taken unchanged in display order. Trailing blanks count, which is why expected lists
// contain texts such as "Circle ".
QStringList Texts(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class ProfileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected entry texts are those of language 1. One test switches to 0, so TearDown
        // sets it back.
        zr::SetLanguage(1);
        // The colour-template question starts in the default template's
        // folder, which may be written on first use.
        QStandardPaths::setTestModeEnabled(true);
        zr::ZrUiScript::SetScripted(true);
        // The records are static and outlive a fixture, so without this a test would see the
        // messages and pickers of the one before.
        zr::ZrUiScript::ClearRecords();
        db = zrdbtest::MakeSample(QString());
        pane = std::make_unique<CDlgChartView>();
        CDlgChartView::Host host;
        // Looks up db on each call instead of keeping a pointer, and captures the fixture, so the
        // pane must not use its host after the fixture is gone.
        host.database = [this] { return db.get(); };
        // Records each layout mode the pane asks for; the removal test uses this to see when mode
        // 0 is requested.
        host.layout = [this](int mode) { layouts.push_back(mode); };
        pane->SetHost(std::move(host));
        // A fixed size keeps two calls of RenderImage comparable, so a difference comes from the
        // curves and not from the layout.
        pane->resize(400, 300);
    }
    void TearDown() override
    {
        // The installed runner captures this fixture or locals of the test, so it has to be
        // dropped before they are destroyed.
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        zr::SetLanguage(1);
        QStandardPaths::setTestModeEnabled(false);
    }

    // Runs "Profile Curve Settings" with `act` working the dialog; the
    // dialog ends with what `act` leaves as its result (OnOK accepts).
    bool Settings(const std::function<void(CDlgChartProfile&)>& act)
    {
        // Counts from zero for each call. It stays 0 when the pane declines to open a dialog,
        // which is how a test tells that from a cancelled one.
        runs = 0;
        zr::ZrModalDialog::SetRunner([this, act](QDialog& d) {
            ++runs;
            auto* dialog = dynamic_cast<CDlgChartProfile*>(&d);
            // Without the failure a wrong dialog would skip `act` and all the checks inside it,
            // and the test could pass having tested nothing.
            if (!dialog) {
                ADD_FAILURE() << "another dialog ran";
                return int(QDialog::Rejected);
            }
            // An `act` that only looks at controls and calls neither OnOK nor reject therefore
            // ends as a cancel.
            dialog->setResult(QDialog::Rejected);
            act(*dialog);
            return dialog->result();
        });
        return RunProfileCurveSettings(*pane);
    }

    // Runs "Remove Profile Curve", selecting the entries `rows` and pressing OK.
    bool Remove(const std::vector<int>& rows, QStringList* entries = nullptr)
    {
        zr::ZrModalDialog::SetRunner([rows, entries](QDialog& d) {
            auto* dialog = dynamic_cast<CDlgChartDeleteSeries*>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            // The texts are copied before OK is pressed, while the list still shows all the groups
            // on offer.
            if (entries) {
                entries->clear();
                for (int i = 0; i < dialog->List()->count(); ++i)
                    *entries << dialog->List()->item(i)->text();
            }
            // Rows are selected in the order given, so {1, 3} and {3, 1} are different inputs.
            // Each row must exist, since item() gives null beyond the end and is dereferenced
            // here.
            for (int row : rows)
                dialog->List()->item(row)->setSelected(true);
            // OnOK returns false when it refuses to close; the run then counts as a cancel.
            if (!dialog->OnOK())
                return int(QDialog::Rejected);
            return dialog->result();
        });
        return RunRemoveProfileCurves(*pane);
    }

    // A template file of `text` in the scratch folder.
    QString WriteFile(const QString& name, const QByteArray& text)
    {
        const QString path = dir.File(name);
        QFile f(path);
        // Truncate lets a test reuse one file name for case after case. The file is flushed and
        // closed when `f` goes out of scope, before a caller can open the path for reading.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
    // An RGB template of `count` distinct colours; colour i is (i, 2i, 100 + i).
    QString WriteRgbTemplate(int count)
    {
        QByteArray text = "{ red green blue }\r\n";
        for (int i = 0; i < count; ++i)
            text += QByteArray::number(i) + ' ' + QByteArray::number(2 * i) + ' ' + QByteArray::number(100 + i) + "\r\n";
        return WriteFile(QStringLiteral("ramp%1.tbl").arg(count), text);
    }
    // Must stay in step with the rows WriteRgbTemplate writes: RampColour(3) packs (3, 6, 103),
    // the fourth row of the file.
    static std::int32_t RampColour(int i) { return RefFromColour(QColor(i, 2 * i, 100 + i)); }

    // Reads the colours from the chart's series and not from the group's stored list, because the
    // two differ while a template is applied but not yet stored. The group's series ids must be
    // current.
    std::vector<QColor> SeriesColours(const ProfileCurveGroup& g) const
    {
        std::vector<QColor> out;
        for (int id : g.seriesIds)
            out.push_back(pane->Chart()->GetSeries(id)->GetColour());
        return out;
    }

    zrtest::ScratchDir dir;
    // Declared before the pane, so it is destroyed after it; the pane's host hands out this
    // pointer.
    std::unique_ptr<ZrDataBase> db;
    std::unique_ptr<CDlgChartView> pane;
    std::vector<int> layouts;
    int runs = 0;
};

// ---- Curve settings -----------------------------------------------------------

TEST_F(ProfileDialogsTest, AStyleChangeShowsInThePaneAtOnceAndCancelKeepsIt)
{
    // Mag becomes series 0 and the three EM curves start at series 1, which the checks below rely
    // on.
    pane->AddChannelCurve(kMag);
    pane->AddChannelGroup({kEm1, kEm2, kEm3});
    const QImage before = pane->RenderImage();
    const bool ok = Settings([&](CDlgChartProfile& d) {
        EXPECT_EQ(Texts(d.CurveList()), (QStringList{"Mag", "EM"}));
        EXPECT_EQ(Texts(d.YAxisList()), (QStringList{"Mag", "EM"}));
        EXPECT_EQ(Texts(d.SymbolCombo()), (QStringList{"Circle ", "Triangle ", "Rectangle ", "Diamond "}));
        EXPECT_EQ(Texts(d.LineWidthCombo()), (QStringList{"1 pixel ", "2 pixels ", "3 pixels ", "4 pixels "}));
        // Asks whether the control would show if the dialog did, so the answer does not depend on
        // the dialog being on screen.
        EXPECT_FALSE(d.CurveTypeCombo()->isVisibleTo(&d));
        // Symbols are off: their boxes wait for "Data Identifier".
        EXPECT_FALSE(d.SymbolCombo()->isEnabled());
        // setChecked does not emit clicked, so the handler is called by hand. The signal
        // connections have their own test below.
        d.DataIdCheck()->setChecked(true);
        d.OnStyleChanged();
        EXPECT_TRUE(d.SymbolCombo()->isEnabled());
        d.SymbolCombo()->setCurrentIndex(3);
        d.SymbolSizeCombo()->setCurrentIndex(2);
        d.LineWidthCombo()->setCurrentIndex(3);
        // One call takes in everything set above it, since the handler reads the controls
        // together.
        d.OnStyleChanged();
        // The pane shows it while the dialog is open.
        const CChartSeries* mag = pane->Chart()->GetSeries(0);
        EXPECT_EQ(mag->GetShowSymbols(), 1);
        EXPECT_EQ(mag->GetSymbol(), int(CChartSeries::Diamond));
        // The box index counts from 0 and the width from 1, so index 3, "4 pixels ", draws 4 wide
        // while the group stores 3.
        EXPECT_EQ(mag->GetWidth(), 4);
        EXPECT_NE(pane->RenderImage(), before);
        // The other group is untouched.
        EXPECT_EQ(pane->Chart()->GetSeries(1)->GetShowSymbols(), 0);
        EXPECT_EQ(pane->Chart()->GetSeries(1)->GetWidth(), 1);
        // Axis options go to the pane too.
        d.XGridCheck()->setChecked(false);
        d.OnStyleChanged();
        EXPECT_EQ(pane->XGrid(), 0);
        // Cancelling does not roll back: style changes were written to the group and pane as they
        // were made, and the checks after the dialog expect them still there.
        d.reject();
    });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(ok);
    const ProfileCurveGroup& g = pane->Groups()[0];
    EXPECT_EQ(g.dataId, 1);
    EXPECT_EQ(g.symbol, 3);
    EXPECT_EQ(g.symbolSize, 2);
    EXPECT_EQ(g.lineWidth, 3);
    EXPECT_EQ(pane->Groups()[1].dataId, 0);
    EXPECT_EQ(pane->Chart()->GetSeries(0)->GetSymbol(), int(CChartSeries::Diamond));
    // A rebuild keeps it: it is in the group, not only on the chart.
    pane->Refresh();
    EXPECT_EQ(pane->Chart()->GetSeries(0)->GetSymbol(), int(CChartSeries::Diamond));
    EXPECT_EQ(pane->XGrid(), 0);

    // The next opening shows the stored settings.
    Settings([](CDlgChartProfile& d) {
        EXPECT_TRUE(d.DataIdCheck()->isChecked());
        EXPECT_EQ(d.SymbolCombo()->currentIndex(), 3);
        EXPECT_EQ(d.LineWidthCombo()->currentIndex(), 3);
        EXPECT_FALSE(d.XGridCheck()->isChecked());
    });
}

TEST_F(ProfileDialogsTest, EachControlWritesItsOwnSettingWhenTheUserChangesIt)
{
    pane->AddChannelCurve(kMag);
    pane->AddChannelCurve(kY);
    using Group = ProfileCurveGroup;
    struct Case {
        const char* name;
        std::function<void(CDlgChartProfile&)> act; // as the user does it: signals, not handler calls
        std::function<int(const Group&)> stored;
        int expected;
        std::function<int(const CChartSeries&)> drawn; // null: not a curve property
    };
    // Setting the index from code does not emit activated, which Qt sends only for a user's
    // choice. Emitting it by hand tests the connection as well as the handler.
    auto pick = [](QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    // A click toggles, so the expected value depends on the fresh group: decimate starts on and
    // ends at 0, while the other three boxes start off and end at 1. The `drawn` functions turn
    // chart units back into box indices: width 3 gives 3 - 1 = 2, and symbol size 4 gives 4 / 2 -
    // 1 = 1.
    const Case cases[] = {
        {"line type", [&](CDlgChartProfile& d) { pick(d.LineTypeCombo(), 4); },
         [](const Group& g) { return g.lineType; }, 4, [](const CChartSeries& s) { return s.GetDashStyle(); }},
        {"line width", [&](CDlgChartProfile& d) { pick(d.LineWidthCombo(), 2); },
         [](const Group& g) { return g.lineWidth; }, 2, [](const CChartSeries& s) { return s.GetWidth() - 1; }},
        {"symbol", [&](CDlgChartProfile& d) { pick(d.SymbolCombo(), 1); },
         [](const Group& g) { return g.symbol; }, 1, [](const CChartSeries& s) { return s.GetSymbol(); }},
        {"symbol size", [&](CDlgChartProfile& d) { pick(d.SymbolSizeCombo(), 1); },
         // Drawn as a half size of 2, 4 or 6 pixels.
         [](const Group& g) { return g.symbolSize; }, 1, [](const CChartSeries& s) { return s.GetSymbolSize() / 2 - 1; }},
        {"curve type", [&](CDlgChartProfile& d) { pick(d.CurveTypeCombo(), 0); },
         [](const Group& g) { return g.curveType; }, 0, nullptr},
        {"data identifier", [](CDlgChartProfile& d) { d.DataIdCheck()->click(); },
         [](const Group& g) { return g.dataId; }, 1, [](const CChartSeries& s) { return s.GetShowSymbols(); }},
        {"break at null", [](CDlgChartProfile& d) { d.BreakAtNullCheck()->click(); },
         [](const Group& g) { return g.breakAtNull; }, 1, [](const CChartSeries& s) { return s.GetBreakAtNull(); }},
        {"decimate", [](CDlgChartProfile& d) { d.DecimateCheck()->click(); },
         [](const Group& g) { return g.decimate; }, 0, [](const CChartSeries& s) { return s.GetDecimate(); }},
        {"log", [](CDlgChartProfile& d) { d.LogCheck()->click(); },
         [](const Group& g) { return g.log; }, 1, [](const CChartSeries& s) { return s.GetLogScale(); }},
    };
    // A copy taken before the loop. Each case starts from it, so a setting changed by one case
    // cannot satisfy or spoil the next.
    const Group fresh = pane->Groups()[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane->MutableGroups()[1] = fresh;
        // The assignment alters only the stored group; Refresh brings the chart's series into line
        // with it before the dialog opens.
        pane->Refresh();
        // Has to be a copy. A reference would follow any unwanted change, and the comparison at
        // the end would compare the group with itself.
        const Group first = pane->Groups()[0];
        Settings([&](CDlgChartProfile& d) {
            d.CurveList()->setCurrentIndex(1);
            emit d.CurveList()->activated(1);
            // ASSERT returns from this lambda only. It stops the case from changing the wrong
            // group, and the loop then carries on with the next case.
            ASSERT_EQ(d.CurrentGroup(), 1);
            c.act(d);
            EXPECT_EQ(c.stored(pane->Groups()[1]), c.expected);
            if (c.drawn) {
                // The series is looked up through the group's ids after the change, so the check
                // does not depend on an earlier series object surviving it.
                const CChartSeries* y = pane->Chart()->GetSeries(pane->Groups()[1].seriesIds[0]);
                ASSERT_NE(y, nullptr);
                EXPECT_EQ(c.drawn(*y), c.expected);
            }
            // The other group keeps all of it.
            const Group& other = pane->Groups()[0];
            EXPECT_EQ(c.stored(other), c.stored(first));
        });
    }
}

TEST_F(ProfileDialogsTest, LeavingTheLogBaseEditForAnotherControlChecksIt)
{
    pane->AddChannelCurve(kMag);
    // Log has to be on before the dialog opens, because the base edit is disabled while it is off.
    pane->MutableGroups()[0].log = 1;
    // Sends the focus-out event straight to the edit, so the handler runs before sendEvent returns
    // and the test needs no real keyboard focus.
    auto leave = [](QLineEdit* edit, Qt::FocusReason reason) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(edit, &out);
    };
    Settings([&](CDlgChartProfile& d) {
        d.LogBaseEdit()->setText(QStringLiteral("x2"));
        // Switching to another window checks nothing yet.
        leave(d.LogBaseEdit(), Qt::ActiveWindowFocusReason);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
        EXPECT_EQ(d.LogBaseEdit()->text(), QStringLiteral("x2"));
        // Moving to another control does check the text: one message appears, and the edit returns
        // to the stored base, printed with six decimals.
        leave(d.LogBaseEdit(), Qt::TabFocusReason);
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{"Please input a valid number!"});
        EXPECT_EQ(d.LogBaseEdit()->text(), QStringLiteral("10.000000"));
        d.LogBaseEdit()->setText(QStringLiteral("5"));
        leave(d.LogBaseEdit(), Qt::MouseFocusReason);
        // A valid base reaches the group and the chart as soon as the edit is left, without OK.
        EXPECT_EQ(pane->Groups()[0].logBase, 5.0);
        EXPECT_EQ(pane->Chart()->GetSeries(0)->GetLogBase(), 5.0);
    });
}

TEST_F(ProfileDialogsTest, TheXChannelIsAColumnNoCurveDrawsAndReferencePointGoesBack)
{
    pane->AddChannelCurve(kMag);
    pane->AddChannelGroup({kEm1, kEm2, kEm3});
    const bool ok = Settings([&](CDlgChartProfile& d) {
        // Mag and the EM group draw channels 2, 4, 5 and 6, which leaves 0, 1 and 3 for the list,
        // after the entry for no channel.
        QComboBox* x = d.XAxisList();
        // Curves' channels are not offered.
        EXPECT_EQ(Texts(x), (QStringList{"Reference Point", "X", "Y", "Note"}));
        // Each entry carries its channel number as data, with -1 for "Reference Point". Rows and
        // channels differ, as channel 0 is in row 1, so the test finds entries with findData.
        EXPECT_EQ(x->itemData(0).toInt(), -1);
        EXPECT_EQ(x->currentIndex(), 0);

        x->setCurrentIndex(x->findData(kY));
        d.OnXAxisChanged();
        EXPECT_EQ(pane->XChannel(), kY);
        const CChartSeries* mag = pane->Chart()->GetSeries(0);
        // Stops here if the count is wrong, because the loop reads points up to index 19.
        ASSERT_EQ(mag->GetPointCount(), 20u);
        for (int p : {0, 7, 19})
            EXPECT_DOUBLE_EQ(mag->GetPoint(std::size_t(p)).x, zrdbtest::SampleValue(0, kY, p)) << p;

        x->setCurrentIndex(0);
        d.OnXAxisChanged();
        EXPECT_EQ(pane->XChannel(), -1);
        // Fetched again so that the check does not rely on the series object surviving the change
        // of X channel. Without an X channel, a point's x is its position in the line.
        mag = pane->Chart()->GetSeries(0);
        for (int p : {0, 7, 19})
            EXPECT_DOUBLE_EQ(mag->GetPoint(std::size_t(p)).x, p) << p;

        x->setCurrentIndex(x->findData(kX));
        d.OnXAxisChanged();
        // The EM group takes Mag's Y axis.
        d.CurveList()->setCurrentIndex(1);
        d.OnCurveSelected();
        // The X channel belongs to the whole pane, so selecting another group still shows it.
        EXPECT_EQ(d.XAxisList()->currentData().toInt(), kX);
        d.YAxisList()->setCurrentIndex(0);
        // The same handler stores the Y axis choice of the selected group: row 0 is Mag's group,
        // so the EM group's link becomes 0.
        d.OnXAxisChanged();
        EXPECT_EQ(pane->Groups()[1].yAxisLink, 0);
        EXPECT_EQ(pane->Chart()->GetSeries(1)->GetYAxis(), pane->Chart()->GetSeries(0)->GetYAxis());
        d.OnOK();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(pane->XChannel(), kX);
    EXPECT_DOUBLE_EQ(pane->Chart()->GetSeries(0)->GetPoint(5).x, zrdbtest::SampleValue(0, kX, 5));

    // An X channel that a curve now draws is not offered and not selected.
    pane->SetXChannel(kMag);
    Settings([](CDlgChartProfile& d) {
        EXPECT_EQ(d.XAxisList()->findData(kMag), -1);
        EXPECT_EQ(d.XAxisList()->currentIndex(), -1);
    });
}

TEST_F(ProfileDialogsTest, LogBaseTextIsCheckedWhenTheEditIsLeft)
{
    pane->AddChannelCurve(kMag);
    struct Case {
        const char* typed;
        bool accepted;
        double stored;      // the group's base afterwards
        const char* shown;  // the edit's text when the dialog opens again
    };
    // The letter e is taken in either case and with blanks around it, and a base below 1 is
    // allowed. "2x" shows that the whole text must be a number. Refused texts leave the base at 3,
    // a value no accepted case produces.
    const Case cases[] = {
        {"E", true, kE, "e"},
        {" e ", true, kE, "e"},
        {"2", true, 2.0, "2.000000"},
        {"0.5", true, 0.5, "0.500000"},
        {"1e1", true, 10.0, "10.000000"},
        {"abc", false, 3.0, "3.000000"},
        {"2x", false, 3.0, "3.000000"},
        {"", false, 3.0, "3.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts with log off and base 3, so the edit begins disabled and what the
        // previous case stored is gone.
        pane->MutableGroups()[0].log = 0;
        pane->MutableGroups()[0].logBase = 3.0;
        // Cleared for each case, so the message checks see only what this text caused.
        zr::ZrUiScript::ClearRecords();
        Settings([&](CDlgChartProfile& d) {
            EXPECT_EQ(d.LogBaseEdit()->text(), QStringLiteral("3.000000"));
            EXPECT_FALSE(d.LogBaseEdit()->isEnabled());
            d.LogCheck()->setChecked(true);
            // setChecked does not emit clicked, so the handler that enables the base edit has to
            // be called here.
            d.OnLogClicked();
            EXPECT_TRUE(d.LogBaseEdit()->isEnabled());
            d.LogBaseEdit()->setText(QString::fromUtf8(c.typed));
            EXPECT_EQ(d.OnLogBaseEdited(), c.accepted);
            if (!c.accepted) {
                EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{"Please input a valid number!"});
                EXPECT_EQ(d.LogBaseEdit()->text(), QStringLiteral("3.000000"));
            } else {
                EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
            }
            // The pane draws with the stored base at once.
            EXPECT_EQ(pane->Chart()->GetSeries(0)->GetLogBase(), c.stored);
            d.OnOK();
        });
        EXPECT_EQ(pane->Groups()[0].logBase, c.stored);
        // A refused base does not undo the log flag, which was stored when the box was clicked.
        EXPECT_EQ(pane->Groups()[0].log, 1);
        // The next opening builds its text from the stored number: base e is shown as "e" and not
        // as 2.718282, while 1e1 comes back as 10.000000.
        Settings([&](CDlgChartProfile& d) { EXPECT_EQ(d.LogBaseEdit()->text(), QString::fromUtf8(c.shown)); });
    }
    // The message is English whatever the language.
    zr::SetLanguage(0);
    zr::ZrUiScript::ClearRecords();
    Settings([](CDlgChartProfile& d) {
        d.LogBaseEdit()->setText(QStringLiteral("abc"));
        EXPECT_FALSE(d.OnLogBaseEdited());
    });
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{"Please input a valid number!"});
}

TEST_F(ProfileDialogsTest, ChangingTheLogFlagClearsTheMarker)
{
    pane->AddChannelCurve(kMag);
    pane->Chart()->SetMarker(50, 60, Qt::red);
    Settings([&](CDlgChartProfile& d) {
        // A plain style change comes first to show that the marker survives it, so the clearing
        // below is due to the log flag.
        d.DataIdCheck()->setChecked(true);
        d.OnStyleChanged();
        EXPECT_EQ(pane->Chart()->MarkerX(), 50);
        d.LogCheck()->setChecked(true);
        d.OnLogClicked();
        // -1 is the marker's position when there is none.
        EXPECT_EQ(pane->Chart()->MarkerX(), -1);
        EXPECT_EQ(pane->Chart()->MarkerY(), -1);
        EXPECT_EQ(pane->Chart()->GetSeries(0)->GetLogScale(), 1);
    });
}

TEST_F(ProfileDialogsTest, ATemplateSpreadsItsColoursOverTheCurvesAndFillsTheRestAtRandom)
{
    pane->AddChannelGroup({kX, kY, kMag, kEm1});
    const std::vector<std::int32_t> before = pane->Groups()[0].colours;
    struct Case {
        int templateSize;
        std::vector<int> picked; // template position per curve, -1 random
    };
    // With at least as many template colours as curves, the step is size / curves rounded down:
    // both 12 / 4 and 13 / 4 give 3, so positions 0, 3, 6 and 9. A smaller template is used from
    // the start one by one, and the curves left over get random colours.
    const Case cases[] = {
        {12, {0, 3, 6, 9}},
        {13, {0, 3, 6, 9}},
        {4, {0, 1, 2, 3}},
        {2, {0, 1, -1, -1}},
        {1, {0, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateSize);
        // Puts back the colours from before the first case, so the later check that the group is
        // unchanged until stored means something for every case.
        pane->MutableGroups()[0].colours = before;
        pane->Refresh();
        const QString path = WriteRgbTemplate(c.templateSize);
        constexpr std::uint32_t kSeed = 77;
        // A second generator with the dialog's seed. The C++ standard fixes the sequence of
        // mt19937, so both give the same draws.
        std::mt19937 expectRandom(kSeed);
        std::vector<std::int32_t> expected;
        for (int at : c.picked) {
            if (at >= 0) {
                expected.push_back(RampColour(at));
                continue;
            }
            // The draws must come in the order green, blue, red to match the dialog. They are
            // separate statements because C++ does not fix the order in which function arguments
            // are evaluated. Each value lies between 0 and 254.
            const int green = int(expectRandom() % 255);
            const int blue = int(expectRandom() % 255);
            const int red = int(expectRandom() % 255);
            expected.push_back(RefFromColour(QColor(red, green, blue)));
        }
        Settings([&](CDlgChartProfile& d) {
            // The seed and the file answer must both be in place before OnCurveColour, which uses
            // them during the call.
            d.SetRandomSeed(kSeed);
            zr::ZrUiScript::PushFileAnswer(path);
            d.OnCurveColour();
            EXPECT_EQ(d.TemplateColours(), expected);
            std::vector<QColor> shown;
            for (std::int32_t ref : expected)
                shown.push_back(ColourFromRef(ref));
            EXPECT_EQ(SeriesColours(pane->Groups()[0]), shown);
            // The group's Y axis takes the colour of its first curve.
            EXPECT_EQ(pane->Groups()[0].yAxis->Colour(), shown.front());
            // The group takes them when the dialog stores it.
            EXPECT_EQ(pane->Groups()[0].colours, before);
            d.OnOK();
        });
        EXPECT_EQ(pane->Groups()[0].colours, expected);
        // Rebuilds the series from the group, so the last curve keeps its colour only if it was
        // really stored.
        pane->Refresh();
        EXPECT_EQ(pane->Chart()->GetSeries(3)->GetColour(), ColourFromRef(expected[3]));
    }
    // Each case asked for a file exactly once; these records are not cleared inside the loop.
    EXPECT_EQ(zr::ZrUiScript::AskedPickers().size(), int(std::size(cases)));
}

TEST_F(ProfileDialogsTest, UnusableTemplatesChangeNothing)
{
    pane->AddChannelGroup({kEm1, kEm2, kEm3});
    const std::vector<std::int32_t> before = pane->Groups()[0].colours;
    const std::vector<QColor> shownBefore = SeriesColours(pane->Groups()[0]);
    struct Case {
        const char* name;
        QByteArray text; // null: no file
        const char* message;
    };
    const Case cases[] = {
        {"missing.tbl", QByteArray(), "cannot be opened"},
        {"hsv.tbl", "{ hue sat val }\n1 2 3\n", "The color format is not currently supported"},
        {"bad.tbl", "{ red green blue }\nx 1 2\n3 4 5\n", "Line 2 of the colour template"},
        {"empty.tbl", "", "The color format is not currently supported"},
        {"header.tbl", "red green blue\n\n\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zr::ZrUiScript::ClearRecords();
        // Tests isNull and not isEmpty: the empty text is still non-null, so empty.tbl is written
        // with no content while missing.tbl is never created.
        const QString path = c.text.isNull() ? dir.File(QString::fromUtf8(c.name))
                                             : WriteFile(QString::fromUtf8(c.name), c.text);
        Settings([&](CDlgChartProfile& d) {
            zr::ZrUiScript::PushFileAnswer(path);
            d.OnCurveColour();
            // No template colours are pending after a failure, even when only one row was bad, so
            // the OK that follows has nothing new to store.
            EXPECT_TRUE(d.TemplateColours().empty());
            d.OnOK();
        });
        EXPECT_EQ(pane->Groups()[0].colours, before);
        EXPECT_EQ(SeriesColours(pane->Groups()[0]), shownBefore);
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        if (c.message) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown.front().contains(QString::fromUtf8(c.message))) << shown.front().toStdString();
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
    }
    // A cancelled file question changes nothing and says nothing.
    zr::ZrUiScript::ClearRecords();
    Settings([&](CDlgChartProfile& d) {
        zr::ZrUiScript::PushFileAnswer(QString());
        d.OnCurveColour();
        d.OnOK();
    });
    EXPECT_EQ(pane->Groups()[0].colours, before);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

TEST_F(ProfileDialogsTest, SelectingAnotherGroupAfterATemplateLeavesThatGroupsColours)
{
    pane->AddChannelGroup({kX, kY, kMag, kNote});
    pane->AddChannelGroup({kEm1, kEm2, kEm3});
    const std::vector<std::int32_t> second = pane->Groups()[1].colours;
    const std::vector<QColor> secondShown = SeriesColours(pane->Groups()[1]);
    // Eight colours over four curves give a step of 2, so the first group takes positions 0, 2, 4
    // and 6.
    const QString path = WriteRgbTemplate(8);
    Settings([&](CDlgChartProfile& d) {
        zr::ZrUiScript::PushFileAnswer(path);
        d.OnCurveColour();
        ASSERT_EQ(d.TemplateColours().size(), 4u);
        d.CurveList()->setCurrentIndex(1);
        // Selecting another group first stores the pending colours in the group being left, then
        // drops them. If they stayed pending, the OK below would write them into the second group.
        d.OnCurveSelected();
        EXPECT_EQ(d.CurrentGroup(), 1);
        EXPECT_TRUE(d.TemplateColours().empty());
        // Leaving the first group stored its template colours.
        EXPECT_EQ(pane->Groups()[0].colours,
                  (std::vector<std::int32_t>{RampColour(0), RampColour(2), RampColour(4), RampColour(6)}));
        d.OnOK();
    });
    EXPECT_EQ(pane->Groups()[1].colours, second);
    EXPECT_EQ(SeriesColours(pane->Groups()[1]), secondShown);
    EXPECT_EQ(pane->Groups()[0].colours[3], RampColour(6));
}

TEST_F(ProfileDialogsTest, AOneCurveGroupTakesThePickedColour)
{
    pane->AddChannelCurve(kMag);
    pane->AddChannelCurve(kY);
    const QColor violet(120, 30, 200);
    const bool ok = Settings([&](CDlgChartProfile& d) {
        // Cancelling the colour question changes nothing.
        zr::ZrUiScript::PushColorAnswer(QColor());
        // A group with one curve asks for a colour here, where a group with several asks for a
        // template file. An invalid QColor is the cancelled answer.
        d.OnCurveColour();
        EXPECT_EQ(pane->Chart()->GetSeries(0)->GetColour(), QColor(0, 0, 255));
        zr::ZrUiScript::PushColorAnswer(violet);
        d.OnCurveColour();
        EXPECT_EQ(pane->Chart()->GetSeries(0)->GetColour(), violet);
        EXPECT_EQ(pane->Groups()[0].yAxis->Colour(), violet);
        EXPECT_EQ(pane->Chart()->GetSeries(1)->GetColour(), QColor(255, 0, 0));
        d.OnOK();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(pane->Groups()[0].colours, (std::vector<std::int32_t>{RefFromColour(violet)}));
    // Stored colours hold red in the low byte, so 0x0000FF is the red that the second curve shows
    // on the chart.
    EXPECT_EQ(pane->Groups()[1].colours, (std::vector<std::int32_t>{0x0000FF}));
    // The cancelled question is recorded as well as the answered one.
    EXPECT_EQ(zr::ZrUiScript::AskedPickers().size(), 2);
}

TEST_F(ProfileDialogsTest, ThePaneWithoutGroupsOrWithoutALineRunsNoDialog)
{
    EXPECT_FALSE(Settings([](CDlgChartProfile& d) { d.OnOK(); }));
    // The runner was never called, so the false above means that no dialog opened and not that one
    // was cancelled.
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(Remove({0}));

    // Without a current line the dialog opens inert: OK stores nothing.
    pane->AddChannelCurve(kMag);
    // A copy, so the later comparison is with the group as it was before the dialog ran.
    const ProfileCurveGroup kept = pane->Groups()[0];
    CDlgChartView::Host host;
    host.database = [] { return static_cast<ZrDataBase*>(nullptr); };
    pane->SetHost(std::move(host));
    // The result is true because OK was pressed; it does not say that anything was stored.
    EXPECT_TRUE(Settings([](CDlgChartProfile& d) {
        EXPECT_EQ(d.CurveList()->count(), 0);
        d.DataIdCheck()->setChecked(true);
        d.OnStyleChanged();
        d.OnOK();
    }));
    EXPECT_EQ(pane->Groups()[0].dataId, kept.dataId);
    EXPECT_FALSE(Remove({0}));
}

// ---- Removal ------------------------------------------------------------------------

TEST_F(ProfileDialogsTest, RemovalTakesExactlyTheChosenGroups)
{
    // A fifth group needs one more numeric column than the sample has. The result is the new
    // channel's number, and a negative one stops the test.
    const int depth = db->AddChannel(QStringLiteral("Depth"), ZR_STYLE_NUMERIC);
    ASSERT_GE(depth, 0);
    struct Case {
        std::vector<int> rows;
        std::vector<std::vector<int>> left;
    };
    // Rows are positions in the original list: Mag 0, EM 1, X 2, Y 3, Depth 4. They must not shift
    // during removal: if taking out 1 moved the rest up, 3 would then mean Depth. The first two
    // cases differ only in selection order and must leave the same groups.
    const Case cases[] = {
        {{1, 3}, {{kMag}, {kX}, {depth}}},
        {{3, 1}, {{kMag}, {kX}, {depth}}},
        {{0, 4}, {{kEm1, kEm2, kEm3}, {kX}, {kY}}},
        {{4, 3}, {{kMag}, {kEm1, kEm2, kEm3}, {kX}}},
        {{0, 1, 2, 3, 4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rows));
        pane->ClearCurves();
        // A new palette for each case, so that colours are handed out from entry 0 again and the
        // entry numbers checked below hold.
        pane->MutablePalette() = ZrProfilePalette();
        layouts.clear();
        pane->AddChannelCurve(kMag);
        pane->AddChannelGroup({kEm1, kEm2, kEm3});
        pane->AddChannelCurve(kX);
        pane->AddChannelCurve(kY);
        pane->AddChannelCurve(depth);
        // The last group draws on Y's axis.
        pane->MutableGroups()[4].yAxisLink = 3;
        QStringList entries;
        ASSERT_TRUE(Remove(c.rows, &entries));
        EXPECT_EQ(entries, (QStringList{"Mag", "EM", "X", "Y", "Depth"}));
        EXPECT_EQ(ChannelsOf(*pane), c.left);
        // Every link points at a group that is there.
        int curves = 0;
        for (std::size_t i = 0; i < pane->Groups().size(); ++i) {
            const ProfileCurveGroup& g = pane->Groups()[i];
            EXPECT_GE(g.yAxisLink, 0);
            EXPECT_LT(g.yAxisLink, int(pane->Groups().size()));
            curves += int(g.channels.size());
        }
        // One series for each remaining channel shows that removed groups left no curves behind on
        // the chart.
        EXPECT_EQ(pane->Chart()->GetSeriesCount(), curves);
        // Mag's and X's colours (palette entries 0 and 4) are free exactly
        // when their groups went.
        const bool magLeft = std::find(c.left.begin(), c.left.end(), std::vector<int>{kMag}) != c.left.end();
        const bool xLeft = std::find(c.left.begin(), c.left.end(), std::vector<int>{kX}) != c.left.end();
        EXPECT_EQ(pane->Palette().IsUsed(0), magLeft);
        EXPECT_EQ(pane->Palette().IsUsed(4), xLeft);
        // Layout mode 0 is requested only when the last group goes. Had the pane asked for it
        // while curves remained, it would be found in the list.
        if (c.left.empty())
            EXPECT_EQ(layouts.back(), 0);
        else
            EXPECT_TRUE(std::find(layouts.begin(), layouts.end(), 0) == layouts.end());
    }
}

TEST_F(ProfileDialogsTest, RemovalWithNothingSelectedKeepsTheDialogOpen)
{
    pane->AddChannelCurve(kMag);
    pane->AddChannelCurve(kY);
    // Starts false, so the test also fails if the runner is never called or meets another dialog.
    bool stayed = false;
    // Installs its own runner because Remove() turns a refused OK into a plain false, and here the
    // dialog has to be examined after the refusal.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* dialog = dynamic_cast<CDlgChartDeleteSeries*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        EXPECT_EQ(dialog->List()->selectionMode(), QAbstractItemView::ExtendedSelection);
        // OK must fail, leave the dialog's result unaccepted and report no chosen groups, all
        // three at once.
        stayed = !dialog->OnOK() && dialog->result() != QDialog::Accepted && dialog->ChosenIndices().empty();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(RunRemoveProfileCurves(*pane));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(ChannelsOf(*pane), (std::vector<std::vector<int>>{{kMag}, {kY}}));
}

// ---- Colour template files ----------------------------------------------------------

TEST_F(ProfileDialogsTest, TemplateReaderTakesRgbAndCmykRowsAndStopsAtDamage)
{
    struct Case {
        const char* name;
        // The binary case gives its length, 12, because the text holds a zero byte that would
        // otherwise end it after "red" and the line break.
        QByteArray text;
        ColourTemplate::Status status;
        std::vector<QColor> colours;
        // Counts from 1 with the header included, and is 0 when no row was damaged.
        int badLine;
    };
    // For CMYK the expected channel is the low byte of the magnitude of 255 - black - ink, with
    // black first in the row. For 10 20 300 -400, red is 225, green is |-55| = 55 and blue is 645
    // & 0xFF = 133. Reading stops at the first damaged row but keeps those before it, so 7 8 9 in
    // the damaged case is not read. A number too big for an int is damage and does not wrap.
    const Case cases[] = {
        {"rgb", "{   RED  green   blue  }\r\n    255      0      0\r\n 0 128 255\r\n", ColourTemplate::kOk,
         {QColor(255, 0, 0), QColor(0, 128, 255)}, 0},
        // Values keep their low byte; extra fields and blank rows are passed over.
        {"rgb low byte", "red green blue\n256 -1 511\n\n  \n1,2,3 99\n", ColourTemplate::kOk,
         {QColor(0, 255, 255), QColor(1, 2, 3)}, 0},
        {"cmyk", "blk cyan magenta yellow\n0 0 0 0\n0 255 0 0\n10 20 300 -400\n", ColourTemplate::kOk,
         {QColor(255, 255, 255), QColor(0, 255, 255), QColor(225, 55, 645 & 0xFF)}, 0},
        {"black", "Black C M Y\n255 0 0 0\n", ColourTemplate::kOk, {QColor(0, 0, 0)}, 0},
        {"damaged", "red green blue\n1 2 3\n4 5\n7 8 9\n", ColourTemplate::kDamaged, {QColor(1, 2, 3)}, 3},
        {"fraction", "red green blue\n1 2 3\n4.5 5 6\n", ColourTemplate::kDamaged, {QColor(1, 2, 3)}, 3},
        {"too big", "red green blue\n1 2 99999999999\n", ColourTemplate::kDamaged, {}, 2},
        {"cmyk short", "blk c m y\n1 2 3\n", ColourTemplate::kDamaged, {}, 2},
        {"binary", QByteArray("red\n\0\xff\xfe 1 2\n", 12), ColourTemplate::kDamaged, {}, 2},
        {"unknown", "hue sat val\n1 2 3\n", ColourTemplate::kUnsupported, {}, 0},
        // The form must be named within the first 255 characters.
        {"late header", QByteArray(300, ' ') + "red\n1 2 3\n", ColourTemplate::kUnsupported, {}, 0},
        {"empty", "", ColourTemplate::kUnsupported, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write the same file name, and each write replaces the text of the one before.
        const ColourTemplate t = zr::profile::ReadColourTemplateFile(WriteFile(QStringLiteral("t.tbl"), c.text));
        EXPECT_EQ(t.status, c.status);
        std::vector<QColor> colours;
        for (std::int32_t ref : t.colours)
            colours.push_back(ColourFromRef(ref));
        EXPECT_EQ(colours, c.colours);
        EXPECT_EQ(t.badLine, c.badLine);
    }
    EXPECT_EQ(zr::profile::ReadColourTemplateFile(dir.File(QStringLiteral("none.tbl"))).status,
              ColourTemplate::kCannotOpen);
    EXPECT_EQ(zr::profile::ReadColourTemplateFile(QString()).status, ColourTemplate::kCannotOpen);
    // A folder gives the same status as a missing file or an empty path.
    EXPECT_EQ(zr::profile::ReadColourTemplateFile(dir.Path()).status, ColourTemplate::kCannotOpen);
}

TEST_F(ProfileDialogsTest, TemplateReaderRefusesHugeFilesAndReadsLongOnesWhole)
{
    // Just under the limit: every row is read, no more colours than rows.
    QByteArray rows = "red green blue\n";
    const QByteArray row = "1 2 3\n";
    // Rounding down gives the most whole rows that fit after the header, with fewer bytes left
    // over than one row takes.
    const qsizetype count = (zr::profile::kMaxTemplateBytes - rows.size()) / row.size();
    rows.reserve(zr::profile::kMaxTemplateBytes);
    for (qsizetype i = 0; i < count; ++i)
        rows += row;
    ColourTemplate t = zr::profile::ReadColourTemplateFile(WriteFile(QStringLiteral("long.tbl"), rows));
    EXPECT_EQ(t.status, ColourTemplate::kOk);
    EXPECT_EQ(qsizetype(t.colours.size()), count);

    // The unused space is less than one row, so one row's length of line breaks always passes the
    // limit. Blank rows are otherwise skipped, so only the size can cause the refusal.
    rows += QByteArray(row.size(), '\n');
    t = zr::profile::ReadColourTemplateFile(WriteFile(QStringLiteral("huge.tbl"), rows));
    EXPECT_EQ(t.status, ColourTemplate::kTooLarge);
    // A file over the limit yields no colours at all, unlike a damaged one, which keeps the rows
    // before the damage.
    EXPECT_TRUE(t.colours.empty());
}

} // namespace profiledialogstest
