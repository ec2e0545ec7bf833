#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>

class QLineEdit;
class QListWidget;
class QMimeData;
class QWidget;

namespace tarnvik {

// Makes a window a target for files dropped from a file manager. Drops of
// local files anywhere on the window, its sheets and controls included, go to
// the window's handler, never to the control under the pointer: an editor
// control does not take a dropped file as text. Anything else dragged (text
// from one control into another) is left to the controls.
class unv_dragdrop : public QObject {
    Q_OBJECT
public:
    using drop_handler = std::function<void(const QStringList& names)>;

    explicit unv_dragdrop(QObject* parent = nullptr);
    ~unv_dragdrop() override;

    // From now on, files dropped on `awo_graphicobject` reach `handler`, after
    // the drop has finished, with their full paths in the order of the drop.
    void begindragdrop(QWidget* awo_graphicobject, drop_handler handler);
    // Ends that.
    void enddragdrop(QWidget* awo_object);

    // The local files of a drop, in order, in `as_filenames` from the start;
    // their number.
    int16_t getdragdrop(const QMimeData* aul_hdrop, QStringList& as_filenames) const;
    // The first name of a drop into an edit (empty for none); 1.
    int16_t populate(const QMimeData* aul_hdrop, QLineEdit* asle_sle) const;
    // Every name of a drop as an item of a list; 1.
    int16_t populate(const QMimeData* aul_hdrop, QListWidget* alb_listbox) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> target_;
    drop_handler handler_;
};

}  // namespace tarnvik
