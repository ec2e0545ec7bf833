#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

namespace tarnvik {

// The preview's small modeless tool windows (zoom, go to page): a small
// caption with a close box, not resizable, in Arial 10 point. Its frame's
// corner stands (1056, 484) window units from the top left corner of its
// parent window's client area. It is deleted once closed (by its close box or
// with its parent), so a QPointer to it turns null: the next request opens a
// fresh one.
//
// A palette is for typing into: shown, or asked for again while it is open,
// it comes to the front active with the focus in its value field, the text
// selected so that typing replaces it; closed, it hands the activation back
// to the window it opened over (runtime/activation_return), whose focus is
// where it was.
class palette_dialog : public QDialog {
    Q_OBJECT
public:
    // Shows the palette in front and active, the focus in its value field.
    void show_focused();

protected:
    // `stored` is the window's outer size in window units, caption and frame
    // included, as the window is stored.
    palette_dialog(QWidget* parent, const QString& title, QSize stored);

    // Puts the focus into the value field with its text selected.
    virtual void focus_value() = 0;
};

}  // namespace tarnvik
