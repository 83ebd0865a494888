/*
 * Supplies the default way to read one EDI file into an MtEdiSite. The returned function keeps no
 * state between calls: it parses the file with a fresh reader, then moves the vectors out of it. A
 * failed read returns before the site is touched, so the caller's site stays as given.
 */
#include "import/mt/write/ZrMtEdiWriter.h"

#include <memory>

#include "import/mt/ZrEdiReader.h"

namespace zr::mt {

MtEdiSiteReader EdiFileSiteReader()
{
    return [](const QString& path, MtEdiDataType type, MtEdiSite& site) {
        // One reader per file: it keeps the whole parse state of its file.
        auto reader = std::make_unique<EdiFileReader>();
        const EdiReadMode mode = type == MtEdiDataType::ResistivityPhase ? ResistivityPhase : ImpedanceTipper;
        if (reader->ReadFile(path, mode) == 0)
            return false;
        EdiSiteData& d = *reader;
        site.siteId = d.siteId;
        site.latitude = d.latitude;
        site.longitude = d.longitude;
        site.elevation = d.elevation;
        site.frequencies = std::move(d.frequencies);
        site.has = {d.hasZXX != 0, d.hasZXY != 0, d.hasZYX != 0, d.hasZYY != 0, d.hasTX != 0, d.hasTY != 0};
        // Must list the vectors in the order of MtEdiName, since the loop below pairs them by
        // position. Two entries swapped would still compile and put values in the wrong columns.
        std::vector<double>* const fields[kMtEdiNameCount] = {
            &d.rhoXY,   &d.rhoXYMax, &d.rhoXYMin, &d.phaseXY, &d.phaseXYMax, &d.phaseXYMin,
            &d.rhoYX,   &d.rhoYXMax, &d.rhoYXMin, &d.phaseYX, &d.phaseYXMax, &d.phaseYXMin,
            &d.zxxReal, &d.zxxImag,  &d.zxxVar,   &d.zxyReal, &d.zxyImag,    &d.zxyVar,
            &d.zyxReal, &d.zyxImag,  &d.zyxVar,   &d.zyyReal, &d.zyyImag,    &d.zyyVar,
            &d.txReal,  &d.txImag,   &d.txVar,    &d.tyReal,  &d.tyImag,     &d.tyVar,
        };
        for (int i = 0; i < kMtEdiNameCount; ++i)
            site.values[size_t(i)] = std::move(*fields[i]);
        site.notes = reader->Notes();
        return true;
    };
}

} // namespace zr::mt
