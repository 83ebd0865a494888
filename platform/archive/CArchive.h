#pragma once
// Binary archives in the byte layout of the document files written by the
// Windows program: little-endian scalars (bool and BYTE 1 byte, WORD and short
// 2, int/long/DWORD/COLORREF/float 4, double and 64-bit integers 8) and strings
// in the single-byte form: a length prefix of 1 byte (< 0xFF), 0xFF + 2 bytes
// (< 0xFFFE: 0xFFFE there is the Unicode marker), 0xFF 0xFFFF + 4 bytes
// (< 0xFFFFFFFF) or 0xFF 0xFFFF 0xFFFFFFFF + 8 bytes, then the bytes. Text is written as UTF-8;
// reading also accepts the Unicode form (0xFF 0xFFFE marker, then a prefix
// counting UTF-16LE units) and decodes single-byte text that is not valid UTF-8
// as GBK. Readers throw CArchiveException; nothing is allocated before the bytes
// it needs are known to be there.
#include <QString>
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <stdexcept>

class QIODevice;

class CArchiveException : public std::runtime_error {
public:
    enum Cause { none = 0, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(Cause cause, const QString& detail = QString());
    Cause m_cause;
    QString m_detail;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Borrows an open device (a QFile, a QBuffer); the device must outlive the archive.
    CArchive(QIODevice* device, Mode mode);
    // A storing archive that gathers writes in a block of `bufferBytes` and
    // hands the device whole blocks: large files of many small records are
    // written at the speed of the disk rather than of one device call per
    // field. The device sees the bytes only at Flush (or when a block is
    // full), so its position and contents lag behind until then. A loading
    // archive reads blocks of `bufferBytes` ahead and serves small reads
    // from them, so the device's position runs ahead of the archive's until
    // the archive ends (BytesLeft counts from the archive's position).
    CArchive(QIODevice* device, Mode mode, qint64 bufferBytes);
    // A buffered archive flushes what it still holds; when that fails it
    // closes the device, so that the owner's own flush or close reports the
    // failure instead of a short file passing as written. Call Flush first
    // to get the failure as an exception. A loading archive that read ahead
    // moves a file back to where its reading stopped.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    QIODevice* GetFile() const { return m_device; }

    // Raw bytes. Read throws endOfFile when fewer than n bytes remain.
    void Write(const void* data, qint64 n);
    // Hands the bytes a buffered archive holds to the device; throws as
    // Write does. Nothing to do for an unbuffered archive.
    void Flush();
    void Read(void* data, qint64 n);
    // Bytes left to read (for size checks before allocating); -1 when unknown.
    // A loading archive measures its device once, at the first call.
    qint64 BytesLeft() const;

    CArchive& operator<<(bool v);
    CArchive& operator<<(std::int8_t v);
    CArchive& operator<<(std::uint8_t v);
    CArchive& operator<<(std::int16_t v);
    CArchive& operator<<(std::uint16_t v);
    CArchive& operator<<(std::int32_t v);
    CArchive& operator<<(std::uint32_t v);
    CArchive& operator<<(std::int64_t v);
    CArchive& operator<<(std::uint64_t v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const QString& v);

    CArchive& operator>>(bool& v);
    CArchive& operator>>(std::int8_t& v);
    CArchive& operator>>(std::uint8_t& v);
    CArchive& operator>>(std::int16_t& v);
    CArchive& operator>>(std::uint16_t& v);
    CArchive& operator>>(std::int32_t& v);
    CArchive& operator>>(std::uint32_t& v);
    CArchive& operator>>(std::int64_t& v);
    CArchive& operator>>(std::uint64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(QString& v);

    // Reads a count stored as int32 and checks it against [0, maxCount] and,
    // when each element needs at least minBytesEach bytes, against the bytes
    // left; throws badSchema otherwise. Use before allocating an array.
    std::int32_t ReadCount(std::int32_t maxCount, qint64 minBytesEach = 1);

    // Reads a versioned tag ("Name_1.2.0"), checks the name and that the version
    // is not newer than newestVersion, and returns the version; throws badSchema.
    // Map items compare their names ignoring case.
    int ReadVersionTag(const QString& expectedName, int newestVersion,
                       Qt::CaseSensitivity nameCase = Qt::CaseSensitive);

private:
    void WriteToDevice(const char* data, qint64 n);

    QIODevice* m_device;
    Mode m_mode;
    std::unique_ptr<char[]> m_buffer;
    qint64 m_bufferSize = 0;
    qint64 m_buffered = 0;
    qint64 m_readAt = 0;  // loading: the next unread byte of m_buffer
    qint64 m_readEnd = 0; // loading: the end of what m_buffer holds
    mutable qint64 m_loadSize = -1; // the device's size, once a loading archive asked
};
