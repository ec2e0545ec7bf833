#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <memory>
#include <optional>

#include "controls/ucst_ms_rte.h"
#include "support/settle.h"

namespace tarnvik::test {

// A rich-text control on a shown window, made (or not) as its owner makes it,
// with what the tests read of its edit.
struct rte_on_window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ucst_ms_rte* rte = nullptr;

    explicit rte_on_window(bool construct = true) {
        window->resize(400, 300);
        rte = new ucst_ms_rte(window.get());
        rte->setGeometry(0, 0, 400, 300);
        rte->setEnabled(true);  // as the views place it; the class's own is false
        if (construct)
            rte->constructor();
        window->show();
        test::settle();
    }

    QTextEdit& edit() const { return *rte->il_hwnd; }
    QString text() const { return edit().toPlainText(); }

    // Fills the edit as the user would have it: one paragraph per line.
    void fill(const QString& text) const { rte->pastetext(text, false); }

    // Selects [from, to) as a user's drag would.
    void select(int from, int to) const {
        QTextCursor cursor(edit().document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit().setTextCursor(cursor);
    }

    // The format of the character at `position`.
    QTextCharFormat format_at(int position) const {
        QTextCursor cursor(edit().document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

    QFont font_at(int position) const {
        return format_at(position).font().resolve(edit().document()->defaultFont());
    }

    std::optional<QColor> foreground_at(int position) const {
        const QBrush b = format_at(position).foreground();
        return b.style() == Qt::NoBrush ? std::nullopt : std::optional<QColor>(b.color());
    }
    std::optional<QColor> background_at(int position) const {
        const QBrush b = format_at(position).background();
        return b.style() == Qt::NoBrush ? std::nullopt : std::optional<QColor>(b.color());
    }
};

}  // namespace tarnvik::test
