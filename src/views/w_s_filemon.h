#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "menus/unv_mnu_ifc.h"

class QStringDecoder;

namespace tarnvik {

class busy_cursor;
class udw_base;
class unv_pb_to_filemon;
class w_lib_frame;

// The sheet that lists the file accesses of a FileMon log, one row per line,
// and names for each access to a library file the objects that own the bytes
// it touched (see unv_pb_to_filemon).
//
// FileMon writes Windows-1252 text with CR LF line ends and tab-separated
// fields: sequence, time, process, request, path, result, other. A log that
// begins with a byte-order mark is read in the form the mark names, UTF-8 or
// UTF-16 (little- or big-endian); one in UTF-32 is refused. CR or LF alone
// ends a line too; a line longer than 32 KiB is cut there, the rest of it
// dropped, and counted among the lines not read whole. The log is read in
// place, a piece at a time, so that a log of a million lines is held once, as
// rows. A value that does not fit its column (a time in another form) leaves
// that field of its row empty, and the sheet says how many lines it could not
// read whole and the number of the first. A log that cannot be read is said,
// with its name and why, and the sheet closes.
//
// The reading and the look-up of objects take turns with the event loop,
// under the wait cursor, with the count of lines read in the frame's status
// bar; loaded() says when both are done. The list's column widths are kept in
// the INI section "w_s_filemon" for the next FileMon sheet. A sheet opens
// 3392 x 1828 window units large, within the frame's area, and keeps no size.
class w_s_filemon : public QWidget {
    Q_OBJECT
public:
    explicit w_s_filemon(QWidget* parent = nullptr);
    ~w_s_filemon() override;

    // OpenSheet in `frame`, the open event, then wf_load_file: the sheet, or
    // null when the frame did not take it.
    static w_s_filemon* open_sheet(w_lib_frame& frame, const QString& as_filename);

    // Reads the log at `as_filename` into the list, titles the sheet
    // "FileMon: " and the path as given, and looks up the objects.
    void wf_load_file(const QString& as_filename);
    // Imports `as_filename` as the list component reads a file by its name's
    // ending, with no title and no look-up.
    void wf_set_filename(const QString& as_filename);

    bool is_loading() const { return loading_; }
    // Lines of the last load that had a field the list could not take.
    int32_t unreadable_lines() const { return bad_lines_; }

    // The list's notices: its focus, its edit field's activity. Both set the
    // frame's Edit and list items for the list.
    Q_INVOKABLE void ue_control_getfocus();
    Q_INVOKABLE void ue_control_edit();

    udw_base* dw_filemon;
    QString is_filename;
    std::unique_ptr<unv_pb_to_filemon> inv_pb_to_filemon;
    unv_mnu_ifc inv_mnu_ifc;

signals:
    // The last wf_load_file is done: the log read and the objects looked up,
    // or the log found unreadable.
    void loaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The open event: window state, subscription, column widths, look-up.
    void open(w_lib_frame& frame);
    void activate();

    // One turn's share of the log; the look-up once the log is read.
    void read_slice();
    // Reads the byte-order mark at the start of the log's first piece, and
    // takes it off: false when the log's text is in a form not read (then
    // said, as fail does).
    bool take_byte_order_mark(QByteArray& piece);
    // Takes the whole lines that `piece` ends, keeps the start of the next.
    void take_piece(const QByteArray& piece);
    // Where a line longer than the bound is cut: at the bound, or before a
    // UTF-8 character that the bound would cut in two.
    qsizetype line_cut(QByteArrayView line) const;
    // Appends the rows of whole lines in `bytes`, whichever line ends they have.
    void import_bytes(QByteArray bytes);
    // Appends a line cut at the bound, counted as not read whole.
    void import_cut_line(const QByteArray& line);
    // Appends the rows of the lines in `text`, whose lines end in LF, the
    // first of them line `first_line` of the log.
    void import_lines(const QString& text, int64_t first_line);
    // Counts line `number` of the log among the lines not read whole.
    void note_bad_line(int64_t number);
    void lookup_done();
    // Gives the list the focus when the sheet is the frame's active sheet
    // and no control of another holds it.
    void focus_list_if_active();
    // Says that the log cannot be read and why, and closes the sheet.
    void fail(const QString& why);
    void show_status(const QString& text);
    void end_loading();

    QPointer<w_lib_frame> frame_;
    QFile log_;
    QByteArray carry_;                       // the start of a line whose end is in the next piece
    bool skipping_ = false;                  // dropping the rest of a line cut at the bound
    bool form_known_ = false;                // the first piece was looked at for a byte-order mark
    bool utf8_ = false;                      // the lines are UTF-8, else Windows-1252
    std::unique_ptr<QStringDecoder> utf16_;  // a UTF-16 log's pieces, made UTF-8
    QString held_unit_;           // a UTF-16 pair's first unit, whose second is in the next read
    bool after_cr_ = false;       // the bytes taken last ended with CR
    int64_t line_ends_ = 0;       // the lines of the log ended so far
    int64_t first_bad_line_ = 0;  // the number of the first line not read whole, 0 for none
    int64_t lines_ = 0;
    int32_t bad_lines_ = 0;
    bool loading_ = false;
    bool closed_ = false;
    std::unique_ptr<busy_cursor> busy_;
};

}  // namespace tarnvik
