#include "import/ZrImportTextReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#include "platform/text/ZrText.h"

namespace {

// Reads of this size keep system calls rare without holding much memory.
constexpr qsizetype kReadBlock = 4 << 20;
// The text test looks at this much of the start of the file.
constexpr qsizetype kProbeBytes = 1 << 20;

// Bytes at the end of `p[0..n)` that begin a UTF-8 sequence the probe cut off.
qsizetype ImportIncompleteUtf8Tail(const char* p, qsizetype n)
{
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(p[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;  // continuation byte: look further back
        if (c < 0x80)
            return 0;
        const int need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return need > back ? back : 0;
    }
    return 0;
}

} // namespace

struct ZrImportTextReader::Impl {
    QFile file;
    QString path;
    QByteArray buf;         // bytes read and not yet returned: [begin, end)
    qsizetype begin = 0;
    qsizetype end = 0;
    bool atEof = false;
    bool skipLf = false;    // the last line ended with CR: a LF right after belongs to it
    bool utf8 = true;
    qint64 size = 0;
    qint64 consumed = 0;
    qint64 lines = 0;
    qsizetype blockLimit = kReadBlock;
    QString error;
    QStringDecoder utf8Decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};

    // Reads more of the file behind what is kept; grows the buffer when a
    // line fills all of it. False at the end of the file or on an error.
    bool fill()
    {
        if (atEof)
            return false;
        if (begin > 0) {
            const qsizetype keep = end - begin;
            if (keep > 0)
                std::memmove(buf.data(), buf.constData() + begin, size_t(keep));
            begin = 0;
            end = keep;
        }
        if (end == buf.size()) {
            // A line longer than the buffer: it is read whole. The buffer grows
            // by what the file still holds (doubling at most), so it never
            // takes much more than the file.
            qint64 grow = std::max<qsizetype>(buf.size(), kReadBlock);
            const qint64 unread = size - consumed - (end - begin);
            if (size > 0 && unread >= 0)
                grow = std::clamp<qint64>(unread + 1, 1, grow);
            buf.resize(buf.size() + qsizetype(grow));
        }
        const qint64 got = file.read(buf.data() + end, buf.size() - end);
        if (got < 0) {
            error = QStringLiteral("The file %1 could not be read: %2").arg(path, file.errorString());
            atEof = true;
            return false;
        }
        if (got == 0) {
            atEof = true;
            return false;
        }
        end += qsizetype(got);
        return true;
    }

    void decode(const char* p, qsizetype n, QString& line)
    {
        ZrImportTextReader::DecodeImportLine(p, n, utf8, utf8Decoder, line);
    }

    // Skips the LF of a CR LF pair whose CR ended the last line or block.
    // False when reading failed.
    bool skipPendingLf()
    {
        if (!skipLf)
            return true;
        if (begin == end)
            fill();
        if (begin < end) {
            if (buf.at(begin) == '\n') {
                ++begin;
                ++consumed;
            }
            skipLf = false;
        }
        return error.isEmpty();
    }
};

void ZrImportTextReader::DecodeImportLine(const char* p, qsizetype n, bool utf8, QStringDecoder& decoder,
                                          QString& line)
{
    if (utf8) {
        // Decoded in place into the caller's string (its capacity is reused
        // line after line).
        line.resize(n);
        decoder.resetState();
        QChar* out = decoder.appendToBuffer(line.data(), QByteArrayView(p, n));
        if (!decoder.hasError()) {
            line.truncate(out - line.constData());
            return;
        }
        // A file that began as UTF-8 but holds a line that is not: that line
        // is GBK, the code page of files made on Chinese Windows.
    }
    line = zr::GbkToUnicode(QByteArray::fromRawData(p, n));
}

bool ZrImportTextReader::FindLineEnd(const char* from, const char* end, const char*& lineEnd, const char*& next)
{
    // Looked for in windows: a file whose lines end with CR alone holds no
    // LF, and looking for one through the whole rest at every line would
    // take time in the square of the size.
    constexpr size_t kWindow = 1024;
    for (const char* p = from; p < end;) {
        const size_t win = std::min(kWindow, size_t(end - p));
        // The first LF, then a CR before it (a CR LF pair or a lone CR).
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', win));
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', lf ? size_t(lf - p) : win));
        if (cr) {
            lineEnd = cr;
            next = cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
            return true;
        }
        if (lf) {
            lineEnd = lf;
            next = lf + 1;
            return true;
        }
        p += win;
    }
    return false;
}

ZrImportTextReader::ZrImportTextReader() : m(std::make_unique<Impl>()) {}
ZrImportTextReader::~ZrImportTextReader() = default;

bool ZrImportTextReader::Open(const QString& path, QString* error)
{
    Close();
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        Close();
        return false;
    };
    m->path = path;
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("%1 is a folder, not a text file.").arg(path));
    m->file.setFileName(path);
    if (!m->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("The file %1 cannot be opened: %2").arg(path, m->file.errorString()));
    m->size = std::max<qint64>(0, m->file.size());
    m->buf.resize(std::min<qint64>(kReadBlock, std::max<qint64>(m->size, 4096)));
    // The probe: the first MiB (or less) decides the encoding and whether the
    // file is text at all.
    while (m->end < std::min<qsizetype>(kProbeBytes, m->buf.size()) && m->fill()) {
    }
    if (!m->error.isEmpty())
        return fail(m->error);
    const char* p = m->buf.constData();
    const qsizetype n = std::min(m->end, kProbeBytes);
    if (n >= 2 && ((uchar(p[0]) == 0xFF && uchar(p[1]) == 0xFE) || (uchar(p[0]) == 0xFE && uchar(p[1]) == 0xFF)))
        return fail(QStringLiteral("The file %1 is UTF-16 text, which cannot be imported. Save it as UTF-8 or ANSI "
                                   "text and import it again.")
                        .arg(path));
    if (std::memchr(p, 0, size_t(n)))
        return fail(QStringLiteral("The file %1 is not a text file.").arg(path));
    if (n >= 3 && uchar(p[0]) == 0xEF && uchar(p[1]) == 0xBB && uchar(p[2]) == 0xBF) {
        m->utf8 = true;
        m->begin = 3;
        m->consumed = 3;
    } else {
        const qsizetype probe = m->end > n ? n - ImportIncompleteUtf8Tail(p, n) : n;
        m->utf8 = zr::IsUtf8(QByteArray::fromRawData(p, probe));
    }
    return true;
}

void ZrImportTextReader::Close()
{
    m->file.close();
    m->buf = QByteArray();
    m->begin = m->end = 0;
    m->atEof = false;
    m->skipLf = false;
    m->utf8 = true;
    m->size = m->consumed = m->lines = 0;
    m->error.clear();
}

bool ZrImportTextReader::IsOpen() const { return m->file.isOpen(); }

bool ZrImportTextReader::ReadLine(QString& line)
{
    if (!m->file.isOpen())
        return false;
    if (!m->skipPendingLf())
        return false;
    qsizetype scanFrom = m->begin;
    while (true) {
        const char* base = m->buf.constData();
        const char* lineEnd = nullptr;
        const char* next = nullptr;
        if (FindLineEnd(base + scanFrom, base + m->end, lineEnd, next)) {
            const char* lineBegin = base + m->begin;
            // A CR at the end of what is held: its LF may come with the next read.
            if (*lineEnd == '\r' && next == base + m->end)
                m->skipLf = true;
            m->decode(lineBegin, lineEnd - lineBegin, line);
            const qsizetype used = next - lineBegin;
            m->begin += used;
            m->consumed += used;
            ++m->lines;
            return true;
        }
        // No line end in what is held: read on, keeping the started line.
        const qsizetype scanned = m->end - m->begin;
        if (!m->fill()) {
            if (!m->error.isEmpty() || m->begin == m->end)
                return false;
            // The last line has no line end.
            m->decode(m->buf.constData() + m->begin, m->end - m->begin, line);
            m->consumed += m->end - m->begin;
            m->begin = m->end;
            ++m->lines;
            return true;
        }
        scanFrom = m->begin + scanned;
    }
}

bool ZrImportTextReader::ReadBlock(QByteArray& block)
{
    block.resize(0);
    if (!m->file.isOpen() || !m->skipPendingLf())
        return false;
    while (true) {
        // Read on when less than a block is held (or half the buffer, so
        // that blocks stay large without moving much).
        if (m->end - m->begin < std::min(m->blockLimit, m->buf.size() / 2) && !m->atEof)
            m->fill();
        if (!m->error.isEmpty())
            return false;
        const char* base = m->buf.constData() + m->begin;
        const size_t held = size_t(m->end - m->begin);
        if (held == 0)
            return false;
        const size_t avail = std::min(held, size_t(std::max<qsizetype>(m->blockLimit, 1)));
        // Cut after the last LF (so no CR LF pair is split), else after the
        // last CR of a file that ends its lines with CR alone.
        const char* cut = static_cast<const char*>(memrchr(base, '\n', avail));
        if (!cut) {
            cut = static_cast<const char*>(memrchr(base, '\r', avail));
            if (cut)
                m->skipLf = true;
        }
        if (!cut && avail < held) {
            // One line longer than the limit: it comes whole.
            const char* lineEnd = nullptr;
            if (FindLineEnd(base, base + held, lineEnd, cut)) {
                --cut;
                if (*cut == '\r')
                    m->skipLf = true;
            }
        }
        if (!cut && !m->atEof) {
            // One line longer than the buffer: read on (fill grows it).
            if (!m->fill() && !m->error.isEmpty())
                return false;
            continue;
        }
        const qsizetype size = cut ? qsizetype(cut - base) + 1 : qsizetype(held);
        m->consumed += size;
        if (m->begin == 0 && size >= (4 << 10)) {
            // The buffer itself becomes the block and the caller's memory
            // (recycled from an earlier block) the next buffer: no copy of
            // the block, only of the bytes after it.
            QByteArray next = std::move(block);
            const qsizetype rest = m->end - size;
            next.resize(std::max(m->buf.size(), rest));
            if (rest > 0)
                std::memcpy(next.data(), m->buf.constData() + size, size_t(rest));
            block = std::move(m->buf);
            block.resize(size);
            m->buf = std::move(next);
            m->begin = 0;
            m->end = rest;
            return true;
        }
        block.resize(0);
        block.append(base, size);
        m->begin += size;
        return true;
    }
}

void ZrImportTextReader::SetBlockLimit(qsizetype bytes) { m->blockLimit = std::max<qsizetype>(bytes, 1); }

bool ZrImportTextReader::IsUtf8() const { return m->utf8; }
qint64 ZrImportTextReader::Position() const { return m->consumed; }
qint64 ZrImportTextReader::Size() const { return m->size; }
qint64 ZrImportTextReader::LineNumber() const { return m->lines; }
QString ZrImportTextReader::Error() const { return m->error; }
