#pragma once
// INI files with the semantics of the Windows private-profile functions:
// sections and keys case-insensitive, the first match wins, values raw (no
// quoting or escaping, surrounding blanks trimmed), the file created on the
// first write, CR LF written, LF and CR LF read, UTF-8 text (GBK accepted on
// read). Each call reads the file afresh and writes it back at once, as the
// Windows functions do; ZrIniFile keeps one file in memory for batches.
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
// the file cannot be written.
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
    bool Load(const QString& path);
    bool Save() const;                       // writes CR LF
    bool SaveAs(const QString& path);
    QString Path() const { return m_path; }

    bool HasSection(const QString& section) const;
    bool HasKey(const QString& section, const QString& key) const;
    QString GetString(const QString& section, const QString& key, const QString& def = QString()) const;
    int GetInt(const QString& section, const QString& key, int def = 0) const;
    double GetDouble(const QString& section, const QString& key, double def = 0.0) const;
    void SetString(const QString& section, const QString& key, const QString& value);
    void SetInt(const QString& section, const QString& key, int value);
    void SetDouble(const QString& section, const QString& key, double value); // "%g"-free: full precision
    void DeleteKey(const QString& section, const QString& key);
    void DeleteSection(const QString& section);
    QStringList SectionNames() const;
    QStringList Keys(const QString& section) const;

private:
    struct Entry { QString key; QString value; };
    struct Section { QString name; std::vector<Entry> entries; };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    QString m_path;
    std::vector<Section> m_sections;
};

} // namespace zr
