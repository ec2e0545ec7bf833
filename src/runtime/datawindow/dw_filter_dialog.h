#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;

namespace tarnvik {

class dw_store;

// The filter dialog of SetFilter without an expression: the expression typed
// in a text field, with the list's columns and the expression functions to
// insert at the cursor by a double click, or by Return (Enter) in their list,
// which never presses OK on a half-written expression. OK checks the
// expression against the store; one that would not filter is explained in a
// message box and the dialog stays open to correct it. An empty expression
// shows every row.
class dw_filter_dialog : public QDialog {
    Q_OBJECT
public:
    explicit dw_filter_dialog(const dw_store& store, QWidget* parent = nullptr);

    QString expression() const;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void insert_column(QListWidgetItem* item);
    void insert_function(QListWidgetItem* item);

    const dw_store& store_;
    QPlainTextEdit* text_;
    QListWidget* columns_;
    QListWidget* functions_;
};

}  // namespace tarnvik
