// The dialogs of the resampling and renumbering tools laid out in English
// and Chinese: every label reads whole, and the controls of the mode not
// chosen are disabled.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "database/tools/utilities/renumber/CDlgRefidDatabase.h"
#include "database/tools/utilities/renumber/CDlgSameFidIncrement.h"
#include "database/tools/utilities/resample/CDlgChannelReSample.h"
#include "tests/database/ToolTestSupport.h"

namespace resampledialogs_test {

// Sizes each dialog to its contents and checks that labels and buttons are at least as wide as
// their size hints, and that buttons carry a tooltip. The test builds one small database on disk,
// then constructs the three dialogs anew for each language and passes them here. The resampling
// dialog is first switched through its modes, so it is measured in the last one chosen.
void ExpectLabelsRead(QDialog& dlg, const QString& shot)
{
    dlg.adjustSize();
    dlg.show();
    for (QLabel* label : dlg.findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    for (QPushButton* button : dlg.findChildren<QPushButton*>()) {
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->text().toStdString();
    }
    // An unset variable reads as empty, so pictures are saved only when a folder is named.
    const QString folder = qEnvironmentVariable("ZR_DIALOG_SHOTS");
    if (!folder.isEmpty())
        dlg.grab().save(QDir(folder).filePath(shot));
    dlg.hide();
}

TEST(ResampleDialogsLayout, LabelsReadInBothLanguages)
{
    zrtooltest::ScriptedUi ui;
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("layout.zdb"));
    zrtooltest::Build(path, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Magnetic_Total_Field")},
                      {{{0, 1}, {0, 1}, {5, 6}}});
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    // 1 is English and 0 Chinese; the language is set before the constructors run, so each dialog
    // is built in it.
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        zr::SetLanguage(language);
        const QString tag = language == 1 ? QStringLiteral("en") : QStringLiteral("zh");
        CDlgChannelReSample resample(&db);
        EXPECT_TRUE(resample.ListButton()->isEnabled());
        EXPECT_FALSE(resample.DateCombo()->isEnabled());
        resample.MethodCombo()->setCurrentIndex(1);
        EXPECT_TRUE(resample.DateCombo()->isEnabled());
        EXPECT_FALSE(resample.XCombo()->isEnabled());
        // The list button was enabled at the start, so this shows that the choice here switches it
        // off.
        resample.ResampleCombo()->setCurrentIndex(2);
        EXPECT_FALSE(resample.ListButton()->isEnabled());
        ExpectLabelsRead(resample, QStringLiteral("resample-%1.png").arg(tag));
        CDlgRefidDatabase renumber(&db);
        ExpectLabelsRead(renumber, QStringLiteral("renumber-%1.png").arg(tag));
        CDlgSameFidIncrement same(&db);
        ExpectLabelsRead(same, QStringLiteral("samefid-%1.png").arg(tag));
    }
    // The last pass leaves Chinese set, which later tests in this process would inherit.
    zr::SetLanguage(1);
}

} // namespace resampledialogs_test
