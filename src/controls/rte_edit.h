#pragma once

#include <QTextEdit>

namespace tarnvik {

class ucst_ms_rte;

// The text edit inside the rich-text control (`ucst_ms_rte::il_hwnd`). It
// brings what the host must hear of it back through the host's parentnotify:
// Tab and Backtab (offered to the owner first), the loss of the focus, and the
// background colour, read each time it paints. A right button press goes to
// the host's right-button handling. It shows no context menu of its own: the
// owner gets the press and shows its own.
class rte_edit : public QTextEdit {
    Q_OBJECT
public:
    explicit rte_edit(ucst_ms_rte& host);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ucst_ms_rte& host_;
    // The focus came into the control with a mouse press that has not yet
    // arrived here.
    bool focus_by_press_ = false;
};

}  // namespace tarnvik
