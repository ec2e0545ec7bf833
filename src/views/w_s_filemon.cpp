#include "views/w_s_filemon.h"
#include "runtime/accessible_name.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTimer>

#include <cerrno>
#include <utility>

#include "app/unv_win_srv.h"
#include "app/w_lib_frame.h"
#include "base/regular_file.h"
#include "base/text_codec.h"
#include "lists/udw_base.h"
#include "lists/unv_dw_grid_srv.h"
#include "runtime/busy_cursor.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"
#include "runtime/units.h"
#include "runtime/window_state.h"
#include "views/sheet_activation.h"
#include "views/sheet_layout.h"
#include "views/unv_pb_to_filemon.h"

namespace tarnvik {

namespace {

// The bytes read from the log at a time, and how long one turn of the event
// loop may read: a piece of this size imports well within the time.
constexpr qint64 piece_bytes = qint64{32} << 10;
constexpr qint64 slice_ms = 10;
// The longest line taken whole; a longer one is cut there. A FileMon line is
// a few hundred bytes: a longer one is no line of the monitor's, and a file
// without line ends must not become one row held whole.
constexpr qsizetype max_line_bytes = piece_bytes;
// The log's lines have seven fields; the list has an eighth for the objects.
constexpr int log_fields = 8;
// The sheet's size as it opens, in window units; no size is kept between
// sheets.
constexpr int32_t sheet_width = 3392;
constexpr int32_t sheet_height = 1828;

// The FileMon list: the program's list control, which tells its sheet when
// its edit field is about to be painted.
class udw_filemon final : public udw_base {
public:
    using udw_base::udw_base;
    int32_t getfocus() override {
        udw_base::getfocus();
        if (QWidget* sheet = parentWidget())
            trigger_event(sheet, "ue_control_getfocus");
        return 0;
    }
    int32_t editaction() override {
        udw_base::editaction();
        if (QWidget* sheet = parentWidget())
            trigger_event(sheet, "ue_control_edit");
        return 0;
    }
};

bool is_line_end(char c) {
    return c == '\n' || c == '\r';
}

// Where the first or the last line end (CR or LF) in `bytes` is; -1 for none.
qsizetype first_line_end(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (is_line_end(bytes[i]))
            return i;
    return -1;
}
qsizetype last_line_end(QByteArrayView bytes) {
    for (qsizetype i = bytes.size(); i-- > 0;)
        if (is_line_end(bytes[i]))
            return i;
    return -1;
}

// Ends every line of `bytes` with LF alone, in place: CR LF and CR alone
// become LF. `after_cr` says whether the bytes before these ended with a CR,
// whose LF may begin these, and afterwards says it of these. The number of
// line ends.
int64_t lf_line_ends(QByteArray& bytes, bool& after_cr) {
    char* const data = bytes.data();
    qsizetype out = 0;
    int64_t ends = 0;
    for (qsizetype in = 0; in < bytes.size(); ++in) {
        const char c = data[in];
        if (c == '\n' && after_cr) {
            after_cr = false;  // the second half of CR LF
            continue;
        }
        after_cr = c == '\r';
        const bool end = after_cr || c == '\n';
        ends += end ? 1 : 0;
        data[out++] = end ? '\n' : c;
    }
    bytes.truncate(out);
    return ends;
}

// Where to cut `bytes` at `at` or before so that no UTF-8 character is cut
// in two: before the lead byte of the character that `at` lies in.
qsizetype utf8_cut(QByteArrayView bytes, qsizetype at) {
    const qsizetype limit = std::max<qsizetype>(0, at - 3);
    for (qsizetype cut = at; cut > limit; --cut)
        if (cut >= bytes.size() || (static_cast<unsigned char>(bytes[cut]) & 0xC0) != 0x80)
            return cut;
    return at;
}

QString lines_text(int64_t lines) {
    return lines == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(lines);
}

}  // namespace

w_s_filemon::w_s_filemon(QWidget* parent) : QWidget(parent), dw_filemon(new udw_filemon(this)) {
    dw_filemon->setObjectName(QStringLiteral("dw_filemon"));
    dw_filemon->SetDataObject(QStringLiteral("dw_lib_filemon"));
    dw_filemon->setFrameShape(QFrame::StyledPanel);
    dw_filemon->setFrameShadow(QFrame::Sunken);
    fill_sheet_with(*this, *dw_filemon);
    setFocusProxy(dw_filemon);
}

w_s_filemon::~w_s_filemon() = default;

w_s_filemon* w_s_filemon::open_sheet(w_lib_frame& frame, const QString& as_filename) {
    auto* sheet = new w_s_filemon;
    if (frame.open_sheet(sheet) != 1) {
        delete sheet;
        return nullptr;
    }
    sheet->open(frame);
    sheet->wf_load_file(as_filename);
    return sheet;
}

void w_s_filemon::open(w_lib_frame& frame) {
    frame_ = &frame;
    frame.wf_set_windowstate(this);
    // Whatever state the sheet took: one opened maximized has it as its
    // normal size.
    unv_win_srv::set_normal_size(this, units_to_pixels(QSize(sheet_width, sheet_height)));
    // The sheet serves none of the frame's sheet-bound commands.
    inv_mnu_ifc.uf_subscribe_event({QString()});
    post_event(&frame, "ue_sheet_opened");

    // The column widths only: this list keeps no sort order and no look of
    // its own, and the service hears none of the list's events.
    auto grid = std::make_unique<unv_dw_grid_srv>();
    grid->of_set_requestor(dw_filemon);
    grid->of_load_gridlayout();
    dw_filemon->inv_dw_grid_srv = grid.get();
    dw_filemon->keep_service(std::move(grid));

    inv_pb_to_filemon = std::make_unique<unv_pb_to_filemon>();
    connect(inv_pb_to_filemon.get(), &unv_pb_to_filemon::populated, this,
            &w_s_filemon::lookup_done);
    connect(inv_pb_to_filemon.get(), &unv_pb_to_filemon::progress, this,
            [this](int32_t done, int32_t total) {
                show_status(QStringLiteral("%1: looking up library objects, %2 of %3")
                                .arg(is_filename)
                                .arg(done)
                                .arg(total));
            });
    on_sheet_activated(frame, this, [this] { activate(); });
}

void w_s_filemon::activate() {
    inv_mnu_ifc.ue_activate();
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !isAncestorOf(focus))
        setFocus();  // the list, or the sheet itself while the list is disabled
}

void w_s_filemon::ue_control_getfocus() {
    inv_mnu_ifc.ue_control_getfocus();
}

void w_s_filemon::ue_control_edit() {
    inv_mnu_ifc.ue_control_edit();
}

void w_s_filemon::wf_set_filename(const QString& as_filename) {
    dw_filemon->store().ImportFile(as_filename);
}

void w_s_filemon::wf_load_file(const QString& as_filename) {
    // A look-up of the last log still under way would write into this one.
    if (inv_pb_to_filemon)
        inv_pb_to_filemon->stop();
    log_.close();
    carry_.clear();
    skipping_ = false;
    form_known_ = false;
    utf8_ = false;
    utf16_.reset();
    held_unit_.clear();
    after_cr_ = false;
    line_ends_ = 0;
    first_bad_line_ = 0;
    lines_ = 0;
    bad_lines_ = 0;
    dw_filemon->store().Reset();
    is_filename = as_filename;
    loading_ = true;
    busy_ = std::make_unique<busy_cursor>();

    log_.setFileName(as_filename);
    errno = 0;
    if (!open_regular_file(log_)) {
        // The log's QFile never opened under its name and knows no reason:
        // the check or the open that refused it left the system's in errno.
        const int error = errno;
        const file_kind kind = kind_of_file(as_filename);
        if (kind != file_kind::regular && kind != file_kind::missing)
            fail(not_a_file_text(QFileInfo(as_filename).fileName(), kind));
        else if (error == ENOENT || (kind == file_kind::missing && error == 0))
            fail(QStringLiteral("it does not exist."));
        else
            fail((error != 0 ? qt_error_string(error) : log_.errorString()) + u'.');
        return;
    }
    setWindowTitle(QStringLiteral("FileMon: ") + as_filename);
    name_by_file(*dw_filemon, QStringLiteral("Lines"), as_filename);
    // The list takes no commands and paints nothing until the log is read
    // and looked up: its rows keep the order the look-up counts on, and no
    // turn of the event loop is spent painting rows that are still coming.
    // The sheet holds the focus meanwhile in the list's place. A disabled
    // list passes its focus on to the next control of the frame, and the
    // frame's window, activated again (by the window manager, once the file
    // dialog has closed), would give the focus to none of this sheet's: the
    // control that took it, another sheet's list, would make that sheet the
    // active one.
    setFocusProxy(nullptr);
    if (const QWidget* window = this->window();
        window->focusWidget() == nullptr || isAncestorOf(window->focusWidget()))
        setFocus(Qt::OtherFocusReason);
    dw_filemon->setEnabled(false);
    dw_filemon->SetRedraw(false);
    show_status(QStringLiteral("%1: %2 read").arg(is_filename, lines_text(0)));
    QTimer::singleShot(0, this, &w_s_filemon::read_slice);
}

void w_s_filemon::read_slice() {
    if (!loading_ || !log_.isOpen())
        return;
    QElapsedTimer clock;
    clock.start();
    bool at_end = false;
    while (!at_end && clock.elapsed() < slice_ms) {
        QByteArray piece = log_.read(piece_bytes);
        if (log_.error() != QFileDevice::NoError) {
            fail(log_.errorString() + QStringLiteral(", after %1.").arg(lines_text(lines_)));
            return;
        }
        at_end = piece.isEmpty();
        if (!form_known_ && !at_end && !take_byte_order_mark(piece))
            return;
        if (utf16_ && !at_end) {
            // The decoder keeps the odd byte of a unit the read cut; the
            // first unit of a pair the read cut waits here for its second.
            QString text = std::exchange(held_unit_, QString()) + (*utf16_)(piece);
            if (!text.isEmpty() && text.back().isHighSurrogate()) {
                held_unit_ = text.back();
                text.chop(1);
            }
            piece = text.toUtf8();
        }
        if (at_end) {
            if (!skipping_ && !carry_.isEmpty())
                import_bytes(std::move(carry_));
            carry_.clear();
        } else {
            take_piece(piece);
        }
    }
    show_status(QStringLiteral("%1: %2 read").arg(is_filename, lines_text(lines_)));
    if (!at_end) {
        QTimer::singleShot(0, this, &w_s_filemon::read_slice);
        return;
    }
    log_.close();
    inv_pb_to_filemon->set_log_folder(QFileInfo(is_filename).absolutePath());
    inv_pb_to_filemon->uf_populate(dw_filemon->store());
}

bool w_s_filemon::take_byte_order_mark(QByteArray& piece) {
    form_known_ = true;
    // UTF-32 begins as UTF-16LE does: its longer mark first.
    if (piece.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) ||
        piece.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) {
        fail(QStringLiteral("its text is UTF-32, which is not read."));
        return false;
    }
    if (piece.startsWith("\xEF\xBB\xBF")) {
        piece.remove(0, 3);
        utf8_ = true;
    } else if (piece.startsWith("\xFF\xFE") || piece.startsWith("\xFE\xFF")) {
        // Read on as UTF-8, which has the same line ends in single bytes.
        const bool little = piece.startsWith("\xFF\xFE");
        piece.remove(0, 2);
        utf16_ = std::make_unique<QStringDecoder>(little ? QStringDecoder::Utf16LE
                                                         : QStringDecoder::Utf16BE);
        utf8_ = true;
    }
    return true;
}

void w_s_filemon::take_piece(const QByteArray& piece) {
    // Whole lines only; the start of the last one waits for the next piece.
    // Only the new piece is searched, and the carry stays under a line's
    // bound, so that a log without line ends reads in linear time.
    const qsizetype last = last_line_end(piece);
    if (last < 0) {
        if (skipping_)
            return;
        carry_ += piece;
        if (carry_.size() > max_line_bytes) {
            import_cut_line(carry_.first(line_cut(carry_)));
            carry_.clear();
            skipping_ = true;
        }
        return;
    }
    QByteArrayView head = QByteArrayView(piece).first(last + 1);
    const qsizetype first = first_line_end(head);
    if (skipping_) {
        // The end of a line that was cut: dropped.
        head = head.sliced(first);
        skipping_ = false;
    } else if (carry_.size() + first > max_line_bytes) {
        carry_ += head.first(first);
        import_cut_line(carry_.first(line_cut(carry_)));
        carry_.clear();
        head = head.sliced(first);
    }
    QByteArray bytes = std::move(carry_);
    bytes += head;
    carry_ = piece.sliced(last + 1);
    import_bytes(std::move(bytes));
}

qsizetype w_s_filemon::line_cut(QByteArrayView line) const {
    return utf8_ ? utf8_cut(line, max_line_bytes) : max_line_bytes;
}

void w_s_filemon::import_cut_line(const QByteArray& line) {
    // The line's end comes with the bytes after its dropped rest.
    const int64_t number = line_ends_ + 1;
    const int32_t bad = bad_lines_;
    import_bytes(line);
    if (bad_lines_ == bad)
        note_bad_line(number);
}

void w_s_filemon::import_bytes(QByteArray bytes) {
    // CR alone ends a line too; the lines are counted as they end, so that
    // a line not read whole is named by its number in the log.
    const int64_t first_line = line_ends_ + 1;
    line_ends_ += lf_line_ends(bytes, after_cr_);
    if (bytes.isEmpty())
        return;
    import_lines(utf8_ ? QString::fromUtf8(bytes) : decode_whole_text(bytes, encoding::ansi),
                 first_line);
}

void w_s_filemon::note_bad_line(int64_t number) {
    ++bad_lines_;
    if (first_bad_line_ == 0)
        first_bad_line_ = number;
}

void w_s_filemon::import_lines(const QString& text, int64_t first_line) {
    dw_store& store = dw_filemon->store();
    const int32_t before = store.RowCount();
    int32_t bad = 0;
    const int32_t rows = store.ImportString(text, 1, -1, 1, -1, 1, &bad);
    if (rows != -4 && (bad == 0 || first_bad_line_ > 0)) {
        lines_ += std::max(rows, 0);
        bad_lines_ += bad;
        return;
    }
    // A line with more fields than the list has columns refuses the whole
    // piece, and the count of lines not read whole does not say which came
    // first: the lines one by one, such a line with its first fields only.
    // A log meets the second case once.
    if (rows > 0)
        store.RowsDiscard(before + 1, store.RowCount(), dw_buffer::primary);
    int64_t number = first_line;
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        const int64_t this_line = number++;
        if (line.isEmpty())
            continue;
        const QString one = line.toString();
        int32_t added = store.ImportString(one, 1, -1, 1, -1, 1, &bad);
        if (added == -4) {
            added = store.ImportString(one, 1, -1, 1, log_fields, 1, &bad);
            bad = 1;
        }
        lines_ += std::max(added, 0);
        if (bad > 0)
            note_bad_line(this_line);
    }
}

void w_s_filemon::lookup_done() {
    show_status(bad_lines_ == 0
                    ? QStringLiteral("%1: %2").arg(is_filename, lines_text(lines_))
                    : QStringLiteral("%1: %2, %3 not read whole")
                          .arg(is_filename, lines_text(lines_), lines_text(bad_lines_)));
    end_loading();
    focus_list_if_active();
    if (bad_lines_ > 0)
        message_box(QStringLiteral("FileMon"),
                    QStringLiteral("%1 of %2 could not be read whole (the first is line %3); "
                                   "the fields that could not be read are left empty.")
                        .arg(lines_text(bad_lines_), is_filename)
                        .arg(first_bad_line_),
                    msg_icon::exclamation);
    emit loaded();
}

void w_s_filemon::fail(const QString& why) {
    log_.close();
    show_status(QString());
    end_loading();
    message_box(QStringLiteral("FileMon"),
                QStringLiteral("The FileMon log %1 cannot be read: %2").arg(is_filename, why),
                msg_icon::stop_sign);
    emit loaded();
    // An empty sheet would say nothing the message did not.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* window = window_of(this))
            window->close();
    });
}

void w_s_filemon::end_loading() {
    loading_ = false;
    busy_.reset();
    dw_filemon->setEnabled(true);
    dw_filemon->SetRedraw(true);
    setFocusProxy(dw_filemon);
}

void w_s_filemon::focus_list_if_active() {
    // The list took no focus while it was disabled, and its sheet's window
    // gave it to no other control. The sheet still active gives it now, as
    // its activation does; one the user has left meanwhile takes nothing from
    // the sheet now active and gives the list the focus when activated again.
    // A focus the user moved out of the sheet (to the menu bar) stays there.
    if (frame_ == nullptr || frame_->get_active_sheet() != this)
        return;
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* sheet_window = window_of(this);
    if (focus == nullptr || (sheet_window != nullptr && sheet_window->isAncestorOf(focus)))
        dw_filemon->setFocus(Qt::OtherFocusReason);
}

void w_s_filemon::show_status(const QString& text) {
    if (frame_)
        frame_->statusBar()->showMessage(text);
}

void w_s_filemon::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!event->isAccepted() || closed_)
        return;
    closed_ = true;
    if (loading_) {
        show_status(QString());
        loading_ = false;
        busy_.reset();
    }
    log_.close();
    if (dw_filemon->inv_dw_grid_srv)
        dw_filemon->inv_dw_grid_srv->of_save_gridlayout();
    inv_pb_to_filemon.reset();
    if (frame_)
        post_event(frame_, "ue_sheet_closed");
}

}  // namespace tarnvik
