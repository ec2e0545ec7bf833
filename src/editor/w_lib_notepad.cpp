#include "w_lib_notepad.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>

#include "app/globals.h"
#include "app/n_appobject.h"
#include "app/unv_win_srv.h"
#include "app/w_lib_frame.h"
#include "base/regular_file.h"
#include "base/text_codec.h"
#include "base/text_functions.h"
#include "controls/uo_comctl_statusbar.h"
#include "runtime/accessible_name.h"
#include "runtime/close_query.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"
#include "runtime/units.h"
#include "views/library_messages.h"
#include "views/sheet_activation.h"

namespace tarnvik {

namespace {

// The sheet's size in window units.
constexpr QSize sheet_size(3566, 1648);

// The point size of the sources' font.
constexpr int16_t source_font_size = 10;

const QString new_name = QStringLiteral("New");
const QString message_title = QStringLiteral("Quellpad");

// The extensions of exported object sources (after the "."), which get the
// object-source highlighting when a file of that name is loaded.
const QStringList object_source_extensions = {
    QStringLiteral("sra"), QStringLiteral("srd"), QStringLiteral("srf"), QStringLiteral("srm"),
    QStringLiteral("srq"), QStringLiteral("srs"), QStringLiteral("sru"), QStringLiteral("srw"),
    QStringLiteral("srp"), QStringLiteral("srj"), QStringLiteral("srx"),
};

// The fixed-pitch family the sources show in: DejaVu Sans Mono, which the
// README's commands install, else the system's fixed font.
QString source_font_family() {
    static const QString family = [] {
        const QString dejavu = QStringLiteral("DejaVu Sans Mono");
        if (QFontDatabase::families().contains(dejavu))
            return dejavu;
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

// UTF-16 big-endian bytes as little-endian ones: the pairs swapped, an odd
// last byte kept (the decoder drops it as no character).
QByteArray swapped_pairs(QByteArrayView bytes) {
    QByteArray swapped(bytes.data(), bytes.size());
    for (qsizetype at = 0; at + 1 < swapped.size(); at += 2)
        std::swap(swapped[at], swapped[at + 1]);
    return swapped;
}

// The text of a whole file. A byte-order mark names the encoding and is
// dropped. Without one, bytes that are valid UTF-8 (the usual files on
// Linux, plain ASCII among them) are UTF-8, any other bytes Windows-1252.
// Every character comes back, zero characters included: a text is never cut
// short at a zero byte.
QString decode_file_text(const QByteArray& bytes) {
    switch (n_appobject::encoding_of(bytes.left(3))) {
        case text_encoding::utf16le:
            return decode_whole_text(QByteArrayView(bytes).sliced(2), encoding::utf16le);
        case text_encoding::utf16be:
            return decode_whole_text(swapped_pairs(QByteArrayView(bytes).sliced(2)),
                                     encoding::utf16le);
        case text_encoding::utf8:
            return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
        case text_encoding::ansi:
            break;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decode_whole_text(bytes, encoding::ansi);
}

// The message for a file that could not be read, naming it, with the
// system's reason ("Permission denied") where there is one.
QString unreadable_text(const QString& as_filename, const QString& reason) {
    if (!QFileInfo::exists(as_filename))
        return as_filename + QStringLiteral("\r\ndoes not exist.");
    return cannot_be_read_text(as_filename, reason);
}

}  // namespace

// ---- the editor control ----

w_lib_notepad_editor::w_lib_notepad_editor(w_lib_notepad* sheet)
    : u_scilexer(sheet), sheet_(sheet) {
    setObjectName(QStringLiteral("uo_editor"));
}

int32_t w_lib_notepad_editor::getfocus() {
    const int32_t rc = u_scilexer::getfocus();
    sheet_->inv_mnu_ifc.ue_control_getfocus();
    return rc;
}

void w_lib_notepad_editor::scn_updateui() {
    u_scilexer::scn_updateui();
    sheet_->ue_displaycursorposition(of_getcurrentline(), of_getcurrentcolumn());
    sheet_->inv_mnu_ifc.ue_control_getfocus();
}

// ---- the sheet ----

w_lib_notepad::w_lib_notepad(QWidget* parent)
    : QWidget(parent),
      uo_editor(new w_lib_notepad_editor(this)),
      uo_statusbar(new uo_comctl_statusbar(this)) {
    setObjectName(QStringLiteral("w_lib_notepad"));
    uo_statusbar->setObjectName(QStringLiteral("uo_statusbar"));
    setWindowTitle(message_title);
    setWindowIcon(QApplication::windowIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFocusProxy(uo_editor);
    resize(units_to_pixels(sheet_size));
    // A screen reader tells the editor by the text it holds, which the title
    // names: a file, an object's source or a new text.
    connect(this, &QWidget::windowTitleChanged, this, [this](const QString& title) {
        name_by_file(*uo_editor, QStringLiteral("Source"), title);
    });
}

w_lib_notepad::~w_lib_notepad() = default;

w_lib_notepad* w_lib_notepad::open_sheet(w_lib_frame& frame) {
    auto* sheet = new w_lib_notepad;
    if (frame.open_sheet(sheet) != 1) {
        delete sheet;
        return nullptr;
    }
    const QPointer<w_lib_notepad> alive(sheet);
    sheet->open(frame);
    return alive && !alive->closed_ ? alive.data() : nullptr;
}

void w_lib_notepad::open(w_lib_frame& frame) {
    frame.wf_set_windowstate(this);
    unv_win_srv::set_normal_size(this, units_to_pixels(sheet_size));

    // The fixed-pitch font goes to the default style, and from there to every
    // style; that also resets the line-number margin's and the selection's
    // colours, which the control set when it was made. The lexer's styles
    // come after, with the text.
    uo_editor->of_setfont(source_font_family());
    uo_editor->of_setfontsize(source_font_size);
    uo_editor->of_sendeditor(u_scilexer::SCI_STYLECLEARALL);
    uo_editor->of_sendeditor(u_scilexer::SCI_STYLESETBACK, u_scilexer::style_linenumber,
                             uo_editor->il_margincolor);
    uo_editor->of_setselectcolor(uo_editor->il_selectcolor);

    // The tab width chosen last; the control's own 3 for a value out of range.
    if (const int16_t tab_width =
            tab_width_of(gn_app().of_getreg(QStringLiteral("TabWidth"), QStringLiteral("3"))))
        uo_editor->of_settabwidth(tab_width);

    uo_statusbar->of_setparts({-1});
    uo_statusbar->of_settext(0, 0, QStringLiteral("Ready"));
    post_event(&frame, "ue_sheet_opened");

    is_filename = new_name;
    setWindowTitle(is_filename);
    wf_set_text(QString(), is_filename);

    inv_mnu_ifc.uf_subscribe_event({QStringLiteral("ue_finddlg"), QStringLiteral("ue_findnextdlg"),
                                    QStringLiteral("ue_replacedlg")});
    on_sheet_activated(frame, this, [this] { activate(); });
    uo_editor->setFocus();
}

void w_lib_notepad::activate() {
    inv_mnu_ifc.ue_activate();
}

void w_lib_notepad::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The status bar places itself along the bottom edge at its own height;
    // the editor fills the workspace above it.
    uo_statusbar->Resize(-1, -1);
    uo_editor->setGeometry(0, 0, width(), std::max(0, height() - uo_statusbar->height()));
}

bool w_lib_notepad::may_discard() {
    // The sheet cannot save: a changed text is discarded only when the user
    // says so.
    return !uo_editor->of_ismodified() ||
           message_box(message_title,
                       QStringLiteral("The text of %1 has been changed.\r\nDiscard the changes?")
                           .arg(windowTitle()),
                       msg_icon::question, msg_buttons::yes_no, 2) == 1;
}

bool w_lib_notepad::event(QEvent* event) {
    if (event->type() == close_query::event_type()) {
        event->setAccepted(closed_ || may_discard());
        return true;
    }
    return QWidget::event(event);
}

void w_lib_notepad::closeEvent(QCloseEvent* event) {
    if (closed_) {
        QWidget::closeEvent(event);
        return;
    }
    if (!close_query::agreed(*this) && !may_discard()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    closed_ = true;
    if (auto* frame = qobject_cast<w_lib_frame*>(window()))
        post_event(frame, "ue_sheet_closed");
}

int16_t w_lib_notepad::wf_load(const QString& as_filename) {
    is_pathname = as_filename;
    setWindowTitle(as_filename);

    QFile file(as_filename);
    QByteArray bytes;
    QString reason;
    errno = 0;  // a name refused for being no regular file leaves it unset
    bool read = open_regular_file(file);
    if (read) {
        bytes = file.readAll();
        read = file.error() == QFileDevice::NoError;
        if (!read)
            reason = file.errorString();
        file.close();
    } else if (errno != 0) {
        reason = qt_error_string(errno);
    }
    if (!read) {
        message_box(message_title, unreadable_text(as_filename, reason), msg_icon::stop_sign);
        return -1;
    }

    uo_editor->of_settext(decode_file_text(bytes));
    uo_editor->of_setnotmodified();
    uo_editor->of_gotopos(1);

    // The lexer by the extension; a name of any other kind keeps the lexer
    // the sheet has.
    const QString suffix = as_filename.right(4).toLower();
    if (suffix.size() == 4 && suffix.front() == QLatin1Char('.')) {
        const QString extension = suffix.mid(1);
        if (extension == QStringLiteral("sql"))
            uo_editor->of_set_sql();
        else if (object_source_extensions.contains(extension))
            uo_editor->of_set_powerbuilder();
    }
    uo_editor->setFocus();
    return 1;
}

int16_t w_lib_notepad::wf_set_text(const QString& as_text, const QString& as_filename) {
    is_filename = as_filename;
    setWindowTitle(as_filename);
    uo_editor->of_settext(as_text);
    uo_editor->of_setnotmodified();
    uo_editor->of_gotopos(1);
    if (as_filename.right(4).toLower() == QStringLiteral(".sql"))
        uo_editor->of_set_sql();
    else
        uo_editor->of_set_powerbuilder();
    uo_editor->setFocus();
    return 1;
}

int16_t w_lib_notepad::tab_width_of(const QString& as_text) {
    const int16_t width = integer_of(as_text);
    return width >= 1 && width <= 32 ? width : 0;
}

void w_lib_notepad::ue_displaycursorposition(int32_t al_line, int32_t al_column) {
    uo_statusbar->of_settext(
        0, 0, QString::number(al_line) + QLatin1Char(':') + QString::number(al_column));
}

}  // namespace tarnvik
