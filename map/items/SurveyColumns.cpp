#include "map/items/SurveyColumns.h"

#include "map/items/ItemsFeedback.h"
#include "map/model/MapProgress.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <QChar>

#include <algorithm>

namespace zr::items {

void ShowNoCoordinateColumns()
{
    ShowMessage(QStringLiteral("The X and Y columns of the database are not specified!"),
                QStringLiteral("数据库的 X、Y 列未指定！"));
}

std::unique_ptr<ZrTransform> MakeSurveyToMapTransform(const QString& databaseProj4, const QString& mapProj4)
{
    CProj4ParamAnalysis database;
    database.SetProj4String(databaseProj4);
    CProj4ParamAnalysis map;
    map.SetProj4String(mapProj4);
    if (database.GetProjMethod() != 1 || map.GetProjMethod() != 2)
        return nullptr;
    auto transform = std::make_unique<ZrTransform>();
    if (!transform->SetProjSingle(mapProj4, 1))
        return nullptr;
    return transform;
}

bool ReadLineXY(ZrLine& line, int xChannel, int yChannel, ZrTransform* transform, std::vector<double>& x,
                std::vector<double>& y)
{
    ZrChannel* cx = line.GetChannel(xChannel);
    ZrChannel* cy = line.GetChannel(yChannel);
    if (!cx || !cy)
        return false;
    const int n = cx->GetChannelPointCount();
    if (n <= 0) {
        x.clear();
        y.clear();
        return true;
    }
    // The engine writes every value it returns; only what a column does not
    // hold is set missing here, not the whole arrays first.
    x.resize(static_cast<size_t>(n));
    y.resize(static_cast<size_t>(n));
    const int gotX = std::max(0, cx->GetChannelData(x.data(), n));
    const int gotY = std::max(0, cy->GetChannelData(y.data(), n));
    std::fill(x.begin() + gotX, x.end(), ZR_NULL_VALUE);
    std::fill(y.begin() + gotY, y.end(), ZR_NULL_VALUE);
    // Missing inputs never convert and come back missing, so whole columns
    // go in one call.
    if (transform)
        transform->ExecTransform(x.data(), y.data(), nullptr, n);
    return true;
}

void ConvertMarkingUsable(ZrTransform* transform, std::vector<double>& x, std::vector<double>& y,
                          std::vector<char>& usable)
{
    const size_t n = x.size();
    if (!transform || n == 0)
        return;
    usable.resize(n);
    for (size_t j = 0; j < n; ++j)
        usable[j] = !IsMissingSample(x[j]) && !IsMissingSample(y[j]);
    transform->ExecTransform(x.data(), y.data(), nullptr, static_cast<int>(n));
}

namespace {

bool TextBlank(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

void ReadColumnMask(const ZrChannel& channel, size_t n, std::vector<char>& keep, std::vector<double>& scratch)
{
    keep.assign(n, 0);
    if (channel.GetChannelDataStyle() != 0) {
        const std::vector<QString> texts = channel.GetChannelTexts();
        const size_t have = std::min(n, texts.size());
        for (size_t j = 0; j < have; ++j)
            keep[j] = !TextBlank(texts[j]);
        return;
    }
    scratch.assign(n, ZR_NULL_VALUE);
    const int got = n > 0 ? std::max(0, channel.GetChannelData(scratch.data(), static_cast<int>(n))) : 0;
    for (size_t j = 0; j < static_cast<size_t>(got) && j < n; ++j)
        keep[j] = !IsMissingSample(scratch[j]);
}

std::int64_t SelectedPointCount(ZrDataBase& db, int xChannel)
{
    const int lineCount = db.GetLineCount();
    std::int64_t total = 0;
    for (int e = 0; e < lineCount; ++e)
        if (db.GetLineSelect(e))
            if (ZrLine* line = db.GetLine(e))
                if (const ZrChannel* cx = line->GetChannel(xChannel))
                    total += std::max(0, cx->GetChannelPointCount());
    return total;
}

bool PointProgress::Report(std::int64_t done) const
{
    return zr::model::StepGlobalProgress(done, m_total);
}

OverlappedColumnWork::OverlappedColumnWork(Work work) : m_work(std::move(work))
{
    m_thread = std::thread([this] { Run(); });
}

OverlappedColumnWork::~OverlappedColumnWork()
{
    Finish();
}

std::vector<double>& OverlappedColumnWork::Next()
{
    // The buffer of the next line was last handed over two lines ago.
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_done >= m_submitted - 1; });
    return m_buffers[m_submitted % 2];
}

void OverlappedColumnWork::Submit()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_submitted;
    }
    m_changed.notify_all();
}

void OverlappedColumnWork::Finish()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_finishing = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void OverlappedColumnWork::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_done < m_submitted || m_finishing; });
        if (m_done == m_submitted)
            return;
        const std::vector<double>& values = m_buffers[m_done % 2];
        lock.unlock();
        m_work(values);
        lock.lock();
        ++m_done;
        m_changed.notify_all();
    }
}

} // namespace zr::items
