#pragma once
// Drawing a big layer on several threads: the image is cut into bands of
// whole pixel rows, each band is painted by its own painter straight into
// the image's own rows (the same transform, the band's rows only), and the
// threads are joined before anything else is drawn. Every pixel is painted
// by exactly one band with the same blending as a single pass, so the
// picture is the single pass's. Only a background drawing of a prepared
// page may use it: nothing shared is written while the bands run.
#include <QtGlobal>

#include <functional>

class QPainter;

namespace zr::model {

class MapDrawContext;

// Threads a banded drawing may use (at most); 1 draws every layer in one
// pass. Starts at the machine's core count (at most 8).
void SetRowBandThreads(int threads);
int RowBandThreads();
// Layers drawn in bands since the process started (tests).
long long RowBandDrawings();

// True when painter paints a 32-bit raster image of its own, untransformed,
// unclipped, opaque and source-over, tall enough for bands, and more than
// one thread may be used.
bool CanDrawInRowBands(QPainter& painter);

// Calls draw once per band, on several threads, with a painter on the
// band's rows (translated so that device coordinates stay those of the
// whole image) and a copy of ctx that names the band's rows and draws the
// line and area features only. False when any band's draw returned false.
bool DrawInRowBands(QPainter& painter, const MapDrawContext& ctx,
                    const std::function<bool(QPainter&, MapDrawContext&)>& draw);

} // namespace zr::model
