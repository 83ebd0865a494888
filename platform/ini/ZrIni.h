#pragma once
// INI files with the semantics of the Windows private-profile functions:
// sections and keys case-insensitive, the first match wins (the first section
// of a name is the section; later ones of the same name are kept but never
// read), values raw (no quoting or escaping, surrounding blanks trimmed, and one
// pair of matching surrounding quotes, ' or ", dropped on read), the file created
// on the first write, CR LF written, LF and CR LF read, UTF-8 text (GBK accepted
// on read). Comment lines (';'), blank lines and lines that are not "key=value"
// are kept as they were on rewrite. Each call reads the file afresh and writes
// it back at once, as the Windows functions do; ZrIniFile keeps one file in
// memory for batches. A write goes to a temporary file renamed over the old
// one, so a failed write never leaves a cut-off file.
//
// Names and values that could not be read back as written are refused (the
// write returns false and changes nothing): line breaks anywhere, an empty key,
// a key holding '=' or starting with '[' or ';', an empty section name.
#include <QString>
#include <QStringList>
#include <vector>

namespace zr {

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& file);
// The leading integer of the value (atoi rules); the default when the key is absent.
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& file);
// A null `key` deletes the section; a null `value` deletes the key. False when
// the file cannot be read or written, or a name or value is refused (above).
bool WritePrivateProfileString(const QString& section, const QString& key,
                               const QString& value, const QString& file);
bool WritePrivateProfileInt(const QString& section, const QString& key, int value,
                            const QString& file);
QStringList GetPrivateProfileSectionNames(const QString& file);
QStringList GetPrivateProfileKeys(const QString& section, const QString& file);

class ZrIniFile {
public:
    ZrIniFile() = default;
    explicit ZrIniFile(const QString& path); // loads when the file exists
    // Reads the file; false (and empty contents) when it is missing, unreadable
    // or unreasonably large. The path is kept either way for Save.
    bool Load(const QString& path);
    bool Save() const;                       // writes CR LF
    bool SaveAs(const QString& path);
    QString Path() const { return m_path; }

    bool HasSection(const QString& section) const;
    bool HasKey(const QString& section, const QString& key) const;
    QString GetString(const QString& section, const QString& key, const QString& def = QString()) const;
    int GetInt(const QString& section, const QString& key, int def = 0) const;
    double GetDouble(const QString& section, const QString& key, double def = 0.0) const;
    // False, changing nothing, when the name or value is refused (above).
    bool SetString(const QString& section, const QString& key, const QString& value);
    void SetInt(const QString& section, const QString& key, int value);
    void SetDouble(const QString& section, const QString& key, double value); // "%g"-free: full precision
    void DeleteKey(const QString& section, const QString& key);
    void DeleteSection(const QString& section);
    QStringList SectionNames() const;
    QStringList Keys(const QString& section) const;

private:
    // A line of the file. Key lines have isKey set; other lines (comments,
    // blanks, stray text) keep only `raw`. `raw` of a key line is its text as
    // read, written back until the value changes.
    struct Entry { QString key; QString value; QString raw; bool isKey = true; };
    // Lines before the first section header form a section without a header.
    struct Section { QString name; std::vector<Entry> entries; QString rawHeader; bool hasHeader = true; };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    QString m_path;
    std::vector<Section> m_sections;
};

} // namespace zr
