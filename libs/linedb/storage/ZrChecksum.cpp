/*
 * Turns the values of a row into one 64-bit XXH3 hash, wherever the values come from. Three
 * adapters with the same accessors stand for SQL function arguments, plain C++ values and result
 * columns, so that one template, rowSum, serves rows hashed inside SQLite, rows hashed before they
 * are bound and rows read back. Value chunks are hashed in place, other rows through a byte
 * buffer. Stored files depend on the result: another byte layout, seed or order of values makes
 * rows already written fail RowSumMatches.
 */
#include "libs/linedb/storage/ZrChecksum.h"

#include <sqlite3.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

namespace zrdb {

namespace {

// The library's dispatching entry picks the widest vector unit of the machine
// at run time (four to five times the speed of its portable build); the
// result is the same hash either way.
inline uint64_t xxh3(const void* p, size_t n, uint64_t seed)
{
#if defined(__x86_64__)
    // Asked once, then kept: vzeroupper is an AVX instruction and faults on a processor without
    // AVX.
    static const bool wideUnits = __builtin_cpu_supports("avx");
    const uint64_t hash = XXH3_64bits_withSeed_dispatch(p, n, seed);
    // The library's wide-vector code returns with the upper halves of the
    // vector registers still in use; until they are cleared, every later
    // scalar floating-point instruction of this thread (all of libm) runs
    // many times slower on current processors.
    if (wideUnits)
        __asm__ __volatile__("vzeroupper" ::: "memory");
    return hash;
#else
    return XXH3_64bits_withSeed(p, n, seed);
#endif
}

constexpr uint64_t kSeedBase = 0x7a72646268617368ULL;

// Uniform access to function arguments and to result columns.
struct ArgValues {
    // Points past the kind argument, so index 0 is the row's key.
    sqlite3_value** v;
    int type(int i) const { return sqlite3_value_type(v[i]); }
    int64_t integer(int i) const { return sqlite3_value_int64(v[i]); }
    double real(int i) const { return sqlite3_value_double(v[i]); }
    const void* blob(int i) const { return sqlite3_value_blob(v[i]); }
    const void* text(int i) const { return sqlite3_value_text(v[i]); }
    int bytes(int i) const { return sqlite3_value_bytes(v[i]); }
};

// Values given by the caller, as SQLite would hand them to zr_rowsum.
struct PlainValues {
    // Parallel arrays indexed by position; ints is read for integers, ptrs and sizes for texts and
    // blobs, and the other entries are placeholders.
    const int* types;
    const int64_t* ints;
    const void* const* ptrs;
    const int* sizes;
    int type(int i) const { return types[i]; }
    int64_t integer(int i) const { return ints[i]; }
    double real(int) const { return 0.0; }
    const void* blob(int i) const { return ptrs[i]; }
    const void* text(int i) const { return ptrs[i]; }
    int bytes(int i) const { return sizes[i]; }
};

struct RowValues {
    sqlite3_stmt* st;
    int first;
    int type(int i) const { return sqlite3_column_type(st, first + i); }
    int64_t integer(int i) const { return sqlite3_column_int64(st, first + i); }
    double real(int i) const { return sqlite3_column_double(st, first + i); }
    const void* blob(int i) const { return sqlite3_column_blob(st, first + i); }
    const void* text(int i) const { return sqlite3_column_text(st, first + i); }
    int bytes(int i) const { return sqlite3_column_bytes(st, first + i); }
};

// The bytes a row is hashed over: a few hundred on the stack, more on the heap.
class SumBuffer {
public:
    void push_back(char c)
    {
        reserveMore(1);
        m_data[m_size++] = c;
    }
    void append(const char* p, size_t n)
    {
        reserveMore(n);
        std::memcpy(m_data + m_size, p, n);
        m_size += n;
    }
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    void reserveMore(size_t n)
    {
        if (m_size + n <= m_capacity)
            return;
        // At least doubling keeps repeated small appends cheap, while one large value gets its
        // exact need: 200 bytes held plus 1000 new ones give max(512, 1200) = 1200.
        const size_t capacity = std::max(2 * m_capacity, m_size + n);
        // The bytes so far may live in the old heap block: copy them before
        // that block goes.
        std::unique_ptr<char[]> grown(new char[capacity]);
        std::memcpy(grown.get(), m_data, m_size);
        m_heap = std::move(grown);
        m_data = m_heap.get();
        m_capacity = capacity;
    }
    char m_inline[256];
    std::unique_ptr<char[]> m_heap;
    // Points into the object itself until the first growth, so a SumBuffer has to stay where it
    // was made.
    char* m_data = m_inline;
    size_t m_size = 0;
    size_t m_capacity = sizeof m_inline;
};

// Written low byte first by shifting, so the hash does not depend on the machine's byte order.
void putU64(SumBuffer& out, uint64_t v)
{
    char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    out.append(b, 8);
}

template <class Values>
void append(SumBuffer& out, const Values& vals, int i)
{
    // Asked before the value is read: SQLite may convert a column in place, after which its type
    // is undefined.
    const int type = vals.type(i);
    out.push_back(static_cast<char>(type));
    switch (type) {
    case SQLITE_INTEGER:
        putU64(out, static_cast<uint64_t>(vals.integer(i)));
        break;
    case SQLITE_FLOAT: {
        const double d = vals.real(i);
        uint64_t bits;
        static_assert(sizeof bits == sizeof d);
        __builtin_memcpy(&bits, &d, 8);
        putU64(out, bits);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* p = type == SQLITE_TEXT ? vals.text(i) : vals.blob(i);
        const int n = vals.bytes(i);
        // The length marks where the value ends; otherwise bytes inside a text could pass for the
        // tag and content of the next value.
        putU64(out, static_cast<uint64_t>(n));
        if (p && n > 0)
            out.append(static_cast<const char*>(p), static_cast<size_t>(n));
        break;
    }
    default:
        break;
    }
}

template <class Values>
uint64_t rowSum(int kind, const Values& vals, int count)
{
    if (kind == int(RowKind::Data) && count == 2) {
        // The hot path: the chunk's bytes are hashed where SQLite keeps them;
        // id and storage class go into the seed.
        const int type = vals.type(1);
        const uint64_t id = vals.type(0) == SQLITE_INTEGER ? static_cast<uint64_t>(vals.integer(0)) : ~0ULL;
        // The type in the top byte makes the same bytes hash differently as a text (3) and as a
        // blob (4); readNumericRuns tells the two apart by that.
        const uint64_t seed = kSeedBase ^ (id * 0x9E3779B97F4A7C15ULL) ^ (uint64_t(type) << 56);
        const void* p = nullptr;
        if (type == SQLITE_TEXT)
            p = vals.text(1);
        else if (type == SQLITE_BLOB)
            p = vals.blob(1);
        const int n = (type == SQLITE_TEXT || type == SQLITE_BLOB) ? vals.bytes(1) : 0;
        // SQLite gives a null pointer for an empty blob; it is hashed as zero bytes, and the type
        // in the seed still separates it from NULL.
        return xxh3(p && n > 0 ? p : "", p && n > 0 ? size_t(n) : 0, seed);
    }
    SumBuffer buf;
    for (int i = 0; i < count; ++i)
        append(buf, vals, i);
    // The kind shifts the seed, so a row does not pass as one of another table.
    return xxh3(buf.data(), buf.size(), kSeedBase + uint64_t(kind));
}

void rowSumFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 2 || sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
        sqlite3_result_error(ctx, "zr_rowsum(kind, values...)", -1);
        return;
    }
    const int kind = sqlite3_value_int(argv[0]);
    // Stored as SQLite's signed integer with the same bits; RowSumMatches casts it back.
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(rowSum(kind, ArgValues{argv + 1}, argc - 1)));
}

} // namespace

bool RegisterRowSum(sqlite3* db)
{
    return sqlite3_create_function(db, "zr_rowsum", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   rowSumFunction, nullptr, nullptr) == SQLITE_OK;
}

uint64_t RowSum(sqlite3_stmt* st, RowKind kind, int first, int count)
{
    return rowSum(int(kind), RowValues{st, first}, count);
}

uint64_t DataRowSum(int64_t id, const void* data, int size, bool text)
{
    const int types[2] = {SQLITE_INTEGER, text ? SQLITE_TEXT : SQLITE_BLOB};
    const int64_t ints[2] = {id, 0};
    const void* const ptrs[2] = {nullptr, data};
    const int sizes[2] = {0, size};
    return rowSum(int(RowKind::Data), PlainValues{types, ints, ptrs, sizes}, 2);
}

uint64_t SeriesRowSum(int64_t lineId, int64_t channelId, int fidStart, int increment, int count, const void* chunks,
                      int size)
{
    // Same order as the arguments of zr_rowsum(4, ...). The gen column is left out of the hash
    // here and in the SQL, which lets a checkpoint be folded by changing gen alone.
    const int types[6] = {SQLITE_INTEGER, SQLITE_INTEGER, SQLITE_INTEGER, SQLITE_INTEGER, SQLITE_INTEGER, SQLITE_BLOB};
    const int64_t ints[6] = {lineId, channelId, fidStart, increment, count, 0};
    const void* const ptrs[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, chunks};
    const int sizes[6] = {0, 0, 0, 0, 0, size};
    return rowSum(int(RowKind::Series), PlainValues{types, ints, ptrs, sizes}, 6);
}

uint64_t LineRowSum(int64_t id, const QByteArray& type, const QByteArray& number, int version, int flight,
                    const QByteArray& date, int selected, int fidStart, int64_t master, int points)
{
    const int types[10] = {SQLITE_INTEGER, SQLITE_TEXT,    SQLITE_TEXT,    SQLITE_INTEGER, SQLITE_INTEGER,
                           SQLITE_TEXT,    SQLITE_INTEGER, SQLITE_INTEGER, SQLITE_INTEGER, SQLITE_INTEGER};
    // Zeros stand at the positions of the three texts, so that the four arrays stay aligned.
    const int64_t ints[10] = {id, 0, 0, version, flight, 0, selected, fidStart, master, points};
    const void* const ptrs[10] = {nullptr, type.constData(), number.constData(), nullptr, nullptr,
                                  date.constData(), nullptr, nullptr, nullptr, nullptr};
    const int sizes[10] = {0, int(type.size()), int(number.size()), 0, 0, int(date.size()), 0, 0, 0, 0};
    return rowSum(int(RowKind::Line), PlainValues{types, ints, ptrs, sizes}, 10);
}

bool RowSumMatches(sqlite3_stmt* st, RowKind kind, int first, int count, int hcol)
{
    // A missing hash (NULL) or one of another type fails like a wrong one.
    if (sqlite3_column_type(st, hcol) != SQLITE_INTEGER)
        return false;
    const int64_t stored = sqlite3_column_int64(st, hcol);
    return static_cast<uint64_t>(stored) == RowSum(st, kind, first, count);
}

} // namespace zrdb
