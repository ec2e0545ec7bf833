#include "tarnvik_app.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/globals.h"
#include "app/nvo_app.h"
#include "app/nvo_mutex.h"
#include "app/w_dde_client.h"
#include "app/w_lib_frame.h"
#include "base/heap_memory.h"
#include "base/whole_write.h"
#include "core/unv_stringf.h"
#include "editor/editor_openers.h"
#include "menus/unv_mnu_srv.h"
#include "print/preview_openers.h"
#include "runtime/activation_return.h"
#include "runtime/datawindow/dw_dialogs.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/dialogs.h"
#include "runtime/instance_channel.h"
#include "runtime/stock_icons.h"
#include "views/block_view_openers.h"
#include "views/blockdump_openers.h"
#include "views/dump_view_openers.h"
#include "views/filemon_view_openers.h"
#include "views/library_view_openers.h"
#include "views/search_view_openers.h"
#include "views/udw_library_list.h"

namespace tarnvik {

namespace {

tarnvik_app* current = nullptr;

}  // namespace

tarnvik_app::tarnvik_app() {
    const QString suffix = qEnvironmentVariable("TARNVIK_INSTANCE");
    if (!suffix.isEmpty()) {
        is_ddeappname += QLatin1Char('-') + suffix;
        mutex_name += QLatin1Char(' ') + suffix;
    }
    current = this;
}

tarnvik_app::~tarnvik_app() {
    close();
    gnv_mnu_srv.reset();
    if (current == this)
        current = nullptr;
}

tarnvik_app* tarnvik_app::instance() {
    return current;
}

bool tarnvik_app::open(const QString& commandline) {
    const nvo_mutex lnv_mutex(is_ddeappname);
    if (lnv_mutex.of_isrunning(mutex_name)) {
        // A closing instance stops its server before its lock goes. While no
        // server takes the command line, the hand-over looks at the lock again;
        // once the lock is this process's, the start goes on as the first
        // instance and opens its file itself.
        const int16_t rc = w_dde_client().open(is_ddeappname, commandline,
                                               [&] { return lnv_mutex.of_isrunning(mutex_name); });
        if (rc != w_dde_client::instance_ended)
            return false;
    }
    open_services();
    open_frame(commandline);
    return true;
}

void tarnvik_app::open_services() {
    // The lists of a large library (millions of blocks, a long log) hold
    // arrays of megabytes. Mapped anew each time, every page of them faults
    // in again when a list is filled or sorted; kept in the heap once freed,
    // a list filled or sorted again reuses them. A large list that goes
    // hands them back to the system (heap_memory.h).
    heap_keep_freed_arrays();
    gnv_app = std::make_unique<nvo_app>();
    gnv_stringf = std::make_unique<unv_stringf>();
    gnv_mnu_srv = std::make_unique<unv_mnu_srv>();
}

void tarnvik_app::open_frame(const QString& commandline) {
    gw_frame = std::make_unique<w_lib_frame>();
    gw_frame->showMaximized();
    gw_frame->bring_forward();
    // Said once, over the frame, before anything else asks the user.
    if (const QString notice = gnv_app ? gnv_app->uf_take_ini_notice() : QString();
        !notice.isEmpty())
        message_box(QStringLiteral("Tarnvik - Settings"), notice, msg_icon::exclamation);
    gw_frame->open(is_ddeappname, commandline);
}

void tarnvik_app::close() {
    gw_frame.reset();
    gnv_stringf.reset();
    gnv_app.reset();
    // The frame and its server are gone: the next start is a first instance.
    instance_channel::release_lock(mutex_name);
}

void tarnvik_app::stop_taking_handovers() {
    if (gw_frame)
        gw_frame->stop_serving();
    instance_channel::release_lock(mutex_name);
}

QString tarnvik_app::command_line(const QStringList& arguments) {
    if (arguments.size() < 2)
        return {};
    QString first = arguments.at(1);
    // A relative name is this start's: its folder is this process's, whether
    // the file is there or not. Handed over as it stands, the running
    // instance would look for it in its own folder, and open another file of
    // that name there or tell a name the user cannot place.
    if (const QFileInfo info(first); !first.isEmpty() && info.isRelative())
        first = info.absoluteFilePath();
    if (first.contains(QLatin1Char(' ')))
        return QLatin1Char('"') + first + QLatin1Char('"');
    return first;
}

int tarnvik_app::run(int argc, char* argv[]) {
    // A write past a file size limit fails and is told; it never ends the program.
    fail_writes_past_the_size_limit();
    QApplication application(argc, argv);
    activation_return::watch(application);
    name_application();
    set_application_icon();
    // SetSort, SetFilter and SaveAs without a text open the list's own dialogs.
    dw_standard_dialogs list_dialogs;
    dw_store::set_default_dialog_provider(&list_dialogs);
    struct provider_reset {
        ~provider_reset() { dw_store::set_default_dialog_provider(nullptr); }
    } reset_provider;
    // The views the frame opens files in; a build that registered its own
    // openers before keeps them.
    register_view_openers();
    tarnvik_app app;
    if (!app.open(command_line(QApplication::arguments())))
        return 0;
    // Once the frame closes for good the program ends: what the lists let
    // go of from then on is not given back row by row (see
    // udw_library_list::set_program_ending). Here alone, where the process
    // ends after it.
    QObject::connect(app.gw_frame.get(), &w_lib_frame::closing_for_good,
                     &udw_library_list::set_program_ending);
    const int rc = QApplication::exec();
    // An ending program hands nothing to a start from now on: the start
    // becomes the first instance, whatever is left to end here.
    app.stop_taking_handovers();
    // The lists' loads still running stop, and end before what they use goes.
    udw_library_list::cancel_and_join_all();
    app.close();
    return rc;
}

void tarnvik_app::name_application() {
    QApplication::setApplicationName(QStringLiteral("Tarnvik"));
}

void tarnvik_app::set_application_icon() {
    QApplication::setWindowIcon(application_icon());
}

void tarnvik_app::register_view_openers(bool replace) {
    register_library_view_openers(replace);
    register_block_view_openers(replace);
    register_dump_view_openers(replace);
    register_blockdump_openers(replace);
    register_editor_openers(replace);
    register_filemon_openers(replace);
    register_search_openers(replace);
    register_preview_opener(replace);
}

nvo_app* gnv_app() {
    return current != nullptr ? current->gnv_app.get() : nullptr;
}

n_appobject& gn_app() {
    Q_ASSERT(current != nullptr);
    return current->gn_app;
}

unv_stringf* gnv_stringf() {
    return current != nullptr ? current->gnv_stringf.get() : nullptr;
}

unv_mnu_srv* gnv_mnu_srv() {
    return current != nullptr ? current->gnv_mnu_srv.get() : nullptr;
}

w_lib_frame* gw_frame() {
    return current != nullptr ? current->gw_frame.get() : nullptr;
}

}  // namespace tarnvik
