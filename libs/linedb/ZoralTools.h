#pragma once
// Text, path and colour-template helpers shared by the whole program.
#include <QByteArray>
#include <QString>

class ZoralTools {
public:
    // Full path of the default colour template: the program's "tbl/" folder
    // followed by GetDefaultTblColorName(). When the program folder holds no
    // such file, the copy in the user's config folder ("tbl/" there) is
    // returned, written first when missing, so callers always get a readable
    // template.
    static QString GetDefaultTblColor();
    // File name of the default colour template.
    static QString GetDefaultTblColorName();
    // Writes the default template (a blue-to-red ramp) to `path`. False when
    // the file cannot be written.
    static bool WriteDefaultTblColor(const QString& path);

    // Folder with its closing '/', and the file name with its extension.
    // Backslashes count as separators. A path without a folder gives "".
    static void SplitPathCString(const QString& path, QString& folder, QString& name);
    // Folder with its closing '/', the name without extension, and the
    // extension with its dot (".zdb"; "" when the name has none).
    static void SplitPathCString(const QString& path, QString& folder, QString& name, QString& ext);

    // True when the file's bytes are well-formed UTF-8 (plain ASCII is). The
    // whole file is checked, in chunks. False when it cannot be read.
    static bool IsUTF8File(const QString& path);
    // Text is held as Unicode throughout the program, so text that reached a
    // QString is already in the program's form: this overload leaves it as it is.
    static void ConverUtf8ToGBK(QString& text);
    // Raw bytes of a line read from a file: decoded as UTF-8 when valid, else
    // as GBK (the code page of files made on Chinese Windows).
    static QString ConverUtf8ToGBK(const QByteArray& bytes);

    // Logical ("natural") comparison: two runs of digits compare by numeric
    // value ("L2" < "L10"); other characters compare by their case-folded
    // character code (so digits sort before letters, after blanks and '-').
    // Equal values with different leading zeros order the longer run first
    // ("L01" < "L1") when nothing else differs; texts that differ only in
    // letter case compare equal. Result < 0, 0 or > 0.
    static int StrCmpLogical(const QString& a, const QString& b);
};
