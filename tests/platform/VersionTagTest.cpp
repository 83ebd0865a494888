/*
 * Checks how a tag such as "Name_1.2.3" is split into a name and one integer. A table drives the
 * parameterised test, and a separate test checks that the input string stays as it was.
 */
#include "platform/archive/VersionTag.h"
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct TagCase { const char* tag; const char* name; int version; };
void PrintTo(const TagCase& c, std::ostream* os) { *os << '"' << c.tag << '"'; }

class VersionTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(VersionTagTest, SplitsNameAndNumber)
{
    const TagCase& c = GetParam();
    // Both outputs start with values no case expects, so a result left unwritten fails even for
    // the empty tag.
    QString name = QStringLiteral("stale");
    int version = -1;
    ParseVersionTag(QString::fromUtf8(c.tag), name, version);
    EXPECT_EQ(name, QString::fromUtf8(c.name));
    EXPECT_EQ(version, c.version);
}

// Each part is added after multiplying by 100: 2.1.1 gives (2 * 100 + 1) * 100 + 1 = 20101, and
// 1.100.0 gives (100 + 100) * 100 = 20000.
INSTANTIATE_TEST_SUITE_P(Tags, VersionTagTest, ::testing::Values(
    TagCase{"ZoralMap_1.1.0", "ZoralMap", 10100},
    TagCase{"ZrGrid_1.2.0", "ZrGrid", 10200},
    TagCase{"Zoral3D_2.1.1", "Zoral3D", 20101},
    TagCase{"Base_Group_2.0.3", "Base_Group", 20003},   // only the last '_' splits
    TagCase{"X_2.5", "X", 205},
    TagCase{"X_7", "X", 7},
    TagCase{"X_1.2.3.4", "X", 1020304},
    TagCase{"X_1.100.0", "X", 20000},                  // a part of 100 runs into the next
    TagCase{"X_x.y.z", "X", 0},
    TagCase{"X_1a.2.3", "X", 10203},
    TagCase{"1.3.0", "", 10300},                       // no '_': whole tag is the version
    TagCase{"", "", 0},
    TagCase{"Name_", "Name", 0}));

TEST(VersionTag, CallerTextUnchanged)
{
    const QString tag = QStringLiteral("ZoralSec_1.0.0");
    QString name;
    int version = 0;
    ParseVersionTag(tag, name, version);
    EXPECT_EQ(tag, QStringLiteral("ZoralSec_1.0.0"));
    EXPECT_EQ(version, 10000);
}

} // namespace
