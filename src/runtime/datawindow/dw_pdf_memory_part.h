#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <limits>

#include "base/whole_write.h"

namespace tarnvik {

// A PDF writer's document held in memory until it is joined (dw_pdf_merge):
// where no temporary file can be had, and for the one page of File > Print.
// The document is all it holds, so what it takes is bounded by the pages
// written, not by anything a file states.
//
// A write that memory cannot take whole fails, and is remembered as a cut
// (was_cut) with the system's reason ("Cannot allocate memory"): the PDF
// writer streams through QDataStream, which stops at a failed write and says
// nothing of it, and an exception must not cross Qt's frames. So does a
// write past `room`, the most the part may hold.
class dw_pdf_memory_part final : public QIODevice, public write_cut {
public:
    explicit dw_pdf_memory_part(qint64 room = std::numeric_limits<qint64>::max());

    // What was written, in order.
    QByteArrayView bytes() const { return bytes_; }

    bool isSequential() const override { return true; }
    bool cut() const override { return cut_error_ != 0; }
    QString cut_reason() const override;
    int cut_error() const override { return cut_error_; }

protected:
    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char* data, qint64 len) override;

private:
    qint64 room_;
    QByteArray bytes_;
    int cut_error_ = 0;
};

}  // namespace tarnvik
