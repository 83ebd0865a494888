#pragma once
// Length units (metres per unit) and angle units (radians per unit). Length
// unit names are PROJ's unit keys ("m", "km", "us-ft", ...), so that the name
// a proj4 text gives in "+units=" is an entry of the list.
#include <QString>
#include <vector>

struct ZrUnit {
    QString name;
    double factor = 1.0;  // metres per unit (length) or radians per unit (angle)
};

class CUnitList {
public:
    CUnitList();

    const std::vector<ZrUnit>& lengthUnits() const { return m_lengthUnits; }
    const std::vector<ZrUnit>& angleUnits() const { return m_angleUnits; }
    const QString& lengthCaption() const { return m_lengthCaption; }
    const QString& angleCaption() const { return m_angleCaption; }

    // Metres per unit of a length unit name (exact, case-sensitive). An angle
    // unit gives the metres of that angle along the WGS 84 equator ("Degree":
    // 111319.49...), any other name 1: callers divide by the result, so it is
    // never 0 or NaN.
    double findRatioInProj(const QString& name) const;
    // Radians per unit of an angle unit name; 0 when the name is not one.
    double findRatioInGeo(const QString& name) const;
    // The length unit whose factor matches `ratio`, tolerating the six-decimal
    // rounding of "%lf" (so findUnitnameInProj(findRatioInProj(n)) == n for
    // every length unit, also after the factor went through "%lf"); empty
    // when none does.
    QString findUnitnameInProj(double ratio) const;
    // The angle unit of `radiansPerUnit` ("Degree" for pi/180); empty when none.
    QString findUnitnameInGeo(double radiansPerUnit) const;

    static const QString& degreeName();

private:
    std::vector<ZrUnit> m_lengthUnits;
    std::vector<ZrUnit> m_angleUnits;
    QString m_lengthCaption;
    QString m_angleCaption;
};
