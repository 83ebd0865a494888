#pragma once
// Group type codes: the one table that ties the integer a page stores before
// every group to the class that reads it, the class's archive tag, the
// coordinate kind its constructor sets, and the operations that make a new
// object of the class and copy one onto another.
//
// The table of codes and names is fixed (it is what the stored files use);
// the classes themselves register their factory and typed copy here, so the
// page readers, the undo history and the layer clipboard never switch on a
// code themselves. Every registration happens in RegisterBuiltinMapGroupTypes
// (MapGroupTypeBuiltins.cpp), which runs once before the registry is first
// used; a new group class adds one line there.
//
// A code the table does not list stands for a plain CBaseGroup (the stored
// files use every unlisted code alike). A listed code whose class is not
// registered in this build cannot be read: CreateGroupForType refuses it
// with a message that names the class, instead of reading the class's own
// fields as if they were the next group.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zr::model {

class CBaseGroup;
class MapDrawContext;

enum GroupTypeCode : int {
    kGroupTypeBase = 0,
    kGroupTypeMapTitle = 1,
    kGroupTypeContour = 2,
    kGroupTypeLegend = 3,
    kGroupTypeLinePathPlot = 4,
    kGroupTypeMapLabel = 5,
    kGroupTypeMapScaleBar = 6,
    kGroupTypePosting = 7,
    kGroupTypeProfilePlot = 8,
    kGroupTypeTextBlock = 9,
    kGroupTypeTextBalloon = 16,
    kGroupTypeRefGridLine = 18,
    kGroupTypeMapSurround = 19,
    kGroupTypeMapBorderTable = 20,
    kGroupTypeNorthArrow = 21,
    kGroupTypeGrid = 22,
    kGroupTypeProfileLegend = 23,
    kGroupTypeSectionCDI = 24,
    kGroupTypeSoundingProfilePlot = 25,
    kGroupTypeSectionGrid = 32,
    kGroupTypeSectionLine = 33,
    kGroupTypeSectionContour = 34,
    kGroupTypeSectionAxis = 35,
    kGroupTypeSectionLegend = 36,
    kGroupTypeSectionDecayCurve = 37,
    kGroupTypeSectionLineLegend = 38,
    kGroupTypeSectionPoint = 39,
    kGroupTypeSectionPointContrast = 40,
    kGroupTypeEMWire = 41,
    kGroupTypeSectionPointPosition = 48,
    kGroupTypeSectionPolygon = 49,
    kGroupTypeColorAndProportional = 50,
    kGroupTypeSectionNull = 51,
};

// One row of the fixed table.
struct MapGroupTypeInfo {
    int code = 0;
    const char* className = "";
    // Tag the class writes after the base part; null when it writes none of
    // its own (the base part is all it stores).
    const char* archiveTag = nullptr;
    // The coordinate kind the class's constructor sets: 16 page units, 32
    // data coordinates.
    int coordKind = 32;
};

// Every listed code, ascending.
const std::vector<MapGroupTypeInfo>& ListedMapGroupTypes();
// The row of a listed code; null for an unlisted one.
const MapGroupTypeInfo* FindMapGroupTypeInfo(int code);
// The class name of a code: the table's or the registered one; "CBaseGroup"
// for an unlisted, unregistered code.
QString MapGroupTypeName(int code);

// A new default object of the class (its constructor sets the code).
using GroupFactory = std::function<std::unique_ptr<CBaseGroup>()>;
// The class's typed copy: the base part (CBaseGroup::Copy) and then every
// field the class adds. Both objects are of the registered class.
using GroupCopier = std::function<void(CBaseGroup& target, const CBaseGroup& source)>;
// Converts the data a class holds beside its features (outlines, point
// lists) from map to page units, when a data-coordinate clone is moved onto
// a page. Features and the data extent are converted by CloneGroupToPage.
using GroupPageConverter = std::function<void(CBaseGroup& clone, const MapDrawContext& context)>;

struct MapGroupClass {
    QString className;
    // Used for unlisted codes only; listed codes keep the table's tag.
    QString archiveTag;
    GroupFactory create;
    GroupCopier copy;
    GroupPageConverter toPage; // may be empty
};

// Registers the class of a code. Refused (false, with an English and Chinese
// message when asked) when the factory or the copy is missing, when the code
// is already registered, or when a listed code is given a class name other
// than the table's.
bool RegisterMapGroupType(int code, const MapGroupClass& cls, QString* message = nullptr);
bool RegisterMapGroupType(int code, const QString& className, GroupFactory create, GroupCopier copy,
                          QString* message = nullptr);
// Removes a registration (tests, and classes that go away with a plug-in).
void UnregisterMapGroupType(int code);
bool IsMapGroupTypeRegistered(int code);
// The registered class of a code; null when none. Valid until that code is
// unregistered.
const MapGroupClass* FindMapGroupClass(int code);
// The archive tag of a code's class: the table's for a listed code, the
// registered one otherwise; empty when the class writes none of its own.
QString MapGroupTypeArchiveTag(int code);

// Registers a class whose typed copy is its assignment operator.
template <class T>
bool RegisterMapGroupClass(int code, const QString& className, GroupPageConverter toPage = {},
                           QString* message = nullptr)
{
    MapGroupClass cls;
    cls.className = className;
    cls.create = [] { return std::unique_ptr<CBaseGroup>(new T()); };
    cls.copy = [](CBaseGroup& target, const CBaseGroup& source) {
        static_cast<T&>(target) = static_cast<const T&>(source);
    };
    cls.toPage = std::move(toPage);
    return RegisterMapGroupType(code, cls, message);
}

// The registrations of every group class of this build; runs once, before
// the registry answers its first question. Calling it again does nothing.
void RegisterBuiltinMapGroupTypes();

// An empty group for a code read from a file: an object of the registered
// class; a plain CBaseGroup (code 0) for an unlisted code; null, with an
// English and Chinese message naming the code and class, for a listed code
// whose class this build does not have.
std::unique_ptr<CBaseGroup> CreateGroupForType(int code, QString* message = nullptr);

// A new object of the source's class holding a copy of all its data
// (features, mask, strings, arrays, images); only the owner page pointer is
// shared. Not on any page and without a layer-tree item. Null for null. A
// source whose class is not registered is copied as a plain CBaseGroup
// (code 0), so the copy never claims fields it does not hold.
std::unique_ptr<CBaseGroup> CloneGroup(const CBaseGroup* source);

// CloneGroup, then, for a source in data coordinates (kind 32), the clone is
// converted to page units of the source's page: the class's own extra data,
// the data extent and every feature (page-units flag set, box reset, points'
// half size size / 20); its kind becomes 16. Null for a null source, a
// source without owner page, or an owner without draw context.
std::unique_ptr<CBaseGroup> CloneGroupToPage(const CBaseGroup* source);

} // namespace zr::model
