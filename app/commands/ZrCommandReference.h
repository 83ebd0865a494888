#pragma once
// The command reference of the HTML help: every command of the command table
// with the menu paths that reach it, its text and prompt, and whether this
// build runs it. Written at build time by zr_make_help.
#include <QString>

#include <functional>

namespace zr {

// The anchor of a command's entry in the reference page: "cmd-<id>".
QString ZrCommandAnchor(int id);

// The file name of the reference page inside the help folder.
QString ZrCommandReferenceFile();

// The whole page. `answered(id)` tells whether the program has a handler for
// an id that the main frame or the application answers; commands of the
// document windows are listed with the window that answers them.
QString ZrCommandReferenceHtml(const std::function<bool(int)>& answered);

} // namespace zr
