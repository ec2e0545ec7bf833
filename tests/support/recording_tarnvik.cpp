// The program as it ships, with sheet openers that only record what they are
// asked to open: one line "<process id> <kind> <name>" per file, appended to
// the file that TARNVIK_RECORD names. The single-instance test starts it twice.
//
// A file named "close-frame.log" closes the frame as a user would, and the
// process then lingers for two seconds before it ends: its server is gone
// while its lock is still held, the moment in which the single-instance test
// starts others.
//
// A file named "write-settings.log" has the program save a setting larger
// than any file size limit a test sets, record every message it shows
// instead of showing it, and close the frame: a test sees the program go on
// past a write that fails and end as a user ends it.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include "app/globals.h"
#include "app/nvo_app.h"
#include "app/sheet_openers.h"
#include "app/tarnvik_app.h"
#include "app/w_lib_frame.h"
#include "runtime/dialogs.h"

namespace {

void record(const QString& kind, const QString& name) {
    QFile file(qEnvironmentVariable("TARNVIK_RECORD"));
    if (!file.open(QIODevice::Append))
        return;
    file.write(QStringLiteral("%1 %2 %3\n")
                   .arg(QCoreApplication::applicationPid())
                   .arg(kind, name)
                   .toUtf8());
}

// Records each message box as "message <title>: <text>" and answers its
// first button; the program asks nothing else in the runs that use it.
class recording_dialogs final : public tarnvik::dialog_service {
public:
    int message_box(const QString& title, const QString& text, tarnvik::msg_icon,
                    tarnvik::msg_buttons, int) override {
        QString flat = text;
        flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
        record(QStringLiteral("message"), title + QStringLiteral(": ") + flat);
        return 1;
    }
    int get_file_open_name(const tarnvik::file_dialog_request&, QString&, QStringList&,
                           bool) override {
        return 0;
    }
    int get_file_save_name(const tarnvik::file_dialog_request&, QString&, QString&) override {
        return 0;
    }
    int get_folder(const QString&, QString&) override { return 0; }
};

void write_settings_and_close(tarnvik::w_lib_frame& frame) {
    static recording_dialogs dialogs;
    tarnvik::set_dialog_service(&dialogs);
    if (tarnvik::nvo_app* app = tarnvik::gnv_app())
        app->uf_setprofilestring(QStringLiteral("Test"), QStringLiteral("Value"),
                                 QString(100'000, QLatin1Char('x')));
    frame.close();
}

}  // namespace

int main(int argc, char* argv[]) {
    using tarnvik::sheet_kind;
    const std::pair<sheet_kind, const char*> kinds[] = {
        {sheet_kind::library, "library"},     {sheet_kind::filemon, "filemon"},
        {sheet_kind::blockdump, "blockdump"}, {sheet_kind::editor, "editor"},
        {sheet_kind::search, "search"},
    };
    for (const auto& [kind, label] : kinds) {
        tarnvik::sheet_openers::set(kind, [label = QString::fromLatin1(label)](
                                              tarnvik::w_lib_frame& frame, const QString& name) {
            record(label, name);
            if (QFileInfo(name).fileName() == QLatin1String("write-settings.log"))
                QTimer::singleShot(0, &frame, [&frame] { write_settings_and_close(frame); });
            if (QFileInfo(name).fileName() == QLatin1String("close-frame.log")) {
                QTimer::singleShot(0, &frame, [&frame] {
                    frame.close();
                    QThread::msleep(2000);
                });
            }
        });
    }
    return tarnvik::tarnvik_app::run(argc, argv);
}
