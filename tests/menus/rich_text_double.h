#pragma once

// A stand-in for the raw file views' rich-text control: a widget holding a
// text edit that answers the kind query itself as a rich-text edit and
// carries the edit verbs out as that control does (0 for cut, copy, paste and
// clear; 1 or -1 for undo). It counts the calls the Edit menu makes.

#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "controls/rich_text_face.h"

namespace tarnvik::test {

class rich_text_double : public QWidget, public rich_text_face {
    Q_OBJECT
public:
    explicit rich_text_double(QWidget* parent = nullptr) : QWidget(parent), text(new QTextEdit) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text);
        setFocusProxy(text);
    }

    Q_INVOKABLE int16_t ue_is_ms_rte() override {
        ++is_ms_rte_calls;
        return 1;
    }
    int32_t cut() override {
        calls << QStringLiteral("cut");
        text->cut();
        return 0;
    }
    int32_t copy() override {
        calls << QStringLiteral("copy");
        text->copy();
        return 0;
    }
    int32_t paste() override {
        calls << QStringLiteral("paste");
        text->paste();
        return 0;
    }
    int32_t clear() override {
        calls << QStringLiteral("clear");
        QTextCursor cursor = text->textCursor();
        cursor.removeSelectedText();
        text->setTextCursor(cursor);
        return 0;
    }
    int16_t undo() override {
        calls << QStringLiteral("undo");
        if (!text->document()->isUndoAvailable())
            return -1;
        text->undo();
        return 1;
    }
    bool canundo() override { return text->document()->isUndoAvailable(); }
    QString selectedtext() override { return text->textCursor().selectedText(); }
    bool uf_get_displayonly() override { return displayonly; }

    // Selects `length` characters from the 0-based `start`.
    void select(int start, int length) {
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
    }

    QTextEdit* text;
    bool displayonly = false;
    int is_ms_rte_calls = 0;
    QStringList calls;
};

// A control that answers the rich-text kind but is not the program's
// rich-text control: it has no ue_is_ms_rte event.
class other_rich_text : public QTextEdit, public typed_control {
    Q_OBJECT
public:
    control_kind typeof() const override { return control_kind::rich_text_edit; }
};

}  // namespace tarnvik::test
