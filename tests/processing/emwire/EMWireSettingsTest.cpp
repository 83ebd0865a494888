// The EM wiring map's remembered inputs: written as typed, read back into
// the same inputs, and read only as far as entries are stored.
#include "processing/emwire/EMWireSettings.h"

#include "libs/linedb/CXMLSetting.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace emwire_settings_tests {

using emwire::EMWireInputs;
using zr::items::EMWire_Line;
using zr::items::EMWire_Loop;

EMWireInputs FullInputs()
{
    // The text inputs use spellings that a trip through a number would lose: "0.150" would return
    // as "0.15" and "1e0" as "1". The second loop has no name, and the wire has three vertices, so
    // empty text and nested lists are covered too.
    EMWireInputs in;
    in.xChannel = 3;
    in.yChannel = 4;
    in.drawLine = 1;
    in.lineColor = 255;
    in.lineWidth = QStringLiteral("0.150");
    in.lineIdPos = 2;
    in.lineIdFontSize = QStringLiteral("2.50");
    in.lineIdOffset = QStringLiteral("-1");
    in.pointSymbol = 3;
    in.pointSize = QStringLiteral("1e0");
    in.pointColor = 16711680;
    in.transmitType = 2;
    in.loops = {{QStringLiteral("L1"), 1000.0, 2000.0, 400.0, 200.0, 30.5, 255},
                {QString(), -1.25, 0.0, 10.0, 20.0, 0.0, 0}};
    in.dipole = {QStringLiteral("Tx-1"), -1, 12.5, -3.0, 40.0, 20.0, 45.0, 1, 0x00FF00};
    in.lines = {{QStringLiteral("W1"), {0.0, 10.0, 20.0}, {0.0, 5.0, 7.5}, 0xFF0000}};
    return in;
}

class EMWireSettings : public ::testing::Test {
protected:
    // The fixed name lets two stores in one test open the same file, while the scratch folder
    // keeps the tests apart.
    QString Path() const { return dir.File(QStringLiteral("Survey.zdb.xml")); }
    zrtest::ScratchDir dir;
};

TEST_F(EMWireSettings, EveryInputComesBackAsTyped)
{
    const EMWireInputs written = FullInputs();
    {
        // This store is destroyed at the end of the block, before the second one opens the file,
        // so the values read later must come from disk and not from memory.
        CXMLSetting store;
        ASSERT_TRUE(store.OpenXml(Path()));
        ASSERT_TRUE(emwire::WriteEMWireSettings(store, written));
    }
    CXMLSetting store;
    ASSERT_TRUE(store.OpenXml(Path()));
    const CXMLElement e = store.GetElement(store.GetRootElement(QStringLiteral("EM")), QStringLiteral("EM:EMWire"));
    // Typed text is stored letter for letter, while the doubles of loops and wires get six
    // decimals. Indices count from 0: LoopX0 is the first loop's x, and Line0VecY2 is the third y
    // of the first wire, 7.5.
    EXPECT_EQ(store.ReadElement(e, QStringLiteral("EMWire:LineWidth")), QStringLiteral("0.150"));
    EXPECT_EQ(store.ReadElement(e, QStringLiteral("EMWire:LoopX0")), QStringLiteral("1000.000000"));
    EXPECT_EQ(store.ReadElement(e, QStringLiteral("EMWire:PointColor")), QStringLiteral("16711680"));
    EXPECT_EQ(store.ReadElement(e, QStringLiteral("EMWire:Line0VecY2")), QStringLiteral("7.500000"));
    EXPECT_EQ(store.ReadElement(e, QStringLiteral("EMWire:DipoleID")), QStringLiteral("-1"));

    EMWireInputs read;
    emwire::ReadEMWireSettings(store, read);
    EXPECT_TRUE(read == written);
}

TEST_F(EMWireSettings, NothingStoredKeepsTheStartingValues)
{
    CXMLSetting store;
    ASSERT_TRUE(store.OpenXml(Path()));
    EMWireInputs read;
    // The channels are set by the caller before reading. With no entry stored they must stay, as
    // must the defaults, so the reader may write only what it finds.
    read.xChannel = 0;
    read.yChannel = 1;
    emwire::ReadEMWireSettings(store, read);
    EMWireInputs expected;
    expected.xChannel = 0;
    expected.yChannel = 1;
    EXPECT_TRUE(read == expected);
    EXPECT_EQ(read.lineWidth, QStringLiteral("0.15"));
    EXPECT_EQ(read.dipole.nameChannel, -1);
}

// Counts say how many entries to look for; only entries that are there are
// read, so a damaged count costs nothing and an emptied list stays empty.
TEST_F(EMWireSettings, CountsReadNoFurtherThanTheStoredEntries)
{
    CXMLSetting store;
    ASSERT_TRUE(store.OpenXml(Path()));
    EMWireInputs ten = FullInputs();
    // Ten loops are stored and then an empty list over them. Writing does not delete the old loop
    // keys, so the stored count alone keeps them from coming back.
    ten.loops.assign(10, EMWire_Loop{QStringLiteral("L"), 1.0, 2.0, 3.0, 4.0, 5.0, 6});
    ASSERT_TRUE(emwire::WriteEMWireSettings(store, ten));
    EMWireInputs emptied = ten;
    emptied.loops.clear();
    ASSERT_TRUE(emwire::WriteEMWireSettings(store, emptied));
    EMWireInputs read;
    emwire::ReadEMWireSettings(store, read);
    EXPECT_TRUE(read.loops.empty()) << "the keys of the ten loops are still there";

    const CXMLElement e = store.GetElement(store.GetRootElement(QStringLiteral("EM")), QStringLiteral("EM:EMWire"));
    store.WriteElement(e, QStringLiteral("EMWire:LoopCount"), QStringLiteral("2000000000"));
    store.WriteElement(e, QStringLiteral("EMWire:LineCount"), QStringLiteral("2000000000"));
    store.WriteElement(e, QStringLiteral("EMWire:LineVertexCount0"), QStringLiteral("2000000000"));
    // A second wire whose vertices are missing is left out.
    store.WriteElement(e, QStringLiteral("EMWire:LineVertexCount1"), QStringLiteral("4"));
    // Raising the loop count brings the ten old loops into reach again, and reading stops where
    // the keys run out. The first wire claims 2000000000 vertices but has three stored, so three
    // are read.
    read = {};
    emwire::ReadEMWireSettings(store, read);
    EXPECT_EQ(read.loops.size(), 10u);
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].xs.size(), 3u);
    EXPECT_EQ(read.lines[0].ys, (std::vector<double>{0.0, 5.0, 7.5}));
}

} // namespace emwire_settings_tests
