#pragma once
// Reads a text file for import one line at a time, in large buffered reads:
// UTF-8 (with or without a byte-order mark) and GBK files both give the
// right text; CR LF, LF and a lone CR end lines; a file that holds binary
// data is refused with a clear message.
#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <memory>

class ZrImportTextReader {
public:
    ZrImportTextReader();
    ~ZrImportTextReader();
    ZrImportTextReader(const ZrImportTextReader&) = delete;
    ZrImportTextReader& operator=(const ZrImportTextReader&) = delete;

    // Opens `path`; false with `error` set (English) when it cannot be read
    // or is not a text file.
    bool Open(const QString& path, QString* error = nullptr);
    void Close();
    bool IsOpen() const;

    // The next line without its line end; false at the end of the file.
    bool ReadLine(QString& line);

    // The next run of whole lines as they stand in the file (a few MiB, line
    // ends included; the last line of the file may have none), for readers
    // that cut lines themselves (DecodeImportLine); false at the end of the
    // file. May follow ReadLine calls; LineNumber does not count these lines.
    bool ReadBlock(QByteArray& block);
    // Largest block ReadBlock gives (a line longer than that comes whole);
    // 4 MiB unless set.
    void SetBlockLimit(qsizetype bytes);

    // True when the file's text is UTF-8 (else it is read as GBK).
    bool IsUtf8() const;
    // Bytes consumed so far and the file's size, for progress.
    qint64 Position() const;
    qint64 Size() const;
    // Lines returned so far (empty ones included): the number of the last
    // line read, counted from 1, for messages.
    qint64 LineNumber() const;
    // The file's problem after ReadLine returned false because reading
    // failed part way (empty when it reached the end).
    QString Error() const;

    // Decodes one line of a file read as UTF-8 (`utf8`) or GBK into `line`
    // (its memory reused); a line of a UTF-8 file that is not UTF-8 is read
    // as GBK. `decoder` is the caller's UTF-8 decoder (one per thread).
    static void DecodeImportLine(const char* bytes, qsizetype size, bool utf8, QStringDecoder& decoder,
                                 QString& line);
    // Where the line that starts at `from` ends (`lineEnd`) and the next one
    // starts (`next`), for CR LF, LF and CR; false when `from`..`end` holds
    // no line end.
    static bool FindLineEnd(const char* from, const char* end, const char*& lineEnd, const char*& next);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
