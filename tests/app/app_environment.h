#pragma once

// A private application for one test: the INI file, the user's config folder,
// the runtime folder (the single-instance lock and socket) and the instance
// name point into temporary folders, the services exist, and message boxes and
// file dialogs are scripted.

#include <QTemporaryDir>
#include <QUuid>
#include <memory>

#include "app/globals.h"
#include "app/nvo_app.h"
#include "app/tarnvik_app.h"
#include "app/w_lib_frame.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"

namespace tarnvik::test {

class app_environment {
public:
    app_environment()
        : ini_("TARNVIK_INI", dir_.filePath("tarnvik.ini").toLocal8Bit()),
          config_("XDG_CONFIG_HOME", dir_.filePath("config").toLocal8Bit()),
          instance_("TARNVIK_INSTANCE", QUuid::createUuid().toString(QUuid::Id128).toLatin1()),
          app_(std::make_unique<tarnvik_app>()) {
        app_->open_services();
    }
    ~app_environment() { app_.reset(); }

    // Opens the frame as the application does, with `commandline`.
    w_lib_frame& open_frame(const QString& commandline = {}) {
        app_->open_frame(commandline);
        return *app_->gw_frame;
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString ini_path() const { return dir_.filePath("tarnvik.ini"); }
    tarnvik_app& app() { return *app_; }

    scripted_dialogs dialogs;

private:
    QTemporaryDir dir_;
    scoped_runtime_folder runtime_;
    scoped_env ini_;
    scoped_env config_;
    scoped_env instance_;
    std::unique_ptr<tarnvik_app> app_;
};

}  // namespace tarnvik::test
