// Database merge: the four modes on matched and unmatched lines against a
// cell-by-cell model, array elements placed by element number, the empty
// placeholder line, and the runs of the dialog's work over databases open
// in windows and files (cancel, save-back failure).
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

#include "database/tools/frame/DatabaseProcessor.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace mergedb_test {

// Texts of one column of one line (exact numbers, "" for missing).
std::vector<QString> Column(ZrDataBase& db, int line, const QString& name)
{
    ZrLine* l = db.GetLine(line);
    const int c = db.GetChannelIndex(name);
    if (!l || c < 0)
        return {};
    std::vector<QString> out;
    for (int r = 0; r < l->GetPointCount(); ++r)
        out.push_back(l->GetChannel(c)->GetData(r, false));
    return out;
}

std::vector<QString> Numbers(double base, int n)
{
    std::vector<QString> out;
    for (int r = 0; r < n; ++r)
        out.push_back(QString::number(base + r, 'g', 17));
    return out;
}

// The cell-by-cell rule: the target line of `p` rows and the source column
// of `n` rows, the target column holding `had` (empty when it is new).
std::vector<QString> Model(int mode, int p, int n, const std::vector<QString>& had, bool existed,
                           const std::vector<QString>& source)
{
    const int rows = mode == 3 ? p + n : std::max(p, n);
    std::vector<QString> out(static_cast<size_t>(rows));
    for (size_t r = 0; r < had.size() && r < out.size(); ++r)
        out[r] = had[r];
    for (int r = 0; r < n; ++r) {
        if (mode == 0 && existed && r < p)
            continue;
        out[size_t(mode == 3 ? p + r : r)] = source[size_t(r)];
    }
    return out;
}

void SetNumbers(ZrDataBase& db, int line, const QString& name, double base, int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        v[size_t(r)] = base + r;
    db.GetLine(line)->GetChannel(db.GetChannelIndex(name))->SetChannelData(v.data(), n);
}

// Raw: line "LA1" of 10 rows with "Mag". Source: "LA1" and "La1" (another
// line: full names count letter case) of `n` rows with "MAG" (the same
// column: names do not), a new numeric "New" and a new text "Note".
std::unique_ptr<ZrDataBase> MakeRaw()
{
    auto raw = std::make_unique<ZrDataBase>();
    raw->AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    raw->AddLine(10, QStringLiteral("Line"), QStringLiteral("A1"));
    SetNumbers(*raw, 0, QStringLiteral("Mag"), 0.5, 10);
    raw->SetIndex(0);
    return raw;
}

std::unique_ptr<ZrDataBase> MakeSource(int n)
{
    auto src = std::make_unique<ZrDataBase>();
    src->AddChannel(QStringLiteral("MAG"), ZR_STYLE_NUMERIC);
    src->AddChannel(QStringLiteral("New"), ZR_STYLE_NUMERIC);
    src->AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT);
    src->SetChannelUnit(1, QStringLiteral("nT"));
    src->SetChannelDecimals(1, 4);
    for (const char* number : {"A1", "a1"}) {
        const int l = src->AddLine(n, QStringLiteral("Line"), QString::fromLatin1(number));
        SetNumbers(*src, l, QStringLiteral("MAG"), 100, n);
        SetNumbers(*src, l, QStringLiteral("New"), 200, n);
        ZrChannel* note = src->GetLine(l)->GetChannel(2);
        for (int r = 0; r < n; ++r)
            note->SetData(r, QStringLiteral("t%1").arg(r));
    }
    src->SetIndex(0);
    return src;
}

struct ModeCase {
    int mode;
    int n;
};

class MergeModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(MergeModes, MatchedAndUnmatchedLinesFollowTheCellRule)
{
    const auto [mode, n] = GetParam();
    auto raw = MakeRaw();
    auto src = MakeSource(n);
    const std::vector<QString> rawMag = Numbers(0.5, 10);
    std::vector<QString> notes;
    for (int r = 0; r < n; ++r)
        notes.push_back(QStringLiteral("t%1").arg(r));

    DatabaseProcessor processor(raw.get());
    ASSERT_EQ(processor.MergeDatabase({src.get()}, 1, 1, mode), 1);

    // The columns: "MAG" is "Mag"; the new ones keep their heads.
    ASSERT_EQ(raw->GetChannelCount(), 3);
    EXPECT_EQ(raw->GetChannelName(0), QStringLiteral("Mag"));
    ChannelHead head;
    ASSERT_TRUE(raw->GetChannelHead(raw->GetChannelIndex(QStringLiteral("New")), head));
    EXPECT_EQ(head.unit, QStringLiteral("nT"));
    EXPECT_EQ(head.decimals, 4);
    ASSERT_TRUE(raw->GetChannelHead(raw->GetChannelIndex(QStringLiteral("Note")), head));
    EXPECT_EQ(head.dataStyle, ZR_STYLE_TEXT);

    // The matched line (and, with "Append", its second line).
    const int matched = mode == 2 ? 1 : 0;
    const int p = mode == 2 ? 0 : 10;
    const std::vector<QString> had = mode == 2 ? std::vector<QString>() : rawMag;
    EXPECT_EQ(Column(*raw, matched, QStringLiteral("Mag")), Model(mode, p, n, had, true, Numbers(100, n)));
    EXPECT_EQ(Column(*raw, matched, QStringLiteral("New")), Model(mode, p, n, {}, false, Numbers(200, n)));
    EXPECT_EQ(Column(*raw, matched, QStringLiteral("Note")), Model(mode, p, n, {}, false, notes));
    if (mode == 2) {
        EXPECT_EQ(Column(*raw, 0, QStringLiteral("Mag")), rawMag);
        EXPECT_EQ(raw->GetLineFullName(1), QStringLiteral("LA1"));
    }
    // The line differing in letter case only is a line of its own.
    const int other = raw->GetLineCount() - 1;
    ASSERT_EQ(raw->GetLineCount(), mode == 2 ? 3 : 2);
    EXPECT_EQ(raw->GetLineFullName(other), QStringLiteral("La1"));
    EXPECT_EQ(Column(*raw, other, QStringLiteral("Mag")), Numbers(100, n));
    EXPECT_EQ(Column(*raw, other, QStringLiteral("Note")), notes);
}

INSTANTIATE_TEST_SUITE_P(Modes, MergeModes,
                         ::testing::Values(ModeCase{0, 15}, ModeCase{0, 8}, ModeCase{1, 15}, ModeCase{1, 8},
                                           ModeCase{2, 15}, ModeCase{3, 15}, ModeCase{3, 8}));

TEST(MergeDatabase, LineDataFindsKeptColumnsByName)
{
    auto raw = MakeRaw();
    auto src = MakeSource(15);
    DatabaseProcessor processor(raw.get());
    // "MAG" of the source is "Mag" of the raw database: rows 10..14 only.
    ASSERT_EQ(processor.MergeLineData(raw->GetLine(0), src->GetLine(0), {-1}, {0}, 0), 1);
    EXPECT_EQ(Column(*raw, 0, QStringLiteral("Mag")), Model(0, 10, 15, Numbers(0.5, 10), true, Numbers(100, 15)));
    EXPECT_EQ(processor.MergeLineData(raw->GetLine(0), src->GetLine(0), {-1, 0}, {0}, 0), 0);
}

TEST(MergeDatabase, ArrayElementsGoBesideTheirArrayByNumber)
{
    ZrDataBase raw;
    for (const char* name : {"X", "EM[3]", "EM[7]", "Y"})
        raw.AddChannel(QString::fromLatin1(name), ZR_STYLE_NUMERIC);
    raw.SetChannelArrayLabel(1, QStringLiteral("EM"));
    raw.SetChannelArrayLabel(2, QStringLiteral("EM"));
    raw.AddLine(4, QStringLiteral("Line"), QStringLiteral("1"));
    raw.SetIndex(0);

    ZrDataBase src;
    // A new plain column first, so that later inserts must move its place.
    for (const char* name : {"Z", "EM[9]", "EM[5]", "X"})
        src.AddChannel(QString::fromLatin1(name), ZR_STYLE_NUMERIC);
    src.SetChannelArrayLabel(1, QStringLiteral("em"));
    src.SetChannelArrayLabel(2, QStringLiteral("EM"));
    src.AddLine(4, QStringLiteral("Line"), QStringLiteral("1"));
    SetNumbers(src, 0, QStringLiteral("Z"), 10, 4);
    SetNumbers(src, 0, QStringLiteral("EM[9]"), 90, 4);
    SetNumbers(src, 0, QStringLiteral("EM[5]"), 50, 4);
    src.SetIndex(0);

    DatabaseProcessor processor(&raw);
    ASSERT_EQ(processor.MergeDatabase({&src}, 1, 1, 1), 1);
    QStringList names;
    for (int c = 0; c < raw.GetChannelCount(); ++c)
        names << raw.GetChannelName(c);
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("X,EM[3],EM[5],EM[7],EM[9],Y,Z"));
    EXPECT_EQ(Column(raw, 0, QStringLiteral("Z")), Numbers(10, 4));
    EXPECT_EQ(Column(raw, 0, QStringLiteral("EM[9]")), Numbers(90, 4));
    EXPECT_EQ(Column(raw, 0, QStringLiteral("EM[5]")), Numbers(50, 4));
}

TEST(MergeDatabase, PlaceholderLineGoesAndChoicesSelectLinesAndColumns)
{
    ZrDataBase raw;
    raw.AddDefaultDB();
    ASSERT_TRUE(raw.IsEmptyDb());
    auto src = MakeSource(5);
    src->SelectLine(0, false);
    src->SelectLine(1, true);
    src->SetChannelShow(1, false);

    DatabaseProcessor processor(&raw);
    ASSERT_EQ(processor.MergeDatabase({nullptr, src.get()}, 0, 0, 3), 1);
    ASSERT_EQ(raw.GetLineCount(), 1);
    EXPECT_EQ(raw.GetLineFullName(0), QStringLiteral("La1"));
    EXPECT_EQ(raw.GetChannelIndex(QStringLiteral("New")), -1);
    EXPECT_EQ(Column(raw, 0, QStringLiteral("MAG")), Numbers(100, 5));

    // No selected line: the columns come, no line.
    ZrDataBase second;
    second.AddChannel(QStringLiteral("Q"), ZR_STYLE_NUMERIC);
    second.AddLine(3, QStringLiteral("Line"), QStringLiteral("9"));
    SetNumbers(second, 0, QStringLiteral("Q"), 1, 3);
    second.SelectLine(0, false);
    ASSERT_EQ(processor.MergeDatabase({&second}, 0, 1, 3), 1);
    EXPECT_EQ(raw.GetLineCount(), 1);
    EXPECT_GE(raw.GetChannelIndex(QStringLiteral("Q")), 0);
}

} // namespace mergedb_test
