#pragma once
// The grid benchmark's comparisons with peer programs, each giving our time
// over the peer's (below 1 means we are faster; -1 when the part is missing).
double ContourVsGdal();
double IdwVsGdalGrid();
