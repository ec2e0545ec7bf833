#include "painter_scope.h"

#include <QPaintEngine>
#include <QPainter>

namespace tarnvik {

namespace {

// The raster engine keeps its clips with its states and restores them as
// they were; the others take the clip again from QPainter's replay.
bool replays_clip(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    return engine != nullptr && !engine->isExtended();
}

}  // namespace

painter_scope::painter_scope(QPainter& painter) : painter_(painter) {
    if (replays_clip(painter_) && painter_.hasClipping()) {
        clipped_ = true;
        clip_ = painter_.clipPath();
    }
    painter_.save();
}

painter_scope::~painter_scope() {
    painter_.restore();
    // Set in the transformation it was read in, which the restore brought
    // back.
    if (clipped_)
        painter_.setClipPath(clip_);
}

}  // namespace tarnvik
