#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QRect>
#include <QSize>
#include <cstdint>

namespace tarnvik {

// A bare Scintilla edit window as a control: it starts 1705 by 996 window
// units large with a raised border, and has no operations of its own. Its
// descendants speak to the component through Scintilla's messages.
//
// The control's width and height are, as in the run time, the size its owner
// gave it. A descendant may place the edit window inside that area with
// place_window (a border drawn around it, say); such a placement does not
// change the size the owner gave.
class uo_scintilla : public QsciScintillaBase {
    Q_OBJECT
public:
    explicit uo_scintilla(QWidget* parent = nullptr);
    ~uo_scintilla() override;

    static constexpr int32_t initial_width = 1705;
    static constexpr int32_t initial_height = 996;

    // The size the owner gave the control, in window units.
    int32_t unit_width() const;
    int32_t unit_height() const;

protected:
    // Moves and sizes the edit window in its parent's pixels and puts it on
    // top of its siblings, leaving the owner's size as it was.
    void place_window(const QRect& area);

private:
    QSize owner_size() const;

    QSize owner_size_;           // the owner's size while the window is placed
    QSize placed_size_{-1, -1};  // the size the last placement gave
};

}  // namespace tarnvik
