#pragma once

#include <QString>

class QWidget;

namespace tarnvik {

// The name a label gives the control it stands for: the label's text without
// its mnemonic marks and without the colon that ends it ("Sort &order:" gives
// "Sort order"; a doubled "&&" stays one "&").
QString label_name(const QString& label_text);

// Names `control` for screen readers. Qt on Linux tells a combo box by its
// shown text alone, whatever name it was given; a combo box named here is
// told by that name, with its shown text as its value.
void set_accessible_name(QWidget& control, const QString& name);

// A status bar is named by the text it shows; one that shows none, by this
// word for what it is ("Status").
QString empty_status_name();

// Names a view for screen readers by what it shows of a file: "<what> of
// <the file's name>" ("Objects of app.pbl"), the folder left out.
void name_by_file(QWidget& view, const QString& what, const QString& path);

}  // namespace tarnvik
