/*
 * Holds two sources of facts about group type codes: a fixed table of names, tags and coordinate
 * kinds, and a map of the classes registered at run time. Questions about names and tags go to the
 * table first and reach the map for unlisted codes only; questions about factories and copies go
 * to the map alone. Every path into the map first runs the built-in registrations, which
 * themselves come back through the register function here.
 */
#include "MapGroupType.h"

#include "platform/text/ZrLanguage.h"

#include <algorithm>
#include <map>

namespace zr::model {

namespace group_type_detail {

struct Registered {
    MapGroupClass cls;
};

// Function-local so that registrations from static initialisers of other
// files find it constructed.
std::map<int, Registered>& Registry()
{
    static std::map<int, Registered> registry;
    return registry;
}

// Writes one text, in the current language. A null message drops the text, so the caller's return
// value alone tells of the refusal.
void Report(QString* message, const QString& english, const QString& chinese)
{
    if (message)
        *message = zr::IsEnglish() ? english : chinese;
}

// The pointer leads into a std::map node, which stays put while other codes are added or erased.
const Registered* FindRegistered(int code)
{
    RegisterBuiltinMapGroupTypes();
    const auto& registry = Registry();
    const auto it = registry.find(code);
    return it == registry.end() ? nullptr : &it->second;
}

} // namespace group_type_detail

const std::vector<MapGroupTypeInfo>& ListedMapGroupTypes()
{
    // Rows must stay in ascending code order, because the lookup by code is a binary search; a row
    // out of place could make listed codes look unlisted.
    static const std::vector<MapGroupTypeInfo> table = {
        {0, "CBaseGroup", "BaseGroup_2.0.3", 32},
        {1, "CMapTitle", "MapTitle_1.0.0", 16},
        {2, "CContour", "MapContour_2.0.0", 32},
        {3, "CLegend", "Legend_1.2.0", 16},
        {4, "CLinePathPlot", "LinePathPlot_1.0.0", 32},
        {5, "CMapLabel", "MapLabel_1.1.0", 16},
        {6, "CMapScaleBar", "MapScale_1.2.0", 16},
        {7, "CPosting", "MapPosting_1.0.0", 32},
        {8, "CProfilePlot", "ProfilePlot_1.1.0", 32},
        {9, "CTextBlock", "TextBlock_1.0.0", 16},
        {16, "CTextBalloon", "TextBalloon_1.0.0", 32},
        {18, "CRefGridLine", "RefGridLine_1.1.2", 32},
        {19, "CMapSurround", nullptr, 16},
        {20, "CMapBorderTable", nullptr, 32},
        {21, "CNorthArrow", "MapNorthArrow_1.0.0", 16},
        {22, "ZrGrid", "ZrGrid_1.2.0", 32},
        {23, "CProfileLegend", "ProfileLegend_1.1.0", 16},
        {24, "CSectionCDI", "MapCDI_1.3.0", 16},
        {25, "CSoundingProfilePlot", "SoundingProfilePlot_1.0.0", 32},
        {32, "CSectionGrid", "SectionGrid_1.3.0", 16},
        {33, "CSectionLine", "SectionLine_1.4.0", 16},
        {34, "CSectionContour", "SectionContour_1.1.0", 16},
        {35, "CSectionAxis", "SectionAxis_1.2.2", 16},
        {36, "CSectionLegend", "SectionLegend_1.0.0", 16},
        {37, "CSectionDecayCurve", "SectionDecayCurve_1.1.4", 16},
        {38, "CSectionLineLegend", "SectionLineLegend_1.0.0", 16},
        {39, "CSectionPoint", "SectionPoint_1.0.3", 16},
        {40, "CSectionPointContrast", "SectionContrast_1.0.3", 16},
        {41, "CEMWire", "EMWire_1.0.0", 32},
        {48, "CSectionPointPosition", "PointPosition_1.1.0", 16},
        {49, "CSectionPolygon", "SectionPolygon_1.1.0", 16},
        {50, "CColorAndProportional", "MapColorAndProportional_1.0.0", 32},
        {51, "CSectionNull", "SectionNull_1.0.0", 16},
    };
    return table;
}

const MapGroupTypeInfo* FindMapGroupTypeInfo(int code)
{
    const auto& table = ListedMapGroupTypes();
    // The search gives the first row whose code is not smaller, so the code must still be
    // compared: 10 lands on the row of 16 and yields null, 52 runs to the end and yields null.
    const auto it = std::lower_bound(table.begin(), table.end(), code,
                                     [](const MapGroupTypeInfo& row, int c) { return row.code < c; });
    return it != table.end() && it->code == code ? &*it : nullptr;
}

QString MapGroupTypeName(int code)
{
    // A listed code has a name even when no class is registered for it; CreateGroupForType relies
    // on this to name the class it cannot make.
    if (const MapGroupTypeInfo* info = FindMapGroupTypeInfo(code))
        return QString::fromLatin1(info->className);
    if (const auto* reg = group_type_detail::FindRegistered(code))
        return reg->cls.className;
    // Matches CreateGroupForType, which makes a plain CBaseGroup for such a code.
    return QStringLiteral("CBaseGroup");
}

bool RegisterMapGroupType(int code, const MapGroupClass& cls, QString* message)
{
    using group_type_detail::Report;
    // The built-in classes come first, so a later registration can never
    // take their codes from them.
    RegisterBuiltinMapGroupTypes();
    // Checked before storing, since CreateGroupForType and CloneGroup call both functions without
    // testing them.
    if (!cls.create || !cls.copy) {
        Report(message, QStringLiteral("Group type %1 (%2) was registered without a factory or a copy.").arg(code).arg(cls.className),
               QStringLiteral("图层类型%1（%2）注册时缺少创建或复制函数。").arg(code).arg(cls.className));
        return false;
    }
    const MapGroupTypeInfo* info = FindMapGroupTypeInfo(code);
    if (info && cls.className != QLatin1String(info->className)) {
        // Both names go in through one arg call, so a percent sign in the first cannot be taken
        // for the second's placeholder.
        Report(message,
               QStringLiteral("Group type %1 belongs to %2, not to %3.").arg(code).arg(QLatin1String(info->className), cls.className),
               QStringLiteral("图层类型%1属于%2，不属于%3。").arg(code).arg(QLatin1String(info->className), cls.className));
        return false;
    }
    auto& registry = group_type_detail::Registry();
    if (registry.count(code)) {
        Report(message, QStringLiteral("Group type %1 (%2) is already registered.").arg(code).arg(cls.className),
               QStringLiteral("图层类型%1（%2）已经注册。").arg(code).arg(cls.className));
        return false;
    }
    // Works on a copy, so replacing the tag below leaves the caller's object unchanged. For a
    // listed code the table wins even when it has no tag: 19 ends up with an empty one, whatever
    // was passed.
    group_type_detail::Registered entry{cls};
    if (info)
        entry.cls.archiveTag = info->archiveTag ? QString::fromLatin1(info->archiveTag) : QString();
    registry.emplace(code, std::move(entry));
    return true;
}

// Leaves toPage empty, so CloneGroupToPage converts only the extent and the features of such a
// class.
bool RegisterMapGroupType(int code, const QString& className, GroupFactory create, GroupCopier copy, QString* message)
{
    MapGroupClass cls;
    cls.className = className;
    cls.create = std::move(create);
    cls.copy = std::move(copy);
    return RegisterMapGroupType(code, cls, message);
}

void UnregisterMapGroupType(int code)
{
    // Needed before the erase: if the built-ins had not run yet, the next lookup would register
    // them and bring the removed code back.
    RegisterBuiltinMapGroupTypes();
    group_type_detail::Registry().erase(code);
}

bool IsMapGroupTypeRegistered(int code)
{
    return group_type_detail::FindRegistered(code) != nullptr;
}

const MapGroupClass* FindMapGroupClass(int code)
{
    const auto* reg = group_type_detail::FindRegistered(code);
    return reg ? &reg->cls : nullptr;
}

QString MapGroupTypeArchiveTag(int code)
{
    // A listed code is answered here even when its tag is null, without asking the registry.
    if (const MapGroupTypeInfo* info = FindMapGroupTypeInfo(code))
        return info->archiveTag ? QString::fromLatin1(info->archiveTag) : QString();
    const auto* reg = group_type_detail::FindRegistered(code);
    return reg ? reg->cls.archiveTag : QString();
}

} // namespace zr::model
