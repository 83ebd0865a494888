// The pseudo-3-D section parameter sets: kinds, defaults and copies.
#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <type_traits>
#include <vector>

#include "section/pseudo3d/Pseudo3DParams.h"

using namespace zr::pseudo3d;

// Copy takes over the settings, keeps the target's own cells and clears Built, because those cells
// do not belong to the settings just taken. Cell counts of 2 and 5 show whose cells remain.
TEST(Pseudo3DParams, CopyOfBuiltSetIsUnbuiltAndKeepsOwnGeometry)
{
    Pseudo3D_Griding a;
    a.Built = 1;
    a.Lines = {3};
    a.XCellCount = 40;
    a.Cells.resize(2);
    Pseudo3D_Griding b;
    b.Lines = {1, 2};
    b.XCellCount = 7;
    b.Cells.resize(5);
    b.Built = 1;
    b.Copy(a);
    EXPECT_EQ(b.Built, 0);
    EXPECT_EQ(b.Lines, std::vector<int>({3}));
    EXPECT_EQ(b.XCellCount, 40);
    EXPECT_EQ(b.Cells.size(), 5u);
}

TEST(Pseudo3DParams, KindsMadeByCodeWithTheirDefaults)
{
    // The factory hands out kinds as base pointers, and deleting a derived object through a base
    // without a virtual destructor is undefined behaviour.
    static_assert(std::has_virtual_destructor_v<Pseudo3DBase>);
    struct Case {
        int code;
        bool made;
    };
    // Codes 0 to 2 each give a set; -1 and 7 must give a null pointer rather than a fallback kind.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{-1, false}, Case{7, false}}) {
        SCOPED_TRACE(c.code);
        const std::unique_ptr<Pseudo3DBase> set = MakePseudo3DSet(c.code);
        ASSERT_EQ(bool(set), c.made);
        if (!set)
            continue;
        EXPECT_EQ(set->SectionType, c.code);
        EXPECT_EQ(set->Built, 0);
        EXPECT_EQ(set->LineType, 0);
        EXPECT_EQ(set->Database, nullptr);
        EXPECT_TRUE(set->Lines.empty());
    }
    // A plain base carries -1, a code the factory refuses.
    EXPECT_EQ(Pseudo3DBase().SectionType, -1);
    const Pseudo3D_Griding grid;
    EXPECT_EQ(grid.XCellCount, 100);
    EXPECT_EQ(grid.YCellCount, 100);
}

TEST(Pseudo3DParams, CopyTakesTheKindsOwnFieldsOnlyFromTheSameKind)
{
    Pseudo3D_Line from;
    from.DBPath = QStringLiteral("/a.zdb");
    from.Lines = {4};
    from.XIndex = -1;
    from.YVal = 12.5;
    from.IsArray = 1;
    from.ArrayList = {7, 8};
    from.nSecLineType = -3;
    from.colorPoint = 200;
    from.ColorMax = 9.0;

    Pseudo3D_Line to;
    // Three entries against the source's two: the result {7, 8} shows that the list is replaced,
    // not appended to or overwritten in part.
    to.ArrayList = {1, 2, 3};
    to.XYLog = 1;
    to.ZMax = 55.0;
    to.Curves.resize(1);
    to.Copy(from);
    EXPECT_EQ(to.DBPath, from.DBPath);
    EXPECT_EQ(to.Lines, std::vector<int>({4}));
    EXPECT_EQ(to.XIndex, -1);
    EXPECT_EQ(to.YVal, 12.5);
    EXPECT_EQ(to.ArrayList, std::vector<int>({7, 8}));
    EXPECT_EQ(to.nSecLineType, -3);
    EXPECT_EQ(to.colorPoint, 200);
    EXPECT_EQ(to.ColorMax, 9.0);
    // Log settings of the last build, geometry and extents stay.
    EXPECT_EQ(to.XYLog, 1);
    EXPECT_EQ(to.ZMax, 55.0);
    EXPECT_EQ(to.Curves.size(), 1u);

    // From another kind only the common part comes over; the kind stays.
    Pseudo3D_CDI cdi;
    // The source has no such list, so the target's value must survive the copy from the other
    // kind.
    cdi.DepthList = {3};
    cdi.Copy(from);
    EXPECT_EQ(cdi.SectionType, kPseudo3DCdi);
    EXPECT_EQ(cdi.DBPath, from.DBPath);
    EXPECT_EQ(cdi.DepthList, std::vector<int>({3}));

    // Owned through the base, each kind goes with its lists.
    std::vector<std::unique_ptr<Pseudo3DBase>> owned;
    owned.push_back(MakePseudo3DSet(kPseudo3DGriding));
    owned.push_back(MakePseudo3DSet(kPseudo3DLine));
    // Called through the base pointer, Copy must still reach the line kind's own version;
    // otherwise ArrayList would not receive its two entries.
    owned.back()->Copy(from);
    EXPECT_EQ(static_cast<Pseudo3D_Line&>(*owned.back()).ArrayList.size(), 2u);
    owned.clear();
}
