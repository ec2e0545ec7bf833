// What a screen reader hears of a library's load in the real program, on the
// real accessibility bus: the program runs on an X display of its own (the
// offscreen platform tells the bus nothing), with a session bus and an
// accessibility bus of its own, and a listener in a process of its own
// (tests/support/bus_listener.cpp) hears the progress's change events and,
// on each, reads the bar's value and maximum and its group's words back over
// the bus, as a screen reader does. Skipped where no display, no bus or no
// listener can be had.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"

namespace tarnvik {

namespace {

// One read back by the listener on an event: the bar's numbers and its
// group's words, as they were when it asked, and the group's path on the bus.
struct heard {
    double ms = 0;
    QString event;
    double value = 0;
    double maximum = 0;
    bool busy = false;
    QString group;
    QString words;
};

// "heard <ms> <event> | <value> | <maximum> | <busy> | <group> | <words>"
std::optional<heard> parse_heard(const QString& line) {
    if (!line.startsWith(QStringLiteral("heard ")))
        return std::nullopt;
    const QStringList parts = line.mid(6).split(QStringLiteral(" | "));
    if (parts.size() < 6)
        return std::nullopt;
    const QStringList head = parts[0].split(u' ');
    if (head.size() != 2)
        return std::nullopt;
    heard h;
    h.ms = head[0].toDouble();
    h.event = head[1];
    h.value = parts[1].toDouble();
    h.maximum = parts[2].toDouble();
    h.busy = parts[3] == u"1";
    h.group = parts[4];
    h.words = parts.mid(5).join(QStringLiteral(" | "));
    return h;
}

// A display, a session bus with its accessibility bus, and the listener, all
// this test's own: each process in a process group of its own, which goes
// whole at the end (the session bus's group holds the accessibility bus it
// started, and its registry), and the test's folder with them.
class bus_session : public ::testing::Test {
protected:
    void SetUp() override {
        const QString listener = QStringLiteral(TARNVIK_BUS_LISTENER_EXE);
        if (listener.isEmpty())
            GTEST_SKIP() << "built without libatspi: no listener";
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (xvfb.isEmpty() || dbus.isEmpty())
            GTEST_SKIP() << "no Xvfb or no dbus-daemon";
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("runtime")),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                 "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "QT_ACCESSIBILITY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           dir.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("TMPDIR"), dir.path());

        // The display: Xvfb tells the one it took on its output.
        QProcess& x = start(
            xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1280x1024x24")});
        const std::optional<QString> display = next_line(x, 60'000);
        bool numbered = false;
        if (!display || display->toInt(&numbered) < 0 || !numbered)
            GTEST_SKIP() << "no X display could be started";
        environment.insert(QStringLiteral("DISPLAY"), u':' + *display);

        // The session bus, which starts the accessibility bus when asked.
        QProcess& session = start(dbus, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                         QStringLiteral("--print-address=1")});
        const std::optional<QString> address = next_line(session, 60'000);
        if (!address || address->isEmpty())
            GTEST_SKIP() << "no session bus could be started";
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), *address);

        listener_ = &start(listener, {});
        const std::optional<QString> listening = next_line(*listener_, 120'000);
        if (listening != QStringLiteral("listening"))
            GTEST_SKIP() << "no accessibility bus: the listener said "
                         << listening.value_or(QStringLiteral("nothing")).toStdString();
    }

    void TearDown() override {
        // The program first, the buses last.
        for (auto it = processes.rbegin(); it != processes.rend(); ++it)
            stop(**it);
    }

    // Ends `process` and whatever it started.
    static void stop(QProcess& process) {
        const pid_t group = static_cast<pid_t>(process.processId());
        if (group > 0)
            ::kill(-group, SIGTERM);
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(20'000))
            process.kill();
        process.waitForFinished(10'000);
        if (group > 0)
            ::kill(-group, SIGKILL);  // whatever of its group outlived it
    }

    QProcess& start(const QString& program, const QStringList& arguments) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(environment);
        process->setStandardErrorFile(QProcess::nullDevice());
        process->setChildProcessModifier([] { ::setpgid(0, 0); });
        process->start(program, arguments);
        process->waitForStarted(30'000);
        return *process;
    }

    // The next line of `process`'s output, waiting at most `ms` for it.
    static std::optional<QString> next_line(QProcess& process, int ms) {
        const QDeadlineTimer deadline(ms);
        while (!process.canReadLine()) {
            if (process.state() == QProcess::NotRunning || deadline.hasExpired() ||
                !process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                if (!process.canReadLine())
                    return std::nullopt;
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    // Runs the program on `arguments`, on the display and the buses, told to
    // speak to the bus as it does when a screen reader runs: the program as
    // it ships, or the recording program whose loads' jobs make their rows
    // once their progress shows (see tests/support/recording_tarnvik.cpp).
    // A start `to_the_running` one hands its files over to the program
    // started before it, which opens them.
    QProcess& start_program(bool making_at_show, const QStringList& arguments,
                            bool to_the_running = false) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        if (!to_the_running)
            environment.insert(QStringLiteral("TARNVIK_INSTANCE"),
                               QUuid::createUuid().toString(QUuid::Id128));
        environment.insert(QStringLiteral("TARNVIK_INI"),
                           dir.filePath(QStringLiteral("tarnvik.ini")));
        environment.insert(QStringLiteral("TARNVIK_RECORD"),
                           dir.filePath(QStringLiteral("record.txt")));
        if (making_at_show) {
            environment.insert(QStringLiteral("TARNVIK_MAKING_AT_SHOW"), QStringLiteral("1"));
            return start(QStringLiteral(TARNVIK_RECORDING_EXE), arguments);
        }
        environment.remove(QStringLiteral("TARNVIK_MAKING_AT_SHOW"));
        return start(QStringLiteral(TARNVIK_EXE), arguments);
    }

    // What the listener hears of the progress of the load whose words start
    // with `label`, from its showing until it hides, within `load_ms` of its
    // showing: none when no words of it are heard within `show_ms`, or it
    // never shows within `show_ms` of its first words; every line it heard
    // meanwhile in `lines`.
    std::vector<heard> hear_load(const QString& label, int show_ms, int load_ms,
                                 QStringList& lines) {
        std::vector<heard> read_back;
        QString group;  // the progress's path on the bus, once its words are heard
        bool shown = false;
        QDeadlineTimer deadline(show_ms);
        for (;;) {
            const std::optional<QString> line =
                next_line(*listener_, int(std::max<qint64>(1, deadline.remainingTime())));
            if (!line)
                break;
            lines << *line;
            if (std::optional<heard> h = parse_heard(*line)) {
                if (group.isEmpty() && h->words.startsWith(label)) {
                    group = h->group;
                    deadline.setRemainingTime(show_ms);
                }
                if (shown && h->group == group)
                    read_back.push_back(*h);
                continue;
            }
            const QStringList words = line->split(u' ');
            if (group.isEmpty() || words.size() != 3 || words[2] != group)
                continue;
            if (words[0] == u"shown" && !shown) {
                shown = true;
                deadline.setRemainingTime(load_ms);
            } else if (words[0] == u"hidden" && shown) {
                break;
            }
        }
        return read_back;
    }

    QTemporaryDir dir;
    QProcessEnvironment environment;
    std::vector<std::unique_ptr<QProcess>> processes;
    QProcess* listener_ = nullptr;
};

// A library of `entries` small user objects at `path`.
bool write_library(const QString& path, int entries) {
    const QByteArray source = source_data(library_form::ansi, QStringLiteral("u"));
    library_writer writer(library_form::ansi);
    for (int i = 0; i < entries; ++i)
        writer.add_entry({QStringLiteral("n_%1.sru").arg(i), source, QString(), 1330716950});
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && writer.write(file);
}

}  // namespace

// The object list of a library, opened from the command line as a user opens
// it: once its progress shows, the listener hears each step of the read that
// the load goes through while it shows, under its own words, in order and
// none left out, the bar read back full under those words before the next
// step's words are heard, then the making of the rows, busy, if it is under
// way while the progress shows; the list's end replaces the progress, with no
// step told after it. Two loads: a long one, in the program as it ships, whose
// every step is under way while its progress shows; and a short one whose
// job, in the recording program, waits once its read has ended until the
// progress shows, and then ends at once (as a load that ends soon after its
// progress showed does, at whatever time that is on a machine): the
// progress's first step is heard, and then it goes.
TEST_F(bus_session, each_step_of_a_long_load_is_heard_full_before_the_next_steps_words) {
    struct Case {
        const char* load;
        int entries;
        bool ends_as_it_shows;  // run in the recording program, which holds it so
        int steps_heard;        // the read's steps heard, the making after them or not
        bool making_heard;
    };
    const Case cases[] = {
        {"every step under way", 200'000, false, 3, true},
        {"ending as its progress shows", 3'000, true, 1, false},
    };
    const QString making = QStringLiteral("Making the rows...");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, " + c.load);
        const QString path = dir.filePath(QStringLiteral("%1.pbl").arg(c.entries));
        ASSERT_TRUE(write_library(path, c.entries));

        QProcess& program = start_program(c.ends_as_it_shows, {path});
        const QString label = "Reading the entries of " + QDir::toNativeSeparators(path);
        QStringList lines;
        const std::vector<heard> read_back = hear_load(label, 60'000, 240'000, lines);
        SCOPED_TRACE(lines.join(u'\n').toStdString());
        EXPECT_EQ(program.state(), QProcess::Running) << "the program ended";
        ASSERT_TRUE(QFile::remove(path));
        stop(program);
        ASSERT_FALSE(read_back.empty()) << "its progress was never heard";

        QStringList steps;
        for (const char* step : {"the node blocks", "the entry records of the node blocks",
                                 "the entries' data blocks"})
            steps << label + ": " + QString::fromLatin1(step);
        QStringList expected = steps.mid(0, c.steps_heard);
        if (c.making_heard)
            expected << making;
        // The words in the order they were heard, each once for as long as it
        // stayed: each step once, none left out, none told after the load's end.
        QStringList words;
        for (const heard& h : read_back)
            if (words.isEmpty() || words.back() != h.words)
                words << h.words;
        EXPECT_EQ(words.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        // What was heard, each step's words with its last reading.
        for (const QString& step : words) {
            const auto last = std::find_if(read_back.rbegin(), read_back.rend(),
                                           [&](const heard& h) { return h.words == step; });
            std::cout << "[ heard    ] " << c.entries << ": " << step.toStdString() << " | "
                      << last->value << " of " << last->maximum << (last->busy ? ", busy" : "")
                      << "\n";
        }
        // Each step's last reading before the next words: its bar at its end.
        for (const QString& step : steps.mid(0, c.steps_heard)) {
            SCOPED_TRACE(step.toStdString());
            const auto last = std::find_if(read_back.rbegin(), read_back.rend(),
                                           [&](const heard& h) { return h.words == step; });
            if (last == read_back.rend()) {
                ADD_FAILURE() << "never heard";
                continue;
            }
            EXPECT_EQ(last->maximum, 1000);
            EXPECT_EQ(last->value, last->maximum) << "the step was heard end short of its end";
        }
        // The making: busy, with no share.
        const auto made = std::find_if(read_back.begin(), read_back.end(),
                                       [&](const heard& h) { return h.words == making; });
        if (made != read_back.end()) {
            EXPECT_TRUE(made->busy);
            EXPECT_EQ(made->maximum, 0);
        }
    }
}

// A small library opened in the running program (a second start hands it
// over), whose load ends long before its progress would show: the listener,
// which has heard the program's progress before, hears nothing of this one
// (neither its words nor its bar, nor the panel's making) for seconds after.
TEST_F(bus_session, a_load_that_ends_before_its_progress_shows_is_not_heard) {
    const QString large = dir.filePath(QStringLiteral("large.pbl"));
    ASSERT_TRUE(write_library(large, 200'000));
    const QString small = dir.filePath(QStringLiteral("small.pbl"));
    ASSERT_TRUE(write_library(small, 20));

    // The program speaks to the bus: its first load's progress is heard.
    QProcess& program = start_program(false, {large});
    QStringList lines;
    const std::vector<heard> first = hear_load(
        "Reading the entries of " + QDir::toNativeSeparators(large), 60'000, 240'000, lines);
    ASSERT_FALSE(first.empty()) << "the program's progress was never heard";
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended";

    QProcess& second = start_program(false, {small}, true);
    EXPECT_TRUE(second.waitForFinished(60'000)) << "the second start did not hand its file over";
    QStringList after;
    const QDeadlineTimer listened(10'000);
    while (!listened.hasExpired())
        if (std::optional<QString> line = next_line(*listener_, 100))
            after << *line;
    SCOPED_TRACE(after.join(u'\n').toStdString());
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended";
    stop(program);
    // Nothing of any progress but the first load's, which may still be told
    // as it goes.
    const QString label = "Reading the entries of " + QDir::toNativeSeparators(small);
    const QString heard_before = first.front().group;
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [&](const QString& line) {
        return line.contains(label) || ((line.startsWith(u"heard ") || line.startsWith(u"shown ") ||
                                         line.startsWith(u"hidden ")) &&
                                        !line.contains(heard_before));
    })) << "the progress of a load that ended before it showed was heard";
}

}  // namespace tarnvik
