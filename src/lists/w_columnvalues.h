#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class QPlainTextEdit;
class QPushButton;

namespace tarnvik {

class dw_control;
class udw_columnvalues;

// A small child window that lists the distinct values one column of a list
// holds now, sorted by the column's own type, with the column's attribute
// text below them. There is one at a time: opening it again brings the open
// one forward, and of_populate refills it for another column. It only reads
// the source list.
class w_columnvalues : public QWidget {
    Q_OBJECT
public:
    // The open window, or a new one inside the active window (else inside
    // the window of `owner`), centred there and shown; null when there is no
    // window to hold it.
    static w_columnvalues* open(QWidget* owner);
    // The open window, null when there is none.
    static w_columnvalues* instance();

    // Fills the window for column `as_column` of `adw_source`: the values of
    // its rows (the primary buffer, stored values, not display texts), sorted,
    // each value once (nulls are never equal: each stays), and the column's
    // attribute text. 1, or -1 when the column gives no value list.
    int16_t of_populate(dw_control& adw_source, const QString& as_column);
    // Gives the value list a one-column definition of the column's type. 1,
    // or -1 when the list refuses it.
    int16_t of_dwcreate(dw_control& adw_source, const QString& as_column);
    // 1; `as_colsyntax` stays as it is.
    int16_t of_getcolattributes(dw_control& adw_source, const QString& as_column,
                                QString& as_colsyntax);

    // The value list definition for a column of type `type`.
    static QString value_list_syntax(const QString& type);

    QPushButton* cb_1;
    QPlainTextEdit* mle_1;
    udw_columnvalues* dw_1;

private:
    explicit w_columnvalues(QWidget* parent);
};

}  // namespace tarnvik
