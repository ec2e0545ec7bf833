#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>

#include "base/child_process.h"
#include "support/ignored_signals.h"

namespace tarnvik {

// A child gets the system's default for SIGXFSZ, which the program ignores
// for itself: one the program starts with QProcess, and one that code the
// program does not own starts while a default_signals_here lives (as Qt's
// desktop services start a browser). The program ignores it again after.
TEST(child_process, a_child_does_not_ignore_the_size_limit_signal_the_program_ignores) {
    ASSERT_TRUE(test::ignores(test::own_sig_ign(), SIGXFSZ))
        << "the test program ignores it as the program does";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString noted = dir.filePath(QStringLiteral("noted"));
    const QStringList arguments = {QStringLiteral("-c"),
                                   QStringLiteral("{ %1; } > '%2.part'; /bin/mv '%2.part' '%2'")
                                       .arg(QString::fromLatin1(test::sig_ign_line_script), noted)};
    struct Case {
        const char* what;
        std::function<bool()> start;
    };
    QProcess process;
    const Case cases[] = {
        {"a QProcess",
         [&] {
             process.setProgram(QStringLiteral("/bin/sh"));
             process.setArguments(arguments);
             give_child_default_signals(process);
             process.start();
             return process.waitForFinished(20000);
         }},
        {"a detached start by code of another library",
         [&] {
             const default_signals_here for_the_child;
             return QProcess::startDetached(QStringLiteral("/bin/sh"), arguments);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(noted);
        ASSERT_TRUE(c.start());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(noted); }, 20000));
        QFile file(noted);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString line = QString::fromLatin1(file.readAll());
        EXPECT_FALSE(test::ignores(line, SIGXFSZ)) << "the child: " << line.toStdString();
        EXPECT_TRUE(test::ignores(test::own_sig_ign(), SIGXFSZ)) << "the program ignores it still";
    }
}

}  // namespace tarnvik
