#pragma once

#include <QPainterPath>

class QPainter;

namespace tarnvik {

// A painter's state kept for a scope, as QPainter::save() and restore() keep
// it, the clip included on every paint engine.
//
// On a paint engine other than the raster engine (a PDF writer's, a
// printer's, a picture's), QPainter::restore() puts back a clip made before
// the save by replaying how it was made, and applies the redirection that
// QWidget::render sets up for a widget (its place on the page and the page's
// scale) a second time: the clip lands elsewhere on the page, and all a
// widget draws after the restore is clipped away on paper, though the screen
// shows it (the cells right of a text cut at its cell's edge, which
// QPainter::drawText clips in a save and restore of its own). So the clip
// found when the scope began is set again once the state is restored.
//
// Code that changes the clip inside a saved state, or draws text that
// QPainter would clip itself, keeps the state with this, not with save() and
// restore().
class painter_scope {
public:
    explicit painter_scope(QPainter& painter);
    ~painter_scope();
    painter_scope(const painter_scope&) = delete;
    painter_scope& operator=(const painter_scope&) = delete;

private:
    QPainter& painter_;
    bool clipped_ = false;
    QPainterPath clip_;  // in the coordinates of the painter when saved
};

}  // namespace tarnvik
