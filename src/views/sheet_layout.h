#pragma once

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

namespace tarnvik {

// The frame of a sheet whose one control fills it: titled "Untitled" until it
// has a file, gone when closed, on the button face, the control filling the
// workspace without a margin at every size.
inline void fill_sheet_with(QWidget& sheet, QWidget& control) {
    sheet.setWindowTitle(QStringLiteral("Untitled"));
    sheet.setAttribute(Qt::WA_DeleteOnClose);
    sheet.setBackgroundRole(QPalette::Button);
    sheet.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(&control);
}

}  // namespace tarnvik
