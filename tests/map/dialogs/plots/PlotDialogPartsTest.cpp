// The colour buttons of the survey plot dialogs: a click asks the button's
// question preset with the dialog's colour, a chosen colour reaches the
// dialog and a cancel leaves it alone.
#include "map/dialogs/plots/PlotDialogParts.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QColor>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using zr::plots::ColorQuestion;

namespace {

class PlotColorButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback is the one place that changes the colour and the list, so a cancel can be
        // seen by both staying as they were.
        zr::plots::AskColorOnClick(button, &dialog, color, question, [this](std::uint32_t picked) {
            applied.push_back(picked);
            color = picked;
        });
    }
    void Click(const QColor& answer)
    {
        // Queued first, because click() runs the button's handler before it returns. An invalid
        // QColor() plays the cancel.
        zr::ZrUiScript::PushColorAnswer(answer);
        button->click();
    }

    zr::ZrScriptedUi scripted;
    QWidget dialog;
    // The dialog is the parent and deletes the button, so the fixture does not.
    zr::ZrColorButton* button = new zr::ZrColorButton(&dialog);
    std::uint32_t color = 0x0000FF;
    ColorQuestion question = ColorQuestion::WithNoColor;
    std::vector<std::uint32_t> applied;
};

class PlainColorButton : public PlotColorButton {
protected:
    // Set in the constructor, because the inherited SetUp() runs after it and passes the question
    // on to the button.
    PlainColorButton() { question = ColorQuestion::Plain; }
};

} // namespace

TEST_F(PlotColorButton, WhiteAsksWhiteOrClearAndACancelChangesNothing)
{
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    Click(QColor(255, 255, 255));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.back(), zr::kNoColor);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);

    Click(QColor());
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(color, zr::kNoColor);

    Click(QColor(0, 128, 255));
    ASSERT_EQ(applied.size(), 2u);
    // Red lies in the lowest byte: red 0, green 128 (0x80) and blue 255 (0xFF) make 0xFF8000.
    EXPECT_EQ(applied.back(), 0xFF8000u);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}

TEST_F(PlainColorButton, WhiteStaysWhiteWithoutAQuestion)
{
    Click(QColor(255, 255, 255));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.back(), 0xFFFFFFu);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());

    Click(QColor());
    EXPECT_EQ(applied.size(), 1u);
}
