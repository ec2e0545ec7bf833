#pragma once

class QPainter;

namespace tarnvik {

// Sets `painter` to lay its texts out in the direction the screen's painters
// lay them out: the application's (left to right here), whatever letter a
// text begins with.
//
// A painter that QPainter begins on a widget of the screen takes the
// application's direction; one on paper or on an image (a PDF writer, a
// printer, a page record, a QImage) begins with Qt::LayoutDirectionAuto, and
// so does the painter a widget's paint borrows when the widget is rendered
// onto such a painter. Auto lays a text out from its first strong letter: a
// text that begins with a Hebrew or Arabic word would stand the other way
// round on paper, and a column that cuts it would show other words than the
// screen. So every painter that draws a page or a window onto paper or an
// image begins with this.
void lay_out_text_as_on_screen(QPainter& painter);

}  // namespace tarnvik
