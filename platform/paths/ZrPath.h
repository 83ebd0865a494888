#pragma once
// Path helpers. Paths use '/', names compare case-sensitively, extensions
// without regard to case.
#include <QString>

namespace zr {

// Backslashes (from files written on Windows) become '/'.
QString NormalizeSeparators(const QString& path);
// Absolute as the file system sees it (QDir::isAbsolutePath after normalising).
bool IsAbsolutePath(const QString& path);
// Path of `path` relative to `folder` when it lies inside it, else `path` unchanged.
QString RelativeToFolder(const QString& path, const QString& folder);
// `path` when absolute, else `folder` joined with it; cleaned ("a/./b" -> "a/b").
QString AbsoluteFromFolder(const QString& path, const QString& folder);
// The backup copy of a document: its path with the last character replaced by '~'.
QString BackupPath(const QString& path);
// Case-insensitive extension test; `ext` with or without the leading dot.
bool HasExtension(const QString& path, const QString& ext);
// Replaces the extension (with or without dot); adds one when there is none.
QString ReplaceExtension(const QString& path, const QString& ext);
// Folder of a path with a trailing '/', file name with extension, name without it.
QString FolderOf(const QString& path);
QString FileNameOf(const QString& path);
QString BaseNameOf(const QString& path);
// Folder text with exactly one trailing '/'.
QString WithTrailingSlash(const QString& folder);

// Whether a typed file name (already with its extension) may name a new
// file: none of \ / : * ? " < > | nor a control character, not blank, and
// more than `extension` alone (".map", compared ignoring case; empty: any
// name passes that test).
bool IsFitFileName(const QString& name, const QString& extension = QString());
// "File name cannot contains any of the following characters:\ / : * ? < > |"
// in the user's language.
QString ForbiddenFileNameText();

} // namespace zr
