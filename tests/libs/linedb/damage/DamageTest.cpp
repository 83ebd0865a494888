// Damaged database files: every kind of damage either refuses the file with a
// message, or opens it and reads every value either exactly as written or as
// missing with the damage reported. Nothing crashes, nothing allocates more
// than the intact file needs plus a fixed margin, and nothing saves over the
// damaged file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>
#include <map>
#include <new>
#include <sqlite3.h>
#include <vector>

#include "TestSupport.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/storage/ZrChecksum.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"

// ---- counting C++ allocations ---------------------------------------------------

namespace {
// Bytes currently held through the operators replaced below. Both counters are
// constant-initialised, so allocations made by the constructors of other globals are counted
// correctly. They are atomic because operator new can be called from several threads.
std::atomic<int64_t> g_live{0};
// Highest value of g_live since an AllocWindow last reset it. It is shared by the whole process,
// so opening a second window disturbs the reading of the first.
std::atomic<int64_t> g_peak{0};
// A runaway request fails at once instead of exhausting the machine.
constexpr size_t kRefuseAbove = size_t(1) << 31;

// Counts the usable size of the block and not the size requested. countedDelete can ask for the
// same figure from the pointer alone, so what is added here is exactly what is taken off later.
void noteAlloc(void* p)
{
    // fetch_add returns the total before the addition, so the size is added once more: with 100
    // bytes live and a block of 24, it returns 100 and `now` becomes 124.
    const int64_t now = g_live.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
    int64_t peak = g_peak.load();
    // When the exchange fails, it loads the current g_peak into `peak`. The loop therefore ends if
    // another thread has already stored a higher value, and tries again otherwise, so a lower peak
    // cannot overwrite a higher one.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

// Common path of the replaced new operators. A request above 2 GiB is refused before malloc sees
// it, so a size taken from a damaged count shows up as bad_alloc and not as a machine short of
// memory.
void* countedNew(std::size_t n)
{
    if (n > kRefuseAbove)
        throw std::bad_alloc();
    // malloc(0) may return null, which the next test would take for exhausted memory. Asking for
    // one byte gives a request of zero the distinct non-null pointer that operator new has to
    // return.
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    noteAlloc(p);
    return p;
}

void countedDelete(void* p) noexcept
{
    if (!p)
        return;
    // The size must be read before the block is freed, since the pointer may not be inspected
    // afterwards. Null has returned above, as deleting null is allowed and has nothing to
    // subtract.
    g_live.fetch_sub(int64_t(malloc_usable_size(p)));
    std::free(p);
}
} // namespace

// Defining these operators replaces the global ones for the program. Memory taken from malloc
// directly does not pass through here. SQLite does that by default, which is why AllocWindow asks
// it for its own figures.
void* operator new(std::size_t n) { return countedNew(n); }
void* operator new[](std::size_t n) { return countedNew(n); }
// The nothrow form reports failure as null, including a request refused for its size. The
// exception has to be caught here because it would end the program on leaving a noexcept function.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return countedNew(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return countedNew(n);
    } catch (...) {
        return nullptr;
    }
}
// The plain and the sized forms must go through countedDelete just like their new counterparts. A
// block counted on one side alone would make g_live drift and spoil the limits measured later.
void operator delete(void* p) noexcept { countedDelete(p); }
void operator delete[](void* p) noexcept { countedDelete(p); }
// The size passed in is ignored, because countedDelete subtracts the usable size, which can be
// larger than the size requested.
void operator delete(void* p, std::size_t) noexcept { countedDelete(p); }
void operator delete[](void* p, std::size_t) noexcept { countedDelete(p); }

namespace {

// Peak memory of C++ and of SQLite from construction on.
class AllocWindow {
public:
    // Lowers both high-water marks to what is in use now, so peaks reached before the window do
    // not count. Memory already held becomes the base: with 10 MiB live at the start and a peak of
    // 14 MiB, Cxx() gives 4 MiB.
    AllocWindow()
    {
        m_base = g_live.load();
        g_peak.store(m_base);
        m_sqlBase = sqlite3_memory_used();
        sqlite3_memory_highwater(1);
    }
    int64_t Cxx() const { return g_peak.load() - m_base; }
    // The argument 0 reads SQLite's mark without resetting it, so the figure can be asked for
    // repeatedly within one window.
    int64_t Sqlite() const { return sqlite3_memory_highwater(0) - m_sqlBase; }

private:
    int64_t m_base = 0;
    int64_t m_sqlBase = 0;
};

// Allowance of 4 MiB (4194304 bytes) over the peak measured for the intact file. It leaves room
// for reports and bookkeeping but not for memory sized by a damaged count.
constexpr int64_t kMargin = 4 << 20;
// Page size used to turn page numbers into file offsets. It has to match the page size of the
// saved database, or the flips, cuts and index edits below would land in other places than
// intended.
constexpr int kPage = 65536;

// A file that cannot be opened gives an empty array, the same as an empty file. Tests that need
// the file to be there or gone therefore check its existence separately.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Removes the old file first, so a test starts from a new one without leftovers of the previous
// case. The assertions leave just this helper; callers that must stop have to look at
// HasFatalFailure().
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every value of every column by line name and column name.
struct Column {
    std::vector<double> numbers;
    std::vector<QString> texts;
    // Numbers are compared by their bytes, so a NaN equals itself and a changed sign of zero is
    // noticed. The test for emptiness keeps memcmp from being handed the null data pointers of
    // empty vectors.
    bool operator==(const Column& o) const
    {
        return texts == o.texts && numbers.size() == o.numbers.size() &&
               (numbers.empty() ||
                std::memcmp(numbers.data(), o.numbers.data(), numbers.size() * sizeof(double)) == 0);
    }
    // ReadColumn fills one of the two vectors and leaves the other empty, so the larger size is
    // the number of points for either style.
    int Size() const { return int(std::max(numbers.size(), texts.size())); }
};
using Values = std::map<QString, std::map<QString, Column>>;

Column ReadColumn(ZrChannel* ch)
{
    Column c;
    if (ch->GetChannelDataStyle() == ZR_STYLE_NUMERIC)
        c.numbers = ch->GetChannelValues();
    else
        c.texts = ch->GetChannelTexts();
    return c;
}

// The damage notices of the process, by database path.
std::map<QString, int> g_notices;

// Refused is also the value Check starts with, so it remains when CheckInto leaves early on a
// failed assertion. The flip test therefore looks for a fatal failure before it relies on its
// tallies.
enum class Outcome { Refused, Damaged, Sound };

enum class Expect {
    Any,       // refused, or opened with every value exact or reported missing
    Refuse,    // refused with a message
    Flag,      // opens, damage reported
    FlagKeep,  // opens with every line and column, damage reported
    Sound,     // opens, no damage, every value exact
};

// The suite saves one intact database and keeps its bytes, its values and the memory needed to
// read it. Tests write a copy of the bytes, damage it and let Check compare the result with the
// values. Fixtures derived from this class form suites of their own, so the setup runs again for
// them.
class DamageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new zrtest::ScratchDir;
        s_good = s_dir->File(QStringLiteral("good.zdb"));
        {
            // The block ends the writing database before its file is read back, so s_bytes holds
            // the finished file, and the memory used for writing is released before the window
            // below opens.
            ZrDataBase db;
            db.SetDbPath(s_good);
            db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
            db.AddChannel(QStringLiteral("Note"), ZR_STYLE_TEXT);
            db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
            // Several chunks per column; the text chunks overflow their page.
            const int points = 2 * zrdb::kChunkValues + 500;
            // Lines are numbered 10 to 13, which gives the full names L10 to L13 that later tests
            // look up. Three columns on four lines with three chunks to a column make 36 chunks,
            // the last of each column holding 500 values.
            for (int l = 0; l < 4; ++l) {
                const int index = db.AddLine(points, QStringLiteral("Line"), QString::number(10 + l));
                ZrLine* line = db.GetLine(index);
                std::vector<double> x(points), mag(points);
                std::vector<QString> notes(points);
                for (int p = 0; p < points; ++p) {
                    // Steps of 0.125 are exact in binary, so the stored values can be compared for
                    // equality without a tolerance.
                    x[p] = 500000.0 + l * 1000.0 + p * 0.125;
                    // Points 5, 102, 199 and so on are missing in the intact file too, so the
                    // checks must tell a value that was missing from the start from one lost to
                    // damage. Adding the line number makes the same point differ from line to
                    // line.
                    mag[p] = (p % 97 == 5) ? ZR_NULL_VALUE : 48000.0 + std::sin(p * 0.01) * 30.0 + l;
                    // The text names its line and point, so a string taken from the wrong place
                    // reads as a changed value. Points 0, 13, 26 and so on are empty, which is how
                    // a missing text reads.
                    notes[p] = (p % 13 == 0) ? QString() : QStringLiteral("st%1-%2").arg(l).arg(p);
                }
                line->GetChannel(0)->SetChannelData(x.data(), points);
                line->GetChannel(1)->SetChannelTexts(notes);
                line->GetChannel(2)->SetChannelData(mag.data(), points);
            }
            ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
        }
        s_bytes = ReadAll(s_good);
        // Counts notices by path and ignores their text. CheckInto clears the map before it opens
        // a file and then expects exactly one notice for a damaged one.
        ZrDataBase::SetDamageNotifier([](const QString& path, const QString&) { ++g_notices[path]; });
        ZrDataBase db;
        // The window covers opening the file and reading out the columns, including the copies
        // kept in s_original. CheckInto keeps similar copies while it measures, so the two peaks
        // can be compared.
        AllocWindow window;
        ASSERT_TRUE(db.ReadFile(s_good));
        s_original = ReadEverything(db);
        s_cxxPeak = window.Cxx();
        s_sqlPeak = window.Sqlite();
    }

    static void TearDownTestSuite()
    {
        // The notifier is removed with the suite, so databases opened later in the process no
        // longer report into g_notices.
        ZrDataBase::SetDamageNotifier(nullptr);
        delete s_dir;
        s_dir = nullptr;
    }

    // Values are filed under names and not positions, so a file whose lines or columns come back
    // in another order can still be compared. Two lines with the same full name would share one
    // entry, the later overwriting the earlier.
    static Values ReadEverything(ZrDataBase& db)
    {
        Values out;
        for (int l = 0; l < db.GetLineCount(); ++l) {
            ZrLine* line = db.GetLine(l);
            for (int c = 0; c < db.GetChannelCount(); ++c)
                out[line->GetLineFullName()][db.GetChannelName(c)] = ReadColumn(line->GetChannel(c));
        }
        return out;
    }

    // Opens `path` and holds what it reads against the intact database. With
    // `rescue`, a damaged database is also saved under a new name and read back.
    Outcome Check(const QString& path, Expect expect, bool rescue = true)
    {
        // The work is done in CheckInto because gtest's ASSERT macros need a function that returns
        // void. The outcome comes back through a reference, so it is available even if the check
        // stops half-way.
        Outcome outcome = Outcome::Refused;
        CheckInto(path, expect, rescue, outcome);
        return outcome;
    }

    void CheckInto(const QString& path, Expect expect, bool rescue, Outcome& outcome)
    {
        // These bytes are compared again after a refusal, after the failed save and after the
        // rescue, to show that the file on disk was left untouched.
        const QByteArray before = ReadAll(path);
        const QString abs = QFileInfo(path).absoluteFilePath();
        g_notices.clear();
        ZrDataBase db;
        // Set as soon as something read differs from the intact database. It is held against
        // IsDamaged() after the loops and not on the spot, because damage inside a value chunk
        // becomes known when the chunk is read.
        bool needDamage = false;
        Values seen;
        {
            AllocWindow window;
            // A refusal must suit the expectation, name the file in its message, leave the file
            // unchanged and create no journal beside it. The function ends here, as nothing is
            // open to be compared.
            if (!db.ReadFile(path)) {
                m_refusal = db.GetLastError();
                EXPECT_TRUE(expect == Expect::Any || expect == Expect::Refuse) << "refused: "
                                                                                 << db.GetLastError().toStdString();
                EXPECT_TRUE(db.GetLastError().contains(QFileInfo(path).fileName())) << db.GetLastError().toStdString();
                EXPECT_EQ(ReadAll(path), before);
                EXPECT_FALSE(QFileInfo::exists(zr::BackupPath(abs)));
                return;
            }
            EXPECT_NE(expect, Expect::Refuse);
            // Lost lines or columns need no value comparison to count as damage. The column count
            // of the first original line can stand for the others, since the setup gives its lines
            // the same three columns.
            if (db.GetLineCount() < int(s_original.size()) ||
                db.GetChannelCount() < int(s_original.begin()->second.size()))
                needDamage = true;
            if (expect == Expect::FlagKeep || expect == Expect::Sound) {
                EXPECT_EQ(db.GetLineCount(), int(s_original.size()));
                EXPECT_EQ(db.GetChannelCount(), int(s_original.begin()->second.size()));
            }
            for (int l = 0; l < db.GetLineCount(); ++l) {
                ZrLine* line = db.GetLine(l);
                ASSERT_NE(line, nullptr);
                const QString lineName = line->GetLineFullName();
                // A line whose name was altered by the damage is not found here. Its columns then
                // have nothing to be compared with, so their values must read as missing and the
                // damage must be reported.
                const auto origLine = s_original.find(lineName);
                int longest = 0;
                for (int c = 0; c < db.GetChannelCount(); ++c) {
                    ZrChannel* ch = line->GetChannel(c);
                    ASSERT_NE(ch, nullptr) << "line " << l << " column " << c;
                    // The same answer on every call.
                    EXPECT_EQ(line->GetChannel(c), ch);
                    // The results of these two calls are dropped on purpose. They run so that a
                    // crash or runaway allocation on a damaged column would show, also before its
                    // values have been read.
                    line->GetChannelRelativeStart(c);
                    ch->GetChannelRealPointCnt();
                    const int n = ch->GetChannelPointCount();
                    longest = std::max(longest, n);
                    const bool numeric = ch->GetChannelDataStyle() == ZR_STYLE_NUMERIC;
                    // Numbers both ways: straight into the caller's array, then kept.
                    std::vector<double> direct(size_t(std::max(n, 0)));
                    // The direct read comes before ReadColumn, so the column has not yet been read
                    // as a whole. Both ways of reading are compared point by point below and must
                    // agree on damaged chunks too.
                    if (numeric && n > 0) {
                        EXPECT_EQ(ch->GetChannelData(direct.data(), n), n);
                    }
                    const Column got = ReadColumn(ch);
                    // A second read must give the same bytes as the first, so a damaged chunk may
                    // not read as missing once and as something else later.
                    EXPECT_TRUE(ReadColumn(ch) == got);
                    ASSERT_EQ(got.Size(), n);
                    const Column* want = nullptr;
                    if (origLine != s_original.end()) {
                        auto it = origLine->second.find(db.GetChannelName(c));
                        if (it != origLine->second.end())
                            want = &it->second;
                    }
                    if (!want || want->Size() != n)
                        needDamage = true;
                    for (int p = 0; p < n; ++p) {
                        // The second index test covers a column whose style changed: a text column
                        // that now reads as numeric has no original numbers, so its points count
                        // as different instead of reading past an empty vector.
                        const bool same = want && p < want->Size() &&
                                          (numeric ? p < int(want->numbers.size()) && got.numbers[p] == want->numbers[p]
                                                   : p < int(want->texts.size()) && got.texts[p] == want->texts[p]);
                        if (numeric) {
                            ASSERT_TRUE(direct[p] == got.numbers[p]) << "point " << p;
                        }
                        if (same)
                            continue;
                        // Anything but the original must be a reported missing value.
                        const bool missing = numeric ? got.numbers[p] == ZR_NULL_VALUE : got.texts[p].isEmpty();
                        // The central rule of the suite. If the file held 48000.5, then 48000.5
                        // passes, ZR_NULL_VALUE passes but must be reported as damage, and 48001.5
                        // fails. An empty string plays the part of the null value for texts.
                        ASSERT_TRUE(missing) << lineName.toStdString() << " column " << c << " point " << p
                                             << " reads a changed value";
                        needDamage = true;
                    }
                    seen[lineName][db.GetChannelName(c)] = got;
                }
                // The length of a line must be that of its longest column, also when damage has
                // shortened or emptied some of them.
                EXPECT_EQ(line->GetPointCount(), longest) << lineName.toStdString();
            }
            // Measured while the database and the copies in `seen` are still alive. A damaged file
            // may need kMargin more than the intact one, so buffers sized by a false count fail
            // here even if reading otherwise succeeds.
            EXPECT_LE(window.Cxx(), s_cxxPeak + kMargin);
            EXPECT_LE(window.Sqlite(), s_sqlPeak + kMargin);
        }
        // Two separate reasons demand a report: a difference that was seen, or a case known to be
        // damaged. The second catches damage that costs no value, such as a spoilt order list that
        // was rebuilt correctly.
        if (needDamage || expect == Expect::Flag || expect == Expect::FlagKeep) {
            EXPECT_TRUE(db.IsDamaged()) << "damage passed silently";
        }
        if (expect == Expect::Sound) {
            EXPECT_FALSE(db.IsDamaged()) << db.GetDamageReport().toStdString();
        }
        outcome = db.IsDamaged() ? Outcome::Damaged : Outcome::Sound;
        if (!db.IsDamaged()) {
            EXPECT_TRUE(g_notices.empty());
            return;
        }
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_FALSE(db.GetDamageReport().isEmpty());
        // One notice for the database, however many of its parts are damaged, and none under
        // another path.
        EXPECT_EQ(g_notices[abs], 1);
        EXPECT_EQ(g_notices.size(), 1u);
        // Edits still work in memory; the damaged file is never written over.
        const int added = db.AddLine(5, QStringLiteral("Line"), QStringLiteral("900"));
        EXPECT_GE(added, 0);
        EXPECT_GE(db.AddChannel(QStringLiteral("Added"), ZR_STYLE_NUMERIC), 0);
        // The save is tried with unsaved edits present, so there really is something to write. It
        // must fail with a message and leave the bytes on disk as they were.
        EXPECT_FALSE(db.SaveFile());
        EXPECT_FALSE(db.GetLastError().isEmpty());
        EXPECT_EQ(ReadAll(path), before);
        if (!rescue)
            return;
        // Save As keeps what could be read, the edits included, in a sound file.
        const QString copy = s_dir->File(QStringLiteral("rescued.zdb"));
        QFile::remove(copy);
        ASSERT_TRUE(db.SaveAsFile(copy)) << db.GetLastError().toStdString();
        // Saving under a new name also ends the damaged state of the open database, while the
        // damaged source keeps its bytes.
        EXPECT_FALSE(db.IsDamaged());
        EXPECT_EQ(ReadAll(path), before);
        ZrDataBase back;
        ASSERT_TRUE(back.ReadFile(copy)) << back.GetLastError().toStdString();
        Values rescued = ReadEverything(back);
        EXPECT_FALSE(back.IsDamaged()) << back.GetDamageReport().toStdString();
        EXPECT_EQ(back.GetLineCount(), db.GetLineCount());
        EXPECT_GE(back.GetChannelIndex(QStringLiteral("Added")), 0);
        // Each value as the damaged database read it; a value read as missing
        // may come back as the original when the copy found its chunk sound.
        for (const auto& [line, columns] : seen) {
            for (const auto& [column, values] : columns) {
                // The [] operator makes an empty column if the copy lost it, so a loss shows up as
                // a size mismatch in the next line and not as a failed lookup.
                const Column& got = rescued[line][column];
                ASSERT_EQ(got.Size(), values.Size()) << line.toStdString() << " " << column.toStdString();
                const Column* orig = nullptr;
                if (s_original.count(line) && s_original.at(line).count(column))
                    orig = &s_original.at(line).at(column);
                for (int p = 0; p < values.Size(); ++p) {
                    // The style is taken from which vector holds values. A column without points
                    // has neither, but then the loop body does not run.
                    const bool numeric = !values.numbers.empty();
                    const bool same = numeric ? got.numbers[p] == values.numbers[p] : got.texts[p] == values.texts[p];
                    if (same)
                        continue;
                    const bool wasMissing = numeric ? values.numbers[p] == ZR_NULL_VALUE : values.texts[p].isEmpty();
                    const bool isOriginal = orig && p < orig->Size() &&
                                            (numeric ? got.numbers[p] == orig->numbers[p] : got.texts[p] == orig->texts[p]);
                    ASSERT_TRUE(wasMissing && isOriginal)
                        << line.toStdString() << " " << column.toStdString() << " point " << p << " reads "
                        << (numeric ? QString::number(got.numbers[p], 'g', 17) : got.texts[p]).toStdString()
                        << " after " << (numeric ? QString::number(values.numbers[p], 'g', 17) : values.texts[p]).toStdString();
                }
            }
        }
        back.ReadFile(QString());
        QFile::remove(copy);
    }

    // Why the last file Check opened was refused.
    QString m_refusal;

    static zrtest::ScratchDir* s_dir;
    static QString s_good;
    // Contents of the intact file. The tests change copies of it in memory, so the file at s_good
    // serves all of them unaltered.
    static QByteArray s_bytes;
    static Values s_original;
    // Peaks reached while opening and reading the intact file. They are the base of the memory
    // limits, so the limits follow the size of the test database and need no adjusting when it
    // changes.
    static int64_t s_cxxPeak;
    static int64_t s_sqlPeak;
};

zrtest::ScratchDir* DamageTest::s_dir = nullptr;
QString DamageTest::s_good;
QByteArray DamageTest::s_bytes;
Values DamageTest::s_original;
int64_t DamageTest::s_cxxPeak = 0;
int64_t DamageTest::s_sqlPeak = 0;

TEST_F(DamageTest, IntactFileIsSound)
{
    // The flip and cut tests walk through the file page by page and need enough pages of different
    // kinds. 20 pages are 1310720 bytes.
    ASSERT_GT(s_bytes.size(), 20 * kPage);
    const QString path = s_dir->File(QStringLiteral("same.zdb"));
    WriteAll(path, s_bytes);
    Check(path, Expect::Sound);
    // Both counters work, and reading holds about the file's worth (texts as
    // string handles) and no more.
    EXPECT_GT(s_cxxPeak, int64_t(s_bytes.size()) / 2);
    // A counter that was not working would stay at zero and satisfy every upper limit in the
    // suite, so this lower bound of 256 KiB is what gives the SQLite limits their meaning.
    EXPECT_GT(s_sqlPeak, 4 * kPage);
    EXPECT_LE(s_cxxPeak, 3 * int64_t(s_bytes.size()) + kMargin);
    EXPECT_LE(s_sqlPeak, int64_t(s_bytes.size()) + kMargin);
}

// One flipped byte at the same offset of every page. Each test takes one
// offset and every other page (the even or the odd ones), so that each stays
// short under the sanitizers.
struct FlipCase {
    int offset;
    // First page to be changed, 0 or 1. The test then advances by two, so the two values together
    // cover the pages without overlap.
    int parity;
};

// gtest finds this overload by its name and argument type and uses it to describe the parameter in
// its output, for example "20 odd".
void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.offset << (c.parity ? " odd" : " even"); }

class ByteFlipTest : public DamageTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(ByteFlipTest, InEveryPage)
{
    const int offset = GetParam().offset;
    const QString path = s_dir->File(QStringLiteral("flip.zdb"));
    const int pages = int(s_bytes.size() / kPage);
    // Numbers the files tried and picks those that are also saved under a new name. At offset 20
    // the sums are 20, 21, 22 and so on, so the second file is the first one rescued, then every
    // third after it.
    int cases = 0;
    std::map<Outcome, int> outcomes;
    for (int page = GetParam().parity; page < pages; page += 2) {
        const int at = page * kPage + offset;
        if (at >= s_bytes.size())
            continue;
        SCOPED_TRACE(::testing::Message() << "page " << page << " offset " << offset);
        QByteArray bytes = s_bytes;
        // An odd sum flips the lowest bit, an even one flips all eight. Pages advance by two, so
        // one test keeps to one pattern: offset 20 on odd pages gives 21 and a single bit, while
        // offset 101 on odd pages gives 102 and the whole byte.
        bytes[at] = char(bytes[at] ^ ((page + offset) % 2 ? 0x01 : 0xff));
        WriteAll(path, bytes);
        // Saving under a new name writes the whole file: every third case.
        ++outcomes[Check(path, Expect::Any, (cases++ + offset) % 3 == 0)];
        // A failed assertion inside Check ends just that call. Without this test the loop would go
        // on and repeat the failure for the remaining pages.
        if (HasFatalFailure())
            return;
    }
    // Flips deep in a page land in values and are found as they are read;
    // those near a value page's start land in its unused space.
    EXPECT_GT(outcomes[Outcome::Damaged], 0);
    EXPECT_GT(outcomes[Outcome::Sound], 0);
    if (offset >= 30000)
        EXPECT_GT(outcomes[Outcome::Damaged], cases / 3);
    else
        EXPECT_GT(outcomes[Outcome::Sound], cases / 3);
    std::printf("flips at %d: %d refused, %d damaged, %d sound\n", offset, outcomes[Outcome::Refused],
                outcomes[Outcome::Damaged], outcomes[Outcome::Sound]);
}

// Offsets 20 and 101 lie near the start of a page; on the first page that is inside SQLite's
// 100-byte file header and just behind it. The two large offsets lie deep in a page, where value
// pages hold their data.
const FlipCase kFlipCases[] = {{20, 0},    {20, 1},    {101, 0},   {101, 1},
                               {30000, 0}, {30000, 1}, {65000, 0}, {65000, 1}};

// Test names may hold letters, digits and underscores, so the name is built as "20Odd", without
// the space that PrintTo uses.
INSTANTIATE_TEST_SUITE_P(Offsets, ByteFlipTest, ::testing::ValuesIn(kFlipCases), [](const auto& info) {
    return std::to_string(info.param.offset) + (info.param.parity ? "Odd" : "Even");
});

TEST_F(DamageTest, TruncatedAtEveryPage)
{
    const QString path = s_dir->File(QStringLiteral("cut.zdb"));
    const int pages = int(s_bytes.size() / kPage);
    // Starts with zero pages, which makes an empty file, and ends with a file that lacks just its
    // last page. The cuts fall on page boundaries, so the pages that remain are intact in
    // themselves.
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(::testing::Message() << "cut after " << page << " pages");
        WriteAll(path, s_bytes.left(page * kPage));
        Check(path, Expect::Any);
        if (HasFatalFailure())
            return;
    }
}

// The index of the value chunks with its keys out of order: a range scan then
// hands out rows below the range's start.
TEST_F(DamageTest, ChunkIndexWithKeysOutOfOrder)
{
    const QString path = s_dir->File(QStringLiteral("keys.zdb"));
    int root = 0;
    {
        sqlite3* db = nullptr;
        // The intact file is opened read-only, because it is shared by the whole suite. The copy
        // to be damaged is built from s_bytes, whose layout is the same.
        ASSERT_EQ(sqlite3_open_v2(s_good.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name='data'", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        root = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    ASSERT_GT(root, 1);
    // SQLite numbers its pages from 1, so root page 3 would begin at 2 * 65536 = 131072. The check
    // above excludes page 1, which starts with the file header and would need other offsets.
    const qsizetype page = qsizetype(root - 1) * kPage;
    ASSERT_EQ(uint8_t(s_bytes[page]), 0x05) << "the chunk index is expected to be an interior page";
    // The cell count is stored with its high byte first. The page header takes 12 bytes, followed
    // by two bytes for each cell's position, so the position of cell 3 is read from bytes 18 and
    // 19. Four cells guarantee that cells 1 and 3 are tried.
    const int cells = (uint8_t(s_bytes[page + 3]) << 8) | uint8_t(s_bytes[page + 4]);
    ASSERT_GE(cells, 4);
    int rewritten = 0;
    for (int i = 1; i < cells; i += 2) {
        // Cell: 4-byte child page number, then the key as a varint. Keys of
        // one byte become the lowest and the highest such key.
        const int at = (uint8_t(s_bytes[page + 12 + 2 * i]) << 8) | uint8_t(s_bytes[page + 12 + 2 * i + 1]);
        // Skips a cell that would lie in the header or run past the page: four bytes of child
        // number and one of key need at + 5 <= 65536. A set high bit means the key continues in
        // the next byte, so replacing one byte would not give the intended key.
        if (at < 12 || at + 5 > kPage || (uint8_t(s_bytes[page + at + 4]) & 0x80))
            continue;
        // The neighbouring keys stay as they are, so a key of 1 falls below its predecessors and
        // 127 rises above one-byte successors. Both files start afresh from the intact bytes.
        for (char key : {char(1), char(127)}) {
            QByteArray bytes = s_bytes;
            bytes[page + at + 4] = key;
            WriteAll(path, bytes);
            SCOPED_TRACE(::testing::Message() << "cell " << i << " key " << int(key));
            // The rescue is run for the first rewritten file alone, since writing and reading back
            // a whole copy is the slow part of the check.
            Check(path, Expect::Any, ++rewritten == 1);
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(rewritten, 0);
}

// ---- edits through SQL ---------------------------------------------------------------

void Exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    // The text may hold several statements, which run in order until one fails. A failure leaves
    // just this helper, so callers check HasFatalFailure() before they go on.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "") << " in "
                                                                             << sql;
}

// Replaces the chunk list of the first series row.
void EditFirstChunks(sqlite3* db, const std::function<void(std::vector<int64_t>&)>& edit)
{
    sqlite3_stmt* st = nullptr;
    // Ordering by line and then channel selects the same row that kFirstSeries describes, so edits
    // of the chunk list and of the other fields hit the same column.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT line_id, channel_id, chunks FROM series ORDER BY line_id, channel_id LIMIT 1",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const int64_t line = sqlite3_column_int64(st, 0);
    const int64_t channel = sqlite3_column_int64(st, 1);
    std::vector<int64_t> ids;
    // The ids are decoded before the statement is finalized, because the blob pointer belongs to
    // the statement and is invalid afterwards. The same variable can then be used for the update.
    ASSERT_TRUE(zrdb::DecodeIds(sqlite3_column_blob(st, 2), sqlite3_column_bytes(st, 2), ids));
    sqlite3_finalize(st);
    edit(ids);
    const QByteArray blob = zrdb::EncodeIds(ids);
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE series SET chunks=?1 WHERE line_id=?2 AND channel_id=?3", -1, &st, nullptr),
              SQLITE_OK);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding does not depend
    // on how long the array lives.
    sqlite3_bind_blob(st, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, line);
    sqlite3_bind_int64(st, 3, channel);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
}

// Replaces the stored list and leaves the row's checksum as it was. Whether the program then meets
// a broken checksum or a consistent but wrong list depends on whether the caller recomputes the
// sums.
void SetOrder(sqlite3* db, const char* key, const QByteArray& blob)
{
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE meta SET value=?1 WHERE key=?2", -1, &st, nullptr), SQLITE_OK);
    sqlite3_bind_blob(st, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, key, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
}

int64_t FirstId(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    // A query without a row gives 0. Callers that cannot work with that check the result before
    // using it.
    const int64_t id = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return id;
}

struct SqlCase {
    const char* name;
    // Runs on a plain SQLite connection on which zr_rowsum is registered, past the program's own
    // code, so it can write states the program itself would refuse.
    std::function<void(sqlite3*)> edit;
    // Recompute every checksum afterwards: the file is consistent, only the
    // rule the edit breaks is left to be found.
    bool rehash;
    Expect expect;
    // A word the message of a refusal must hold.
    const char* says = nullptr;
};

void PrintTo(const SqlCase& c, std::ostream* os) { *os << c.name; }

// Wraps plain SQL as an edit function. The lambda keeps the pointer and not a copy of the text, so
// the argument has to outlive the case table, as string literals do.
auto Sql(const char* sql) { return [sql](sqlite3* db) { Exec(db, sql); }; }

// Selects the lowest line and the lowest channel within that line. The channel is looked up among
// that line's own rows, so the pair is sure to exist as long as the table has rows.
const char* kFirstSeries = " WHERE line_id=(SELECT min(line_id) FROM series) AND "
                           "channel_id=(SELECT min(channel_id) FROM series WHERE line_id=(SELECT min(line_id) FROM series))";

// Returns the statement by value. Passing its constData() straight to Exec works because the
// temporary lives until the end of that call.
QByteArray FirstSeries(const char* set) { return QByteArray("UPDATE series SET ") + set + kFirstSeries; }

// The same edit can appear with and without new checksums: a count of 2^30 over three chunks must
// be found by its checksum in one case and by the chunk list in the other. Order lists expect
// FlagKeep because the order can be rebuilt from the tables. The length in a line's own row is
// Sound whatever it says here, as these lines have columns to measure.
const SqlCase kSqlCases[] = {
    // Counts and sizes.
    {"SeriesCountHuge", [](sqlite3* db) { Exec(db, FirstSeries("count=1073741824").constData()); }, true, Expect::Flag},
    {"SeriesCountHugeNoSum", [](sqlite3* db) { Exec(db, FirstSeries("count=1073741824").constData()); }, false,
     Expect::Flag},
    {"SeriesCountNegative", [](sqlite3* db) { Exec(db, FirstSeries("count=-5").constData()); }, true, Expect::Flag},
    {"SeriesCountText", [](sqlite3* db) { Exec(db, FirstSeries("count='many'").constData()); }, true, Expect::Flag},
    {"SeriesCountAboveChunks", [](sqlite3* db) { Exec(db, FirstSeries("count=count+8000").constData()); }, true,
     Expect::Flag},
    {"SeriesChunksShort", [](sqlite3* db) { EditFirstChunks(db, [](auto& ids) { ids.resize(1); }); }, true,
     Expect::Flag},
    {"SeriesChunksText", [](sqlite3* db) { Exec(db, FirstSeries("chunks='abcdefgh'").constData()); }, true,
     Expect::Flag},
    {"LinePointsHuge", Sql("UPDATE lines SET points=2147483647"), true, Expect::Sound},
    {"LinePointsNegative", Sql("UPDATE lines SET points=-9"), true, Expect::Sound},
    // Ids.
    {"ChunkIdMax", [](sqlite3* db) { EditFirstChunks(db, [](auto& ids) { ids[0] = INT64_MAX; }); }, true,
     Expect::Flag},
    {"ChunkIdNegative", [](sqlite3* db) { EditFirstChunks(db, [](auto& ids) { ids[1] = -7; }); }, true, Expect::Flag},
    {"ChunkIdBeyondNext", [](sqlite3* db) { EditFirstChunks(db, [](auto& ids) { ids[2] = ids[2] + 100000; }); },
     true, Expect::Flag},
    {"ChunkIdsRunToMax",
     [](sqlite3* db) {
         // Two neighbouring ids at the very top of the 64-bit range. Code that treats them as a
         // run and computes the id after the last one would overflow.
         EditFirstChunks(db, [](auto& ids) {
             ids[0] = INT64_MAX - 1;
             ids[1] = INT64_MAX;
         });
     },
     true, Expect::Flag},
    {"ChannelIdMax", Sql("UPDATE channels SET id=9223372036854775807 WHERE id=(SELECT min(id) FROM channels)"), true,
     Expect::Flag},
    {"ChannelIdNegative", Sql("UPDATE channels SET id=-2 WHERE id=(SELECT max(id) FROM channels)"), true,
     Expect::Flag},
    {"LineIdMax", Sql("UPDATE lines SET id=9223372036854775807 WHERE id=(SELECT min(id) FROM lines)"), true,
     Expect::Flag},
    {"LineIdZero", Sql("UPDATE lines SET id=0 WHERE id=(SELECT max(id) FROM lines)"), true, Expect::Flag},
    {"DataIdMax", Sql("UPDATE data SET id=9223372036854775807 WHERE id=(SELECT min(id) FROM data)"), true,
     Expect::Flag},
    {"DataIdNegative", Sql("UPDATE data SET id=-3 WHERE id=(SELECT max(id) FROM data)"), true, Expect::Flag},
    {"NextLineIdMax", Sql("UPDATE meta SET value=9223372036854775807 WHERE key='next_line_id'"), true, Expect::Flag},
    {"NextChannelIdMax", Sql("UPDATE meta SET value=9223372036854775807 WHERE key='next_channel_id'"), true,
     Expect::Flag},
    {"NextDataIdMax", Sql("UPDATE meta SET value=9223372036854775807 WHERE key='next_data_id'"), true, Expect::Flag},
    {"NextIdsNegative", Sql("UPDATE meta SET value=-1 WHERE key LIKE 'next_%'"), true, Expect::Flag},
    {"FidStartsExtreme",
     Sql("UPDATE lines SET fid_start=9223372036854775807; UPDATE series SET fid_start=-9223372036854775807-1, "
         "increment=-4"),
     true, Expect::Sound},
    // Chunks.
    {"ChunkNull", Sql("UPDATE data SET v=NULL WHERE id=(SELECT min(id) FROM data)"), true, Expect::Flag},
    {"ChunkNullNoSum", Sql("UPDATE data SET v=NULL WHERE id=(SELECT min(id) FROM data)"), false, Expect::Flag},
    {"ChunkMissing", Sql("DELETE FROM data WHERE id=(SELECT min(id) FROM data)"), false, Expect::Flag},
    {"ChunkValueChanged", Sql("UPDATE data SET v=zeroblob(64000) WHERE id=(SELECT min(id) FROM data)"), false,
     Expect::Flag},
    {"ChunksSwapped",
     [](sqlite3* db) {
         // The ids trade places through the free id -1, because they are unique in the table. The
         // id goes into the checksum along with the value, so both rows stop matching their sums
         // although neither value was changed.
         const int64_t a = FirstId(db, "SELECT min(id) FROM data");
         const int64_t b = FirstId(db, "SELECT max(id) FROM data");
         Exec(db, QStringLiteral("UPDATE data SET id=-1 WHERE id=%1; UPDATE data SET id=%1 WHERE id=%2;"
                                 "UPDATE data SET id=%2 WHERE id=-1")
                      .arg(a)
                      .arg(b)
                      .toUtf8()
                      .constData());
     },
     false, Expect::Flag},
    // Order lists.
    {"LineOrderGarbage", [](sqlite3* db) { SetOrder(db, "line_order", QByteArray("\x01\x02", 2)); }, true,
     Expect::FlagKeep},
    {"LineOrderEmpty", [](sqlite3* db) { SetOrder(db, "line_order", QByteArray()); }, true, Expect::FlagKeep},
    {"LineOrderDuplicatesAndStrangers",
     [](sqlite3* db) {
         // An existing line listed twice, followed by three ids that belong to no line. The
         // duplicate must not show the line twice, and the lines that are not listed must still
         // appear.
         const int64_t first = FirstId(db, "SELECT max(id) FROM lines");
         SetOrder(db, "line_order", zrdb::EncodeIds({first, first, 999999, INT64_MAX, -1}));
     },
     true, Expect::FlagKeep},
    {"LineOrderMissing", Sql("DELETE FROM meta WHERE key='line_order'"), false, Expect::FlagKeep},
    {"LineOrderNoSum", [](sqlite3* db) { SetOrder(db, "line_order", zrdb::EncodeIds({1})); }, false,
     Expect::FlagKeep},
    {"ColumnOrderGarbage", [](sqlite3* db) { SetOrder(db, "channel_order", QByteArray("abc", 3)); }, true,
     Expect::FlagKeep},
    {"ColumnOrderEmpty", [](sqlite3* db) { SetOrder(db, "channel_order", QByteArray()); }, true, Expect::FlagKeep},
    {"ColumnOrderText", Sql("UPDATE meta SET value='x' WHERE key='channel_order'"), true, Expect::FlagKeep},
    // Damaged rows.
    {"SeriesRowChanged", [](sqlite3* db) { Exec(db, FirstSeries("fid_start=fid_start+1").constData()); }, false,
     Expect::Flag},
    {"SeriesRowMissing", [](sqlite3* db) { Exec(db, (QByteArray("DELETE FROM series") + kFirstSeries).constData()); },
     false, Expect::Flag},
    {"SeriesRowsMissing", Sql("DELETE FROM series WHERE line_id=(SELECT min(line_id) FROM series)"), false,
     Expect::Flag},
    {"ColumnRowChanged", Sql("UPDATE channels SET name='Other' WHERE id=(SELECT min(id) FROM channels)"), false,
     Expect::Flag},
    {"LineRowChanged", Sql("UPDATE lines SET number='999' WHERE id=(SELECT min(id) FROM lines)"), false,
     Expect::Flag},
    {"HeaderTextChanged", Sql("UPDATE meta SET value='elsewhere' WHERE key='proj_name'"), false, Expect::Flag},
    {"ChecksumsCleared", Sql("UPDATE series SET h=NULL"), false, Expect::Flag},
    // Refused outright.
    {"FormatOne", Sql("UPDATE meta SET value=1 WHERE key='schema_version'"), true, Expect::Refuse},
    {"AppTagChanged", Sql("UPDATE meta SET value='ZoralLineDC' WHERE key='app'"), false, Expect::Refuse},
    {"ChecksumColumnDropped", Sql("ALTER TABLE series DROP COLUMN h"), false, Expect::Refuse},
    // SQL stored in the file: it would run inside our own writes.
    {"TriggerReforgesSavedChunks",
     Sql("CREATE TRIGGER forge AFTER INSERT ON data BEGIN UPDATE data SET v=zeroblob(length(NEW.v)), "
         "h=zr_rowsum(0, NEW.id, zeroblob(length(NEW.v))) WHERE id=NEW.id; END"),
     false, Expect::Refuse, "forge"},
    {"TriggerLoopsForever",
     Sql("CREATE TRIGGER spin BEFORE INSERT ON meta BEGIN SELECT count(*) FROM (WITH RECURSIVE c(x) AS "
         "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c); END"),
     false, Expect::Refuse, "spin"},
    {"TriggerOnDelete", Sql("CREATE TRIGGER keep BEFORE DELETE ON data BEGIN SELECT RAISE(IGNORE); END"), false,
     Expect::Refuse, "trigger"},
    {"View", Sql("CREATE VIEW everything AS SELECT * FROM data"), false, Expect::Refuse, "view"},
    {"HugeColumnDefault",
     Sql("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=replace(sql, 'h INTEGER)', "
         "'h INTEGER DEFAULT (randomblob(900000000)))') WHERE name='data'"),
     false, Expect::Refuse, "data"},
    {"ColumnAdded", Sql("ALTER TABLE lines ADD COLUMN note TEXT DEFAULT 'x'"), false, Expect::Refuse, "lines"},
    {"ExtraTable", Sql("CREATE TABLE notes(x)"), false, Expect::Refuse, "notes"},
    {"ExtraIndex", Sql("CREATE INDEX by_count ON series(count)"), false, Expect::Refuse, "by_count"},
    {"ExpressionIndex", Sql("CREATE INDEX by_sum ON data(zr_rowsum(0, id, v))"), false, Expect::Refuse, "by_sum"},
    // The same tables spelt another way are the same tables.
    {"SchemaSpeltDifferently",
     Sql("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql='create   table \"DATA\" ( -- value chunks\n"
         "  ID integer Primary Key,\n  [v] ,\n  h /* checksum */ INTEGER )' WHERE name='data'"),
     false, Expect::Sound},
};

class DamageSqlTest : public DamageTest, public ::testing::WithParamInterface<SqlCase> {};

TEST_P(DamageSqlTest, IsRefusedOrReported)
{
    const QString path = s_dir->File(QStringLiteral("edited.zdb"));
    WriteAll(path, s_bytes);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // Registered before the edit, because some edits call zr_rowsum themselves, as the
        // recomputation below does. SQLite would reject those statements otherwise.
        ASSERT_TRUE(zrdb::RegisterRowSum(db));
        GetParam().edit(db);
        // Runs after the edit, so the sums cover the changed values. The first argument is a
        // number for the table, and the fields follow in a fixed order. Both must agree with what
        // the program computes, or the cases would fail on their checksums and no longer test the
        // rule they are about.
        if (GetParam().rehash)
            Exec(db, "UPDATE meta SET h=zr_rowsum(1, key, value);"
                     "UPDATE channels SET h=zr_rowsum(2, id, name, unit, style, array_label, format, decimals, "
                     "protect, show);"
                     "UPDATE lines SET h=zr_rowsum(3, id, type, number, version, flight, date, selected, fid_start, "
                     "master, points);"
                     "UPDATE series SET h=zr_rowsum(4, line_id, channel_id, fid_start, increment, count, chunks);"
                     "UPDATE data SET h=zr_rowsum(0, id, v);");
        // Closed before Check opens the file, so the edit is complete on disk and no second
        // connection is involved.
        sqlite3_close(db);
    }
    if (HasFatalFailure())
        return;
    m_refusal.clear();
    Check(path, GetParam().expect);
    // Refusals that depend on a particular object also check that the message names it, so a file
    // refused for some other reason does not pass.
    if (GetParam().says) {
        EXPECT_TRUE(m_refusal.contains(QLatin1String(GetParam().says))) << m_refusal.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, DamageSqlTest, ::testing::ValuesIn(kSqlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what the user keeps -------------------------------------------------------------

// Makes `path` a copy of the intact file edited by `sql`, checksums recomputed
// when `rehash`.
void MakeEdited(const QString& path, const QByteArray& bytes, const char* sql, bool rehash)
{
    WriteAll(path, bytes);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_TRUE(zrdb::RegisterRowSum(db));
    Exec(db, sql);
    // Recomputes the sums of the meta table alone, which is enough for edits that stay within it.
    // Changes to other tables keep their old sums and count as damage.
    if (rehash)
        Exec(db, "UPDATE meta SET h=zr_rowsum(1, key, value)");
    sqlite3_close(db);
}

TEST_F(DamageTest, EditsMadeBeforeTheDamageWasFoundAreKept)
{
    // Within one kind of value, the highest chunk ids belong to the last line. Counting down, its
    // third and second chunk come first, so OFFSET 2 skips them and reaches the first one, for the
    // numeric chunks as well as for the texts.
    const QString path = s_dir->File(QStringLiteral("late.zdb"));
    // Two damaged chunks: the first chunk of Mag and of Note on the last line.
    MakeEdited(path, s_bytes,
               "UPDATE data SET v=zeroblob(64000) WHERE id IN (SELECT id FROM data WHERE typeof(v)='blob' "
               "ORDER BY id DESC LIMIT 1 OFFSET 2);"
               "UPDATE data SET v='changed' WHERE id IN (SELECT id FROM data WHERE typeof(v)='text' "
               "ORDER BY id DESC LIMIT 1 OFFSET 2);",
               false);
    const QByteArray before = ReadAll(path);
    const QString abs = QFileInfo(path).absoluteFilePath();
    g_notices.clear();

    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path)) << db.GetLastError().toStdString();
    // Opening does not read the value chunks, so nothing is known yet about the two changed ones,
    // and the database accepts edits like a sound one.
    EXPECT_FALSE(db.IsDamaged());
    EXPECT_FALSE(db.IsReadOnly());
    // Edits while nothing is known to be wrong: they go to the journal.
    db.GetLine(0)->GetChannel(0)->SetValue(3, -1.5);
    ASSERT_GE(db.AddLine(4, QStringLiteral("Tie"), QStringLiteral("7")), 0);
    db.SetProjName(QStringLiteral("kept"));
    EXPECT_TRUE(QFileInfo::exists(zr::BackupPath(abs)));

    ZrLine* last = db.GetLine(3);
    ASSERT_EQ(last->GetLineFullName(), QStringLiteral("L13"));
    // Reading the column reaches its bad first chunk. From here on the database is damaged and
    // read-only, although it was opened without complaint and already holds edits.
    const std::vector<double> mag = last->GetChannel(2)->GetChannelValues();
    ASSERT_EQ(mag.size(), s_original.at(QStringLiteral("L13")).at(QStringLiteral("Mag")).numbers.size());
    EXPECT_TRUE(db.IsDamaged());
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_EQ(g_notices[abs], 1);
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("Mag"))) << db.GetLastError().toStdString();
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("L13"))) << db.GetLastError().toStdString();
    // The second damaged column: reported, but notified only once.
    const std::vector<QString> notes = last->GetChannel(1)->GetChannelTexts();
    EXPECT_EQ(g_notices[abs], 1);
    EXPECT_TRUE(db.GetDamageReport().contains(QStringLiteral("Note"))) << db.GetDamageReport().toStdString();
    EXPECT_TRUE(db.GetDamageReport().contains(QStringLiteral("Mag")));

    const auto& origMag = s_original.at(QStringLiteral("L13")).at(QStringLiteral("Mag")).numbers;
    // The loss is limited to one chunk: points below kChunkValues read as missing, and those from
    // the next chunk on equal the original.
    for (size_t p = 0; p < mag.size(); ++p)
        ASSERT_EQ(mag[p], p < size_t(zrdb::kChunkValues) ? ZR_NULL_VALUE : origMag[p]) << p;
    const auto& origNotes = s_original.at(QStringLiteral("L13")).at(QStringLiteral("Note")).texts;
    for (size_t p = 0; p < notes.size(); ++p)
        ASSERT_EQ(notes[p], p < size_t(zrdb::kChunkValues) ? QString() : origNotes[p]) << p;

    // Later edits work too; the damaged file is not written over.
    db.GetLine(1)->GetChannel(0)->SetValue(0, 7.25);
    EXPECT_FALSE(db.SaveFile());
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("new name"))) << db.GetLastError().toStdString();
    EXPECT_EQ(ReadAll(path), before);

    const QString copy = s_dir->File(QStringLiteral("late-rescued.zdb"));
    ASSERT_TRUE(db.SaveAsFile(copy)) << db.GetLastError().toStdString();
    EXPECT_FALSE(db.IsDamaged());
    EXPECT_FALSE(db.IsReadOnly());
    EXPECT_EQ(ReadAll(path), before);
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(copy));
    // The four original lines and the tie line added before the damage was found. The values
    // checked next come from one edit made before that moment and one made after it.
    EXPECT_EQ(back.GetLineCount(), 5);
    EXPECT_EQ(back.GetProjName(), QStringLiteral("kept"));
    EXPECT_EQ(back.GetLine(0)->GetChannel(0)->GetValue(3), -1.5);
    EXPECT_EQ(back.GetLine(1)->GetChannel(0)->GetValue(0), 7.25);
    EXPECT_EQ(back.GetLine(4)->GetLineFullName(), QStringLiteral("T7"));
    // The comparison is with what was read from the damaged file, so the lost first chunk must
    // come back as missing values in a file that counts as sound.
    EXPECT_EQ(back.GetLine(3)->GetChannel(2)->GetChannelValues(), mag);
    EXPECT_EQ(back.GetLine(3)->GetChannel(1)->GetChannelTexts(), notes);
    EXPECT_FALSE(back.IsDamaged()) << back.GetDamageReport().toStdString();
}

TEST_F(DamageTest, OrderListIsRebuiltFromTheTables)
{
    const QString path = s_dir->File(QStringLiteral("order.zdb"));
    WriteAll(path, s_bytes);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_TRUE(zrdb::RegisterRowSum(db));
        const int64_t third = FirstId(db, "SELECT id FROM lines ORDER BY id LIMIT 1 OFFSET 2");
        const int64_t last = FirstId(db, "SELECT max(id) FROM lines");
        // Listed ids that exist keep their order; the others follow by id.
        SetOrder(db, "line_order", zrdb::EncodeIds({last, 424242, third, last}));
        // With the checksum made valid again, the wrong entries of the list itself are what must
        // be noticed.
        Exec(db, "UPDATE meta SET h=zr_rowsum(1, key, value)");
        sqlite3_close(db);
    }
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    EXPECT_TRUE(db.IsDamaged());
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("line order"))) << db.GetLastError().toStdString();
    QStringList names;
    for (int l = 0; l < db.GetLineCount(); ++l)
        names << db.GetLineFullName(l);
    // The stored list was last, unknown, third, last. That gives L13, skips 424242, gives L12 and
    // ignores the repeated id. The lines not listed, L10 and L11, follow by id.
    EXPECT_EQ(names, QStringList({QStringLiteral("L13"), QStringLiteral("L12"), QStringLiteral("L10"),
                                  QStringLiteral("L11")}));
}

TEST_F(DamageTest, IdsRunOutWithoutOverflow)
{
    const QString path = s_dir->File(QStringLiteral("ids.zdb"));
    // One below the limit leaves exactly one id to hand out. SaveWithoutChunkIdsLeftSaysWhy uses
    // the limit itself, where none is left.
    const QByteArray limit = QByteArray::number(qint64(zrdb::kMaxId - 1));
    MakeEdited(path, s_bytes,
               ("UPDATE meta SET value=" + limit + " WHERE key IN ('next_line_id', 'next_channel_id')").constData(),
               true);
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    EXPECT_FALSE(db.IsDamaged()) << db.GetDamageReport().toStdString();
    // The last id is handed out once; then adding is refused with a message.
    EXPECT_EQ(db.AddLine(3, QStringLiteral("Line"), QStringLiteral("50")), 4);
    // AddLine returns a position and not an id: the line before came out at 4, behind the four
    // existing ones. This one is refused with -1 and must leave the count at 5.
    EXPECT_EQ(db.AddLine(3, QStringLiteral("Line"), QStringLiteral("51")), -1);
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_EQ(db.GetLineCount(), 5);
    EXPECT_EQ(db.AddChannel(QStringLiteral("C1"), ZR_STYLE_NUMERIC), 3);
    EXPECT_EQ(db.AddChannel(QStringLiteral("C2"), ZR_STYLE_NUMERIC), -1);
    EXPECT_EQ(db.GetChannelCount(), 4);
    // Checked on the line added above, which must have gained the one new column and nothing from
    // the refused one.
    EXPECT_EQ(db.GetLine(4)->GetChannelCount(), 4);
    EXPECT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_FALSE(back.IsDamaged()) << back.GetDamageReport().toStdString();
    EXPECT_EQ(back.GetLineCount(), 5);
    EXPECT_EQ(back.GetChannelCount(), 4);
}

// ---- a save cut off before it replaced the file ----------------------------------------

// What a save of a small database leaves when it is cut off between finishing
// the journal and renaming it over the saved file: a whole database under the
// journal's name that remembers the saved state it replaces. Its projection
// name tells it from the saved file. `damage` then changes it (checksums
// recomputed when `rehash`); `cut` drops its last pages.
void MakeFinishedSave(const QString& journal, const QByteArray& bytes, const QString& mainStamp, const char* damage,
                      bool rehash, bool cut)
{
    // Starts from the intact bytes, so apart from the edits below the journal is a complete
    // database with the same values as the saved file.
    WriteAll(journal, bytes);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(journal.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_TRUE(zrdb::RegisterRowSum(db));
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO meta(key, gen, value, h) VALUES('base_stamp', 0, ?1, "
                                     "zr_rowsum(1, 'base_stamp', ?1))",
                                 -1, &st, nullptr),
              SQLITE_OK);
    // The stamp ties the journal to the saved state it would replace, so it is read from the main
    // file by the caller. It is bound once and used twice in the statement, as the value and as
    // input of its checksum.
    const QByteArray stamp = mainStamp.toUtf8();
    sqlite3_bind_text(st, 1, stamp.constData(), int(stamp.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    // The renaming and its new checksums come before the damage. When no rehash is asked for, the
    // damage is then the one thing in the file that does not add up.
    Exec(db, "UPDATE meta SET value='finished' WHERE key='proj_name';"
             "UPDATE meta SET value='finished-stamp' WHERE key='stamp';"
             "UPDATE meta SET h=zr_rowsum(1, key, value)");
    if (damage)
        Exec(db, damage);
    // Makes a damaged meta row consistent again, so that a newer format or a foreign tag has to be
    // recognised by its value and not by a bad checksum.
    if (rehash)
        Exec(db, "UPDATE meta SET h=zr_rowsum(1, key, value)");
    sqlite3_close(db);
    // The cut is made on the closed file, since SQLite would otherwise still have it open. It
    // drops three pages, 196608 bytes, from the end and leaves the header describing the full
    // length.
    if (cut) {
        const QByteArray whole = ReadAll(journal);
        WriteAll(journal, whole.left(whole.size() - 3 * kPage));
    }
}

struct FinishedCase {
    const char* name;
    // SQL run on the finished journal, or null to leave its contents alone, as in the case that is
    // cut short.
    const char* damage;
    bool rehash;
    bool cut;
    // A word of the notice that reports the journal moved aside.
    const char* says;
};

void PrintTo(const FinishedCase& c, std::ostream* os) { *os << c.name; }

const FinishedCase kFinishedCases[] = {
    {"ChunkChanged", "UPDATE data SET v=zeroblob(64000) WHERE id=(SELECT min(id) FROM data)", false, false,
     "a value block is damaged"},
    {"ChunkMissing", "DELETE FROM data WHERE id=(SELECT max(id) FROM data)", false, false, "a value block is missing"},
    {"SeriesChanged", "UPDATE series SET count=count-1 WHERE line_id=(SELECT min(line_id) FROM series)", false, false,
     "list of value blocks"},
    {"RowOfAnotherGeneration", "UPDATE lines SET gen=1 WHERE id=(SELECT min(id) FROM lines)", false, false, "line"},
    {"HeaderChanged", "UPDATE meta SET value='elsewhere' WHERE key='proj_name'", false, false, "header"},
    {"NewerFormat", "UPDATE meta SET value=3 WHERE key='schema_version'", true, false, "format 3"},
    {"StoredTrigger", "CREATE TRIGGER t AFTER INSERT ON data BEGIN DELETE FROM data; END", false, false, "trigger"},
    {"CutShort", nullptr, false, true, "cut short"},
    {"NotOurs", "UPDATE meta SET value='SomethingElse' WHERE key='app'", true, false, "not a journal"},
};

class FinishedSaveTest : public DamageTest, public ::testing::WithParamInterface<FinishedCase> {};

TEST_P(FinishedSaveTest, UnsoundOneIsMovedAsideAndTheFileKept)
{
    const FinishedCase& c = GetParam();
    // A directory of its own, so the search for files moved aside finds those of this case and no
    // others.
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("f.zdb"));
    const QString journal = zr::BackupPath(QFileInfo(path).absoluteFilePath());
    WriteAll(path, s_bytes);
    MakeFinishedSave(journal, s_bytes, zrdb::LineStore::ReadStamp(path), c.damage, c.rehash, c.cut);
    if (HasFatalFailure())
        return;
    // Kept to show later that the journal was moved aside byte for byte and not rewritten or
    // shortened.
    const QByteArray journalBytes = ReadAll(journal);

    // Not offered, and not taken when asked for.
    ZrDataBase probe;
    // The probe must not offer the journal. The restore below is tried all the same, as a caller
    // might do without probing, and has to turn it down on its own.
    EXPECT_FALSE(probe.IsExistTempIndex(path));
    ZrDataBase restore;
    EXPECT_FALSE(restore.LoadTempIndex(path));
    EXPECT_FALSE(restore.GetLastError().isEmpty());
    const QString notice = restore.TakeJournalNotice();
    EXPECT_TRUE(notice.contains(QLatin1String(c.says))) << notice.toStdString();
    EXPECT_EQ(ReadAll(path), s_bytes) << "the saved file was replaced";
    // The journal's name must be free again, since the edits made further down need it for a
    // journal of their own. The old contents survive under a name with ".broken-", which the
    // notice has to mention.
    EXPECT_FALSE(QFileInfo::exists(journal));
    const QStringList moved = QDir(dir.Path()).entryList({QStringLiteral("f.zd~.broken-*")}, QDir::Files);
    ASSERT_EQ(moved.size(), 1) << moved.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(notice.contains(moved.front())) << notice.toStdString();
    EXPECT_EQ(ReadAll(dir.File(moved.front())), journalBytes);

    // The saved file opens as it was, and takes edits and saves.
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path)) << db.GetLastError().toStdString();
    EXPECT_FALSE(db.IsDamaged()) << db.GetDamageReport().toStdString();
    EXPECT_NE(db.GetProjName(), QStringLiteral("finished"));
    EXPECT_TRUE(ReadEverything(db) == s_original);
    // Editing and saving after the journal was moved shows that the failed restore left nothing
    // behind that gets in the way of normal work.
    db.GetLine(2)->GetChannel(2)->SetValue(7, 12.5);
    ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.GetLine(2)->GetChannel(2)->GetValue(7), 12.5);
    EXPECT_FALSE(back.IsDamaged());
}

INSTANTIATE_TEST_SUITE_P(Journals, FinishedSaveTest, ::testing::ValuesIn(kFinishedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Counterpart of the damaged cases: the same construction without damage must be accepted. Without
// it, a journal refused because of how MakeFinishedSave builds it would make those cases pass for
// the wrong reason.
TEST_F(DamageTest, SoundFinishedSaveIsCompleted)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("f.zdb"));
    const QString journal = zr::BackupPath(QFileInfo(path).absoluteFilePath());
    WriteAll(path, s_bytes);
    MakeFinishedSave(journal, s_bytes, zrdb::LineStore::ReadStamp(path), nullptr, false, false);
    ZrDataBase probe;
    ASSERT_TRUE(probe.IsExistTempIndex(path));
    ZrDataBase db;
    ASSERT_TRUE(db.LoadTempIndex(path)) << db.GetLastError().toStdString();
    // The values are the same in both files, so the projection name is what shows that the
    // finished save has taken the place of the old file.
    EXPECT_EQ(db.GetProjName(), QStringLiteral("finished"));
    EXPECT_TRUE(ReadEverything(db) == s_original);
    EXPECT_FALSE(db.IsDamaged()) << db.GetDamageReport().toStdString();
    EXPECT_FALSE(QFileInfo::exists(journal));
}

// The finished save is checked again right before it replaces the file: one
// that changed after it was found is moved aside instead.
TEST_F(DamageTest, FinishedSaveDamagedAfterItWasFoundIsNotUsed)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("f.zdb"));
    const QString journal = zr::BackupPath(QFileInfo(path).absoluteFilePath());
    WriteAll(path, s_bytes);
    const QString stamp = zrdb::LineStore::ReadStamp(path);
    MakeFinishedSave(journal, s_bytes, stamp, nullptr, false, false);
    zrdb::LineStore store;
    QString error;
    ASSERT_TRUE(store.OpenMain(path, error)) << error.toStdString();
    // Probing gives 2 for a finished save that belongs to this main file. The journal is replaced
    // after this answer, so the store must not rely on it when it finishes the save.
    ASSERT_EQ(zrdb::LineStore::ProbeJournal(journal, store.MainStamp()), 2);
    MakeFinishedSave(journal, s_bytes, stamp, "UPDATE data SET v=zeroblob(100) WHERE id=(SELECT max(id) FROM data)",
                     false, false);
    EXPECT_FALSE(store.FinishInterruptedSave(error));
    EXPECT_TRUE(error.contains(QStringLiteral(".broken-"))) << error.toStdString();
    // The store must still have the old main file open after giving up, so the caller can continue
    // with the saved state.
    EXPECT_TRUE(store.HasMain());
    store.CloseAll();
    EXPECT_EQ(ReadAll(path), s_bytes);
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(QDir(dir.Path()).entryList({QStringLiteral("f.zd~.broken-*")}, QDir::Files).size(), 1);
}

// A journal of changes (not a finished save) of a newer format, or with SQL
// of its own, is not restored either.
TEST_F(DamageTest, JournalOfChangesWithForeignSchemaIsNotRestored)
{
    const struct {
        const char* name;
        const char* sql;
        const char* says;
    } cases[] = {
        {"newer", "UPDATE meta SET value=3, h=zr_rowsum(1, key, 3) WHERE key='schema_version'", "format 3"},
        {"trigger", "CREATE TRIGGER t AFTER UPDATE ON meta BEGIN DELETE FROM data; END", "trigger"},
        {"view", "CREATE VIEW v AS SELECT 1", "view"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zrtest::ScratchDir dir;
        const QString path = dir.File(QStringLiteral("j.zdb"));
        const QString journal = zr::BackupPath(QFileInfo(path).absoluteFilePath());
        WriteAll(path, s_bytes);
        {
            // A journal left by an unclean close.
            ZrDataBase db;
            ASSERT_TRUE(db.ReadFile(path));
            db.GetLine(0)->GetChannel(0)->SetValue(1, -4.0);
            db.SaveTempIndex();
            // Copied while the database is still open, so it is the journal as an interrupted
            // session would leave it, whatever closing the database does to the original.
            ASSERT_TRUE(QFile::copy(journal, journal + QStringLiteral(".keep")));
        }
        // QFile::rename does not replace an existing file, so a journal that is still there has to
        // go first.
        QFile::remove(journal);
        ASSERT_TRUE(QFile::rename(journal + QStringLiteral(".keep"), journal));
        ASSERT_TRUE(ZrDataBase().IsExistTempIndex(path)) << "the journal is expected to be offered before it is changed";
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(journal.toUtf8().constData(), &db), SQLITE_OK);
            ASSERT_TRUE(zrdb::RegisterRowSum(db));
            Exec(db, c.sql);
            sqlite3_close(db);
        }
        EXPECT_FALSE(ZrDataBase().IsExistTempIndex(path));
        ZrDataBase restore;
        EXPECT_FALSE(restore.LoadTempIndex(path));
        const QString notice = restore.TakeJournalNotice();
        EXPECT_TRUE(notice.contains(QLatin1String(c.says))) << notice.toStdString();
        EXPECT_EQ(ReadAll(path), s_bytes);
        EXPECT_EQ(QDir(dir.Path()).entryList({QStringLiteral("j.zd~.broken-*")}, QDir::Files).size(), 1);
    }
}

// ---- files that are sound but written another way ------------------------------------------

TEST_F(DamageTest, SchemaSpeltDifferentlyTakesEditsAndSaves)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("spelt.zdb"));
    MakeEdited(path, s_bytes,
               "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql='CREATE TABLE [Lines] ( ID INTEGER NOT NULL,"
               " gen INTEGER NOT NULL, type TEXT, number TEXT, version INTEGER, flight INTEGER, date TEXT, "
               "selected INTEGER, fid_start INTEGER, master INTEGER, points INTEGER, h INTEGER, "
               "PRIMARY KEY ( id , gen ) ) WITHOUT ROWID' WHERE name='lines'",
               false);
    // The second round opens the file that the first one saved, so the odd spelling also has to
    // survive a save. The lines grow from four to five and then to six.
    for (double value : {3.5, -8.25}) {
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path)) << db.GetLastError().toStdString();
        EXPECT_FALSE(db.IsDamaged()) << db.GetDamageReport().toStdString();
        db.GetLine(1)->GetChannel(0)->SetValue(11, value);
        ASSERT_GE(db.AddLine(3, QStringLiteral("Line"), QString::number(value)), 0);
        ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
        ZrDataBase back;
        ASSERT_TRUE(back.ReadFile(path));
        EXPECT_EQ(back.GetLine(1)->GetChannel(0)->GetValue(11), value);
        EXPECT_EQ(back.GetLineCount(), db.GetLineCount());
        EXPECT_FALSE(back.IsDamaged());
    }
}

TEST_F(DamageTest, SettingsNestedTooDeepAreSetAsideAndTheDatabaseSaves)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("deep.zdb"));
    WriteAll(path, s_bytes);
    // Two million open tags and as many closing ones, about 14 MB of text. A parser that descends
    // one call per level would run out of stack long before the end.
    const int levels = 2000000;
    const QByteArray deep = "<Settings><Root name=\"LineTools\"><Element name=\"LineTools:Split\"><Item "
                            "key=\"Split:Step\">" +
                            QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels) +
                            "</Item></Element></Root></Settings>";
    const QString xmlPath = path + QStringLiteral(".xml");
    WriteAll(xmlPath, deep);
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path)) << db.GetLastError().toStdString();
    // The settings live in a separate file next to the database, so their damage must not count as
    // damage to the database or make it read-only.
    EXPECT_FALSE(db.IsDamaged());
    CXMLSetting* xml = db.GetXmlDBSetting();
    EXPECT_TRUE(xml->IsDamaged());
    EXPECT_TRUE(xml->GetLastError().contains(QStringLiteral("256"))) << xml->GetLastError().toStdString();
    const CXMLElement el =
        xml->GetElement(xml->GetRootElement(QStringLiteral("LineTools")), QStringLiteral("LineTools:Split"));
    // The setting whose content was too deep reads as empty. It can then be written like a new
    // one, and the write must reach the file that is saved below.
    EXPECT_EQ(xml->ReadElement(el, QStringLiteral("Split:Step")), QString());
    xml->WriteElement(el, QStringLiteral("Split:Step"), QStringLiteral("9"));
    db.GetLine(0)->GetChannel(2)->SetValue(4, 1.25);
    ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    ASSERT_TRUE(xml->Save());
    // The unreadable settings are kept unchanged under the ".bad" name, so saving new settings
    // does not destroy what was there.
    EXPECT_TRUE(ReadAll(xmlPath + QStringLiteral(".bad")) == deep);

    ZrDataBase back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.GetLine(0)->GetChannel(2)->GetValue(4), 1.25);
    CXMLSetting* again = back.GetXmlDBSetting();
    EXPECT_FALSE(again->IsDamaged());
    EXPECT_EQ(again->ReadElement(again->GetElement(again->GetRootElement(QStringLiteral("LineTools")),
                                                   QStringLiteral("LineTools:Split")),
                                 QStringLiteral("Split:Step")),
              QStringLiteral("9"));
}

// ---- counts that the chunks do not hold -------------------------------------------

constexpr int kHugeCount = 1 << 30;
// What handling one such column may take: its list of chunk ids as the file
// holds it (8 bytes per chunk slot, about 1 MiB here) a few times over, and
// never anything that grows with the samples it claims.
constexpr int64_t kHugeColumnMargin = 16 << 20;

// Rehashes every row of a database file edited by hand.
void Rehash(sqlite3* db)
{
    // The value chunks are left out, because the edits that use this helper change counts, lists
    // and records but not the chunks themselves.
    Exec(db, "UPDATE meta SET h=zr_rowsum(1, key, value);"
             "UPDATE channels SET h=zr_rowsum(2, id, name, unit, style, array_label, format, decimals, protect, show);"
             "UPDATE lines SET h=zr_rowsum(3, id, type, number, version, flight, date, selected, fid_start, master, "
             "points);"
             "UPDATE series SET h=zr_rowsum(4, line_id, channel_id, fid_start, increment, count, chunks);");
}

// Gives the series rows of one column on the first line `count` points: the
// chunk list keeps its ids and gets empty slots up to the count.
void ClaimCount(sqlite3* db, int64_t column, int count)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray select = "SELECT line_id, channel_id, gen, chunks FROM series WHERE channel_id=" +
                              QByteArray::number(qint64(column)) + " AND line_id=(SELECT min(line_id) FROM series)";
    ASSERT_EQ(sqlite3_prepare_v2(db, select.constData(), -1, &st, nullptr), SQLITE_OK);
    struct Row {
        int64_t line, channel, gen;
        std::vector<int64_t> ids;
    };
    std::vector<Row> rows;
    // The rows are gathered before any of them is changed, so the updates do not run into the open
    // query. The generation is kept too, since it is part of what identifies a row in the update.
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row r{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2), {}};
        ASSERT_TRUE(zrdb::DecodeIds(sqlite3_column_blob(st, 3), sqlite3_column_bytes(st, 3), r.ids));
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    ASSERT_FALSE(rows.empty()) << column;
    for (Row& r : rows) {
        // Growing the list keeps the existing ids at the front and fills up with 0, which marks a
        // slot without a stored chunk. The count and the list then agree, so the file is
        // consistent however large the claim is.
        r.ids.resize(size_t(zrdb::ChunkCount(count)), 0);
        const QByteArray blob = zrdb::EncodeIds(r.ids);
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE series SET count=?1, chunks=?2 WHERE line_id=?3 AND channel_id=?4 AND gen=?5",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_int64(st, 1, count);
        sqlite3_bind_blob(st, 2, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, r.line);
        sqlite3_bind_int64(st, 4, r.channel);
        sqlite3_bind_int64(st, 5, r.gen);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
}

struct HugeCase {
    const char* name;
    const char* column;  // a numeric or a text column of the intact file
    bool inJournal;      // the claim is made by a journal left behind, not by the file
};

void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }

class HugeCountTest : public DamageTest, public ::testing::WithParamInterface<HugeCase> {};

// A column of 2^30 points whose chunk slots past the stored ones are empty:
// reading, editing and saving it takes memory for what its chunks hold.
TEST_P(HugeCountTest, TakesMemoryForWhatItsChunksHold)
{
    const HugeCase& c = GetParam();
    const QString path = QFileInfo(s_dir->File(QStringLiteral("huge-%1.zdb").arg(QLatin1String(c.name))))
                             .absoluteFilePath();
    const QString journal = zr::BackupPath(path);
    WriteAll(path, s_bytes);
    int64_t columnId = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        columnId = FirstId(db, (QByteArray("SELECT id FROM channels WHERE name='") + c.column + "'").constData());
        sqlite3_close(db);
    }
    ASSERT_GT(columnId, 0);
    // The same claim is made in the main file or in the journal, so the two kinds of case differ
    // just in where the program meets it. An assertion leaves the lambda alone, hence the check
    // for a fatal failure further down.
    auto edit = [&](const QString& file) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_TRUE(zrdb::RegisterRowSum(db));
        ClaimCount(db, columnId, kHugeCount);
        Rehash(db);
        sqlite3_close(db);
    };
    if (c.inJournal) {
        // A session that changed the column and was cut off: its journal holds the column's row.
        QByteArray left;
        {
            ZrDataBase db;
            ASSERT_TRUE(db.ReadFile(path));
            // Changing one value makes the journal carry this column's series row. ClaimCount
            // insists on finding such a row, so the journal case depends on this edit.
            db.GetLine(0)->GetChannel(db.GetChannelIndex(QLatin1String(c.column)))->SetData(1, QStringLiteral("5"));
            db.SaveTempIndex();
            // Read while the session is still open and written back after it has closed, so the
            // journal is there as if the session had been cut off.
            left = ReadAll(journal);
        }
        ASSERT_FALSE(left.isEmpty());
        WriteAll(journal, left);
        edit(journal);
    } else {
        edit(path);
    }
    if (HasFatalFailure())
        return;
    const Column& orig = s_original.at(QStringLiteral("L10")).at(QLatin1String(c.column));
    const bool numeric = !orig.numbers.empty();
    const int last = kHugeCount - 1;
    // Opened before the database and read after the second block, so it covers opening, editing,
    // saving and reading back. Held in full, a numeric column of 2^30 doubles would take 8 GiB.
    AllocWindow window;
    {
        ZrDataBase db;
        ASSERT_TRUE(c.inJournal ? db.LoadTempIndex(path) : db.ReadFile(path)) << db.GetLastError().toStdString();
        EXPECT_FALSE(db.IsDamaged()) << db.GetDamageReport().toStdString();
        ZrLine* line = db.GetLine(0);
        ASSERT_EQ(line->GetLineFullName(), QStringLiteral("L10"));
        const int index = db.GetChannelIndex(QLatin1String(c.column));
        ZrChannel* ch = line->GetChannel(index);
        ASSERT_EQ(ch->GetChannelPointCount(), kHugeCount);
        EXPECT_EQ(line->GetPointCount(), kHugeCount);
        // The stored samples read as written, the empty slots as missing.
        EXPECT_EQ(ch->GetData(0), numeric ? zr::FormatShortest(orig.numbers[0]) : orig.texts[0]);
        EXPECT_EQ(ch->GetData(1), c.inJournal ? QStringLiteral("5")
                                              : (numeric ? zr::FormatShortest(orig.numbers[1]) : orig.texts[1]));
        // The first point behind the stored samples still lies in the third chunk, which holds 500
        // values. The next check reads a point whose chunk slot is empty. Both must give an empty
        // text.
        EXPECT_EQ(ch->GetData(orig.Size()), QString());
        EXPECT_EQ(ch->GetData(last), QString());
        EXPECT_EQ(ch->GetValue(last), ZR_NULL_VALUE);
        double range[3] = {0, 0, 0};
        // Asks for three values from last - 1 on, one more than the column has. The call is still
        // expected to return 3, and range[1] is the last point itself.
        EXPECT_EQ(ch->GetValueRange(last - 1, 3, range), 3);
        EXPECT_EQ(range[1], ZR_NULL_VALUE);
        // Edits near the end, rows inserted and deleted at the start.
        ch->SetData(last, QStringLiteral("42"));
        ch->SetData(last - 20000, QStringLiteral("41"));
        // Deleting three rows at the start moves the rest down by three, so "42" is found at last
        // - 3 and the old point 3 at 0. Inserting three rows moves them back, but points 0 to 2
        // are now empty. None of this may unfold the empty slots.
        line->DeleteRow(0, 3);
        EXPECT_EQ(ch->GetData(last - 3), QStringLiteral("42"));
        EXPECT_EQ(ch->GetData(0), numeric ? zr::FormatShortest(orig.numbers[3]) : orig.texts[3]);
        line->InsertRow(0, 3);
        EXPECT_EQ(ch->GetChannelPointCount(), kHugeCount);
        EXPECT_EQ(ch->GetData(last), QStringLiteral("42"));
        EXPECT_EQ(ch->GetData(last - 20000), QStringLiteral("41"));
        EXPECT_EQ(ch->GetData(0), QString());
        EXPECT_EQ(ch->GetData(3), numeric ? zr::FormatShortest(orig.numbers[3]) : orig.texts[3]);
        ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    }
    {
        ZrDataBase back;
        ASSERT_TRUE(back.ReadFile(path)) << back.GetLastError().toStdString();
        EXPECT_FALSE(back.IsDamaged()) << back.GetDamageReport().toStdString();
        ZrChannel* ch = back.GetLine(0)->GetChannel(back.GetChannelIndex(QLatin1String(c.column)));
        ASSERT_EQ(ch->GetChannelPointCount(), kHugeCount);
        EXPECT_EQ(ch->GetData(last), QStringLiteral("42"));
        EXPECT_EQ(ch->GetData(last - 20000), QStringLiteral("41"));
        EXPECT_EQ(ch->GetData(last - 1), QString());
    }
    EXPECT_LE(window.Cxx(), s_cxxPeak + kHugeColumnMargin);
    EXPECT_LE(window.Sqlite(), s_sqlPeak + kHugeColumnMargin);
}

const HugeCase kHugeCases[] = {
    {"Numeric", "Mag", false},
    {"Text", "Note", false},
    {"NumericInJournal", "X", true},
    {"TextInJournal", "Note", true},
};

INSTANTIATE_TEST_SUITE_P(Counts, HugeCountTest, ::testing::ValuesIn(kHugeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines of a database without columns keep their length in their own record:
// a column added to a line whose record claims 2^30 points holds nothing yet.
TEST_F(DamageTest, ColumnAddedToLineClaimingHugeCount)
{
    const QString path = s_dir->File(QStringLiteral("bare.zdb"));
    QFile::remove(path);
    {
        ZrDataBase db;
        db.SetDbPath(path);
        for (int l = 0; l < 3; ++l)
            ASSERT_GE(db.AddLine(4, QStringLiteral("Line"), QString::number(l + 1)), 0);
        ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_TRUE(zrdb::RegisterRowSum(db));
        // These lines have no columns, so the length in their own record is what counts, unlike
        // the LinePointsHuge case, where the columns decide.
        Exec(db, QByteArray("UPDATE lines SET points=" + QByteArray::number(kHugeCount)).constData());
        Rehash(db);
        sqlite3_close(db);
    }
    AllocWindow window;
    {
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path)) << db.GetLastError().toStdString();
        EXPECT_FALSE(db.IsDamaged()) << db.GetDamageReport().toStdString();
        ASSERT_EQ(db.GetLineCount(), 3);
        EXPECT_EQ(db.GetLine(0)->GetPointCount(), kHugeCount);
        ASSERT_EQ(db.AddChannel(QStringLiteral("Added"), ZR_STYLE_NUMERIC), 0);
        ASSERT_EQ(db.AddChannel(QStringLiteral("Words"), ZR_STYLE_TEXT), 1);
        ZrChannel* added = db.GetLine(2)->GetChannel(0);
        ASSERT_EQ(added->GetChannelPointCount(), kHugeCount);
        EXPECT_EQ(added->GetValue(kHugeCount - 1), ZR_NULL_VALUE);
        EXPECT_EQ(db.GetLine(2)->GetChannel(1)->GetData(kHugeCount / 2), QString());
        // Writes the very last point of one column and a point near the start of the other, so a
        // save has to store chunks at both ends without filling the slots between them.
        added->SetValue(kHugeCount - 1, 2.5);
        db.GetLine(2)->GetChannel(1)->SetData(7, QStringLiteral("seven"));
        ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    }
    {
        ZrDataBase back;
        ASSERT_TRUE(back.ReadFile(path)) << back.GetLastError().toStdString();
        EXPECT_FALSE(back.IsDamaged()) << back.GetDamageReport().toStdString();
        EXPECT_EQ(back.GetLine(2)->GetChannel(0)->GetValue(kHugeCount - 1), 2.5);
        EXPECT_EQ(back.GetLine(2)->GetChannel(1)->GetData(7), QStringLiteral("seven"));
        // Nothing was written to the first line, so its new column must come back as missing
        // values after the save.
        EXPECT_EQ(back.GetLine(0)->GetChannel(0)->GetValue(0), ZR_NULL_VALUE);
    }
    // Three lines, two columns: six chunk lists of 2^30 points, nothing more.
    EXPECT_LE(window.Cxx(), 6 * (int64_t(zrdb::ChunkCount(kHugeCount)) * 8) + kHugeColumnMargin);
}

// A small file listing thousands of lines and thousands of columns and no
// record for their pairs cannot back them: refused at once, with a message,
// before a channel is made for each pair.
TEST_F(DamageTest, LinesTimesColumnsBeyondTheFileAreRefused)
{
    // 5000 lines times 5000 columns are 25 million pairs, while the file stays below 2 MiB. A
    // channel object for each pair would take far more memory than the limit at the end allows.
    constexpr int kLines = 5000;
    constexpr int kColumns = 5000;
    const QString path = s_dir->File(QStringLiteral("wide.zdb"));
    QFile::remove(path);
    {
        ZrDataBase db;
        db.SetDbPath(path);
        ASSERT_EQ(db.AddChannel(QStringLiteral("C1"), ZR_STYLE_NUMERIC), 0);
        ASSERT_GE(db.AddLine(2, QStringLiteral("Line"), QStringLiteral("1")), 0);
        ASSERT_TRUE(db.SaveFile()) << db.GetLastError().toStdString();
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_TRUE(zrdb::RegisterRowSum(db));
        // Both tables hold just the row with id 1, which is why the generated rows below start at
        // 2 and the order lists can run from 1 to 5000 without gaps.
        ASSERT_EQ(FirstId(db, "SELECT max(id) FROM lines"), 1);
        ASSERT_EQ(FirstId(db, "SELECT max(id) FROM channels"), 1);
        Exec(db, QStringLiteral("BEGIN;"
                                "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO lines(id, gen, type, number, version, flight, date, selected, fid_start, "
                                "master, points) SELECT i, 0, 'Line', CAST(i AS TEXT), 0, 0, '', 0, 0, 0, 2 FROM n;"
                                "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                "INSERT INTO channels(id, gen, name, unit, style, array_label, format, decimals, "
                                "protect, show) SELECT i, 0, 'C' || i, '', 0, '', 0, 2, 0, 1 FROM n;"
                                "UPDATE meta SET value=%1 + 1 WHERE key='next_line_id';"
                                "UPDATE meta SET value=%2 + 1 WHERE key='next_channel_id';")
                     .arg(kLines)
                     .arg(kColumns)
                     .toUtf8()
                     .constData());
        // The order lists and the next ids are brought in line with the new rows and the sums
        // recomputed. The number of pairs without a series record is then what remains to be
        // refused, and not some inconsistency along the way.
        std::vector<int64_t> lines(kLines), columns(kColumns);
        for (int i = 0; i < kLines; ++i)
            lines[size_t(i)] = i + 1;
        for (int i = 0; i < kColumns; ++i)
            columns[size_t(i)] = i + 1;
        SetOrder(db, "line_order", zrdb::EncodeIds(lines));
        SetOrder(db, "channel_order", zrdb::EncodeIds(columns));
        Rehash(db);
        Exec(db, "COMMIT");
        sqlite3_close(db);
    }
    ASSERT_LT(QFileInfo(path).size(), 2 << 20);
    const QByteArray before = ReadAll(path);
    AllocWindow window;
    ZrDataBase db;
    EXPECT_FALSE(db.ReadFile(path));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("wide.zdb"))) << db.GetLastError().toStdString();
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("5000 lines of 5000 columns")))
        << db.GetLastError().toStdString();
    // A refused file must not leave a part of its lines in the database object.
    EXPECT_EQ(db.GetLineCount(), 0);
    EXPECT_EQ(ReadAll(path), before);
    // The file's records read once, a few times their size at most.
    EXPECT_LE(window.Cxx(), 8 * int64_t(before.size()) + kMargin);
}

// Chunk ids handed out up to the last one: saving says why it cannot store
// the changed values, and the file stays as it was.
TEST_F(DamageTest, SaveWithoutChunkIdsLeftSaysWhy)
{
    const QString path = s_dir->File(QStringLiteral("noids.zdb"));
    // The limit itself, so not a single chunk id is left to hand out. Opening and reading need no
    // new id, and the file therefore still counts as undamaged.
    const QByteArray limit = QByteArray::number(qint64(zrdb::kMaxId));
    MakeEdited(path, s_bytes, ("UPDATE meta SET value=" + limit + " WHERE key='next_data_id'").constData(), true);
    const QByteArray before = ReadAll(path);
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path)) << db.GetLastError().toStdString();
    EXPECT_FALSE(db.IsDamaged()) << db.GetDamageReport().toStdString();
    db.GetLine(0)->GetChannel(2)->SetValue(3, 12.5);
    EXPECT_FALSE(db.SaveFile());
    const QString saveError = db.GetLastError();
    EXPECT_TRUE(saveError.contains(QStringLiteral("value block"))) << saveError.toStdString();
    EXPECT_EQ(ReadAll(path), before);
    const QString copy = s_dir->File(QStringLiteral("noids-copy.zdb"));
    QFile::remove(copy);
    // A full copy runs into the same shortage. It has to give the same reason and leave no
    // unfinished file under the new name.
    EXPECT_FALSE(db.SaveAsFile(copy));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("value block"))) << db.GetLastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The edit is still there to be kept some other way.
    EXPECT_EQ(db.GetLine(0)->GetChannel(2)->GetValue(3), 12.5);
}

} // namespace
