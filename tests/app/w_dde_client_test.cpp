#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>
#include <memory>
#include <thread>

#include "app/w_dde_client.h"
#include "runtime/instance_channel.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"

namespace tarnvik {

namespace {

// A server on another thread for `name` that drops the first `drops`
// connections without an answer, as an instance that is closing does, and
// then reads one command (four bytes of length, then the text) and accepts
// it. `received` takes the command's text.
std::unique_ptr<QThread> dropping_server(const QString& name, int drops, QByteArray& received) {
    QLocalServer::removeServer(name);
    std::unique_ptr<QThread> thread(QThread::create([name, drops, &received] {
        QLocalServer listener;
        ASSERT_TRUE(listener.listen(name));
        for (int i = 0; i <= drops; ++i) {
            ASSERT_TRUE(listener.waitForNewConnection(5000));
            std::unique_ptr<QLocalSocket> socket(listener.nextPendingConnection());
            if (i < drops) {
                socket->abort();
                continue;
            }
            QByteArray bytes;
            while ((bytes.size() < 4 ||
                    bytes.size() < 4 + qFromLittleEndian<quint32>(bytes.constData())) &&
                   socket->waitForReadyRead(5000))
                bytes += socket->readAll();
            received = bytes.mid(4);
            socket->write("\x01", 1);
            socket->waitForBytesWritten(5000);
            socket->disconnectFromServer();
        }
    }));
    thread->start();
    return thread;
}

}  // namespace

TEST(w_dde_client, failures_name_the_service_and_the_command) {
    const test::scoped_runtime_folder runtime;
    test::scripted_dialogs dialogs;
    const QString service = QStringLiteral("tarnvik-dde-client-test-%1").arg(getpid());

    // Nobody serves the service: the box names it.
    EXPECT_EQ(w_dde_client().open(service, QStringLiteral("\"/tmp/a b.pbl\"")), -1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "DDE Client Error");
    EXPECT_EQ(dialogs.messages[0].text, "Error on Open Channel for " + service + "!");

    // A server that takes the connection and drops it without answering.
    const QString name = instance_channel::socket_name(service, QStringLiteral("System"));
    QLocalServer::removeServer(name);
    std::thread server([name] {
        QLocalServer listener;
        ASSERT_TRUE(listener.listen(name));
        if (listener.waitForNewConnection(5000)) {
            QLocalSocket* socket = listener.nextPendingConnection();
            socket->abort();
            delete socket;
        }
    });
    // The client retries its connection while the listener starts.
    EXPECT_EQ(w_dde_client().open(service, QStringLiteral("x.pbl")), -2);
    server.join();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "ExecRemote ('x.pbl') = -1");
}

// A server that goes away without an answer was closing: the hand-over looks
// again and reaches the server that serves by then.
TEST(w_dde_client, a_server_that_drops_the_command_is_tried_again) {
    const test::scoped_runtime_folder runtime;
    test::scripted_dialogs dialogs;
    const QString service = QStringLiteral("tarnvik-dde-client-retry-%1").arg(getpid());
    QByteArray received;
    const auto server =
        dropping_server(instance_channel::socket_name(service, "System"), 2, received);
    EXPECT_EQ(w_dde_client().open(service, QStringLiteral("/data/app.pbl")), 1);
    server->wait();
    EXPECT_EQ(received, "/data/app.pbl");
    EXPECT_TRUE(dialogs.messages.empty());
}

// When the running instance ends while no server takes the command line, the
// hand-over stops at once, shows nothing and leaves the file to its caller.
TEST(w_dde_client, a_start_whose_instance_ended_keeps_its_file) {
    const test::scoped_runtime_folder runtime;
    test::scripted_dialogs dialogs;
    int looks = 0;
    const auto still_running = [&] { return ++looks < 3; };
    EXPECT_EQ(w_dde_client().open(QStringLiteral("tarnvik-dde-client-ended"),
                                  QStringLiteral("/data/app.pbl"), still_running),
              w_dde_client::instance_ended);
    EXPECT_EQ(looks, 3);
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace tarnvik
