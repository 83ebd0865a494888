// New Section Map and New Integrated Map: the chosen path reaches the creator
// with the kind's extension; Cancel creates nothing.
#include "app/commands/ZrNewMapCommands.h"

#include "platform/ui/ZrUiSeams.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace zr;

namespace newmapcmd_test {

struct NewMapCase {
    const char* name;
    ZrNewMapKind kind;
    const char* answer;    // the save dialog's answer, "" for Cancel
    const char* expected;  // the path handed to the creator, "" for none
};

// Gives googletest a readable case in its output; it must stay in the namespace of NewMapCase to
// be found.
void PrintTo(const NewMapCase& c, std::ostream* os) { *os << c.name; }

class ZrNewMapCommandTest : public ::testing::TestWithParam<NewMapCase> {};

TEST_P(ZrNewMapCommandTest, ChosenPathReachesTheCreator)
{
    const NewMapCase& c = GetParam();
    // Stays alive for the whole test, so the command runs while the scripted answers are in place.
    ZrScriptedUi scripted;
    ZrUiScript::PushFileAnswer(QString::fromUtf8(c.answer));
    // A list and not a single string, so that a second call of the creator would fail the
    // comparison.
    QStringList created;
    const bool chosen = RunNewMapCommand(c.kind, QStringLiteral("/project/"), nullptr,
                                         [&](const QString& path) { created.append(path); });
    const QString expected = QString::fromUtf8(c.expected);
    // The command returns true when a path was chosen and false on Cancel.
    EXPECT_EQ(chosen, !expected.isEmpty());
    EXPECT_EQ(created, expected.isEmpty() ? QStringList() : QStringList{expected});
    // Neither outcome may show a message box, Cancel included.
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
}

// The extension is judged on the file name alone: the dot in "/pro.ject/a" is no extension, so
// ".zsec" is added. A trailing dot is completed, so "a." becomes "a.zsec" and not "a..zsec". An
// extension in capitals counts as present and keeps its spelling.
INSTANTIATE_TEST_SUITE_P(Kinds, ZrNewMapCommandTest, ::testing::Values(
    NewMapCase{"SectionGetsExtension", ZrNewMapKind::Section, "/project/a", "/project/a.zsec"},
    NewMapCase{"SectionKeepsExtension", ZrNewMapKind::Section, "/project/a.zsec", "/project/a.zsec"},
    NewMapCase{"SectionTrailingDot", ZrNewMapKind::Section, "/project/a.", "/project/a.zsec"},
    NewMapCase{"SectionDottedFolder", ZrNewMapKind::Section, "/pro.ject/a", "/pro.ject/a.zsec"},
    NewMapCase{"IntegratedGetsExtension", ZrNewMapKind::Integrated, "/project/b", "/project/b.zmap"},
    NewMapCase{"IntegratedKeepsOtherExtension", ZrNewMapKind::Integrated, "/project/b.ZMAP", "/project/b.ZMAP"},
    NewMapCase{"SectionCancelled", ZrNewMapKind::Section, "", ""},
    NewMapCase{"IntegratedCancelled", ZrNewMapKind::Integrated, "", ""}),
    [](const ::testing::TestParamInfo<NewMapCase>& info) { return std::string(info.param.name); });

} // namespace newmapcmd_test
