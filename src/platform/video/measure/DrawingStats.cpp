/*
 * Reads the size of the turned-sprite cache from the running back end, and reports 0 when the
 * context is closed or another renderer draws.
 */
#include "platform/video/measure/DrawingStats.h"

#include "platform/video/render/RenderContext.h"
#include "platform/video/render/cpu/CpuBackend.h"

namespace platform {

namespace {
// The unchecked cast is valid only because the renderer kind is tested first.
const TurnedSprites* turnedSprites() {
    RenderContext& context = RenderContext::instance();
    if (!context.isOpen() || context.renderer() != Renderer::Cpu) return nullptr;
    return &static_cast<CpuBackend&>(context.backend()).sprites();
}
}  // namespace

std::size_t DrawingStats::turnedCopies() {
    const TurnedSprites* sprites = turnedSprites();
    return sprites ? sprites->count() : 0;
}

std::size_t DrawingStats::turnedCopyBytes() {
    const TurnedSprites* sprites = turnedSprites();
    return sprites ? sprites->bytes() : 0;
}

}  // namespace platform
