/*
 * Checks how survey lines become text labels: a parameter set and a database go into a layer, the
 * build reads the chosen column row by row, and the resulting annotations are compared as text,
 * angle and offset. The parameters have to be set before the build, which returns false and leaves
 * a message when it cannot run. Later tests store built layers as bytes and load them back whole,
 * altered or cut short, alone and inside a page.
 */
#include "map/items/CPosting.h"
#include "map/items/ItemsFeedback.h"
#include "map/items/MapItemTypes.h"
#include "map/items/SurveyLayerNames.h"
#include "map/model/ZrHtyStack.h"
#include "SurveyLayerTestSupport.h"
#include "TestSupport.h"
#include "ItemRecordTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace zr::items;
using namespace zr::items::test;
using namespace surveytest;
using zr::model::D2AnnoteFeature;

namespace {

class Posting : public surveytest::SurveyItemTest {};

// The smallest set that builds: a column to post and one decimal. Tests override single fields of
// it, so a change here shifts the expected texts of several of them.
PostingParam ValueParam(const SurveyDb& s)
{
    PostingParam p;
    p.LabelChannel = s.value;
    p.DecimalPlaces = 1;
    return p;
}

} // namespace

TEST_F(Posting, ValuesLessTheBaseWithTheirAnglesAlongOrAcrossTheLine)
{
    // Escapement is in tenths of a degree, counterclockwise from east. With direction 0 the line's
    // own angle is added to the deflection: north-east gives 45 + 10 = 55 degrees, so 550. With
    // direction 1 the line is ignored and only the deflection counts: -30.5 gives -305.
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        int direction;
        double deflection;
        int escapement;
    } cases[] = {
        {"north", {0, 0}, {0, 100}, 0, 0.0, 900},
        {"east", {0, 100}, {0, 0}, 0, 0.0, 0},
        {"west", {100, 0}, {0, 0}, 0, 0.0, 1800},
        {"north-east plus 10", {0, 100}, {0, 100}, 0, 10.0, 550},
        {"map direction", {0, 0}, {0, 100}, 1, 0.0, 0},
        {"map direction, deflected", {0, 0}, {0, 100}, 1, -30.5, -305},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SurveyDb s(dir.Path());
        s.AddLine(QStringLiteral("1"), k.xs, k.ys, {12.5, 13.25});
        CPosting layer;
        PostingParam p = ValueParam(s);
        // Subtracted from the values before printing: 12.5 and 13.25 become 2.5 and 3.25.
        p.BaseValue = 10.0;
        p.LabelDirection = k.direction;
        p.DeflectionAngle = k.deflection;
        p.CharacterSize = 2.0;
        p.LabelColor = 0xFF;
        p.HorizontalOffset = 1.5;
        p.VerticalOffset = 2.0;
        p.LabelLocation = 6;
        layer.SetPostingParam(p);
        ASSERT_TRUE(layer.BuildPosting(s.db));
        ASSERT_EQ(layer.GetAnnoteCount(), 2);
        // 3.25 prints as printf does: to even.
        EXPECT_EQ(AnnotationTexts(layer), (QStringList{"2.5", "3.2"}));
        const D2AnnoteFeature* a = layer.GetAnnote(0);
        EXPECT_EQ(a->font.escapement, k.escapement);
        EXPECT_EQ(a->x, k.xs[0]);
        EXPECT_EQ(a->y, k.ys[0]);
        EXPECT_EQ(a->size, 2.0);
        EXPECT_EQ(a->color, 0xFF);
        EXPECT_EQ(a->offsetX, 1.5);
        // The vertical offset is stored with its sign turned, while the horizontal one is kept as
        // given.
        EXPECT_EQ(a->offsetY, -2.0);
        EXPECT_EQ(a->anchor, 6);
    }
}

TEST_F(Posting, MissingValuesMasksAndTextRows)
{
    SurveyDb s(dir.Path());
    // The fifth row has a value but N for its X, so it has no place on the map and is missing from
    // the expected texts below, even where nulls are drawn.
    const int e = s.AddLine(QStringLiteral("1"), {0, 1, 2, 3, N}, {0, 0, 0, 0, 0}, {1, N, 3, 4, 5});
    ZrLine* line = s.db.GetLine(e);
    const std::vector<QString> notes{"a", "*", " ", "d", "e"};
    ASSERT_TRUE(line->GetChannel(s.note)->SetChannelTexts(notes));
    const int mask = s.db.AddChannel(QStringLiteral("Mask"), ZR_STYLE_NUMERIC);
    const std::vector<double> maskValues{1, 1, 1, N, 1};
    line->GetChannel(mask)->SetChannelData(maskValues.data(), 5);

    // A null value is skipped or starred, depending on DrawNull. A null in the mask drops the row
    // altogether: 4.0 disappears and no star takes its place. In a text column "*" and a blank
    // count as nothing to post, and DrawNull does not bring them back.
    struct Case {
        const char* what;
        bool text, drawNull, masked;
        QStringList expected;
    } cases[] = {
        {"nulls skipped", false, false, false, {"1.0", "3.0", "4.0"}},
        {"nulls starred", false, true, false, {"1.0", "*", "3.0", "4.0"}},
        {"masked", false, true, true, {"1.0", "*", "3.0"}},
        {"texts", true, true, false, {"a", "d"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CPosting layer;
        PostingParam p = ValueParam(s);
        if (k.text)
            p.LabelChannel = s.note;
        p.DrawNull = k.drawNull;
        p.MaskChannel = k.masked ? mask : -1;
        layer.SetPostingParam(p);
        ASSERT_TRUE(layer.BuildPosting(s.db));
        EXPECT_EQ(AnnotationTexts(layer), k.expected);
    }
}

TEST_F(Posting, ValueTextsPrintAsTheCLibraryDoes)
{
    // The C library itself serves as the reference, so signs and ties need no hand-written table:
    // -0.04 at one decimal keeps its minus and prints as -0.0.
    const auto printed = [](int d, double v) {
        char text[512];
        std::snprintf(text, sizeof text, "%.*f", d, v);
        return QString::fromLatin1(text);
    };
    for (double v : {0.25, 0.35, -0.04, 1e21, 123.456, -7.0, 2.5e-7}) {
        for (int d : {0, 1, 2, 6})
            EXPECT_EQ(PostingValueText(v, 0.0, d), printed(d, v)) << v << " " << d;
    }
    // 0.25 is exact in binary, a true tie, and goes to the even digit. The next two lines pin the
    // limits: a negative count of decimals acts as 0, and one that is too large as kMaxDecimals.
    EXPECT_EQ(PostingValueText(0.25, 0.0, 1), QStringLiteral("0.2"));
    EXPECT_EQ(PostingValueText(1.0, 0.0, -3), QStringLiteral("1"));
    EXPECT_EQ(PostingValueText(1.0, 0.0, 99), printed(CPosting::kMaxDecimals, 1.0));
}

TEST_F(Posting, ABuildThatCannotRunSaysWhyAndKeepsTheLayer)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 1, 2}, {0, 0, 0}, {1, 2, 3});
    CPosting layer;
    layer.SetPostingParam(ValueParam(s));
    ASSERT_TRUE(layer.BuildPosting(s.db));
    const QByteArray before = StoreBytes(layer);

    // Columns are counted from 0 in the parameters but from 1 in the messages, so 40 is reported
    // as 41 and mask 9 as 10. A cancelled build fails without a message.
    struct Case {
        const char* what;
        int label, mask;
        bool noX, cancel;
        const char* message;
    } cases[] = {
        {"no column", -1, -1, false, false, "No column is chosen to post."},
        {"unknown column", 40, -1, false, false, "The database has no column 41 to post."},
        {"unknown mask", s.value, 9, false, false, "The database has no column 10 to post."},
        {"no X", s.value, -1, true, false, "The X and Y columns of the database are not specified!"},
        {"cancel", s.value, -1, false, true, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Without this the message of the case before would linger, and the cancel case, which
        // expects none, would fail.
        ClearLastMessage();
        PostingParam p = ValueParam(s);
        p.LabelChannel = k.label;
        p.MaskChannel = k.mask;
        // Differs from the layer's one decimal, so a build that replaced the labels before failing
        // would show 1.000 instead of 1.0.
        p.DecimalPlaces = 3;
        CPosting attempt;
        attempt = layer;
        attempt.SetPostingParam(p);
        s.db.SetXIndex(k.noX ? -1 : s.x);
        std::optional<CancellingSink> sink;
        if (k.cancel)
            sink.emplace(1);
        EXPECT_FALSE(attempt.BuildPosting(s.db));
        EXPECT_EQ(LastMessage(), QString::fromUtf8(k.message));
        EXPECT_EQ(AnnotationTexts(attempt), AnnotationTexts(layer));
        // Progress must be closed exactly once, even when the build is cancelled.
        if (sink)
            EXPECT_EQ(sink->ended, 1);
    }
    s.db.SetXIndex(s.x);
    // The attempts worked on copies, so this also shows that a copy shares no changeable state
    // with its source.
    EXPECT_EQ(StoreBytes(layer), before);
}

TEST_F(Posting, RecordRoundTripsByteForByteAndLoadsWithDefaultsForWhatItLacks)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 1}, {0, 0}, {1, 2});
    CPosting layer;
    PostingParam p = ValueParam(s);
    p.MaskChannel = s.note;
    p.DecimalPlaces = 4;
    p.CharacterSize = 1.75;
    p.LabelColor = 0x00AABB;
    p.Text = QStringLiteral("kept");
    p.LabelDirection = 1;
    p.DeflectionAngle = 45.5;
    p.LabelLocation = 8;
    p.HorizontalOffset = -1.0;
    p.VerticalOffset = 0.5;
    p.DrawNull = 1;
    p.BaseValue = 100.25;
    layer.SetPostingParam(p);
    ASSERT_TRUE(layer.BuildPosting(s.db));
    const QByteArray bytes = StoreBytes(layer);

    CPosting back;
    ASSERT_FALSE(TryLoad(back, bytes).has_value());
    EXPECT_EQ(StoreBytes(back), bytes);
    // The mask and the decimals are not in the record and load as -1 and 2. The label texts still
    // match, since they are stored as printed and not rebuilt with the loaded decimals.
    PostingParam expected = p;
    expected.MaskChannel = -1;
    expected.DecimalPlaces = 2;
    EXPECT_EQ(back.Param, expected);
    EXPECT_EQ(AnnotationTexts(back), AnnotationTexts(layer));

    auto clone = zr::model::CloneGroup(&layer);
    auto* copy = dynamic_cast<CPosting*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // Unlike the record, a clone keeps the full parameter set, mask and decimals included.
    EXPECT_EQ(copy->Param, p);
    EXPECT_EQ(StoreBytes(*copy), bytes);

    const QByteArray tag = "MapPosting_1.0.0";
    const qsizetype at = bytes.indexOf(tag);
    ASSERT_GT(at, 0);
    // The replacements are as long as the tag, so the bytes after it stay in place and only the
    // tag can cause the refusal. A different last digit is enough to be refused.
    for (const char* changed : {"MapPosting_1.0.1", "MapPostinx_1.0.0", "MapPosting_2.0.0"}) {
        QByteArray wrong = bytes;
        wrong.replace(at, tag.size(), changed);
        CPosting refused;
        const auto error = TryLoad(refused, wrong);
        ASSERT_TRUE(error.has_value()) << changed;
        EXPECT_EQ(error->m_cause, CArchiveException::badSchema);
        EXPECT_EQ(refused.Param, PostingParam{});
    }
    // Letter case in the tag does not matter, though its letters and digits do.
    QByteArray lower = bytes;
    lower.replace(at, tag.size(), "mapposting_1.0.0");
    CPosting accepted;
    EXPECT_FALSE(TryLoad(accepted, lower).has_value());
    // Cuts from the start of the tag onwards. The parameters must still be the defaults after a
    // failed load, so a reader may not fill Param piece by piece and leave it half read.
    for (qsizetype cut = at; cut < bytes.size(); cut += 2) {
        CPosting shortRecord;
        EXPECT_TRUE(TryLoad(shortRecord, bytes.left(cut)).has_value()) << cut;
        EXPECT_EQ(shortRecord.Param, PostingParam{});
    }
}

TEST_F(Posting, APageWithANewerPostingRecordStaysAsItWas)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 1}, {0, 0}, {1, 2});
    zr::model::ZrBasemap source;
    auto layer = std::make_unique<CPosting>();
    layer->SetPostingParam(ValueParam(s));
    ASSERT_TRUE(layer->BuildPosting(s.db));
    source.AddGroupToView(QStringLiteral("Label_Survey_Value"), std::move(layer), true);
    const QByteArray bytes = StoreBytes(source);
    zr::model::ZrBasemap reread;
    // The unaltered page has to load first, so that the check with the newer tag tests the tag and
    // not a page that was unreadable anyway.
    ASSERT_FALSE(TryLoad(reread, bytes).has_value());
    EXPECT_EQ(StoreBytes(reread), bytes);

    ExpectNewerRecordLeavesAnOpenPage<CPosting>(bytes, "MapPosting_1.0.0", "MapPosting_1.1.0");
}

TEST_F(Posting, TheLayerIsNamedAfterDatabaseAndColumn)
{
    SurveyDb s(dir.Path());
    s.AddLine(QStringLiteral("1"), {0, 1}, {0, 0}, {1, 2});
    // The name joins a fixed prefix, the database's name and the column's name with underscores.
    EXPECT_EQ(PostingLayerName(s.db, s.value), QStringLiteral("Label_Survey_Value"));
}
