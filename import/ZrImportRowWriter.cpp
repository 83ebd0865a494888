/*
 * Turns split text lines into cells of database lines. BuildImportPlan reduces the column records
 * to a plan, and MakeImportChannels creates the channels and fills in the index and text flag that
 * parsing and placing rely on, so it has to run before them. ImportBlockPipeline reads blocks in
 * file order and has worker tasks cut and parse them into ParsedBlock cells. ImportLinePlacer
 * takes those rows into per-line buffers and writes whole channels: BeginGroup selects the line,
 * WriteRow fills it, and Flush writes what is still held. ImportRunStart keeps the state needed to
 * go back.
 */
#include "import/ZrImportRowWriter.h"

#include <algorithm>
#include <array>
#include <thread>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <string>

#include "import/ZrImportTextReader.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/text/ZrText.h"

namespace zrimport {

namespace {

// Open lines keep their channels in memory until written; past this many
// cells every line but the current one is written out.
constexpr qint64 kMaxBufferedCells = qint64(1) << 25;
// A line left with at least this many cells is written out at once (one that
// comes back later is read again).
constexpr qint64 kWriteOutCells = qint64(1) << 16;

bool IsImportedType(int type) { return type == Data || type == Array; }

// Index of the record that carries a column's array settings: its array's
// first column, or the column itself when its array index is no array head.
int ArrayHead(const ColumnParamList& columns, int i)
{
    const int head = columns[size_t(i)].m_nArrayIndex;
    // An index of -1, one past the list, or one whose column is no longer of type Array all fail
    // here. Such a column then stands as an array of its own, and the plan numbers it as element
    // 1.
    if (head >= 0 && size_t(head) < columns.size() && columns[size_t(head)].m_nColumnType == Array)
        return head;
    return i;
}

} // namespace

// Returns an empty string on success, else the message to show. The plan is reset first and its
// columns are added only after all name checks have passed, so after a failure it holds no
// columns.
QString BuildImportPlan(const ColumnParamList& columns, bool lastLineColumn, bool numericNullRule,
                        ImportPlan& plan)
{
    plan = ImportPlan();
    std::vector<int> imported;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int type = columns[i].m_nColumnType;
        // With line columns at 2 and 5, `lastLineColumn` picks 5, because each later one
        // overwrites the earlier; without it the test on plan.lineColumn keeps 2.
        if (IsImportedType(type))
            imported.push_back(int(i));
        else if (type == Lines && (lastLineColumn || plan.lineColumn < 0))
            plan.lineColumn = int(i);
    }
    if (imported.empty())
        return QStringLiteral("No data was imported.");

    // Names that would give one channel twice.
    for (size_t j = 0; j < imported.size(); ++j) {
        const ColumnParam& a = columns[size_t(imported[j])];
        const bool aArray = a.m_nColumnType == Array;
        const int aHead = aArray ? ArrayHead(columns, imported[j]) : -1;
        for (size_t k = j + 1; k < imported.size(); ++k) {
            const ColumnParam& b = columns[size_t(imported[k])];
            const bool bArray = b.m_nColumnType == Array;
            // Names are compared without regard to case, and only plain with plain or array with
            // array. A plain column and an array may share a name, since the array's channels
            // carry an element number, as in A[1].
            if (!aArray && !bArray) {
                if (a.m_strName.compare(b.m_strName, Qt::CaseInsensitive) == 0)
                    return QStringLiteral("The name of column %1 is the same as the name of column %2!")
                        .arg(a.m_strName)
                        .arg(k);
            } else if (aArray && bArray) {
                const int bHead = ArrayHead(columns, imported[k]);
                // Columns with the same head are elements of one array and share its name by
                // design, so only different heads can clash.
                if (bHead != aHead
                    && a.m_strName.compare(columns[size_t(bHead)].m_strName, Qt::CaseInsensitive) == 0)
                    return QStringLiteral("The name of the array %1 is the same as the name of column %2!")
                        .arg(a.m_strName)
                        .arg(k);
            }
        }
    }

    QString previousArray;
    int previousHead = -1;
    int element = 0;
    for (int i : imported) {
        const ColumnParam& own = columns[size_t(i)];
        ImportColumn c;
        c.field = i;
        c.array = own.m_nColumnType == Array;
        // Three columns under one head named A become A[1], A[2] and A[3]. Plain columns in
        // between leave previousHead and previousArray alone, so they don't restart the numbering.
        const int head = c.array ? ArrayHead(columns, i) : i;
        const ColumnParam& rec = columns[size_t(head)];
        if (c.array) {
            c.arrayName = rec.m_strName;
            // Numbers restart with each array (a new first column or a new name).
            if (head != previousHead || c.arrayName.compare(previousArray, Qt::CaseInsensitive) != 0)
                element = 1;
            else
                ++element;
            previousArray = c.arrayName;
            previousHead = head;
            c.element = element;
            c.channelName = QStringLiteral("%1[%2]").arg(c.arrayName).arg(element);
        } else {
            c.channelName = own.m_strName;
        }
        // Type, unit, channel format and clear characters come from the array's first column, so
        // all elements agree on them. The null text and the format used to read a value stay those
        // of the column itself.
        c.dataType = rec.m_nDataType;
        c.unit = rec.m_strUnit;
        c.channelFormat = rec.m_nDataFormat;
        c.clear = ImportTokens(rec.m_strClearChars);
        c.nullText = own.m_strNull;
        c.valueFormat = own.m_nDataFormat;
        // Only a null text that is a number stands for a number: "N/A" must
        // not turn genuine zeros (what atof makes of it) into gaps.
        if (numericNullRule && !c.nullText.isEmpty() && ProcessTools::IsAllNumber(c.nullText) == 1) {
            // Lets a null text match by value as well as by spelling: with "-999.25" as null text,
            // a field "-999.250" differs as text but is still taken as null once it is parsed.
            c.nullIsNumber = true;
            c.nullNumber = zr::Atof(c.nullText);
        }
        plan.columns.push_back(std::move(c));
    }
    return QString();
}

// Returns false only on an error. A cancelled run returns true with `cancelled` set and the
// channel indexes not yet looked up, so the caller has to test `cancelled` before using the plan.
bool MakeImportChannels(ZrDataBase& db, ImportPlan& plan, const std::function<bool()>& poll, bool& cancelled,
                        QString& error)
{
    cancelled = false;
    for (ImportColumn& c : plan.columns) {
        if (db.ExistChannelName(c.channelName)) {
            // An existing channel keeps its own unit and format. The flag matters again in
            // WriteRow, where the mode kModeMerge fills only channels created by this import.
            c.created = false;
            continue;
        }
        int index = -1;
        // Elements count from 1 in the channel name but from 0 in this call, so A[1] is inserted
        // as member 0.
        if (c.array)
            index = db.InsertArrayChannel(c.arrayName, c.element - 1, c.dataType);
        else
            index = db.AddChannel(c.channelName, c.dataType, 1);
        if (index < 0) {
            const QString why = db.GetLastError();
            error = why.isEmpty() ? QStringLiteral("The channel %1 could not be created.").arg(c.channelName)
                                  : QStringLiteral("The channel %1 could not be created: %2").arg(c.channelName, why);
            return false;
        }
        db.SetChannelUnit(index, c.unit);
        db.SetChannelFormat(index, c.channelFormat);
        c.created = true;
        if (poll && !poll()) {
            cancelled = true;
            return true;
        }
    }
    // Inserting array members moves later columns: indexes are looked up
    // once every channel exists.
    for (ImportColumn& c : plan.columns) {
        c.channel = db.GetChannelIndex(c.channelName);
        ChannelHead head;
        if (c.channel < 0 || !db.GetChannelHead(c.channel, head)) {
            error = QStringLiteral("The channel %1 could not be found after it was created.").arg(c.channelName);
            return false;
        }
        // The style is read back from the database instead of being taken from the plan, because a
        // channel that already existed may be of another type than the column asks for. The parser
        // and the placer both choose between texts and numbers by this flag.
        c.text = head.dataStyle != ZR_STYLE_NUMERIC;
    }
    return true;
}

std::vector<int> ImportedChannels(const ImportPlan& plan)
{
    std::vector<int> channels;
    channels.reserve(plan.columns.size());
    for (const ImportColumn& c : plan.columns)
        if (c.channel >= 0)
            channels.push_back(c.channel);
    return channels;
}

// ---------------------------------------------------------------- splitting

ImportRunStart::ImportRunStart(ZrDataBase& db, unsigned& counter)
    : m_db(db), m_counter(counter), m_counterBefore(counter), m_currentBefore(db.GetIndex())
{
    // The checkpoint comes before the placeholder line is deleted, so that this deletion is among
    // the changes Back can undo.
    m_db.SetCheckpoint();
    m_canUndo = m_db.HasCheckpoint();
    // An empty database loses its placeholder line; going back restores it.
    if (m_db.IsEmptyDb()) {
        // The current line and the X and Y indexes are dropped before the line goes, so none of
        // them is left pointing at a deleted line.
        m_db.SetIndex(-1);
        m_db.SetXIndex(-1);
        m_db.SetYIndex(-1);
        if (m_db.GetLineCount() > 0)
            m_db.DeleteLine(0, 1);
    }
}

// Ends a run that failed or was cancelled: restores the database, the current line and the
// caller's counter, then fills the result. The checkpoint is used up here. Without one the message
// says that the changes stay.
void ImportRunStart::Back(AsciiImportResult& result, AsciiImportResult::Outcome outcome, const QString& message)
{
    m_db.ResumeDB();
    m_db.ClearCheckpoint();
    // Going back does not bring back "no current line" by itself.
    if (m_db.GetIndex() != m_currentBefore)
        m_db.SetIndex(m_currentBefore);
    m_counter = m_counterBefore;
    result.outcome = outcome;
    result.message = message;
    if (!m_canUndo)
        result.message += QStringLiteral("\nThe changes made so far could not be undone: %1").arg(m_db.GetLastError());
    result.firstLine = -1;
}

// Prepares both token lists once, so that cutting a line needs no further look at the options. A
// single separator longer than one character turns off the fast path of Cut for every line;
// m_sepChars may then be incomplete and is not used.
ImportLineSplitter::ImportLineSplitter(const SeparatorOptions& options, const SplitSettings& split)
    : m_split(split), m_retain(options.m_nRetain)
{
    options.GetClearCharacters(m_lineClear);
    options.GetSeparators(m_separators);
    m_singleChars = !m_separators.isEmpty();
    for (const QString& s : m_separators) {
        if (s.size() != 1) {
            m_singleChars = false;
            break;
        }
        if (!m_sepChars.contains(s))
            m_sepChars += s;
    }
}

// Returns false only for a line that is blank before any clearing; such a line is no row at all.
// The views handed back point into `line` or into m_scratch, so they hold only until `line`
// changes or Cut is called again.
bool ImportLineSplitter::Cut(QString& line, std::vector<QStringView>& fields)
{
    fields.clear();
    QStringView view(line);
    if (view.trimmed().isEmpty())
        return false;
    if (!m_lineClear.isEmpty()) {
        ClearCharacters(line, m_lineClear, m_retain);
        // Clearing changes the string and may move or shorten its data, so the earlier view must
        // not be used any longer.
        view = QStringView(line);
    }
    if (m_split.fixedWidth) {
        // Fixed-width lines are cut as they stand: trimming would move every
        // field behind leading blanks.
        qsizetype pos = 0;
        const qsizetype n = view.size();
        // Widths 5 and 5 cut a line of 12 characters into fields of 5, 5 and 2. A line of 7 gives
        // 5 and 2, and a line of exactly 5 gives one field, as the loop stops at the end of the
        // text.
        for (int w : m_split.widths) {
            if (pos >= n)
                break;
            // A negative width takes no characters but still adds an empty field, so the fields
            // after it keep their numbers.
            const qsizetype take = w < 0 ? 0 : std::min<qsizetype>(w, n - pos);
            fields.push_back(view.mid(pos, take));
            pos += take;
        }
        if (pos < n)
            fields.push_back(view.mid(pos));
        return true;
    }
    view = view.trimmed();
    if (view.isEmpty())
        return true;  // cleared to nothing: a row without fields
    if (m_separators.isEmpty() || m_separators.front().isEmpty()) {
        fields.push_back(view);
        return true;
    }
    // Quotes and longer separators need the general splitter, which consumes its text; it
    // therefore gets a copy. Its fields live in m_scratch, which keeps the views below valid after
    // this block ends.
    if (!m_singleChars || view.contains(QLatin1Char('"'))) {
        QString text = view.toString();
        SplitImportLine(text, m_separators, m_split, m_scratch);
        for (const QString& f : m_scratch)
            fields.push_back(QStringView(f));
        return true;
    }
    // Every separator is one character: each of them ends a field, which is
    // what replacing the others by the first and cutting at it gives.
    const QChar* p = view.data();
    qsizetype start = 0;
    qsizetype end = view.size();
    const bool oneSep = m_sepChars.size() == 1;
    // There is at least one character here: m_singleChars is true only when the list is not empty
    // and each separator is exactly one character.
    const QChar sep0 = m_sepChars.at(0);
    auto isSep = [&](QChar c) { return oneSep ? c == sep0 : m_sepChars.contains(c); };
    qsizetype i = 0;
    while (true) {
        while (i < end && !isSep(p[i]))
            ++i;
        if (i >= end)
            break;
        fields.push_back(view.mid(start, i - start));
        start = i + 1;
        // The run after a separator is skipped, and separators at the end of the line are cut off
        // as well. With comma and `repeat`, ",,a,b,," gives an empty field, a and b: the leading
        // run still ends one empty field.
        if (m_split.repeat) {
            while (start < end && isSep(p[start]))
                ++start;
            while (end > start && isSep(p[end - 1]))
                --end;
        }
        // Nothing follows the last separator, so no empty field is added. Without `repeat`,
        // "a,,b," gives a, an empty field and b.
        if (start >= end)
            return true;
        i = start;
    }
    fields.push_back(view.mid(start, end - start));
    return true;
}

// ---------------------------------------------------------------- values

bool ParseImportNumber(QStringView text, double& value)
{
    // The grammar IsAllNumber accepts: blanks, sign, digits with at most one
    // point (one digit at least), an exponent with digits, blanks. Checked
    // while the characters are narrowed for from_chars; short plain decimals
    // are read on the way.
    const QChar* p = text.data();
    qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && p[i].isSpace())
        ++i;
    while (n > i && p[n - 1].isSpace())
        --n;
    // No value needs more than about 800 digits, and reading a longer run
    // takes time in the square of its length: such a field is no number.
    constexpr qsizetype kLongestNumber = 4096;
    if (n - i > kLongestNumber)
        return false;
    std::array<char, 72> small;
    std::string big;
    char* out = small.data();
    // The extra character is room for the terminating zero that the Atof fallback needs. Ordinary
    // fields fit the array on the stack and cost no allocation.
    if (n - i + 1 > qsizetype(small.size())) {
        big.resize(size_t(n - i + 1));
        out = big.data();
    }
    char* const first = out;
    bool negative = false;
    if (i < n && (p[i] == u'+' || p[i] == u'-')) {
        // The sign is kept apart and not copied to the buffer, because from_chars does not accept
        // a leading plus. Both ways of reading apply it at the end.
        negative = p[i] == u'-';
        ++i;
    }
    std::uint64_t mantissa = 0;
    int mantissaDigits = 0;  // digits taken into the mantissa (leading zeros not counted)
    bool exact = true;       // the mantissa holds every digit
    auto takeDigits = [&](bool intoMantissa) {
        int count = 0;
        while (i < n) {
            const char16_t c = p[i].unicode();
            if (c < u'0' || c > u'9')
                break;
            *out++ = char(c);
            if (intoMantissa) {
                // Nineteen digits always fit 64 bits, twenty may not. Leading zeros leave the
                // mantissa at 0 and are not counted, so "0.00012" uses up only two of the
                // nineteen.
                if (mantissaDigits < 19) {
                    mantissa = mantissa * 10 + unsigned(c - u'0');
                    if (mantissa != 0)
                        ++mantissaDigits;
                } else {
                    exact = false;
                }
            }
            ++i;
            ++count;
        }
        return count;
    };
    int digits = takeDigits(true);
    int fraction = 0;
    if (i < n && p[i] == u'.') {
        *out++ = '.';
        ++i;
        fraction = takeDigits(true);
        digits += fraction;
    }
    // Digits on either side of the point will do, so "5." and ".5" pass while a lone "." or a lone
    // sign does not.
    if (digits == 0)
        return false;
    bool hasExponent = false;
    if (i < n && (p[i] == u'e' || p[i] == u'E')) {
        hasExponent = true;
        *out++ = 'e';
        ++i;
        if (i < n && (p[i] == u'+' || p[i] == u'-'))
            *out++ = char(p[i++].unicode());
        if (takeDigits(false) == 0)
            return false;
    }
    if (i != n)
        return false;
    // Both the mantissa and the power of ten are exact doubles: one division
    // rounds correctly, as from_chars would.
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // For "-12.50" the mantissa is 1250 with two fraction digits, so 1250 / 100 gives 12.5 and the
    // sign makes it -12.5. The limit of 22 also keeps the index inside the table.
    if (!hasExponent && exact && mantissa <= (std::uint64_t(1) << 53) && fraction <= 22) {
        const double v = double(mantissa) / kPow10[fraction];
        value = negative ? -v : v;
        return true;
    }
    double v = 0.0;
    const auto res = std::from_chars(first, out, v, std::chars_format::general);
    // On this result from_chars leaves `v` untouched, so without the fallback a tiny number and a
    // huge one would both read as the initial 0.
    if (res.ec == std::errc::result_out_of_range) {
        *out = '\0';
        v = zr::Atof(first);  // what atof gives: 0 for tiny numbers, infinity for huge ones
    } else if (res.ec != std::errc() || res.ptr != out) {
        return false;
    }
    // A number too large for a double ends here as unreadable, so no infinity reaches a channel.
    // `value` is written only when the function returns true.
    if (!std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

// Splits a line text into type and number by taking the first character as the type, so "L100"
// gives the number "100". A text of type "Defined" that does not begin with D or d has no such
// prefix and stays whole. An empty number becomes "0".
void ImportLineName(const QString& text, bool styleFromWholeText, QString& type, QString& number)
{
    type = ProcessTools::GetLineStyle(styleFromWholeText ? text : text.left(1));
    number = text.mid(1);
    if (type == QLatin1String("Defined") && !text.startsWith(QLatin1Char('D'), Qt::CaseInsensitive))
        number = text;
    number = number.trimmed();
    if (number.isEmpty())
        number = QStringLiteral("0");
}

// ---------------------------------------------------------------- blocks

void ParseImportBlock(const QByteArray& bytes, bool utf8, const ImportParseSetup& setup, ParsedBlock& out)
{
    const size_t ncols = setup.columns.size();
    // A recycled block keeps the memory of its vectors.
    out.rows = out.lines = 0;
    out.lineTexts.clear();
    out.missingLine = -1;
    out.error.clear();
    // Resizing keeps the Column objects that are already there, and clear() on their vectors keeps
    // the capacity, so a block used again seldom has to allocate.
    out.columns.resize(ncols);
    // About one row per 40 bytes: enough room for most files at once.
    const size_t guess = size_t(bytes.size() / 40 + 16);
    for (ParsedBlock::Column& col : out.columns) {
        col.cells.clear();
        col.values.clear();
        col.texts.clear();
        col.cells.reserve(guess);
        col.values.reserve(guess);
    }
    ImportLineSplitter splitter(setup.options, setup.split);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString line;
    QString cleared;
    std::vector<QStringView> fields;
    QString previousLineText;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* lineEnd = nullptr;
        const char* next = nullptr;
        if (!ZrImportTextReader::FindLineEnd(p, end, lineEnd, next))
            lineEnd = next = end;
        // Counts every physical line, blank ones included, while `rows` counts only lines that Cut
        // accepts. Messages need the first number, cell indexes the second.
        ++out.lines;
        ZrImportTextReader::DecodeImportLine(p, lineEnd - p, utf8, decoder, line);
        p = next;
        if (!splitter.Cut(line, fields))
            continue;  // empty after trimming: not a row
        const qint64 r = out.rows++;
        if (setup.lineColumn >= 0) {
            const QStringView text = size_t(setup.lineColumn) < fields.size() ? fields[size_t(setup.lineColumn)]
                                                                               : QStringView();
            // A row without a line text still counts and its cells are still parsed. It adds no
            // entry to lineTexts; only the first such line is noted, counted from 1 within this
            // block.
            if (text.trimmed().isEmpty()) {
                if (out.missingLine < 0)
                    out.missingLine = out.lines;
            } else if (out.lineTexts.empty() || text.compare(previousLineText, Qt::CaseInsensitive) != 0) {
                // An entry marks the row where a new group begins. The texts L1, l1, L1, L2 give
                // entries for rows 0 and 3 only, as case is ignored. The comparison starts afresh
                // in each block, so a line that runs on into the next block gets an entry there
                // too.
                previousLineText = text.toString();
                out.lineTexts.emplace_back(r, previousLineText);
            }
        }
        for (size_t k = 0; k < ncols; ++k) {
            const ImportColumn& c = setup.columns[k];
            ParsedBlock::Column& col = out.columns[k];
            uint8_t cell = ParsedBlock::None;
            double value = ZR_NULL_VALUE;
            QStringView text;
            if (c.field >= 0 && size_t(c.field) < fields.size()) {
                const QStringView field = fields[size_t(c.field)];
                text = field.trimmed();
                if (!c.clear.isEmpty() && !field.isEmpty()) {
                    // `text` may point into `cleared`, which the next column overwrites. That is
                    // why it is copied into col.texts before this pass of the loop ends.
                    cleared = field.toString();
                    ClearCharacters(cleared, c.clear, 0);
                    text = QStringView(cleared).trimmed();
                }
                // Without a null text an empty field is the null. With one, only that text counts,
                // and an empty field goes on to be parsed as text or number.
                const bool isNull = c.nullText.isEmpty() ? text.isEmpty()
                                                         : text.compare(c.nullText, Qt::CaseInsensitive) == 0;
                if (isNull) {
                    cell = ParsedBlock::None;
                } else if (c.text || c.valueFormat != 0) {
                    cell = ParsedBlock::Text;
                } else {
                    cell = ParsedBlock::Value;
                    // A field that is no number remains a Value cell holding ZR_NULL_VALUE. Unlike
                    // None, which leaves the target cell alone, it is passed on to the placer and
                    // written.
                    if (!ParseImportNumber(text, value))
                        value = ZR_NULL_VALUE;
                    else if (c.nullIsNumber && value == c.nullNumber)
                        cell = ParsedBlock::None;
                }
            }
            col.cells.push_back(cell);
            col.values.push_back(value);
            // One text per row is added even when the cell is empty, so that a row number indexes
            // cells, values and texts alike. Plain numeric columns leave `texts` empty.
            if (c.text || c.valueFormat != 0) {
                col.texts.emplace_back();
                if (cell == ParsedBlock::Text)
                    col.texts.back() = text.toString();
            }
        }
    }
}

ImportBlockPipeline::ImportBlockPipeline(ZrImportTextReader& reader, const ImportParseSetup& setup)
    : m_reader(reader), m_setup(setup)
{
    // A few workers: the machine is shared with the rest of the program.
    const unsigned hw = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, which gives one worker. Eight
    // threads give 7, cut down to 4, and so up to five blocks in flight.
    m_workers = std::clamp<size_t>(hw > 1 ? hw - 1 : 1, 1, 4);
}

// The tasks hold a pointer to m_setup, so none may still be running when this object goes.
ImportBlockPipeline::~ImportBlockPipeline()
{
    for (auto& f : m_pending)
        if (f.valid())
            f.wait();
}

// Returns the next parsed block in file order, or null at the end or on an error. The pointer
// holds only until the next call, which puts the block back among the spare ones.
ParsedBlock* ImportBlockPipeline::Next()
{
    if (m_current)
        m_spare.push_back(std::move(m_current));
    // Keeps the workers busy: one block more than workers is in flight.
    while (!m_readAll && m_pending.size() <= m_workers) {
        std::unique_ptr<ParsedBlock> block;
        if (!m_spare.empty()) {
            block = std::move(m_spare.back());
            m_spare.pop_back();
        } else {
            block = std::make_unique<ParsedBlock>();
        }
        if (!m_reader.ReadBlock(block->bytes)) {
            m_readAll = true;
            if (!m_reader.Error().isEmpty() && m_error.isEmpty())
                m_error = m_reader.Error();
            break;
        }
        block->endPosition = m_reader.Position();
        // Read here, on the calling thread; the task gets the value and never touches the reader.
        const bool utf8 = m_reader.IsUtf8();
        const ImportParseSetup* setup = &m_setup;
        m_pending.push_back(std::async(std::launch::async, [block = std::move(block), utf8, setup]() mutable {
            try {
                ParseImportBlock(block->bytes, utf8, *setup, *block);
            } catch (const std::exception&) {
                block->error = QStringLiteral("There is not enough memory to read the file.");
            }
            return std::move(block);
        }));
    }
    if (m_pending.empty() || !m_error.isEmpty())
        return nullptr;
    // Waits for the oldest block even if a later one is ready. This queue order is what keeps the
    // rows in the order of the file.
    m_current = m_pending.front().get();
    m_pending.pop_front();
    if (!m_current->error.isEmpty()) {
        m_error = m_current->error;
        m_current.reset();
        return nullptr;
    }
    // Lines of the blocks handed out before this one. Added to a position counted within the
    // block, such as missingLine, it gives the line of the file.
    m_linesBefore = m_linesNext;
    m_linesNext += m_current->lines;
    return m_current.get();
}

// ---------------------------------------------------------------- placing rows

ImportLinePlacer::ImportLinePlacer(ZrDataBase& db, std::vector<ImportColumn>& columns)
    : m_db(db), m_columns(columns)
{
}

QString ImportLinePlacer::lineKey(const QString& type, const QString& number)
{
    // The control character keeps the two parts apart: without it type "L1" with number "2" and
    // type "L" with number "12" would share one key.
    return type + QChar(0x1F) + number;
}

int ImportLinePlacer::FindLine(const QString& type, const QString& number)
{
    if (!m_namesIndexed) {
        // One pass over the lines instead of a search per line group.
        const int count = m_db.GetLineCount();
        for (int i = 0; i < count; ++i) {
            const ZrLine* line = m_db.GetLine(i);
            if (!line)
                continue;
            const QString key = lineKey(line->GetLineStyle(), line->GetLineNo());
            // When several lines have the same name the first one wins, so rows go to the line
            // with the lowest index.
            if (!m_lineByName.contains(key))
                m_lineByName.insert(key, i);
        }
        m_namesIndexed = true;
    }
    return m_lineByName.value(lineKey(type, number), -1);
}

int ImportLinePlacer::AddLine(const QString& type, const QString& number, QString& error)
{
    const int index = m_db.AddLine(0, QString(), QString());
    if (index < 0) {
        const QString why = m_db.GetLastError();
        error = why.isEmpty() ? QStringLiteral("The line %1 %2 could not be added.").arg(type, number)
                              : QStringLiteral("The line %1 %2 could not be added: %3").arg(type, number, why);
        return -1;
    }
    m_db.SetLineFullName(index, type, number);
    if (m_namesIndexed) {
        ZrLine* line = m_db.GetLine(index);
        // The key is built from what the line reports after it was named, just as FindLine builds
        // its index, so that a later search for this line finds it even if the stored form differs
        // from the arguments.
        const QString key = line ? lineKey(line->GetLineStyle(), line->GetLineNo()) : lineKey(type, number);
        if (!m_lineByName.contains(key))
            m_lineByName.insert(key, index);
    }
    auto lb = std::make_unique<LineBuffer>();
    lb->index = index;
    lb->line = m_db.GetLine(index);
    // Tells column() that there are no earlier cells to read for this line.
    lb->fresh = true;
    lb->columns.resize(m_columns.size());
    m_buffers[index] = std::move(lb);
    return index;
}

void ImportLinePlacer::BeginGroup(int line)
{
    if (m_cur && m_cur->index != line) {
        // A large line is written out when the rows move on: files hold their
        // lines one after the other, and the memory serves the next line.
        qint64 cells = 0;
        for (const ColumnBuffer& cb : m_cur->columns)
            cells += qint64(cb.values.size() + cb.texts.size());
        if (cells >= kWriteOutCells) {
            QString error;
            // A failure can't be returned from here. The first one is kept in m_error, and Flush
            // reports it at the end.
            if (!flushLine(*m_cur, error) && m_error.isEmpty())
                m_error = error;
            m_buffers.erase(m_cur->index);
            m_cur = nullptr;
        }
    }
    auto it = m_buffers.find(line);
    if (it == m_buffers.end()) {
        auto lb = std::make_unique<LineBuffer>();
        lb->index = line;
        lb->line = m_db.GetLine(line);
        // `points` starts at the present length of the line and grows with each added row. It is
        // the length that every channel written by flushLine will get.
        lb->points = lb->line ? lb->line->GetPointCount() : 0;
        lb->columns.resize(m_columns.size());
        it = m_buffers.emplace(line, std::move(lb)).first;
    }
    m_cur = it->second.get();
    // Each group starts again at the first row. A line that comes back later in the file is
    // therefore overwritten from its top in the modes that don't append.
    m_rowInGroup = 0;
    if (m_firstLine < 0)
        m_firstLine = line;
}

ImportLinePlacer::ColumnBuffer& ImportLinePlacer::column(LineBuffer& lb, size_t k)
{
    ColumnBuffer& cb = lb.columns[k];
    if (!cb.loaded) {
        cb.loaded = true;
        // A line this import added held nothing; another line's cells are
        // read once, so that writing the channel whole keeps them.
        ZrChannel* ch = lb.fresh || !lb.line ? nullptr : lb.line->GetChannel(m_columns[k].channel);
        if (ch && ch->GetChannelPointCount() > 0) {
            if (m_columns[k].text)
                cb.texts = ch->GetChannelTexts();
            else
                cb.values = ch->GetChannelValues();
            // Cells read from the database count toward the memory limit just like new ones.
            m_bufferedCells += qint64(m_columns[k].text ? cb.texts.size() : cb.values.size());
        } else if (!m_columns[k].text && !m_valuePool.empty()) {
            // The memory of a line written before, already touched.
            cb.values = std::move(m_valuePool.back());
            m_valuePool.pop_back();
            cb.values.clear();
        }
    }
    return cb;
}

void ImportLinePlacer::writeText(LineBuffer& lb, size_t k, int row, const QString& text)
{
    const ImportColumn& c = m_columns[k];
    if (!c.text) {
        // A numeric column with a data format.
        writeValue(lb, k, row, ProcessTools::FormatStr2Val(c.valueFormat, text));
        return;
    }
    ColumnBuffer& cb = column(lb, k);
    if (cb.texts.size() <= size_t(row)) {
        m_bufferedCells += qint64(row) + 1 - qint64(cb.texts.size());
        cb.texts.resize(size_t(row) + 1);
    }
    QString& cell = cb.texts[size_t(row)];
    // In this mode a cell that already holds something is kept and only gaps are filled;
    // writeValue applies the same rule to numbers.
    if (m_mode == kModeMergeReplace && !cell.isEmpty())
        return;
    cell = text;
    cb.touched = true;
}

void ImportLinePlacer::writeValue(LineBuffer& lb, size_t k, int row, double value)
{
    ColumnBuffer& cb = column(lb, k);
    if (cb.values.size() == size_t(row)) {
        // The usual case: the next row of a line.
        cb.values.push_back(value);
        ++m_bufferedCells;
        cb.touched = true;
        return;
    }
    // Rows skipped since the last write, where this column had no value, are filled with
    // ZR_NULL_VALUE. If the buffer holds 3 values and row 5 is written, it grows to 6 and rows 3
    // and 4 are null.
    if (cb.values.size() < size_t(row)) {
        m_bufferedCells += qint64(row) + 1 - qint64(cb.values.size());
        cb.values.resize(size_t(row) + 1, ZR_NULL_VALUE);
    }
    double& cell = cb.values[size_t(row)];
    if (m_mode == kModeMergeReplace && cell != ZR_NULL_VALUE)
        return;
    cell = value;
    cb.touched = true;
}

void ImportLinePlacer::WriteRow(const ParsedBlock& block, qint64 r)
{
    if (!m_cur)
        return;
    LineBuffer& lb = *m_cur;
    // Further rows for a full line are dropped, and the error makes Flush return false.
    if (lb.points >= zrdb::kMaxPoints) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The line %1 would get more than %2 rows, more than a line can hold.")
                          .arg(lb.line ? lb.line->GetLineFullName() : QString())
                          .arg(zrdb::kMaxPoints);
        return;
    }
    int row;
    // On a line of 3 points the appending modes put the first row of the file at row 3. The other
    // modes overwrite rows 0 to 2 and add the fourth row of the file as row 3.
    if (m_mode == kModeAppend || m_mode == kModeMergeAppend || m_rowInGroup >= lb.points)
        row = lb.points++;
    else
        row = m_rowInGroup;
    ++m_rowInGroup;
    for (size_t k = 0; k < m_columns.size(); ++k) {
        const ParsedBlock::Column& col = block.columns[k];
        const uint8_t cell = col.cells[size_t(r)];
        if (cell == ParsedBlock::None)
            continue;  // no field, or the null text: the cell stays as it is
        if (m_mode == kModeMerge && !m_columns[k].created)
            continue;
        if (cell == ParsedBlock::Value)
            writeValue(lb, k, row, col.values[size_t(r)]);
        else
            writeText(lb, k, row, col.texts[size_t(r)]);
    }
    // The current line is left out because m_cur still points to its buffer. With only one line
    // open there is nothing to release, so its buffer may grow past the limit.
    if (m_bufferedCells > kMaxBufferedCells && m_buffers.size() > 1) {
        // Many lines open at once (line texts that alternate): the others
        // are written now and read again should their turn come back.
        for (auto it = m_buffers.begin(); it != m_buffers.end();) {
            if (it->second.get() == m_cur) {
                ++it;
                continue;
            }
            QString error;
            if (!flushLine(*it->second, error) && m_error.isEmpty())
                m_error = error;
            it = m_buffers.erase(it);
        }
    }
}

bool ImportLinePlacer::flushLine(LineBuffer& lb, QString& error)
{
    if (!lb.line)
        return true;
    bool ok = true;
    for (size_t k = 0; k < lb.columns.size(); ++k) {
        ColumnBuffer& cb = lb.columns[k];
        // A column that was only loaded has no changes to save, so its buffer is dropped without a
        // write.
        if (!cb.touched) {
            m_bufferedCells -= qint64(cb.values.size() + cb.texts.size());
            cb = ColumnBuffer();
            continue;
        }
        ZrChannel* ch = lb.line->GetChannel(m_columns[k].channel);
        bool written = false;
        if (ch) {
            if (m_columns[k].text) {
                // The whole channel is replaced, so the buffer is first brought to the full length
                // of the line. A column whose last rows had no cells would otherwise end short.
                cb.texts.resize(size_t(lb.points));
                written = ch->SetChannelTexts(cb.texts);
            } else {
                cb.values.resize(size_t(lb.points), ZR_NULL_VALUE);
                written = ch->SetChannelData(cb.values.data(), lb.points);
            }
        }
        // Only the first failure sets the message; the remaining columns are still written and
        // their buffers released.
        if (!written && ok) {
            ok = false;
            const QString why = m_db.GetLastError();
            error = QStringLiteral("The values of channel %1 could not be written%2")
                        .arg(m_columns[k].channelName, why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why);
        }
        m_bufferedCells -= qint64(cb.values.size() + cb.texts.size());
        // Keeps at most one spare buffer per column, which column() hands to the next line that
        // needs an empty one.
        if (cb.values.capacity() > 0 && m_valuePool.size() < m_columns.size())
            m_valuePool.push_back(std::move(cb.values));
        cb = ColumnBuffer();
    }
    // Rows the file added without writing a cell (channels that were all
    // there before, in "Merge") still lengthen the line.
    const int have = lb.line->GetPointCount();
    if (ok && have < lb.points)
        lb.line->InsertRow(have, lb.points - have);
    return ok;
}

// Has to be the last call, as rows may exist only in the buffers until then. It writes every open
// line even after an error, returns the earliest message, and leaves no buffer behind.
bool ImportLinePlacer::Flush(QString& error)
{
    bool ok = m_error.isEmpty();
    if (!ok)
        error = m_error;
    for (auto& [index, lb] : m_buffers) {
        QString lineError;
        if (!flushLine(*lb, lineError) && ok) {
            ok = false;
            error = lineError;
        }
    }
    m_buffers.clear();
    m_cur = nullptr;
    m_bufferedCells = 0;
    return ok;
}

// ---------------------------------------------------------------- progress

bool ImportProgressGate::Step(qint64 done, qint64 total, bool force)
{
    // Cancelling is permanent: once the callback has said no, every later call returns false
    // without asking again.
    if (m_cancelled)
        return false;
    if (!m_progress)
        return true;
    // The clock is read every few calls only: rows come by the million.
    const qint64 now = m_clock.elapsed();
    // Calls that come too soon after the last report return true without reaching the callback, so
    // a cancel is noticed at the next report. `force` skips the wait, for a step that has to be
    // shown.
    if (!force && now - m_last < m_interval)
        return true;
    m_last = now;
    if (!m_progress(done, total))
        m_cancelled = true;
    return !m_cancelled;
}

} // namespace zrimport
