#pragma once

// A dialog service that installs itself over another (the scripted one) and
// hands every dialog on to it; a test's own service derives from it and
// overrides only the dialogs it watches or shows for real. The other service
// is installed again on destruction.

#include "runtime/dialogs.h"

namespace tarnvik::test {

class forwarding_dialogs : public dialog_service {
public:
    explicit forwarding_dialogs(dialog_service& inner) : inner_(inner) { set_dialog_service(this); }
    ~forwarding_dialogs() override { set_dialog_service(&inner_); }
    forwarding_dialogs(const forwarding_dialogs&) = delete;
    forwarding_dialogs& operator=(const forwarding_dialogs&) = delete;

    int message_box(const QString& title, const QString& text, msg_icon icon, msg_buttons buttons,
                    int default_button) override {
        return inner_.message_box(title, text, icon, buttons, default_button);
    }
    int get_file_open_name(const file_dialog_request& request, QString& path, QStringList& files,
                           bool allow_multiple) override {
        return inner_.get_file_open_name(request, path, files, allow_multiple);
    }
    int get_file_save_name(const file_dialog_request& request, QString& path,
                           QString& file) override {
        return inner_.get_file_save_name(request, path, file);
    }
    int get_folder(const QString& title, QString& directory) override {
        return inner_.get_folder(title, directory);
    }
    int print_setup(QPrinter& printer) override { return inner_.print_setup(printer); }

protected:
    dialog_service& inner() { return inner_; }

private:
    dialog_service& inner_;
};

}  // namespace tarnvik::test
