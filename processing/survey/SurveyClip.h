#pragma once
// Cutting the chords of a layout (each line between its two points on the
// extent box) to the inside of one ring.
//
// For every chord, in order: its crossings with the ring's edges are sorted
// along the chord, crossings at the same place (a line through a vertex
// meets both edges there) become one, and each stretch between neighbouring
// crossings whose midpoint lies inside the ring is kept; neighbouring kept
// stretches join into one piece. A piece keeps its chord's direction.
#include "processing/survey/SurveyLayout.h"

#include <cstddef>
#include <vector>

namespace survey {

// More crossings of the chords with one ring than this are refused: a
// polygon file can zigzag so that every line crosses it millions of times.
inline constexpr size_t kMaxRingCrossings = 4000000;

// `ring` is closed (first vertex repeated at the end) when it has 3 or more
// vertices; its edges run from vertex i to i + 1. The pieces are appended to
// `pieces`, chord after chord. Only the edges a chord can reach are tested:
// per chord, the edges whose extent across the lines holds the chord's.
// False, with nothing appended, when more than kMaxRingCrossings pairs of a
// chord and an edge reach each other (nearly all of them cross).
bool ClipChordsByRing(const SurveyRing& ring, const std::vector<LineSegment2d>& chords,
                      std::vector<LineSegment2d>& pieces);

// The same result, every chord tested against every edge and every midpoint
// against the whole ring. Slow; the reference the fast form is held to.
bool ClipChordsByRingAllPairs(const SurveyRing& ring, const std::vector<LineSegment2d>& chords,
                              std::vector<LineSegment2d>& pieces);

} // namespace survey
