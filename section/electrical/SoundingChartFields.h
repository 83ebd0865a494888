#pragma once
// The remembered inputs the sounding-chart creation dialogs (the single
// sounding's and the comparison's) share, under the same keys in the same
// stored order.
#include "section/dialogs/SectionDialogStore.h"
#include "platform/ui/ZrColorButton.h"
#include "section/electrical/SoundingChartForm.h"

#include <initializer_list>
#include <vector>

namespace zr::section {

// The names, the line, the dialog's own `points` field, both axes and the
// curve's style; then `beforePointStyle`, the point's style and `after`.
inline std::vector<SectionDialogStore::Field>
SoundingChartFields(SoundingChartForm& form, const SectionDialogStore::Field& points,
                    std::initializer_list<SectionDialogStore::Field> beforePointStyle,
                    std::initializer_list<SectionDialogStore::Field> after)
{
    std::vector<SectionDialogStore::Field> fields{
        {"GroupName", form.m_groupName},     {"MapName", form.m_mapName},       {"Line", form.m_lineList},
        points,                              {"XChannel", form.m_xList},        {"XLog", form.m_xLog},
        {"XLogBase", form.m_xLogBase},       {"YChannel", form.m_yList},        {"YLog", form.m_yLog},
        {"YLogBase", form.m_yLogBase},       {"ColorSecLine", &form.m_clrCurve}, {"SecLineType", form.m_curveType},
        {"SecLineWidth", form.m_curveWidth},
    };
    fields.insert(fields.end(), beforePointStyle);
    fields.insert(fields.end(), {{"PointType", form.m_pointType},
                                 {"PointSize", form.m_pointSize},
                                 {"ColorPoint", &form.m_clrPoint}});
    fields.insert(fields.end(), after);
    return fields;
}

// The remembered inputs read into `form` (its colour buttons showing the
// read colours) when the database has settings.
inline void ReadSoundingChart(const SectionDialogStore& store, SoundingChartForm& form,
                              const std::vector<SectionDialogStore::Field>& fields)
{
    if (!store.IsOpen())
        return;
    store.ReadFields(fields);
    form.m_curveColor->SetColor(form.m_clrCurve);
    form.m_pointColor->SetColor(form.m_clrPoint);
}

// The inputs written and the settings file saved, when the database has
// settings.
inline void WriteSoundingChart(const SectionDialogStore& store, const std::vector<SectionDialogStore::Field>& fields)
{
    if (!store.IsOpen())
        return;
    store.WriteFields(fields);
    store.Save();
}

} // namespace zr::section
