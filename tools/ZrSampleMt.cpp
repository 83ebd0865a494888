/*
 * Computes the magnetotelluric response of a synthetic layered earth at a row of stations and
 * writes it in two forms, as EDI files and as an EH4 folder. WriteSampleMtSoundings makes one
 * frequency list and hands it, station by station, with that station's layers to EdiText and
 * Eh4Text. Both take their impedances from LayeredImpedance, so the two sets describe the same
 * soundings. Each finished text goes to disk through WriteText, and the first failure ends the
 * run.
 */
#include "tools/ZrSampleMt.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace zr {
namespace {

using Complex = std::complex<double>;

constexpr int kStations = 8;
constexpr double kMu0 = 4e-7 * std::numbers::pi;

// Frequencies from 320 Hz down to 0.01 Hz, four a decade.
std::vector<double> Frequencies()
{
    // Nineteen values from high to low: k = 0 gives 320 Hz, k = 4 gives 32 Hz and k = 18 gives 320
    // x 10^-4.5, about 0.0101 Hz.
    std::vector<double> f;
    for (int k = 0; k <= 18; ++k)
        f.push_back(320.0 * std::pow(10.0, -k / 4.0));
    return f;
}

// The impedance at the surface of layers (resistivity in ohm-m, thickness
// in m; the last layer has none), in field units: mV/km per nT.
Complex LayeredImpedance(double frequency, const std::vector<double>& rho, const std::vector<double>& h)
{
    const double omega = 2.0 * std::numbers::pi * frequency;
    const Complex i(0.0, 1.0);
    auto intrinsic = [&](double r) { return std::sqrt(i * omega * kMu0 * r); };
    // The basement has no lower boundary, so its intrinsic impedance starts the recursion; rho
    // must not be empty.
    Complex z = intrinsic(rho.back());
    // Works upwards: z is the impedance at the top of the layers below, and each pass carries it
    // to the top of layer j. With three layers j takes 1, then 0; decrementing inside the test
    // skips the basement and stops before the unsigned index could wrap. h needs an entry for each
    // layer but the last.
    for (std::size_t j = rho.size() - 1; j-- > 0;) {
        const Complex zeta = intrinsic(rho[j]);
        const Complex gamma = std::sqrt(i * omega * kMu0 / rho[j]);
        const Complex t = std::tanh(gamma * h[j]);
        z = zeta * (z + zeta * t) / (zeta + z * t);
    }
    // E in V/m over H in A/m to mV/km over nT.
    return z / (kMu0 * 1e3);
}

struct Station {
    QString name;
    double x = 0;
    double y = 0;
    double elevation = 0;
    double lat = 0;
    double lon = 0;
    std::vector<double> rho;
    std::vector<double> h;
};

Station StationAt(int k)
{
    Station s;
    s.name = QString::number(101 + k);
    s.x = 500000.0 + 250.0 * k;
    s.y = 3500000.0;
    s.elevation = 320.0 + 4.0 * k;
    s.lat = 31.6263 + 0.0000 * k;
    // At this latitude 0.00264 degrees of longitude is about 250 m, which matches the step in x;
    // the latitude stays fixed as y does.
    s.lon = 117.0 + 0.00264 * k;
    // A conductive layer that thickens to the east over a resistive basement.
    s.rho = {120.0, 15.0, 800.0};
    // One thickness fewer than resistivities, as LayeredImpedance expects. The second layer grows
    // from 300 m at k = 0 to 1350 m at k = 7.
    s.h = {200.0, 300.0 + 150.0 * k};
    return s;
}

QByteArray Number(double v)
{
    return QByteArray::number(v, 'E', 6);
}

// Degrees as the EDI head writes them: d:mm:ss.ss.
QByteArray Dms(double degrees)
{
    // The sign is set aside so that the truncations below work on a positive number: 31.6263 gives
    // 31 degrees, 37 minutes and 34.68 seconds.
    const bool negative = degrees < 0;
    double a = std::fabs(degrees);
    const int d = int(a);
    a = (a - d) * 60.0;
    const int m = int(a);
    const double s = (a - m) * 60.0;
    return (negative ? "-" : "") + QByteArray::number(d) + ':' + QByteArray::number(m).rightJustified(2, '0') + ':'
           + QByteArray::number(s, 'f', 2).rightJustified(5, '0');
}

// Puts six values on a row and ends the last row even when it is short, so the next block starts
// on its own line. The 19 frequencies make three full rows and one of a single value.
QByteArray Block(const char* name, const std::vector<double>& values)
{
    QByteArray out = QByteArray(">") + name + " // " + QByteArray::number(qulonglong(values.size())) + "\n";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i % 6 == 0 ? "  " : " ") + Number(values[i]) + (i % 6 == 5 || i + 1 == values.size() ? "\n" : "");
    return out;
}

QByteArray EdiText(const Station& s, const std::vector<double>& freqs)
{
    std::vector<Complex> zxy, zyx, tx, ty;
    for (double f : freqs) {
        const Complex z = LayeredImpedance(f, s.rho, s.h);
        zxy.push_back(z);
        // Over flat layers the two off-diagonal impedances are equal and opposite and the diagonal
        // ones vanish, hence the zero ZXX and ZYY blocks below.
        zyx.push_back(-z);
        // A small tipper, as a gentle lateral change would give.
        tx.push_back(Complex(0.02 * std::log10(f + 1.0), 0.01));
        ty.push_back(Complex(-0.01, 0.005));
    }
    auto part = [](const std::vector<Complex>& v, bool imaginary) {
        std::vector<double> out;
        for (const Complex& c : v)
            out.push_back(imaginary ? c.imag() : c.real());
        return out;
    };
    // The squared magnitude times 1e-4 is a standard error of 1 percent of the magnitude.
    auto variance = [](const std::vector<Complex>& v) {
        std::vector<double> out;
        for (const Complex& c : v)
            out.push_back(std::norm(c) * 1e-4);
        return out;
    };
    const std::vector<double> zeros(freqs.size(), 0.0);
    const QByteArray id = s.name.toLatin1();
    QByteArray t;
    t += ">HEAD\n  DATAID=\"MT" + id + "\"\n  ACQBY=\"Sample\"\n  FILEBY=\"Sample\"\n  ACQDATE=12/14/24\n";
    t += "  LAT=" + Dms(s.lat) + "\n  LONG=" + Dms(s.lon) + "\n  ELEV=" + QByteArray::number(s.elevation, 'f', 1)
         + "\n  STDVERS=\"SEG 1.0\"\n  EMPTY=1.0E32\n\n";
    t += ">INFO\n  Synthetic sounding over three layers.\n\n";
    t += ">=DEFINEMEAS\n  MAXCHAN=5\n  REFLAT=" + Dms(s.lat) + "\n  REFLONG=" + Dms(s.lon) + "\n  REFELEV="
         + QByteArray::number(s.elevation, 'f', 1) + "\n";
    t += ">HMEAS ID=1001.001 CHTYPE=HX X=0 Y=0 Z=0 AZM=0\n";
    t += ">HMEAS ID=1002.001 CHTYPE=HY X=0 Y=0 Z=0 AZM=90\n";
    t += ">HMEAS ID=1003.001 CHTYPE=HZ X=0 Y=0 Z=0 AZM=0\n";
    t += ">EMEAS ID=1004.001 CHTYPE=EX X=-50 Y=0 Z=0 X2=50 Y2=0\n";
    t += ">EMEAS ID=1005.001 CHTYPE=EY X=0 Y=-50 Z=0 X2=0 Y2=50\n\n";
    // These channel numbers must repeat the IDs of the HMEAS and EMEAS lines above.
    t += ">=MTSECT\n  SECTID=\"MT" + id + "\"\n  NFREQ=" + QByteArray::number(qulonglong(freqs.size()))
         + "\n  HX=1001.001\n  HY=1002.001\n  HZ=1003.001\n  EX=1004.001\n  EY=1005.001\n\n";
    t += Block("FREQ", freqs);
    t += Block("ZROT", zeros);
    t += Block("ZXXR ROT=ZROT", zeros) + Block("ZXXI ROT=ZROT", zeros) + Block("ZXX.VAR ROT=ZROT", zeros);
    t += Block("ZXYR ROT=ZROT", part(zxy, false)) + Block("ZXYI ROT=ZROT", part(zxy, true))
         + Block("ZXY.VAR ROT=ZROT", variance(zxy));
    t += Block("ZYXR ROT=ZROT", part(zyx, false)) + Block("ZYXI ROT=ZROT", part(zyx, true))
         + Block("ZYX.VAR ROT=ZROT", variance(zyx));
    t += Block("ZYYR ROT=ZROT", zeros) + Block("ZYYI ROT=ZROT", zeros) + Block("ZYY.VAR ROT=ZROT", zeros);
    t += Block("TXR.EXP", part(tx, false)) + Block("TXI.EXP", part(tx, true)) + Block("TXVAR.EXP", variance(tx));
    t += Block("TYR.EXP", part(ty, false)) + Block("TYI.EXP", part(ty, true)) + Block("TYVAR.EXP", variance(ty));
    t += ">END\n";
    return t;
}

// One EH4 impedance file: a pair of rows a frequency.
QByteArray Eh4Text(const Station& s, const std::vector<double>& freqs)
{
    QByteArray t;
    for (double f : freqs) {
        const Complex z = LayeredImpedance(f, s.rho, s.h);
        // In field units a uniform earth has |Z|^2 = 5 f rho, so 0.2 / f times |Z|^2 gives back
        // its resistivity. Both polarisations share this value because they differ only in sign.
        const double rho = 0.2 / f * std::norm(z);
        const double phase = std::arg(z) * 180.0 / std::numbers::pi;
        const Complex zyx = -z;
        // Negating z turns the phase by half a circle: 45 degrees becomes -135.
        const double phaseYx = std::arg(zyx) * 180.0 / std::numbers::pi;
        t += Number(f) + " 0 " + Number(rho) + ' ' + Number(phase) + " 0 " + Number(rho) + ' ' + Number(phaseYx)
             + "\r\n";
        t += "0 0 " + Number(z.real()) + ' ' + Number(z.imag()) + ' ' + Number(zyx.real()) + ' ' + Number(zyx.imag())
             + " 0 0\r\n";
    }
    return t;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed write
// leaves an earlier file as it was.
bool WriteText(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool WriteSampleMtSoundings(const QString& folder, QString& error)
{
    const QDir base(folder);
    if (!base.mkpath(QStringLiteral("MT")) || !base.mkpath(QStringLiteral("EH4"))) {
        error = QStringLiteral("cannot make the MT sample folders in %1").arg(folder);
        return false;
    }
    const std::vector<double> freqs = Frequencies();
    QByteArray index = "Station RX RY RZ\r\n";
    for (int k = 0; k < kStations; ++k) {
        const Station s = StationAt(k);
        const QString edi = base.filePath(QStringLiteral("MT/MT%1.edi").arg(k + 1, 2, 10, QLatin1Char('0')));
        if (!WriteText(edi, EdiText(s, freqs), error)
            || !WriteText(base.filePath(QStringLiteral("EH4/Z") + s.name), Eh4Text(s, freqs), error))
            return false;
        index += s.name.toLatin1() + " RX=" + QByteArray::number(s.x, 'f', 1) + " RY=" + QByteArray::number(s.y, 'f', 1)
                 + " RZ=" + QByteArray::number(s.elevation, 'f', 1) + "\r\n";
    }
    // Written last, so a fresh folder has an index only once all its station files exist.
    return WriteText(base.filePath(QStringLiteral("EH4/@")), index, error);
}

} // namespace zr
