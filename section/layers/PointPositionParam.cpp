/*
 * Moves a point-location record to and from two stores: a fixed sequence of archive values and
 * named text settings. The archive writer and reader must list the same fields in the same order,
 * since nothing in the stream names them. The settings writer and reader share one key table that
 * hands each field to a visitor, and overloads picked by the field's type convert it to or from
 * text.
 */
#include "section/layers/PointPositionParam.h"

#include "libs/linedb/CXMLSetting.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrText.h"

namespace zr::section {

void PointPositionParam::WriteStored(CArchive& ar) const
{
    ar << strDBPath << nLine << nXIndex << nYIndex << dYValue << nPointType << clrPoint << dPointSize << bShowAnnote
       << nAnnoteChannel << clrAnnote << dAnnoteSize << dAnnoteAngle << dAnnoteXOffset << dAnnoteYOffset;
}

void PointPositionParam::ReadStored(CArchive& ar)
{
    // Reading fills a copy, so an exception part-way leaves this record untouched. The copy starts
    // from the current record so that nSurferIndex, which is not in the sequence, keeps its value.
    PointPositionParam read = *this;
    ar >> read.strDBPath >> read.nLine >> read.nXIndex >> read.nYIndex >> read.dYValue >> read.nPointType
        >> read.clrPoint >> read.dPointSize >> read.bShowAnnote >> read.nAnnoteChannel >> read.clrAnnote
        >> read.dAnnoteSize >> read.dAnnoteAngle >> read.dAnnoteXOffset >> read.dAnnoteYOffset;
    *this = read;
}

namespace {

// One key of the remembered record: its suffix and how its field reads and
// writes as text.
template <class Visit>
void ForEachPointKey(PointPositionParam& p, bool withRelief, Visit&& visit)
{
    visit("PtDBPath", p.strDBPath);
    visit("PtLine", p.nLine);
    visit("PtXIndex", p.nXIndex);
    visit("PtYIndex", p.nYIndex);
    visit("PtYValue", p.dYValue);
    if (withRelief)
        visit("PtSurferIndex", p.nSurferIndex);
    visit("PtPointType", p.nPointType);
    visit("PtclrPoint", p.clrPoint);
    visit("PtPointSize", p.dPointSize);
    visit("PtShowAnnote", p.bShowAnnote);
    visit("PtAnnoteChannel", p.nAnnoteChannel);
    visit("PtclrAnnote", p.clrAnnote);
    visit("PtAnnoteSize", p.dAnnoteSize);
    visit("PtAnnoteAngle", p.dAnnoteAngle);
    visit("PtAnnoteXOffset", p.dAnnoteXOffset);
    visit("PtAnnoteYOffset", p.dAnnoteYOffset);
}

QString TextOf(const QString& value) { return value; }
QString TextOf(std::int32_t value) { return zr::Format("%d", value); }
// Six decimals are kept, so 0.1234567 comes back as 0.123457.
QString TextOf(double value) { return zr::Format("%lf", value); }

void ReadText(const QString& text, QString& field) { field = text; }
void ReadText(const QString& text, std::int32_t& field) { field = zr::Atoi(text); }
void ReadText(const QString& text, double& field) { field = zr::Atof(text); }

} // namespace

void WritePointSettings(CXMLSetting& settings, const CXMLElement& element, const QString& prefix,
                        const PointPositionParam& param, bool withRelief)
{
    // The key table takes a non-const record because reading fills it, so writing walks a copy.
    PointPositionParam copy = param;
    ForEachPointKey(copy, withRelief, [&](const char* suffix, const auto& field) {
        settings.WriteElement(element, prefix + QLatin1String(suffix), TextOf(field));
    });
}

void ReadPointSettings(const CXMLSetting& settings, const CXMLElement& element, const QString& prefix,
                       PointPositionParam& param, bool withRelief)
{
    ForEachPointKey(param, withRelief, [&](const char* suffix, auto& field) {
        const QString text = settings.ReadElement(element, prefix + QLatin1String(suffix));
        // Skipping empty text keeps what the caller preset: a channel index of -1 stays -1 when
        // its key is absent.
        if (!text.isEmpty())
            ReadText(text, field);
    });
}

} // namespace zr::section
