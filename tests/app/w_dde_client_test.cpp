#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <thread>

#include "app/w_dde_client.h"
#include "runtime/instance_channel.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"

namespace tarnvik {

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

}  // namespace tarnvik
