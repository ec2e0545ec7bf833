#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace tarnvik {

// What a print preview is opened with. An empty text counts as not given.
struct s_w_printpreview {
    QString s_datawindowname;  // a definition name that becomes the report's
    QString s_dwsyntax;        // a definition's syntax the report is created from
    // A list control (dw_control) or a store (dw_store) whose definition and
    // rows are copied into the report; any other object is ignored.
    QPointer<QObject> apo_datasource;
    // Starting with "invisible" (any letter case): no window, only the
    // progress popup.
    QString s_command;
    QString s_psrfile;  // a report file that becomes the report
};

}  // namespace tarnvik
