#pragma once

// A dialog service for tests: every message box and file or folder dialog is
// recorded and answered from a script instead of being shown.
//
//   scripted_dialogs dialogs;             // installs itself, restores on destruction
//   dialogs.answer_message(2);            // the next message box answers button 2
//   dialogs.answer_save("/tmp/x.txt");    // the next save dialog chooses this path
//   ... drive the window ...
//   EXPECT_EQ(dialogs.messages.at(0).title, "Warning");
//
// A dialog with no scripted answer is cancelled (message boxes answer their
// default button), so a test never blocks.

#include <deque>
#include <optional>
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
    std::vector<file_request> file_requests;
    std::vector<QString> folder_titles;

    scripted_dialogs() { set_dialog_service(this); }
    ~scripted_dialogs() override { set_dialog_service(nullptr); }
    scripted_dialogs(const scripted_dialogs&) = delete;
    scripted_dialogs& operator=(const scripted_dialogs&) = delete;

    void answer_message(int button) { message_answers_.push_back(button); }
    void answer_open(const QString& path) { file_answers_.push_back(path); }
    void answer_save(const QString& path) { file_answers_.push_back(path); }
    void cancel_file() { file_answers_.push_back(std::nullopt); }
    void answer_folder(const QString& folder) { folder_answers_.push_back(folder); }
    void cancel_folder() { folder_answers_.push_back(std::nullopt); }

    int message_box(const QString& title, const QString& text, msg_icon icon, msg_buttons buttons,
                    int default_button) override {
        messages.push_back({title, text, icon, buttons});
        if (message_answers_.empty())
            return default_button;
        const int answer = message_answers_.front();
        message_answers_.pop_front();
        return answer;
    }

    int get_file_open_name(const file_dialog_request& request, QString& path, QStringList& files,
                           bool) override {
        file_requests.push_back({request, false});
        const auto answer = next_file();
        if (!answer)
            return 0;
        path = *answer;
        files = {QFileInfo(*answer).fileName()};
        return 1;
    }

    int get_file_save_name(const file_dialog_request& request, QString& path,
                           QString& file) override {
        file_requests.push_back({request, true});
        const auto answer = next_file();
        if (!answer)
            return 0;
        path = *answer;
        file = QFileInfo(*answer).fileName();
        return 1;
    }

    int get_folder(const QString& title, QString& directory) override {
        folder_titles.push_back(title);
        if (folder_answers_.empty())
            return 0;
        const auto answer = folder_answers_.front();
        folder_answers_.pop_front();
        if (!answer)
            return 0;
        directory = *answer;
        return 1;
    }

private:
    std::optional<QString> next_file() {
        if (file_answers_.empty())
            return std::nullopt;
        auto answer = file_answers_.front();
        file_answers_.pop_front();
        return answer;
    }

    std::deque<int> message_answers_;
    std::deque<std::optional<QString>> file_answers_;
    std::deque<std::optional<QString>> folder_answers_;
};

}  // namespace tarnvik::test
