// Samples: numbers and texts, the null value, conversions, bulk access and
// indices out of range.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdbtest::Dump;
using zrdbtest::MakeSample;
using zrdbtest::SampleValue;

namespace dbvalues_test {

// Checks how a channel stores and returns its samples, on small in-memory databases and, in the
// last test, on one that is saved and read again. Values go in as numbers or as texts, one cell at
// a time or as a whole column, and are read back by another route, so that the two routes have to
// agree. The null value marks a missing sample throughout: it reads as an empty text, and a text
// that is no number reads as it. Channels of one line may differ in length, and the line's point
// count follows the longest.
TEST(DataBaseValues, OutOfRangeIndicesChangeNothing)
{
    auto db = MakeSample(QString(), {2, 5});
    const QString before = Dump(*db);
    ZrLine* line = db->GetLine(0);
    EXPECT_EQ(line->GetChannel(-1), nullptr);
    EXPECT_EQ(line->GetChannel(db->GetChannelCount()), nullptr);
    // One numeric column and one text column, as the two kinds must refuse the same indices.
    for (int c : {0, 3}) {
        ZrChannel* ch = line->GetChannel(c);
        // The channel has five points, so 5 is the first index past the end. INT_MAX and INT_MIN
        // would expose a bounds check that overflows when it adds to the index.
        for (int i : {-1, 5, 6, INT_MAX, INT_MIN}) {
            EXPECT_EQ(ch->GetValue(i), ZR_NULL_VALUE) << i;
            EXPECT_EQ(ch->GetData(i, false), QString()) << i;
            EXPECT_EQ(ch->GetData(i, true), QString()) << i;
            EXPECT_EQ(ch->GetExportData(i, -1), QString()) << i;
            ch->SetValue(i, 1.0);
            ch->SetData(i, QStringLiteral("2"));
            ch->DeletePoint(i, 0);
            EXPECT_FALSE(ch->ResetSortData({i}));
        }
        ch->DeletePoint(7, 3);
        ch->DeletePoint(0, -3);
        // Each index in this list exists, but six entries do not fit five points, so the length
        // alone gets it refused.
        EXPECT_FALSE(ch->ResetSortData({0, 1, 2, 3, 4, 0}));
        EXPECT_FALSE(ch->SetChannelData(nullptr, 3));
        EXPECT_FALSE(ch->SetChannelData(nullptr, -1));
        EXPECT_EQ(ch->GetChannelData(nullptr, 5), 0);
    }
    line->InsertRow(2, -4);
    line->DeleteRow(9, 2);
    line->DeleteRow(1, 0);
    // A single comparison of the dumps covers the calls above that return nothing.
    EXPECT_EQ(Dump(*db), before);
}

struct ParseCase {
    const char* text;
    double value;  // ZR_NULL_VALUE for missing
};

TEST(DataBaseValues, NumericColumnReadsTexts)
{
    ZrDataBase db;
    db.AddChannel(QStringLiteral("V"), 0);
    ZrChannel* ch = db.GetLine(db.AddLine(1, QString(), QString()))->GetChannel(0);
    // The whole text has to be a number: blanks around it are accepted, while trailing letters or
    // a decimal comma make it missing. The long 0.1 text rounds to the same double as 0.1.
    const ParseCase cases[] = {
        {"1.5", 1.5},          {" -2e3 ", -2000},   {"0.10000000000000000555", 0.1}, {"", ZR_NULL_VALUE},
        {"   ", ZR_NULL_VALUE}, {"*", ZR_NULL_VALUE}, {"abc", ZR_NULL_VALUE},         {"12abc", ZR_NULL_VALUE},
        {"1,5", ZR_NULL_VALUE}, {"4294967295", ZR_NULL_VALUE},
    };
    // The same cell is written each time, so an unreadable text must replace the value before it.
    // The empty text, for example, follows 0.1 and has to leave null, not 0.1.
    for (const ParseCase& c : cases) {
        ch->SetData(0, QString::fromUtf8(c.text));
        EXPECT_EQ(ch->GetValue(0), c.value) << c.text;
    }
    // A value typed into a column with a time, date or angle format is read in it.
    db.SetChannelFormat(0, 2);
    // The text 7.25 has no colons and is taken as the stored value itself, even in a time column.
    for (const char* t : {"12:30:00", "23:59:01", "7.25"}) {
        ch->SetData(0, QString::fromUtf8(t));
        EXPECT_EQ(ch->GetValue(0), ProcessTools::FormatStr2Val(2, QString::fromUtf8(t))) << t;
        // Without this check the comparison above would also hold if both sides were null.
        EXPECT_NE(ch->GetValue(0), ZR_NULL_VALUE) << t;
    }
}

TEST(DataBaseValues, TextRoundTripKeepsEveryBit)
{
    auto db = MakeSample(QString(), {1, 10});
    ZrChannel* src = db->GetLine(0)->GetChannel(0);
    ZrChannel* dst = db->GetLine(0)->GetChannel(1);
    // The list covers the edges of the double range: negative zero, the largest value, the
    // smallest normal one and the smallest denormal one. The null value comes last and travels as
    // an empty text.
    const double values[] = {0.1, 1.0 / 3.0, -0.0, DBL_MAX, DBL_MIN, 4.9e-324, 1e300, -123456.789e-12, 42,
                             ZR_NULL_VALUE};
    for (int i = 0; i < 10; ++i)
        src->SetValue(i, values[i]);
    // Passing false asks for a text of the stored value. The shown text is cut to the column's
    // decimals and could not restore each bit.
    for (int i = 0; i < 10; ++i)
        dst->SetData(i, src->GetData(i, false));
    for (int i = 0; i < 10; ++i) {
        const double got = dst->GetValue(i);
        // Comparing bytes matters for -0.0, which the == operator treats as equal to 0.0.
        EXPECT_EQ(std::memcmp(&got, &values[i], sizeof got), 0) << i << " " << src->GetData(i).toStdString();
    }
    EXPECT_EQ(src->GetData(9, false), QString());
}

TEST(DataBaseValues, ShownAndExportTextsFollowTheColumnFormat)
{
    auto db = MakeSample(QString(), {1, 4});
    db->SetChannelDecimals(2, 3);
    ZrChannel* mag = db->GetLine(0)->GetChannel(2);
    for (int format : {0, 1, 5, 10}) {
        db->SetChannelFormat(2, format);
        for (int p = 0; p < 4; ++p) {
            const double v = mag->GetValue(p);
            const QString shown = v == ZR_NULL_VALUE ? QString() : ProcessTools::FormatVal2Str(format, 3, v);
            EXPECT_EQ(mag->GetData(p, true), shown) << format << " " << p;
            // A precision of -1 falls back to the column's own three decimals, while the call with
            // 1 below overrides them for that export only.
            EXPECT_EQ(mag->GetExportData(p, -1), shown) << format << " " << p;
            const QString one = v == ZR_NULL_VALUE ? QString() : ProcessTools::FormatVal2Str(format, 1, v);
            EXPECT_EQ(mag->GetExportData(p, 1), one);
        }
    }
    EXPECT_EQ(mag->GetData(3, true), QString());  // the sample's missing point
    ZrChannel* note = db->GetLine(0)->GetChannel(3);
    EXPECT_EQ(note->GetData(1, true), QStringLiteral("n0-1"));
    EXPECT_EQ(note->GetExportData(1, -1), QStringLiteral("n0-1"));
}

TEST(DataBaseValues, TextColumnHoldsTextsAndNumbers)
{
    auto db = MakeSample(QString(), {1, 4});
    ZrChannel* note = db->GetLine(0)->GetChannel(3);
    EXPECT_EQ(note->GetChannelDataStyle(), 1);
    EXPECT_EQ(note->GetValue(0), ZR_NULL_VALUE);
    // A number written to a text column is kept as its text, here 2.5, and is parsed again when a
    // value is asked for.
    note->SetValue(0, 2.5);
    EXPECT_EQ(note->GetData(0), QStringLiteral("2.5"));
    EXPECT_EQ(note->GetValue(0), 2.5);
    note->SetValue(1, ZR_NULL_VALUE);
    EXPECT_EQ(note->GetData(1), QString());
    // The blanks stay in the stored text and are ignored only when it is read as a number.
    note->SetData(2, QStringLiteral(" 17 "));
    EXPECT_EQ(note->GetValue(2), 17.0);
    EXPECT_EQ(note->GetData(2), QStringLiteral(" 17 "));
    note->AddPoint(QStringLiteral("tail"));
    EXPECT_EQ(note->GetData(4), QStringLiteral("tail"));
    note->AddPoint();
    EXPECT_EQ(note->GetData(5), QString());
    // The four sample points and the two added ones make six.
    std::vector<double> out(6);
    EXPECT_EQ(note->GetChannelData(out.data(), 6), 6);
    EXPECT_EQ(out[0], 2.5);
    // Bulk reading turns a text that is no number, here "tail", into the null value.
    EXPECT_EQ(out[4], ZR_NULL_VALUE);
}

TEST(DataBaseValues, SortClearAndPoints)
{
    auto db = MakeSample(QString(), {1, 5});
    ZrChannel* x = db->GetLine(0)->GetChannel(0);
    ZrChannel* note = db->GetLine(0)->GetChannel(3);
    // Entry p names the old point that moves to position p, and entries may repeat. The old values
    // must be read before any are overwritten: position 3 takes old point 0, although position 0
    // has by then received old point 4. The fifth point is not covered by the list and stays as it
    // was.
    ASSERT_TRUE(x->ResetSortData({4, 3, 3, 0}));
    const double want[] = {SampleValue(0, 0, 4), SampleValue(0, 0, 3), SampleValue(0, 0, 3), SampleValue(0, 0, 0),
                           SampleValue(0, 0, 4)};
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(x->GetValue(p), want[p]) << p;
    ASSERT_TRUE(note->ResetSortData({1, 0}));
    EXPECT_EQ(note->GetData(0), QStringLiteral("n0-1"));
    EXPECT_TRUE(note->ResetSortData({}));

    // ClearAll empties the values but keeps the five points, unlike DeleteAllPoint further down.
    x->ClearAll();
    EXPECT_EQ(x->GetChannelPointCount(), 5);
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(x->GetValue(p), ZR_NULL_VALUE);
    x->AddPoint(QStringLiteral("3.25"));
    // An unreadable text still adds its point, with the null value in it.
    x->AddPoint(QStringLiteral("junk"));
    EXPECT_EQ(x->GetChannelPointCount(), 7);
    EXPECT_EQ(x->GetValue(5), 3.25);
    EXPECT_EQ(x->GetValue(6), ZR_NULL_VALUE);
    // Removing five points from index 0 moves the old point 5, which holds 3.25, to the front.
    x->DeletePoint(0, 5);
    EXPECT_EQ(x->GetValue(0), 3.25);
    x->DeleteAllPoint();
    EXPECT_EQ(x->GetChannelPointCount(), 0);
    // Only this channel is empty now; the others still have five points and set the length of the
    // line.
    EXPECT_EQ(db->GetLine(0)->GetPointCount(), 5);
}

TEST(DataBaseValues, BulkAccess)
{
    ZrDataBase db;
    db.AddChannel(QStringLiteral("V"), 0);
    db.AddChannel(QStringLiteral("T"), 1);
    ZrLine* line = db.GetLine(db.AddLine(0, QString(), QString()));
    std::vector<double> in(20000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (i % 7 == 0) ? ZR_NULL_VALUE : std::sqrt(double(i));
    ASSERT_TRUE(line->GetChannel(0)->SetChannelData(in.data(), int(in.size())));
    EXPECT_EQ(line->GetPointCount(), 20000);
    // Setting one channel in bulk does not lengthen its neighbour.
    EXPECT_EQ(line->GetChannel(1)->GetChannelPointCount(), 0);
    // The five extra slots hold -1, so a copy that runs past the 20000 stored values would show.
    std::vector<double> out(in.size() + 5, -1);
    EXPECT_EQ(line->GetChannel(0)->GetChannelData(out.data(), int(out.size())), 20000);
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    EXPECT_EQ(out[20000], -1);
    // A buffer smaller than the column limits the copy to its own size.
    EXPECT_EQ(line->GetChannel(0)->GetChannelData(out.data(), 3), 3);
    EXPECT_EQ(line->GetChannel(0)->GetChannelValues(), in);

    ASSERT_TRUE(line->GetChannel(1)->SetChannelData(in.data(), 10));
    EXPECT_EQ(line->GetChannel(1)->GetData(0), QString());
    // Index 4 is no multiple of 7, so it holds the square root of 4 and survives the way through
    // text.
    EXPECT_EQ(line->GetChannel(1)->GetValue(4), 2.0);
    const std::vector<QString> texts = {QStringLiteral("a"), QString(), QStringLiteral("7")};
    ASSERT_TRUE(line->GetChannel(1)->SetChannelTexts(texts));
    EXPECT_EQ(line->GetChannel(1)->GetChannelTexts(), texts);
    // A column set from texts takes their count, so this one drops from 20000 points to 3.
    ASSERT_TRUE(line->GetChannel(0)->SetChannelTexts(texts));
    EXPECT_EQ(line->GetChannel(0)->GetChannelPointCount(), 3);
    EXPECT_EQ(line->GetChannel(0)->GetValue(0), ZR_NULL_VALUE);
    EXPECT_EQ(line->GetChannel(0)->GetValue(2), 7.0);
    // The line shrinks with its longest channel.
    EXPECT_EQ(line->GetPointCount(), 3);
}

// Visiting a text column gives the texts GetChannelTexts copies, across
// chunks and in order; a numeric column is not visited.
TEST(DataBaseValues, TextsAreVisitedWhereTheyAreHeld)
{
    ZrDataBase db;
    db.AddChannel(QStringLiteral("V"), 0);
    db.AddChannel(QStringLiteral("T"), 1);
    ZrLine* line = db.GetLine(db.AddLine(0, QString(), QString()));
    std::vector<QString> texts(70000);
    // Each fifth text is empty, and the others repeat within a block of 100: indices 101 to 104
    // all hold H1.
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = i % 5 == 0 ? QString() : QStringLiteral("H%1").arg(i / 100);
    ASSERT_TRUE(line->GetChannel(1)->SetChannelTexts(texts));
    std::vector<QString> seen(texts.size());
    int next = 0;
    EXPECT_TRUE(line->GetChannel(1)->VisitChannelTexts([&](int first, const QString* t, int n) {
        EXPECT_EQ(first, next); // runs in order, none twice
        next = first + n;
        std::copy(t, t + n, seen.begin() + first);
    }));
    // Together with the check on each run's start, reaching 70000 proves that no text was left
    // out.
    EXPECT_EQ(next, 70000);
    EXPECT_EQ(seen, texts);
    EXPECT_EQ(line->GetChannel(1)->GetChannelTexts(), texts);
    bool called = false;
    EXPECT_FALSE(line->GetChannel(0)->VisitChannelTexts([&](int, const QString*, int) { called = true; }));
    EXPECT_FALSE(called);
}

TEST(DataBaseValues, StoredColumnsReadBulkAndCellwiseAlike)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("v.zdb"));
    {
        ZrDataBase db;
        db.SetDbPath(path);
        // The database is saved while still empty, so that a file exists before the column is
        // filled.
        ASSERT_TRUE(db.SaveFile());
        db.AddChannel(QStringLiteral("V"), 0);
        ZrLine* line = db.GetLine(db.AddLine(0, QString(), QString()));
        // Three full chunks and a short fourth one of 11 values; the second chunk is entirely
        // null.
        std::vector<double> in(3 * zrdb::kChunkValues + 11);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = (i / zrdb::kChunkValues == 1) ? ZR_NULL_VALUE : double(i);
        // Written straight to the journal, then edited cell by cell and grown.
        ASSERT_TRUE(line->GetChannel(0)->SetChannelData(in.data(), int(in.size())));
        EXPECT_EQ(line->GetChannel(0)->GetValue(5), 5.0);
        // This edit puts one value into the chunk that is otherwise null, and the row added next
        // leaves a null at the end, so the file has to restore 3 chunks plus 12 points.
        line->GetChannel(0)->SetValue(zrdb::kChunkValues + 1, -1.0);
        line->AddRow();
        ASSERT_TRUE(db.SaveFile());
    }
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    ZrChannel* ch = db.GetLine(0)->GetChannel(0);
    const int n = ch->GetChannelPointCount();
    ASSERT_EQ(n, 3 * zrdb::kChunkValues + 12);
    std::vector<double> bulk(n);
    ASSERT_EQ(ch->GetChannelData(bulk.data(), n), n);
    for (int i = 0; i < n; ++i) {
        double want = (i / zrdb::kChunkValues == 1) ? ZR_NULL_VALUE : double(i);
        // The two edits override the pattern of the bulk write and have to be applied after it.
        if (i == zrdb::kChunkValues + 1)
            want = -1.0;
        if (i == n - 1)
            want = ZR_NULL_VALUE;
        ASSERT_EQ(bulk[i], want) << i;
        ASSERT_EQ(ch->GetValue(i), want) << i;
    }
}

} // namespace dbvalues_test
