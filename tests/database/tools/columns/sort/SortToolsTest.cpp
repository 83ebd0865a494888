// The sorting tools: the arrangement equals a literal selection sort (ties
// included) for numbers, texts and four keys in both directions; whole
// points move on the selected lines; short columns stay aligned; a cancel
// returns the database to where it was; the dialogs' checks, remembered
// inputs and commands.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLayout>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/columns/sort/CDlgSortAllbyMultipleChannels.h"
#include "database/tools/columns/sort/CDlgSortAllbyOneChannel.h"
#include "database/tools/columns/sort/CDlgSortSingleChannel.h"
#include "database/tools/columns/sort/ZrColumnSortTools.h"
#include "database/tools/columns/sort/ZrSortOrder.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZoralTools.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

// The tests use this null like any other number: the direct comparisons below rank it by its
// numeric value, and it is also the value expected in slots that had to be filled up.
constexpr double kSortNull = ZR_NULL_VALUE;

// The selection sort as written: for each position the candidate starts
// there and a later item replaces it when it comes strictly before it;
// then the two swap. `before(b, a)`: item b comes strictly before item a.
std::vector<int> BruteSelection(int n, const std::function<bool(int, int)>& before)
{
    // A negative count gives an empty permutation instead of a huge allocation. Entry j of the
    // result is the old index of the item that ends at position j.
    std::vector<int> perm(size_t(std::max(n, 0)));
    std::iota(perm.begin(), perm.end(), 0);
    for (int j = 0; j < n; ++j) {
        int cand = j;
        for (int k = j + 1; k < n; ++k)
            if (before(perm[size_t(k)], perm[size_t(cand)]))
                cand = k;
        // This is a swap and not a shift, so the displaced item lands where the winner stood and
        // may jump over items equal to it. That makes the order of ties different from a stable
        // sort, and a stable sort cannot stand in for this one.
        if (cand != j)
            std::swap(perm[size_t(j)], perm[size_t(cand)]);
    }
    return perm;
}

// Comparing the raw doubles makes 0.0 and -0.0 a tie. Every comparison with not-a-number is false,
// so such an item neither wins a position nor is pushed out of one.
std::vector<int> BruteNumbers(const std::vector<double>& v, bool asc)
{
    return BruteSelection(int(v.size()), [&](int b, int a) { return asc ? v[size_t(b)] < v[size_t(a)] : v[size_t(b)] > v[size_t(a)]; });
}

// The comparison is called with a first, so a positive result means that a comes after b. That is
// why ascending order asks for r > 0; a result of 0 is a tie in both directions.
std::vector<int> BruteTexts(const std::vector<QString>& t, bool asc)
{
    return BruteSelection(int(t.size()), [&](int b, int a) {
        const int r = ZoralTools::StrCmpLogical(t[size_t(a)], t[size_t(b)]);
        return asc ? r > 0 : r < 0;
    });
}

// The direction is already in the classes, since the order function takes no such argument; equal
// class numbers mean a tie. The result uses the same form as the direct sort, old indexes by new
// position, so the two compare directly.
std::vector<int> Fast(const std::vector<int>& classes)
{
    std::vector<int> perm;
    EXPECT_TRUE(zrsort::SelectionOrder(classes, perm));
    return perm;
}

// Few distinct values, so that ties abound: equal zeros of both signs, the
// null value and (where asked) not-a-number.
double SortRandomValue(std::mt19937& rng, bool withNan)
{
    // With not-a-number allowed the draw runs over ten indexes instead of nine, and index 9, one
    // past the table, stands for it.
    static const double pool[] = {1.0, 2.0, 2.5, -3.0, 0.0, -0.0, kSortNull, 1e300, -1e-300};
    const int size = int(std::size(pool)) + (withNan ? 1 : 0);
    const int k = std::uniform_int_distribution<int>(0, size - 1)(rng);
    return k < int(std::size(pool)) ? pool[k] : std::numeric_limits<double>::quiet_NaN();
}

// Texts that tie under the logical comparison (letter case, leading zeros
// only break ties at the end) and order by their digit runs.
QString SortRandomText(std::mt19937& rng)
{
    static const char* pool[] = {"a2", "A2", "a10", "a02", "b", "B", "", "x1y", "X01y", "x1y0", "10", "9", "L100", "l100"};
    return QString::fromLatin1(pool[std::uniform_int_distribution<int>(0, int(std::size(pool)) - 1)(rng)]);
}

} // namespace

TEST(SortOrderTest, TheSwapCarriesEqualItemsPastEachOther)
{
    // B1 B2 A ascending ends as A B2 B1.
    EXPECT_EQ(Fast(zrsort::NumberClasses({2.0, 2.0, 1.0}, true)), (std::vector<int>{2, 1, 0}));
    // A stable sort would give 0 before 1 here, that is 2, 0, 1, so this case tells the two kinds
    // of sorting apart for texts as well.
    EXPECT_EQ(Fast(zrsort::TextClasses({QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a")}, true)),
              (std::vector<int>{2, 1, 0}));
    // No items is a valid input: the call must still succeed and hand back an empty permutation.
    EXPECT_EQ(Fast({}), std::vector<int>{});
    EXPECT_EQ(Fast({0}), std::vector<int>{0});
}

TEST(SortOrderTest, EqualsTheSelectionSortOnRandomKeysWithTies)
{
    // The fixed seed makes each run draw the same data, so a trial number in a failure message is
    // enough to find the case again. Numbers and texts share the generator, so changing one draw
    // changes the ones after it.
    std::mt19937 rng(1234);
    for (int trial = 0; trial < 300; ++trial) {
        // The first twenty trials stay at six items or fewer, where empty and single-item inputs
        // turn up often; later ones go up to 160.
        const int n = std::uniform_int_distribution<int>(0, trial < 20 ? 6 : 160)(rng);
        const bool asc = trial % 2 == 0;
        // Taking the remainders by 2 and by 3 lets both directions meet both kinds of data within
        // six trials: trial 0 is ascending with not-a-number, trial 3 descending with it, trials 1
        // and 2 are without it.
        const bool withNan = trial % 3 == 0;
        std::vector<double> v(static_cast<size_t>(n));
        std::vector<QString> t(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            v[size_t(i)] = SortRandomValue(rng, withNan);
            t[size_t(i)] = SortRandomText(rng);
        }
        ASSERT_EQ(Fast(zrsort::NumberClasses(v, asc)), BruteNumbers(v, asc)) << "numbers, trial " << trial;
        ASSERT_EQ(Fast(zrsort::TextClasses(t, asc)), BruteTexts(t, asc)) << "texts, trial " << trial;
    }
    // Long runs of ties, where the swaps carry items far.
    for (bool asc : {true, false}) {
        // With ten possible values, about 300 of the 3000 items share each one. The direct sort
        // needs some 4.5 million comparisons for this length, so it is done once per direction and
        // not in many trials.
        std::vector<double> v(3000);
        for (double& x : v)
            x = SortRandomValue(rng, true);
        ASSERT_EQ(Fast(zrsort::NumberClasses(v, asc)), BruteNumbers(v, asc)) << "long, asc " << asc;
    }
}

TEST(SortOrderTest, FourKeysEqualTheSelectionSortWithSortKeyLess)
{
    std::mt19937 rng(99);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = std::uniform_int_distribution<int>(0, 150)(rng);
        // The number of keys is itself drawn, from one to four. An earlier key decides first and a
        // later one matters just for items tied on those before it.
        std::vector<zrsort::SortKey> keys(size_t(std::uniform_int_distribution<int>(1, 4)(rng)));
        for (size_t k = 0; k < keys.size(); ++k) {
            zrsort::SortKey& key = keys[k];
            // Style 2 carries no data and never decides.
            const int style = std::uniform_int_distribution<int>(0, 5)(rng);
            // Of the six draws, 0 to 2 give numbers, 3 and 4 give texts and 5 gives the style
            // without data, whose values and texts both stay empty.
            key.dataStyle = style < 3 ? 0 : style < 5 ? 1 : 2;
            key.ascending = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
            for (int i = 0; i < n; ++i) {
                if (key.dataStyle == 0)
                    // Not-a-number only in the first key: the one place its
                    // order is defined (it never moves).
                    key.values.push_back(SortRandomValue(rng, k == 0 && trial % 4 == 0));
                else if (key.dataStyle == 1)
                    key.texts.push_back(SortRandomText(rng));
            }
        }
        // The argument order turns round here: the helper asks whether b comes before a, and
        // SortKeyLess(keys, a, b) answers that same question. Swapping the two would reverse the
        // expected order.
        const std::vector<int> brute = BruteSelection(n, [&](int b, int a) { return zrsort::SortKeyLess(keys, a, b); });
        // The item count is passed separately because the keys may hold no data. If every key
        // drawn has style 2, nothing comes before anything else and the expected order is the
        // identity.
        ASSERT_EQ(Fast(zrsort::KeyClasses(keys, n)), brute) << "trial " << trial;
    }
}

TEST(SortOrderTest, StepsEveryBlockAndStopsOnCancel)
{
    // Three full blocks and a remainder of five make the last step fall short of a block end, so
    // both kinds of report are covered.
    const int n = 3 * zrsort::kSortStepBlock + 5;
    std::vector<double> v(static_cast<size_t>(n));
    // 7919 and 1000 share no factor, so any 1000 successive indexes give each value from 0 to 999
    // once in mixed order: 0, 919, 838 and so on. Longer inputs repeat the values and so contain
    // ties.
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = double((i * 7919) % 1000);
    std::vector<long long> steps;
    std::vector<int> perm;
    // The callback receives the number of positions done so far, and returning true lets the sort
    // go on.
    ASSERT_TRUE(zrsort::SelectionOrder(zrsort::NumberClasses(v, true), perm, [&](long long done) {
        steps.push_back(done);
        return true;
    }));
    const long long b = zrsort::kSortStepBlock;
    EXPECT_EQ(steps, (std::vector<long long>{b, 2 * b, 3 * b, n}));
    EXPECT_TRUE(std::is_sorted(perm.begin(), perm.end(), [&](int x, int y) { return v[size_t(x)] < v[size_t(y)]; }));
    // The first report is one block and passes; the second is two blocks, which is not less than
    // the limit, so the callback returns false and the sort must give up.
    EXPECT_FALSE(zrsort::SelectionOrder(zrsort::NumberClasses(v, true), perm, [](long long done) { return done < 2 * zrsort::kSortStepBlock; }));
    // The permutation still held the full order of the earlier run when the cancelled call began.
    // Finding the identity shows that the call reset it and left no half-finished order for a
    // caller to apply.
    EXPECT_TRUE(zrsort::IsIdentity(perm));
}

namespace {

// Columns: 0 Key, 1 Name (text), 2 V, 3 Code (text), 4 Prot.
// Lines: 0 (41 points), 1 (41, not selected), 2 (37), 3 (1), 4 (0).
constexpr int kSortKey = 0, kSortName = 1, kSortV = 2, kSortCode = 3, kSortProt = 4;

// Each test starts from a small database written to a scratch file and read back into m_db. A test
// that needs the starting state again rereads m_path, which drops whatever was sorted or edited in
// memory.
class SortToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Captions and messages are compared with English texts, so the language is set before any
        // dialog is built.
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        zr::ZrUiScript::ClearRecords();
        m_path = m_dir.File(QStringLiteral("sort.zdb"));
        {
            // The builder lives in its own scope and is destroyed before the file is read into
            // m_db, so the tests work on what was really saved.
            ZrDataBase db;
            db.SetDbPath(m_path);
            db.AddChannel(QStringLiteral("Key"), ZR_STYLE_NUMERIC);
            db.AddChannel(QStringLiteral("Name"), ZR_STYLE_TEXT);
            db.AddChannel(QStringLiteral("V"), ZR_STYLE_NUMERIC);
            db.AddChannel(QStringLiteral("Code"), ZR_STYLE_TEXT);
            db.AddChannel(QStringLiteral("Prot"), ZR_STYLE_NUMERIC);
            // One fixed seed gives the same columns in each test, so orders computed from a reread
            // database match those computed before it.
            std::mt19937 rng(7);
            const int sizes[] = {41, 41, 37, 1, 0};
            for (int l = 0; l < 5; ++l) {
                const int n = sizes[l];
                const int index = db.AddLine(n, QStringLiteral("Line"), QString::number(10 + l));
                ZrLine* line = db.GetLine(index);
                std::vector<double> key(static_cast<size_t>(n)), v(static_cast<size_t>(n)), prot(static_cast<size_t>(n));
                std::vector<QString> name(static_cast<size_t>(n)), code(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                    // Not-a-number is left out of the stored keys. Zeros of both signs and nulls
                    // remain, so the lines contain plenty of ties.
                    key[size_t(i)] = SortRandomValue(rng, false);
                    v[size_t(i)] = l * 1000 + i; // each point's identity
                    // The protected column has a different value at each point, so it shows
                    // whether the column moved along or stayed in place.
                    prot[size_t(i)] = -i;
                    name[size_t(i)] = SortRandomText(rng);
                    code[size_t(i)] = QStringLiteral("p%1").arg(i);
                }
                line->GetChannel(kSortKey)->SetChannelData(key.data(), n);
                line->GetChannel(kSortV)->SetChannelData(v.data(), n);
                line->GetChannel(kSortProt)->SetChannelData(prot.data(), n);
                line->GetChannel(kSortName)->SetChannelTexts(name);
                line->GetChannel(kSortCode)->SetChannelTexts(code);
                db.SelectLine(index, l != 1);
            }
            db.SetChannelProtect(kSortProt, 1);
            db.SetIndex(0);
            ASSERT_TRUE(db.SaveFile());
        }
        ASSERT_TRUE(m_db.ReadFile(m_path));
    }
    // The scripted mode and its records are shared by the whole process, so they are put back for
    // tests that do not use this fixture.
    void TearDown() override
    {
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::SetScripted(false);
    }

    // Every column of every line, numbers as bit patterns, with its count.
    std::vector<std::vector<QString>> Dump()
    {
        std::vector<std::vector<QString>> out;
        for (int l = 0; l < m_db.GetLineCount(); ++l)
            for (int c = 0; c < m_db.GetChannelCount(); ++c)
                out.push_back(ColumnText(l, c));
        return out;
    }
    std::vector<QString> ColumnText(int l, int c)
    {
        ZrChannel* ch = m_db.GetLine(l)->GetChannel(c);
        std::vector<QString> cells;
        if (ch->GetChannelDataStyle() == 0) {
            for (double v : ch->GetChannelValues()) {
                unsigned long long bits = 0;
                // Bits tell 0.0 from -0.0, which compare as equal. Had two tied zeros ended in the
                // wrong places, a comparison of the values would not notice it.
                std::memcpy(&bits, &v, sizeof bits);
                cells.push_back(QString::number(bits, 16));
            }
        } else {
            cells = ch->GetChannelTexts();
        }
        return cells;
    }
    // What line `l` looks like with its points taken in `perm` order
    // (the columns in `fixed` left as they are).
    std::vector<std::vector<QString>> Moved(const std::vector<std::vector<QString>>& before, int l,
                                           const std::vector<int>& perm, std::vector<int> fixed = {})
    {
        std::vector<std::vector<QString>> after = before;
        const int channels = m_db.GetChannelCount();
        for (int c = 0; c < channels; ++c) {
            if (std::find(fixed.begin(), fixed.end(), c) != fixed.end())
                continue;
            const auto& col = before[size_t(l * channels + c)];
            std::vector<QString> moved;
            for (int p : perm)
                moved.push_back(col[size_t(p)]);
            after[size_t(l * channels + c)] = moved;
        }
        return after;
    }
    // The columns as readable texts, for comparisons that print well.
    static std::vector<std::string> Flat(const std::vector<std::vector<QString>>& dump)
    {
        std::vector<std::string> out;
        for (const auto& col : dump)
            out.push_back(QStringList(col.begin(), col.end()).join(QLatin1Char('|')).toStdString());
        return out;
    }
    std::vector<double> Values(int l, int c) { return m_db.GetLine(l)->GetChannel(c)->GetChannelValues(); }
    std::vector<QString> Texts(int l, int c) { return m_db.GetLine(l)->GetChannel(c)->GetChannelTexts(); }
    // A new settings object is made for each read, so the answer comes through the database and
    // not from a dialog. A parameter that was not written reads as empty.
    QString Stored(const char* tool, const char* parameter)
    {
        return zrtool::ZrToolSettings(&m_db, QStringLiteral("ColumnTools"), QString::fromLatin1(tool))
            .Read(QString::fromLatin1(parameter));
    }

    // Members are destroyed in reverse order, so the database goes before the directory that holds
    // its file.
    zrtest::ScratchDir m_dir;
    QString m_path;
    ZrDataBase m_db;
};

} // namespace

TEST_F(SortToolsTest, WholePointsMoveOnTheSelectedLinesAsTheSelectionSortOrdersThem)
{
    struct Case {
        int key;
        bool asc;
        bool skipProtected;
    };
    const Case cases[] = {{kSortKey, true, false}, {kSortKey, false, true}, {kSortName, true, false},
                          {kSortName, false, false}};
    for (const Case& c : cases) {
        // The previous case left the lines sorted. Rereading the file gives each case the same
        // start, and the expected orders are worked out from that start before the sort runs.
        ASSERT_TRUE(m_db.ReadFile(m_path));
        const auto before = Dump();
        std::vector<std::vector<QString>> expected = before;
        for (int l : {0, 2}) {
            const std::vector<int> perm = c.key == kSortName ? BruteTexts(Texts(l, c.key), c.asc)
                                                             : BruteNumbers(Values(l, c.key), c.asc);
            expected = Moved(expected, l, perm, c.skipProtected ? std::vector<int>{kSortProt} : std::vector<int>{});
        }
        EXPECT_TRUE(DatabaseProcessor(&m_db).SortLinesByChannel(c.key, c.asc, c.skipProtected));
        EXPECT_EQ(Flat(Dump()), Flat(expected)) << "key " << c.key << " asc " << c.asc;
    }
}

TEST_F(SortToolsTest, SeveralKeysAndTheSpecifiedColumn)
{
    // Name first, then Key descending: the points tied on Name are ordered by Key.
    const auto before = Dump();
    std::vector<std::vector<QString>> expected = before;
    for (int l : {0, 2}) {
        std::vector<zrsort::SortKey> keys(2);
        // The direction of the first key is left at its default, which has to agree with the true
        // passed for Name in the run below.
        keys[0].dataStyle = 1;
        keys[0].texts = Texts(l, kSortName);
        keys[1].dataStyle = 0;
        keys[1].ascending = false;
        keys[1].values = Values(l, kSortKey);
        const int n = int(keys[0].texts.size());
        expected = Moved(expected, l, BruteSelection(n, [&](int b, int a) { return zrsort::SortKeyLess(keys, a, b); }));
    }
    EXPECT_TRUE(DatabaseProcessor(&m_db).SortLinesByChannels({kSortName, kSortKey}, {true, false}, false));
    EXPECT_EQ(Flat(Dump()), Flat(expected));

    // The specified column alone: the others stay.
    ASSERT_TRUE(m_db.ReadFile(m_path));
    // The dump taken at the start is still right after the reread, since nothing was saved in
    // between.
    expected = before;
    const int channels = m_db.GetChannelCount();
    for (int l : {0, 2}) {
        const std::vector<int> perm = BruteTexts(Texts(l, kSortName), false);
        std::vector<QString> moved;
        for (int p : perm)
            moved.push_back(before[size_t(l * channels + kSortName)][size_t(p)]);
        expected[size_t(l * channels + kSortName)] = moved;
    }
    EXPECT_EQ(DatabaseProcessor(&m_db).SortChannelValues(kSortName, false), 1);
    EXPECT_EQ(Flat(Dump()), Flat(expected));
}

TEST_F(SortToolsTest, AShortColumnIsFilledUpSoItsValuesStayWithTheirPoints)
{
    // Column V of line 0 loses its last three slots; the engine would refuse
    // to reorder it as it stands.
    ZrChannel* v = m_db.GetLine(0)->GetChannel(kSortV);
    // Slots 38 to 40 go from this one column, while the line keeps its 41 points and its other
    // columns their full length.
    v->DeletePoint(38, 3);
    ASSERT_EQ(v->GetChannelPointCount(), 38);
    ASSERT_EQ(m_db.GetLine(0)->GetPointCount(), 41);
    std::vector<int> reverse(41);
    // Filling from the back gives 40, 39, down to 0: a valid order for 41 points, so its length
    // against the 38 slots is what stands in the way.
    std::iota(reverse.rbegin(), reverse.rend(), 0);
    EXPECT_FALSE(v->ResetSortData(reverse));

    const std::vector<int> perm = BruteNumbers(Values(0, kSortKey), true);
    // If the key were already in order, nothing would have to move and the checks below would
    // prove little.
    ASSERT_FALSE(zrsort::IsIdentity(perm));
    // The first pass sorts the column cut above. The second rereads the file, cuts it again and
    // goes through the sort by several keys, given one key, which must lead to the same order.
    for (bool multi : {false, true}) {
        if (multi) {
            ASSERT_TRUE(m_db.ReadFile(m_path));
            m_db.GetLine(0)->GetChannel(kSortV)->DeletePoint(38, 3);
            EXPECT_TRUE(DatabaseProcessor(&m_db).SortLinesByChannels({kSortKey}, {true}, false));
        } else {
            EXPECT_TRUE(DatabaseProcessor(&m_db).SortLinesByChannel(kSortKey, true, false));
        }
        const std::vector<double> sorted = Values(0, kSortV);
        ASSERT_EQ(sorted.size(), 41u);
        for (size_t j = 0; j < 41; ++j) {
            // V held each point's index; the cut points read as missing.
            const double want = perm[j] >= 38 ? kSortNull : double(perm[j]);
            EXPECT_EQ(sorted[j], want) << "position " << j;
            EXPECT_EQ(Texts(0, kSortCode)[j], QStringLiteral("p%1").arg(perm[j]));
        }
    }
}

TEST_F(SortToolsTest, ACancelLeavesTheDatabaseAsAtTheStartOfTheRun)
{
    // An earlier unsaved edit of the user.
    m_db.GetLine(0)->GetChannel(kSortV)->SetValue(3, -77.0);
    m_db.GetLine(2)->GetChannel(kSortName)->SetData(0, QStringLiteral("edited"));
    ASSERT_TRUE(m_db.IsModified());
    // The dump is taken after the edits, so a cancel that merely reread the file would fail: it
    // would lose the user's unsaved changes.
    const auto before = Dump();
    using Make = std::function<std::unique_ptr<CZoralDialogEx>(zr::ZrToolProgress)>;
    // Each entry builds a new dialog with its inputs set, because one dialog serves for one run
    // and every cancel point needs its own.
    const std::pair<const char*, Make> dialogs[] = {
        {"single",
         [&](zr::ZrToolProgress p) {
             auto d = std::make_unique<CDlgSortAllbyOneChannel>(&m_db);
             d->SetProgress(std::move(p));
             d->ChannelCombo()->setCurrentIndex(kSortKey);
             return std::unique_ptr<CZoralDialogEx>(std::move(d));
         }},
        {"multiple",
         [&](zr::ZrToolProgress p) {
             auto d = std::make_unique<CDlgSortAllbyMultipleChannels>(&m_db);
             d->SetProgress(std::move(p));
             // Entry 0 of these lists is "(Null)", so a column's entry is its index plus one. The
             // other two dialogs have no such entry and use the column index itself.
             d->ChannelCombo(0)->setCurrentIndex(1 + kSortName);
             d->ChannelCombo(1)->setCurrentIndex(1 + kSortKey);
             return std::unique_ptr<CZoralDialogEx>(std::move(d));
         }},
        {"column",
         [&](zr::ZrToolProgress p) {
             auto d = std::make_unique<CDlgSortSingleChannel>(&m_db);
             d->SetProgress(std::move(p));
             d->ChannelCombo()->setCurrentIndex(kSortName);
             return std::unique_ptr<CZoralDialogEx>(std::move(d));
         }},
    };
    for (const auto& [name, make] : dialogs) {
        // Steps: 0 of 100, the end of line 0, the end of line 2, ..., 100 of 100.
        // The sort of several columns skips line 3 (one point) without a step.
        const bool multi = std::string(name) == "multiple";
        // The last value hits the final 100 of 100 report, when all lines are already sorted. Even
        // then the whole run must be taken back.
        for (int cancelAt : {2, 3, multi ? 4 : 5}) {
            zr::ZrToolProgress p;
            auto count = std::make_shared<int>(0);
            // The callback refuses at call number cancelAt: with 3, calls 1 and 2 return true and
            // call 3 returns false. The counter is held by shared pointer, so copies of the
            // callback count together.
            p.step = [count, cancelAt](long long, long long) { return ++*count < cancelAt; };
            auto d = make(p);
            bool ok = false;
            if (auto* s = dynamic_cast<CDlgSortAllbyOneChannel*>(d.get()))
                ok = s->OnOK() && s->WasCancelled();
            else if (auto* m = dynamic_cast<CDlgSortAllbyMultipleChannels*>(d.get()))
                ok = m->OnOK() && m->WasCancelled();
            else if (auto* c = dynamic_cast<CDlgSortSingleChannel*>(d.get()))
                ok = c->OnOK() && c->WasCancelled();
            EXPECT_TRUE(ok) << name << " " << cancelAt;
            // A cancelled run still closes the dialog as accepted; WasCancelled is what tells it
            // from a finished one.
            EXPECT_EQ(d->result(), QDialog::Accepted) << name;
            EXPECT_EQ(Flat(Dump()), Flat(before)) << name << " " << cancelAt;
            EXPECT_EQ(m_db.GetLine(0)->GetChannel(kSortV)->GetValue(3), -77.0);
            // The earlier edits are still unsaved, so going back must not clear the modified mark,
            // and no checkpoint may be left behind by the run.
            EXPECT_TRUE(m_db.IsModified());
            EXPECT_FALSE(m_db.HasCheckpoint());
        }
    }
    // The inputs are remembered after a cancel as after a run.
    EXPECT_EQ(Stored("SortAllbyOneChannel", "Channel"), QStringLiteral("0"));
    EXPECT_EQ(Stored("SortSingleChannel", "Channel"), QString::number(kSortName));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

TEST_F(SortToolsTest, DialogRunsProgressAndRememberedInputs)
{
    std::vector<std::pair<long long, long long>> steps;
    QString caption;
    zr::ZrToolProgress p;
    p.begin = [&](const QString& text, int delay) {
        caption = text;
        EXPECT_EQ(delay, 500);
    };
    p.step = [&](long long i, long long n) {
        steps.emplace_back(i, n);
        return true;
    };
    // Descending by Key, the protected column left in place.
    std::vector<std::vector<QString>> expected = Dump();
    // The orders come from the keys before the dialog runs; computed afterwards they would be
    // taken from data already sorted.
    for (int l : {0, 2})
        expected = Moved(expected, l, BruteNumbers(Values(l, kSortKey), false), {kSortProt});
    {
        CDlgSortAllbyOneChannel d(&m_db);
        EXPECT_EQ(d.parent(), nullptr);
        d.SetProgress(p);
        // There are five entries for five columns, so a list position here equals a column index.
        EXPECT_EQ(d.ChannelCombo()->count(), 5);
        d.ChannelCombo()->setCurrentIndex(kSortKey);
        d.OrderCombo()->setCurrentIndex(1);
        d.ProtectedCombo()->setCurrentIndex(1);
        ASSERT_TRUE(d.OnOK());
        EXPECT_FALSE(d.WasCancelled());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Flat(Dump()), Flat(expected));
    EXPECT_FALSE(m_db.HasCheckpoint());
    EXPECT_EQ(caption, QStringLiteral("Single Column Reference Data Sorting"));
    // Line index times n plus the positions, of the line count times n.
    EXPECT_EQ(steps, (std::vector<std::pair<long long, long long>>{
                         {0, 100}, {41, 5 * 41}, {2 * 37 + 37, 5 * 37}, {3 + 1, 5}, {100, 100}}));
    EXPECT_EQ(Stored("SortAllbyOneChannel", "Channel"), QString::number(kSortKey));
    // The parameter names are part of what is stored with the database. Changing the spelling in
    // the dialog would make it lose values remembered earlier.
    EXPECT_EQ(Stored("SortAllbyOneChannel", "Oder"), QStringLiteral("1"));
    EXPECT_EQ(Stored("SortAllbyOneChannel", "Protected"), QStringLiteral("1"));
}

TEST_F(SortToolsTest, RememberedInputsAreRestored)
{
    // The settings are written before the dialogs are built, since the restored inputs are checked
    // right after construction.
    zrtool::ZrToolSettings one(&m_db, QStringLiteral("ColumnTools"), QStringLiteral("SortAllbyOneChannel"));
    one.Write(QStringLiteral("Channel"), QStringLiteral("2"));
    one.Write(QStringLiteral("Oder"), QString());
    one.Write(QStringLiteral("Protected"), QStringLiteral("1"));
    zrtool::ZrToolSettings multi(&m_db, QStringLiteral("ColumnTools"), QStringLiteral("SortAllbyMultipleChannels"));
    multi.Write(QStringLiteral("ThirdChannel"), QStringLiteral("3"));
    multi.Write(QStringLiteral("ForthSort"), QStringLiteral("1"));
    multi.Write(QStringLiteral("Protected"), QString());
    zrtool::ZrToolSettings column(&m_db, QStringLiteral("ColumnTools"), QStringLiteral("SortSingleChannel"));
    // The database has columns 0 to 4, so 9 stands for a remembered column that no longer exists.
    column.Write(QStringLiteral("Channel"), QStringLiteral("9"));
    column.Write(QStringLiteral("Oder"), QStringLiteral("1"));

    CDlgSortAllbyOneChannel d1(&m_db);
    EXPECT_EQ(d1.ChannelCombo()->currentIndex(), 2);
    EXPECT_EQ(d1.OrderCombo()->currentIndex(), 0); // empty: the first entry
    EXPECT_EQ(d1.ProtectedCombo()->currentIndex(), 1);
    CDlgSortAllbyMultipleChannels d2(&m_db);
    // Nothing was stored for the first row, so it starts with no entry chosen, which is different
    // from having "(Null)" chosen at entry 0.
    EXPECT_EQ(d2.ChannelCombo(0)->currentIndex(), -1);
    EXPECT_EQ(d2.ChannelCombo(0)->itemText(0), QStringLiteral("(Null)"));
    EXPECT_EQ(d2.ChannelCombo(0)->count(), 6);
    // The stored number is the list position, not the column index: entry 3 is column 2, because
    // "(Null)" takes the first place.
    EXPECT_EQ(d2.ChannelCombo(2)->currentIndex(), 3);
    EXPECT_EQ(d2.OrderCombo(3)->currentIndex(), 1);
    EXPECT_EQ(d2.OrderCombo(3)->currentText(), QStringLiteral("Descending Sort "));
    EXPECT_EQ(d2.ProtectedCombo()->currentIndex(), 0); // empty: skipped
    CDlgSortSingleChannel d3(&m_db);
    EXPECT_EQ(d3.ChannelCombo()->currentIndex(), -1); // no such column: nothing chosen
    EXPECT_EQ(d3.OrderCombo()->currentIndex(), 1);
    EXPECT_FALSE(d3.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}

TEST_F(SortToolsTest, ChecksKeepTheDialogOpenAndTheDatabaseUnchanged)
{
    const auto before = Dump();
    {
        CDlgSortAllbyMultipleChannels d(&m_db);
        // One row is set to "(Null)" and the others have nothing chosen. Both count as no key, so
        // the check finds nothing to sort by.
        d.ChannelCombo(1)->setCurrentIndex(0); // "(Null)"
        EXPECT_FALSE(d.OnOK());
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("No reference data selected for sorting!")});
    }
    // The records pile up over the test, so they are cleared to let each block compare with its
    // own message alone.
    zr::ZrUiScript::ClearRecords();
    {
        CDlgSortSingleChannel d(&m_db);
        d.ChannelCombo()->setCurrentIndex(kSortProt);
        EXPECT_FALSE(d.OnOK());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
                  QStringList{QStringLiteral("Column Prot is protected and cannot perform this operation!")});
    }
    zr::ZrUiScript::ClearRecords();
    {
        CDlgSortAllbyOneChannel d(&m_db);
        d.ChannelCombo()->setCurrentIndex(-1);
        EXPECT_FALSE(d.OnOK());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    }
    EXPECT_EQ(Flat(Dump()), Flat(before));
    // Inputs refused by a check are not remembered, unlike those of a cancelled run.
    EXPECT_EQ(Stored("SortAllbyOneChannel", "Channel"), QString());
    EXPECT_EQ(Stored("SortAllbyMultipleChannels", "FirstChannel"), QString());
    EXPECT_EQ(Stored("SortSingleChannel", "Channel"), QString());
}

TEST_F(SortToolsTest, TheFourthRowSortsByItsOwnMethod)
{
    const auto before = Dump();
    CDlgSortAllbyMultipleChannels d(&m_db);
    // An empty progress has no callbacks at all, and the sort must run through without them.
    d.SetProgress({});
    // The rows are filled in the opposite order to their rank, with the two between them left
    // alone. The row position decides: Name in row 0 leads, Key in row 3 breaks its ties, and the
    // unset rows are passed over.
    d.ChannelCombo(3)->setCurrentIndex(1 + kSortKey);
    d.OrderCombo(3)->setCurrentIndex(1);
    d.ChannelCombo(0)->setCurrentIndex(1 + kSortName);
    std::vector<std::vector<QString>> expected = before;
    for (int l : {0, 2}) {
        std::vector<zrsort::SortKey> keys(2);
        keys[0].dataStyle = 1;
        keys[0].texts = Texts(l, kSortName);
        keys[1].ascending = false;
        keys[1].values = Values(l, kSortKey);
        expected = Moved(expected, l, BruteSelection(int(keys[0].texts.size()), [&](int b, int a) {
                             return zrsort::SortKeyLess(keys, a, b);
                         }));
    }
    ASSERT_TRUE(d.OnOK());
    EXPECT_EQ(Flat(Dump()), Flat(expected));
    EXPECT_EQ(Stored("SortAllbyMultipleChannels", "ForthChannel"), QString::number(1 + kSortKey));
    EXPECT_EQ(Stored("SortAllbyMultipleChannels", "ForthSort"), QStringLiteral("1"));
    // A row that was not touched is stored as -1, the list position for nothing chosen, so it can
    // come back in that state.
    EXPECT_EQ(Stored("SortAllbyMultipleChannels", "SecondChannel"), QStringLiteral("-1"));
}

TEST_F(SortToolsTest, LabelsReadInEnglishAndChinese)
{
    for (int language : {1, 0}) {
        zr::SetLanguage(language);
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.push_back(std::make_unique<CDlgSortAllbyOneChannel>(&m_db));
        dialogs.push_back(std::make_unique<CDlgSortAllbyMultipleChannels>(&m_db));
        dialogs.push_back(std::make_unique<CDlgSortSingleChannel>(&m_db));
        for (auto& d : dialogs) {
            // The dialogs are not shown here, so the layout has to be activated by hand. The
            // second call, after the resize, gives the labels their final widths, which the check
            // below compares with the room their text needs.
            d->layout()->activate();
            d->resize(d->sizeHint());
            d->layout()->activate();
            for (QLabel* label : d->findChildren<QLabel*>())
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            for (QComboBox* combo : d->findChildren<QComboBox*>())
                EXPECT_FALSE(combo->toolTip().isEmpty());
        }
    }
    // The language is shared by the process, so the test puts it back after ending on the other
    // one.
    zr::SetLanguage(1);
}

namespace {

class SortCommandTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the commands are installed on its frame.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallColumnSortTools();
    }
    void TearDown() override
    {
        // The tools are registered outside the fixture, so each is replaced with an empty one
        // before the base takes the window down.
        for (int id : {zr::kCmdSortAllBySingleColumn, zr::kCmdSortAllByMultipleColumns, zr::kCmdSortSpecifiedColumn})
            zr::SetDatabaseTool(id, {});
        // The runner set by the test refers to the test's local variables, which are gone by now,
        // so it must not stay installed.
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }
};

} // namespace

TEST_F(SortCommandTest, CommandsRunTheDialogsWithoutParentOnTheActiveDatabase)
{
    const int ids[] = {zr::kCmdSortAllBySingleColumn, zr::kCmdSortAllByMultipleColumns, zr::kCmdSortSpecifiedColumn};
    // With no database open there is nothing to sort, and the commands must be disabled although
    // their tools are installed.
    for (int id : ids)
        EXPECT_FALSE(Enabled(id));
    CChildFrame* window = Open(MakeDatabase(QStringLiteral("survey.zdb")));
    ASSERT_NE(window, nullptr);
    QStringList shown;
    ZrDataBase* seen = nullptr;
    // The runner takes the place of the modal loop, so a command returns without anyone pressing a
    // button. It performs the first dialog's OK itself and closes the other two as rejected.
    zr::ZrModalDialog::SetRunner([&](QDialog& d) {
        shown << d.windowTitle();
        EXPECT_EQ(d.parent(), nullptr);
        if (auto* s = dynamic_cast<CDlgSortAllbyOneChannel*>(&d)) {
            s->SetProgress({});
            s->OnOK();
            // This is set just in the branch for the first dialog, so the later null check also
            // proves that this dialog came up.
            seen = window->GridView()->GetDataBase();
            return d.result();
        }
        return int(QDialog::Rejected);
    });
    for (int id : ids) {
        EXPECT_TRUE(Enabled(id));
        EXPECT_TRUE(frame->OnCommand(id));
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Single Column Reference Data Sorting"),
                                  QStringLiteral("Multi-column Reference Data Sorting"),
                                  QStringLiteral("Specified Column Sorting")}));
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(seen->HasCheckpoint());
}
