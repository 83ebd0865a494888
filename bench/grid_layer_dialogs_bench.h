#pragma once
// The parts of the grid and layer dialogs benchmark. Each returns its ratio
// (our time over the floor's), or -1 when it could not be measured (it then
// says why on stderr); `folder` is the benchmark's scratch folder, where each
// part writes its own input files.
#include <QString>

namespace gldbench {

// (a) "Automatic" of the custom contours (histogram equalisation, 20 grades)
// on a 4000 x 4000 grid, over loading the same grid with
// GridMatrix::LoadGridFile.
double AutoLevelsVsLoad(const QString& folder);
// (b) ClipGridByGridOutline of a 4000 x 4000 clip grid by a 4000 x 4000
// reference grid ("Internal"), over reading both grids and writing the
// output through the grid library.
double ClipVsIo(const QString& folder);
// (c) OK of the point symbol editor on a layer of 10^6 point symbols, undo
// clone included, over cloning the layer alone (CloneGroup).
double SymbolEditVsClone(const QString& folder);
// (d) extraction of 100 drawn lines of 10^4 samples each into a new
// database, over the engine's bulk write of the same three columns.
double ExtractVsWrite(const QString& folder);

} // namespace gldbench
