/*
 * Builds map files byte by byte, reads them with Read3DMap and checks the scene, the view state
 * and the failure that come out. Header and then Scene append the two halves of a file to one
 * RawBytes; Read loads the bytes into a record preset by PriorState, so a value that was kept can
 * be told from one that was filled. Write stores a scene again for round-trip checks. The fixture
 * sets the language and registers TestLayer before each test, because message texts and layer
 * creation depend on them.
 */
#include "Scene3DTestSupport.h"

#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zr::scene3d;
using scene3d_test::RawBytes;
using scene3d_test::TestLayer;

namespace {

// Layouts of the display settings in the header. Old puts five integers before the titles, V210
// starts with the titles and adds label settings, and V211 is V210 with a bool and a double
// inserted before the label size.
enum class DisplayBlock { Old, V210, V211 };

// The values of a record that has already held another map.
C3DViewState PriorState()
{
    // The values set here differ from those Header writes, for example ExpansionRange 25 against
    // 12.5, so a comparison tells a field that was read from one that was kept.
    C3DViewState s;
    s.camera = {45, 60, 2, 2, 2, 0.5f};
    C3DDisplaySettings& d = s.display;
    d.XTitle = QStringLiteral("x0");
    d.CustomLabels = true;
    d.XLabelStart = 5;
    d.ZLabelInterval = 7;
    d.LockMaxRange = true;
    d.AxisLabelSize = 20;
    d.ExpansionRange = 25;
    d.LabelDecimals = 3;
    d.AxisColor = 0x123456;
    d.ShowNavigationCursor = false;
    return s;
}

RawBytes& Header(RawBytes& raw, const char* tag, DisplayBlock display)
{
    // Tag, then the camera as six floats: 14 + 24 = 38 bytes for a 13-character tag. The
    // damaged-file test counts one of its cuts from this layout.
    raw.Str(tag).F32(10).F32(20).F32(1.5f).F32(2.5f).F32(3.5f).F32(0.6f);
    switch (display) {
    case DisplayBlock::Old:
        // The first integer comes back as AxisColor and the fourth as BackgroundColor. The 99
        // appears in no expected setting, yet it must be consumed or the titles would be misread.
        raw.I32(0x0000FF).I32(0).I32(99).I32(0x00FF00).I32(1).Str("East").Str("North").Str("Depth");
        break;
    case DisplayBlock::V210:
    case DisplayBlock::V211:
        // The bool is CustomLabels; the three label starts and then the three intervals follow, in
        // x, y, z order.
        raw.Str("East").Str("North").Str("Depth").Bool(false).F64s({100, 200, 300, 10, 20, 30});
        if (display == DisplayBlock::V211)
            raw.Bool(false).F64(12.5);
        // The label size is stored as a double, ahead of the decimals, the axis and background
        // colours and the flags for border, axis and cursor.
        raw.F64(18).I32(2).I32(0x0000FF).I32(0x00FF00).Bool(true).Bool(false).Bool(true);
        break;
    }
    return raw;
}

// The scene record: its box, n, then layers of code 0 named l0, l1, ... with
// the given payloads.
RawBytes& Scene(RawBytes& raw, std::int32_t n, const std::vector<std::int32_t>& payloads, bool oldLayers = false,
                int code = 0)
{
    // n is written as given, whatever payloads.size() is, so a fixture can promise more layers
    // than it holds.
    raw.Str("3DBase_1.0.0").F64s({100, 0, 200, 0, 30, 1}).I32(n);
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        const std::string name = "l" + std::to_string(i);
        // The code stands twice: ahead of the record, where it chooses the class, and inside it.
        raw.I32(code).LayerRecord(oldLayers ? "3DLayer_1.0.0" : "3DLayer_1.1.0", name.c_str(), code, 1, 1, !oldLayers);
        raw.I32(payloads[i]);
    }
    return raw;
}

// Outcome of one read. After an exception scene stays null, and state shows whether the record was
// changed before the failure.
struct ReadResult {
    std::unique_ptr<Zr3DBase> scene;
    C3DViewState state = PriorState();
    bool threw = false;
    CArchiveException::Cause cause = CArchiveException::none;
    bool userMessage = false; // a C3DMapReadError
    QString message;
};

// bytes is taken by value because QBuffer needs a non-const array, which must outlive the buffer.
ReadResult Read(QByteArray bytes)
{
    ReadResult r;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        r.scene = Read3DMap(ar, r.state);
    } catch (const C3DMapReadError& e) {
        // This handler stands before the CArchiveException one, so an error that is both still
        // counts as one with a user message.
        r.threw = r.userMessage = true;
        r.cause = e.m_cause;
        r.message = e.Message();
        EXPECT_EQ(std::string(e.what()), e.Message().toStdString());
    } catch (const CArchiveException& e) {
        r.threw = true;
        r.cause = e.m_cause;
        r.message = e.m_detail;
    }
    return r;
}

QByteArray Write(const C3DViewState& state, Zr3DBase& scene)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    Write3DMap(ar, state, scene);
    return bytes;
}

class MapFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Language 1 gives the English texts that the message checks compare with.
        zr::SetLanguage(1);
        scene3d_test::RegisterTestLayers();
    }
};

} // namespace

TEST_F(MapFileTest, VersionsOfTheFile)
{
    struct Case {
        const char* tag;
        DisplayBlock display;
        bool accepted;
    };
    // The lower-case tag shows that case is ignored; an unknown version or another name is
    // refused.
    const Case cases[] = {
        {"Zoral3D_2.0.0", DisplayBlock::Old, true},   {"Zoral3D_2.1.0", DisplayBlock::V210, true},
        {"Zoral3D_2.1.1", DisplayBlock::V211, true},  {"zoral3d_2.1.1", DisplayBlock::V211, true},
        {"Zoral3D_2.1.2", DisplayBlock::V211, false}, {"Zoral4D_2.1.1", DisplayBlock::V211, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        RawBytes raw;
        // Old maps hold old layer records.
        Scene(Header(raw, c.tag, c.display), 1, {7}, c.display == DisplayBlock::Old);
        ReadResult r = Read(raw.Bytes());
        if (!c.accepted) {
            EXPECT_TRUE(r.threw);
            EXPECT_EQ(r.cause, CArchiveException::badSchema);
            EXPECT_EQ(r.state, PriorState());
            continue;
        }
        ASSERT_FALSE(r.threw) << r.message.toStdString();
        ASSERT_NE(r.scene, nullptr);

        // Starting from the prior values states the rule for absent fields: a 2.1.0 map has no
        // ExpansionRange, so 25 must survive the read.
        C3DViewState expected = PriorState();
        expected.camera = {10, 20, 1.5f, 2.5f, 3.5f, 0.6f};
        C3DDisplaySettings& d = expected.display;
        d.XTitle = QStringLiteral("East");
        d.YTitle = QStringLiteral("North");
        d.ZTitle = QStringLiteral("Depth");
        d.AxisColor = 0x0000FF;
        d.BackgroundColor = 0x00FF00;
        if (c.display == DisplayBlock::Old) {
            // A flag of 0 turns border and axis off; the labels keep the
            // record's values.
            d.ShowBorder = d.ShowAxis = false;
            d.ShowNavigationCursor = true;
        } else {
            d.CustomLabels = false;
            d.XLabelStart = 100;
            d.YLabelStart = 200;
            d.ZLabelStart = 300;
            d.XLabelInterval = 10;
            d.YLabelInterval = 20;
            d.ZLabelInterval = 30;
            d.AxisLabelSize = 18;
            d.LabelDecimals = 2;
            d.ShowBorder = true;
            d.ShowAxis = false;
            d.ShowNavigationCursor = true;
            if (c.display == DisplayBlock::V211) {
                d.LockMaxRange = false;
                d.ExpansionRange = 12.5;
            }
        }
        EXPECT_EQ(r.state, expected);
        ASSERT_EQ(r.scene->GetLayerCount(), 1);
        const C3DLayer* layer = r.scene->GetLayer(0);
        EXPECT_EQ(layer->Name, QStringLiteral("l0"));
        EXPECT_EQ(static_cast<const TestLayer*>(layer)->Payload, 7);
        // The 1.1.0 record stores a scale of 2 among its vertical fields; the 1.0.0 record has
        // none, which leaves 1.
        EXPECT_EQ(layer->zScale, c.display == DisplayBlock::Old ? 1.0f : 2.0f);
        EXPECT_EQ(r.scene->SceneBox, D3DBox(100, 0, 200, 0, 30, 1));

        // Saved always as 2.1.1 with 1.1.0 layers; a 2.1.1 map byte for byte.
        const QByteArray written = Write(r.state, *r.scene);
        EXPECT_TRUE(written.startsWith(QByteArray("\x0d" "Zoral3D_2.1.1", 14)));
        // The lower-case tag is left out because saving writes the capital Z, so its first letter
        // would differ.
        if (c.display == DisplayBlock::V211 && c.tag[0] == 'Z')
            EXPECT_EQ(written, raw.Bytes());
        ReadResult again = Read(written);
        ASSERT_FALSE(again.threw);
        EXPECT_EQ(again.state, r.state);
        // A second save must repeat the first, so nothing drifts from one round trip to the next.
        EXPECT_EQ(Write(again.state, *again.scene), written);
    }
}

TEST_F(MapFileTest, DamagedFilesAreRefusedWithAMessage)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        CArchiveException::Cause cause;
        bool userMessage;
        const char* message; // text the message holds; "" to skip
    };
    auto header = [] {
        RawBytes raw;
        Header(raw, "Zoral3D_2.1.1", DisplayBlock::V211);
        return raw;
    };
    RawBytes code25 = header();
    // Two layers are promised, but only the code 25 follows. With no known record behind it, the
    // reader cannot tell where a next entry would begin.
    Scene(code25, 2, {}).I32(25);
    Scene(code25, 0, {1}); // bytes that a skip would misread as the next entry
    RawBytes slice = header();
    // A slice is a known kind, but no class is registered for it, so the message can name it
    // instead of giving a number.
    Scene(slice, 1, {1}, false, layer3d::kSlice);
    RawBytes tooMany = header();
    // The count has to be refused before the layers are read; reading on after the two real ones
    // would end in endOfFile, not badSchema.
    Scene(tooMany, 1000000, {1, 2});
    RawBytes wholeRaw = header();
    const QByteArray whole = Scene(wholeRaw, 2, {1, 2}).Bytes();
    const QByteArray headerOnly = header().Bytes();
    RawBytes throwing = header();
    // The first layer reads well and the second throws, so the failure must also discard a layer
    // already loaded.
    Scene(throwing, 2, {1, -2});

    // The cut of 20 bytes removes the last payload (4) and the two doubles before it (16). The cut
    // at 14 + 24 + 3 ends inside the first title. The "\x0c" literal is split because the escape
    // would otherwise swallow the hex digits 3DBa.
    const Case cases[] = {
        {"code 25", code25.Bytes(), CArchiveException::badSchema, true, "unknown type 25"},
        {"a kind without a class", slice.Bytes(), CArchiveException::badSchema, true,
         "This 3-D map holds a slice layer, which this version cannot read."},
        {"a layer count beyond the file", tooMany.Bytes(), CArchiveException::badSchema, false, "1000000"},
        {"cut inside the last layer", whole.left(whole.size() - 20), CArchiveException::endOfFile, false, ""},
        {"cut after the camera", headerOnly.left(14 + 24 + 3), CArchiveException::endOfFile, false, ""},
        {"cut before the scene count", headerOnly + QByteArray("\x0c" "3DBase_1.0.0", 13),
         CArchiveException::endOfFile, false, ""},
        {"a layer reader that throws", throwing.Bytes(), CArchiveException::badSchema, false, "test layer"},
        {"empty", QByteArray(), CArchiveException::endOfFile, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult r = Read(c.bytes);
        EXPECT_TRUE(r.threw);
        EXPECT_EQ(r.scene, nullptr);
        EXPECT_EQ(r.cause, c.cause);
        EXPECT_EQ(r.userMessage, c.userMessage);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message))) << r.message.toStdString();
        // The record changes only on success: even a failure in the last layer leaves the camera
        // and display values as they were.
        EXPECT_EQ(r.state, PriorState());
    }
}

TEST_F(MapFileTest, ALayerReaderThatStopsKeepsWhatWasRead)
{
    RawBytes raw;
    // The second of four layers stops with -1. It is kept along with the first, and the two after
    // it are given up, since the reader's position is no longer known.
    Scene(Header(raw, "Zoral3D_2.1.1", DisplayBlock::V211), 4, {1, -1, 3, 4});
    const ReadResult r = Read(raw.Bytes());
    ASSERT_FALSE(r.threw) << r.message.toStdString();
    ASSERT_NE(r.scene, nullptr);
    EXPECT_NE(r.state, PriorState());
    ASSERT_EQ(r.scene->GetLayerCount(), 2);
    EXPECT_EQ(r.scene->GetLayer(1)->Name, QStringLiteral("l1"));
    EXPECT_EQ(r.scene->ReadShortfall(),
              QStringLiteral("The 3-D layer \"l1\" could not be read completely; 2 layer(s) after it were not read."));

    zr::SetLanguage(2);
    const ReadResult chinese = Read(raw.Bytes());
    EXPECT_TRUE(chinese.scene->ReadShortfall().contains(QStringLiteral("l1")));
    // Both texts are fetched under language 2, yet they differ: the first scene keeps the wording
    // of the language it was read in.
    EXPECT_NE(chinese.scene->ReadShortfall(), r.scene->ReadShortfall());
    zr::SetLanguage(1);
}

TEST_F(MapFileTest, TheLoadedRecordStartsWithTheDefaultsAndIsFilledInPlace)
{
    C3DViewState& loaded = LoadedViewState();
    EXPECT_EQ(&loaded, &LoadedViewState());
    // The record is shared by the whole process, so it is copied here and put back at the end;
    // otherwise later users would not find the defaults.
    const C3DViewState saved = loaded;
    EXPECT_EQ(saved, C3DViewState());
    EXPECT_EQ(saved.display.ExpansionRange, 10.0);
    EXPECT_EQ(saved.display.BackgroundColor, 0xFFFFFFu);
    EXPECT_EQ(saved.camera.Light, 0.8f);

    RawBytes raw;
    Scene(Header(raw, "Zoral3D_2.1.0", DisplayBlock::V210), 0, {});
    QByteArray bytes = raw.Bytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // A map with no layers still yields a scene, not null.
    ASSERT_NE(Read3DMap(ar, loaded), nullptr);
    EXPECT_EQ(LoadedViewState().display.XTitle, QStringLiteral("East"));
    EXPECT_EQ(LoadedViewState().display.ExpansionRange, 10.0); // 2.1.0 does not carry it
    loaded = saved;
}

TEST_F(MapFileTest, TheCodeBeforeARecordDecidesItsType)
{
    // A legend record that claims another type is still the legend the code
    // made, filed and drawn as one.
    RawBytes raw;
    Header(raw, "Zoral3D_2.1.1", DisplayBlock::V211);
    // Written by hand because Scene puts the same code in both places. Here the legend code comes
    // first and the record claims 25, a code that is refused when it stands in front.
    raw.Str("3DBase_1.0.0").F64s({1, 0, 1, 0, 1, 0}).I32(1).I32(layer3d::kSurfaceLegend);
    raw.LayerRecord("3DLayer_1.1.0", "legend", 25, 1, 1, true).I32(0);
    const ReadResult r = Read(raw.Bytes());
    ASSERT_FALSE(r.threw) << r.message.toStdString();
    ASSERT_EQ(r.scene->GetLayerCount(), 1);
    EXPECT_EQ(r.scene->GetLayer(0)->LayerType, layer3d::kSurfaceLegend);
    EXPECT_EQ(r.scene->OverlayOrder().size(), 1u);
}
