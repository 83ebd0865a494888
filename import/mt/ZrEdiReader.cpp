/*
 * Reads one EDI text file into the site data the reader inherits. ReadFile drives the stages in a
 * fixed order: head, info, measurement definitions, section header, a look-ahead that bounds the
 * counts, then either data blocks or cross-spectra, and last FillSite, which sorts by frequency
 * and fills the result lists. SplitLine sorts each line into a kind and keeps the current block
 * and section name in members. These members are the hand-over between stages: a stage usually
 * ends after it has read the line that opens the next one, so reordering stages or reading an
 * extra line loses a block.
 */
#include "import/mt/ZrEdiReader.h"

#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrText.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

static_assert(EDI_MISSING_VALUE == ZR_NULL_VALUE, "the reader's missing value is the database's null");

namespace {

// Every number of the file is read in the C locale, whatever the user's.
locale_t EdiCLocale()
{
    // Built once on first use and kept for the life of the process. With the user's locale a
    // decimal comma could be expected, and "1.5" would then be read as 1.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Reads a number at the start of `p` (leading white space skipped, as
// "%lf" does); false when none is there.
bool EdiScanDouble(const char* p, double& out)
{
    if (!p)
        return false;
    char* end = nullptr;
    const double v = strtod_l(p, &end, EdiCLocale());
    // No digits were consumed. `out` stays as it was, so callers keep their default when the text
    // holds no number.
    if (end == p)
        return false;
    out = v;
    return true;
}

// Text after the number is ignored, so "12.5 m" gives 12.5; text without a number gives 0.0, which
// the caller cannot tell from a real zero.
double EdiAtof(const std::string& text)
{
    double v = 0.0;
    return EdiScanDouble(text.c_str(), v) ? v : 0.0;
}

// "%d": leading white space, an optional sign, digits; saturates to int.
bool EdiScanInt(const char* p, int& out)
{
    if (!p)
        return false;
    char* end = nullptr;
    const long long v = strtoll_l(p, &end, 10, EdiCLocale());
    if (end == p)
        return false;
    // strtoll_l already stops at the ends of long long, so a number of fifty digits also ends here
    // as INT_MAX or INT_MIN. Reading stops at the first non-digit: "12.7" gives 12.
    out = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    return true;
}

// Compares the bytes directly, so the result depends neither on the locale nor on the sign of char
// for bytes above 127.
bool EdiIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string EdiTrim(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    // b and e bound a half-open range. For a string of blanks b runs up to e, the second loop does
    // nothing and the result is empty.
    while (b < e && EdiIsSpace(s[b]))
        ++b;
    while (e > b && EdiIsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string EdiUpper(std::string s)
{
    // The cast to unsigned char is needed: toupper is undefined for negative values, which bytes
    // above 127 have where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool EdiContains(const std::string& s, const char* what)
{
    return s.find(what) != std::string::npos;
}

// First white space (blank or tab: files written by other programs separate
// with either) at or after `from`; npos when none.
std::size_t EdiFindBlank(const std::string& s, std::size_t from = 0)
{
    for (std::size_t i = from; i < s.size(); ++i)
        if (EdiIsSpace(s[i]))
            return i;
    return std::string::npos;
}

// Where the value of `key` starts: the key directly followed by "=", or
// followed by white space and "=", whichever first occurrence lies further
// right; only after the first character. npos when absent.
std::size_t EdiFindKeyValue(const std::string& text, const std::string& key)
{
    std::size_t direct = std::string::npos;
    std::size_t directValue = 0;
    std::size_t spaced = std::string::npos;
    std::size_t spacedValue = 0;
    // Looks at every occurrence, because a key may also stand as part of other text: with key "X",
    // "X2=5" is passed over since "2" and not "=" follows. The loop ends early once both spellings
    // have been found.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        std::size_t p = at + key.size();
        if (p < text.size() && text[p] == '=') {
            if (direct == std::string::npos && at > 0) {
                direct = at;
                directValue = p + 1;
            }
        } else {
            while (p < text.size() && EdiIsSpace(text[p]))
                ++p;
            if (p > at + key.size() && p < text.size() && text[p] == '=' && spaced == std::string::npos && at > 0) {
                spaced = at;
                spacedValue = p + 1;
            }
        }
        if (direct != std::string::npos && spaced != std::string::npos)
            break;
    }
    // The two positions cannot be equal, so this picks the one further right. In "E X=1 X =2" the
    // key "X" is found directly at 2 and spaced at 6; the value starts after the second "=",
    // giving 2.
    if (spaced != std::string::npos && (direct == std::string::npos || spaced + 1 > direct))
        return spacedValue;
    if (direct != std::string::npos)
        return directValue;
    return std::string::npos;
}

// The value as stored in single precision, widened back; values beyond the
// single range become infinite instead of an undefined conversion.
double EdiToSingle(double v)
{
    if (!std::isfinite(v))
        return v;
    // 1e39 becomes infinity and -1e39 minus infinity. FillSite later turns such values into the
    // missing value through EdiOrMissing.
    if (std::fabs(v) >= 3.4028235677973366e38)
        return std::copysign(HUGE_VAL, v);
    return static_cast<double>(static_cast<float>(v));
}

// Last step before a value enters a result list: infinities and not-a-number, from overflow or a
// division by zero, become the missing value there.
double EdiOrMissing(double v)
{
    return std::isfinite(v) ? v : EDI_MISSING_VALUE;
}

// Number of tokens SplitTokens would give, without building them.
std::size_t EdiCountTokens(const std::string& text)
{
    // Counts the changes from white space to text. It must split exactly as SplitTokens does,
    // because ClipCounts bounds the frequency count with it and ReadBlockValues then asks for that
    // many tokens.
    std::size_t n = 0;
    bool inToken = false;
    for (char c : text) {
        if (EdiIsSpace(c)) {
            inToken = false;
        } else if (!inToken) {
            inToken = true;
            ++n;
        }
    }
    return n;
}

// The whole token is one number (what a data block holds); false for text
// such as "n/a", "1.0,", "abc" or an empty token.
bool EdiWholeNumber(const std::string& token, double& value)
{
    if (token.empty())
        return false;
    char* end = nullptr;
    const double v = strtod_l(token.c_str(), &end, EdiCLocale());
    // Anything left after the number refuses the token, and `value` is untouched. strtod_l also
    // accepts "inf" and "nan", so these pass as numbers here.
    if (end == token.c_str() || *end != '\0')
        return false;
    value = v;
    return true;
}

// Exchange sort of `order` by frequency (the order the files have always
// been read in for small counts); large counts take a stable sort so that a
// crafted file cannot make the reader quadratic. Not-a-number sorts last.
void EdiSortByFrequency(std::vector<int>& order, const std::vector<EdiFrequency>& list)
{
    auto f = [&](int i) { return list[static_cast<std::size_t>(i)].frequency; };
    const std::size_t n = order.size();
    // At 4096 entries the exchange sort makes about 8.4 million comparisons, which bounds its
    // cost.
    if (n <= 4096) {
        // Equal frequencies may change places: frequencies 2, 2, 1 at indexes 0, 1, 2 come out in
        // the order 2, 1, 0. The stable sort below would give 2, 0, 1, so the two branches are not
        // interchangeable for files with repeated frequencies.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i; j < n; ++j)
                if (f(order[j]) < f(order[i]))
                    std::swap(order[i], order[j]);
        return;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const double fa = f(a);
        const double fb = f(b);
        // Without these two tests a not-a-number would count as equal to every frequency, which
        // breaks the ordering std::stable_sort requires.
        if (std::isnan(fa))
            return false;
        if (std::isnan(fb))
            return true;
        return fa < fb;
    });
}

} // namespace

EdiFileReader::EdiFileReader() = default;

// ReadFile closes the file itself and clears m_file; a handle is left here only when reading was
// cut short, for instance by an exception.
EdiFileReader::~EdiFileReader()
{
    if (m_file)
        std::fclose(m_file);
}

// ---------------------------------------------------------------- helpers

std::string EdiFileReader::CutComment(const std::string& line)
{
    // Two slashes inside double quotes belong to the value: DATAID="a//b" // note keeps everything
    // up to the closing quote and the blank after it. An unpaired quote protects the rest of the
    // line. The state starts afresh on each call.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/')
            return line.substr(0, i);
    }
    return line;
}

// Reads "d", "d:m" or "d:m:s"; parts that are absent or unreadable count as zero. "45:30:36" gives
// 45 + (30 * 60 + 36) / 3600 = 45.51.
double EdiFileReader::ParseDegrees(const std::string& text)
{
    double d = 0.0, m = 0.0, s = 0.0;
    const char* p = text.c_str();
    char* end = nullptr;
    const double dv = strtod_l(p, &end, EdiCLocale());
    if (end != p) {
        d = dv;
        if (*end == ':') {
            const char* q = end + 1;
            const double mv = strtod_l(q, &end, EdiCLocale());
            // strtod_l sets `end` back to its start when it finds no number, so the seconds are
            // looked for only behind minutes that were really read.
            if (end != q) {
                m = mv;
                if (*end == ':') {
                    const char* r = end + 1;
                    const double sv = strtod_l(r, &end, EdiCLocale());
                    if (end != r)
                        s = sv;
                }
            }
        }
    }
    // For negative degrees the minutes and seconds lead further from zero: "-45:30:36" gives
    // -45.51, not -44.49.
    if (d < 0.0)
        return d - (m * 60.0 + s) / 3600.0;
    return d + (m * 60.0 + s) / 3600.0;
}

// Takes a block name apart into quantity, matrix position, real or imaginary part and suffix.
// "ZXYI" gives quantity "Z", row 0, column 1, imaginary; "ZXY.VAR" the same position with suffix
// "VAR"; "ZROT" quantity "Z" with suffix "ROT". Matching is case-sensitive, and text after the
// first blank is ignored.
EdiBlockName EdiFileReader::ParseBlockName(const std::string& name)
{
    EdiBlockName out;
    std::string n = name;
    const std::size_t blank = EdiFindBlank(n);
    if (blank != std::string::npos)
        n.resize(blank);
    std::string base = n;
    std::string suffix;
    const std::size_t dot = n.find('.');
    if (dot != std::string::npos) {
        base = n.substr(0, dot);
        suffix = n.substr(dot + 1);
    }
    // ROT or VAR in the base replaces whatever followed the dot, so "TROT.EXP" gives quantity "T"
    // and suffix "ROT". The resize cannot underflow, since a base containing the word has at least
    // three characters.
    if (EdiContains(base, "ROT")) {
        base.resize(base.size() - 3);
        suffix = "ROT";
    }
    if (EdiContains(base, "VAR")) {
        base.resize(base.size() - 3);
        suffix = "VAR";
    }
    // Must come after ROT and VAR have been cut: the last letter of "ZXYVAR" would otherwise be
    // taken for the mark of a real part.
    if (!base.empty() && base.back() == 'R') {
        base.pop_back();
    } else if (!base.empty() && base.back() == 'I') {
        out.imaginary = true;
        base.pop_back();
    }
    suffix = EdiTrim(suffix);
    // EXP marks the value itself, so it is treated like no suffix and the block goes down the
    // plain value path of ReadDataBlocks.
    if (suffix == "EXP")
        suffix.clear();

    static const struct {
        const char* text;
        int row;
        int column;
    } pairs[] = {{"XX", 0, 0}, {"XY", 0, 1}, {"YX", 1, 0}, {"YY", 1, 1}};
    bool hit = false;
    // Pairs are tried before single letters, since "ZXY" also contains an X and would otherwise be
    // taken for a name with one letter, such as "TX".
    for (const auto& p : pairs) {
        if (EdiContains(base, p.text)) {
            out.row = p.row;
            out.column = p.column;
            out.quantity = base.size() >= 2 ? base.substr(0, base.size() - 2) : std::string();
            hit = true;
            break;
        }
    }
    if (!hit) {
        if (EdiContains(base, "X")) {
            out.quantity = base.substr(0, base.size() - 1);
            hit = true;
        } else if (EdiContains(base, "Y")) {
            out.column = 1;
            out.quantity = base.substr(0, base.size() - 1);
            hit = true;
        }
    }
    if (!hit)
        out.quantity = EdiTrim(base);
    // An empty quantity makes ReadDataBlocks read past the block without storing it. Without this,
    // the letters found above could send its values to an impedance or tipper component.
    if (EdiContains(base, "COH") || EdiContains(base, "SIG")) {
        out.suffix = base;
        out.quantity.clear();
        return out;
    }
    out.suffix = suffix;
    return out;
}

// Tokens are never empty; leading, trailing and repeated white space yields nothing.
std::vector<std::string> EdiFileReader::SplitTokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && EdiIsSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !EdiIsSpace(text[i]))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// Fills `m` from the text of one measurement line. False means that the last key looked up and
// present had no readable number behind it, which ReadDefineMeas takes as a sign that the line
// goes on in the next one. Empty text and kinds other than E and H return true with little or
// nothing filled in.
bool EdiFileReader::ParseMeasurement(const std::string& text, EdiMeasurement& m, bool* hadAzimuth)
{
    m = EdiMeasurement();
    if (hadAzimuth)
        *hadAzimuth = false;
    const std::string t = EdiTrim(text);
    if (t.empty())
        return true;
    m.kind = t.substr(0, 1);
    if (m.kind != "E" && m.kind != "H")
        return true;
    const bool electric = m.kind == "E";

    const std::size_t typeAt = EdiFindKeyValue(t, "CHTYPE");
    if (typeAt == std::string::npos) {
        // An electric channel without CHTYPE has no direction, so its coordinates are not read
        // either; a magnetic one goes on with its default azimuth.
        if (electric)
            return true;
    } else {
        // Takes a fixed number of characters, not a token. In "CHTYPE=HX X=0" the three characters
        // are "HX " and the trim leaves "HX".
        m.type = EdiTrim(t.substr(std::min(typeAt, t.size()), electric ? 2 : 3));
    }
    const char second = m.type.size() >= 2 ? m.type[1] : '\0';
    if (electric) {
        // The azimuth implied by the type is a default; an AZM key read further down replaces it.
        if (second == 'X')
            m.azimuth = 0.0;
        else if (second == 'Y')
            m.azimuth = 90.0;
    } else if (!m.type.empty()) {
        if (second == 'X' || second == 'Z')
            m.azimuth = 0.0;
        else if (second == 'Y')
            m.azimuth = 90.0;
    }

    // Shared by all readKey calls and overwritten by each key that is present, so it speaks for
    // the last present key in the order of the calls, not in the order of the text.
    bool lastOk = true;
    auto readKey = [&](const char* key, double& field) -> bool {
        const std::size_t at = EdiFindKeyValue(t, key);
        if (at == std::string::npos)
            return false;
        double v = 0.0;
        lastOk = EdiScanDouble(t.c_str() + std::min(at, t.size()), v);
        if (lastOk)
            field = v;
        return true;
    };
    // True when the key is there, even if its number cannot be read; ReadDefineMeas then does not
    // put another channel's azimuth in its place.
    const bool azm = readKey("AZM", m.azimuth);
    if (hadAzimuth)
        *hadAzimuth = azm;
    readKey("X", m.x);
    readKey("Y", m.y);
    readKey("Z", m.z);
    if (electric) {
        readKey("X2", m.x2);
        readKey("Y2", m.y2);
        readKey("Z2", m.z2);
        // The length is taken along the channel's own axis: an X channel from x = -50 to x2 = 50
        // has length 100, whatever its y values are.
        if (second == 'X')
            m.dipoleLength = std::fabs(m.x2 - m.x);
        else if (second == 'Y')
            m.dipoleLength = std::fabs(m.y2 - m.y);
    }
    return lastOk;
}

// ---------------------------------------------------------------- lines

bool EdiFileReader::ReadLine(std::string& line)
{
    line.clear();
    if (!m_file || m_eof)
        return false;
    if (!std::fgets(m_lineBuffer, sizeof m_lineBuffer, m_file)) {
        m_eof = true;
        return false;
    }
    // Line numbers for messages: a line longer than the buffer arrives in
    // pieces that all belong to one line.
    const std::string raw(m_lineBuffer);
    if (m_atLineStart)
        ++m_lineNumber;
    m_atLineStart = !raw.empty() && raw.back() == '\n';
    // A last line without a line end is still a line: the file's last
    // block must not be lost to it.
    line = EdiTrim(CutComment(raw));
    return true;
}

// Restores the position together with the line count, so that messages still name the right line
// after going back. Block and section names are not part of a mark: they stay as the last
// SplitLine left them. If the seek fails nothing changes.
void EdiFileReader::SeekTo(const FileMark& mark)
{
    if (m_file && std::fseek(m_file, static_cast<long>(mark.position), SEEK_SET) == 0) {
        m_eof = false;
        m_lineNumber = mark.lineNumber;
        m_atLineStart = mark.atLineStart;
    }
}

EdiFileReader::FileMark EdiFileReader::Tell() const
{
    FileMark mark;
    mark.position = m_file ? static_cast<long long>(std::ftell(m_file)) : 0;
    mark.lineNumber = m_lineNumber;
    mark.atLineStart = m_atLineStart;
    return mark;
}

// Sorts a line into section, comment, block, key with value, or plain text. m_isBlockLine and
// m_isSectionLine describe this line alone, while the block and section names stay in force until
// another such line comes. ">ZXYR ROT=ZROT" sets block name "ZXYR" and block text "ZXYR ROT=ZROT".
void EdiFileReader::SplitLine(const std::string& rawLine, std::string& key, std::string& value)
{
    m_isBlockLine = false;
    m_isSectionLine = false;
    const std::string line = EdiTrim(rawLine);
    const char c1 = line.size() > 0 ? line[0] : ' ';
    const char c2 = line.size() > 1 ? line[1] : ' ';
    // The block name is left alone here, so after a section line it still names the block before
    // it; callers must look at m_isSectionLine or m_sectionName.
    if (c1 == '>' && c2 == '=') {
        m_isSectionLine = true;
        m_sectionName = EdiTrim(line.substr(2));
        key = "SECTION";
        value = m_sectionName;
        return;
    }
    // A comment line changes neither name and is no block line, so it may stand in the middle of a
    // data block without ending it.
    if (c1 == '>' && c2 == '!') {
        key = "COMMENT";
        value = line.substr(2);
        return;
    }
    if (c1 == '>') {
        m_isBlockLine = true;
        const std::size_t blank = EdiFindBlank(line, 1);
        m_blockName = EdiTrim(blank == std::string::npos ? line.substr(1) : line.substr(1, blank - 1));
        key = "BLOCK";
        value = line.substr(1);
        m_blockText = value;
        return;
    }
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 0) {
        // Keys are upper-cased for comparison; values keep their case and, unless quoted, their
        // surrounding blanks. Callers trim where it matters.
        key = EdiUpper(EdiTrim(line.substr(0, eq)));
        value = line.substr(eq + 1);
        if (!value.empty() && value[0] == '"') {
            const std::size_t last = value.rfind('"');
            // rfind returns 0 when the opening quote is the only one; the value is then empty, and
            // last - 1 is not computed from zero.
            value = last > 0 ? value.substr(1, last - 1) : std::string();
        }
        return;
    }
    // Free text of the info block gets its own key, which ReadInfo searches for the file path;
    // elsewhere an empty line is told apart from data.
    if (m_blockName == "INFO")
        key = "INFO";
    else
        key = line.empty() ? "DUMMY" : "DATA";
    value = line;
}

// ---------------------------------------------------------------- sections

void EdiFileReader::ReadHead()
{
    std::string line, key, value;
    if (!ReadLine(line))
        return;
    SplitLine(line, key, value);
    std::string units = "M";
    for (;;) {
        // Marked before each line so that the first line of the next block can be handed back: the
        // loop learns that the head has ended only after reading it.
        const FileMark pos = Tell();
        if (!ReadLine(line) || m_blockName == "END")
            break;
        SplitLine(line, key, value);
        if (m_blockName != "HEAD") {
            SeekTo(pos);
            break;
        }
        if (key == "DATAID") {
            siteId = zr::DecodeLocalText(QByteArray::fromStdString(value));
        } else if (key == "LAT" || key == "LATITUDE") {
            // A colon after the first character means degrees, minutes and seconds; otherwise the
            // value is a decimal number.
            m_header.latitude = value.find(':', 1) != std::string::npos ? ParseDegrees(value) : EdiAtof(value);
        } else if (key == "LONG" || key == "LONGITUDE") {
            m_header.longitude = value.find(':', 1) != std::string::npos ? ParseDegrees(value) : EdiAtof(value);
        } else if (key == "ELEV" || key == "ELEVATION") {
            m_header.elevation = EdiAtof(value);
        } else if (key == "UNITS") {
            units = value;
        } else if (key == "EMPTY") {
            m_emptyValue = value;
            // Remembers whether the whole marker is a number, so that IsEmptyMarker can compare by
            // value and not just by spelling.
            m_hasEmptyNumber = EdiWholeNumber(EdiTrim(value), m_emptyNumber);
        }
    }
    // Done after the loop because UNITS may follow ELEV in the file. An elevation of 100 in feet
    // becomes 30.48 metres.
    if (EdiUpper(EdiTrim(units)) == "FT")
        m_header.elevation *= 0.3048;
    // Brings longitudes counted from 0 to 360 into the range up to 180: 200 becomes -160.
    if (m_header.longitude > 180.0)
        m_header.longitude -= 360.0;
}

void EdiFileReader::ReadInfo()
{
    std::string line, key, value;
    const FileMark start = Tell();
    if (!ReadLine(line))
        return;
    SplitLine(line, key, value);
    int limit = 1000;
    if (key == "MAXINFO")
        limit = zr::Atoi(value.c_str());

    bool siteEntries = false;
    bool latFound = false, lonFound = false, elevFound = false;
    const std::string upperPath = EdiUpper(m_header.filePath);
    // The limit keeps a long info text from being read without end; when it is reached the file
    // position stays where it is.
    for (int i = 0; i < limit; ++i) {
        const bool got = ReadLine(line);
        if (!got || m_blockName != "INFO") {
            SeekTo(start);
            return;
        }
        SplitLine(line, key, value);
        // Lines of the info text may start with ">" and one of these words. Putting the name back
        // keeps such a line from ending the block.
        if (m_blockName == "LATITUDE" || m_blockName == "LONGITUDE" || m_blockName == "ELEVATION" ||
            m_blockName == "AZIMUTH")
            m_blockName = "INFO";
        // The section line is used up here; its name is in m_sectionName, and ReadDefineMeas
        // starts with the line after it.
        if (m_isSectionLine)
            return;
        if (key == "INFO") {
            // A text line that mentions this file's path, in any case but not at its very start,
            // opens the entries of this site. Coordinates that follow replace those of the head
            // until latitude, longitude and elevation have all been found, so entries belonging to
            // other files are not picked up.
            const std::size_t at = upperPath.empty() ? std::string::npos : EdiUpper(value).find(upperPath);
            if (at != std::string::npos && at > 0) {
                siteEntries = true;
                latFound = lonFound = elevFound = false;
            }
        } else if (siteEntries && !value.empty()) {
            if (key == "LATITUDE" || key == "SITE LATITUDE") {
                m_header.latitude = EdiAtof(value);
                latFound = true;
            } else if (key == "LONGITUDE" || key == "SITE LONGITUDE") {
                m_header.longitude = EdiAtof(value);
                lonFound = true;
            } else if (key == "ELEVATION" || key == "SITE ELEVATION") {
                m_header.elevation = EdiAtof(value);
                elevFound = true;
            }
            if (latFound && lonFound && elevFound)
                siteEntries = false;
        }
    }
}

// Reads the channel list. Channels are numbered by their block lines from 0, and m_idx keeps these
// numbers for the spectra. The first five lines are parsed as records and sorted into the input
// pair, the other magnetic and the electric channels; the sixth and seventh only set the remote
// indexes.
void EdiFileReader::ReadDefineMeas()
{
    EdiMeasurement records[5];
    bool remote[5] = {false, false, false, false, false};
    bool remoteX = false, remoteY = false;
    int n = 0;
    std::string line, key, value;
    for (;;) {
        if (!ReadLine(line) || m_blockName == "END")
            break;
        SplitLine(line, key, value);
        if (m_sectionName != "DEFINEMEAS")
            break;
        if (m_isBlockLine) {
            ++n;
            if (n <= 5) {
                EdiMeasurement& rec = records[n - 1];
                bool hadAzimuth = false;
                std::string text = m_blockText;
                if (!ParseMeasurement(text, rec, &hadAzimuth)) {
                    std::string next;
                    if (ReadLine(next)) {
                        // The two lines are joined without a blank, so a line broken right after
                        // "AZM=" finds its number at the start of the next. ParseMeasurement
                        // begins with a fresh record, so nothing of the first attempt remains.
                        text += next;
                        ParseMeasurement(text, rec, &hadAzimuth);
                    }
                }
                const char second = rec.type.size() >= 2 ? rec.type[1] : '\0';
                if (rec.kind == "H" && !rec.type.empty() && rec.type[0] == 'R') {
                    // A remote-reference channel written among the first five
                    // lines (RX, RY) is a reference, not a local sensor.
                    if (second == 'X') {
                        m_idx.rx = n - 1;
                        remoteX = true;
                    } else if (second == 'Y') {
                        m_idx.ry = n - 1;
                        remoteY = true;
                    }
                    // Keeps the record out of the magnetic list below; otherwise a reference
                    // channel would be treated as a further output.
                    remote[n - 1] = true;
                } else if (rec.kind == "H") {
                    if (second == 'X') {
                        m_idx.hx = n - 1;
                        // Without its own AZM the sensor takes the azimuth of the first line, and
                        // a Y sensor that of the second, so channels of one pair stay aligned.
                        if (!hadAzimuth)
                            rec.azimuth = records[0].azimuth;
                    } else if (second == 'Y') {
                        m_idx.hy = n - 1;
                        if (!hadAzimuth)
                            rec.azimuth = records[1].azimuth;
                    } else if (second == 'Z') {
                        m_idx.hz = n - 1;
                    }
                } else if (rec.kind == "E") {
                    if (second == 'X') {
                        m_idx.ex = n - 1;
                        // Electric channels take the azimuths of the first two lines, whatever
                        // their own line says.
                        rec.azimuth = records[0].azimuth;
                    } else if (second == 'Y') {
                        m_idx.ey = n - 1;
                        rec.azimuth = records[1].azimuth;
                    }
                }
            } else if (n == 6) {
                // The sixth line is the remote Hx, or the remote Hy when the
                // remote Hx came earlier.
                if (remoteX && !remoteY)
                    m_idx.ry = 5;
                else
                    m_idx.rx = 5;
            } else if (n == 7) {
                m_idx.ry = 6;
            }
            continue;
        }
        if (key == "REFLAT")
            m_header.refLatitude = value.find(':') != std::string::npos ? ParseDegrees(value) : EdiAtof(value);
        else if (key == "REFLONG")
            m_header.refLongitude = value.find(':') != std::string::npos ? ParseDegrees(value) : EdiAtof(value);
        else if (key == "REFELEV")
            m_header.refElevation = EdiAtof(value);
    }
    // An index of 0 is taken to mean that no remote channel was given; the local channel then
    // serves as its own reference.
    if (m_idx.rx == 0)
        m_idx.rx = m_idx.hx;
    if (m_idx.ry == 0)
        m_idx.ry = m_idx.hy;

    // The two inputs are the first two records, or the third and fourth when the list starts with
    // an electric channel. Both Hx Hy Hz Ex Ey and Ex Ey Hx Hy Hz give the pair Hx, Hy, with Hz as
    // the magnetic and Ex, Ey as the electric outputs.
    const int first = records[0].kind == "E" ? 2 : 0;
    m_pair = {records[first], records[first + 1]};
    for (int i = 0; i < 5; ++i) {
        if (i == first || i == first + 1 || remote[i])
            continue;
        if (records[i].kind == "H")
            m_magnetic.push_back(records[i]);
        else if (records[i].kind == "E")
            m_electric.push_back(records[i]);
    }
}

// Reads the keys of the data section up to its first block line. That line is used up: its name
// and text stay in m_blockName and m_blockText, where ClipCounts and the data readers pick them
// up.
void EdiFileReader::ReadSectionHeader()
{
    m_maxBlocks = 100;
    m_crossSpectra = false;
    std::string line, key, value;
    for (;;) {
        if (!ReadLine(line) || m_blockName == "END")
            break;
        SplitLine(line, key, value);
        if (m_isBlockLine) {
            // Kept apart because the frequency and rotation of a spectra block stand on its
            // opening line, and m_blockText is overwritten by the next one.
            if (m_sectionName == "SPECTRASECT")
                m_spectraHeader = m_blockText;
            break;
        }
        const bool tensor = m_sectionName == "MTSECT" || m_sectionName == "EMAPSECT";
        const bool spectra = m_sectionName == "SPECTRASECT";
        if (!tensor && !spectra)
            break;
        if (spectra)
            m_crossSpectra = true;
        int v = 0;
        if (key == "NFREQ" && EdiScanInt(value.c_str(), v)) {
            m_sectionFrequencyCount = v;
            // Tells a count of 0 in the file from no count at all; ClipCounts treats the two
            // differently.
            m_hasNfreq = true;
        } else if (key == "MAXBLKS" && EdiScanInt(value.c_str(), v)) {
            m_maxBlocks = v;
        } else if (spectra && key == "NCHAN" && EdiScanInt(value.c_str(), v)) {
            m_channelCount = v;
        }
    }
}

// Looks ahead through the data section (the file position is restored) and
// bounds the counts the header gave by the values actually present, so that
// nothing is allocated for data the file does not hold.
void EdiFileReader::ClipCounts()
{
    long long largestBlock = 0;   // tokens of the largest data block
    long long freqBlock = -1;     // tokens of the first FREQ block
    long long blocks = 0;         // data blocks (spectra: one per frequency)
    // Only when the header ended on a block line is there data to count; otherwise the counts stay
    // zero and so does the number of frequencies.
    if (!m_eof && m_blockName != "END" && m_isBlockLine) {
        const FileMark start = Tell();
        std::string name = m_blockName;
        long long tokens = 0;
        blocks = 1;
        auto closeBlock = [&]() {
            largestBlock = std::max(largestBlock, tokens);
            if (name == "FREQ" && freqBlock < 0)
                freqBlock = tokens;
            tokens = 0;
        };
        std::string line;
        while (ReadLine(line)) {
            if (line.empty())
                continue;
            if (line[0] == '>') {
                if (line.size() > 1 && (line[1] == '=' || line[1] == '!'))
                    continue;
                const std::size_t blank = EdiFindBlank(line, 1);
                // Cuts the name as SplitLine does, but without calling it: SplitLine would
                // overwrite the current block name, which the data reader still needs after the
                // look-ahead.
                const std::string next = EdiTrim(blank == std::string::npos ? line.substr(1) : line.substr(1, blank - 1));
                closeBlock();
                if (next == "END") {
                    name.clear();
                    break;
                }
                name = next;
                ++blocks;
                continue;
            }
            // Key lines inside a block are not values; ReadBlockValues skips them as well, and the
            // two counts must agree.
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos && eq > 0)
                continue;
            tokens += static_cast<long long>(EdiCountTokens(line));
        }
        // The name is empty after END, whose branch has already closed the last block. A file that
        // stops without END still has its last block counted here.
        if (!name.empty())
            closeBlock();
        SeekTo(start);
        m_eof = false;
    }

    const int declared = m_sectionFrequencyCount;
    if (m_crossSpectra) {
        const long long nchan = m_channelCount;
        // A spectra block must hold a full square matrix: 7 channels need 49 values. The limit on
        // nchan is tested first so that the product cannot overflow.
        if (nchan <= 0 || nchan > 1000000 || nchan * nchan > largestBlock) {
            if (!m_electric.empty())
                m_notes << QStringLiteral("NCHAN is %1 but the spectra blocks hold at most %2 values; the "
                                          "cross-spectra were not read.")
                               .arg(nchan)
                               .arg(largestBlock);
            m_spectraRefused = true;
            m_sectionFrequencyCount = 0;
            return;
        }
    }
    // Without NFREQ the count comes from the FREQ block, or from the largest block when there is
    // none; spectra have one block per frequency.
    const long long present = m_crossSpectra ? blocks : (freqBlock >= 0 ? freqBlock : largestBlock);
    if (!m_hasNfreq) {
        m_sectionFrequencyCount = static_cast<int>(std::min<long long>(present, INT_MAX));
        if (present > 0)
            m_notes << QStringLiteral("The data section gives no NFREQ; %1 frequencies were taken from the data.")
                           .arg(present);
        return;
    }
    if (declared < 0) {
        m_notes << QStringLiteral("NFREQ is %1; no frequencies were read.").arg(declared);
        m_sectionFrequencyCount = 0;
        return;
    }
    // An NFREQ of 1000000 over blocks of 40 values is cut to 40, so the lists ReadFile sizes from
    // it stay in proportion to the file.
    const long long most = m_crossSpectra ? blocks : largestBlock;
    if (declared > most) {
        m_notes << QStringLiteral("NFREQ is %1 but the file holds only %2; %2 frequencies were read.")
                       .arg(declared)
                       .arg(most);
        m_sectionFrequencyCount = static_cast<int>(most);
    }
}

bool EdiFileReader::IsEmptyMarker(const std::string& token, double value, bool isNumber) const
{
    // The marker is a number: 1.000000e+32 under EMPTY=1.0E32 is the same
    // marker written another way.
    if (isNumber && m_hasEmptyNumber) {
        const double e = m_emptyNumber;
        if (value == e || value == -e)
            return true;
        // A relative tolerance lets the marker be written with fewer digits: for 1.0E32 it is
        // 1e26, so 1.0000005e32 still matches, with either sign. For a marker of 0 it is 0 and
        // only an exact zero matches.
        const double tolerance = 1e-6 * std::fabs(e);
        if (std::isfinite(e) && (std::fabs(value - e) <= tolerance || std::fabs(value + e) <= tolerance))
            return true;
    }
    // Covers markers that are words: with EMPTY=NONE the tokens "NONE" and "-NONE" match, spelled
    // exactly so.
    const std::string marker = EdiTrim(m_emptyValue);
    return !marker.empty() && (token == marker || token == "-" + marker);
}

// Counts every bad token but writes a note only for the first kMaxBadTokenNotes; ReadFile adds one
// closing note with the number of the others. The token is cut to 40 bytes to keep the message
// short.
void EdiFileReader::NoteBadToken(const std::string& token, long long lineNumber)
{
    ++m_badTokenCount;
    if (m_badTokenCount > kMaxBadTokenNotes)
        return;
    m_notes << QStringLiteral("Line %1: \"%2\" in block %3 is not a number; it was read as missing.")
                   .arg(lineNumber)
                   .arg(zr::DecodeLocalText(QByteArray::fromStdString(token.substr(0, 40))),
                        zr::DecodeLocalText(QByteArray::fromStdString(m_valuesBlock)));
}

// Collects the values up to the next block line, which is used up: on return m_blockName and
// m_blockText describe the following block. With fewer than `count` tokens it returns false and
// leaves `values` and `missing` as they were; surplus tokens are ignored.
bool EdiFileReader::ReadBlockValues(std::vector<double>& values, std::vector<int>& missing, std::size_t count)
{
    // The block whose values these are (its line has been read already).
    m_valuesBlock = m_blockName;
    std::vector<std::string> tokens;
    // Where each line's tokens start, with the line's number, so that a value
    // that is not a number can be reported where it stands.
    std::vector<std::pair<std::size_t, long long>> lineStarts;
    std::string line, key, value;
    for (;;) {
        if (!ReadLine(line))
            break; // the end of the file closes the last block; its values count
        SplitLine(line, key, value);
        if (m_isBlockLine)
            break;
        if (key == "DATA" || key == "INFO") {
            std::vector<std::string> more = SplitTokens(line);
            if (more.empty())
                continue;
            lineStarts.emplace_back(tokens.size(), m_lineNumber);
            for (std::string& t : more)
                tokens.push_back(std::move(t));
        }
    }
    if (tokens.size() < count)
        return false;
    values.assign(count, 0.0);
    missing.assign(count, 0);
    std::size_t lineAt = 0;
    for (std::size_t i = 0; i < count; ++i) {
        while (lineAt + 1 < lineStarts.size() && lineStarts[lineAt + 1].first <= i)
            ++lineAt;
        double v = 0.0;
        const bool isNumber = EdiWholeNumber(tokens[i], v);
        if (IsEmptyMarker(tokens[i], v, isNumber)) {
            // The marker's number is stored as well, but the missing flag decides: FillSite looks
            // at the slot's mark before it uses a value.
            values[i] = isNumber ? v : EdiAtof(tokens[i]);
            missing[i] = 1;
            ++m_emptyCount;
        } else if (isNumber) {
            values[i] = v;
        } else {
            missing[i] = 1;
            NoteBadToken(tokens[i], lineStarts.empty() ? 0 : lineStarts[lineAt].second);
        }
    }
    return true;
}

// Finds the slot a block belongs to by its quantity; ReadFile names them "T" and "Z". -1 means
// that the quantity is not kept or that its channels were not defined.
int EdiFileReader::FindTransferFunction(const std::string& quantity) const
{
    for (int i = 0; i < 2; ++i)
        if (m_slots[i].IsSetUp() && EdiTrim(m_slots[i].name) == quantity)
            return i;
    return -1;
}

// Expects the first block line to have been read already. Value i of each block belongs to
// frequency i, so blocks may come in any order, and nothing is sorted until FillSite.
void EdiFileReader::ReadDataBlocks()
{
    const std::size_t n = m_frequencyList.size();
    std::vector<double> values;
    std::vector<int> missing;
    // Components that have had a value block: the real and the imaginary
    // block of one component build one value, which is missing when either
    // block marks it so.
    bool built[2][2][2] = {};
    for (int b = 0; b < m_maxBlocks; ++b) {
        if (m_eof || m_blockName == "END")
            break;
        // Name and text must be taken before ReadBlockValues, which moves both on to the next
        // block.
        const EdiBlockName part = ParseBlockName(m_blockName);
        const std::string ownText = m_blockText;
        if (!ReadBlockValues(values, missing, n))
            continue; // a short block stores nothing: its component keeps its marks
        // The rotation option of the block line that ended the values (at the
        // end of the file, this block's own line).
        const std::string& option = m_eof ? ownText : m_blockText;
        if (part.quantity == "FREQ") {
            for (std::size_t i = 0; i < n; ++i)
                m_frequencyList[i].frequency = values[i];
            continue;
        }
        if (part.quantity.empty() || part.quantity == "DUMMY")
            continue;
        const int slotIndex = FindTransferFunction(part.quantity);
        if (slotIndex < 0)
            continue;
        EdiTransferFunction& slot = m_slots[slotIndex];
        // Guards the indexes into the slot: a tipper has one output row, so a "TYX" block is
        // passed over.
        if (part.row >= slot.outputCount || part.column >= slot.inputCount || static_cast<int>(n) > slot.frequencyCount)
            continue;
        if (part.suffix.empty()) {
            bool& seen = built[slotIndex][part.row][part.column];
            for (std::size_t i = 0; i < n; ++i) {
                const double v = EdiToSingle(values[i]);
                const int f = static_cast<int>(i);
                // Adds and does not assign, so the real and the imaginary block build one complex
                // number whichever comes first.
                slot.Value(f, part.row, part.column) += part.imaginary ? EdiComplex(0.0, v) : EdiComplex(v, 0.0);
                int& mark = slot.Missing(f, part.row, part.column);
                // The first block sets the mark afresh, replacing the one from set-up; the second
                // can only add to it. A good real part with a missing imaginary part gives 1, in
                // either order.
                mark = (seen && mark) || missing[i] ? 1 : 0;
            }
            seen = true;
            const std::size_t rotAt = EdiFindKeyValue(option, "ROT");
            if (rotAt != std::string::npos && !EdiContains(option, "NONE")) {
                if (EdiContains(option, "NORTH")) {
                    std::fill(slot.rotation.begin(), slot.rotation.end(), 0.0);
                    slot.hasRotation = true;
                } else {
                    double angle = 0.0;
                    // A name such as "ZROT" is no number, so the angles stay as they are; they
                    // come from the block with the ROT suffix.
                    if (EdiScanDouble(option.c_str() + std::min(rotAt, option.size()), angle)) {
                        std::fill(slot.rotation.begin(), slot.rotation.end(), angle);
                        slot.hasRotation = true;
                    }
                }
            }
        } else if (part.suffix == "ROT") {
            for (std::size_t i = 0; i < n; ++i)
                slot.rotation[i] = EdiToSingle(values[i]);
            slot.hasRotation = true;
        } else if (part.suffix == "VAR") {
            for (std::size_t i = 0; i < n; ++i)
                slot.Variance(static_cast<int>(i), part.row, part.column) = EdiToSingle(values[i]);
        } else if (part.suffix == "ERR") {
            for (std::size_t i = 0; i < n; ++i) {
                const double e = EdiToSingle(values[i]);
                // An error is stored as a variance, its square: 0.2 becomes 0.04. VAR blocks go in
                // unchanged.
                slot.Variance(static_cast<int>(i), part.row, part.column) = e * e;
            }
        }
    }
}

// Reads frequency, rotation, bandwidth and averages from the opening line of a spectra block. All
// four are zeroed first, so nothing carries over from the block before; without FREQ they stay
// zero.
void EdiFileReader::ParseSpectraHeader(const std::string& text)
{
    m_spectraWork = EdiTrim(text);
    m_spectraFrequency = 0.0;
    m_spectraRotation = 0.0;
    m_spectraBandwidth = 0.0;
    m_spectraAverages = 0.0;
    const std::string& w = m_spectraWork;
    const std::size_t freqAt = EdiFindKeyValue(w, "FREQ");
    if (freqAt == std::string::npos)
        return;
    EdiScanDouble(w.c_str() + std::min(freqAt, w.size()), m_spectraFrequency);
    // A key may stand with blanks or tabs before its "=". A missing key reads
    // from as far into the text as the key and its "=" are long, as the files
    // have always been read; for a header that starts with its block name
    // that finds no number.
    auto from = [&](const char* key) {
        const std::size_t at = EdiFindKeyValue(w, key);
        const std::size_t pos = at == std::string::npos ? std::strlen(key) + 1 : at;
        return w.c_str() + std::min(pos, w.size());
    };
    const char* rot = from("ROTSPEC");
    EdiScanDouble(rot, m_spectraRotation);
    const char* p = rot;
    while (*p && EdiIsSpace(*p))
        ++p;
    if (*p)
        m_spectraHasRotation = true;
    EdiScanDouble(from("BW"), m_spectraBandwidth);
    EdiScanDouble(from("AVGT"), m_spectraAverages);
}

// Turns one matrix per frequency into impedance and, where there is a further magnetic channel,
// tipper. It does nothing without electric channels or when ClipCounts refused the channel count.
void EdiFileReader::ReadSpectra()
{
    if (!m_slots[1].IsSetUp() || m_spectraRefused)
        return;
    const int nchan = m_channelCount;
    // ClipCounts has checked that this product is no larger than the largest block, so the buffers
    // stay in proportion to the file.
    const std::size_t cells = static_cast<std::size_t>(nchan) * static_cast<std::size_t>(nchan);
    std::vector<double> real(cells, 0.0);
    std::vector<int> flags(cells, 0);
    std::vector<double> values;
    std::vector<int> missing;
    bool layoutNoted = false;
    const int count = static_cast<int>(m_frequencyList.size());
    for (int i = 0; i < count; ++i) {
        if (m_eof || m_blockName == "END")
            break;
        // The header must be parsed before the values are read, because reading them runs on to
        // the next block line; its text is saved right afterwards for the next round.
        ParseSpectraHeader(m_spectraHeader);
        m_frequencyList[static_cast<std::size_t>(i)].frequency = m_spectraFrequency;
        const int emptyBefore = m_emptyCount;
        const bool stored = ReadBlockValues(values, missing, cells);
        if (m_isBlockLine)
            m_spectraHeader = m_blockText;
        if (!stored) {
            // Too few values: this frequency has no matrix of its own.
            m_frequencyList[static_cast<std::size_t>(i)].missing = true;
            continue;
        }
        bool allEmpty = cells > 0;
        for (std::size_t c = 0; c < cells; ++c) {
            real[c] = EdiToSingle(values[c]);
            flags[c] = missing[c];
            allEmpty = allEmpty && flags[c] == 1;
        }
        if (allEmpty) {
            // A matrix with nothing in it counts as a missing frequency, not
            // as so many missing values.
            m_emptyCount = emptyBefore;
            ++m_emptySpectraCount;
            m_frequencyList[static_cast<std::size_t>(i)].missing = true;
            continue;
        }
        const EdiMatrix s = CrossSpectralMatrix(real, nchan);
        EdiTransferFunction* tipper = m_slots[0].IsSetUp() ? &m_slots[0] : nullptr;
        // The estimate must stand first in the condition: with layoutNoted in front, && would skip
        // the calculation for all frequencies after the first note.
        if (!EstimateFromSpectra(s, m_spectraAverages, m_spectraRotation, m_spectraHasRotation, m_idx, tipper, m_slots[1], i) &&
            !layoutNoted) {
            m_notes << QStringLiteral("The measurement definitions do not fit the %1 channels of the spectra; "
                                      "no impedance was estimated.")
                           .arg(nchan);
            layoutNoted = true;
        }
    }
}

// ---------------------------------------------------------------- result

void EdiFileReader::FillSite(EdiReadMode mode)
{
    latitude = m_header.latitude;
    longitude = m_header.longitude;
    elevation = m_header.elevation;
    // A position of exactly 0, 0 is taken as none given. All three values then come from the
    // reference position, so the elevation belongs to the same place as the coordinates.
    if (m_header.latitude == 0.0 && m_header.longitude == 0.0) {
        latitude = m_header.refLatitude;
        longitude = m_header.refLongitude;
        elevation = m_header.refElevation;
    }

    const int n = static_cast<int>(m_frequencyList.size());
    frequencyCount = n;
    const EdiTransferFunction& z = m_slots[1];
    const EdiTransferFunction& t = m_slots[0];
    auto present = [n](const EdiTransferFunction& slot, int row, int col) {
        if (!slot.IsSetUp() || row >= slot.outputCount || n > slot.frequencyCount)
            return 0;
        long long sum = 0;
        for (int f = 0; f < n; ++f)
            sum += slot.Missing(f, row, col);
        // A component is present when at least one frequency has a value: marks 1, 0, 1 give 1,
        // marks 1, 1, 1 give 0. With no frequencies both sides are 0 and the component is absent.
        return sum != n ? 1 : 0;
    };
    hasZXX = present(z, 0, 0);
    hasZXY = present(z, 0, 1);
    hasZYX = present(z, 1, 0);
    hasZYY = present(z, 1, 1);
    hasTX = present(t, 0, 0);
    hasTY = present(t, 0, 1);

    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // Only the index list is sorted. The slots stay in file order and are read through it, so
    // frequency and components cannot get out of step.
    EdiSortByFrequency(order, m_frequencyList);

    const auto reserve = static_cast<std::size_t>(n);
    frequencies.reserve(reserve);
    auto appendComponent = [&](const EdiTransferFunction& slot, int f, int row, int col, std::vector<double>& re,
                               std::vector<double>& im, std::vector<double>& var) {
        if (slot.Missing(f, row, col)) {
            // A missing value still takes an entry, which keeps each filled list as long as
            // `frequencies` and in the same order.
            re.push_back(EDI_MISSING_VALUE);
            im.push_back(EDI_MISSING_VALUE);
            var.push_back(EDI_MISSING_VALUE);
            return;
        }
        const EdiComplex v = slot.Value(f, row, col);
        re.push_back(EdiOrMissing(v.real()));
        im.push_back(EdiOrMissing(v.imag()));
        var.push_back(EdiOrMissing(slot.Variance(f, row, col)));
    };
    auto appendRhoPhase = [&](double freq, int f, int row, int col, std::vector<double>& rho,
                              std::vector<double>& phase, std::vector<double>& rhoMax, std::vector<double>& rhoMin,
                              std::vector<double>& phaseMax, std::vector<double>& phaseMin) {
        if (z.Missing(f, row, col)) {
            for (std::vector<double>* v : {&rho, &phase, &rhoMax, &rhoMin, &phaseMax, &phaseMin})
                v->push_back(EDI_MISSING_VALUE);
            return;
        }
        const EdiResistivityPhase r = ApparentResistivityPhase(freq, z.Value(f, row, col), z.Variance(f, row, col));
        rho.push_back(EdiOrMissing(r.rho));
        phase.push_back(EdiOrMissing(r.phase));
        rhoMax.push_back(EdiOrMissing(r.rhoMax));
        rhoMin.push_back(EdiOrMissing(r.rhoMin));
        phaseMax.push_back(EdiOrMissing(r.phaseMax));
        phaseMin.push_back(EdiOrMissing(r.phaseMin));
    };

    for (int f : order) {
        const double freq = m_frequencyList[static_cast<std::size_t>(f)].frequency;
        frequencies.push_back(freq);
        const bool hasZ = z.IsSetUp() && n <= z.frequencyCount;
        const bool hasT = t.IsSetUp() && n <= t.frequencyCount;
        // ImpedanceTipper fills real, imaginary and variance lists; the other mode fills apparent
        // resistivity and phase for XY and YX. Lists of absent components stay empty, so callers
        // must check the has flags before indexing.
        if (mode == ImpedanceTipper) {
            if (hasZ) {
                if (hasZXX)
                    appendComponent(z, f, 0, 0, zxxReal, zxxImag, zxxVar);
                if (hasZXY)
                    appendComponent(z, f, 0, 1, zxyReal, zxyImag, zxyVar);
                if (hasZYX)
                    appendComponent(z, f, 1, 0, zyxReal, zyxImag, zyxVar);
                if (hasZYY)
                    appendComponent(z, f, 1, 1, zyyReal, zyyImag, zyyVar);
            }
            if (hasT) {
                if (hasTX)
                    appendComponent(t, f, 0, 0, txReal, txImag, txVar);
                if (hasTY)
                    appendComponent(t, f, 0, 1, tyReal, tyImag, tyVar);
            }
        } else if (hasZ) {
            if (hasZXY)
                appendRhoPhase(freq, f, 0, 1, rhoXY, phaseXY, rhoXYMax, rhoXYMin, phaseXYMax, phaseXYMin);
            if (hasZYX)
                appendRhoPhase(freq, f, 1, 0, rhoYX, phaseYX, rhoYXMax, rhoYXMin, phaseYXMax, phaseYXMin);
        }
    }
}

// Brings the reader back to its state before any file. A new member that a file can change belongs
// here, or its value leaks into the next file read.
void EdiFileReader::Reset()
{
    // Assigns just the inherited site part, which clears all result lists in one step.
    static_cast<EdiSiteData&>(*this) = EdiSiteData();
    m_spectraWork.clear();
    m_blockText.clear();
    m_spectraHeader.clear();
    m_isBlockLine = m_isSectionLine = false;
    m_blockName.clear();
    m_sectionName.clear();
    m_emptyValue.clear();
    m_emptyCount = m_emptySpectraCount = 0;
    m_maxBlocks = 100;
    m_idx = EdiChannelIndexes();
    m_header = EdiHeaderInfo();
    m_sectionFrequencyCount = 0;
    m_hasNfreq = false;
    m_channelCount = 0;
    m_crossSpectra = false;
    m_pair.clear();
    m_magnetic.clear();
    m_electric.clear();
    m_slots[0] = EdiTransferFunction();
    m_slots[1] = EdiTransferFunction();
    m_frequencyList.clear();
    m_spectraRefused = false;
    m_spectraFrequency = m_spectraRotation = m_spectraBandwidth = m_spectraAverages = 0.0;
    m_spectraHasRotation = false;
    m_notes.clear();
    m_hasEmptyNumber = false;
    m_emptyNumber = 0.0;
    m_lineNumber = 0;
    m_atLineStart = true;
    m_badTokenCount = 0;
    m_valuesBlock.clear();
}

// Returns 0 when the file cannot be opened, with the reader already emptied, and 1 otherwise, even
// if no frequency was found; frequencyCount and the notes tell how much was read.
int EdiFileReader::ReadFile(const QString& path, EdiReadMode mode)
{
    // A reader used for a second file starts from scratch.
    Reset();
    m_referenceAzimuth = 0.0;
    m_layout = "orthogonal";
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return 0;
    m_file = f;
    m_eof = false;
    // Must be set before ReadInfo, which looks for this path in the info text, and after Reset,
    // which clears the header.
    m_header.filePath = QFile::encodeName(path).toStdString();

    ReadHead();
    ReadInfo();
    ReadDefineMeas();
    // The default channel count is the input pair plus the outputs: Hx Hy Hz Ex Ey gives 2 + 1 + 2
    // = 5. It is set before the section header is read so that NCHAN there can replace it.
    m_channelCount = 2 + static_cast<int>(m_magnetic.size()) + static_cast<int>(m_electric.size());
    ReadSectionHeader();
    ClipCounts();

    // Sized after ClipCounts, so the slots and the frequency list are never larger than the data
    // present.
    const int nf = m_sectionFrequencyCount > 0 ? m_sectionFrequencyCount : 0;
    if (!m_magnetic.empty())
        m_slots[0].SetUp("T", "H", nf, 1);
    if (!m_electric.empty())
        m_slots[1].SetUp("Z", "E", nf, 2);
    m_frequencyList.assign(static_cast<std::size_t>(nf), EdiFrequency());

    if (m_crossSpectra)
        ReadSpectra();
    else
        ReadDataBlocks();

    std::fclose(m_file);
    m_file = nullptr;
    if (m_badTokenCount > kMaxBadTokenNotes)
        m_notes << QStringLiteral("%1 more values were not numbers and were read as missing.")
                       .arg(m_badTokenCount - kMaxBadTokenNotes);

    // Transfer functions estimated from spectra are still in the directions of the sensors and are
    // turned here to the reference azimuth. Values from data blocks are passed on as the file
    // gives them.
    if (m_crossSpectra) {
        const EdiMeasurement none;
        const EdiMeasurement& in1 = m_pair.size() > 0 ? m_pair[0] : none;
        const EdiMeasurement& in2 = m_pair.size() > 1 ? m_pair[1] : none;
        RotateTransferFunction(m_slots[0], in1, in2, m_magnetic, m_referenceAzimuth);
        RotateTransferFunction(m_slots[1], in1, in2, m_electric, m_referenceAzimuth);
    }
    // Comes last because it copies the slots into the result lists; a rotation after it would not
    // reach them.
    FillSite(mode);
    return 1;
}
