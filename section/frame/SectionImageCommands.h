#pragma once
// The way into the section image import: the main frame's "Image Import"
// (33512) on the section map of the first visible section window. Called
// once at start-up.
namespace zr {

void InstallSectionImageTools();

} // namespace zr
