// XYZ labels built from a line database (text and numeric label columns,
// masks, nulls, cancel), their record and the atlas their images are
// packed into.
#include "TestSupport.h"
#include "map/items/ItemsFeedback.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DXYZLabel.h"
#include "scene3d/layers/Layers3D.h"
#include "tests/scene3d/layers/SurveyLayerDb.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace zr::scene3d;
using zr::scene3d::test::kNull;
using zr::scene3d::test::SurveyLayerDb;

namespace {

// Runs label layers through their build, storing and loading, and the atlas through its packing.
// Layers are filled from a scratch line database or directly by SetLabels, then judged by texts,
// points and extent, or by the bytes StoreXYZLabel gives, which serve as a snapshot of the layer's
// state. Layer types are registered before each test. The progress hooks are shared by the whole
// process, so they are cleared after each one.
class XYZLabelTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltin3DLayers(); }
    // GoogleTest calls this after a failed ASSERT as well, so a hook that cancels builds cannot
    // reach the next test.
    void TearDown() override { zr::items::SetProgressHooks({}); }

    zrtest::ScratchDir dir;
};

// The archive lives in an inner scope so that it is destroyed before the bytes are taken; whatever
// it writes on closing is then in the buffer.
QByteArray StoreXYZLabel(C3DLayer& layer)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        EXPECT_TRUE(layer.Serialize(ar));
    }
    return buffer.data();
}

TEST_F(XYZLabelTest, TextCellsThatAreEmptyOrAStarAreSkipped)
{
    SurveyLayerDb s(dir.Path());
    const int e = s.AddLine(QStringLiteral("100"), {1, 2, 3, 4}, {10, 20, 30, 40}, {5, 6, 7, 8});
    s.SetTexts(e, s.note, {QStringLiteral("A1"), QStringLiteral("*"), QString(), QStringLiteral("D 4")});
    C3DXYZLabel layer;
    layer.XChannel = s.x;
    layer.YChannel = s.y;
    layer.ZChannel = s.z;
    layer.LabelChannel = s.note;
    ASSERT_TRUE(layer.BuildFromDatabase(&s.db));
    EXPECT_EQ(layer.GetLabelTexts(), (std::vector<QString>{QStringLiteral("A1"), QStringLiteral("D 4")}));
    ASSERT_EQ(layer.GetLabelPoints().size(), 2u);
    // The second label comes from the fourth row, so a skipped row must drop its point together
    // with its text or the two lists would slip apart.
    EXPECT_EQ(layer.GetLabelPoints()[1].x, 4);
    // The box takes the maximum before the minimum on each axis: x 4 to 1, y 40 to 10, z 8 to 5,
    // the values of rows one and four.
    EXPECT_EQ(layer.Extent, D3DBox(4, 1, 40, 10, 8, 5));
}

TEST_F(XYZLabelTest, NumericLabelsShowSixDecimalsAndNullRowsAndMaskedRowsAreSkipped)
{
    SurveyLayerDb s(dir.Path());
    const int e = s.AddLine(QStringLiteral("100"), {1, 2, 3, 4, 5, 6}, {1, 2, kNull, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
    // Row three has a null y and row four a null value, so both drop out in either case. The fifth
    // value, 0.0000004, rounds to 0.000000 at six decimals but is still a label, since zero is not
    // null. Row six is lost only when the mask is used, where its cell is null.
    s.Set(e, s.value, {12.5, -3, 7, kNull, 0.0000004, 1e7});
    s.Set(e, s.mask, {1, 1, 1, 1, 1, kNull});
    struct Case {
        const char* name;
        bool masked;
        std::vector<QString> texts;
    };
    const std::vector<Case> cases = {
        {"no mask", false,
         {QStringLiteral("12.500000"), QStringLiteral("-3.000000"), QStringLiteral("0.000000"),
          QStringLiteral("10000000.000000")}},
        {"mask", true, {QStringLiteral("12.500000"), QStringLiteral("-3.000000"), QStringLiteral("0.000000")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C3DXYZLabel layer;
        layer.XChannel = s.x;
        layer.YChannel = s.y;
        layer.ZChannel = s.z;
        layer.LabelChannel = s.value;
        // A column of -1 means that no mask is applied.
        layer.ShieldColumn = c.masked ? s.mask : -1;
        ASSERT_TRUE(layer.BuildFromDatabase(&s.db));
        EXPECT_EQ(layer.GetLabelTexts(), c.texts);
        EXPECT_EQ(layer.GetLabelPoints().size(), c.texts.size());
    }
    EXPECT_EQ(C3DXYZLabel::ValueText(12.5), QStringLiteral("12.500000"));
}

TEST_F(XYZLabelTest, CancelledOrDatabaseLessBuildLeavesTheLayerAsItWas)
{
    SurveyLayerDb s(dir.Path());
    const int e = s.AddLine(QStringLiteral("100"), {1, 2}, {1, 2}, {1, 2});
    s.Set(e, s.value, {1, 2});
    C3DXYZLabel layer;
    layer.XChannel = s.x;
    layer.YChannel = s.y;
    layer.ZChannel = s.z;
    layer.LabelChannel = s.value;
    ASSERT_TRUE(layer.BuildFromDatabase(&s.db));
    // Both refused builds below are measured against this one snapshot.
    const QByteArray before = StoreXYZLabel(layer);
    EXPECT_FALSE(layer.BuildFromDatabase(nullptr));
    // New values make the check count: a build that got through would turn the labels from 1 and 2
    // into 3 and 4 and so change the stored bytes.
    s.Set(e, s.value, {3, 4});
    zr::items::ProgressHooks hooks;
    // A step hook that returns false asks the running build to stop.
    hooks.step = [](int, int) { return false; };
    zr::items::SetProgressHooks(hooks);
    EXPECT_FALSE(layer.BuildFromDatabase(&s.db));
    EXPECT_EQ(StoreXYZLabel(layer), before);
}

TEST_F(XYZLabelTest, RecordRoundTripsAndDamagedRecordsAreRefused)
{
    C3DXYZLabel layer;
    layer.SetName(QStringLiteral("Labeling _Note"));
    layer.LabelColor = 0x00FF00;
    layer.LabelSize = 18;
    layer.SetLabels({{512000.125, 3500000.5, 30}, {512010, 3500010, 31}}, {QStringLiteral("A"), QStringLiteral("B")});
    const QByteArray record = StoreXYZLabel(layer);

    C3DXYZLabel back;
    {
        QBuffer buffer;
        buffer.setData(record);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        ASSERT_TRUE(back.Serialize(ar));
        // The reader must use up exactly what the writer wrote; bytes left over would put whatever
        // follows in an archive out of step.
        EXPECT_EQ(ar.BytesLeft(), 0);
    }
    EXPECT_EQ(back.GetLabelTexts(), layer.GetLabelTexts());
    EXPECT_EQ(back.GetLabelPoints()[0].x, 512000.125);
    EXPECT_EQ(back.LabelSize, 18);
    EXPECT_EQ(back.Extent, layer.Extent);
    // Storing the copy again also covers stored fields that have no check of their own here, such
    // as the name and the colour.
    EXPECT_EQ(StoreXYZLabel(back), record);

    // The offsets follow the record's layout: the tag is 16 characters, 28 bytes of other fields
    // come before the point count, and after that four-byte count stand two points of three
    // doubles, 24 bytes each. A change to the layout, or to the number of labels above, must be
    // carried over here.
    const int tagEnd = record.indexOf("3DXYZLabel_1.0.0") + 16;
    const int pointCount = tagEnd + 16 + 4 + 8;
    const int textCount = pointCount + 4 + 2 * 24;
    // Overwrites four bytes of a copy, low byte first, so -5 becomes FB FF FF FF and the intact
    // record stays usable for the other cases.
    const auto patched = [&](int at, std::int32_t value) {
        QByteArray b = record;
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((std::uint32_t(value) >> (8 * i)) & 0xFF);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"point count beyond the file", patched(pointCount, std::numeric_limits<std::int32_t>::max())},
        {"negative point count", patched(pointCount, -5)},
        {"texts and points disagree", patched(textCount, 1)},
        {"cut short", record.left(record.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C3DXYZLabel target;
        // The target starts with a label of its own, because a refused record must leave the old
        // contents in place; the reader may replace them only once the whole record has proved
        // good.
        target.SetLabels({{1, 1, 1}}, {QStringLiteral("kept")});
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        EXPECT_THROW(target.Serialize(ar), C3DMapReadError);
        EXPECT_EQ(target.GetLabelTexts(), std::vector<QString>{QStringLiteral("kept")});
    }
    QByteArray newer = record;
    // The new tag is as long as the old one, so just the version digit differs and all later
    // offsets stay valid.
    newer.replace("3DXYZLabel_1.0.0", "3DXYZLabel_1.0.1");
    QBuffer buffer;
    buffer.setData(newer);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    EXPECT_THROW(back.Serialize(ar), CArchiveException);
}

TEST_F(XYZLabelTest, AtlasPacksEachTextOnceAndCoversItsImage)
{
    const std::vector<QString> texts = {QStringLiteral("12.500000"), QStringLiteral("B"), QString(),
                                        QStringLiteral("12.500000"), QStringLiteral("a longer label")};
    const LabelAtlas atlas = BuildLabelAtlas(texts, QStringLiteral("Arial"), 16, 0x0000FF, 128);
    ASSERT_EQ(atlas.entries.size(), texts.size());
    // An empty text keeps its entry, with page -1 for no image, so entry k still belongs to text
    // k.
    EXPECT_EQ(atlas.entries[2].page, -1);
    // Equal texts share their place.
    EXPECT_EQ(atlas.entries[0].page, atlas.entries[3].page);
    EXPECT_EQ(atlas.entries[0].s0, atlas.entries[3].s0);
    EXPECT_EQ(atlas.entries[0].t0, atlas.entries[3].t0);
    EXPECT_GE(atlas.pages.size(), 1u);
    // Index 2 is the empty text and index 3 repeats index 0, which leaves these three to examine.
    for (size_t k : {size_t(0), size_t(1), size_t(4)}) {
        const LabelAtlas::Entry& e = atlas.entries[k];
        ASSERT_GE(e.page, 0) << k;
        ASSERT_LT(size_t(e.page), atlas.pages.size());
        EXPECT_EQ(e.height, 16.0f);
        EXPECT_NEAR(e.width, TextAdvance(QStringLiteral("Arial"), 16, texts[k]), 1e-3);
        EXPECT_GE(e.s0, 0.0f);
        EXPECT_LE(e.s1, 1.0f);
        EXPECT_GT(e.t0, e.t1) << "top above bottom";
        // The texels hold the text image: some coverage in the rectangle.
        const QImage& page = atlas.pages[size_t(e.page)];
        const int x0 = int(e.s0 * page.width()), x1 = int(e.s1 * page.width());
        // Page rows grow with t, so t1 gives the first row and t0 the row after the last. Adding a
        // half before the cut to int rounds to the nearest row: a product of 16.9999 gives 17 and
        // not 16.
        const int y0 = int(e.t1 * page.height() + 0.5f), y1 = int(e.t0 * page.height() + 0.5f);
        int covered = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                covered += qAlpha(page.pixel(x, y)) > 0;
        EXPECT_GT(covered, 4) << k;
        const QImage image = TextImage(QStringLiteral("Arial"), 16, texts[k], ColorFromRef(0x0000FF));
        // The packed texels must equal the image drawn on its own. Columns are compared only as
        // far as the entry's rectangle reaches, since the image may be wider.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < std::min(image.width(), x1 - x0); ++x)
                ASSERT_EQ(page.pixel(x0 + x, y0 + y), image.pixel(x, y)) << k;
    }
}

} // namespace
