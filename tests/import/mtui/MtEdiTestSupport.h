#pragma once
// Small EDI files for the MT EDI import tests, written as text by the tests.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <complex>
#include <optional>
#include <vector>

#include "tests/import/core/ImportCoreTestSupport.h"

namespace mtuitest {

using Z = std::complex<double>;

// One site of the tensor form. Impedance values are chosen exactly
// representable in single precision, so the file's numbers reach the
// database unchanged.
struct EdiSite {
    QByteArray id = "S1";
    QByteArray lat = "-12:30:00";   // HEAD text
    QByteArray lon = "100.25";
    QByteArray elev = "350";
    std::vector<double> freqs;      // in file order
    std::vector<Z> zxy;             // per frequency, file order
    std::vector<double> zxyVar;
    std::vector<Z> zyx;             // empty: no YX blocks
    std::vector<Z> tx;              // empty: no tipper blocks
    int emptyZxyAt = -1;            // this frequency's ZXY (both parts) is the EMPTY text
};

inline QByteArray Num(double v)
{
    return QByteArray::number(v, 'g', 17);
}

inline QByteArray Row(const std::vector<double>& v)
{
    QByteArray out;
    for (size_t i = 0; i < v.size(); ++i)
        out += (i ? " " : "") + Num(v[i]);
    return out + "\n";
}

inline QByteArray EdiText(const EdiSite& s)
{
    const size_t n = s.freqs.size();
    QByteArray t;
    t += ">HEAD\n  DATAID=\"" + s.id + "\"\n  LAT=" + s.lat + "\n  LONG=" + s.lon + "\n  ELEV=" + s.elev +
         "\n  EMPTY=1.0E32\n\n>INFO\n  test site\n\n";
    t += ">=DEFINEMEAS\n  MAXCHAN=5\n";
    t += ">HMEAS ID=1.001 CHTYPE=HX X=0 Y=0 AZM=0\n>HMEAS ID=2.001 CHTYPE=HY X=0 Y=0 AZM=90\n";
    t += ">HMEAS ID=3.001 CHTYPE=HZ X=0 Y=0 AZM=0\n";
    t += ">EMEAS ID=4.001 CHTYPE=EX X=-50 Y=0 X2=50 Y2=0\n>EMEAS ID=5.001 CHTYPE=EY X=0 Y=-50 X2=0 Y2=50\n";
    t += ">=MTSECT\n  NFREQ=" + QByteArray::number(qulonglong(n)) + "\n";
    t += ">FREQ // n\n" + Row(s.freqs);
    const auto parts = [n](const std::vector<Z>& z, bool imag) {
        std::vector<double> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = imag ? z[i].imag() : z[i].real();
        return v;
    };
    const auto withEmpty = [&](const std::vector<double>& v) {
        QByteArray row;
        for (size_t i = 0; i < n; ++i)
            row += (i ? " " : "") + (int(i) == s.emptyZxyAt ? QByteArray("1.0E32") : Num(v[i]));
        return row + "\n";
    };
    t += ">ZXYR ROT=ZROT // n\n" + withEmpty(parts(s.zxy, false)) + ">ZXYI ROT=ZROT\n" +
         withEmpty(parts(s.zxy, true));
    if (!s.zxyVar.empty())
        t += ">ZXY.VAR ROT=ZROT\n" + Row(s.zxyVar);
    if (!s.zyx.empty())
        t += ">ZYXR ROT=ZROT\n" + Row(parts(s.zyx, false)) + ">ZYXI ROT=ZROT\n" + Row(parts(s.zyx, true));
    if (!s.tx.empty())
        t += ">TXR.EXP\n" + Row(parts(s.tx, false)) + ">TXI.EXP\n" + Row(parts(s.tx, true));
    t += ">END\n";
    return t;
}

// Apparent resistivity (ohm-m) and phase (degrees) of an impedance in field
// units (mV/km per nT): rho = 0.2 T |Z|^2 with T the period.
inline double Rho(Z z, double f)
{
    return 0.2 * (1.0 / f) * std::norm(z);
}
inline double Phase(Z z)
{
    return std::atan2(z.imag(), z.real()) * 180.0 / M_PI;
}

// Two sites, the second with more frequencies and only XY data; its third
// frequency has an empty ZXY.
struct TwoSites {
    EdiSite a, b;
    TwoSites()
    {
        a.id = "A-01";
        a.freqs = {100, 1, 10};  // sorted by the reader
        a.zxy = {Z(3, 4), Z(10, 10), Z(0.5, -1.25)};
        a.zxyVar = {0.25, 0, 1};  // file order: at 100 Hz, 1 Hz, 10 Hz
        a.zyx = {Z(-3, -4), Z(-10, -10), Z(-2.5, 1.5)};
        a.tx = {Z(0.125, 0.25), Z(0.5, -0.5), Z(0.75, 0)};
        b.id = "B-02";
        b.lat = "45.5";
        b.lon = "240";  // east of 180: read as -120
        b.elev = "12.5";
        b.freqs = {0.5, 2, 8, 32, 128};
        b.zxy = {Z(1, 2), Z(6, 8), Z(7, 7), Z(2, 0.5), Z(0.25, 0.75)};
        b.zxyVar = {0, 0, 0, 0, 0};
        b.emptyZxyAt = 2;
    }
};

} // namespace mtuitest
