#pragma once
// Reads a text file for import one line at a time, in large buffered reads:
// UTF-8 (with or without a byte-order mark) and GBK files both give the
// right text; CR LF, LF and a lone CR end lines; a file that holds binary
// data is refused with a clear message.
#include <QString>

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

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
