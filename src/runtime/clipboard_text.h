#pragma once

#include <QObject>

namespace tarnvik {

// Whether the system clipboard holds text (text that is not empty; a picture
// alone does not count). The answer is kept from the clipboard's own change
// notice, so asking it costs nothing: the Edit items ask on every caret move.
//
// One instance lives with the application (a child of it) and is made on
// first use; without a GUI application there is no clipboard and no text.
class clipboard_text : public QObject {
    Q_OBJECT
public:
    // The application's instance; null without a GUI application.
    static clipboard_text* instance();

    bool has_text() const { return has_text_; }

signals:
    // The clipboard's content changed (has_text may or may not have changed).
    void changed();

private:
    explicit clipboard_text(QObject* parent);
    void refresh();

    bool has_text_ = false;
};

// Whether the system clipboard holds text now.
bool clipboard_has_text();

}  // namespace tarnvik
