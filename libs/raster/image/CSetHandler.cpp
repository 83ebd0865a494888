/*
 * Keeps one process-wide handler and forwards image lookups to it; an empty handler yields null.
 */
#include "libs/raster/image/CSetHandler.h"

namespace {
CSetHandler::SelectDocHandler& handler()
{
    static CSetHandler::SelectDocHandler h;
    return h;
}
} // namespace

void CSetHandler::SetSelectDocHandler(SelectDocHandler h)
{
    handler() = std::move(h);
}

CmImage* CSetHandler::SelectDoc(const QString& name)
{
    return handler() ? handler()(name) : nullptr;
}
