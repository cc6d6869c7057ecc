/*
 * Passes measurement switches to the current back end, looked up anew on each call, so a switch
 * set while no window is open is not remembered.
 */
#include "platform/video/measure/DrawingSwitches.h"

#include "platform/video/measure/MeasuredBackend.h"
#include "platform/video/render/RenderContext.h"

namespace platform {

namespace {
// Back ends that aren't a MeasuredBackend give null; the switches then do nothing and finish()
// returns 0.
MeasuredBackend* measured() {
    RenderContext& context = RenderContext::instance();
    return context.isOpen() ? dynamic_cast<MeasuredBackend*>(&context.backend()) : nullptr;
}
}  // namespace

void DrawingSwitches::setNullDrawing(bool on) {
    if (MeasuredBackend* backend = measured()) backend->setDiscarding(on);
}

void DrawingSwitches::setDrawingWholePictures(bool on) {
    if (MeasuredBackend* backend = measured()) backend->setDrawingWhole(on);
}

std::uint32_t DrawingSwitches::finish() {
    MeasuredBackend* backend = measured();
    return backend ? backend->finish() : 0;
}

}  // namespace platform
