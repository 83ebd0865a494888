/*
 * Checks the bytes of a binary workbook by comparing the sizes and counts it claims with what the
 * file can hold. CheckBinaryWorkbook loads the compound file's allocation table, pulls out the
 * stream named "Workbook" or "Book" and walks its records. Load must succeed before ReadStream,
 * because it sets the sector size, the sector count and the table that the chain walks follow.
 * Refusals return false with a reason in `why` when it is given. A record that runs past the
 * stream's end only stops the walk, and the check then passes.
 */
#include "import/convert/ZrBinaryWorkbookCheck.h"

#include <vector>

namespace zr::convert {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
constexpr quint32 kLastRegular = 0xFFFFFFFAu;

// Little-endian, with no bounds test: the caller makes sure that four bytes exist at `at`. The
// uchar cast matters, since a signed char of 0xFF would widen to -1 and overwrite the higher
// bytes.
quint32 U32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 U16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& file) : m_file(file) {}

    bool Load(QString* why)
    {
        // 512 bytes cover every header field read below: the list of 109 entries at 0x4C ends at
        // 76 + 436 = 512.
        if (m_file.size() < 512 || m_file.left(8) != QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            return Fail(why, QStringLiteral("It is not a compound file."));
        const quint16 shift = U16(m_file, 0x1E);
        // Shift 9 gives sectors of 512 bytes, 12 gives 4096. The 6 stands for short pieces of 64
        // bytes, the size ReadStream relies on.
        if ((shift != 9 && shift != 12) || U16(m_file, 0x20) != 6)
            return Fail(why, QStringLiteral("Its sector sizes are damaged."));
        m_sector = qsizetype(1) << shift;
        m_major = U16(m_file, 0x1A);
        if (m_file.size() <= m_sector)
            return Fail(why, QStringLiteral("It is cut short."));
        // The header fills the first sector's room; the rest is rounded up. With 512-byte sectors
        // a file of 1300 bytes has 2 sectors, the last holding only 276 bytes.
        const qsizetype sectors = (m_file.size() - m_sector + m_sector - 1) / m_sector;
        if (sectors > qsizetype(kLastRegular))
            return Fail(why, QStringLiteral("It is too large."));
        m_sectors = quint32(sectors);

        // The allocation table's own sectors: up to 109 in the header, the
        // rest in a chain of list sectors.
        const quint32 fatCount = U32(m_file, 0x2C);
        // This bound also keeps the reservations below in proportion to the file's real size.
        if (fatCount == 0 || fatCount > m_sectors)
            return Fail(why, QStringLiteral("Its allocation table is damaged."));
        std::vector<quint32> fatSectors;
        fatSectors.reserve(fatCount);
        for (quint32 i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(U32(m_file, 0x4C + qsizetype(i) * 4));
        quint32 list = U32(m_file, 0x44);
        // The last slot of a list sector holds the number of the next one: 512 bytes give 127
        // entries and the link at byte 508.
        const qsizetype perList = m_sector / 4 - 1;
        quint32 lists = 0;
        while (fatSectors.size() < fatCount) {
            // An end mark is refused here too, as entries are still missing when the loop runs.
            if (list > kLastRegular || !Inside(list) || ++lists > m_sectors)
                return Fail(why, QStringLiteral("Its allocation table is damaged."));
            const QByteArray sector = Sector(list);
            for (qsizetype i = 0; i < perList && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(U32(sector, i * 4));
            list = U32(sector, perList * 4);
        }
        // The sectors are joined in listed order, so that m_fat[id] is the sector that follows
        // `id`.
        m_fat.reserve(size_t(fatCount) * size_t(m_sector / 4));
        for (quint32 s : fatSectors) {
            if (s > kLastRegular || !Inside(s))
                return Fail(why, QStringLiteral("Its allocation table is damaged."));
            const QByteArray sector = Sector(s);
            for (qsizetype i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(U32(sector, i * 4));
        }
        return true;
    }

    // The bytes of the stream named `a` or `b`; false when there is none or
    // its chain is damaged.
    bool ReadStream(const char16_t* a, const char16_t* b, QByteArray& out, QString* why)
    {
        QByteArray dir;
        // The directory's length is not known beforehand, so the limit is all sectors and the
        // chain's own end stops the read.
        if (!Chain(m_fat, U32(m_file, 0x30), m_sector, qsizetype(m_sectors) * m_sector, dir,
                   [this](quint32 id, qsizetype) { return Sector(id); }))
            return Fail(why, QStringLiteral("Its directory is damaged."));
        const qsizetype entries = dir.size() / 128;
        if (entries < 1)
            return Fail(why, QStringLiteral("Its directory is damaged."));
        const QByteArray root = dir.left(128);
        for (qsizetype e = 1; e < entries; ++e) {
            const QByteArray entry = dir.mid(e * 128, 128);
            const quint16 nameBytes = U16(entry, 0x40);
            // Only streams (type 2) count. The name's length is in bytes and includes the closing
            // zero: "Workbook" has 18, and 18 / 2 - 1 gives 8 characters.
            if (entry.at(0x42) != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(entry.constData()), nameBytes / 2 - 1);
            // Entries are tried in stored order, so the first match wins if both names are
            // present.
            if (name != QStringView(a) && name != QStringView(b))
                continue;
            // Version 3 files may leave junk in the upper half of the size, so only the lower half
            // is used.
            const quint64 size = m_major == 3 ? U32(entry, 0x78) : (quint64(U32(entry, 0x7C)) << 32 | U32(entry, 0x78));
            if (size > quint64(m_file.size()))
                return Fail(why, QStringLiteral("Its workbook stream is longer than the file."));
            const quint32 start = U32(entry, 0x74);
            bool ok = false;
            // Streams below the header's cutoff live in the root's store. With a cutoff of 4096, a
            // stream of 4096 bytes still uses whole sectors.
            if (size >= U32(m_file, 0x38)) {
                ok = Chain(m_fat, start, m_sector, qsizetype(size), out, [this](quint32 id, qsizetype) { return Sector(id); });
            } else {
                // A short stream: 64-byte pieces of the root's store.
                QByteArray store;
                QByteArray miniFatBytes;
                ok = Chain(m_fat, U32(root, 0x74), m_sector, qsizetype(m_sectors) * m_sector, store,
                           [this](quint32 id, qsizetype) { return Sector(id); }) &&
                     Chain(m_fat, U32(m_file, 0x3C), m_sector, qsizetype(m_sectors) * m_sector, miniFatBytes,
                           [this](quint32 id, qsizetype) { return Sector(id); });
                std::vector<quint32> miniFat;
                for (qsizetype i = 0; ok && i + 4 <= miniFatBytes.size(); i += 4)
                    miniFat.push_back(U32(miniFatBytes, i));
                // Ids count 64-byte pieces here: id 3 is bytes 192 to 255 of the store. A piece
                // beyond the store comes back empty, which Chain refuses.
                ok = ok && Chain(miniFat, start, 64, qsizetype(size), out, [&store](quint32 id, qsizetype) {
                         const qsizetype at = qsizetype(id) * 64;
                         return at + 64 <= store.size() ? store.mid(at, 64) : QByteArray();
                     });
            }
            // Chain also succeeds when the chain ends early, so the length needs its own test.
            if (!ok || out.size() < qsizetype(size))
                return Fail(why, QStringLiteral("Its workbook stream is damaged."));
            // Whole pieces were appended: 5000 bytes in 512-byte sectors arrive as 5120.
            out.truncate(qsizetype(size));
            return true;
        }
        return Fail(why, QStringLiteral("It holds no workbook stream."));
    }

private:
    static bool Fail(QString* why, const QString& text)
    {
        if (why)
            *why = text;
        return false;
    }
    bool Inside(quint32 id) const { return id < m_sectors; }
    // Sector `id`; a last sector that the file cuts short is read as if
    // padded with zeros, as writers may leave it.
    QByteArray Sector(quint32 id) const
    {
        if (!Inside(id))
            return {};
        QByteArray b = m_file.mid(Offset(id), m_sector);
        if (b.size() < m_sector)
            b.append(QByteArray(m_sector - b.size(), '\0'));
        return b;
    }
    // The added one skips the header, so sector 0 starts at m_sector.
    qsizetype Offset(quint32 id) const { return (qsizetype(id) + 1) * m_sector; }

    // Follows a chain of `table` from `start`, appending each piece until
    // `wanted` bytes are there or the chain ends; false on a piece outside
    // the file or a chain that runs in a circle.
    template <typename Piece>
    static bool Chain(const std::vector<quint32>& table, quint32 start, qsizetype pieceSize, qsizetype wanted,
                      QByteArray& out, Piece piece)
    {
        out.clear();
        quint32 id = start;
        std::vector<bool> seen(table.size(), false);
        while (id != kEndOfChain && out.size() < wanted) {
            // The index test must come first, as it guards seen[id] and table[id].
            if (id >= table.size() || seen[id])
                return false;
            seen[id] = true;
            const QByteArray p = piece(id, pieceSize);
            if (p.size() != pieceSize)
                return false;
            out += p;
            id = table[id];
        }
        return true;
    }

    // A reference, not a copy: the bytes must outlive this object.
    const QByteArray& m_file;
    qsizetype m_sector = 512;
    quint16 m_major = 3;
    quint32 m_sectors = 0;
    std::vector<quint32> m_fat;
};

} // namespace

// `cellLimit` applies to each size record by itself, not to the sum over the sheets. `activeSheet`
// may be null; otherwise it is 0 until a window record in the workbook's own part sets it.
bool CheckBinaryWorkbook(const QByteArray& file, quint64 cellLimit, QString* why, int* activeSheet)
{
    if (activeSheet)
        *activeSheet = 0;
    CompoundFile cf(file);
    if (!cf.Load(why))
        return false;
    QByteArray s;
    if (!cf.ReadStream(u"Workbook", u"Book", s, why))
        return false;
    // Every record: type, length, body. The workbook's own part ends at its
    // first end-of-file record; the sheets follow.
    bool inGlobals = true;
    bool windowSeen = false;
    for (qsizetype at = 0; at + 4 <= s.size();) {
        const quint16 type = U16(s, at);
        const qsizetype length = U16(s, at + 2);
        const qsizetype body = at + 4;
        if (body + length > s.size())
            break;  // cut short: the reader itself refuses it
        quint64 places = 0;
        // The longer form has a 32-bit row end, the shorter a 16-bit one. Ends of 1000 rows and 20
        // columns give 20000 places; the product is taken in 64 bits so it cannot overflow.
        if (type == 0x0200 && length >= 14)
            places = quint64(U32(s, body + 4)) * U16(s, body + 10);
        else if (type == 0x0200 && length >= 10)
            places = quint64(U16(s, body + 2)) * U16(s, body + 6);
        if (places > cellLimit) {
            if (why)
                *why = QStringLiteral("A sheet claims %1 places, far more than the file holds.").arg(places);
            return false;
        }
        // Each shared string takes at least three bytes of the stream.
        if (type == 0x00FC && length >= 8 &&
            (quint64(U32(s, body)) > quint64(s.size()) || quint64(U32(s, body + 4)) > quint64(s.size()) / 3)) {
            // For a stream of 3000 bytes, more than 3000 strings in total or more than 1000
            // distinct ones are refused.
            if (why)
                *why = QStringLiteral("Its string table claims more strings than the file holds.");
            return false;
        }
        if (inGlobals && type == 0x003D && length >= 12 && !windowSeen) {
            windowSeen = true;
            if (activeSheet)
                *activeSheet = U16(s, body + 10);
        }
        if (type == 0x000A)
            inGlobals = false;
        // The length leaves out the four header bytes, so even an empty record moves the walk
        // forward.
        at = body + length;
    }
    return true;
}

} // namespace zr::convert
