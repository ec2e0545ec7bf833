#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>

#include "app/app_environment.h"
#include "app/sheet_openers.h"
#include "app/tarnvik_app.h"
#include "app/w_lib_frame.h"
#include "core/unv_library.h"
#include "lists/udw_base.h"
#include "menus/m_frame.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/menu_item.h"
#include "runtime/units.h"
#include "runtime/window_state.h"
#include "support/event_loop_gaps.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/settle.h"
#include "support/sparse_files.h"
#include "support/test_files.h"
#include "views/filemon_view_openers.h"
#include "views/unv_pb_to_filemon.h"
#include "views/w_s_filemon.h"

namespace tarnvik {

namespace {

using test::settle;

// One FileMon line with its seven fields (an eighth when `object` is given).
QByteArray log_line(int sequence, const QString& path, const QString& other,
                    const QString& object = QString()) {
    QString line = QStringLiteral("%1\t10:23:45\tpb125.exe:1234\tIRP_MJ_READ\t%2\tSUCCESS\t%3")
                       .arg(sequence)
                       .arg(path, other);
    if (!object.isEmpty())
        line += u'\t' + object;
    return line.toLatin1() + "\r\n";
}

// A log of `lines` reads of 512 bytes at the start of `path`.
QByteArray reads_of(const QString& path, int lines) {
    QByteArray log;
    for (int i = 1; i <= lines; ++i)
        log += log_line(i, path, "Offset: 0 Length: 512");
    return log;
}

// Holds the FileMon look-up's library reads where each has read its library,
// before its answer goes back, until released (at most a minute, so that a
// test that fails halfway leaves no read held): the sheet that waits for
// the answer is still loading meanwhile, however fast the machine reads. The
// cache is emptied first, so that the library is read anew.
class held_library_reads {
public:
    held_library_reads() {
        unv_pb_to_filemon::clear_cache();
        unv_pb_to_filemon::set_read_ended_hook([this] {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
        });
    }
    ~held_library_reads() {
        release();
        const QDeadlineTimer deadline(120'000);
        while (unv_pb_to_filemon::library_reads_under_way() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        unv_pb_to_filemon::set_read_ended_hook({});
    }
    held_library_reads(const held_library_reads&) = delete;
    held_library_reads& operator=(const held_library_reads&) = delete;

    void release() {
        {
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
};

// The threads this process runs now, but for the workers of Qt's thread
// pool, which it keeps for the next task.
int thread_count() {
    int threads = 0;
    const QString tasks = QStringLiteral("/proc/self/task/");
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!test::read_all(tasks + task + QStringLiteral("/comm")).startsWith("Thread (pooled)"))
            ++threads;
    return threads;
}

// The owners' names of the whole range, from the library's full
// cross-reference, one list item per name.
QStringList xref_names(const QString& library_path, int32_t first, int32_t count) {
    unv_library library;
    if (library.uf_set_filename(library_path) != 1 || library.uf_load_library_xref() != 1)
        return {};
    return library.uf_get_xref_info(first, count).split(QStringLiteral("; "));
}

class filemon_sheet : public ::testing::Test {
protected:
    filemon_sheet() {
        register_filemon_openers(true);
        unv_pb_to_filemon::clear_cache();
        frame = &env.open_frame();
    }
    ~filemon_sheet() override {
        frame->mdi_1()->closeAllSubWindows();
        settle();
        sheet_openers::set(sheet_kind::filemon, nullptr);
        unv_pb_to_filemon::clear_cache();
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = env.path(name);
        test::write_all(path, bytes);
        return path;
    }

    // Opens `path` as File/Open does and waits until the sheet has read the
    // log and looked up its objects: the sheet, or null when none stayed open.
    w_s_filemon* open(const QString& path) {
        frame->wf_openfile(path);
        wait_until_read(qobject_cast<w_s_filemon*>(frame->get_active_sheet()), 60'000);
        return qobject_cast<w_s_filemon*>(frame->get_active_sheet());
    }

    // Turns the event loop until `sheet` has read its log and looked up its
    // objects, or has closed (a log found unreadable while it is read closes
    // its sheet), or `ms` have passed.
    static void wait_until_read(const QPointer<w_s_filemon>& sheet, int ms) {
        const QDeadlineTimer deadline(ms);
        while (sheet != nullptr && sheet->is_loading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle();
    }

    static QStringList column(w_s_filemon& sheet, const QString& name) {
        QStringList values;
        dw_store& store = sheet.dw_filemon->store();
        for (int32_t row = 1; row <= store.RowCount(); ++row)
            values << store.GetItemString(row, name);
        return values;
    }

    test::app_environment env;
    w_lib_frame* frame = nullptr;
};

// The fixture library: an ANSI library whose header, first free-block
// bitmap and root node are blocks 1, 2 and 3 (offsets 0, 512 and 1024), the
// node taking blocks 3 to 8; its node's second entry, "aa.sra", has its
// first data block at offset 4096 (block 9). The file has 255 blocks.
TEST_F(filemon_sheet, names_the_objects_every_access_touches_in_a_fixture_library) {
    const auto fixture = test::fixture_path(QStringLiteral("libraries/test_app.pbl"));
    if (!fixture)
        GTEST_SKIP() << "the fixtures are not here";
    const QByteArray library = test::read_all(*fixture);
    ASSERT_EQ(library.size(), 255 * 512);
    ASSERT_EQ(library.mid(0x457, 6), QByteArray("aa.sra"));
    write(QStringLiteral("test_app.pbl"), library);

    struct Case {
        QString path, other, kept, object;
    };
    // A Windows path is found by its file name in the log's folder, in any
    // letter case.
    const QString lib = QStringLiteral(R"(C:\Apps\Demo\TEST_APP.PBL)");
    const Case cases[] = {
        {lib, "Offset: 0 Length: 512", "", "HDR*"},
        {lib, "Offset: 0 Length: 1536", "", "HDR*; FRE*; NOD*"},  // three whole blocks
        {lib, "Offset: 1024 Length: 3072", "", "NOD*"},           // the node's own blocks
        {lib, "Offset: 4096 Length: 512", "", "aa.sra"},
        {lib, "Offset: 4100 Length: 10", "", "aa.sra"},       // under 512 bytes: its block
        {lib, "Offset: 1000 Length: 512", "", "FRE*; NOD*"},  // across a block boundary
        {lib, "Offset: 511 Length: 2", "", "HDR*; FRE*"},
        {lib, "Offset: 130560 Length: 512", "", ""},  // wholly past the end
        {lib, "Offset: abc Length: 512", "", ""},     // no number: no object
        {lib, "Offset: -512 Length: 1024", "", ""},   // negative: no object
        {lib, "Offset: 0 Length: many", "", ""},
        {lib, "Offset: 0 Length: 0", "", ""},            // touches no byte
        {lib, "offset: 0 Length: 512", "kept", "kept"},  // no access: left alone
        {lib, "Offset: 0", "kept", "kept"},
        {lib, "Length: 512", "kept", "kept"},
        {R"(C:\Apps\Demo\notes.txt)", "Offset: 0 Length: 512", "", ""},     // no library ending
        {R"(C:\Apps\Demo\test_app.pkl)", "Offset: 0 Length: 512", "", ""},  // not looked up
        {R"(C:\Apps\Demo\missing.pbl)", "Offset: 0 Length: 512", "", ""},   // not found
    };
    QByteArray log;
    int sequence = 0;
    for (const auto& c : cases)
        log += log_line(sequence++, c.path, c.other, c.kept);
    // Past the end: the blocks beyond the file's last say so, one by one.
    log += log_line(sequence++, lib, "Offset: 130000 Length: 2000");
    const QString log_path = write(QStringLiteral("trace.LOG"), log);

    w_s_filemon* sheet = open(log_path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("FileMon: ") + log_path);
    const QStringList objects = column(*sheet, QStringLiteral("object"));
    ASSERT_EQ(objects.size(), sequence);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE((cases[i].path + u' ' + cases[i].other).toStdString());
        EXPECT_EQ(objects[int(i)], cases[i].object);
    }
    // Blocks 254 to 258: two of the file, three past its end.
    const QString past = objects.last();
    EXPECT_EQ(past.count(QStringLiteral("read over EOF?")), 3) << past.toStdString();
    EXPECT_TRUE(past.endsWith(QStringLiteral("; read over EOF?; read over EOF?; read over EOF?")));
    EXPECT_EQ(column(*sheet, QStringLiteral("path")).first(), lib);
    EXPECT_EQ(column(*sheet, QStringLiteral("request")).first(), QStringLiteral("IRP_MJ_READ"));
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(sheet->unreadable_lines(), 0);
}

// A library written here: the entries' chains are where the writer put them.
TEST_F(filemon_sheet, takes_an_absolute_path_as_given_and_reads_a_changed_library_again) {
    QTemporaryDir elsewhere;
    const QString lib_path = elsewhere.filePath(QStringLiteral("Shared.pbl"));
    const auto write_library = [&](const QString& name) {
        library_writer writer;
        writer.add_entry({name, QByteArray(3000, 'x')});
        library_layout layout;
        EXPECT_TRUE(writer.write_file(lib_path, &layout));
        return layout.entries.at(0).blocks;
    };
    const auto blocks = write_library(QStringLiteral("first_one.srw"));
    ASSERT_GE(blocks.size(), 2u);
    const QByteArray line =
        log_line(1, lib_path, QStringLiteral("Offset: %1 Length: 512").arg(blocks[0]));
    const QString log_path = write(QStringLiteral("one.fil"), line);

    const int64_t reads = unv_pb_to_filemon::library_reads();
    w_s_filemon* first = open(log_path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(column(*first, QStringLiteral("object")), QStringList{"first_one.srw"});
    EXPECT_EQ(unv_pb_to_filemon::library_reads(), reads + 1);
    window_of(first)->close();
    settle();

    // A second sheet on the unchanged library reads nothing again.
    w_s_filemon* second = open(log_path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(column(*second, QStringLiteral("object")), QStringList{"first_one.srw"});
    EXPECT_EQ(unv_pb_to_filemon::library_reads(), reads + 1);

    // The library changes: the next sheet reads it again.
    const auto moved = write_library(QStringLiteral("second_one.srw"));
    ASSERT_EQ(moved[0], blocks[0]);
    QFile touched(lib_path);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                    QFileDevice::FileModificationTime));
    touched.close();
    w_s_filemon* third = open(log_path);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(column(*third, QStringLiteral("object")), QStringList{"second_one.srw"});
    EXPECT_EQ(unv_pb_to_filemon::library_reads(), reads + 2);
}

TEST_F(filemon_sheet, tries_a_file_without_a_library_again_once_it_changes) {
    const QString lib_path = write(QStringLiteral("later.pbd"), QByteArray(2048, 'z'));
    const QString log_path =
        write(QStringLiteral("later.log"),
              log_line(1, QStringLiteral(R"(D:\build\LATER.pbd)"), "Offset: 0 Length: 512"));
    w_s_filemon* first = open(log_path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(column(*first, QStringLiteral("object")), QStringList{""});

    library_writer writer;
    writer.add_entry({QStringLiteral("n_later.sru"), QByteArray(100, 'y')});
    ASSERT_TRUE(writer.write_file(lib_path));
    w_s_filemon* second = open(log_path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(column(*second, QStringLiteral("object")), QStringList{"HDR*"});
}

TEST_F(filemon_sheet, keeps_lines_it_cannot_read_whole_and_says_how_many) {
    QByteArray log;
    log += log_line(1, "C:\\a.txt", "Offset: 0 Length: 1");
    // A sequence that is no number and a time in no form a time has: the
    // fields stay empty, the rest of the line is kept.
    log += "abc\t10:23:45\tp.exe\tOPEN\tC:\\b.txt\tSUCCESS\tOptions: Open\r\n";
    log += "3\tlate evening\tp.exe\tOPEN\tC:\\c.txt\tSUCCESS\tOptions: Open\r\n";
    // More fields than the list has columns: the first eight are kept.
    log += "4\t10:23:46\tp.exe\tOPEN\tC:\\d.txt\tSUCCESS\tx\ty\tz\r\n";
    // Windows-1252: the euro sign and an accented letter.
    log += "5\t10:23:47\tCaf\xe9\x80.exe\tCLOSE\tC:\\e.txt\tSUCCESS\t\r\n";
    const QString log_path = write(QStringLiteral("mixed.log"), log);

    w_s_filemon* sheet = open(log_path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(column(*sheet, QStringLiteral("sequence")), (QStringList{"1", "", "3", "4", "5"}));
    EXPECT_EQ(column(*sheet, QStringLiteral("path")),
              (QStringList{"C:\\a.txt", "C:\\b.txt", "C:\\c.txt", "C:\\d.txt", "C:\\e.txt"}));
    EXPECT_EQ(column(*sheet, QStringLiteral("time"))[2], QString());
    EXPECT_EQ(column(*sheet, QStringLiteral("process"))[4], QStringLiteral("Caf\u00e9\u20ac.exe"));
    EXPECT_EQ(sheet->unreadable_lines(), 3);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, QStringLiteral("FileMon"));
    EXPECT_TRUE(env.dialogs.messages[0].text.startsWith(QStringLiteral("3 lines of ") + log_path))
        << env.dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(frame->statusBar()->currentMessage().contains(QStringLiteral("5 lines")));
}

TEST_F(filemon_sheet, an_empty_log_is_an_empty_list_under_its_name) {
    const QString log_path = write(QStringLiteral("empty.log"), QByteArray());
    w_s_filemon* sheet = open(log_path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("FileMon: ") + log_path);
    EXPECT_EQ(sheet->dw_filemon->store().RowCount(), 0);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(filemon_sheet, a_log_that_cannot_be_read_is_said_with_its_name_and_leaves_no_sheet) {
    const QString folder = env.path(QStringLiteral("folder.log"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString unreadable = write(QStringLiteral("locked.fil"), "1\t10:00:00\r\n");
    QFile(unreadable).setPermissions(QFileDevice::WriteOwner);
    const bool can_lock = !QFile(unreadable).open(QIODevice::ReadOnly);  // root reads anything
    struct Case {
        QString path, why;
    };
    // The system's own words, not a reason of Qt's that knows nothing.
    std::vector<Case> cases = {
        {folder, "is a folder"},
        {env.path(QStringLiteral("gone.log")), "does not exist"},
        {unreadable + QStringLiteral("/under.log"),
         QStringLiteral(": %1.").arg(QString::fromLocal8Bit(std::strerror(ENOTDIR)))}};
    if (can_lock)
        cases.push_back({unreadable, QStringLiteral(": %1.").arg(
                                         QString::fromLocal8Bit(std::strerror(EACCES)))});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        env.dialogs.messages.clear();
        open(c.path);
        EXPECT_EQ(frame->mdi_1()->subWindowList().size(), 0);
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        const QString text = env.dialogs.messages[0].text;
        EXPECT_TRUE(text.contains(c.path)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.why)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Unknown error"))) << text.toStdString();
    }
}

TEST_F(filemon_sheet, the_next_sheet_opens_with_the_column_widths_the_last_one_left) {
    const QString log_path = write(QStringLiteral("w.log"), log_line(1, "C:\\a.txt", "x"));
    w_s_filemon* first = open(log_path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dw_filemon->Describe(QStringLiteral("path.width")), QStringLiteral("782"));
    first->dw_filemon->Modify(QStringLiteral("path.width=1234"));
    window_of(first)->close();
    settle();
    w_s_filemon* second = open(log_path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->dw_filemon->Describe(QStringLiteral("path.width")), QStringLiteral("1234"));
}

TEST_F(filemon_sheet, opens_at_its_size_within_the_frames_area) {
    const QString log_path = write(QStringLiteral("size.log"), log_line(1, "C:\\a.txt", "x"));
    // The sheet's size is 3392 x 1828 window units; in a smaller area it is
    // held to the area.
    const QSize given = units_to_pixels(QSize(3392, 1828));
    struct Case {
        const char* name;
        QSize frame;
    };
    const Case cases[] = {{"a large frame", {1400, 900}}, {"a small frame", {500, 360}}};
    frame->showNormal();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame->resize(c.frame);
        settle();
        const QSize area = frame->mdi_1()->viewport()->size();
        w_s_filemon* sheet = open(log_path);
        ASSERT_NE(sheet, nullptr);
        QWidget* window = window_of(sheet);
        ASSERT_FALSE(window->isMaximized());
        EXPECT_EQ(window->size(), given.boundedTo(area));
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(window->geometry()));
        // At its full size the list shows the columns whose places the
        // definition puts within its width (sequence to result, up to 3154
        // units) whole, the rest to the right of them.
        if (given.width() <= area.width() && given.height() <= area.height()) {
            udw_base& list = *sheet->dw_filemon;
            const QRect view = list.viewport()->rect();
            for (const char* column :
                 {"sequence", "time", "process", "request", "path", "result"}) {
                SCOPED_TRACE(column);
                const QRect header = list.painted_rect(QString::fromLatin1(column) + "_t", 0);
                EXPECT_TRUE(view.contains(header)) << header.right() << " > " << view.right();
            }
        }
        window->close();
        settle();
    }
}

TEST_F(filemon_sheet, the_event_loop_keeps_turning_while_a_large_log_loads) {
    library_writer writer;
    for (int i = 0; i < 40; ++i)
        writer.add_entry({QStringLiteral("o_%1.srw").arg(i), QByteArray(20'000, 'd')});
    library_layout layout;
    ASSERT_TRUE(writer.write_file(env.path(QStringLiteral("big.pbl")), &layout));
    QByteArray log;
    const int lines = 60'000;
    log.reserve(lines * 90);
    for (int i = 0; i < lines; ++i)
        log += i % 2 == 0
                   ? log_line(i, R"(C:\x\BIG.PBL)",
                              QStringLiteral("Offset: %1 Length: 4096").arg(int64_t{i % 300} * 512))
                   : log_line(i, R"(C:\x\other.dat)", "Offset: 0 Length: 4096");
    const QString log_path = write(QStringLiteral("large.log"), log);

    // The frame and a first sheet painted once: what is measured is the
    // large log, not the first paint of the program's windows.
    w_s_filemon* small = open(write(QStringLiteral("small.log"), log_line(1, "C:\\a.txt", "x")));
    ASSERT_NE(small, nullptr);
    window_of(small)->close();
    settle();

    // From the moment the sheet is open: reading the log and looking up its
    // objects is what must leave the event loop its turns.
    frame->wf_openfile(log_path);
    auto* sheet = qobject_cast<w_s_filemon*>(frame->get_active_sheet());
    ASSERT_NE(sheet, nullptr);
    test::event_loop_gaps gaps;
    gaps.start();
    const QDeadlineTimer deadline(120'000);
    while (sheet->is_loading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    gaps.stop();
    ASSERT_FALSE(sheet->is_loading());
    EXPECT_EQ(sheet->dw_filemon->store().RowCount(), lines);
    // The read and the look-up are sliced; what no slice divides is the list
    // making room for twice its rows (all of the columns' arrays at once),
    // which at 65,536 rows costs this build 40-60 ms of the thread's time on
    // a quiet machine and up to three times that where every core is busy
    // beside it. A load that did not turn the event loop would stand still
    // for seconds.
    EXPECT_LT(gaps.longest_ms(), 250.0);
    EXPECT_EQ(column(*sheet, QStringLiteral("object"))[0], QStringLiteral("HDR*; FRE*; NOD*"));
}

// A log opened the way File/Open opens it gives its list the focus once it
// is read, as a library does: the keys reach the rows at once. A sheet the
// user has left while its log was read takes the focus from no other sheet,
// and gives it to its list when the user comes back.
TEST_F(filemon_sheet, the_list_has_the_focus_once_the_log_is_read) {
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const QByteArray few = reads_of(R"(C:\x\app.pbl)", 3);
    // Window, then the sheet's number in the list of open sheets, by keys.
    const auto choose_sheet = [&](Qt::Key number) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : frame, Qt::Key_W, Qt::AltModifier);
        settle();
        QWidget* dropdown = QApplication::activePopupWidget();
        ASSERT_EQ(dropdown, frame->menu_id()->item("m_window")->menu());
        QTest::keyClick(dropdown, number);
        settle();
    };

    // The first sheet of the frame, and one opened beside it.
    for (const char* name : {"first.log", "second.log"}) {
        SCOPED_TRACE(name);
        w_s_filemon* sheet = open(write(QString::fromLatin1(name), few));
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->dw_filemon->store().RowCount(), 3);
        EXPECT_EQ(QApplication::focusWidget(), sheet->dw_filemon);
        const int32_t row = sheet->dw_filemon->GetRow();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle();
        EXPECT_EQ(sheet->dw_filemon->GetRow(), row + 1);
    }
    auto* first = qobject_cast<w_s_filemon*>(frame->mdi_1()->subWindowList().at(0)->widget());
    ASSERT_NE(first, nullptr);

    // The user goes back to the first sheet while the third reads its log:
    // its look-up of the library the log names is held until then.
    library_writer library;
    library.add_entry({QStringLiteral("w_main.srw"), QByteArray(600, 'w')});
    ASSERT_TRUE(library.write_file(env.path(QStringLiteral("held.pbl"))));
    std::optional<held_library_reads> held(std::in_place);
    frame->wf_openfile(write(QStringLiteral("third.log"), reads_of(R"(C:\x\held.pbl)", 60'000)));
    const QPointer<w_s_filemon> third = qobject_cast<w_s_filemon*>(frame->get_active_sheet());
    ASSERT_NE(third, nullptr);
    choose_sheet(Qt::Key_1);
    ASSERT_TRUE(third->is_loading()) << "the log was read before the user left its sheet";
    ASSERT_EQ(frame->get_active_sheet(), first);
    EXPECT_EQ(QApplication::focusWidget(), first->dw_filemon);
    held->release();
    wait_until_read(third, 120'000);
    held.reset();
    ASSERT_NE(third, nullptr);
    ASSERT_FALSE(third->is_loading());
    EXPECT_EQ(frame->get_active_sheet(), first);
    EXPECT_EQ(QApplication::focusWidget(), first->dw_filemon);
    choose_sheet(Qt::Key_3);
    ASSERT_EQ(frame->get_active_sheet(), third);
    EXPECT_EQ(QApplication::focusWidget(), third->dw_filemon);
}

// Under a window manager the frame loses its activation to the file dialog
// and gets it back once the dialog has closed, while the log is read. The
// log's sheet stays the active one beside other sheets, and its list has
// the focus once read, whether the frame comes back at once or after the
// read has begun, for a short log and one read over many turns.
TEST_F(filemon_sheet, the_log_s_sheet_stays_active_when_the_frame_is_activated_again) {
    tarnvik_app::register_view_openers(true);
    register_filemon_openers(true);
    for (const char* name : {"accounting.pbl", "daily_prod.pbl"}) {
        library_writer writer;
        writer.add_entry({QStringLiteral("w_main.srw"), QByteArray(600, 'w')});
        ASSERT_TRUE(writer.write_file(env.path(QString::fromLatin1(name))));
    }
    const QString few_log = write(QStringLiteral("few.log"), reads_of(R"(C:\x\accounting.pbl)", 2));
    const QString many_log =
        write(QStringLiteral("many.log"), reads_of(R"(C:\x\accounting.pbl)", 60'000));

    struct Case {
        QString log;
        int turns;  // of the event loop before the frame is activated again
    };
    const Case cases[] = {{few_log, 0}, {many_log, 0}, {many_log, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 after %2 turns").arg(c.log).arg(c.turns).toStdString());
        frame->mdi_1()->closeAllSubWindows();
        settle();
        frame->show();
        ASSERT_TRUE(test::make_active(*frame));
        for (const char* name : {"accounting.pbl", "daily_prod.pbl"})
            frame->wf_openfile(env.path(QString::fromLatin1(name)));
        settle();
        ASSERT_EQ(frame->wf_getsheetcount(), 2);

        // The file dialog takes the activation; the log opens as it closes.
        QDialog file_dialog(frame);
        file_dialog.show();
        ASSERT_TRUE(test::make_active(file_dialog));
        file_dialog.hide();
        settle();
        // The look-up of the library the log names is held until the frame
        // has come back.
        std::optional<held_library_reads> held(std::in_place);
        frame->wf_openfile(c.log);
        const QPointer<w_s_filemon> sheet = qobject_cast<w_s_filemon*>(frame->get_active_sheet());
        ASSERT_NE(sheet, nullptr);
        for (int i = 0; i < c.turns; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(sheet->is_loading()) << "the log was read before the frame came back";
        ASSERT_TRUE(test::make_active(*frame));
        settle();
        EXPECT_TRUE(sheet->is_loading()) << "the log was read before the frame came back";
        EXPECT_EQ(frame->get_active_sheet(), sheet.data());

        held->release();
        wait_until_read(sheet, 120'000);
        held.reset();
        ASSERT_NE(sheet, nullptr);
        ASSERT_FALSE(sheet->is_loading());
        EXPECT_EQ(frame->get_active_sheet(), sheet.data());
        ASSERT_EQ(QApplication::focusWidget(), sheet->dw_filemon);
        // The keys reach its rows.
        const int32_t row = sheet->dw_filemon->GetRow();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle();
        EXPECT_EQ(sheet->dw_filemon->GetRow(), row + 1);
    }
}

TEST_F(filemon_sheet, a_sheet_closed_while_it_reads_or_looks_up_leaves_nothing_running) {
    QTemporaryDir elsewhere;
    library_writer writer;
    for (int i = 0; i < 20; ++i)
        writer.add_entry({QStringLiteral("c_%1.srw").arg(i), QByteArray(50'000, 'c')});
    ASSERT_TRUE(writer.write_file(env.path(QStringLiteral("closing.pbl"))));
    QByteArray log;
    for (int i = 0; i < 20'000; ++i)
        log += log_line(i, R"(C:\x\closing.pbl)",
                        QStringLiteral("Offset: %1 Length: 700").arg(i * 37));
    const QString log_path = write(QStringLiteral("closing.log"), log);
    // Closed at once, after a few turns, and once the look-up has begun.
    for (const int turns : {0, 3, 40}) {
        SCOPED_TRACE(turns);
        unv_pb_to_filemon::clear_cache();
        frame->wf_openfile(log_path);
        auto* sheet = qobject_cast<w_s_filemon*>(frame->get_active_sheet());
        ASSERT_NE(sheet, nullptr);
        for (int i = 0; i < turns; ++i)
            QCoreApplication::processEvents();
        window_of(sheet)->close();
        settle();
        EXPECT_EQ(frame->wf_getsheetcount(), 0);
    }
    // A library read still under way stops without its sheet.
    const QDeadlineTimer deadline(10'000);
    while (unv_pb_to_filemon::library_reads_under_way() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(unv_pb_to_filemon::library_reads_under_way(), 0);
    w_s_filemon* sheet = open(log_path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->dw_filemon->store().RowCount(), 20'000);
    EXPECT_EQ(column(*sheet, QStringLiteral("object"))[0], QStringLiteral("HDR*; FRE*"));
}

TEST_F(filemon_sheet, a_range_over_many_objects_names_the_first_and_counts_the_rest) {
    // One block per object, so that a whole-library range names each.
    library_writer writer;
    for (int i = 0; i < 300; ++i)
        writer.add_entry(
            {QStringLiteral("w_%1.srw").arg(i, 3, 10, QLatin1Char('0')), QByteArray(100, 'w')});
    library_layout layout;
    const QString lib_path = env.path(QStringLiteral("wide.pbl"));
    ASSERT_TRUE(writer.write_file(lib_path, &layout));
    const int64_t blocks = layout.file_size / 512;
    const QStringList all = xref_names(lib_path, 1, int32_t(blocks));
    ASSERT_GT(all.size(), 300);

    struct Case {
        QString other;
        QString expected;
    };
    const auto first_20 = QStringList(all.mid(0, 20)).join(QStringLiteral("; "));
    // 10^12 bytes from 0: the blocks up to 1,953,125,000, all but the file's own
    // past the end, each a "read over EOF?".
    const int64_t past = 1'953'125'000 - blocks;
    const Case cases[] = {
        // The whole file: its first 20 owners, then how many more it names.
        {QStringLiteral("Offset: 0 Length: %1").arg(layout.file_size),
         first_20 + QStringLiteral("; ... and %1 more")
                        .arg(QLocale(QLocale::English).toString(all.size() - 20))},
        // The same range again shares the text.
        {QStringLiteral("Offset: 0 Length: %1").arg(layout.file_size),
         first_20 + QStringLiteral("; ... and %1 more")
                        .arg(QLocale(QLocale::English).toString(all.size() - 20))},
        // Far past the end: the names of the file, then the blocks past it.
        {QStringLiteral("Offset: 0 Length: 1000000000000"),
         first_20 + QStringLiteral("; ... and %1 more")
                        .arg(QLocale(QLocale::English).toString(all.size() - 20 + past))},
        // Under the bound: every name, as before.
        {QStringLiteral("Offset: 0 Length: 1536"), QStringLiteral("HDR*; FRE*; NOD*")},
        {QStringLiteral("Offset: %1 Length: 1024").arg((blocks - 1) * 512),
         all.last() + QStringLiteral("; read over EOF?")},
    };
    QByteArray log;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        log += log_line(int(i), R"(C:\pb\WIDE.PBL)", cases[i].other);
    w_s_filemon* sheet = open(write(QStringLiteral("wide.log"), log));
    ASSERT_NE(sheet, nullptr);
    const QStringList objects = column(*sheet, QStringLiteral("object"));
    ASSERT_EQ(objects.size(), qsizetype(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].other.toStdString());
        EXPECT_EQ(objects[int(i)], cases[i].expected);
    }
}

TEST_F(filemon_sheet, cr_alone_ends_a_line_and_a_line_over_the_bound_is_cut) {
    const QByteArray a = "1\t10:00:01\tp.exe\tREAD\tC:\\a.txt\tSUCCESS\tOptions: a";
    const QByteArray b = "2\t10:00:02\tp.exe\tREAD\tC:\\b.txt\tSUCCESS\tOptions: b";
    const QByteArray c = "3\t10:00:03\tp.exe\tREAD\tC:\\c.txt\tSUCCESS\tOptions: c";
    // A line of 100,000 bytes: the first 32,768 are kept, the rest dropped.
    const QByteArray long_line =
        "9\t10:00:09\tp.exe\tREAD\tC:\\l.txt\tSUCCESS\t" + QByteArray(100'000 - 39, 'x');
    ASSERT_EQ(long_line.size(), 100'000);
    const QString cut_other(32'768 - 39, u'x');
    struct Case {
        const char* name;
        QByteArray log;
        QStringList sequences;
        int bad;
        QString long_other;  // the `other` of the row with sequence 9
    };
    const Case cases[] = {
        {"LF", a + "\n" + b + "\n" + c + "\n", {"1", "2", "3"}, 0, {}},
        {"CR", a + "\r" + b + "\r" + c + "\r", {"1", "2", "3"}, 0, {}},
        {"CR LF, the last line without one", a + "\r\n" + b + "\r\n" + c, {"1", "2", "3"}, 0, {}},
        {"mixed", a + "\r" + b + "\n" + c + "\r\n", {"1", "2", "3"}, 0, {}},
        {"a long line between CR ends",
         a + "\r" + long_line + "\r" + c + "\r",
         {"1", "9", "3"},
         1,
         cut_other},
        {"a long line last, without an end", a + "\n" + long_line, {"1", "9"}, 1, cut_other},
        {"only a long line", long_line, {"9"}, 1, cut_other},
        // UTF-8: the bound would halve the first "é", which goes with the rest.
        {"a long UTF-8 line",
         "\xEF\xBB\xBF" + long_line.first(32'767) + QString(3000, u'\u00e9').toUtf8(),
         {"9"},
         1,
         QString(32'767 - 39, u'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.dialogs.messages.clear();
        w_s_filemon* sheet = open(write(QStringLiteral("ends.log"), c.log));
        ASSERT_NE(sheet, nullptr);
        const QStringList sequences = column(*sheet, QStringLiteral("sequence"));
        EXPECT_EQ(sequences, c.sequences);
        EXPECT_EQ(sheet->unreadable_lines(), c.bad);
        const qsizetype long_row = sequences.indexOf(QStringLiteral("9"));
        if (long_row >= 0) {
            EXPECT_EQ(column(*sheet, QStringLiteral("other"))[long_row], c.long_other);
        }
        EXPECT_EQ(env.dialogs.messages.size(), c.bad > 0 ? 1u : 0u);
        window_of(sheet)->close();
        settle();
    }
}

TEST_F(filemon_sheet, the_message_names_the_first_line_not_read_whole) {
    const QByteArray good = "1\t10:00:01\tp.exe\tREAD\tC:\\a.txt\tSUCCESS\tOptions: a";
    const QByteArray late = "2\tlate\tp.exe\tREAD\tC:\\b.txt\tSUCCESS\tOptions: b";   // no time
    const QByteArray wide = "3\t10:00:03\tp.exe\tREAD\tC:\\c.txt\tSUCCESS\tx\ty\tz";  // 10 fields
    const QByteArray long_line =
        "9\t10:00:09\tp.exe\tREAD\tC:\\l.txt\tSUCCESS\t" + QByteArray(40'000, 'x');
    const auto goods = [&](int n, const QByteArray& end) {
        QByteArray lines;
        for (int i = 0; i < n; ++i)
            lines += good + end;
        return lines;
    };
    // The log is read 32 KiB at a time: a good line that ends with the CR of
    // a CR LF at byte 32,767, so that its LF begins the second piece.
    const int before_split = int(32'767 / (good.size() + 2));
    const QByteArray split_line =
        good + QByteArray(32'767 - before_split * (good.size() + 2) - good.size(), 'o');
    struct Case {
        const char* name;
        QByteArray log;
        int64_t first;  // the number of the first line not read whole
        int bad;
    };
    const Case cases[] = {
        {"CR LF, after an empty line", goods(3, "\r\n") + "\r\n" + late + "\r\n" + wide + "\r\n", 5,
         2},
        {"CR alone, too many fields first", goods(2, "\r") + wide + "\r" + late + "\r", 3, 2},
        {"LF, far into the log", goods(2000, "\n") + late + "\n" + goods(5, "\n"), 2001, 1},
        {"CR LF split between two reads",
         goods(before_split, "\r\n") + split_line + "\r\n" + goods(2, "\r\n") + late + "\r\n",
         before_split + 4, 1},
        {"a long line first", good + "\r\n" + long_line + "\r\n" + late + "\r\n", 2, 2},
        {"the last line, without an end", goods(4, "\n") + late, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.dialogs.messages.clear();
        const QString log_path = write(QStringLiteral("first.log"), c.log);
        w_s_filemon* sheet = open(log_path);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->unreadable_lines(), c.bad);
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        const QString text = env.dialogs.messages[0].text;
        const QString lines =
            c.bad == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(c.bad);
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("%1 of %2 could not be read whole (the first is line %3);")
                .arg(lines, log_path)
                .arg(c.first)))
            << text.toStdString();
        window_of(sheet)->close();
        settle();
    }
}

TEST_F(filemon_sheet, a_byte_order_mark_names_the_form_of_the_text) {
    // Two lines with letters outside ASCII, one outside the 16-bit range, a
    // few thousand times over; a first line as long as it takes for a
    // character of two UTF-16 units to lie across the first 32 KiB read.
    const QString first =
        QStringLiteral("1\t10:00:01\tCaf\u00e9\u20ac.exe\tREAD\tC:\\\u00fcber.txt\tSUCCESS\tx");
    const QString second =
        QStringLiteral("2\t10:00:02\tp\U0001F600.exe\tOPEN\tC:\\b.txt\tSUCCESS\ty");
    const QString pair = first + QStringLiteral("\r\n") + second + QStringLiteral("\r\n");
    const qsizetype across =
        (32'768 - 2) / 2 - 1;  // the unit before the read's end, after the mark
    const qsizetype in_pair = pair.indexOf(QChar(0xD83D));
    qsizetype pad = ((across - in_pair) % pair.size() + pair.size()) % pair.size();
    while (pad < first.size() + 2)
        pad += pair.size();
    const QString lead = first + QString(pad - first.size() - 2, u'x') + QStringLiteral("\r\n");
    QString text = lead;
    const int pairs = 1500;
    for (int i = 0; i < pairs; ++i)
        text += pair;
    ASSERT_TRUE(text.at(across).isHighSurrogate());
    const auto utf16 = [](const QString& t, bool big) {
        QByteArray bytes;
        for (const QChar c : t) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes.append(big ? hi : lo).append(big ? lo : hi);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray log;
    };
    const Case cases[] = {
        {"UTF-8", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16LE", "\xFF\xFE" + utf16(text, false)},
        {"UTF-16BE", "\xFE\xFF" + utf16(text, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.dialogs.messages.clear();
        w_s_filemon* sheet = open(write(QStringLiteral("marked.log"), c.log));
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(env.dialogs.messages.empty());
        EXPECT_EQ(sheet->unreadable_lines(), 0);
        const QStringList sequences = column(*sheet, QStringLiteral("sequence"));
        const QStringList processes = column(*sheet, QStringLiteral("process"));
        ASSERT_EQ(sequences.size(), 2 * pairs + 1);
        EXPECT_EQ(processes.first(), QStringLiteral("Caf\u00e9\u20ac.exe"));
        int wrong = 0;
        for (int row = 1; row < sequences.size(); ++row) {
            const bool second_line = row % 2 == 0;  // after the lead line
            wrong += sequences[row] != (second_line ? "2" : "1") ||
                     processes[row] != (second_line ? QStringLiteral("p\U0001F600.exe")
                                                    : QStringLiteral("Caf\u00e9\u20ac.exe"));
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(column(*sheet, QStringLiteral("path")).first(),
                  QStringLiteral("C:\\\u00fcber.txt"));
        window_of(sheet)->close();
        settle();
    }

    // UTF-32 is said, with the log's name, and leaves no sheet.
    env.dialogs.messages.clear();
    const QString wide = write(QStringLiteral("wide.log"), QByteArray("\xFF\xFE\0\0"
                                                                      "1\0\0\0",
                                                                      8));
    open(wide);
    EXPECT_EQ(frame->mdi_1()->subWindowList().size(), 0);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(wide));
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(QStringLiteral("UTF-32")));
}

TEST_F(filemon_sheet, a_second_log_loaded_while_a_library_is_read_fills_every_library) {
    // The first library takes a while to read; the second is larger still,
    // so that its read ends after the first one's.
    const auto write_library = [&](const QString& name, int entries, library_layout& layout) {
        library_writer writer;
        for (int i = 0; i < entries; ++i)
            writer.add_entry(
                {QStringLiteral("%1_%2.srw").arg(name).arg(i), QByteArray(30'000, 'r')});
        return writer.write_file(env.path(name + QStringLiteral(".pbl")), &layout);
    };
    library_layout first_layout, second_layout;
    ASSERT_TRUE(write_library(QStringLiteral("first"), 300, first_layout));
    ASSERT_TRUE(write_library(QStringLiteral("second"), 900, second_layout));
    const auto access = [](const library_layout& layout) {
        return QStringLiteral("Offset: %1 Length: 512").arg(layout.entries.at(5).blocks.at(0));
    };
    const QString first_log =
        write(QStringLiteral("first.log"), log_line(1, R"(C:\x\first.pbl)", access(first_layout)));
    const QString second_log = write(QStringLiteral("second.log"),
                                     log_line(1, R"(C:\x\first.pbl)", access(first_layout)) +
                                         log_line(2, R"(C:\x\second.pbl)", access(second_layout)));

    const int64_t reads = unv_pb_to_filemon::library_reads();
    frame->wf_openfile(first_log);
    auto* sheet = qobject_cast<w_s_filemon*>(frame->get_active_sheet());
    ASSERT_NE(sheet, nullptr);
    const QDeadlineTimer started(10'000);
    while (unv_pb_to_filemon::library_reads() == reads && !started.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(unv_pb_to_filemon::library_reads(), reads + 1);

    // The first library's read is under way: the sheet loads the second log.
    sheet->wf_load_file(second_log);
    const QDeadlineTimer deadline(60'000);
    while (sheet->is_loading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(sheet->is_loading());
    EXPECT_EQ(column(*sheet, QStringLiteral("object")),
              (QStringList{"first_5.srw", "second_5.srw"}));
    EXPECT_EQ(unv_pb_to_filemon::library_reads(), reads + 2);
}

TEST_F(filemon_sheet, the_program_ending_during_a_library_read_leaves_no_thread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    library_writer writer;
    for (int i = 0; i < 600; ++i)
        writer.add_entry({QStringLiteral("e_%1.srw").arg(i), QByteArray(30'000, 'e')});
    ASSERT_TRUE(writer.write_file(env.path(QStringLiteral("ending.pbl"))));
    const QString log_path = write(QStringLiteral("ending.log"),
                                   log_line(1, R"(C:\x\ending.pbl)", "Offset: 0 Length: 512"));
    // The program closes the sheet and ends while the library is read. What
    // the program registered to run at its end runs before this check, which
    // was registered first; the check ends the process. What it leaves in its
    // temporary folder goes with this test's.
    const test::scoped_temp_folder ended;
    EXPECT_EXIT(
        {
            static int threads_before = 0;
            threads_before = thread_count();
            std::atexit([] { std::_Exit(thread_count() == threads_before ? 0 : 3); });
            const int64_t reads = unv_pb_to_filemon::library_reads();
            frame->wf_openfile(log_path);
            auto* sheet = qobject_cast<w_s_filemon*>(frame->get_active_sheet());
            const QDeadlineTimer started(10'000);
            while (sheet != nullptr && unv_pb_to_filemon::library_reads() == reads &&
                   !started.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (sheet == nullptr || unv_pb_to_filemon::library_reads() == reads)
                std::_Exit(2);
            window_of(sheet)->close();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(filemon_sheet, the_program_opens_fil_and_log_files_in_the_filemon_sheet) {
    sheet_openers::set(sheet_kind::filemon, nullptr);
    tarnvik_app::register_view_openers(true);
    for (const QString& name : {QStringLiteral("a.log"), QStringLiteral("b.FIL")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = write(name, log_line(1, "C:\\a.txt", "Options: Open"));
        w_s_filemon* sheet = open(path);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("FileMon: ") + path);
        EXPECT_EQ(column(*sheet, QStringLiteral("process")), QStringList{"pb125.exe:1234"});
    }
    EXPECT_EQ(frame->wf_getsheetcount(), 2);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

}  // namespace

}  // namespace tarnvik

namespace tarnvik {

namespace {

// A library with a hole behind it up to 4 GiB, named by a log of one access:
// reading its 8,388,608 blocks takes many seconds. The log's path, or empty
// when the test folder keeps no holes.
QString large_library_log(test::app_environment& env) {
    const QString library = env.path(QStringLiteral("large.pbl"));
    if (!test::sparse_files_supported(QFileInfo(library).absolutePath()))
        return {};
    library_writer writer;
    writer.add_entry({QStringLiteral("w_main.win"), QByteArray(600, 'w')});
    if (!writer.write_file(library) || !QFile::resize(library, int64_t{4} << 30))
        return {};
    const QString log_path = env.path(QStringLiteral("large.log"));
    test::write_all(log_path, log_line(1, R"(C:\x\large.pbl)", "Offset: 0 Length: 512"));
    return log_path;
}

// Opens `log_path` as File/Open does and waits until its library read has
// begun: the sheet, or null.
w_s_filemon* open_until_read_begins(w_lib_frame& frame, const QString& log_path) {
    const int64_t reads = unv_pb_to_filemon::library_reads();
    frame.wf_openfile(log_path);
    auto* sheet = qobject_cast<w_s_filemon*>(frame.get_active_sheet());
    const QDeadlineTimer started(10'000);
    while (sheet != nullptr && unv_pb_to_filemon::library_reads() == reads && !started.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return unv_pb_to_filemon::library_reads() == reads ? nullptr : sheet;
}

}  // namespace

TEST_F(filemon_sheet, a_sheet_closed_during_a_large_library_read_stops_the_read) {
    const QString log_path = large_library_log(env);
    if (log_path.isEmpty())
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    const int64_t stopped = unv_pb_to_filemon::library_reads_stopped();
    w_s_filemon* sheet = open_until_read_begins(*frame, log_path);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(unv_pb_to_filemon::library_reads_under_way(), 1);

    window_of(sheet)->close();
    settle();
    EXPECT_EQ(frame->wf_getsheetcount(), 0);
    // The read was told to stop: its own walk says it stopped rather than
    // read the file to its end, however fast this machine reads it, and it
    // leaves nothing in the cache. The deadline only keeps a read that never
    // ends from holding up the tests.
    const QDeadlineTimer deadline(120'000);
    while (unv_pb_to_filemon::library_reads_under_way() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(unv_pb_to_filemon::library_reads_under_way(), 0);
    EXPECT_EQ(unv_pb_to_filemon::library_reads_stopped(), stopped + 1);
    EXPECT_EQ(unv_pb_to_filemon::cache_bytes(), 0u);
    QFile::remove(env.path(QStringLiteral("large.pbl")));
}

TEST_F(filemon_sheet, the_program_ending_during_a_large_library_read_stops_the_read) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString log_path = large_library_log(env);
    if (log_path.isEmpty())
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    // The program ends with the sheet still open while the library is read.
    // What the program registered to run at its end runs before this check,
    // which was registered first: it ends the process with 0 when the read's
    // own walk said it was stopped, and with 4 when the read went on to the
    // file's end instead, however fast this machine reads it. What it leaves
    // in its temporary folder goes with this test's.
    const test::scoped_temp_folder ended;
    EXPECT_EXIT(
        {
            static int64_t stopped = unv_pb_to_filemon::library_reads_stopped();
            std::atexit([] {
                std::_Exit(unv_pb_to_filemon::library_reads_stopped() == stopped + 1 ? 0 : 4);
            });
            if (open_until_read_begins(*frame, log_path) == nullptr)
                std::_Exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    QFile::remove(env.path(QStringLiteral("large.pbl")));
}

TEST_F(filemon_sheet, a_read_told_to_stop_and_asked_for_again_is_read_again) {
    const QString log_path = large_library_log(env);
    if (log_path.isEmpty())
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    // The first read is held once its walk has ended, so that a second sheet
    // asks for the library after that read stopped and before its answer
    // goes back: the answer must still be "stopped", not "no library".
    struct held_read {
        std::promise<void> walked;
        std::promise<void> go_on;
        std::shared_future<void> going = go_on.get_future().share();
        std::atomic<int> ends{0};
        bool released = false;
        void release() {
            if (!released)
                go_on.set_value();
            released = true;
        }
        ~held_read() {
            release();
            const QDeadlineTimer deadline(120'000);
            while (unv_pb_to_filemon::library_reads_under_way() > 0 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            unv_pb_to_filemon::set_read_ended_hook({});
        }
    } held;
    std::future<void> walked = held.walked.get_future();
    unv_pb_to_filemon::set_read_ended_hook([&held] {
        if (held.ends++ == 0) {
            held.walked.set_value();
            held.going.wait();
        }
    });
    const int64_t stopped = unv_pb_to_filemon::library_reads_stopped();
    w_s_filemon* first = open_until_read_begins(*frame, log_path);
    ASSERT_NE(first, nullptr);
    const int64_t reads = unv_pb_to_filemon::library_reads();
    window_of(first)->close();
    settle();
    ASSERT_EQ(walked.wait_for(std::chrono::seconds(120)), std::future_status::ready);

    // A second sheet of the same log asks for the library while the stopped
    // read is held: its scan of the one row ends as it asks.
    frame->statusBar()->clearMessage();
    frame->wf_openfile(log_path);
    const QPointer<w_s_filemon> second = qobject_cast<w_s_filemon*>(frame->get_active_sheet());
    ASSERT_NE(second, nullptr);
    const QDeadlineTimer asked(60'000);
    while (!frame->statusBar()->currentMessage().contains(
               QStringLiteral("looking up library objects, 1 of 1")) &&
           !asked.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(second->is_loading());

    held.release();
    const QDeadlineTimer answered(60'000);
    while (unv_pb_to_filemon::library_reads() == reads && second != nullptr &&
           second->is_loading() && !answered.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(unv_pb_to_filemon::library_reads_stopped(), stopped + 1);
    // The library is read anew for the second sheet, which still waits for
    // it, rather than stored as holding no library.
    EXPECT_EQ(unv_pb_to_filemon::library_reads(), reads + 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->is_loading());
    EXPECT_EQ(unv_pb_to_filemon::cache_bytes(), 0u);
    window_of(second)->close();
    settle();
    QFile::remove(env.path(QStringLiteral("large.pbl")));
}

}  // namespace tarnvik

namespace tarnvik {

TEST_F(filemon_sheet, a_library_in_a_huge_sparse_file_costs_the_cache_what_the_library_does) {
    // A small library at the start of a sparse file of 64 GiB: the lookup
    // reads as far as links reach (4 GiB) and keeps the owners of the
    // library's blocks, not one per block of the file.
    const QString library = env.path(QStringLiteral("huge.pbl"));
    if (!test::sparse_files_supported(QFileInfo(library).absolutePath()))
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    library_writer writer;
    writer.add_entry({QStringLiteral("w_main.win"), QByteArray(600, 'w')});
    library_layout layout;
    ASSERT_TRUE(writer.write_file(library, &layout));
    if (!QFile::resize(library, int64_t{64} << 30)) {
        QFile::remove(library);
        GTEST_SKIP() << "the test folder keeps no file of 64 GiB";
    }
    const int64_t data = layout.entries[0].blocks[0];
    struct Case {
        QString other, object;
    };
    const Case cases[] = {
        {"Offset: 0 Length: 512", "HDR*"},
        {QStringLiteral("Offset: %1 Length: 512").arg(data), "w_main.win"},
        // Inside the file, past every link: no owner.
        {"Offset: 10737418240 Length: 1024", ""},
        // The file's last block and one past its end.
        {"Offset: 68719476224 Length: 1024", "read over EOF?"},
    };
    QByteArray log;
    int sequence = 0;
    for (const auto& c : cases)
        log += log_line(sequence++, R"(C:\x\huge.pbl)", c.other);
    const QString log_path = write(QStringLiteral("huge.log"), log);

    const QPointer<w_s_filemon> sheet = open(log_path);
    ASSERT_FALSE(sheet.isNull());
    wait_until_read(sheet, 600'000);
    ASSERT_FALSE(sheet->is_loading());
    const QStringList objects = column(*sheet, QStringLiteral("object"));
    ASSERT_EQ(objects.size(), sequence);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].other.toStdString());
        EXPECT_EQ(objects[int(i)], cases[i].object);
    }
    // The library's blocks, a byte each at most four, and its owners' names.
    EXPECT_LT(unv_pb_to_filemon::cache_bytes(), std::size_t(layout.file_size / 512 * 4 + 4096));
    EXPECT_TRUE(env.dialogs.messages.empty());
    window_of(sheet)->close();
    settle();
    EXPECT_TRUE(QFile::remove(library));
}

}  // namespace tarnvik
