#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>

#include "runtime/desktop_handover.h"
#include "support/ignored_signals.h"
#include "support/scoped_env.h"

namespace tarnvik {

// The program ignores SIGXFSZ for itself; the desktop's opener, and the
// viewer it starts in turn, get the system's default, or a viewer under a
// file size limit would leave a cut file where it would have ended. A
// stand-in for xdg-open, alone on PATH, notes what it and a program it
// starts ignore.
TEST(desktop_handover, the_opener_and_the_viewer_it_starts_do_not_ignore_the_size_limit_signal) {
    ASSERT_TRUE(test::ignores(test::own_sig_ign(), SIGXFSZ))
        << "the test program ignores it as the program does";
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const test::scoped_env path("PATH", QFile::encodeName(bin.path()));
    const QString noted = bin.filePath(QStringLiteral("noted"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "sig_ign='%1'\n"
                                "{ eval \"$sig_ign\"; /bin/sh -c \"$sig_ign\"; } > '%2.part'\n"
                                "/bin/mv '%2.part' '%2'\n")
                     .arg(QString::fromLatin1(test::sig_ign_line_script), noted)
                     .toLocal8Bit());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString document = bin.filePath(QStringLiteral("n_cst.sru"));
    QFile(document).open(QIODevice::WriteOnly);

    EXPECT_TRUE(desktop_handover::open_url(QUrl::fromLocalFile(document)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(noted); }, 20000));
    QFile file(noted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(test::ignores(lines.at(0), SIGXFSZ))
        << "the opener: " << lines.at(0).toStdString();
    EXPECT_FALSE(test::ignores(lines.at(1), SIGXFSZ))
        << "its viewer: " << lines.at(1).toStdString();
    EXPECT_TRUE(test::ignores(test::own_sig_ign(), SIGXFSZ)) << "the program ignores it still";
    // The opener the program watches has ended once it keeps no process.
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty();
        },
        20000));
}

}  // namespace tarnvik
