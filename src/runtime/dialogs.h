#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace tarnvik {

// Message boxes and the file and folder dialogs, with the run time's calling
// conventions and result codes. Every window of the program asks through the
// functions below; tests install a scripted dialog_service instead of the one
// that shows Qt dialogs.

enum class msg_icon { information, stop_sign, exclamation, question, none };
enum class msg_buttons { ok, ok_cancel, yes_no, yes_no_cancel, retry_cancel, abort_retry_ignore };

// What a file dialog is asked: the run time's filter text is pairs of
// description and patterns, all separated by commas ("Libraries (*.pbl),*.pbl;*.pbd").
struct file_dialog_request {
    QString title;
    QString path;       // in: the proposed path or file name
    QString file;       // unused on the way in
    QString extension;  // default extension without the dot, may be empty
    QString filter;     // the run time's filter text
    QString initdir;    // start folder, may be empty
};

class dialog_service {
public:
    virtual ~dialog_service() = default;

    // The number of the button pressed, counted from 1 in the order of the
    // button set (OK 1, Cancel 2; Yes 1, No 2, Cancel 3; Abort 1, Retry 2,
    // Ignore 3). A box closed without a button answers its Cancel or its last button.
    virtual int message_box(const QString& title, const QString& text, msg_icon icon,
                            msg_buttons buttons, int default_button) = 0;

    // 1 with the chosen full path in `path` and its file name(s) in `files`,
    // 0 when the user cancelled, -1 on an error.
    virtual int get_file_open_name(const file_dialog_request& request, QString& path,
                                   QStringList& files, bool allow_multiple) = 0;
    virtual int get_file_save_name(const file_dialog_request& request, QString& path,
                                   QString& file) = 0;
    // A save dialog whose filter entries are file types: as get_file_save_name,
    // and `type`, the 0-based entry of the filter, comes in as the entry
    // proposed and goes out as the one chosen. Unless a service knows the entry
    // chosen, it is the first one whose patterns match the file name.
    virtual int get_file_save_name_typed(const file_dialog_request& request, QString& path,
                                         QString& file, int& type);

    // 1 with the chosen folder in `directory` (which comes in as the start folder),
    // 0 when cancelled, -1 on an error.
    virtual int get_folder(const QString& title, QString& directory) = 0;

    // The printer setup dialog over `printer`, which takes the settings chosen:
    // 1 when they were taken, 0 when the user cancelled. Unless a service says
    // otherwise, Qt's print dialog is shown as a setup (it accepts with OK and
    // offers no output file), or Qt's page setup when there is no printer.
    virtual int print_setup(QPrinter& printer);
};

// The service in use; the Qt one unless a test installed another.
dialog_service& dialogs();
// Installs `service` (not owned) until the next call; nullptr restores the Qt one.
void set_dialog_service(dialog_service* service);

// The run time's calls, as the windows use them. A message's lines may end
// with "\r\n", as the run time's did: the box shows them, and tells them to
// a screen reader, ended with "\n".
int message_box(const QString& title, const QString& text, msg_icon icon = msg_icon::information,
                msg_buttons buttons = msg_buttons::ok, int default_button = 1);
int get_file_open_name(const QString& title, QString& path, QString& file,
                       const QString& extension = {}, const QString& filter = {},
                       const QString& initdir = {});
int get_file_save_name(const QString& title, QString& path, QString& file,
                       const QString& extension = {}, const QString& filter = {},
                       const QString& initdir = {});
int get_folder(const QString& title, QString& directory);
// PrintSetup: the printer setup dialog over `printer`; 1 or 0 as print_setup.
int print_setup(QPrinter& printer);
// Save dialog with file types: `type` in and out as get_file_save_name_typed,
// except that a name typed with an extension of another entry than the one
// chosen ("x.psr" while "Text" is chosen) gives that entry.
int get_file_save_name_typed(const QString& title, QString& path, QString& file, int& type,
                             const QString& filter, const QString& initdir = {});

// Asks, under `title`, before a file is replaced: true when `path` names no
// file, or when the user answers Yes to "<path> already exists. Do you want
// to replace it?". Every command that writes a file the user named asks
// through it, so that the question reads the same everywhere. Only a regular
// file is asked about: for a folder, a pipe or a device in its place the
// answer is true with no question, and the write that follows refuses it at
// once, saying what stands there.
bool confirm_replace(const QString& title, const QString& path);

// The run time's filter text as a Qt name filter list. Every pattern is given
// in lower and upper case, since file dialogs on Linux match case-sensitively.
QStringList qt_name_filters(const QString& filter);
// The 0-based entry of the run time's filter text that is first to match the
// file name `name` (in any letter case); -1 when none does.
int filter_entry_of(const QString& filter, const QString& name);

// The window that dialogs are shown over: the active window, or the one a
// window that went has just handed the activation to, else none.
QWidget* dialog_parent();

}  // namespace tarnvik
