/*
 * Reads a colour template for the caller; an unsupported one empties the list and shows the
 * reader's message, other outcomes show none here.
 */
#include "map/items/ColorTemplate.h"

#include "map/items/ItemsFeedback.h"

namespace zr::items {

void ReadColorTemplate(const QString& path, std::vector<ColorRef>& colours)
{
    const ColorTemplateResult r = ReadColorTemplateFile(path, colours);
    if (r.status == ColorTemplateStatus::Unsupported) {
        colours.clear();
        ShowMessage(r.english, r.chinese);
    }
}

} // namespace zr::items
