#include "w_lib_frame.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "app/globals.h"
#include "app/sheet_openers.h"
#include "app/unv_dragdrop.h"
#include "app/unv_win_srv.h"
#include "base/regular_file.h"
#include "editor/w_lib_notepad.h"
#include "menus/frame_key_filter.h"
#include "menus/m_frame.h"
#include "menus/unv_mnu_srv.h"
#include "runtime/accessible_name.h"
#include "runtime/activation_return.h"
#include "runtime/clipboard_text.h"
#include "runtime/close_query.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"
#include "runtime/input_hold.h"
#include "runtime/instance_channel.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

const QStringList library_suffixes = {".pbl", ".pbd", ".dll", ".pkl", ".exe", ".cab", ".arm"};
const QStringList filemon_suffixes = {".fil", ".log"};

// Where the frame stands and how large it is before anything else sizes it.
const QRect first_geometry(256, 132, 2409, 1572);

// How long a command from a second start waits while a modal window is open.
constexpr int pending_retry_ms = 250;

bool begins_like_a_library(const QString& name) {
    QFile file(name);
    return open_regular_file(file) && file.read(4) == "HDR*";
}

// The command line's first path: a leading quoted path whole, with its quotes,
// else the text up to the first blank.
QString first_path(const QString& commandparm) {
    QString command = commandparm.trimmed();
    if (command.startsWith(QLatin1Char('"'))) {
        const auto close = command.indexOf(QLatin1Char('"'), 1);
        return close > 0 ? command.left(close + 1) : command;
    }
    const auto blank = command.indexOf(QLatin1Char(' '));
    return blank >= 0 ? command.left(blank) : command;
}

}  // namespace

w_lib_frame::w_lib_frame(QWidget* parent)
    : QMainWindow(parent),
      mdi_1_(new QMdiArea(this)),
      menu_(new m_frame(this)),
      inv_dragdrop_(new unv_dragdrop(this)),
      server_(new instance_channel(this)),
      keys_(nullptr) {
    setObjectName(QStringLiteral("w_lib_frame"));
    setWindowTitle(QStringLiteral("Tarnvik"));

    menu_->populate_frame(*this);
    keys_ = new frame_key_filter(this, menu_, [this] { menu_->mf_control_getfocus(); });
    // The bar is named by the message it shows, and by what it is while it
    // shows none: Qt names it by its message alone.
    QStatusBar* status = statusBar();
    const auto name_status = [status](const QString& message) {
        status->setAccessibleName(message.isEmpty() ? empty_status_name() : message);
    };
    name_status(status->currentMessage());
    connect(status, &QStatusBar::messageChanged, status, name_status);

    mdi_1_->setObjectName(QStringLiteral("mdi_1"));
    mdi_1_->setBackground(palette().brush(QPalette::Dark));
    // When the active sheet closes, the area activates the next one in this
    // order: the sheet the user came from, not the next one opened.
    mdi_1_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdi_1_);
    place_first();

    // Follow the MDI area itself, so that the menu is right also for sheets
    // that never report their opening or closing. Connected before any sheet
    // connects its own activation, so a sheet's list comes after this.
    connect(mdi_1_, &QMdiArea::subWindowActivated, this, &w_lib_frame::sheet_activated);
    connect(server_, &instance_channel::remoteexec, this, &w_lib_frame::remoteexec);

    // The Edit and list items follow the focus wherever it goes, and Paste
    // follows the clipboard. The sheet's control that takes the focus is
    // kept: a menu that takes the focus from the keyboard goes on serving it.
    focus_changes_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
            if (now != nullptr && mdi_1_->isAncestorOf(now))
                sheet_control_ = now;
            menu_->mf_control_getfocus();
        });
    if (clipboard_text* clipboard = clipboard_text::instance())
        clipboard_changes_ = connect(clipboard, &clipboard_text::changed, this,
                                     [this] { menu_->mf_control_getfocus(); });
}

w_lib_frame::~w_lib_frame() {
    // The sheets and the menu go with the frame's children: no refresh may
    // reach the menu, and no activation the frame, while they do.
    disconnect(focus_changes_);
    disconnect(clipboard_changes_);
    disconnect(mdi_1_, nullptr, this, nullptr);
    // Closed sheets waiting for their deletion among them.
    for (QMdiSubWindow* sub : mdi_1_->findChildren<QMdiSubWindow*>())
        disconnect(sub, nullptr, this, nullptr);
}

QWidget* w_lib_frame::wf_menu_control() const {
    // In keyboard mode the menu bar takes the focus, and an open drop-down or
    // popup answers for it: neither is what the user edits.
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr ||
        (qobject_cast<QMenuBar*>(focus) == nullptr && focus->window()->windowType() != Qt::Popup))
        return focus;
    QWidget* control = sheet_control_.data();
    return control != nullptr && mdi_1_->isAncestorOf(control) ? control : nullptr;
}

void w_lib_frame::place_first() {
    // The frame's own size shows only part of the toolbar: it grows, in its
    // proportions, until the whole toolbar fits, as far as the screen allows.
    // A window manager that maximizes the frame makes this moot.
    QRect geometry = units_to_pixels(first_geometry);
    if (const auto* toolbar = findChild<QToolBar*>(QStringLiteral("toolbar"))) {
        const int wanted = toolbar->sizeHint().width();
        if (wanted > geometry.width()) {
            geometry.setHeight(geometry.height() * wanted / std::max(1, geometry.width()));
            geometry.setWidth(wanted);
        }
    }
    if (const QScreen* where = screen()) {
        const QRect available = where->availableGeometry();
        geometry.setWidth(std::min(geometry.width(), available.width()));
        geometry.setHeight(std::min(geometry.height(), available.height()));
        geometry.moveLeft(std::clamp(geometry.left(), available.left(),
                                     available.left() + available.width() - geometry.width()));
        geometry.moveTop(std::clamp(geometry.top(), available.top(),
                                    available.top() + available.height() - geometry.height()));
    }
    setGeometry(geometry);
}

void w_lib_frame::sheet_activated(QMdiSubWindow* sub) {
    // Losing the active sheet to a dialog or another window changes nothing.
    if (sub == nullptr)
        return;
    // Every activation sets the subscribed items anew: from the empty list
    // here, then from the sheet's own list when its link reports the
    // activation. A sheet without a link, or one that declares nothing,
    // leaves nothing enabled that the sheet before it served.
    if (unv_mnu_srv* service = gnv_mnu_srv(); service != nullptr && menu_->inv_mnu_service)
        service->uf_change_by_subscription({});
    ue_sheet_opened();
}

void w_lib_frame::open(const QString& as_ddeappname, const QString& as_commandparm) {
    // The box says why, so that a user can mend it: a second start finds no
    // server to hand its file to until then.
    if (server_->start_server(as_ddeappname, QStringLiteral("System")) != 1)
        message_box(QStringLiteral("TarNvik - DDE"),
                    QStringLiteral("StartServer DDE Failed\n\n") + server_->error_text());
    inv_dragdrop_->begindragdrop(this, [this](const QStringList& names) { dropfiles(names); });
    if (unv_mnu_srv* service = gnv_mnu_srv())
        service->uf_set_frame(this);
    const QString command = first_path(as_commandparm);
    if (!command.isEmpty())
        wf_openfile(command);
    inv_scintilla_init.of_loadlibrary();
}

bool w_lib_frame::is_serving() const {
    return server_->is_serving();
}

void w_lib_frame::stop_serving() {
    server_->stop_server();
}

int16_t w_lib_frame::open_sheet(QWidget* sheet) {
    if (sheet == nullptr)
        return -1;
    QMdiSubWindow* sub = mdi_1_->addSubWindow(sheet);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sheet_added(sub);
    if (!sub->isVisible())
        sub->show();
    // The area places a new sheet by the size it has when it shows: one
    // larger than the room beside the other sheets would stand out of it.
    unv_win_srv::keep_inside_area(sub);
    return 1;
}

void w_lib_frame::sheet_added(QMdiSubWindow* sub) {
    unv_win_srv::track(sub);
    // The sheet's window menu closes on Ctrl+W as File/Close does: with both
    // keys in the frame Qt would take the key as ambiguous and do neither.
    // The frame menu's keys are the frame menu's.
    if (QMenu* window_menu = sub->systemMenu()) {
        for (QAction* action : window_menu->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            keys.removeIf([this](const QKeySequence& key) { return keys_->is_menu_key(key); });
            action->setShortcuts(keys);
        }
    }
    connect(sub, &QObject::destroyed, this, &w_lib_frame::sheet_gone);
}

void w_lib_frame::sheet_gone() {
    // What the status bar says (a log read, a print under way) speaks of the
    // sheets as they were: it does not outlive one that went.
    statusBar()->clearMessage();
    post_event(this, "ue_sheet_closed");
}

QWidget* w_lib_frame::get_active_sheet() const {
    QMdiSubWindow* sub = mdi_1_->currentSubWindow();
    return sub != nullptr ? sub->widget() : nullptr;
}

void w_lib_frame::wf_openfile(const QString& as_filename) {
    QString name = as_filename;
    if (name.size() >= 2 &&
        (name.front() == QLatin1Char('"') || name.front() == QLatin1Char('\'')) &&
        name.back() == name.front())
        name = name.mid(1, name.size() - 2);

    // A folder, pipe, socket or device is no file to show, whatever its name
    // ends in: opening a pipe would wait for a writer that may never come.
    if (const QString problem = not_a_file_text(name, kind_of_file(name)); !problem.isEmpty()) {
        message_box(QStringLiteral("File Open"), problem, msg_icon::stop_sign);
        return;
    }

    const QString suffix = name.toLower().trimmed().right(4);
    sheet_kind kind = sheet_kind::editor;
    if (library_suffixes.contains(suffix))
        kind = sheet_kind::library;
    else if (filemon_suffixes.contains(suffix))
        kind = sheet_kind::filemon;
    else if (begins_like_a_library(name))  // a library backup (".bak") or renamed copy
        kind = sheet_kind::library;

    const QFileInfo info(name);
    const qint64 length = info.isFile() ? info.size() : -1;
    wf_get_windowstate();
    if (kind == sheet_kind::editor && length > max_editor_bytes) {
        message_box(QStringLiteral("File Open"),
                    QStringLiteral("File is to large\r\nFile is shown in Blockdump Mode."));
        kind = sheet_kind::blockdump;
    }
    sheet_openers::open(kind, *this, name);
}

void w_lib_frame::wf_opensearch(const QString& /*as_path*/) {
    wf_get_windowstate();
    sheet_openers::open(sheet_kind::search, *this, QString());
}

int16_t w_lib_frame::wf_newsheet() {
    wf_get_windowstate();
    return w_lib_notepad::open_sheet(*this) != nullptr ? 1 : -1;
}

int16_t w_lib_frame::wf_getsheetcount() const {
    return static_cast<int16_t>(mdi_1_->subWindowList().size());
}

void w_lib_frame::of_closesheet() {
    if (QWidget* sheet = get_active_sheet())
        window_of(sheet)->close();
}

void w_lib_frame::wf_get_windowstate() {
    if (QWidget* sheet = get_active_sheet())
        ie_windowstate = window_state_of(sheet);
}

void w_lib_frame::wf_set_windowstate(QWidget* aw_sheet) {
    set_window_state(aw_sheet, ie_windowstate);
}

void w_lib_frame::ue_sheet_opened() {
    if (get_active_sheet() != nullptr)
        menu_->mf_set_sheet_options(true);
}

void w_lib_frame::ue_sheet_closed() {
    if (get_active_sheet() != nullptr)
        return;
    if (unv_mnu_srv* service = gnv_mnu_srv())
        service->uf_change_by_subscription({});
    menu_->mf_set_sheet_options(false);
    menu_->mf_control_getfocus();
}

void w_lib_frame::dropfiles(const QStringList& as_filenames) {
    for (const QString& name : as_filenames) {
        if (QFileInfo(name).isDir())
            message_box(QStringLiteral("Directory Dropped"), name);
        else
            wf_openfile(name);
    }
}

void w_lib_frame::remoteexec(const QString& as_command) {
    bring_forward();
    pending_commands_.append(as_command);
    run_pending_commands();
}

void w_lib_frame::run_pending_commands() {
    // Nothing else runs while a modal window (a message box, the wait for the
    // export tool) is open, nor while a job's progress holds the input (a
    // list's PDF): the commands wait for it to close.
    if (QApplication::activeModalWidget() != nullptr || input_hold::active()) {
        QTimer::singleShot(pending_retry_ms, this, &w_lib_frame::run_pending_commands);
        return;
    }
    while (!pending_commands_.isEmpty()) {
        const QString command = pending_commands_.takeFirst();
        nullable_string action = QString();
        nullable_string path = QString();
        nullable_string filename = QString();
        if (inv_dde_conversion.of_parse_action(command, action, path, filename) != 1)
            continue;
        if (filename.value_or(QString()).isEmpty() && path.value_or(QString()).isEmpty())
            filename = action;
        wf_openfile(filename.value_or(QString()));
    }
}

void w_lib_frame::bring_forward() {
    if (isMinimized())
        showMaximized();
    raise();
    activation_return::activate(*this);
}

void w_lib_frame::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->ignore();  // the questions of the close under way decide
        return;
    }
    const QScopedValueRollback<bool> closing(closing_, true);
    // The windows the frame holds (previews, block dumps) go with it, after
    // the sheets, so that no window of the program is left behind it.
    QList<QPointer<QWidget>> sheets;
    for (QMdiSubWindow* sub : mdi_1_->subWindowList())
        sheets.append(sub->widget() != nullptr ? sub->widget() : sub);
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (window->isWindow() && window->isVisible())
            windows.append(window);
    // Every one that may refuse (a changed text, a search under way) is asked
    // before any closes: a No keeps them all as they were, and none that
    // agreed asks again as it closes.
    close_query round;
    if (!round.ask(sheets + windows)) {
        event->ignore();
        return;
    }
    emit closing_for_good(true);
    mdi_1_->closeAllSubWindows();
    if (!mdi_1_->subWindowList().isEmpty()) {
        event->ignore();  // a sheet that stayed
        emit closing_for_good(false);
        return;
    }
    for (const QPointer<QWidget>& window : windows)
        if (window && window->isVisible() && !window->close()) {
            event->ignore();
            emit closing_for_good(false);
            return;
        }
    server_->stop_server();
    event->accept();
}

}  // namespace tarnvik
