/*
 * Checks the colour button's face and caption, and the picking function that can also return "no
 * colour". Colours are integers with red in the lowest byte. Dialog answers are queued beforehand
 * through the scripted UI, so the picking test runs without a user.
 */
#include "platform/ui/ZrColorButton.h"

#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace {

class ColourSetting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is process-wide, so it is saved here and put back in TearDown; the captions
        // and the question are compared as English text.
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
    }
    void TearDown() override { zr::SetLanguage(m_language); }

private:
    int m_language = 0;
};

TEST_F(ColourSetting, TheFaceShowsTheColourOrNoColourOnWhite)
{
    const struct {
        // 0x0000FF is red because the low byte holds red. Values from 0x1000000 up show as no
        // colour, whatever their lower bits.
        std::uint32_t color;
        QColor face;
        const char* caption;
    } cases[] = {
        {0x0000FF, QColor(255, 0, 0), ""},      {0xFFFFFF, QColor(Qt::white), ""},
        {0x1000000, QColor(Qt::white), "No color"}, {0x1FFFFFF, QColor(Qt::white), "No color"},
    };
    zr::ZrColorButton button;
    for (const auto& k : cases) {
        button.SetColor(k.color);
        EXPECT_EQ(button.text(), QString::fromLatin1(k.caption)) << k.color;
        EXPECT_EQ(button.palette().color(QPalette::Button), k.face) << k.color;
        EXPECT_EQ(button.ShownColor(), k.color);
    }
}

TEST_F(ColourSetting, PureWhiteAsksWhetherWhiteOrClearIsMeant)
{
    zr::ZrScriptedUi scripted;
    std::uint32_t picked = 7;
    // Another colour comes back as chosen, without a question.
    zr::ZrUiScript::PushColorAnswer(QColor(0, 128, 255));
    ASSERT_TRUE(zr::PickColorWithClear(0x1000000, picked));
    // Red 0, green 128 and blue 255 pack as 0xFF8000, blue highest.
    EXPECT_EQ(picked, 0xFF8000u);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    // White: Yes keeps white, No means no colour.
    zr::ZrUiScript::PushColorAnswer(QColor(Qt::white));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(zr::PickColorWithClear(0x000000, picked));
    EXPECT_EQ(picked, 0xFFFFFFu);
    zr::ZrUiScript::PushColorAnswer(QColor(Qt::white));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ASSERT_TRUE(zr::PickColorWithClear(0x1000000, picked));
    EXPECT_EQ(picked, zr::kNoColor);
    // Two entries, one for each white pick; the blue pick before them asked nothing.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList(2, QStringLiteral("The color you choose is white(Yes) or clear(No)?")));
    // Cancel leaves the colour as it was.
    zr::ZrUiScript::PushColorAnswer(QColor());
    EXPECT_FALSE(zr::PickColorWithClear(0x0000FF, picked));
    // Still the value from the previous pick, not the 0x0000FF passed in as the current colour.
    EXPECT_EQ(picked, zr::kNoColor);
}

} // namespace
