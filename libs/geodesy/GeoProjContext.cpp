#include "libs/geodesy/GeoProjContext.h"

namespace zrgeo {

namespace {
struct ContextHolder {
    PJ_CONTEXT* ctx = nullptr;
    ~ContextHolder()
    {
        if (ctx)
            proj_context_destroy(ctx);
    }
};
} // namespace

PJ_CONTEXT* ThreadContext()
{
    thread_local ContextHolder holder;
    if (!holder.ctx) {
        holder.ctx = proj_context_create();
        // Failures are reported through return values; PROJ's own messages
        // on stderr would only repeat them.
        proj_log_level(holder.ctx, PJ_LOG_NONE);
    }
    return holder.ctx;
}

} // namespace zrgeo
