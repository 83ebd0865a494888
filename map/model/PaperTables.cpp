/*
 * Loads, looks up and saves two comma-separated tables, paper sizes and page templates, and finds
 * the folders they live in. Both tables work alike: the constructor reads the user's file if there
 * is one, else the one in the program folder, and saving goes to the user's folder alone. Each
 * table owns its records and hands out plain pointers to them. It also keeps the text its records
 * gave after the last read or save, and the destructor saves only if the present text differs. The
 * folder overrides and the message sink are shared by the whole process, so they must be set
 * before a table is constructed to affect its first read.
 */
#include "PaperTables.h"

#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <stdexcept>

namespace zr::model {

namespace {

// A table of a few hundred lines is a few kilobytes; anything this large is
// not one, and reading it whole would only waste memory.
constexpr qint64 kPaperMaxTableFileBytes = 4 * 1024 * 1024;

// An empty folder stays empty instead of becoming "/", because an empty override means that none
// is set.
QString PaperWithSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// A static inside a function is built on first use, so the override also works when called while
// other globals are still being constructed.
QString& PaperProgramFolderOverride()
{
    static QString folder;
    return folder;
}

QString& PaperUserFolderOverride()
{
    static QString folder;
    return folder;
}

PaperMessageSink& PaperSinkSlot()
{
    static PaperMessageSink sink;
    return sink;
}

QString PaperPick(const QString& english, const QString& chinese)
{
    return zr::IsEnglish() ? english : chinese;
}

// Shows a message about a table file and returns the text shown.
QString PaperReport(const QString& english, const QString& chinese)
{
    const QString text = PaperPick(english, chinese);
    const QString caption = PaperPick(QStringLiteral("An error occurred!"), QStringLiteral("发生错误！"));
    // Without a sink the message goes to the log, so a read can report before any user interface
    // exists.
    if (PaperSinkSlot())
        PaperSinkSlot()(text, caption);
    else
        qWarning().noquote() << caption << text;
    return text;
}

// Only ok fills the caller's lines; the other results leave them as they were.
enum class PaperReadResult { ok, missing, unreadable, tooLarge, empty };

// Whole file as text lines (trailing CR stripped, a leading byte-order mark
// dropped).
PaperReadResult PaperReadLines(const QString& path, QStringList& lines)
{
    if (!QFileInfo::exists(path))
        return PaperReadResult::missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PaperReadResult::unreadable;
    if (file.size() > kPaperMaxTableFileBytes)
        return PaperReadResult::tooLarge;
    // Asks for one byte more than the limit, so a file that grew after the size check is still
    // recognised as too large and not cut off silently.
    const QByteArray bytes = file.read(kPaperMaxTableFileBytes + 1);
    if (bytes.size() > kPaperMaxTableFileBytes)
        return PaperReadResult::tooLarge;
    if (bytes.isEmpty())
        return PaperReadResult::empty;
    QString text = zr::DecodeLocalText(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A file that ends in a line break yields an empty last line here; it splits into no fields,
    // and the table readers skip it as too short.
    lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return PaperReadResult::ok;
}

// Messages name the Chinese-language template file for both languages: it is
// the name users know the table by.
bool PaperReportReadFailure(PaperReadResult result, const QString& shownName, QString& message)
{
    // Returns true when the caller must give up the read. A file that exists but cannot be opened
    // does so without a message, and message keeps its earlier value.
    switch (result) {
    case PaperReadResult::ok:
        return false;
    case PaperReadResult::missing:
        message = PaperReport(QStringLiteral("File %1 is missing!").arg(shownName),
                         QStringLiteral("文件 %1 不存在！").arg(shownName));
        return true;
    case PaperReadResult::empty:
        message = PaperReport(QStringLiteral("File %1 is empty!").arg(shownName),
                         QStringLiteral("文件 %1 是空的！").arg(shownName));
        return true;
    case PaperReadResult::tooLarge:
        message = PaperReport(QStringLiteral("File %1 is too large to be a table of papers or templates; it was not read.")
                             .arg(shownName),
                         QStringLiteral("文件 %1 太大，不是纸张或模板表，未读取。").arg(shownName));
        return true;
    case PaperReadResult::unreadable:
        return true;
    }
    return true;
}

// Compares the first count columns without regard to case. Further columns are accepted, so a file
// with added columns at the end still loads.
bool PaperHeaderMatches(const QStringList& fields, const char* const* names, int count)
{
    if (fields.size() < count)
        return false;
    for (int i = 0; i < count; ++i)
        if (fields[i].compare(QLatin1String(names[i]), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Names cannot hold commas in this format (the writer does not quote), and a
// line break would split the record: it is written as a space.
QByteArray PaperNameBytes(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return n.toUtf8();
}

bool PaperWriteFile(const QString& path, const QByteArray& text)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed open
    // or a short write leaves the existing table intact.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return false;
    return out.commit();
}

constexpr const char* kPaperSizeHeader[] = {"Media", "Width", "Height"};
constexpr const char* kPaperTemplateHeader[] = {"template", "Rotation", "paperName", "in_Top", "in_Bottom",
                                           "in_Left", "in_Right", "out_Top", "out_Bottom", "out_Left",
                                           "out_Right", "frameSize", "DataExtend"};
// The header check runs over kFieldCount names, so a name added or dropped without changing that
// constant must fail here and not read past the array.
static_assert(std::size(kPaperTemplateHeader) == PaperTemplateTable::kFieldCount);

// The pointer to member says which text is the key, so both tables share one search. With
// duplicate names the first record wins; no match gives null.
template <typename T>
T* PaperFindByName(const std::vector<std::unique_ptr<T>>& records, const QString& name, QString T::*field)
{
    for (const auto& r : records)
        if (((*r).*field).compare(name, Qt::CaseInsensitive) == 0)
            return r.get();
    return nullptr;
}

// A negative index is a caller's mistake and throws, while an index past the end gives null, so a
// loop can run until it meets null.
template <typename T>
T* PaperAt(const std::vector<std::unique_ptr<T>>& records, int index)
{
    if (index < 0)
        throw std::invalid_argument("table index is negative");
    return static_cast<std::size_t>(index) < records.size() ? records[static_cast<std::size_t>(index)].get()
                                                            : nullptr;
}

// Finds the record by its address, not its name, and destroys it: pointers to it are invalid
// afterwards. Null is ignored; a record the table does not own throws.
template <typename T>
void PaperRemoveRecord(std::vector<std::unique_ptr<T>>& records, T* record)
{
    if (!record)
        return;
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (it->get() == record) {
            records.erase(it);
            return;
        }
    }
    throw std::invalid_argument("the record is not in the table");
}

// Writes a table's text when it holds records; an empty table leaves the file
// alone. The written text becomes the one later saves compare against.
template <typename MakeText>
bool PaperSaveTable(bool empty, const MakeText& makeText, const QString& path, QByteArray& readText)
{
    if (empty)
        return true;
    const QByteArray t = makeText();
    if (!PaperWriteFile(path, t))
        return false;
    // Updated only after a successful write, so after a failed save the table still counts as
    // changed and the destructor tries again.
    readText = t;
    return true;
}

} // namespace

// Takes the first that applies: the override, ZR_DATA_DIR, ../share/zoral beside the executable's
// folder if that exists, then the executable's folder. Nothing is cached, so a change of override
// shows in the next call. Without an application object the current folder stands in for the
// executable's.
QString MapProgramFolder()
{
    if (!PaperProgramFolderOverride().isEmpty())
        return PaperProgramFolderOverride();
    const QString env = qEnvironmentVariable("ZR_DATA_DIR");
    if (!env.isEmpty())
        return PaperWithSlash(QDir::cleanPath(QDir(env).absolutePath()));
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString shared = QDir::cleanPath(exeDir + QStringLiteral("/../share/zoral"));
    if (QFileInfo(shared).isDir())
        return PaperWithSlash(shared);
    return PaperWithSlash(exeDir);
}

QString MapUserFolder()
{
    if (!PaperUserFolderOverride().isEmpty())
        return PaperUserFolderOverride();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return PaperWithSlash(folder) + QStringLiteral("Zoral/Zoral/");
}

void SetMapProgramFolder(const QString& folder)
{
    PaperProgramFolderOverride() = PaperWithSlash(folder);
}

void SetMapUserFolder(const QString& folder)
{
    PaperUserFolderOverride() = PaperWithSlash(folder);
}

void SetPaperMessageSink(PaperMessageSink sink)
{
    PaperSinkSlot() = std::move(sink);
}

// Fields are trimmed, and an empty field between commas is kept: "a,,b" gives "a", "" and "b". A
// comma at the end adds no empty field, so "a,b," gives two fields; record readers that count
// fields depend on this.
QStringList SplitPaperFields(const QString& line)
{
    QStringList fields;
    QString rest = line.trimmed();
    if (rest.isEmpty())
        return fields;
    for (;;) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            fields.append(rest);
            break;
        }
        fields.append(rest.left(comma).trimmed());
        rest = rest.mid(comma + 1).trimmed();
        if (rest.isEmpty())
            break;
    }
    return fields;
}

// ---- papers ----------------------------------------------------------------

PaperSizeTable::PaperSizeTable()
{
    // The result is not checked: a failed read leaves an empty table, which lookups and Append can
    // still work with.
    read();
}

PaperSizeTable::~PaperSizeTable()
{
    // Rewriting an unchanged table would copy the shipped table into the
    // user's folder, where it would hide later shipped updates.
    if (!m_records.empty() && text() != m_readText)
        Save();
}

// The user's file replaces the shipped one as a whole; the two are not merged.
QString PaperSizeTable::ReadPath()
{
    const QString user = WritePath();
    if (QFileInfo::exists(user))
        return user;
    return MapProgramFolder() + QLatin1String(kFileName);
}

QString PaperSizeTable::WritePath()
{
    return MapUserFolder() + QLatin1String(kFileName);
}

bool PaperSizeTable::read()
{
    QStringList lines;
    const PaperReadResult r = PaperReadLines(ReadPath(), lines);
    if (PaperReportReadFailure(r, QLatin1String(kFileName), m_message))
        return false;
    // value(0) gives an empty string if there is no first line. A wrong header fails the read
    // without a message.
    if (!PaperHeaderMatches(SplitPaperFields(lines.value(0)), kPaperSizeHeader, 3))
        return false;
    // Cleared only once the file and its header are accepted, so a failed read keeps the earlier
    // records.
    m_records.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = SplitPaperFields(lines[i]);
        // A short row is skipped and the rest still load: "A4,210," has only two fields, as the
        // comma at the end adds none.
        if (f.size() < 3)
            continue;
        auto p = std::make_unique<ZrPaperSize>();
        p->Media = f[0];
        p->Width = zr::Atof(f[1]);
        p->Height = zr::Atof(f[2]);
        m_records.push_back(std::move(p));
    }
    // Keeps the records as this class would write them, not the bytes of the file. Different line
    // ends or header case in the file therefore do not count as a change that needs saving.
    m_readText = text();
    return true;
}

// Serves both as the file's content and as the yardstick for changes, so the same records must
// give the same bytes. The columns must stay in the order that read() expects.
QByteArray PaperSizeTable::text() const
{
    QByteArray out = "Media,Width,Height\r\n";
    for (const auto& p : m_records) {
        out += PaperNameBytes(p->Media);
        out += zr::Format(",%g,%g\r\n", p->Width, p->Height).toLatin1();
    }
    return out;
}

ZrPaperSize* PaperSizeTable::FindPaper(const QString& name) const
{
    return PaperFindByName(m_records, name, &ZrPaperSize::Media);
}

ZrPaperSize* PaperSizeTable::GetAt(int index) const
{
    return PaperAt(m_records, index);
}

// Takes ownership and ignores null. Names are not checked for duplicates; FindPaper would go on
// returning the earlier record.
void PaperSizeTable::Append(std::unique_ptr<ZrPaperSize> paper)
{
    if (paper)
        m_records.push_back(std::move(paper));
}

void PaperSizeTable::Remove(ZrPaperSize* paper)
{
    PaperRemoveRecord(m_records, paper);
}

// True also when the table is empty and nothing was written: removing every record does not empty
// the file on disk.
bool PaperSizeTable::Save()
{
    return PaperSaveTable(m_records.empty(), [this] { return text(); }, WritePath(), m_readText);
}

// ---- templates -------------------------------------------------------------

PaperTemplateTable::PaperTemplateTable()
{
    read();
}

PaperTemplateTable::~PaperTemplateTable()
{
    // An emptied table is not saved, and neither is an unchanged one, so that a copy in the user's
    // folder does not hide the shipped table.
    if (!m_records.empty() && text() != m_readText)
        Save();
}

// The language is asked on each call, so reading and saving follow the language in force at that
// moment.
QString PaperTemplateTable::FileName()
{
    return QLatin1String(zr::IsEnglish() ? kFileNameEnglish : kFileName);
}

QString PaperTemplateTable::ReadPath()
{
    const QString user = WritePath();
    if (QFileInfo::exists(user))
        return user;
    return MapProgramFolder() + FileName();
}

QString PaperTemplateTable::WritePath()
{
    return MapUserFolder() + FileName();
}

bool PaperTemplateTable::read()
{
    QStringList lines;
    const PaperReadResult r = PaperReadLines(ReadPath(), lines);
    if (PaperReportReadFailure(r, QLatin1String(kFileName), m_message))
        return false;
    if (!PaperHeaderMatches(SplitPaperFields(lines.value(0)), kPaperTemplateHeader, kFieldCount))
        return false;
    m_records.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = SplitPaperFields(lines[i]);
        // Rows with fewer than kFieldCount fields are dropped, which also keeps the indexes up to
        // f[12] below in range.
        if (f.size() < kFieldCount)
            continue;
        auto t = std::make_unique<ZrTemplate>();
        t->name = f[0];
        t->Rotation = zr::Atoi(f[1]);
        t->paperName = f[2];
        // The order must match columns 3 to 12 of the header: k 0 puts f[3] into in_Top, and k 9
        // puts f[12] into DataExtend.
        double* lengths[] = {&t->in_Top, &t->in_Bottom, &t->in_Left, &t->in_Right,
                             &t->out_Top, &t->out_Bottom, &t->out_Left, &t->out_Right,
                             &t->frameSize, &t->DataExtend};
        for (int k = 0; k < 10; ++k)
            *lengths[k] = zr::Atof(f[3 + k]);
        m_records.push_back(std::move(t));
    }
    m_readText = text();
    return true;
}

QByteArray PaperTemplateTable::text() const
{
    QByteArray out = "template,Rotation,paperName,in_Top,in_Bottom,in_Left,in_Right,"
                     "out_Top,out_Bottom,out_Left,out_Right,frameSize,DataExtend\r\n";
    for (const auto& t : m_records) {
        out += PaperNameBytes(t->name);
        out += zr::Format(",%d,", t->Rotation).toLatin1();
        out += PaperNameBytes(t->paperName);
        out += zr::Format(",%g,%g,%g,%g,%g,%g,%g,%g,%g,%g\r\n", t->in_Top, t->in_Bottom, t->in_Left,
                          t->in_Right, t->out_Top, t->out_Bottom, t->out_Left, t->out_Right, t->frameSize,
                          t->DataExtend)
                   .toLatin1();
    }
    return out;
}

ZrTemplate* PaperTemplateTable::FindTemplate(const QString& name) const
{
    return PaperFindByName(m_records, name, &ZrTemplate::name);
}

void PaperTemplateTable::GetTemplateNames(QStringList& names) const
{
    names.clear();
    for (const auto& t : m_records)
        names.append(t->name);
}

ZrTemplate* PaperTemplateTable::GetAt(int index) const
{
    return PaperAt(m_records, index);
}

void PaperTemplateTable::Append(std::unique_ptr<ZrTemplate> tmpl)
{
    if (tmpl)
        m_records.push_back(std::move(tmpl));
}

void PaperTemplateTable::Remove(ZrTemplate* tmpl)
{
    PaperRemoveRecord(m_records, tmpl);
}

bool PaperTemplateTable::Save()
{
    return PaperSaveTable(m_records.empty(), [this] { return text(); }, WritePath(), m_readText);
}

// Success replaces all records, so unsaved changes are lost and pointers from FindTemplate or
// GetAt become invalid. After a failure the old records and pointers remain.
bool PaperTemplateTable::Reload()
{
    m_message.clear(); // the message of this read alone
    return read();
}

} // namespace zr::model
