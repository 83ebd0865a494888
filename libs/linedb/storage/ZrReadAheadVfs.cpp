#include "libs/linedb/storage/ZrReadAheadVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace zrdb {

namespace {

// One read of the file fills this many bytes: 16 pages of 64 KiB.
constexpr int kBlockBytes = 1 << 20;
// Zeroed bytes behind a block's data: a page handed out from the end of a
// block may be parsed a few bytes past its end when it is damaged.
constexpr int kSlackBytes = 256;
// Reads shorter than this (the header, a lock-byte probe) are never read ahead.
constexpr int kMinPageBytes = 512;
// Where SQLite keeps the file's change counter, its page count and the
// free-list head: bytes that change with every transaction that changes the
// file (in rollback-journal mode).
constexpr int kVersionOffset = 24;
constexpr int kVersionBytes = 16;
// Blocks kept for reuse per file.
constexpr size_t kSpareBlocks = 2;

std::atomic<uint64_t> g_blockReads{0};
std::atomic<uint64_t> g_servedReads{0};
std::atomic<uint64_t> g_drops{0};

sqlite3_vfs* g_base = nullptr;

struct Block {
    char* data = nullptr;
    sqlite3_int64 off = 0;
    int len = 0;
    // Pages of the block that SQLite holds (handed out by xFetch).
    int refs = 0;
};

// The layer's file object; the default layer's own object follows it in the
// same allocation (SQLite allocates szOsFile bytes for both).
struct RaFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool mainDb;
    // WAL mode: never read ahead.
    bool disabled;
    int lock;
    // The lock rose from none: the block is checked against the file before
    // it serves again.
    bool verify;
    // SQLite asked for page handouts (its mmap size, which this layer keeps
    // to itself: the file is never mapped).
    sqlite3_int64 fetchLimit;
    // End of the last read of the file, -1 when unknown.
    sqlite3_int64 lastEnd;
    // The block that serves reads (null or len 0: none), the file's size and
    // version bytes when it was read.
    Block* cur;
    sqlite3_int64 curFileSize;
    unsigned char curVersion[kVersionBytes];
    // Blocks replaced while SQLite still held pages of them: freed when the
    // last page comes back.
    std::vector<Block*>* retired;
    std::vector<Block*>* spare;
};

constexpr size_t kRealOffset = (sizeof(RaFile) + 15) & ~size_t(15);

RaFile* ra(sqlite3_file* f) { return reinterpret_cast<RaFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return ra(f)->real; }

void freeBlock(Block* b)
{
    if (!b)
        return;
    sqlite3_free(b->data);
    delete b;
}

Block* takeBlock(RaFile* f)
{
    if (f->spare && !f->spare->empty()) {
        Block* b = f->spare->back();
        f->spare->pop_back();
        return b;
    }
    Block* b = new (std::nothrow) Block;
    if (!b)
        return nullptr;
    b->data = static_cast<char*>(sqlite3_malloc(kBlockBytes + kSlackBytes));
    if (!b->data) {
        delete b;
        return nullptr;
    }
    return b;
}

void giveBack(RaFile* f, Block* b)
{
    b->len = 0;
    b->refs = 0;
    if (f->spare && f->spare->size() < kSpareBlocks) {
        try {
            f->spare->push_back(b);
            return;
        } catch (...) {
        }
    }
    freeBlock(b);
}

// The current block stops serving. Pages SQLite still holds keep the bytes
// they were handed out with, as pages SQLite reads into its own cache do.
void dropBlock(RaFile* f)
{
    f->lastEnd = -1;
    f->verify = false;
    Block* b = f->cur;
    if (!b)
        return;
    f->cur = nullptr;
    if (b->len > 0)
        g_drops.fetch_add(1, std::memory_order_relaxed);
    if (b->refs == 0) {
        giveBack(f, b);
        return;
    }
    b->len = 0;
    bool kept = false;
    if (f->retired) {
        try {
            f->retired->push_back(b);
            kept = true;
        } catch (...) {
        }
    }
    // Without room to remember it, the block is leaked rather than freed
    // under pages SQLite still reads.
    (void)kept;
}

bool readVersion(RaFile* f, unsigned char* out)
{
    return f->real->pMethods->xRead(f->real, out, kVersionBytes, kVersionOffset) == SQLITE_OK;
}

// After the lock rose from none: the block serves on only when the file is
// the one it was read from, by the bytes SQLite itself changes with every
// transaction that changes the file and by its size.
void verifyBlock(RaFile* f)
{
    f->verify = false;
    if (!f->cur || f->cur->len == 0)
        return;
    unsigned char now[kVersionBytes];
    sqlite3_int64 size = -1;
    if (!readVersion(f, now) || std::memcmp(now, f->curVersion, kVersionBytes) != 0 ||
        f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK || size != f->curFileSize)
        dropBlock(f);
}

bool blockCovers(const Block* b, sqlite3_int64 off, int amt)
{
    return b && b->len > 0 && off >= b->off && off - b->off <= sqlite3_int64(b->len) - amt;
}

// Reads the block that starts at `off` when the read at `off` continues a
// scan; false when it does not or the block cannot be read (nothing changed
// but the old block, which is dropped).
bool fillBlock(RaFile* f, sqlite3_int64 off, int amt)
{
    if (f->disabled || amt < kMinPageBytes || amt >= kBlockBytes || off != f->lastEnd)
        return false;
    sqlite3_int64 size = 0;
    if (f->real->pMethods->xFileSize(f->real, &size) != SQLITE_OK || size - off < amt)
        return false;
    unsigned char version[kVersionBytes];
    if (!readVersion(f, version))
        return false;
    Block* b = f->cur;
    if (b && b->refs > 0) {
        dropBlock(f);
        b = nullptr;
    }
    if (!b)
        b = takeBlock(f);
    f->cur = nullptr;
    if (!b)
        return false;
    const int n = int(std::min<sqlite3_int64>(kBlockBytes, size - off));
    // The default layer reads all n bytes or reports a short read (the file
    // shrank meanwhile): the page is then read as if there were no block.
    if (f->real->pMethods->xRead(f->real, b->data, n, off) != SQLITE_OK) {
        giveBack(f, b);
        return false;
    }
    std::memset(b->data + n, 0, kSlackBytes);
    b->off = off;
    b->len = n;
    b->refs = 0;
    f->cur = b;
    f->curFileSize = size;
    std::memcpy(f->curVersion, version, kVersionBytes);
    g_blockReads.fetch_add(1, std::memory_order_relaxed);
    return true;
}

int raClose(sqlite3_file* file)
{
    RaFile* f = ra(file);
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    // SQLite returns every page before it closes a file.
    freeBlock(f->cur);
    f->cur = nullptr;
    if (f->retired)
        for (Block* b : *f->retired)
            freeBlock(b);
    if (f->spare)
        for (Block* b : *f->spare)
            freeBlock(b);
    delete f->retired;
    delete f->spare;
    f->retired = nullptr;
    f->spare = nullptr;
    return rc;
}

int raRead(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off)
{
    RaFile* f = ra(file);
    if (!f->mainDb || amt <= 0 || off < 0)
        return f->real->pMethods->xRead(f->real, buf, amt, off);
    // SQLite reads only under a lock; anything else is read as it is.
    if (f->lock == SQLITE_LOCK_NONE)
        return f->real->pMethods->xRead(f->real, buf, amt, off);
    if (f->verify)
        verifyBlock(f);
    if (blockCovers(f->cur, off, amt) || fillBlock(f, off, amt)) {
        std::memcpy(buf, f->cur->data + (off - f->cur->off), size_t(amt));
        f->lastEnd = off + amt;
        g_servedReads.fetch_add(1, std::memory_order_relaxed);
        return SQLITE_OK;
    }
    const int rc = f->real->pMethods->xRead(f->real, buf, amt, off);
    f->lastEnd = rc == SQLITE_OK ? off + amt : -1;
    return rc;
}

int raWrite(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off)
{
    dropBlock(ra(file));
    return real(file)->pMethods->xWrite(real(file), buf, amt, off);
}

int raTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    dropBlock(ra(file));
    return real(file)->pMethods->xTruncate(real(file), size);
}

int raSync(sqlite3_file* file, int flags) { return real(file)->pMethods->xSync(real(file), flags); }

int raFileSize(sqlite3_file* file, sqlite3_int64* size) { return real(file)->pMethods->xFileSize(real(file), size); }

int raLock(sqlite3_file* file, int level)
{
    RaFile* f = ra(file);
    const int rc = f->real->pMethods->xLock(f->real, level);
    if (rc == SQLITE_OK) {
        // A new transaction: another connection may have changed the file
        // since the block was read.
        if (f->lock == SQLITE_LOCK_NONE && level > SQLITE_LOCK_NONE)
            f->verify = true;
        f->lock = std::max(f->lock, level);
    }
    return rc;
}

int raUnlock(sqlite3_file* file, int level)
{
    RaFile* f = ra(file);
    const int rc = f->real->pMethods->xUnlock(f->real, level);
    if (rc == SQLITE_OK)
        f->lock = std::min(f->lock, level);
    else
        dropBlock(f);
    return rc;
}

int raCheckReservedLock(sqlite3_file* file, int* out)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}

int raFileControl(sqlite3_file* file, int op, void* arg)
{
    RaFile* f = ra(file);
    if (op == SQLITE_FCNTL_MMAP_SIZE) {
        // The file is never mapped (a mapped file that another program cuts
        // short kills the process); a positive size lets SQLite take pages
        // from the blocks instead (xFetch below).
        auto* limit = static_cast<sqlite3_int64*>(arg);
        if (*limit >= 0)
            f->fetchLimit = *limit;
        *limit = f->fetchLimit;
        return SQLITE_OK;
    }
    dropBlock(f);
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int raSectorSize(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }

int raDeviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int raShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    // WAL mode: other connections write pages while this one holds its lock.
    RaFile* f = ra(file);
    f->disabled = true;
    dropBlock(f);
    return f->real->pMethods->xShmMap(f->real, region, size, extend, out);
}

int raShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}

void raShmBarrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }

int raShmUnmap(sqlite3_file* file, int deleteFlag) { return real(file)->pMethods->xShmUnmap(real(file), deleteFlag); }

// Hands SQLite a page straight from the block, without copying it. Only
// while no write transaction holds the file (SQLite itself asks only then, or
// for pages it only reads): a page handed out is never written through.
int raFetch(sqlite3_file* file, sqlite3_int64 off, int amt, void** out)
{
    RaFile* f = ra(file);
    *out = nullptr;
    if (!f->mainDb || f->disabled || f->fetchLimit <= 0 || f->lock != SQLITE_LOCK_SHARED || amt <= 0 || off < 0)
        return SQLITE_OK;
    if (f->verify)
        verifyBlock(f);
    if (!blockCovers(f->cur, off, amt) && !fillBlock(f, off, amt))
        return SQLITE_OK;
    Block* b = f->cur;
    ++b->refs;
    *out = b->data + (off - b->off);
    f->lastEnd = off + amt;
    g_servedReads.fetch_add(1, std::memory_order_relaxed);
    return SQLITE_OK;
}

int raUnfetch(sqlite3_file* file, sqlite3_int64, void* p)
{
    RaFile* f = ra(file);
    if (!p) {
        // SQLite found the file changed (or recovers from an error): what
        // was read before must not serve again.
        dropBlock(f);
        return SQLITE_OK;
    }
    const char* c = static_cast<const char*>(p);
    auto holds = [c](const Block* b) { return b && c >= b->data && c < b->data + kBlockBytes; };
    if (holds(f->cur)) {
        if (f->cur->refs > 0)
            --f->cur->refs;
        return SQLITE_OK;
    }
    if (f->retired)
        for (size_t i = 0; i < f->retired->size(); ++i) {
            Block* b = (*f->retired)[i];
            if (!holds(b))
                continue;
            if (--b->refs <= 0) {
                f->retired->erase(f->retired->begin() + std::ptrdiff_t(i));
                giveBack(f, b);
            }
            break;
        }
    return SQLITE_OK;
}

// One table per version of the default layer's methods, so that SQLite sees
// exactly the abilities the default layer has.
constexpr sqlite3_io_methods makeMethods(int version)
{
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = raClose;
    m.xRead = raRead;
    m.xWrite = raWrite;
    m.xTruncate = raTruncate;
    m.xSync = raSync;
    m.xFileSize = raFileSize;
    m.xLock = raLock;
    m.xUnlock = raUnlock;
    m.xCheckReservedLock = raCheckReservedLock;
    m.xFileControl = raFileControl;
    m.xSectorSize = raSectorSize;
    m.xDeviceCharacteristics = raDeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = raShmMap;
        m.xShmLock = raShmLock;
        m.xShmBarrier = raShmBarrier;
        m.xShmUnmap = raShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = raFetch;
        m.xUnfetch = raUnfetch;
    }
    return m;
}

const sqlite3_io_methods kMethods1 = makeMethods(1);
const sqlite3_io_methods kMethods2 = makeMethods(2);
const sqlite3_io_methods kMethods3 = makeMethods(3);

int raOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    RaFile* f = ra(file);
    std::memset(static_cast<void*>(f), 0, sizeof(RaFile));
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    f->lastEnd = -1;
    f->lock = SQLITE_LOCK_NONE;
    f->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    if (f->mainDb) {
        f->retired = new (std::nothrow) std::vector<Block*>;
        f->spare = new (std::nothrow) std::vector<Block*>;
        // Without its lists the file is read as by the default layer.
        if (!f->retired || !f->spare)
            f->disabled = true;
    }
    const int rc = g_base->xOpen(g_base, name, f->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set, as the default layer
    // left it.
    const sqlite3_io_methods* m = f->real->pMethods;
    if (!m) {
        delete f->retired;
        delete f->spare;
        f->retired = nullptr;
        f->spare = nullptr;
        file->pMethods = nullptr;
        return rc;
    }
    file->pMethods = m->iVersion >= 3 ? &kMethods3 : m->iVersion == 2 ? &kMethods2 : &kMethods1;
    return rc;
}

int raDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_base->xDelete(g_base, name, syncDir); }

int raAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_base->xAccess(g_base, name, flags, out); }

int raFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return g_base->xFullPathname(g_base, name, n, out);
}

void* raDlOpen(sqlite3_vfs*, const char* name) { return g_base->xDlOpen(g_base, name); }
void raDlError(sqlite3_vfs*, int n, char* out) { g_base->xDlError(g_base, n, out); }
void (*raDlSym(sqlite3_vfs*, void* lib, const char* sym))(void) { return g_base->xDlSym(g_base, lib, sym); }
void raDlClose(sqlite3_vfs*, void* lib) { g_base->xDlClose(g_base, lib); }
int raRandomness(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int raSleep(sqlite3_vfs*, int us) { return g_base->xSleep(g_base, us); }
int raCurrentTime(sqlite3_vfs*, double* out) { return g_base->xCurrentTime(g_base, out); }
int raGetLastError(sqlite3_vfs*, int n, char* out)
{
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, n, out) : 0;
}
int raCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_base->xCurrentTimeInt64(g_base, out); }
int raSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr p)
{
    return g_base->xSetSystemCall(g_base, name, p);
}
sqlite3_syscall_ptr raGetSystemCall(sqlite3_vfs*, const char* name) { return g_base->xGetSystemCall(g_base, name); }
const char* raNextSystemCall(sqlite3_vfs*, const char* name) { return g_base->xNextSystemCall(g_base, name); }

sqlite3_vfs g_vfs{};

const char* registerVfs()
{
    if (sqlite3_initialize() != SQLITE_OK)
        return nullptr;
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base || base->szOsFile < 0)
        return nullptr;
    g_base = base;
    g_vfs.iVersion = std::min(base->iVersion, 3);
    g_vfs.szOsFile = int(kRealOffset) + base->szOsFile;
    g_vfs.mxPathname = base->mxPathname;
    g_vfs.zName = "zr-readahead";
    g_vfs.xOpen = raOpen;
    g_vfs.xDelete = raDelete;
    g_vfs.xAccess = raAccess;
    g_vfs.xFullPathname = raFullPathname;
    g_vfs.xDlOpen = base->xDlOpen ? raDlOpen : nullptr;
    g_vfs.xDlError = base->xDlError ? raDlError : nullptr;
    g_vfs.xDlSym = base->xDlSym ? raDlSym : nullptr;
    g_vfs.xDlClose = base->xDlClose ? raDlClose : nullptr;
    g_vfs.xRandomness = raRandomness;
    g_vfs.xSleep = raSleep;
    g_vfs.xCurrentTime = raCurrentTime;
    g_vfs.xGetLastError = raGetLastError;
    if (g_vfs.iVersion >= 2)
        g_vfs.xCurrentTimeInt64 = base->xCurrentTimeInt64 ? raCurrentTimeInt64 : nullptr;
    if (g_vfs.iVersion >= 3) {
        g_vfs.xSetSystemCall = base->xSetSystemCall ? raSetSystemCall : nullptr;
        g_vfs.xGetSystemCall = base->xGetSystemCall ? raGetSystemCall : nullptr;
        g_vfs.xNextSystemCall = base->xNextSystemCall ? raNextSystemCall : nullptr;
    }
    if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK)
        return nullptr;
    return g_vfs.zName;
}

} // namespace

const char* ReadAheadVfsName()
{
    static const char* const name = registerVfs();
    return name;
}

bool EnablePageHandouts(sqlite3* db)
{
    // SQLite takes pages without a copy only when its mmap size is positive;
    // this layer keeps the value to itself and never maps the file.
    if (!db || !ReadAheadVfsName())
        return false;
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || vfs != &g_vfs)
        return false;
    return sqlite3_exec(db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr) == SQLITE_OK;
}

ReadAheadStats GetReadAheadStats()
{
    ReadAheadStats s;
    s.blockReads = g_blockReads.load(std::memory_order_relaxed);
    s.servedReads = g_servedReads.load(std::memory_order_relaxed);
    s.drops = g_drops.load(std::memory_order_relaxed);
    return s;
}

} // namespace zrdb
