#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>
#include <cstring>
#include <future>

#include "runtime/instance_channel.h"

namespace tarnvik {

namespace {

QString unique(const char* base) {
    return QString::fromLatin1(base) + QUuid::createUuid().toString(QUuid::Id128);
}

// Runs `work` on another thread while this one serves events, as a second
// process would.
template <typename F>
auto on_other_thread(F work) {
    auto result = std::async(std::launch::async, work);
    const QDeadlineTimer deadline(20000);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           !deadline.hasExpired())
        QCoreApplication::processEvents();
    return result.get();
}

int32_t send(const QString& service, const QString& command, int patience_ms = 2000) {
    auto channel = instance_channel::open_channel(service, "System", patience_ms);
    if (!channel)
        return -100;
    const int32_t rc = instance_channel::exec_remote(*channel, command, 5000);
    instance_channel::close_channel(*channel);
    return rc;
}

}  // namespace

TEST(instance_channel, a_lock_exists_once_it_was_created) {
    const QString name = unique("Tarnvik by Kvem ");
    EXPECT_FALSE(instance_channel::lock_exists(name));
    EXPECT_TRUE(instance_channel::lock_exists(name));
    EXPECT_FALSE(instance_channel::lock_exists(unique("other ")));
}

TEST(instance_channel, commands_reach_the_server_whole_and_are_answered) {
    const QString service = unique("morlandtrace");
    instance_channel server;
    ASSERT_EQ(server.start_server(service, "System"), 1);
    EXPECT_TRUE(server.is_serving());
    QSignalSpy received(&server, &instance_channel::remoteexec);

    const QStringList commands = {"/tmp/app.pbl", "\"/tmp/my libs/ä.pbl\"", "",
                                  QString(70000, 'x')};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.left(40).toStdString());
        EXPECT_EQ(on_other_thread([&] { return send(service, command); }), 1);
        ASSERT_TRUE(received.count() > 0 || received.wait(2000));
        EXPECT_EQ(received.takeFirst().at(0).toString(), command);
    }
}

TEST(instance_channel, a_second_server_does_not_take_a_live_name) {
    const QString service = unique("morlandtrace");
    instance_channel first;
    ASSERT_EQ(first.start_server(service, "System"), 1);
    instance_channel second;
    EXPECT_EQ(second.start_server(service, "System"), -1);
    EXPECT_TRUE(first.is_serving());
}

TEST(instance_channel, a_socket_left_by_a_crash_does_not_stop_a_start) {
    const QString service = unique("morlandtrace");
    const QString name = instance_channel::socket_name(service, "System");
    // A socket file bound and never removed, as a crashed instance leaves it.
    const QByteArray path = QDir::temp().filePath(name).toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(path)));
    instance_channel server;
    EXPECT_EQ(server.start_server(service, "System"), 1);
}

TEST(instance_channel, no_server_means_no_channel_after_the_patience) {
    auto channel = instance_channel::open_channel(unique("nobody"), "System", 300);
    EXPECT_EQ(channel, nullptr);
}

TEST(instance_channel, a_client_waits_for_a_server_that_is_still_starting) {
    const QString service = unique("morlandtrace");
    instance_channel server;
    QSignalSpy received(&server, &instance_channel::remoteexec);
    auto pending = std::async(std::launch::async, [&] { return send(service, "late.pbl", 5000); });
    QThread::msleep(400);
    ASSERT_EQ(server.start_server(service, "System"), 1);
    const QDeadlineTimer deadline(10000);
    while (pending.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           !deadline.hasExpired())
        QCoreApplication::processEvents();
    EXPECT_EQ(pending.get(), 1);
    ASSERT_TRUE(received.count() > 0 || received.wait(2000));
    EXPECT_EQ(received.at(0).at(0).toString(), "late.pbl");
}

}  // namespace tarnvik
