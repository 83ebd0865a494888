#include "platform/text/ZrText.h"

#include <QSysInfo>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <locale.h>
#include <string>

namespace zr {

namespace {

// ---------------------------------------------------------------- C locale

// One "C" locale object for the whole process; never freed (it must outlive
// every thread that may still format a number during shutdown).
locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the C locale for one scope, whatever the
// process-wide LC_NUMERIC says.
class ScopedCLocale {
public:
    ScopedCLocale() : m_previous(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_previous); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_previous;
};

// Latin-1 bytes of a QString for the C number parsers. Characters outside
// Latin-1 become '?', which no number contains, so a parse stops there just
// as it would at any other foreign character.
template <typename Fn>
auto WithLatin1(const QString& text, Fn&& fn)
{
    constexpr qsizetype kStack = 128;
    if (text.size() < kStack) {
        std::array<char, kStack> buf;
        const QChar* src = text.constData();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = src[i].unicode();
            buf[static_cast<size_t>(i)] = u < 0x100 ? static_cast<char>(u) : '?';
        }
        buf[static_cast<size_t>(n)] = '\0';
        return fn(buf.data());
    }
    const QByteArray bytes = text.toLatin1();
    return fn(bytes.constData());
}

// ---------------------------------------------------------------- iconv

// One conversion descriptor per thread and direction (iconv_t is not thread
// safe), opened on first use and reset before each conversion.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from)
    {
        m_cd = iconv_open(to, from);
    }
    ~IconvHandle()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool IsValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    iconv_t m_cd;
};

const char* UnicodeNativeName()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

IconvHandle& GbkDecoder()
{
    // GBK as Windows code page 936; GB18030 decodes the same two-byte set when
    // the first is missing.
    thread_local IconvHandle primary(UnicodeNativeName(), "CP936");
    if (primary.IsValid())
        return primary;
    thread_local IconvHandle fallback(UnicodeNativeName(), "GB18030");
    return fallback;
}

IconvHandle& GbkEncoder()
{
    thread_local IconvHandle primary("CP936", UnicodeNativeName());
    if (primary.IsValid())
        return primary;
    thread_local IconvHandle fallback("GB18030", UnicodeNativeName());
    return fallback;
}

bool IsAscii(const char* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

// ---------------------------------------------------------------- formatting

QString VFormat(const char* format, va_list args)
{
    if (!format)
        return QString();
    ScopedCLocale cLocale;
    std::array<char, 256> stackBuf;
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(stackBuf.data(), stackBuf.size(), format, copy);
    va_end(copy);
    if (n < 0)
        return QString();
    if (static_cast<size_t>(n) < stackBuf.size())
        return QString::fromUtf8(stackBuf.data(), n);
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    return QString::fromUtf8(big.data(), n);
}

// printf's "%.*f" / "%.*g" for finite values without going through the
// format parser; std::to_chars is specified as printf in the C locale.
QString ToChars(double value, std::chars_format fmt, int precision)
{
    if (precision < 0)
        precision = 6; // printf takes a negative precision as omitted
    // Fixed notation of the largest double has 309 integer digits.
    const size_t need = 330 + static_cast<size_t>(precision);
    if (need <= 512) {
        std::array<char, 512> buf;
        const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, fmt, precision);
        if (res.ec == std::errc())
            return QString::fromLatin1(buf.data(), res.ptr - buf.data());
    }
    std::string big(need, '\0');
    const auto res = std::to_chars(big.data(), big.data() + big.size(), value, fmt, precision);
    if (res.ec != std::errc())
        return QString();
    return QString::fromLatin1(big.data(), res.ptr - big.data());
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// ================================================================ encodings

bool IsUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Skip ASCII eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        std::uint32_t min;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1; min = 0x80; cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2; min = 0x800; cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3; min = 0x10000; cp = c & 0x07;
        } else {
            return false; // continuation byte, overlong lead, or beyond U+10FFFF
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString GbkToUnicode(const QByteArray& gbk)
{
    if (gbk.isEmpty())
        return QString();
    if (IsAscii(gbk.constData(), gbk.size()))
        return QString::fromLatin1(gbk);
    IconvHandle& handle = GbkDecoder();
    if (!handle.IsValid())
        return QString::fromLatin1(gbk);
    iconv_t cd = handle.Get();

    // Every GBK byte gives at most one UTF-16 unit.
    QString out(gbk.size(), Qt::Uninitialized);
    char* in = const_cast<char*>(gbk.constData());
    size_t inLeft = static_cast<size_t>(gbk.size());
    char* dst = reinterpret_cast<char*>(out.data());
    char* const dstBegin = dst;
    size_t dstLeft = static_cast<size_t>(out.size()) * 2;
    while (inLeft > 0) {
        const size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // An undecodable or cut-off sequence: one replacement character
            // for its first byte, then carry on with the next one.
            if (dstLeft < 2)
                break;
            const char16_t rep = 0xFFFD;
            std::memcpy(dst, &rep, 2);
            dst += 2;
            dstLeft -= 2;
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        break; // E2BIG cannot happen with the size above
    }
    out.truncate(static_cast<qsizetype>((dst - dstBegin) / 2));
    return out;
}

QByteArray UnicodeToGbk(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLatin1();
    IconvHandle& handle = GbkEncoder();
    if (!handle.IsValid())
        return text.toUtf8();
    iconv_t cd = handle.Get();

    // GBK needs at most 2 bytes per UTF-16 unit (4 for GB18030 pairs).
    QByteArray out(text.size() * 4, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        const size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1))
            break;
        if ((errno == EILSEQ || errno == EINVAL) && dstLeft > 0) {
            // No GBK form: '?' as Windows writes, skipping a whole surrogate pair.
            char16_t unit;
            std::memcpy(&unit, in, 2);
            size_t skip = 2;
            if (QChar::isHighSurrogate(unit) && inLeft >= 4) {
                char16_t low;
                std::memcpy(&low, in + 2, 2);
                if (QChar::isLowSurrogate(low))
                    skip = 4;
            }
            *dst++ = '?';
            --dstLeft;
            in += skip;
            inLeft -= std::min(skip, inLeft);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        break;
    }
    out.truncate(dst - out.data());
    return out;
}

QString DecodeLocalText(const QByteArray& bytes)
{
    if (IsUtf8(bytes))
        return QString::fromUtf8(bytes);
    return GbkToUnicode(bytes);
}

// ================================================================ formatting

QString Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    QString result = VFormat(format, args);
    va_end(args);
    return result;
}

QString FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return Format("%.*f", decimals, value);
    return ToChars(value, std::chars_format::fixed, decimals);
}

QString FormatGeneral(double value, int precision)
{
    if (!std::isfinite(value))
        return Format("%.*g", precision, value);
    return ToChars(value, std::chars_format::general, precision);
}

QString FormatShortest(double value)
{
    if (!std::isfinite(value))
        return Format("%g", value);
    std::array<char, 64> buf;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return QString::fromLatin1(buf.data(), res.ptr - buf.data());
}

QString FormatTrimmed(double value, int decimals)
{
    QString text = FormatFixed(value, decimals);
    // A finite value's fixed text carries a point only with decimals > 0;
    // inf and nan carry none and stay as they are.
    if (text.contains(QLatin1Char('.'))) {
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == QLatin1Char('0'))
            --end;
        if (end > 0 && text[end - 1] == QLatin1Char('.'))
            --end;
        text.truncate(end);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// ================================================================ parsing

double Atof(const char* text)
{
    if (!text)
        return 0.0;
    return strtod_l(text, nullptr, CLocale());
}

double Atof(const QString& text)
{
    return WithLatin1(text, [](const char* p) { return Atof(p); });
}

int Atoi(const char* text)
{
    if (!text)
        return 0;
    const long v = strtol_l(text, nullptr, 10, CLocale());
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

int Atoi(const QString& text)
{
    return WithLatin1(text, [](const char* p) { return Atoi(p); });
}

namespace {

// Bounds of the text once white space is trimmed; a '+' sign is skipped for
// from_chars, which accepts only '-'.
struct Span { const char* begin; const char* end; };

bool TrimmedNumberSpan(const char* p, Span& span)
{
    const char* end = p + std::strlen(p);
    while (p < end && IsCSpace(*p))
        ++p;
    while (end > p && IsCSpace(end[-1]))
        --end;
    if (p < end && *p == '+') {
        ++p;
        if (p < end && (*p == '-' || *p == '+'))
            return false;
    }
    if (p == end)
        return false;
    span = {p, end};
    return true;
}

} // namespace

bool ParseDouble(const QString& text, double& value)
{
    return WithLatin1(text.trimmed(), [&value](const char* p) {
        Span s;
        if (!TrimmedNumberSpan(p, s))
            return false;
        double v = 0.0;
        const auto res = std::from_chars(s.begin, s.end, v, std::chars_format::general);
        if (res.ptr != s.end)
            return false;
        if (res.ec == std::errc::result_out_of_range) {
            // Too small for a double is still a number (0 or a denormal);
            // too large is not.
            v = strtod_l(p, nullptr, CLocale());
        } else if (res.ec != std::errc()) {
            return false;
        }
        if (!std::isfinite(v))
            return false;
        value = v;
        return true;
    });
}

bool ParseInt(const QString& text, int& value)
{
    return WithLatin1(text.trimmed(), [&value](const char* p) {
        Span s;
        if (!TrimmedNumberSpan(p, s))
            return false;
        int v = 0;
        const auto res = std::from_chars(s.begin, s.end, v, 10);
        if (res.ec != std::errc() || res.ptr != s.end)
            return false;
        value = v;
        return true;
    });
}

} // namespace zr
