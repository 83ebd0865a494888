#pragma once
// The synthetic magnetotelluric soundings of the samples, for trying out the
// MT imports: one profile of stations over a layered earth whose upper layer
// thickens along the profile.
//   MT/MT01.edi ... MT/MT08.edi  EDI files (impedance and tipper blocks,
//                                 station coordinates in the head);
//   EH4/@, EH4/Z101 ... Z108     an EH4 survey folder: the index file and
//                                 one impedance file a station.
// Impedances are the exact response of the layers (field units, mV/km per
// nT), so every file reads back to known apparent resistivities and phases.
#include <QString>

namespace zr {

// Writes both sets below `folder` (creating MT/ and EH4/).
bool WriteSampleMtSoundings(const QString& folder, QString& error);

} // namespace zr
