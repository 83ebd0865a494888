#pragma once
// The fields every section layer drawn from one survey line shares with its
// dialog's settings: where the line comes from (map name, database, line,
// X and Y sources) and how the axes are scaled. The layers differ in what
// they draw; these fields are written and read back the same way for each.
//
// `Settings` has mapName, dbPath, line, xIndex, yIndex, yValue, xLog, yLog,
// xLogBase, yLogBase, xAxisSet and yAxisType; `Layer` has the matching
// MapName, DatabasePath, Line, XChannel, YChannel, YConstant, XLog, YLog,
// XLogBase, YLogBase, XAxisSet and YAxisType.

namespace zr::section {

template <class Settings, class Layer>
void WriteLineFields(const Settings& s, Layer& layer)
{
    layer.MapName = s.mapName;
    layer.DatabasePath = s.dbPath;
    layer.Line = s.line;
    layer.XChannel = s.xIndex;
    layer.YChannel = s.yIndex;
    layer.YConstant = s.yValue;
    layer.XLog = s.xLog;
    layer.YLog = s.yLog;
    layer.XLogBase = s.xLogBase;
    layer.YLogBase = s.yLogBase;
    layer.XAxisSet = s.xAxisSet;
    layer.YAxisType = s.yAxisType;
}

template <class Layer, class Settings>
void ReadLineFields(const Layer& layer, Settings& s)
{
    s.mapName = layer.MapName;
    s.dbPath = layer.DatabasePath;
    s.line = layer.Line;
    s.xIndex = layer.XChannel;
    s.yIndex = layer.YChannel;
    s.yValue = layer.YConstant;
    s.xLog = layer.XLog;
    s.yLog = layer.YLog;
    s.xLogBase = layer.XLogBase;
    s.yLogBase = layer.YLogBase;
    s.xAxisSet = layer.XAxisSet;
    s.yAxisType = layer.YAxisType;
}

} // namespace zr::section
