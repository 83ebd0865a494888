// The help's command reference: one entry per command with its menu paths,
// what it says about each command, and text made safe for HTML.
#include "app/commands/ZrCommandReference.h"

#include "app/ZrDocTemplates.h"
#include "app/commands/ZrCommandTable.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrDocument.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <set>

namespace cmdreference_test {

using namespace zr;

// The row of one command, from its opening tag to its end.
QString Row(const QString& html, int id)
{
    // The closing quote is part of the pattern, so the row of 3288 can't be taken for the row of
    // 32886.
    const QString open = QStringLiteral("<tr id=\"%1\">").arg(ZrCommandAnchor(id));
    const qsizetype start = html.indexOf(open);
    // An empty row means no entry was found. Callers that expect a text to be absent must check
    // for this first.
    if (start < 0)
        return QString();
    // The second search begins at the row's own start, so it finds this row's end and not an
    // earlier one; the closing tag is left out.
    return html.mid(start, html.indexOf(QStringLiteral("</tr>"), start) - start);
}

TEST(CommandReference, EveryCommandHasExactlyOneEntry)
{
    const QString html = ZrCommandReferenceHtml([](int) { return false; });
    std::set<int> seen;
    // The id is captured as digits straight after "cmd-", so rows with any other anchor are not
    // counted.
    static const QRegularExpression anchor(QStringLiteral("<tr id=\"cmd-(\\d+)\">"));
    for (auto it = anchor.globalMatch(html); it.hasNext();) {
        const int id = it.next().captured(1).toInt();
        EXPECT_TRUE(seen.insert(id).second) << "listed twice: " << id;
        EXPECT_NE(ZrCommandTable::Find(id), nullptr) << id;
    }
    // No repeats, no unknown ids and equal sizes together give a one-to-one match with the command
    // table.
    EXPECT_EQ(seen.size(), ZrCommandTable::Commands().size());
}

struct StatusCase {
    // Also becomes the suffix of the test's name, so it has to be unique and use only letters,
    // digits and underscores.
    const char* name;
    int id;
    // What the callback returns for this id; for other ids it returns false.
    bool answered;
    bool scene3dWindows;
    const char* status;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// StatusCase.
void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandReferenceStatus : public ::testing::TestWithParam<StatusCase> {
protected:
    // The maker is registered through a static call and would outlive the test. Setting an empty
    // one also runs after a failed assertion, so the next case starts without it.
    void TearDown() override { ZrDocTemplates::SetFrameMaker(ZrDocKind::Scene3D, {}); }
};

TEST_P(CommandReferenceStatus, SaysWhetherTheBuildRunsTheCommand)
{
    const StatusCase& c = GetParam();
    ASSERT_FALSE(ZrDocTemplates::HasFrameMaker(ZrDocKind::Scene3D));
    if (c.scene3dWindows)
        ZrDocTemplates::SetFrameMaker(ZrDocKind::Scene3D, [](CMainFrame&, std::unique_ptr<ZrDocument>, int) {
            // A null frame is enough: the test reads only the row's text, which depends on a maker
            // being registered.
            return static_cast<ZrChildFrame*>(nullptr);
        });
    const int id = c.id;
    const bool answered = c.answered;
    const QString row = Row(ZrCommandReferenceHtml([id, answered](int asked) { return answered && asked == id; }), id);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_TRUE(row.contains(QString::fromUtf8(c.status))) << row.toStdString();
}

// Being answered is not sufficient: 32886 is answered and still "Not built yet", because its area
// in the command table is EmptyHandler. For 2330 the text depends on both inputs: neither gives
// "Not built yet", a frame maker names the window, an answer gives "Available".
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandReferenceStatus,
    ::testing::Values(
        StatusCase{"frame_command_registered", 32868, true, false, "status yes\">Available<"},
        StatusCase{"frame_command_not_registered", 32983, false, false, "status no\">Not built yet<"},
        StatusCase{"nobody_answers", 32867, false, false, "status no\">Not built yet<"},
        StatusCase{"handler_does_nothing", 32886, true, false, "status no\">Not built yet<"},
        StatusCase{"window_kind_not_built", 2330, false, false, "status no\">Not built yet<"},
        StatusCase{"window_kind_built", 2330, false, true, "Belongs to the 3-D map window"},
        StatusCase{"window_command_answered_by_the_frame", 2330, true, false, "status yes\">Available<"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandReference, MenuPathsAndTextsAsTheUserSeesThemEscaped)
{
    const QString html = ZrCommandReferenceHtml([](int) { return true; });
    // Access keys and "&&" are menu markup; '<', '>' and '&' are escaped.
    EXPECT_TRUE(Row(html, 32962).contains(QStringLiteral("Database &gt; Import &gt; Ascii")));
    EXPECT_TRUE(Row(html, 59393).contains(QStringLiteral("View &gt; Status Bar<")));
    EXPECT_TRUE(Row(html, 57609).contains(QStringLiteral("Print &amp; Preview")));
    EXPECT_TRUE(Row(html, 32971).contains(QStringLiteral("Lon/Lat -&gt; X/Y")));
    // Searches the whole page, so an unescaped copy of this text outside the row of 32971 would
    // fail too.
    EXPECT_FALSE(html.contains(QStringLiteral("-> X/Y")));
    // A command in two menus lists both paths, the project's menus first.
    const QString open = Row(html, 32871);
    const qsizetype file = open.indexOf(QStringLiteral("File &gt; Open Project"));
    const qsizetype project = open.indexOf(QStringLiteral("Project &gt; Open Project"));
    EXPECT_GE(file, 0);
    // Since file is at least 0, this also proves that the second path was found.
    EXPECT_GT(project, file);
}

} // namespace cmdreference_test
