#pragma once
// The two halves of Preview and Create as the section tools run them. The
// sections are read (and gridded) and classed on a worker thread with the
// progress dialog and Cancel, touching no page; the map's features are then
// made on the user-interface thread inside one edit scope of the section
// document and its busy guard, and join the page only when all are made.
#include "section/pseudo3d/Pseudo3DCreate.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
}

namespace zr::pseudo3d {

// Runs the work; false when the user cancelled.
using Pseudo3DRunner = std::function<bool(const std::function<void()>& work)>;

// The worker half (ComputePseudo3DSections). `runner` empty: on a worker
// over the first listed section's database with the progress dialog and
// Cancel (the database only read; its window busy through `busyKey`).
Pseudo3DCreateResult RunPseudo3DCompute(std::vector<std::unique_ptr<Pseudo3DBase>>& sections,
                                        const Pseudo3DMapSettings& settings, const Pseudo3DRunner& runner,
                                        const void* busyKey, QWidget* parent);

// The page half (PlacePseudo3DMap) inside one edit scope of `doc` and its
// busy guard (doc may be null: a page alone); the document is marked
// modified when the map was placed.
Pseudo3DCreateResult RunPseudo3DPlace(zr::ZrPageDocument* doc, zr::model::ZrSecBasemap& page,
                                      const std::vector<std::unique_ptr<Pseudo3DBase>>& sections,
                                      const Pseudo3DMapSettings& settings);

} // namespace zr::pseudo3d
