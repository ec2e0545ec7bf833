#include "desktop_handover.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include "base/child_process.h"

namespace tarnvik {

namespace {

desktop_handover::handler& installed() {
    static desktop_handover::handler fn;
    return fn;
}

// How long the opener may take to start before the hand-over counts as refused.
constexpr int opener_start_ms = 5000;

// Runs xdg-open on a local file and watches how it ends: it answers 0 once a
// viewer took the file (or, without a desktop session, once the viewer it ran
// has ended) and 1 to 4 when it found none or the viewer failed. It runs apart
// from the program; one still running when the program ends is ended with it,
// which no viewer it already started notices and which is not reported.
bool open_with_xdg_open(const QString& opener, const QUrl& url,
                        desktop_handover::late_failure on_late_failure) {
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url.toLocalFile()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    give_child_default_signals(*process);
    QObject::connect(process, &QProcess::finished, process,
                     [process, on_late_failure = std::move(on_late_failure)](
                         int exit_code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && exit_code != 0 && on_late_failure)
                             on_late_failure();
                     });
    process->start();
    if (!process->waitForStarted(opener_start_ms)) {
        delete process;
        return false;
    }
    return true;
}

}  // namespace

bool desktop_handover::open_url(const QUrl& url, late_failure on_late_failure) {
    if (const handler& fn = installed())
        return fn(url);
    if (url.isLocalFile() && QCoreApplication::instance() != nullptr) {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (!opener.isEmpty())
            return open_with_xdg_open(opener, url, std::move(on_late_failure));
    }
    // Qt starts the program it finds for the URL itself.
    const default_signals_here for_the_child;
    return QDesktopServices::openUrl(url);
}

void desktop_handover::set_handler(handler fn) {
    installed() = std::move(fn);
}

}  // namespace tarnvik
