// The program as it ships, with sheet openers that only record what they are
// asked to open: one line "<process id> <kind> <name>" per file, appended to
// the file that TARNVIK_RECORD names. The single-instance test starts it twice.
//
// A file named "close-frame.log" closes the frame as a user would, and the
// process then lingers for two seconds before it ends: its server is gone
// while its lock is still held, the moment in which the single-instance test
// starts others.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include "app/sheet_openers.h"
#include "app/tarnvik_app.h"
#include "app/w_lib_frame.h"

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
