// The coordinate systems a database remembers for its X/Y column pairs.
#include <gtest/gtest.h>

#include "coords/tools/ProjStorage.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "tests/coords/tools/CoordTestSupport.h"

using namespace coordtest;

namespace {

// The index returned by Set and Find is an entry's lasting handle, so replacing an entry must not
// move it or its neighbours.
TEST(ProjStorage, FindGetAtAndSetIgnoreCaseAndKeepIndices)
{
    ProjStorage s;
    // With nothing stored, Find answers -1 and GetAt returns an entry of empty strings for a bad
    // index, so a failed Find can be passed straight to GetAt.
    EXPECT_EQ(s.Find("X", "Y"), -1);
    EXPECT_EQ(s.GetAt(-1).XName, QString());
    EXPECT_EQ(s.GetAt(0).ProjParam, QString());
    EXPECT_EQ(s.GetLastTrans(), -1);

    // Set returns the slot it used: 0 and 1 for two new pairs, then 0 again for EAST/north, which
    // leaves the count at 2.
    EXPECT_EQ(s.Set({"East", "North", "A", "+proj=utm +zone=50"}), 0);
    EXPECT_EQ(s.Set({"Lon", "Lat", "B", "+proj=longlat"}), 1);
    // Same pair in other case: replaced in place, names take the new case.
    EXPECT_EQ(s.Set({"EAST", "north", "C", "+proj=utm +zone=51"}), 0);
    EXPECT_EQ(s.GetCount(), 2);
    EXPECT_EQ(s.Find("east", "NORTH"), 0);
    EXPECT_EQ(s.GetAt(0).XName, QStringLiteral("EAST"));
    EXPECT_EQ(s.GetAt(0).YName, QStringLiteral("north"));
    EXPECT_EQ(s.GetAt(0).ProjName, QStringLiteral("C"));
    EXPECT_EQ(s.GetAt(2).XName, QString());
    // A pair is both names: the X name alone does not match.
    EXPECT_EQ(s.Find("East", "Lat"), -1);

    // The value 7 is kept though only slots 0 and 1 exist: SetLastTrans does not check it against
    // the list, and Clear drops the entries but not this value.
    s.SetLastTrans(7);
    s.Clear();
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(s.GetLastTrans(), 7);
}

class ProjStorageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path must be set before Build writes to it. GoogleTest makes a new fixture for each
        // test, so what one test saves does not reach the next.
        m_path = m_dir.File(QStringLiteral("survey.zdb"));
        // The data is one line given by column: X holds 1 and 2, Y holds 3 and 4.
        Build(m_path, {"X", "Y"}, {{{1, 2}, {3, 4}}});
    }
    zrtest::ScratchDir m_dir;
    QString m_path;
};

TEST_F(ProjStorageFile, SystemSurvivesSaveAndReopen)
{
    {
        // The inner block destroys this database and storage before the file is read again, so the
        // values checked below cannot come from objects still in memory.
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(m_path));
        ProjStorage s;
        s.Set({"X", "Y", "WGS 84 / UTM zone 50N", "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"});
        s.Set({"Lon", "Lat", GeographicSystemName(), GeographicSystemParam()});
        s.SetLastTrans(0);
        ASSERT_TRUE(s.SaveToXml(db));
    }
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(m_path));
    ProjStorage s;
    s.LoadFromXml(db);
    ASSERT_EQ(s.GetCount(), 2);
    EXPECT_EQ(s.GetLastTrans(), 0);
    EXPECT_EQ(s.GetAt(0).ProjName, QStringLiteral("WGS 84 / UTM zone 50N"));
    EXPECT_EQ(s.GetAt(0).ProjParam, QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));
    // The leading blank of the geographic text is kept.
    EXPECT_EQ(s.GetAt(1).ProjParam, QStringLiteral(" +proj=longlat +no_defs"));
}

// Files written by hand or by older versions: counts, gaps, duplicates.
TEST_F(ProjStorageFile, LoadingMergesSkipsEmptyPairsAndBoundsTheCount)
{
    // The keys are written without their "ProjStorage:" prefix, and xNames lists the expected X
    // names from slot 0 on.
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> keys;
        int count;
        int lastTrans;
        QStringList xNames;
    };
    // In the first case slot 1 has no names, so E moves from stored number 2 to slot 1. A missing
    // LastTrans loads as -1, but one that is not a number, such as "abc", loads as 0.
    const std::vector<Case> cases = {
        {"entry with no names skipped",
         {{"Count", "3"}, {"XName-0", "A"}, {"YName-0", "B"}, {"XName-2", "E"}, {"YName-2", "F"}},
         2, -1, {"A", "E"}},
        {"later duplicate wins",
         {{"LastTrans", "1"}, {"Count", "2"}, {"XName-0", "x"}, {"YName-0", "y"}, {"ProjName-0", "old"},
          {"XName-1", "X"}, {"YName-1", "Y"}, {"ProjName-1", "new"}},
         1, 1, {"X"}},
        {"count not a number", {{"LastTrans", "abc"}, {"Count", "many"}, {"XName-0", "A"}}, 0, 0, {}},
        {"huge count read only as far as bounded", {{"Count", "99999999999"}, {"XName-0", "A"}}, 1, -1, {"A"}},
        {"negative count", {{"Count", "-5"}, {"XName-0", "A"}}, 0, -1, {}},
        {"last trans past the list", {{"LastTrans", "12"}, {"Count", "0"}}, 0, 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(m_path));
        CXMLSetting* xml = db.GetXmlDBSetting();
        // Clearing first leaves only this case's keys. The element is fetched afterwards, because
        // the keys must go under an element of the cleared settings.
        xml->Clear();
        const CXMLElement e = xml->GetElement(xml->GetRootElement("Proj"), "Proj:ProjStorage");
        for (const auto& [k, v] : c.keys)
            xml->WriteElement(e, "ProjStorage:" + k, v);
        ProjStorage s;
        s.LoadFromXml(db);
        // The count must hold before entries are compared by slot. A failure here ends the whole
        // test, so later cases do not run, and the trace names the case that failed.
        ASSERT_EQ(s.GetCount(), c.count);
        EXPECT_EQ(s.GetLastTrans(), c.lastTrans);
        for (int i = 0; i < c.xNames.size(); ++i)
            EXPECT_EQ(s.GetAt(i).XName, c.xNames[i]);
        if (QString(c.name) == "later duplicate wins")
            EXPECT_EQ(s.GetAt(0).ProjName, QStringLiteral("new"));
        // This covers last trans 1 with one entry, and 0 and 12 with none: the index loads
        // unchanged and GetAt answers it with an empty entry.
        if (c.lastTrans >= c.count)
            EXPECT_EQ(s.GetAt(s.GetLastTrans()).XName, QString());
    }
}

TEST_F(ProjStorageFile, LoadedEntriesReplaceHeldOnesAndEmptyStorageSavesCountZero)
{
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(m_path));
    ProjStorage empty;
    // Saving an empty storage still writes Count and LastTrans, and no entry keys.
    ASSERT_TRUE(empty.SaveToXml(db));
    CXMLSetting* xml = db.GetXmlDBSetting();
    const CXMLElement e = xml->GetElement(xml->GetRootElement("Proj"), "Proj:ProjStorage");
    EXPECT_EQ(xml->ReadElement(e, "ProjStorage:Count"), QStringLiteral("0"));
    EXPECT_EQ(xml->ReadElement(e, "ProjStorage:LastTrans"), QStringLiteral("-1"));
    EXPECT_EQ(xml->ReadElement(e, "ProjStorage:XName-0"), QString());

    ProjStorage stored;
    stored.Set({"x", "y", "stored", "+proj=merc"});
    ASSERT_TRUE(stored.SaveToXml(db));
    ProjStorage held;
    held.Set({"Other", "Pair", "kept", "+proj=tmerc"});
    held.Set({"X", "Y", "seeded", "+proj=utm +zone=1"});
    // Loading merges into what is held. The stored x/y matches X/Y in slot 1 and replaces it
    // there, while Other/Pair, absent from the file, stays in slot 0, so the count is 2 and not 3.
    held.LoadFromXml(db);
    ASSERT_EQ(held.GetCount(), 2);
    EXPECT_EQ(held.GetAt(0).ProjName, QStringLiteral("kept"));
    EXPECT_EQ(held.GetAt(1).ProjName, QStringLiteral("stored"));
    EXPECT_EQ(held.GetAt(1).XName, QStringLiteral("x"));
}

} // namespace
