#pragma once
// The page operations of pasting and merging that the section dialogs call,
// kept behind one function each so that the dialogs do not depend on how the
// page spells them.
#include <vector>

namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
struct ParentName;
} // namespace zr::model

namespace zr::section {

// The merge mode of section views moved into a section group.
inline constexpr int kMergeSectionKind = 4;

// Inserts copies of `views` (records of one subtree, its top first) and
// clones of `groups` under view `targetId`: new ids past the largest one,
// the top's name made unique among the target's children, the target's
// children laid out again, the insertion recorded in the page's history and
// the layer tree rebuilt. Both arrays are emptied.
void MergeViewsInto(zr::model::ZrSecBasemap& page, int targetId, std::vector<zr::model::ParentName>& views,
                    std::vector<zr::model::CBaseGroup*>& groups);

} // namespace zr::section
