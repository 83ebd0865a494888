/*
 * Tests of the message box, file picker and colour picker wrappers in two modes. While a
 * ZrScriptedUi object lives, each question takes the next queued answer of its kind from
 * ZrUiScript, or the default or Cancel once the queue is empty, and what was asked is recorded. A
 * test therefore pushes its answers first, asks next and reads the records last. The end of the
 * object's scope turns the mode off and drops answers and records alike. The last test asks
 * without a script and expects immediate defaults.
 */
#include "platform/ui/ZrUiSeams.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <ostream>

namespace {

using zr::ZrMessageBox;
using zr::ZrUiScript;
using Button = QMessageBox::StandardButton;

TEST(UiScript, MessageAnswersInOrderThenTheDefault)
{
    // Scripted mode lasts as long as this object, so it has to stay in scope until the last record
    // has been read.
    zr::ZrScriptedUi scripted;
    // Three different buttons, so that answers handed out in any other order than first in, first
    // out would show up below.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    const auto buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    EXPECT_EQ(ZrMessageBox::Show(QStringLiteral("first"), QStringLiteral("A"), buttons), QMessageBox::No);
    EXPECT_EQ(ZrMessageBox::AskYesNoCancel(QStringLiteral("second")), QMessageBox::Cancel);
    // AskYesNo turns the button into a bool: the queued Yes comes back as true. This call passes
    // its own caption, the one before it none.
    EXPECT_TRUE(ZrMessageBox::AskYesNo(QStringLiteral("third"), QStringLiteral("Zoral Vuzididurod Software")));
    // Queue used up: the default button.
    EXPECT_EQ(ZrMessageBox::Show(QStringLiteral("fourth"), QStringLiteral("B"), QMessageBox::Ok | QMessageBox::Cancel),
              QMessageBox::Ok);
    // Messages without a question need no queued answer, but they are recorded like the others.
    ZrMessageBox::Info(QStringLiteral("fifth"));
    ZrMessageBox::Warning(QStringLiteral("sixth"), QStringLiteral("W"));

    EXPECT_EQ(ZrUiScript::ShownMessages(),
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                           QStringLiteral("fourth"), QStringLiteral("fifth"), QStringLiteral("sixth")}));
    // Captions run parallel to the messages, one per message. Calls that gave no caption, the
    // second and the fifth, are recorded with "Tip!".
    EXPECT_EQ(ZrUiScript::ShownCaptions(),
              (QStringList{QStringLiteral("A"), QStringLiteral("Tip!"), QStringLiteral("Zoral Vuzididurod Software"),
                           QStringLiteral("B"), QStringLiteral("Tip!"), QStringLiteral("W")}));
    // Clearing empties both lists while scripted mode stays on, which lets a test look at later
    // messages alone.
    ZrUiScript::ClearRecords();
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    EXPECT_TRUE(ZrUiScript::ShownCaptions().isEmpty());
}

struct DefaultCase { const char* label; QMessageBox::StandardButtons buttons; Button expected; };
// GoogleTest finds this by argument-dependent lookup and prints the label; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.label; }

class DefaultButtonTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultButtonTest, EmptyQueueAnswersTheDefault)
{
    // Nothing is pushed, so the answer can come only from the choice of default.
    zr::ZrScriptedUi scripted;
    EXPECT_EQ(ZrMessageBox::Show(QStringLiteral("?"), QStringLiteral("Tip!"), GetParam().buttons), GetParam().expected);
}

// The cases fix which button wins: Ok and Yes win over Cancel, Cancel wins over No, and Abort over
// Retry. The buttons are or-ed flags, so the order they are written in carries no information. The
// labels become part of the test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, DefaultButtonTest, ::testing::Values(
    DefaultCase{"ok", QMessageBox::Ok, QMessageBox::Ok},
    DefaultCase{"ok_cancel", QMessageBox::Cancel | QMessageBox::Ok, QMessageBox::Ok},
    DefaultCase{"yes_no", QMessageBox::No | QMessageBox::Yes, QMessageBox::Yes},
    DefaultCase{"yes_no_cancel", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes},
    DefaultCase{"no_cancel", QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
    DefaultCase{"no", QMessageBox::No, QMessageBox::No},
    DefaultCase{"retry_abort", QMessageBox::Retry | QMessageBox::Abort, QMessageBox::Abort},
    DefaultCase{"none_means_ok", QMessageBox::NoButton, QMessageBox::Ok}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(UiScript, FileAnswersAndCancel)
{
    zr::ZrScriptedUi scripted;
    const QString filter = QStringLiteral("Databases (*.zdb);;All files (*)");
    // All the pickers draw on this one queue, so the pushes must stand in the order of the
    // questions below. Six entries meet seven questions, which leaves the last one without an
    // answer.
    ZrUiScript::PushFileAnswer(QStringLiteral("/d/a.zdb"));
    ZrUiScript::PushFileAnswer(QStringList{QStringLiteral("/d/b.grd"), QStringLiteral("/d/c.grd")});
    ZrUiScript::PushFileAnswer(QStringList());          // Cancel
    ZrUiScript::PushFileAnswer(QString());              // Cancel too
    ZrUiScript::PushFileAnswer(QStringLiteral("/d/out"));
    ZrUiScript::PushFileAnswer(QStringList{QStringLiteral("/d/x.map"), QStringLiteral("/d/y.map")});

    using zr::ZrFilePicker;
    EXPECT_EQ(ZrFilePicker::GetOpenFileName(QStringLiteral("Open"), QStringLiteral("/d"), filter), QStringLiteral("/d/a.zdb"));
    EXPECT_EQ(ZrFilePicker::GetOpenFileNames(QStringLiteral("Open many"), QString(), filter),
              (QStringList{QStringLiteral("/d/b.grd"), QStringLiteral("/d/c.grd")}));
    EXPECT_TRUE(ZrFilePicker::GetSaveFileName(QStringLiteral("Save"), QString(), filter).isEmpty());
    // The entry used here is the empty string. It has to become an empty list, not a list with one
    // empty path, or a caller would take Cancel for a choice.
    EXPECT_TRUE(ZrFilePicker::GetOpenFileNames(QStringLiteral("Open many"), QString(), filter).isEmpty());
    EXPECT_EQ(ZrFilePicker::GetExistingDirectory(QStringLiteral("Folder"), QString()), QStringLiteral("/d/out"));
    // A single-file question given several paths takes the first.
    EXPECT_EQ(ZrFilePicker::GetOpenFileName(QStringLiteral("One"), QString(), filter), QStringLiteral("/d/x.map"));
    // Nothing left: Cancel.
    EXPECT_TRUE(ZrFilePicker::GetOpenFileName(QStringLiteral("Empty"), QString(), filter).isEmpty());

    // Titles are recorded for cancelled and unanswered questions too, and repeated titles are
    // kept: "Open many" appears twice.
    EXPECT_EQ(ZrUiScript::AskedPickers(),
              (QStringList{QStringLiteral("Open"), QStringLiteral("Open many"), QStringLiteral("Save"),
                           QStringLiteral("Open many"), QStringLiteral("Folder"), QStringLiteral("One"),
                           QStringLiteral("Empty")}));
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
}

TEST(UiScript, ColourAnswersAndCancel)
{
    zr::ZrScriptedUi scripted;
    ZrUiScript::PushColorAnswer(QColor(255, 0, 0));
    ZrUiScript::PushColorAnswer(QColor()); // Cancel
    // Blue differs from both the initial white and the queued red, so a value that was left alone
    // can be told from one that was written.
    QColor chosen(Qt::blue);
    EXPECT_TRUE(zr::ZrColorPicker::GetColor(Qt::white, chosen));
    EXPECT_EQ(chosen, QColor(255, 0, 0));
    chosen = Qt::blue;
    EXPECT_FALSE(zr::ZrColorPicker::GetColor(Qt::white, chosen));
    EXPECT_EQ(chosen, QColor(Qt::blue)); // untouched on Cancel
    // An empty queue counts as Cancel, just as the invalid colour did.
    EXPECT_FALSE(zr::ZrColorPicker::GetColor(Qt::white, chosen)); // empty queue
    EXPECT_EQ(chosen, QColor(Qt::blue));
}

TEST(UiScript, TurningOffForgetsAnswersAndRecords)
{
    {
        zr::ZrScriptedUi scripted;
        EXPECT_TRUE(ZrUiScript::IsScripted());
        ZrMessageBox::Info(QStringLiteral("seen"));
        // One answer of each kind is left unasked, and each differs from what an empty queue
        // gives: No against Yes, a path against none, a colour against Cancel. A survivor would
        // change a result below.
        ZrUiScript::PushMessageAnswer(QMessageBox::No);
        ZrUiScript::PushFileAnswer(QStringLiteral("/left/over"));
        ZrUiScript::PushColorAnswer(Qt::green);
    }
    EXPECT_FALSE(ZrUiScript::IsScripted());
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
    zr::ZrScriptedUi again;
    // None of the answers left over from before survived.
    EXPECT_TRUE(ZrMessageBox::AskYesNo(QStringLiteral("fresh")));
    EXPECT_TRUE(zr::ZrFilePicker::GetOpenFileName(QStringLiteral("f"), QString(), QString()).isEmpty());
    QColor c;
    EXPECT_FALSE(zr::ZrColorPicker::GetColor(Qt::white, c));
}

// Unscripted on the offscreen platform of the test run: nobody can answer,
// so the question must come back at once with the default answer.
TEST(UiSeams, UnattendedQuestionsDoNotWait)
{
    // A script still switched on would answer at once and the test would prove nothing, hence the
    // assertion.
    ASSERT_FALSE(ZrUiScript::IsScripted());
    // On a platform with a real display a dialog may rightly wait for a person.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs the offscreen platform";
    // Should a dialog open after all, close it so the test fails instead of hanging.
    const zrtest::ModalCloser closer;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ZrMessageBox::Show(QStringLiteral("unattended"), QStringLiteral("Tip!"), QMessageBox::Yes | QMessageBox::No),
              QMessageBox::Yes);
    EXPECT_TRUE(zr::ZrFilePicker::GetOpenFileName(QStringLiteral("Open"), QString(), QString()).isEmpty());
    QColor c(Qt::red);
    EXPECT_FALSE(zr::ZrColorPicker::GetColor(Qt::white, c));
    // One limit for all three questions together, in milliseconds.
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty()); // nothing recorded outside scripted mode
}

} // namespace
