#pragma once

// A dialog service for tests: every message box and file or folder dialog is
// recorded and answered from a script instead of being shown.
//
//   scripted_dialogs dialogs;             // installs itself, restores on destruction
//   dialogs.answer_message(2);            // the next message box answers button 2
//   dialogs.answer_save("/tmp/x.txt");    // the next save dialog chooses this path
//   dialogs.answer_save("/tmp/x.txt", 1); // ... and the second file type of its filter
//   dialogs.answer_print_setup(1);        // the next printer setup dialog is confirmed
//   ... drive the window ...
//   EXPECT_EQ(dialogs.messages.at(0).title, "Warning");
//
// A dialog with no scripted answer is cancelled (message boxes answer their
// default button), so a test never blocks.

#include <deque>
#include <functional>
#include <vector>

#include <QFileInfo>

#include "runtime/dialogs.h"

namespace tarnvik::test {

class scripted_dialogs final : public dialog_service {
public:
    struct message {
        QString title;
        QString text;
        msg_icon icon;
        msg_buttons buttons;
    };
    struct file_request {
        file_dialog_request request;
        bool save;
    };

    std::vector<message> messages;
    // Runs while a message box is up, before it is answered: what goes on
    // while the user reads it, such as turns of the event loop, which a box
    // on the screen lets run.
    std::function<void(const message&)> while_asked;
    std::vector<file_request> file_requests;
    std::vector<QString> folder_titles;
    // The printers the printer setup dialog was shown over, in order.
    std::vector<const QPrinter*> print_setups;

    scripted_dialogs() { set_dialog_service(this); }
    ~scripted_dialogs() override { set_dialog_service(nullptr); }
    scripted_dialogs(const scripted_dialogs&) = delete;
    scripted_dialogs& operator=(const scripted_dialogs&) = delete;

    void answer_message(int button) { message_answers_.push_back(button); }
    void answer_open(const QString& path) { file_answers_.push_back({path, -1}); }
    void answer_save(const QString& path) { file_answers_.push_back({path, -1}); }
    // A typed save dialog chooses `path` and the 0-based file type `type`.
    void answer_save(const QString& path, int type) { file_answers_.push_back({path, type}); }
    void cancel_file() { file_answers_.push_back({QString(), -1}); }
    void answer_folder(const QString& folder) { folder_answers_.push_back(folder); }
    void cancel_folder() { folder_answers_.push_back(QString()); }
    // The next printer setup dialog is confirmed (1) or cancelled (0).
    void answer_print_setup(int answer) { print_setup_answers_.push_back(answer); }

    int message_box(const QString& title, const QString& text, msg_icon icon, msg_buttons buttons,
                    int default_button) override {
        messages.push_back({title, text, icon, buttons});
        if (while_asked)
            while_asked(messages.back());
        if (message_answers_.empty())
            return default_button;
        const int answer = message_answers_.front();
        message_answers_.pop_front();
        return answer;
    }

    int get_file_open_name(const file_dialog_request& request, QString& path, QStringList& files,
                           bool) override {
        file_requests.push_back({request, false});
        const QString answer = next_file();
        if (answer.isEmpty())
            return 0;
        path = answer;
        files = {QFileInfo(answer).fileName()};
        return 1;
    }

    int get_file_save_name(const file_dialog_request& request, QString& path,
                           QString& file) override {
        file_requests.push_back({request, true});
        const QString answer = next_file();
        if (answer.isEmpty())
            return 0;
        path = answer;
        file = QFileInfo(answer).fileName();
        return 1;
    }

    // The file type scripted with the path, else the one its name matches.
    int get_file_save_name_typed(const file_dialog_request& request, QString& path, QString& file,
                                 int& type) override {
        const int scripted = file_answers_.empty() ? -1 : file_answers_.front().type;
        const int rc = dialog_service::get_file_save_name_typed(request, path, file, type);
        if (rc == 1 && scripted >= 0)
            type = scripted;
        return rc;
    }

    int get_folder(const QString& title, QString& directory) override {
        folder_titles.push_back(title);
        const QString answer = next(folder_answers_);
        if (answer.isEmpty())
            return 0;
        directory = answer;
        return 1;
    }

    int print_setup(QPrinter& printer) override {
        print_setups.push_back(&printer);
        if (print_setup_answers_.empty())
            return 0;
        const int answer = print_setup_answers_.front();
        print_setup_answers_.pop_front();
        return answer;
    }

private:
    struct file_answer {
        QString path;  // empty: the dialog is cancelled
        int type;      // the file type of a typed save dialog, -1: by the name
    };

    QString next_file() {
        if (file_answers_.empty())
            return {};
        QString answer = file_answers_.front().path;
        file_answers_.pop_front();
        return answer;
    }

    // The next scripted path; the empty text (a cancel) when none is left.
    static QString next(std::deque<QString>& answers) {
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<int> message_answers_;
    std::deque<file_answer> file_answers_;
    std::deque<QString> folder_answers_;  // an empty folder cancels the dialog
    std::deque<int> print_setup_answers_;
};

}  // namespace tarnvik::test
