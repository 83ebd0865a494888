#pragma once
// Reads one magnetotelluric EDI text file (header blocks, measurement
// definitions, then either tensor data blocks or cross-spectra) into one site
// record. One reader per file: construct, ReadFile, read the EdiSiteData
// fields, destroy. No user interface and no messages of its own.
//
// Returns: ReadFile gives 1 when the file opened (whatever its content) and
// 0 when it did not (the site record then stays as constructed: no
// frequencies, every presence flag 0). Values the file marks missing (its
// EMPTY marker, compared as a number: within a relative 1e-6, either sign),
// data values that are not numbers and values that cannot be computed arrive
// as EDI_MISSING_VALUE, the database's null value; Notes() names the line of
// each value that was not a number. Blanks and tabs separate alike. Counts written in the file
// (NFREQ, NCHAN) are checked against the data present: NFREQ larger than the
// values there is clipped, NCHAN whose matrices are not there refuses the
// cross-spectra, a missing NFREQ is counted from the data; Notes() says so.
// A block with fewer values than frequencies stores nothing, and a frequency
// of 0 or below has a null resistivity.
#include "libs/processing/em/EdiRecords.h"
#include "libs/processing/em/MtTensor.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

// What ReadFile fills: ResistivityPhase the twelve resistivity/phase
// vectors, ImpedanceTipper the eighteen impedance/tipper vectors.
enum EdiReadMode { ResistivityPhase = 0, ImpedanceTipper = 1 };

// The site record of one file. Every vector is in ascending frequency order,
// one entry per entry of `frequencies`, and holds only the components whose
// presence flag is 1.
struct EdiSiteData {
    QString siteId;          // DATAID of the HEAD block
    double latitude = 0.0;   // decimal degrees (REFLAT when HEAD/INFO give 0, 0)
    double longitude = 0.0;  // decimal degrees, -180 .. 180
    double elevation = 0.0;  // metres
    int frequencyCount = 0;  // == frequencies.size()
    std::vector<double> frequencies; // Hz, ascending

    // ResistivityPhase mode: ohm-m and degrees, bounds from the variance.
    std::vector<double> rhoXY, phaseXY, rhoYX, phaseYX;
    std::vector<double> rhoXYMax, rhoXYMin, phaseXYMax, phaseXYMin;
    std::vector<double> rhoYXMax, rhoYXMin, phaseYXMax, phaseYXMin;

    // 1 when at least one frequency has a value of the component.
    int hasZXX = 0, hasZXY = 0, hasZYX = 0, hasZYY = 0, hasTX = 0, hasTY = 0;

    // ImpedanceTipper mode: real part, imaginary part, variance, file units.
    std::vector<double> zxxReal, zxxImag, zxxVar;
    std::vector<double> zxyReal, zxyImag, zxyVar;
    std::vector<double> zyxReal, zyxImag, zyxVar;
    std::vector<double> zyyReal, zyyImag, zyyVar;
    std::vector<double> txReal, txImag, txVar;
    std::vector<double> tyReal, tyImag, tyVar;
};

// The parts of a data block's name (ZXYR, ZXY.VAR, TXR.EXP, FREQ, ...).
struct EdiBlockName {
    std::string quantity; // "Z", "T", "FREQ", "RHO", ...; empty for COH/SIG
    int row = 0;
    int column = 0;
    bool imaginary = false;
    std::string suffix;   // "", "VAR", "ERR", "ROT", ...
};

class EdiFileReader : public EdiSiteData {
public:
    EdiFileReader();
    ~EdiFileReader();
    EdiFileReader(const EdiFileReader&) = delete;
    EdiFileReader& operator=(const EdiFileReader&) = delete;

    // Reads `path` into the site record; 1 when it opened, 0 when not.
    int ReadFile(const QString& path, EdiReadMode mode);

    // The site record alone.
    const EdiSiteData& Site() const { return *this; }
    // Plain-English notes on what the file held but the reader clipped or
    // could not use (counts larger than the data, unusable channel layout).
    const QStringList& Notes() const { return m_notes; }

    // What the read found, for callers that need more than the site record.
    const EdiHeaderInfo& Header() const { return m_header; }
    const EdiChannelIndexes& Indexes() const { return m_idx; }
    const EdiTransferFunction& Tipper() const { return m_slots[0]; }
    const EdiTransferFunction& Impedance() const { return m_slots[1]; }
    const std::vector<EdiMeasurement>& HorizontalPair() const { return m_pair; }
    const std::vector<EdiMeasurement>& OtherMagnetic() const { return m_magnetic; }
    const std::vector<EdiMeasurement>& Electric() const { return m_electric; }
    int EmptyCount() const { return m_emptyCount; }
    int EmptySpectraCount() const { return m_emptySpectraCount; }

    // Line syntax helpers (pure).
    // Cuts a comment from the first "//" outside double quotes.
    static std::string CutComment(const std::string& line);
    // "d:m:s" (missing fields 0) in decimal degrees; the sign of d applies.
    static double ParseDegrees(const std::string& text);
    static EdiBlockName ParseBlockName(const std::string& name);
    // Tokens separated by white space (blanks, tabs).
    static std::vector<std::string> SplitTokens(const std::string& text);
    // One HMEAS/EMEAS line into `m`; false when the last key present gave no
    // number (the line may continue on the next one). `hadAzimuth` tells
    // whether AZM was written.
    static bool ParseMeasurement(const std::string& text, EdiMeasurement& m, bool* hadAzimuth = nullptr);

private:
    // Line reading and splitting. A mark is a place in the file with the
    // number of the line read last there.
    struct FileMark {
        long long position = 0;
        long long lineNumber = 0;
        bool atLineStart = true;
    };
    bool ReadLine(std::string& line);
    void SeekTo(const FileMark& mark);
    FileMark Tell() const;
    void SplitLine(const std::string& line, std::string& key, std::string& value);
    // Sections in file order.
    void ReadHead();
    void ReadInfo();
    void ReadDefineMeas();
    void ReadSectionHeader();
    void ReadDataBlocks();
    void ReadSpectra();
    bool ReadBlockValues(std::vector<double>& values, std::vector<int>& missing, std::size_t count);
    bool IsEmptyMarker(const std::string& token, double value, bool isNumber) const;
    void NoteBadToken(const std::string& token, long long lineNumber);
    void ParseSpectraHeader(const std::string& text);
    int FindTransferFunction(const std::string& quantity) const;
    void ClipCounts();
    void FillSite(EdiReadMode mode);
    void Reset();

    // Parse state.
    std::FILE* m_file = nullptr;
    bool m_eof = false;
    std::string m_spectraWork;
    std::string m_blockText;
    std::string m_spectraHeader;
    bool m_isBlockLine = false;
    bool m_isSectionLine = false;
    std::string m_blockName;
    std::string m_sectionName;
    std::string m_emptyValue;
    bool m_hasEmptyNumber = false; // EMPTY is a number: compared as one
    double m_emptyNumber = 0.0;
    int m_emptyCount = 0;
    int m_emptySpectraCount = 0;
    int m_maxBlocks = 100;
    EdiChannelIndexes m_idx;
    double m_referenceAzimuth = 0.0;
    std::string m_layout;
    char m_lineBuffer[2048] = {};
    long long m_lineNumber = 0;  // 1-based number of the line read last
    bool m_atLineStart = true;   // the next read starts a new line
    std::string m_valuesBlock;   // name of the block whose values are read
    int m_badTokenCount = 0;     // data values that were not numbers
    static constexpr int kMaxBadTokenNotes = 10;

    // One read.
    EdiHeaderInfo m_header;
    std::string m_headUnits;
    int m_sectionFrequencyCount = 0;
    bool m_hasNfreq = false;
    int m_channelCount = 0;
    bool m_crossSpectra = false;
    std::vector<EdiMeasurement> m_pair;
    std::vector<EdiMeasurement> m_magnetic;
    std::vector<EdiMeasurement> m_electric;
    EdiTransferFunction m_slots[2];
    std::vector<EdiFrequency> m_frequencyList;
    bool m_spectraRefused = false; // NCHAN does not fit the spectra blocks
    // Spectra header of the current frequency.
    double m_spectraFrequency = 0.0;
    double m_spectraRotation = 0.0;
    bool m_spectraHasRotation = false;
    double m_spectraBandwidth = 0.0;
    double m_spectraAverages = 0.0;
    QStringList m_notes;
};
