/*
 * Walks small directory trees built in temporary folders and compares the events fired, in order,
 * with what each tree should give. A recording subclass logs each event and then asks a
 * replaceable callback for the result, so a test can skip, stop, nest a walk or change the tree
 * midway. Both ways to walk are covered: of_dirlist in one call, and of_startwalk followed by
 * of_step until it returns false. Most tests share one tree that gives ten events, so their names
 * and counts must change with it.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "app/unv_directorywalker.h"
#include "support/file_modes_bind.h"

namespace tarnvik {

namespace {

// Records the walk as "dir <path>" and "file <name>" lines.
class recording_walker : public unv_directorywalker {
public:
    // Nothing in this class clears the list, so a test that reuses a walker either clears it or
    // counts on top of the earlier events.
    QStringList events;
    // The default result 0 lets the walk go on; a negative one skips the directory here, but ends
    // the whole walk in on_file.
    std::function<int32_t(const QString&)> on_directory = [](const QString&) { return 0; };
    std::function<int32_t(const QString&)> on_file = [](const QString&) { return 0; };

    // The event is logged before the callback decides, so a directory that is refused still
    // appears in the list.
    int32_t ue_processdirectory(const QString& as_path) override {
        events << "dir " + as_path;
        return on_directory(as_path);
    }
    int32_t ue_processfile(const QString& as_filename) override {
        events << "file " + as_filename;
        return on_file(as_filename);
    }
};

// ASSERT_TRUE needs a function returning void and leaves this function alone: after a failed open
// the calling test still runs on.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// root: b.pbl, a.PBL, " blank .pbl", .hidden; sub1/{x.pbd}; sub2/{}; sub2/deep/{y.pkl}
QString make_tree(const QTemporaryDir& dir) {
    const QString root = dir.filePath("root");
    // mkpath creates missing parents too, so root needs no call of its own.
    QDir().mkpath(root + "/sub1");
    QDir().mkpath(root + "/sub2/deep");
    touch(root + "/b.pbl");
    touch(root + "/a.PBL");
    touch(root + "/ blank .pbl");
    touch(root + "/.hidden");
    touch(root + "/sub1/x.pbd");
    touch(root + "/sub2/deep/y.pkl");
    return root;
}

}  // namespace

TEST(unv_directorywalker, reports_a_directory_then_its_files_then_its_subdirectories) {
    QTemporaryDir dir;
    const QString root = make_tree(dir);
    recording_walker walker;
    EXPECT_EQ(walker.of_dirlist(root, "*.*", 0), 0);
    // The blank name sorts first because a space comes before a dot. Its two spaces are the one
    // after "file" and the one that begins the name.
    const QStringList expected = {
        "dir " + root,
        "file  blank .pbl",  // names are kept whole, blanks included
        "file .hidden",
        "file a.PBL",
        "file b.pbl",
        "dir " + root + "/sub1",
        "file x.pbd",
        "dir " + root + "/sub2",
        "dir " + root + "/sub2/deep",
        "file y.pkl",
    };
    EXPECT_EQ(walker.events, expected);
    EXPECT_FALSE(walker.ib_running);

    recording_walker trailing;  // a root with a final "/" gets no second one
    trailing.of_dirlist(root + "/", "*.*", 0);
    EXPECT_EQ(trailing.events.at(0), "dir " + root + "/");
    EXPECT_TRUE(trailing.events.contains("dir " + root + "/sub1"));
}

TEST(unv_directorywalker, symbolic_links_to_directories_are_not_followed) {
    QTemporaryDir dir;
    const QString root = make_tree(dir);
    ASSERT_TRUE(QFile::link(root, root + "/sub1/loop"));         // a loop back to the root
    ASSERT_TRUE(QFile::link(root + "/b.pbl", root + "/c.pbl"));  // a link to a file is a file
    recording_walker walker;
    EXPECT_EQ(walker.of_dirlist(root, "*.*", 0), 0);
    // A followed link would be logged under its own path, ending in sub1/loop, so this count alone
    // would not show it; the search for "loop" does, and also rejects the link being reported as a
    // file.
    EXPECT_EQ(walker.events.count("dir " + root), 1);
    EXPECT_FALSE(walker.events.join('\n').contains("loop"));
    EXPECT_TRUE(walker.events.contains("file c.pbl"));
}

TEST(unv_directorywalker, results_of_the_events_skip_and_stop) {
    QTemporaryDir dir;
    const QString root = make_tree(dir);
    {
        recording_walker walker;  // a negative directory result skips that directory only
        walker.on_directory = [&](const QString& path) { return path.endsWith("sub1") ? -1 : 0; };
        EXPECT_EQ(walker.of_dirlist(root, "*.*", 0), 0);
        EXPECT_FALSE(walker.events.contains("file x.pbd"));
        EXPECT_TRUE(walker.events.contains("file y.pkl"));
    }
    {
        recording_walker walker;  // a negative file result stops everything at once
        walker.on_file = [](const QString& name) { return name == "a.PBL" ? -1 : 0; };
        // A stopped walk still returns 0; the stop shows in ib_abort and in the events. Here a.PBL
        // is the third file, so b.pbl and both sub-directories are never reached.
        EXPECT_EQ(walker.of_dirlist(root, "*.*", 0), 0);
        EXPECT_EQ(walker.events.last(), "file a.PBL");
        EXPECT_TRUE(walker.ib_abort);
        EXPECT_EQ(walker.of_processdirectory(root), 0);  // still stopping until the next walk
        EXPECT_EQ(walker.events.last(), "file a.PBL");
        walker.on_file = [](const QString&) { return 0; };
        walker.events.clear();
        EXPECT_EQ(walker.of_dirlist(root, "*.*", 0), 0);
        EXPECT_EQ(walker.events.size(), 10);
    }
}

TEST(unv_directorywalker, missing_and_vanished_directories) {
    QTemporaryDir dir;
    const QString root = make_tree(dir);
    recording_walker walker;
    EXPECT_EQ(walker.of_dirlist(dir.filePath("missing"), "*.*", 0), -1);
    EXPECT_TRUE(walker.events.isEmpty());
    EXPECT_FALSE(walker.ib_running);

    // A sub-directory that disappears before it is entered is reported and
    // then passed over; its siblings are still walked.
    walker.on_file = [&](const QString& name) {
        // b.pbl is the last file of the root, so sub1 vanishes just before its turn. Its event is
        // still expected, which requires its name to have been collected before this callback ran.
        if (name == "b.pbl")
            QDir(root + "/sub1").removeRecursively();
        return 0;
    };
    EXPECT_EQ(walker.of_dirlist(root, "*.*", 0), 0);
    EXPECT_TRUE(walker.events.contains("dir " + root + "/sub1"));
    EXPECT_FALSE(walker.events.contains("file x.pbd"));
    EXPECT_TRUE(walker.events.contains("file y.pkl"));
}

TEST(unv_directorywalker, unreadable_directories_are_reported_and_passed_over) {
    // Where permission bits do not bind the process, as for root, sub1 would stay readable and
    // x.pbd would be listed, so the test could not hold.
    if (!test::file_modes_bind_process())
        GTEST_SKIP() << test::file_modes_unbound;
    QTemporaryDir dir;
    const QString root = make_tree(dir);
    ASSERT_TRUE(QFile::setPermissions(root + "/sub1", QFileDevice::Permissions()));
    recording_walker walker;
    EXPECT_EQ(walker.of_dirlist(root, "*.*", 0), 0);
    // The rights come back before the temporary folder is destroyed, because its cleanup must list
    // sub1 to delete x.pbd.
    QFile::setPermissions(root + "/sub1",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(walker.events.contains("dir " + root + "/sub1"));
    EXPECT_FALSE(walker.events.contains("file x.pbd"));
    EXPECT_TRUE(walker.events.contains("file y.pkl"));
}

TEST(unv_directorywalker, a_walk_inside_a_walk_does_nothing) {
    QTemporaryDir dir;
    const QString root = make_tree(dir);
    recording_walker walker;
    // 99 means that no nested call was made yet. It limits the callback to one attempt, and a
    // final 0 proves that the attempt took place.
    int32_t nested = 99;
    walker.on_file = [&](const QString&) {
        if (nested == 99)
            nested = walker.of_dirlist(root, "*.*", 0);
        return 0;
    };
    // The outer filter and type differ from the nested "*.*" and 0, so the last two checks would
    // catch a refused call that overwrote them.
    EXPECT_EQ(walker.of_dirlist(root, "*.pbl", 3), 0);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(walker.events.count("dir " + root), 1);
    EXPECT_EQ(walker.is_filespec, "*.pbl");
    EXPECT_EQ(walker.il_filetype, 3);
}

TEST(unv_directorywalker, step_by_step_the_walk_reports_one_event_per_step) {
    QTemporaryDir dir;
    const QString root = make_tree(dir);
    recording_walker whole;
    whole.of_dirlist(root, "*.*", 0);

    recording_walker stepped;
    EXPECT_EQ(stepped.of_startwalk(root, "*.*", 0), 1);
    EXPECT_TRUE(stepped.events.isEmpty());               // starting takes no step
    EXPECT_EQ(stepped.of_startwalk(root, "*.*", 0), 0);  // one walk at a time
    int steps = 0;
    // The tree gives ten steps that return true and an eleventh call that returns false. Comparing
    // the sizes inside the loop catches a step that fires no event or two.
    while (stepped.of_step()) {
        ++steps;
        ASSERT_EQ(stepped.events.size(), steps) << "one event per step";
    }
    EXPECT_EQ(stepped.events, whole.events);  // the same order as in one call
    EXPECT_FALSE(stepped.ib_running);
    EXPECT_FALSE(stepped.of_step());

    // A root that is no directory starts nothing; a walk cancelled half way
    // fires no further event and leaves the walker ready.
    EXPECT_EQ(stepped.of_startwalk(dir.filePath("missing"), "*.*", 0), -1);
    EXPECT_FALSE(stepped.ib_running);
    stepped.events.clear();
    ASSERT_EQ(stepped.of_startwalk(root, "*.*", 0), 1);
    stepped.of_step();
    stepped.of_step();
    stepped.of_cancel();
    EXPECT_FALSE(stepped.of_step());
    EXPECT_EQ(stepped.events.size(), 2);
    EXPECT_EQ(stepped.of_dirlist(root, "*.*", 0), 0);
    // The list was not cleared after the cancelled walk: its 2 events plus the 10 of the full walk
    // make 12.
    EXPECT_EQ(stepped.events.size(), 2 + whole.events.size());
}

TEST(unv_directorywalker, a_loop_of_links_and_a_deep_tree_end) {
    QTemporaryDir dir;
    const QString root = dir.filePath("root");
    QString deep = root;
    for (int i = 0; i < 200; ++i)  // deeper than a recursion would like
        deep += QStringLiteral("/d");
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(QFile::link(root, deep + "/up"));            // back to the top
    ASSERT_TRUE(QFile::link(deep + "/up", root + "/down"));  // a link to a link
    recording_walker walker;
    EXPECT_EQ(walker.of_dirlist(root, "*.*", 0), 0);
    // The root and its 200 nested directories make 201. Both links lead back to the root, and an
    // event for either, as directory or file, would raise the count.
    EXPECT_EQ(walker.events.size(), 201);  // every directory once, no files
    EXPECT_EQ(walker.events.count("dir " + root), 1);
}

TEST(unv_directorywalker, getbit_counts_from_one) {
    struct Case {
        uint32_t value;
        int16_t bit;
        bool expected;
    };
    // Bit n has the value 2^(n-1): bit 5 is 16, which 48 (32 + 16) contains, while 32 is bit 6 and
    // 15 fills bits 1 to 4. Positions 0 and 33 lie outside the 32 bits and must give false; used
    // directly as shift counts, -1 and 32 would be undefined in C++.
    const Case cases[] = {{16, 5, true}, {48, 5, true},           {32, 5, false}, {15, 5, false},
                          {1, 1, true},  {0x80000000u, 32, true}, {1, 33, false}, {1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " bit " + std::to_string(c.bit));
        EXPECT_EQ(unv_directorywalker::of_getbit(c.value, c.bit), c.expected);
    }
}

}  // namespace tarnvik
