#pragma once
// The surround items of a section page: the view's "Draw North Arrow"
// (33256), "Draw Label" (33257) and "Draw Scale Bar" (33258) place a new
// one (the dialog waits hidden until the user marks its place on the page),
// and the layer pane's "Properties" of a title block, scale bar or north
// arrow (group types 5, 6, 21) edits it.
namespace zr {

class CDlgSecView;

// Installs the three view commands and the three "Properties"; once at
// start-up (again after the pane's hooks were cleared).
void InstallSectionSurroundCommands();

// What the commands do, callable on their own: replaces a dialog still
// waiting for its place, makes the dialog of `command` (hidden, modeless,
// on the view and its page), sets the view to marking its place (a marquee
// for the title block and the north arrow, a click for the scale bar) and
// tells the user. False for another command or a view without a page.
bool BeginSurroundPlacement(CDlgSecView& view, int command);

} // namespace zr
