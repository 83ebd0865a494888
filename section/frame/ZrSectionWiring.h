#pragma once
// Puts the section document, the section view and the page set-up dialog
// behind the section windows' makers (tests install stand-ins instead).
namespace zr {

// The page of a new section or integrated map laid out as asked, with the
// root view named after the file; installed before InstallSectionWindows.
void InstallSectionDocumentMakers();

} // namespace zr
