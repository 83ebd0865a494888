/*
 * Turns scalars, strings and raw blocks into little-endian bytes and back, over a device the
 * archive does not own. The stream operators end in Write when storing and in Read when loading,
 * and both throw if the archive was opened the other way. One optional block serves either
 * direction: it gathers bytes until Flush, or holds bytes read ahead between m_readAt and
 * m_readEnd. BytesLeft corrects the device position by that unread part, and the string and count
 * readers use it to refuse impossible sizes early.
 */
#include "platform/archive/CArchive.h"

#include "platform/archive/VersionTag.h"
#include "platform/text/ZrText.h"

#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

QString ArchiveCauseText(CArchiveException::Cause cause)
{
    switch (cause) {
    case CArchiveException::none: return QStringLiteral("no error");
    case CArchiveException::genericException: return QStringLiteral("the archive could not be read or written");
    case CArchiveException::readOnly: return QStringLiteral("writing to an archive opened for reading");
    case CArchiveException::endOfFile: return QStringLiteral("unexpected end of file");
    case CArchiveException::writeOnly: return QStringLiteral("reading from an archive opened for writing");
    case CArchiveException::badIndex: return QStringLiteral("invalid file position");
    case CArchiveException::badClass: return QStringLiteral("unexpected object class");
    case CArchiveException::badSchema: return QStringLiteral("unsupported or damaged file content");
    }
    // Reached only by a value outside the enumeration, since each named cause returns above.
    return QStringLiteral("archive error");
}

// Builds the whole text before the exception's base class is constructed, for example "unexpected
// end of file: a text of 300 bytes with 12 bytes left".
std::string ArchiveMessage(CArchiveException::Cause cause, const QString& detail)
{
    QString text = ArchiveCauseText(cause);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text.toStdString();
}

// The type T alone decides how many bytes land in the file, so callers name it where the argument
// could have another width. The 16-bit value 0x0102 is stored as 02 01.
template <typename T>
void StoreLittleEndian(CArchive& ar, T value)
{
    const T le = qToLittleEndian(value);
    ar.Write(&le, sizeof le);
}

template <typename T>
T LoadLittleEndian(CArchive& ar)
{
    T le;
    // Read either fills the whole value or throws, so the uninitialized variable is never used.
    ar.Read(&le, sizeof le);
    return qFromLittleEndian(le);
}

// Bytes of a string body. With a known size the claim is checked before
// anything is allocated; on a stream it is read in pieces, so a false claim
// fails at the real end of the data after allocating no more than is there.
QByteArray ReadArchiveBlock(CArchive& ar, quint64 count)
{
    const qint64 left = ar.BytesLeft();
    if (left >= 0) {
        // Compared as unsigned, so a huge 64-bit claim cannot turn negative and slip past the
        // check.
        if (count > static_cast<quint64>(left))
            throw CArchiveException(CArchiveException::endOfFile,
                                    QStringLiteral("a text of %1 bytes with %2 bytes left").arg(count).arg(left));
        QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
        ar.Read(bytes.data(), static_cast<qint64>(count));
        return bytes;
    }
    constexpr quint64 kPiece = 1u << 20;
    QByteArray bytes;
    while (static_cast<quint64>(bytes.size()) < count) {
        const qsizetype have = bytes.size();
        // A claim of 3,000,000 bytes is read as 1,048,576, 1,048,576 and 902,848. The buffer grows
        // by one piece at a time, and Read throws as soon as the stream ends.
        const qsizetype piece = static_cast<qsizetype>(std::min<quint64>(kPiece, count - static_cast<quint64>(have)));
        bytes.resize(have + piece);
        ar.Read(bytes.data() + have, piece);
    }
    return bytes;
}

// The length prefix of a string; `unicode` set when the UTF-16 marker came first.
quint64 ReadArchiveStringLength(CArchive& ar, bool& unicode)
{
    // Each width's largest value means that a wider one follows. The bytes FF 2C 01 give 300; FF
    // FE FF 05 give the UTF-16 marker and then 5 units, which are 10 bytes of text.
    unicode = false;
    std::uint8_t b = LoadLittleEndian<std::uint8_t>(ar);
    if (b < 0xFF)
        return b;
    std::uint16_t w = LoadLittleEndian<std::uint16_t>(ar);
    if (w == 0xFFFE) {
        unicode = true;
        b = LoadLittleEndian<std::uint8_t>(ar);
        if (b < 0xFF)
            return b;
        w = LoadLittleEndian<std::uint16_t>(ar);
        // After the marker, 0xFFFE is an ordinary length.
    }
    if (w < 0xFFFF)
        return w;
    const std::uint32_t d = LoadLittleEndian<std::uint32_t>(ar);
    if (d < 0xFFFFFFFFu)
        return d;
    return LoadLittleEndian<std::uint64_t>(ar);
}

// 0xFFFE as a two-byte length would read as the UTF-16 marker, so lengths
// from 0xFFFE on take the four-byte form.
void WriteArchiveStringLength(CArchive& ar, quint64 length)
{
    // Must mirror the reader's limits exactly. 254 is written as FE, 255 as FF FF 00, and 65,534
    // as FF FF FF FE FF 00 00.
    if (length < 0xFF) {
        StoreLittleEndian<std::uint8_t>(ar, static_cast<std::uint8_t>(length));
        return;
    }
    StoreLittleEndian<std::uint8_t>(ar, 0xFF);
    if (length < 0xFFFE) {
        StoreLittleEndian<std::uint16_t>(ar, static_cast<std::uint16_t>(length));
        return;
    }
    StoreLittleEndian<std::uint16_t>(ar, 0xFFFF);
    if (length < 0xFFFFFFFFu) {
        StoreLittleEndian<std::uint32_t>(ar, static_cast<std::uint32_t>(length));
        return;
    }
    StoreLittleEndian<std::uint32_t>(ar, 0xFFFFFFFFu);
    StoreLittleEndian<std::uint64_t>(ar, length);
}

} // namespace

// ================================================================ exception

CArchiveException::CArchiveException(Cause cause, const QString& detail)
    : std::runtime_error(ArchiveMessage(cause, detail)), m_cause(cause), m_detail(detail)
{
}

// ================================================================ archive

CArchive::CArchive(QIODevice* device, Mode mode) : m_device(device), m_mode(mode) {}

CArchive::CArchive(QIODevice* device, Mode mode, qint64 bufferBytes) : m_device(device), m_mode(mode)
{
    // A size of zero or less leaves m_buffer null, which Write and Read take as unbuffered.
    if (bufferBytes > 0) {
        m_bufferSize = bufferBytes;
        m_buffer = std::make_unique<char[]>(size_t(bufferBytes));
    }
}

CArchive::~CArchive()
{
    if (m_mode == load) {
        // What was read ahead goes back, so the device stands where the
        // archive stopped (a stream cannot take it back).
        const qint64 unread = m_readEnd - m_readAt;
        // With 4,096 bytes read ahead from the start of a file and 100 of them used, 3,996 are
        // unread and the device goes back to position 100.
        if (unread > 0 && m_device && !m_device->isSequential())
            m_device->seek(m_device->pos() - unread);
        return;
    }
    if (m_buffered <= 0 || !m_device)
        return;
    // An exception leaving a destructor would end the program, so the failure is passed on through
    // the closed device.
    try {
        Flush();
    } catch (const CArchiveException&) {
        m_device->close();
    }
}

void CArchive::WriteToDevice(const char* data, qint64 n)
{
    if (!m_device)
        throw CArchiveException(CArchiveException::genericException, QStringLiteral("no file"));
    const qint64 written = m_device->write(data, n);
    // A short write counts as a failure just like -1; the rest is not retried.
    if (written != n)
        throw CArchiveException(CArchiveException::genericException, m_device->errorString());
}

void CArchive::Write(const void* data, qint64 n)
{
    if (m_mode == load)
        throw CArchiveException(CArchiveException::readOnly);
    // An empty string arrives here with length 0, after its prefix has been written.
    if (n <= 0)
        return;
    if (!m_buffer) {
        WriteToDevice(static_cast<const char*>(data), n);
        return;
    }
    // Held bytes go out before the new ones, which keeps the file in order. With 1,048,570 bytes
    // in a block of 1,048,576, an 8-byte value does not fit the 6 left: the block is flushed and
    // the value starts the next one.
    if (n > m_bufferSize - m_buffered) {
        Flush();
        // A block at least as large as the buffer goes straight through.
        if (n >= m_bufferSize) {
            WriteToDevice(static_cast<const char*>(data), n);
            return;
        }
    }
    std::memcpy(m_buffer.get() + m_buffered, data, size_t(n));
    m_buffered += n;
}

void CArchive::Flush()
{
    // This also makes Flush harmless on a loading archive, where nothing is ever gathered.
    if (m_buffered <= 0)
        return;
    // Emptied first: a failed write is not tried again by the destructor.
    const qint64 n = m_buffered;
    m_buffered = 0;
    WriteToDevice(m_buffer.get(), n);
}

void CArchive::Read(void* data, qint64 n)
{
    if (m_mode == store)
        throw CArchiveException(CArchiveException::writeOnly);
    if (n <= 0)
        return;
    if (!m_device)
        throw CArchiveException(CArchiveException::genericException, QStringLiteral("no file"));
    char* dst = static_cast<char*>(data);
    qint64 done = 0;
    // Each pass copies from the block, refills it or reads directly, until n bytes are there. When
    // it throws, part of the destination may already be overwritten.
    while (done < n) {
        if (m_readAt < m_readEnd) {
            const qint64 take = std::min(n - done, m_readEnd - m_readAt);
            std::memcpy(dst + done, m_buffer.get() + m_readAt, size_t(take));
            m_readAt += take;
            done += take;
            continue;
        }
        // Small reads are served from a block read ahead; large ones, and
        // every read of an archive without a block, go to the device.
        const bool ahead = m_buffer && n - done < m_bufferSize;
        // Reached only when the block is used up, so a direct read cannot skip bytes read ahead.
        // With a block of 4,096 holding 96 unread bytes, a read of 10,000 copies those 96 and
        // takes the other 9,904 straight from the device.
        const qint64 got = ahead ? m_device->read(m_buffer.get(), m_bufferSize) : m_device->read(dst + done, n - done);
        if (got > 0) {
            if (ahead) {
                // Only the window is set here; the next pass does the copying.
                m_readAt = 0;
                m_readEnd = got;
            } else {
                done += got;
            }
            continue;
        }
        // On a stream, 0 bytes may only mean that none have arrived yet, so it waits up to 30
        // seconds for more. A read error, a timeout and a real end all come out as endOfFile.
        if (got == 0 && m_device->isSequential() && m_device->waitForReadyRead(30000))
            continue;
        throw CArchiveException(CArchiveException::endOfFile);
    }
}

qint64 CArchive::BytesLeft() const
{
    if (!m_device || m_device->isSequential())
        return -1;
    // Asking a file for its size is a system call, and the readers ask
    // before every counted record: a loading archive takes the size once.
    // A file that shrinks underneath still fails at Read; one that grows
    // is read as it stood when the reading began.
    if (m_mode == load) {
        if (m_loadSize < 0)
            m_loadSize = m_device->size();
        // Unread bytes of the block still count as left. With a size of 10,000, the device at
        // 4,096 and 3,996 bytes unread, the archive stands at 100 and 9,900 are left.
        return std::max<qint64>(0, m_loadSize - (m_device->pos() - (m_readEnd - m_readAt)));
    }
    return std::max<qint64>(0, m_device->size() - m_device->pos());
}

// Stored as exactly 0 or 1 in one byte; when loading, any nonzero byte counts as true.
CArchive& CArchive::operator<<(bool v) { StoreLittleEndian<std::uint8_t>(*this, v ? 1 : 0); return *this; }
CArchive& CArchive::operator<<(std::int8_t v) { StoreLittleEndian(*this, v); return *this; }
CArchive& CArchive::operator<<(std::uint8_t v) { StoreLittleEndian(*this, v); return *this; }
CArchive& CArchive::operator<<(std::int16_t v) { StoreLittleEndian(*this, v); return *this; }
CArchive& CArchive::operator<<(std::uint16_t v) { StoreLittleEndian(*this, v); return *this; }
CArchive& CArchive::operator<<(std::int32_t v) { StoreLittleEndian(*this, v); return *this; }
CArchive& CArchive::operator<<(std::uint32_t v) { StoreLittleEndian(*this, v); return *this; }
CArchive& CArchive::operator<<(std::int64_t v) { StoreLittleEndian(*this, v); return *this; }
CArchive& CArchive::operator<<(std::uint64_t v) { StoreLittleEndian(*this, v); return *this; }

// The bit pattern is copied into an integer so that byte order is handled as for integers and the
// value is not converted: 1.0f is stored as 00 00 80 3F.
CArchive& CArchive::operator<<(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    StoreLittleEndian(*this, bits);
    return *this;
}

CArchive& CArchive::operator<<(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    StoreLittleEndian(*this, bits);
    return *this;
}

CArchive& CArchive::operator<<(const QString& v)
{
    const QByteArray bytes = v.toUtf8();
    // The prefix counts UTF-8 bytes, not characters: "é" is stored as 02 C3 A9. Null and empty
    // strings both become a single 0 byte, so the difference is lost.
    WriteArchiveStringLength(*this, static_cast<quint64>(bytes.size()));
    Write(bytes.constData(), bytes.size());
    return *this;
}

CArchive& CArchive::operator>>(bool& v) { v = LoadLittleEndian<std::uint8_t>(*this) != 0; return *this; }
CArchive& CArchive::operator>>(std::int8_t& v) { v = LoadLittleEndian<std::int8_t>(*this); return *this; }
CArchive& CArchive::operator>>(std::uint8_t& v) { v = LoadLittleEndian<std::uint8_t>(*this); return *this; }
CArchive& CArchive::operator>>(std::int16_t& v) { v = LoadLittleEndian<std::int16_t>(*this); return *this; }
CArchive& CArchive::operator>>(std::uint16_t& v) { v = LoadLittleEndian<std::uint16_t>(*this); return *this; }
CArchive& CArchive::operator>>(std::int32_t& v) { v = LoadLittleEndian<std::int32_t>(*this); return *this; }
CArchive& CArchive::operator>>(std::uint32_t& v) { v = LoadLittleEndian<std::uint32_t>(*this); return *this; }
CArchive& CArchive::operator>>(std::int64_t& v) { v = LoadLittleEndian<std::int64_t>(*this); return *this; }
CArchive& CArchive::operator>>(std::uint64_t& v) { v = LoadLittleEndian<std::uint64_t>(*this); return *this; }

CArchive& CArchive::operator>>(float& v)
{
    const std::uint32_t bits = LoadLittleEndian<std::uint32_t>(*this);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    const std::uint64_t bits = LoadLittleEndian<std::uint64_t>(*this);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(QString& v)
{
    bool unicode = false;
    const quint64 length = ReadArchiveStringLength(*this, unicode);
    if (!unicode) {
        // The target is assigned only after the block was read, so a failed read leaves the
        // caller's string as it was.
        v = zr::DecodeLocalText(ReadArchiveBlock(*this, length));
        return *this;
    }
    // The length counts two-byte units; this limit keeps the doubling below within a signed 64-bit
    // size.
    if (length > static_cast<quint64>(std::numeric_limits<qint64>::max() / 2))
        throw CArchiveException(CArchiveException::endOfFile);
    QByteArray bytes = ReadArchiveBlock(*this, length * 2);
    auto* units = reinterpret_cast<char16_t*>(bytes.data());
    // The units are swapped in place, and only on a big-endian machine; elsewhere the bytes
    // already have the right order.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        qFromLittleEndian<char16_t>(units, static_cast<qsizetype>(length), units);
    v = QString(reinterpret_cast<const QChar*>(units), static_cast<qsizetype>(length));
    return *this;
}

std::int32_t CArchive::ReadCount(std::int32_t maxCount, qint64 minBytesEach)
{
    std::int32_t count = 0;
    *this >> count;
    // A negative count is refused here, before a caller could turn it into a huge unsigned size.
    if (count < 0 || count > maxCount)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("a count of %1 where at most %2 is allowed").arg(count).arg(maxCount));
    if (minBytesEach > 0) {
        const qint64 left = BytesLeft();
        // Dividing avoids the overflow that count times size could cause. With 100 bytes left and
        // 12 per element, 100 / 12 is 8, so a count of 9 is refused. An unknown size of -1 skips
        // the check.
        if (left >= 0 && count > left / minBytesEach)
            throw CArchiveException(CArchiveException::badSchema,
                                    QStringLiteral("a count of %1 with only %2 bytes left").arg(count).arg(left));
    }
    return count;
}

// Consumes the tag even when it then throws.
int CArchive::ReadVersionTag(const QString& expectedName, int newestVersion, Qt::CaseSensitivity nameCase)
{
    QString tag;
    *this >> tag;
    QString name;
    int version = 0;
    ParseVersionTag(tag, name, version);
    // The name is checked first, so a foreign tag is reported as a mismatch and not as a newer
    // version.
    if (name.compare(expectedName, nameCase) != 0)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("found \"%1\" where \"%2\" was expected").arg(tag, expectedName));
    if (version > newestVersion)
        throw CArchiveException(CArchiveException::badSchema,
                                QStringLiteral("\"%1\" was written by a newer version").arg(tag));
    // Versions up to and including newestVersion pass, so the caller must handle the older layouts
    // it accepts.
    return version;
}
