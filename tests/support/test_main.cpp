// The main of every test program: a QApplication on the offscreen platform
// (unless the environment names another), then every GoogleTest case.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "base/whole_write.h"
#include "runtime/activation_return.h"

int main(int argc, char* argv[]) {
    // As the program starts: a write past a file size limit fails, and the
    // tests of such writes see what the program's user sees.
    tarnvik::fail_writes_past_the_size_limit();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without XDG_RUNTIME_DIR, Qt makes "runtime-<user>" in the temporary
    // folder and leaves it there: the program gets a runtime folder of its own
    // (mode 0700), removed when it ends. One that is set is kept, since a
    // platform other than offscreen may find its display through it.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace(QDir::tempPath() + QStringLiteral("/tarnvik-test-runtime-XXXXXX"));
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As the program's own run: a window that goes hands the activation back.
    tarnvik::activation_return::watch(app);
    return RUN_ALL_TESTS();
}
