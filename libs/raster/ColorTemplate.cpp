#include "libs/raster/ColorTemplate.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zr {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Whole-number tokens of the rows, in file order; stops at the first token
// that is not a whole number within the int range.
class RowReader {
public:
    explicit RowReader(const QByteArray& text, qsizetype from) : m_text(text), m_pos(from) {}
    bool next(std::int64_t& value)
    {
        const char* data = m_text.constData();
        const qsizetype size = m_text.size();
        while (m_pos < size && isSpace(data[m_pos]))
            ++m_pos;
        if (m_pos >= size)
            return false;
        qsizetype end = m_pos;
        while (end < size && !isSpace(data[end]))
            ++end;
        const char* first = data + m_pos;
        const char* last = data + end;
        if (*first == '+' && last - first > 1)
            ++first;
        int parsed = 0;
        auto [ptr, ec] = std::from_chars(first, last, parsed);
        if (ec != std::errc() || ptr != last)
            return false;
        value = parsed;
        m_pos = end;
        return true;
    }

private:
    const QByteArray& m_text;
    qsizetype m_pos;
};

} // namespace

ColorTemplateResult ReadColorTemplateFile(const QString& path, std::vector<ColorRef>& colours)
{
    QFile file(path);
    // No name at all is answered without asking Qt, which would warn on the console.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {ColorTemplateStatus::CannotOpen, QStringLiteral("Cannot open the color template %1!").arg(path),
                QStringLiteral("无法打开颜色模板 %1！").arg(path)};
    // Templates are a few hundred rows; a file far beyond that is read only
    // up to this size, which still holds millions of colours.
    constexpr qint64 kMaxBytes = 64 * 1024 * 1024;
    // Read in blocks: what is held grows with what the file holds.
    QByteArray text;
    if (!file.isSequential())
        text.reserve(qsizetype(std::clamp<qint64>(file.size(), 0, kMaxBytes)));
    char block[16384];
    while (text.size() < kMaxBytes) {
        const qint64 n = file.read(block, std::min<qint64>(qint64(sizeof block), kMaxBytes - text.size()));
        if (n <= 0)
            break;
        text.append(block, qsizetype(n));
    }

    qsizetype lineEnd = text.indexOf('\n');
    if (lineEnd < 0)
        lineEnd = text.size();
    const QByteArray header = text.left(std::min<qsizetype>(lineEnd, 255)).toLower();
    int channels = 0;
    if (header.contains("red"))
        channels = 3;
    else if (header.contains("blk") || header.contains("black"))
        channels = 4;
    else
        return {ColorTemplateStatus::Unsupported,
                QStringLiteral("The color format is not currently supported. If you need support, please contact "
                               "the developer!"),
                QStringLiteral("暂不支持该颜色格式。如需支持，请联系开发人员！")};
    colours.clear();

    RowReader rows(text, std::min(lineEnd + 1, text.size()));
    std::int64_t v[4] = {};
    for (;;) {
        int got = 0;
        while (got < channels && rows.next(v[got]))
            ++got;
        if (got < channels)
            break;
        if (channels == 3) {
            colours.push_back(MakeColorRef(int(v[0] & 0xFF), int(v[1] & 0xFF), int(v[2] & 0xFF)));
        } else {
            const std::int64_t k = v[0];
            const auto channel = [k](std::int64_t c) { return int(std::llabs(255 - (c + k)) & 0xFF); };
            colours.push_back(MakeColorRef(channel(v[1]), channel(v[2]), channel(v[3])));
        }
    }
    return {};
}

void ResizeColorList(std::vector<ColorRef>& colours, int wanted)
{
    if (wanted < 1) {
        colours.clear();
        return;
    }
    const size_t w = size_t(wanted);
    if (colours.empty())
        return;
    if (colours.size() == 1) {
        colours.resize(w, colours.front());
        return;
    }
    const auto average = [](ColorRef a, ColorRef b) {
        return MakeColorRef((RedOf(a) + RedOf(b)) >> 1, (GreenOf(a) + GreenOf(b)) >> 1, (BlueOf(a) + BlueOf(b)) >> 1);
    };
    // Every pass of either kind changes the count by at least one while the
    // list holds two colours or more, so the loops end.
    while (colours.size() < w) {
        const size_t m = w - colours.size();
        size_t inserted = 0;
        for (std::ptrdiff_t j = std::ptrdiff_t(colours.size()) - 1; inserted < m && j - 1 >= 0; j -= 2) {
            colours.insert(colours.begin() + j, average(colours[size_t(j - 1)], colours[size_t(j)]));
            ++inserted;
        }
    }
    while (colours.size() > w) {
        const size_t r = colours.size() - w;
        const size_t h = colours.size() / 2;
        size_t removed = 0;
        for (size_t i = h; removed < r && i + 1 < colours.size(); ++i) {
            colours.erase(colours.begin() + std::ptrdiff_t(i));
            ++removed;
        }
        for (std::ptrdiff_t i = std::ptrdiff_t(h); removed < r && i > 0; i -= 2) {
            if (size_t(i) >= colours.size())
                continue;
            colours.erase(colours.begin() + i);
            ++removed;
        }
        if (removed == 0) // cannot happen with two colours or more; never spin
            break;
    }
}

void MakeLinearLevels(double minimum, double maximum, int count, std::vector<double>& levels)
{
    if (minimum == maximum) {
        minimum -= 0.5;
        maximum += 0.5;
    }
    levels.clear();
    levels.push_back(minimum);
    for (int i = 1; i < count; ++i)
        levels.push_back((maximum - minimum) / count * i + minimum);
    levels.push_back(maximum);
}

void MakeEqualizedLevels(const std::vector<double>& values, int count, std::vector<double>& levels)
{
    if (values.empty())
        return;
    levels.clear();
    double minimum = 3.4e38;
    double maximum = -3.4e38;
    for (double v : values) {
        if (v < minimum)
            minimum = v;
        if (v > maximum)
            maximum = v;
    }
    if (minimum == maximum) {
        minimum -= 0.5;
        maximum += 0.5;
    }
    if (count < 1) {
        levels.push_back(minimum);
        levels.push_back(maximum);
        return;
    }
    constexpr int kBins = 65536;
    constexpr double kNull = 4294967295.0;
    const double d = (kBins - 1) / (maximum - minimum);
    std::vector<std::int64_t> bins(kBins, 0);
    std::int64_t valueCount = 0;
    for (double v : values) {
        if (v == kNull)
            continue;
        const double pos = std::floor((v - minimum) * d + 0.5);
        // Values outside the float range the extremes start from, infinities
        // and NaN find no bin of their own: they are clamped or left out.
        if (std::isnan(pos))
            continue;
        bins[size_t(std::clamp(pos, 0.0, double(kBins - 1)))]++;
        ++valueCount;
    }
    levels.push_back(minimum);
    std::int64_t running = 0;
    std::int64_t k = 1;
    const double share = double(valueCount) / count;
    for (int j = 0; j < kBins; ++j) {
        running += bins[size_t(j)];
        if (double(running) >= share * double(k)) {
            levels.push_back(j / d + minimum);
            ++k;
        }
    }
    levels.push_back(maximum);
    while (levels.size() < size_t(count) + 1)
        levels.push_back(maximum);
}

void MakeQuantileLevels(std::vector<double>& values, int count, std::vector<double>& levels)
{
    if (values.empty())
        return;
    levels.clear();
    // NaN has no place in an order; it goes last so the sort stays valid.
    std::sort(values.begin(), values.end(), [](double a, double b) {
        if (std::isnan(b))
            return !std::isnan(a);
        return a < b;
    });
    const size_t n = values.size();
    levels.push_back(values.front());
    if (count >= 2) {
        const size_t classes = std::min(size_t(count), n);
        const double step = double(n) / double(classes);
        for (size_t i = 1; i < classes; ++i)
            levels.push_back(values[std::min(n - 1, size_t(double(i) * step))]);
    }
    levels.push_back(values.back());
}

} // namespace zr
