#pragma once
// Records shared by the EDI reader and the MT tensor computations: one
// measurement line, what the header sections give, one transfer function
// (impedance or tipper) over all frequencies, the channel positions and the
// complex number type. Plain value types: no Qt object, no file.
//
// Returns: nothing by itself; EdiTransferFunction::SetUp allocates a slot for
// a frequency count the caller has already checked against the file.
#include <complex>
#include <cstddef>
#include <string>
#include <vector>

// Impedances, tippers and cross-spectra are complex doubles throughout.
using EdiComplex = std::complex<double>;

// The value that marks a missing number in what the reader hands on; equal to
// the line database's null value, so writers store it as it comes.
inline constexpr double EDI_MISSING_VALUE = 4294967295.0;

// One frequency of the data section, in file order.
struct EdiFrequency {
    double frequency = 0.0;
    bool missing = false; // every cross-spectrum of this frequency was empty
};

// One measurement line (HMEAS / EMEAS) of the measurement definitions.
struct EdiMeasurement {
    std::string type; // channel type after CHTYPE ("EX", "HY", ...)
    std::string kind; // "E" or "H" (first character of the line)
    double dipoleLength = 0.0;
    double azimuth = 0.0; // degrees
    double x = 0.0, y = 0.0, z = 0.0;
    double x2 = 0.0, y2 = 0.0, z2 = 0.0;
    bool IsEmpty() const { return kind.empty(); }
};

// What the header sections give.
struct EdiHeaderInfo {
    std::string filePath;
    double refLatitude = 0.0, refLongitude = 0.0, refElevation = 0.0;
    double latitude = 0.0, longitude = 0.0, elevation = 0.0;
};

// Positions (0-based) of the channels among the measurement lines.
struct EdiChannelIndexes {
    int ex = 0, ey = 0, hx = 0, hy = 0, hz = 0;
    int rx = 0, ry = 0; // remote reference Hx/Hy (else equal to hx/hy)
};

// One kind of transfer function over all frequencies: the impedance "Z"
// (2 outputs Ex/Ey by 2 inputs Hx/Hy) or the tipper "T" (1 output Hz by 2
// inputs). Arrays are flat, frequency-major; use the accessors.
// Row 0 column 1 of the impedance is Zxy, row 1 column 0 Zyx; row 0 of the
// tipper holds Tx (column 0) and Ty (column 1).
struct EdiTransferFunction {
    std::string name;       // "Z", "T"; empty when the slot is not set up
    std::string outputKind; // "E" for the impedance, "H" for the tipper
    int frequencyCount = 0;
    int inputCount = 0;
    int outputCount = 0;
    std::vector<int> missing;            // [f][out][in], 1 = no value
    std::vector<double> rotation;        // [f], degrees
    std::vector<EdiComplex> values;      // [f][out][in]
    std::vector<double> variances;       // [f][out][in]
    std::vector<EdiComplex> inputPower;  // [f][in][in]
    std::vector<EdiComplex> noisePower;  // [f][out][out]
    bool hasRotation = false;
    bool fromSpectra = false;

    bool IsSetUp() const { return !name.empty(); }
    // Allocates every array for `frequencies` (negative counts as 0) with 2
    // inputs and `outputs` outputs: missing all 1, everything else 0.
    void SetUp(const std::string& slotName, const std::string& kind, int frequencies, int outputs);

    std::size_t Cell(int f, int out, int in) const;   // index into missing/values/variances
    std::size_t InCell(int f, int r, int c) const;    // index into inputPower
    std::size_t OutCell(int f, int r, int c) const;   // index into noisePower
    EdiComplex& Value(int f, int out, int in) { return values[Cell(f, out, in)]; }
    const EdiComplex& Value(int f, int out, int in) const { return values[Cell(f, out, in)]; }
    double& Variance(int f, int out, int in) { return variances[Cell(f, out, in)]; }
    double Variance(int f, int out, int in) const { return variances[Cell(f, out, in)]; }
    int& Missing(int f, int out, int in) { return missing[Cell(f, out, in)]; }
    int Missing(int f, int out, int in) const { return missing[Cell(f, out, in)]; }
};
