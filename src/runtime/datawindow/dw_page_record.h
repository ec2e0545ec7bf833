#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

class QPaintEngine;
class QPainter;

namespace tarnvik {

// One page's drawing, recorded as the paint engine calls a painter makes, to
// be played onto another painter later and on another thread: a PDF job
// paints its pages on the interface thread, which alone reads the store,
// while a worker writes them to the PDF file.
//
// The record is a paint device with the resolution and size of the device it
// will be played onto, so that text is laid out for that device and plays
// back to the same glyphs at the same places. What it holds is free of
// anything that must stay on the interface thread or that the recording
// thread may go on using (pixmaps become images, fonts are kept as their
// descriptions, paths are copied), so that a finished record may be handed
// to any thread, and to several at once.
class dw_page_record : public QPaintDevice {
public:
    // `size` in device pixels, `dpi_x` and `dpi_y` as the target answers
    // logicalDpiX/Y; physical resolution is the same.
    dw_page_record(QSize size, int dpi_x, int dpi_y);
    ~dw_page_record() override;
    dw_page_record(const dw_page_record&) = delete;
    dw_page_record& operator=(const dw_page_record&) = delete;

    QPaintEngine* paintEngine() const override;

    // Replays the recording onto `painter`, whose device has the resolution
    // the record was made for, from the painter's state as it is; each run
    // of text in the order its letters were laid, an override's included. The
    // painter's state afterwards is undefined: save and restore around it.
    // Several threads may play one record at once (a page printed twice goes
    // to both PDF writers): a play gives the painter pens, paths and fonts
    // of its own.
    //
    // On a PDF, a shaped run's glyphs are named by no letter or by others
    // than its own (see dw_pdf_marked_run): `shaped` says how such a run is
    // played there. As its outlines, with its letters set over them without
    // ink; or as its glyphs, which the PDF keeps as text, between the two
    // marks of dw_pdf_marked_run, for dw_pdf_merge to give that text the
    // run's letters (marked_texts, in the same order).
    enum class shaped_on_pdf { outlines, marked };
    void play(QPainter& painter, shaped_on_pdf shaped = shaped_on_pdf::outlines) const;
    // The letters of each run played between marks on a PDF, in the order
    // they are played.
    std::vector<QString> marked_texts() const;

    // Whether anything was drawn.
    bool empty() const;

    // The command list, shared by the recording engine and play().
    struct commands;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize size_;
    int dpi_x_;
    int dpi_y_;
    std::unique_ptr<commands> commands_;
    std::unique_ptr<QPaintEngine> engine_;
};

}  // namespace tarnvik
