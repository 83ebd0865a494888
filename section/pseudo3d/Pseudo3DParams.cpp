/*
 * Copies settings between parameter sets and makes an empty set from its type code. Copy in each
 * derived class runs the shared CopyBase first, then puts its own type code back, and takes the
 * kind's own fields only when a dynamic_cast shows the source to be of that class. Each path
 * leaves Built at 0, so geometry still held by the target no longer counts as current.
 */
#include "section/pseudo3d/Pseudo3DParams.h"

#include <memory>

namespace zr::pseudo3d {

Pseudo3DBase& Pseudo3DBase::CopyBase(const Pseudo3DBase& other)
{
    // Copying a set onto itself changes no setting but still marks it unbuilt, as a copy from any
    // other source does.
    if (&other == this) {
        Built = 0;
        return *this;
    }
    SectionType = other.SectionType;
    DBPath = other.DBPath;
    Database = other.Database;
    Lines = other.Lines;
    XIndex = other.XIndex;
    YIndex = other.YIndex;
    YVal = other.YVal;
    LineType = other.LineType;
    ColorMax = other.ColorMax;
    ColorMin = other.ColorMin;
    Built = 0;
    return *this;
}

Pseudo3DBase& Pseudo3DBase::Copy(const Pseudo3DBase& other)
{
    return CopyBase(other);
}

Pseudo3DBase& Pseudo3D_CDI::Copy(const Pseudo3DBase& other)
{
    CopyBase(other);
    // CopyBase has just taken the source's code: without this line a gridded source would leave
    // code 1 in an object whose class stands for code 0.
    SectionType = kPseudo3DCdi;
    if (const auto* o = dynamic_cast<const Pseudo3D_CDI*>(&other); o && o != this) {
        Depth = o->Depth;
        DepthList = o->DepthList;
        Color = o->Color;
        ColorList = o->ColorList;
        OffsetIndex = o->OffsetIndex;
    }
    return *this;
}

Pseudo3DBase& Pseudo3D_Griding::Copy(const Pseudo3DBase& other)
{
    CopyBase(other);
    SectionType = kPseudo3DGriding;
    if (const auto* o = dynamic_cast<const Pseudo3D_Griding*>(&other); o && o != this) {
        Depth = o->Depth;
        DepthList = o->DepthList;
        Color = o->Color;
        ColorList = o->ColorList;
        OffsetIndex = o->OffsetIndex;
        Methods = o->Methods;
        XCellCount = o->XCellCount;
        YCellCount = o->YCellCount;
        XRad = o->XRad;
        YRad = o->YRad;
        powValue = o->powValue;
        HeadSize = o->HeadSize;
    }
    return *this;
}

Pseudo3DBase& Pseudo3D_Line::Copy(const Pseudo3DBase& other)
{
    CopyBase(other);
    SectionType = kPseudo3DLine;
    // A source of another kind gives a null pointer here, and the curve fields keep the values
    // they had.
    if (const auto* o = dynamic_cast<const Pseudo3D_Line*>(&other); o && o != this) {
        IsArray = o->IsArray;
        Single = o->Single;
        colorSingle = o->colorSingle;
        Array = o->Array;
        ArrayList = o->ArrayList;
        nSecLineType = o->nSecLineType;
        dSecLineWidth = o->dSecLineWidth;
        nShowPoint = o->nShowPoint;
        dPointSize = o->dPointSize;
        colorPoint = o->colorPoint;
    }
    return *this;
}

std::unique_ptr<Pseudo3DBase> MakePseudo3DSet(int sectionType)
{
    switch (sectionType) {
    case kPseudo3DCdi:
        return std::make_unique<Pseudo3D_CDI>();
    case kPseudo3DGriding:
        return std::make_unique<Pseudo3D_Griding>();
    case kPseudo3DLine:
        return std::make_unique<Pseudo3D_Line>();
    default:
        return nullptr;
    }
}

} // namespace zr::pseudo3d
