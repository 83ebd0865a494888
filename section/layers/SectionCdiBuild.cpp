#include "section/layers/SectionCdiBuild.h"

#include "section/layers/CSectionCDI.h"

namespace zr::section {

SectionCdiRequest SectionCdiRequest::FromLayer(const CSectionCDI& layer)
{
    SectionCdiRequest r;
    r.Line = layer.Line;
    r.XChannel = layer.XChannel;
    r.YChannel = layer.YChannel;
    r.YConstant = layer.YConstant;
    r.TopoChannel = layer.TopoChannel;
    r.XLog = layer.XLog;
    r.XLogBase = layer.XLogBase;
    r.XAxisSet = layer.XAxisSet;
    r.DepthChannels.assign(layer.DepthChannels.begin(), layer.DepthChannels.end());
    r.ColorChannels.assign(layer.ColorChannels.begin(), layer.ColorChannels.end());
    return r;
}

SectionCdiStatus CollectSectionCdi(ZrDataBase* db, const SectionCdiRequest& request, SectionCdiData& data,
                                   const SectionCdiProgress& progress)
{
    (void)db;
    (void)request;
    (void)data;
    (void)progress;
    return SectionCdiStatus::NoDatabase;
}

QString SectionCdiStatusText(SectionCdiStatus status, const QString& lineName)
{
    (void)status;
    return lineName;
}

bool CSectionCDI::CreateFromDatabase(ZrDataBase* db)
{
    (void)db;
    return false;
}

bool CSectionCDI::PlaceSectionCdi(const SectionCdiData& data, ZrDataBase* database)
{
    (void)data;
    (void)database;
    return false;
}

} // namespace zr::section
