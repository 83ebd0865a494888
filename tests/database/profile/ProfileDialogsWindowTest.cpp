// The profile settings dialogs on panes of a real database window: the
// column names come from the window's database, and removing the last
// group closes the pane's row.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include "database/charts/CChartCtrl.h"
#include "database/profile/CDlgChartDeleteSeries.h"
#include "database/profile/CDlgChartProfile.h"
#include "database/profile/CDlgChartView.h"
#include "database/profile/ZrProfileDialogs.h"

#include <QComboBox>
#include <QListWidget>

namespace profiledialogswindowtest {

using dbwindowtest::DatabaseWindowTest;

// Drives both dialogs with no user present: a runner installed in ZrModalDialog receives each
// dialog, works its controls and returns its result, after which the pane, chart and splitter row
// are checked.
TEST_F(DatabaseWindowTest, ProfileDialogsWorkOnThePanesOfADatabaseWindow)
{
    CChildFrame* w = Open(MakeDatabase(QStringLiteral("a.zdb")));
    ASSERT_NE(w, nullptr);
    CDlgChartView* pane = w->ProfilePane(1);
    pane->AddChannelCurve(2);
    pane->AddChannelGroup({4, 5, 6});
    // Adding curves has opened the row; without this starting height, the 0 expected at the end
    // would prove nothing.
    ASSERT_EQ(w->Splitter()->GetRowIdealHeight(1), CChildFrame::kOpenedProfileHeight);

    QStringList offered;
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* dialog = dynamic_cast<CDlgChartProfile*>(&d);
        // Another dialog type is turned down. The int cast matches result(), since a lambda's
        // deduced return type must agree across its returns.
        if (!dialog)
            return int(QDialog::Rejected);
        for (int i = 0; i < dialog->XAxisList()->count(); ++i)
            offered << dialog->XAxisList()->itemText(i);
        // Looks the entry up by its data, the channel number, not by position: channel 0 is X,
        // which stands at index 1 behind "Reference Point".
        dialog->XAxisList()->setCurrentIndex(dialog->XAxisList()->findData(0));
        dialog->OnXAxisChanged();
        dialog->OnOK();
        return dialog->result();
    });
    EXPECT_TRUE(RunProfileCurveSettings(*pane));
    // The channels already drawn, 2 and 4 to 6, are absent from the choices.
    EXPECT_EQ(offered, (QStringList{"Reference Point", "X", "Y", "Note"}));
    EXPECT_EQ(pane->XChannel(), 0);

    // Both groups chosen at once: the row closes.
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto* dialog = dynamic_cast<CDlgChartDeleteSeries*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->List()->selectAll();
        dialog->OnOK();
        return dialog->result();
    });
    EXPECT_TRUE(RunRemoveProfileCurves(*pane));
    // The runner is static state, so it is cleared before it can reach a later test.
    zr::ZrModalDialog::SetRunner({});
    EXPECT_TRUE(pane->Groups().empty());
    EXPECT_EQ(pane->Chart()->GetSeriesCount(), 0);
    EXPECT_EQ(w->Splitter()->GetRowIdealHeight(1), 0);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join('|').toStdString();
}

} // namespace profiledialogswindowtest
