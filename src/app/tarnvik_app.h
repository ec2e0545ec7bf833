#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "app/n_appobject.h"

namespace tarnvik {

class nvo_app;
class unv_mnu_srv;
class unv_stringf;
class w_lib_frame;

// The application object: the root of the process. It applies the
// single-instance rule (a second start hands its command line to the running
// instance and ends without a window), creates the process-wide services in
// their order and opens the frame. It owns the globals of globals.h.
//
// Environment: TARNVIK_INSTANCE, when set, is added to the lock and service
// names, so that tests run instances of their own; TARNVIK_INI names the INI
// file (see nvo_app).
class tarnvik_app {
public:
    tarnvik_app();
    ~tarnvik_app();
    tarnvik_app(const tarnvik_app&) = delete;
    tarnvik_app& operator=(const tarnvik_app&) = delete;

    // The application object in use, or nullptr.
    static tarnvik_app* instance();

    // The open event. A second instance hands `commandline` over and returns
    // false; a first instance creates the services, opens the frame on it and
    // returns true. A start that finds the running instance closing becomes
    // the first instance once that one has ended.
    bool open(const QString& commandline);
    // The services alone, in their order: gnv_app, gnv_stringf, gnv_mnu_srv.
    void open_services();
    // Opens the frame (the services must exist); what the settings service
    // has to tell of the INI file's place is said over it first, once a run.
    void open_frame(const QString& commandline);
    // The close event: releases gnv_stringf, then gnv_app (and the frame
    // before them), then the single-instance lock.
    void close();
    // Takes no more hand-overs: stops the frame's server and releases the
    // single-instance lock, so that a start while the program ends opens its
    // file itself. The frame and the services stay until close().
    void stop_taking_handovers();

    // The process entry: a QApplication, the open event, the event loop.
    static int run(int argc, char* argv[]);
    // Gives the running application its name, "Tarnvik". It sets no display
    // name: Qt's desktop platforms add one that is set to every window title
    // that does not end with it, and the frame's title with a maximised sheet,
    // "Tarnvik - [file]", would name the program twice. Qt's display name is
    // then the application's name.
    static void name_application();
    // Gives the running application its own icon ("AppIcon!"), which every
    // window shows where Qt would show its own logo.
    static void set_application_icon();
    // The command line the program reads from its arguments: the first one, in
    // double quotes when it holds a blank. A relative path is made absolute in
    // this process's folder, whether the file exists or not, so that a running
    // instance started elsewhere opens, or names, the file this start meant.
    static QString command_line(const QStringList& arguments);
    // Registers the views the frame opens files and requests in, and the
    // print preview the lists open. Openers registered before (a test's, a
    // recording build's) are kept unless `replace` is set.
    static void register_view_openers(bool replace = false);

    const QString appname = QStringLiteral("tarnvik");
    const QString toolbarframetitle = QStringLiteral("Toolbar");
    const QString displayname = QStringLiteral("Tarnvik");
    QString is_ddeappname = QStringLiteral("morlandtrace");
    QString mutex_name = QStringLiteral("Tarnvik by Kvem");

    std::unique_ptr<unv_mnu_srv> gnv_mnu_srv;
    std::unique_ptr<unv_stringf> gnv_stringf;
    std::unique_ptr<w_lib_frame> gw_frame;
    std::unique_ptr<nvo_app> gnv_app;
    n_appobject gn_app;
};

}  // namespace tarnvik
