/*
 * Keeps an INI file in memory as a list of sections, each a list of lines, so that Save can write
 * untouched lines with the text Load found. Lookups go through find and then scan the section's
 * entries for the first key that matches. The free functions each work on a local ZrIniFile: they
 * take the process-wide lock, load, read or change, and save before letting the lock go. ZrIniFile
 * takes no lock itself, so an object shared between threads needs one from its callers.
 */
#include "platform/ini/ZrIni.h"

#include "platform/text/ZrText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

namespace zr {

namespace {

// Settings files are small; anything larger is not one of ours and is not
// read into memory.
constexpr qint64 kIniMaxBytes = 64 * 1024 * 1024;

// The free functions read, change and write a file in one go; one lock keeps
// two threads of this process from interleaving on the same file.
std::mutex& IniFunctionsMutex()
{
    static std::mutex m;
    return m;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value such as "1\nb=2" would come back from Load as two lines, the second a key of its own.
bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// What a reader gets back for a stored value: blanks trimmed, and one pair
// of matching surrounding quotes dropped.
QString ReadableValue(const QString& stored)
{
    // Blanks inside the quotes survive, since trimming comes first. Only one pair goes: ""x""
    // reads as "x" with its inner quotes. A lone quote is its own front and back, hence the size
    // check.
    QString v = stored.trimmed();
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

// Refuses names that Load would read differently: key "a=b" with value "c" is written as a=b=c and
// returns as key "a" with value "b=c", and ";a" returns as a comment. A null key passes, as it
// stands for the whole section; SetString therefore rejects null on its own.
bool IniWritableName(const QString& section, const QString& key)
{
    if (section.trimmed().isEmpty() || HasLineBreak(section))
        return false;
    if (key.isNull())
        return true;
    const QString k = key.trimmed();
    return !k.isEmpty() && !HasLineBreak(key) && !k.contains(QLatin1Char('='))
        && !k.startsWith(QLatin1Char('[')) && !k.startsWith(QLatin1Char(';'));
}

} // namespace

// ================================================================ ZrIniFile

ZrIniFile::ZrIniFile(const QString& path)
{
    m_path = path;
    if (QFileInfo::exists(path))
        Load(path);
}

bool ZrIniFile::Load(const QString& path)
{
    // Path and contents are reset before anything can fail, so a failed load leaves an empty
    // object that Save can still write to the new path.
    m_path = path;
    m_sections.clear();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kIniMaxBytes)
        return false;
    QByteArray bytes = file.readAll();
    // readAll returns what it got before an error; without this check a partial read would pass
    // for the whole file, and a later Save would cut it short.
    if (file.error() != QFileDevice::NoError)
        return false;
    // The UTF-8 byte order mark is dropped so that it does not stick to the first line and hide a
    // header there; Save writes none.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = DecodeLocalText(bytes);

    Section* current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = n;
        QString line = text.mid(pos, end - pos);
        // Stepping past the line feed means a file ending in one yields no extra empty line, so
        // repeated loads and saves do not add blank lines at the end.
        pos = end + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            // The text after the bracket stays in rawHeader: "[Main] ; note" is named "Main" and
            // is written back whole. A line with no closing bracket falls through and is stored as
            // an ordinary entry.
            const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
            if (close > 0) {
                Section s;
                s.name = t.mid(1, close - 1).trimmed();
                s.rawHeader = line;
                m_sections.push_back(std::move(s));
                // Growing m_sections may move its elements, so current is taken again after each
                // push_back.
                current = &m_sections.back();
                continue;
            }
        }
        if (!current) {
            Section s;
            s.hasHeader = false;
            m_sections.push_back(std::move(s));
            current = &m_sections.back();
        }
        Entry e;
        e.raw = line;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // eq is -1 without an '=' and 0 when nothing stands before it; both leave a line that is
        // kept but never found as a key.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || eq <= 0) {
            e.isKey = false;
        } else {
            e.key = t.left(eq).trimmed();
            e.value = t.mid(eq + 1).trimmed();
            e.isKey = !e.key.isEmpty();
        }
        current->entries.push_back(std::move(e));
    }
    return true;
}

bool ZrIniFile::Save() const
{
    if (m_path.isEmpty())
        return false;
    QString text;
    for (const Section& s : m_sections) {
        if (s.hasHeader) {
            // Only a section made by SetString lacks a rawHeader and has its header built from the
            // name.
            text += s.rawHeader.isEmpty() ? QLatin1Char('[') + s.name + QLatin1Char(']') : s.rawHeader;
            text += QLatin1String("\r\n");
        }
        for (const Entry& e : s.entries) {
            // A null raw marks a key that is new or changed, whose line is built from key and
            // value.
            if (!e.isKey || !e.raw.isNull())
                text += e.raw;
            else
                text += e.key + QLatin1Char('=') + e.value;
            text += QLatin1String("\r\n");
        }
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // Cancelling drops the temporary file, so the old file stays as it was; the replacement
    // happens in commit.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ZrIniFile::SaveAs(const QString& path)
{
    // The new path stays even when the save fails, so a later Save goes there too.
    m_path = path;
    return Save();
}

ZrIniFile::Section* ZrIniFile::find(const QString& section)
{
    const QString name = section.trimmed();
    // Sections without a header have an empty name and are skipped, or a lookup of "" would find
    // the lines above the first header. The pointer returned holds only until m_sections changes.
    for (Section& s : m_sections)
        if (s.hasHeader && SameName(s.name, name))
            return &s;
    return nullptr;
}

const ZrIniFile::Section* ZrIniFile::find(const QString& section) const
{
    return const_cast<ZrIniFile*>(this)->find(section);
}

bool ZrIniFile::HasSection(const QString& section) const
{
    return find(section) != nullptr;
}

bool ZrIniFile::HasKey(const QString& section, const QString& key) const
{
    const Section* s = find(section);
    if (!s)
        return false;
    const QString k = key.trimmed();
    for (const Entry& e : s->entries)
        if (e.isKey && SameName(e.key, k))
            return true;
    return false;
}

// A key that is present but empty gives an empty string, not def. def itself is returned as
// passed, without trimming or dropping quotes.
QString ZrIniFile::GetString(const QString& section, const QString& key, const QString& def) const
{
    const Section* s = find(section);
    if (!s)
        return def;
    const QString k = key.trimmed();
    for (const Entry& e : s->entries)
        if (e.isKey && SameName(e.key, k))
            return ReadableValue(e.value);
    return def;
}

int ZrIniFile::GetInt(const QString& section, const QString& key, int def) const
{
    const QString v = GetString(section, key, QString());
    // Here an empty value counts as missing: both "k=" and an absent k give def. Other text goes
    // to Atoi, even when it holds no number.
    return v.isEmpty() ? def : Atoi(v);
}

double ZrIniFile::GetDouble(const QString& section, const QString& key, double def) const
{
    const QString v = GetString(section, key, QString());
    return v.isEmpty() ? def : Atof(v);
}

bool ZrIniFile::SetString(const QString& section, const QString& key, const QString& value)
{
    if (key.isNull() || !IniWritableName(section, key) || HasLineBreak(value))
        return false;
    Section* s = find(section);
    if (!s) {
        Section fresh;
        fresh.name = section.trimmed();
        m_sections.push_back(std::move(fresh));
        // Taken after the push_back, which may have moved the sections.
        s = &m_sections.back();
    }
    const QString k = key.trimmed();
    for (Entry& e : s->entries) {
        if (e.isKey && SameName(e.key, k)) {
            // An equal value keeps the line's own spacing: setting "5" on "Speed = 5" changes
            // nothing, while "6" turns it into "Speed=6", with the key spelled as in the file. The
            // comparison is with the stored text, quotes included.
            if (e.value != value) {
                e.value = value;
                e.raw = QString();
            }
            return true;
        }
    }
    Entry e;
    e.key = k;
    e.value = value;
    // After the section's last non-blank line, so that blank lines that
    // separate it from the next section stay where they are.
    auto at = s->entries.end();
    // Comments stop the walk back: with the lines a=1, ;note and two blanks, the new key goes in
    // after ;note.
    while (at != s->entries.begin() && !(at - 1)->isKey && (at - 1)->raw.trimmed().isEmpty())
        --at;
    s->entries.insert(at, std::move(e));
    return true;
}

void ZrIniFile::SetInt(const QString& section, const QString& key, int value)
{
    SetString(section, key, QString::number(value));
}

void ZrIniFile::SetDouble(const QString& section, const QString& key, double value)
{
    SetString(section, key, FormatShortest(value));
}

void ZrIniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = find(section);
    if (!s)
        return;
    const QString k = key.trimmed();
    // Only the first match goes, so a later duplicate of the key becomes the one that is read. The
    // loop must end at the erase, which invalidates the iterator.
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (it->isKey && SameName(it->key, k)) {
            s->entries.erase(it);
            return;
        }
    }
}

void ZrIniFile::DeleteSection(const QString& section)
{
    const Section* s = find(section);
    if (!s)
        return;
    // Everything up to the next header goes with the section, comments and blank lines included.
    // The pointer is turned into an index because erase needs an iterator.
    m_sections.erase(m_sections.begin() + (s - m_sections.data()));
}

QStringList ZrIniFile::SectionNames() const
{
    QStringList names;
    // Repeated section names are listed once per header, in file order, though find reaches only
    // the first.
    for (const Section& s : m_sections)
        if (s.hasHeader)
            names << s.name;
    return names;
}

QStringList ZrIniFile::Keys(const QString& section) const
{
    QStringList keys;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.isKey)
                keys << e.key;
    return keys;
}

// ================================================================ free functions

namespace {

// Loads `file` for a change. A missing file is an empty one; a file that
// exists but cannot be read must not be overwritten with a near-empty copy.
bool LoadForChange(ZrIniFile& ini, const QString& file)
{
    if (!QFileInfo::exists(file)) {
        ini.Load(file); // sets the path; fails harmlessly
        return true;
    }
    return ini.Load(file);
}

} // namespace

// One read of `file` under the functions' lock: `read` on the loaded file,
// or the default when the names are missing or the file cannot be read.
template <typename T, typename Read>
static T ReadProfileValue(const QString& section, const QString& key, const T& defaultValue,
                   const QString& file, Read read)
{
    // Null means no name was given; an empty name is still looked up.
    if (section.isNull() || key.isNull())
        return defaultValue;
    std::lock_guard<std::mutex> lock(IniFunctionsMutex());
    ZrIniFile ini;
    if (!ini.Load(file))
        return defaultValue;
    return read(ini);
}

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& file)
{
    return ReadProfileValue(section, key, defaultValue, file,
                            [&](const ZrIniFile& ini) { return ini.GetString(section, key, defaultValue); });
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& file)
{
    return ReadProfileValue(section, key, defaultValue, file,
                            [&](const ZrIniFile& ini) { return ini.GetInt(section, key, defaultValue); });
}

bool WritePrivateProfileString(const QString& section, const QString& key,
                               const QString& value, const QString& file)
{
    if (section.isNull() || file.isEmpty())
        return false;
    // Names are checked only when a key is given, so deleting a section skips the test. A null
    // value passes and is taken as a deletion further down.
    if (!key.isNull() && (!IniWritableName(section, key) || HasLineBreak(value)))
        return false;
    std::lock_guard<std::mutex> lock(IniFunctionsMutex());
    ZrIniFile ini;
    if (!LoadForChange(ini, file))
        return false;
    if (key.isNull()) {
        // Deleting what is not there succeeds without a save, so the file is neither created nor
        // rewritten; the same holds for a missing key below.
        if (!ini.HasSection(section))
            return true;
        ini.DeleteSection(section);
        return ini.Save();
    }
    if (value.isNull()) {
        if (!ini.HasKey(section, key))
            return true;
        ini.DeleteKey(section, key);
        return ini.Save();
    }
    if (!ini.SetString(section, key, value))
        return false;
    return ini.Save();
}

bool WritePrivateProfileInt(const QString& section, const QString& key, int value,
                            const QString& file)
{
    // The number's text is never null, so this call cannot delete the key. The lock is taken
    // inside the callee; std::mutex is not recursive, so it must not be held here already.
    return WritePrivateProfileString(section, key, QString::number(value), file);
}

QStringList GetPrivateProfileSectionNames(const QString& file)
{
    std::lock_guard<std::mutex> lock(IniFunctionsMutex());
    ZrIniFile ini;
    // The result can be ignored: a failed load leaves no sections, and the list comes back empty.
    ini.Load(file);
    return ini.SectionNames();
}

QStringList GetPrivateProfileKeys(const QString& section, const QString& file)
{
    std::lock_guard<std::mutex> lock(IniFunctionsMutex());
    ZrIniFile ini;
    // As with the section names, an unreadable file gives an empty list, the same answer as a
    // section that is missing or has no keys.
    ini.Load(file);
    return ini.Keys(section);
}

} // namespace zr
