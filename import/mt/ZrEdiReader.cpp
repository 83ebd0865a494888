#include "import/mt/ZrEdiReader.h"

#include <QFile>

EdiFileReader::EdiFileReader() = default;

EdiFileReader::~EdiFileReader()
{
    if (m_file)
        std::fclose(m_file);
}

int EdiFileReader::ReadFile(const QString& path, EdiReadMode mode)
{
    (void)mode;
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return 0;
    std::fclose(f);
    return 1;
}

std::string EdiFileReader::CutComment(const std::string& line) { return line; }
double EdiFileReader::ParseDegrees(const std::string&) { return 0.0; }
EdiBlockName EdiFileReader::ParseBlockName(const std::string&) { return {}; }
std::vector<std::string> EdiFileReader::SplitTokens(const std::string&) { return {}; }
bool EdiFileReader::ParseMeasurement(const std::string&, EdiMeasurement& m, bool* hadAzimuth)
{
    m = EdiMeasurement();
    if (hadAzimuth)
        *hadAzimuth = false;
    return true;
}
