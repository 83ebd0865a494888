#pragma once
// Named papers and page templates that maps are laid out on. Each table is a
// short-lived object: it reads its comma-separated file when constructed and
// writes it back when destroyed (only when its records changed; see below).
//
// Files. "PaperSize.ini" holds the papers, "PaperTemplate.ini" the templates
// ("PaperTemplateEN.ini" while the language is English). The copies shipped
// with the program lie in the program's data folder and are never written;
// a user's copy of the same name in the user's config folder takes precedence
// when it exists, and every write goes there.
//
// Layout. Line 1 is a header naming the columns (compared ignoring case,
// further names ignored); each further line is one record. Fields are split
// at commas and trimmed; a trailing comma adds no empty field; fields beyond
// the record's count are ignored; a line with too few fields is skipped;
// numbers read with the C library's atof/atoi rules (text that is no number
// reads as 0). Written with CR LF, numbers with "%g" (six significant digits).
// Text is UTF-8; files from the Windows program (GBK) are accepted.
//
// All lengths are page centimetres. From a paper's edge inwards a page holds:
// outer margin, frame band, inner margin, data extension, data area.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zr::model {

struct ZrPaperSize {
    QString Media;       // the paper's name
    double Width = 0.0;  // as stored; a template's rotation turns it
    double Height = 0.0;
};

struct ZrTemplate {
    QString name;
    int Rotation = 0;    // 0 uses the paper as stored, anything else swaps width and height
    QString paperName;   // Media of a paper of the paper table
    double in_Top = 0.0, in_Bottom = 0.0, in_Left = 0.0, in_Right = 0.0;
    double out_Top = 0.0, out_Bottom = 0.0, out_Left = 0.0, out_Right = 0.0;
    double frameSize = 0.0;
    double DataExtend = 0.0;
};

// Where the tables (and other files shipped with the program) are found. The
// program folder defaults to $ZR_DATA_DIR, else <exe>/../share/zoral when it
// exists, else the executable's folder; the user folder to
// "Zoral/Zoral/" under the user's config location. Both end with '/'. The
// setters (start-up, tests) take a folder with or without the slash; an
// empty text restores the default.
QString MapProgramFolder();
QString MapUserFolder();
void SetMapProgramFolder(const QString& folder);
void SetMapUserFolder(const QString& folder);

// The model shows no windows: messages about the table files go to this sink
// (the UI installs one that shows a message box with the caption). Without a
// sink they go to the Qt log. An empty function removes the sink.
using PaperMessageSink = std::function<void(const QString& text, const QString& caption)>;
void SetPaperMessageSink(PaperMessageSink sink);

// The field splitting of both files, exposed for the editors that check a
// line before adding it.
QStringList SplitPaperFields(const QString& line);

class PaperSizeTable {
public:
    static constexpr const char* kFileName = "PaperSize.ini";

    // Reads the file (the user's copy when there is one, else the shipped one).
    PaperSizeTable();
    // Writes the file back when the table holds a record and its records
    // differ from those read; deletes the records.
    ~PaperSizeTable();
    PaperSizeTable(const PaperSizeTable&) = delete;
    PaperSizeTable& operator=(const PaperSizeTable&) = delete;

    // First paper whose name equals `name` ignoring case; null when none.
    ZrPaperSize* FindPaper(const QString& name) const;
    // Null when index >= the count; a negative index throws std::invalid_argument.
    ZrPaperSize* GetAt(int index) const;
    int GetCount() const { return static_cast<int>(m_records.size()); }
    // The table takes the record; null is ignored.
    void Append(std::unique_ptr<ZrPaperSize> paper);
    // Removes and deletes the record (later ones move up); null does nothing;
    // a record not in the table throws std::invalid_argument.
    void Remove(ZrPaperSize* paper);
    // Writes the user's copy now (nothing when the table is empty). False when
    // the file could not be written.
    bool Save();

    // The last message the table gave (missing or empty file), in the current
    // language; empty when there was none.
    QString LastMessage() const { return m_message; }
    // The file the table reads: the user's copy when it exists, else the shipped one.
    static QString ReadPath();
    static QString WritePath();

private:
    bool read();
    QByteArray text() const;

    std::vector<std::unique_ptr<ZrPaperSize>> m_records;
    QByteArray m_readText; // the records as read, in written form
    QString m_message;
};

class PaperTemplateTable {
public:
    static constexpr const char* kFileName = "PaperTemplate.ini";
    static constexpr const char* kFileNameEnglish = "PaperTemplateEN.ini";
    static constexpr int kFieldCount = 13;

    // Reads the template file of the current language.
    PaperTemplateTable();
    ~PaperTemplateTable();
    PaperTemplateTable(const PaperTemplateTable&) = delete;
    PaperTemplateTable& operator=(const PaperTemplateTable&) = delete;

    ZrTemplate* FindTemplate(const QString& name) const;
    // Empties `names`, then adds every template name in table order.
    void GetTemplateNames(QStringList& names) const;
    ZrTemplate* GetAt(int index) const;
    int GetCount() const { return static_cast<int>(m_records.size()); }
    void Append(std::unique_ptr<ZrTemplate> tmpl);
    void Remove(ZrTemplate* tmpl);
    bool Save();
    // Reads the file again; true when its header was valid. A missing, empty
    // or wrongly headed file keeps the current records. LastMessage then
    // holds this read's message only (empty for a wrongly headed file).
    bool Reload();

    QString LastMessage() const { return m_message; }
    // "PaperTemplateEN.ini" while the language is English, else "PaperTemplate.ini".
    static QString FileName();
    static QString ReadPath();
    static QString WritePath();

private:
    bool read();
    QByteArray text() const;

    std::vector<std::unique_ptr<ZrTemplate>> m_records;
    QByteArray m_readText;
    QString m_message;
};

} // namespace zr::model
