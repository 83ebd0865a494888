#pragma once
// The records every page of the text import and both import writers share:
// one column of the file (ColumnParam), the separator choices
// (SeparatorOptions), and the clearing and splitting of one text line.
#include <QString>
#include <QStringList>

#include <vector>

// How a column of the file is imported.
enum ImportColumnType : int {
    NotInput = 0,  // not imported
    Data = 1,      // one channel
    Array = 2,     // one element of an array channel
    Lines = 3,     // the line column that names the lines
};

// One column of the file, in column order.
struct ColumnParam {
    // -1 outside an array; else the index of the first column of its array
    // (which holds its own index).
    int m_nArrayIndex = -1;
    int m_nColumnType = NotInput;  // ImportColumnType
    QString m_strName;             // channel name; an array's first column names the array
    QString m_strHeaderName;       // the name the column got when the list was built
    QString m_strUnit;
    int m_nDataType = 0;           // 0 "Value", 1 "String"
    int m_nDataFormat = 0;         // index of a date/time format; 0 a plain number
    QString m_strNull;             // a field equal to this (ignoring case) is not written
    QString m_strClearChars;       // token list of characters removed from every value

    // The tokens of m_strClearChars.
    void GetClearCharacters(QStringList& out) const;

    bool operator==(const ColumnParam&) const = default;
};

using ColumnParamList = std::vector<ColumnParam>;

// The choices of the separator page (check states are 1 or 0).
struct SeparatorOptions {
    int m_bDetect = 1;  // 1 until the separators were guessed from the file
    int m_nComma = 0;
    int m_nSpace = 0;
    int m_nSemicolon = 0;
    int m_nTab = 0;
    int m_nOther = 0;
    QString m_strOther;       // other separators, as a token list
    QString m_strClearChars;  // characters cleared from every line, as a token list
    int m_nRetain = 1;        // cleared characters become blanks instead of going
    int m_nRepeat = 0;        // a run of separators counts as one

    // ",", " ", ";", tab as checked, in that order, then the other tokens.
    void GetSeparators(QStringList& out) const;
    // The tokens of m_strClearChars.
    void GetClearCharacters(QStringList& out) const;

    bool operator==(const SeparatorOptions&) const = default;
};

// The tokens of a short text the user typed: empty gives none; one or two
// characters are one token as typed; a longer text is cut at blanks and
// commas, empty pieces dropped, the others trimmed.
QStringList ImportTokens(const QString& text);

// Removes every occurrence of each token, in list order, from `text`; with
// `retain` not 0 each is replaced by as many blanks instead, so later
// characters keep their positions.
void ClearCharacters(QString& text, const QStringList& tokens, int retain);

// The settings of the page that splits: fixed widths or separators.
struct SplitSettings {
    bool fixedWidth = false;
    std::vector<int> widths;  // field widths in characters, in field order
    int repeat = 0;           // SeparatorOptions::m_nRepeat
};

// Cuts one line into fields (`text` is consumed). Fixed widths: each width
// takes that many characters (what remains when fewer); text left after the
// last width is one more field. Separators: every other separator is taken
// as the first one; each occurrence ends a field (empty fields included);
// with `repeat` a run counts as one; a separator at the end adds no empty
// field. Separators are matched case-sensitively; fields keep their blanks.
// A line holding a double quote is cut by SplitQuotedLine.
void SplitImportLine(QString& text, const QStringList& separators, const SplitSettings& settings,
                     QStringList& fields);

// Separator splitting of a line that holds double quotes: a field that
// starts with a quote runs to the closing quote, separators inside it are
// kept as text, the quotes go and "" stands for one quote. Otherwise as
// SplitImportLine: a run of separators counts as one with `repeat`, a
// separator at the end adds no empty field. SplitImportLine uses it for
// every line with a quote; lines without one are cut exactly as before.
void SplitQuotedLine(const QString& text, const QStringList& separators, int repeat, QStringList& fields);
