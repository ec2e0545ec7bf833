#pragma once

#include <QLabel>

namespace tarnvik {

// A one-line label that shows a text too long for it with its middle left
// out ("/home/ann/…/report.pdf"), so that its start and its end show.
// text() stays the whole text.
class elided_label : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarnvik
