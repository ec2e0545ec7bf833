// The program as it ships, with sheet openers that only record what they are
// asked to open: one line "<process id> <kind> <name>" per file, appended to
// the file that TARNVIK_RECORD names. The single-instance test starts it twice.
#include <QCoreApplication>
#include <QFile>

#include "app/sheet_openers.h"
#include "app/tarnvik_app.h"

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
        tarnvik::sheet_openers::set(
            kind, [label = QString::fromLatin1(label)](tarnvik::w_lib_frame&, const QString& name) {
                record(label, name);
            });
    }
    return tarnvik::tarnvik_app::run(argc, argv);
}
