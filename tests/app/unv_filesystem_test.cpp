/*
 * Checks what reaches the disk, what is refused and what the user is asked or told when files are
 * written, saved under a chosen name or copied to temporary files. Scripted dialogs take the
 * user's place: answers are queued before the call that uses them, and the messages and file
 * requests are recorded for the checks afterwards. Failures come from missing folders, refused
 * suffixes, paths that are not regular files, and a file size limit that lasts as long as its
 * object. The failed replacements also check that the old content survives.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/unv_filesystem.h"
#include "support/file_size_limit.h"
#include "support/scripted_dialogs.h"
#include "support/special_files.h"
#include "support/test_files.h"

namespace tarnvik {

using test::read_all;
using test::write_all;

TEST(unv_filesystem, filewrite_replaces_or_appends_whole_byte_strings) {
    QTemporaryDir dir;
    unv_filesystem files;
    // 65530 is twice 32765, and both are tried exactly and with one byte more, so bytes lost or
    // doubled at those boundaries would show. Size 0 must leave an empty file.
    for (const qsizetype size :
         {qsizetype{0}, qsizetype{32765}, qsizetype{32766}, qsizetype{65530}, qsizetype{65531}}) {
        SCOPED_TRACE(size);
        QByteArray data(size, '\0');
        // The pattern repeats every 251 bytes, which does not divide 32765: the byte at that
        // offset is 135, not 0, so data that starts over there differs from the original. It also
        // includes zero bytes and values above 127.
        for (qsizetype i = 0; i < size; ++i)
            data[i] = static_cast<char>(i % 251);
        const QString path = dir.filePath("out.raw");
        // Each round starts from a file with other content, so a write that appended, or did
        // nothing for size 0, would fail the comparison.
        write_all(path, "old content");
        EXPECT_EQ(files.uf_filewrite(path, data, false), 1);
        EXPECT_EQ(read_all(path), data);
    }
    const QString path = dir.filePath("append.txt");
    // An empty append still creates the file and succeeds, but adds no byte, so the final content
    // is just the two later pieces.
    EXPECT_EQ(files.uf_filewrite(path, "", true), 1);  // created when missing
    EXPECT_EQ(files.uf_filewrite(path, "ab", true), 1);
    EXPECT_EQ(files.uf_filewrite(path, "cd", true), 1);
    EXPECT_EQ(read_all(path), "abcd");
    // Missing parent folders are not created; the write fails instead.
    EXPECT_EQ(files.uf_filewrite(dir.filePath("no/such/folder.txt"), "x", false), -1);
}

TEST(unv_filesystem, never_writes_a_pbl) {
    QTemporaryDir dir;
    test::scripted_dialogs dialogs;
    unv_filesystem files;
    // The suffix is compared without regard to case, and the refusal comes before anything is
    // created on disk.
    for (const char* name : {"app.PBL", "app.pbl", "app.Pbl"}) {
        SCOPED_TRACE(name);
        dialogs.messages.clear();
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_EQ(files.uf_filewrite(path, "data", false), -1);
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].title, "FileWrite");
        EXPECT_EQ(dialogs.messages[0].text, "This File Suffix is not allowed\r\n" + path);
    }
    // The last suffix decides: this name contains .pbl but ends in .srw, so it is written.
    EXPECT_EQ(files.uf_filewrite(dir.filePath("app.pbl.srw"), "data", false), 1);
}

TEST(unv_filesystem, saveas_asks_before_it_replaces) {
    QTemporaryDir dir;
    test::scripted_dialogs dialogs;
    unv_filesystem files;
    const QString fresh = dir.filePath("fresh.srw");
    const QString existing = dir.filePath("existing.srw");
    const QString other = dir.filePath("other.srw");
    write_all(existing, "old");
    write_all(other, "old too");

    dialogs.answer_save(fresh);  // a new file: no question
    EXPECT_EQ(files.uf_blob_saveas("w_main.srw", "w_main.srw", "new"), 1);
    EXPECT_EQ(read_all(fresh), "new");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.file_requests.at(0).request.title, "Save");
    EXPECT_EQ(dialogs.file_requests.at(0).request.path, "w_main.srw");
    EXPECT_TRUE(dialogs.file_requests.at(0).request.filter.startsWith("PB Object Sources"));

    // No, then another existing file: the second question has its own title;
    // Yes writes there.
    dialogs.file_requests.clear();
    dialogs.answer_save(existing);
    // Replies are numbered by button: 1 is Yes, 2 is No, 3 is Cancel. No brings the save dialog
    // back, so the single call below uses up all four queued answers.
    dialogs.answer_message(2);
    dialogs.answer_save(other);
    dialogs.answer_message(1);
    EXPECT_EQ(files.uf_blob_saveas("x.srw", "x.srw", "replaced"), 1);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].title, "Save");
    EXPECT_EQ(dialogs.messages[0].text, "Do you want to replace " + existing + "?");
    EXPECT_EQ(dialogs.messages[0].buttons, msg_buttons::yes_no_cancel);
    EXPECT_EQ(dialogs.messages[1].title, "Sundrevale Notepad");
    EXPECT_TRUE(dialogs.file_requests.at(1).request.filter.startsWith("Text Files (*.txt)"));
    EXPECT_EQ(read_all(existing), "old");
    EXPECT_EQ(read_all(other), "replaced");

    // Cancel at the question or in the dialog writes nothing.
    dialogs.messages.clear();
    // Cancel at the question ends the call at once, unlike No, which would open the dialog again.
    dialogs.answer_save(existing);
    dialogs.answer_message(3);
    EXPECT_EQ(files.uf_blob_saveas("x.srw", "x.srw", "no"), -1);
    dialogs.cancel_file();
    EXPECT_EQ(files.uf_blob_saveas("x.srw", "x.srw", "no"), -1);
    EXPECT_EQ(read_all(existing), "old");
}

TEST(unv_filesystem, saveas_reports_a_refused_or_failed_write) {
    QTemporaryDir dir;
    test::scripted_dialogs dialogs;
    unv_filesystem files;
    dialogs.answer_save(dir.filePath("lib.PBL"));
    EXPECT_EQ(files.uf_blob_saveas("lib.pbl", "lib.pbl", "x"), -1);
    // One message, not two: the refusal is not followed by a second report of the failed save.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "FileWrite");
    EXPECT_EQ(dialogs.messages[0].text,
              "This File Suffix is not allowed\r\n" + dir.filePath("lib.PBL"));
    EXPECT_FALSE(QFile::exists(dir.filePath("lib.PBL")));

    dialogs.messages.clear();
    // The folder in this path does not exist, so the write itself fails, and the message must name
    // the path the user chose.
    const QString unwritable = dir.filePath("missing folder/out.srw");
    dialogs.answer_save(unwritable);
    EXPECT_EQ(files.uf_blob_saveas("out.srw", "out.srw", "x"), -1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "FileWrite");
    EXPECT_TRUE(dialogs.messages[0].text.contains(unwritable));
}

TEST(unv_filesystem, what_is_not_a_file_is_never_written) {
    QTemporaryDir dir;
    unv_filesystem files;
    // Opening a FIFO for writing normally blocks until some process opens it for reading, so a
    // write that did not check the path first would hang here.
    const QString fifo = test::make_fifo(dir.filePath("pipe.srw"));  // no one reads it
    ASSERT_FALSE(fifo.isEmpty());
    struct Case {
        QString path;
        QString text;
    };
    // A device needs the check as well: /dev/null accepts any data, so a save there would appear
    // to succeed while keeping nothing.
    const Case cases[] = {
        {fifo, fifo + " is a named pipe (FIFO), not a file."},
        {dir.path(), dir.path() + " is a folder, not a file."},
        {"/dev/null", "/dev/null is a device, not a file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Fresh dialogs for each case keep the unused Yes of one case from answering a question in
        // the next.
        test::scripted_dialogs dialogs;
        const test::fifo_guard guard(fifo);
        EXPECT_EQ(files.uf_filewrite(c.path, "data", false), -1);
        EXPECT_EQ(files.uf_filewrite(c.path, "data", true), -1);

        // Chosen in the save dialog: a message names it, and nothing is asked.
        dialogs.answer_save(c.path);
        // With this answer queued, a question about replacing would be recorded as an additional
        // message, which the count of one below rules out.
        dialogs.answer_message(1);  // Yes, should the program ask to replace it
        EXPECT_EQ(files.uf_blob_saveas("out.srw", "out.srw", "data"), -1);
        // The list is not cleared after the two direct writes, so this count also shows that they
        // report the refusal by their result alone.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].title, "FileWrite");
        EXPECT_EQ(dialogs.messages[0].text, c.text);
        EXPECT_FALSE(guard.released()) << "the write waited for a reader";
    }
}

TEST(unv_filesystem, temp_copies_never_collide_and_are_removed_by_their_user) {
    QTemporaryDir dir;
    unv_filesystem files;
    const QString log = dir.filePath("filemon.log");
    write_all(log, "access\tlog");
    // Two copies of the same source with the same suffix must get different names, so that one
    // user of a copy cannot overwrite or delete another's.
    const QString first = files.uf_make_tempfile(log, ".TXT");
    const QString second = files.uf_make_tempfile(log, ".TXT");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("QV"));
    EXPECT_EQ(read_all(first), "access\tlog");
    EXPECT_TRUE(files.uf_delete_file(first));
    EXPECT_TRUE(files.uf_delete_file(second));
    // The file is already gone, so a second removal reports false.
    EXPECT_FALSE(files.uf_delete_file(second));
    // A source that cannot be found gives an empty name, which callers must test for before using
    // the result.
    EXPECT_EQ(files.uf_make_tempfile(dir.filePath("missing.log"), ".TXT"), "");
    EXPECT_EQ(files.uf_getfiletype(log), "");
}

TEST(unv_filesystem, a_failed_replace_leaves_the_old_file_whole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("export.srw");
    write_all(path, "old content");
    unv_filesystem files;
    const QByteArray big(100000, 'x');
    {
        // 100000 bytes cannot fit under a limit of 40000, so the write fails partway. The limit
        // ends with this block, which lets the later write of the same data succeed.
        const test::file_size_limit limit(40000);
        ASSERT_TRUE(limit.holds());
        EXPECT_EQ(files.uf_filewrite(path, big, false), -1);
    }
    // Emptying the old file before writing would lose its content here, so the new data has to be
    // complete before it takes the old file's place.
    EXPECT_EQ(read_all(path), "old content");
    // Hidden files are listed too, so a leftover whose name starts with a dot would also be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.srw"})
        << "no half-written file is left beside it";

    // The same write without the cap replaces the file.
    EXPECT_EQ(files.uf_filewrite(path, big, false), 1);
    EXPECT_EQ(read_all(path), big);
}

TEST(unv_filesystem, a_failed_save_as_keeps_the_old_file_and_says_so) {
    QTemporaryDir dir;
    test::scripted_dialogs dialogs;
    const QString path = dir.filePath("w_main.srw");
    write_all(path, "old content");
    dialogs.answer_save(path);
    dialogs.answer_message(1);  // replace it
    unv_filesystem files;
    {
        const test::file_size_limit limit(40000);
        ASSERT_TRUE(limit.holds());
        EXPECT_EQ(files.uf_blob_saveas("w_main.srw", "w_main.srw", QByteArray(100000, 'y')), -1);
    }
    EXPECT_EQ(read_all(path), "old content");
    // The first message is the question about replacing, answered with Yes; the second reports the
    // failed write.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].title, "FileWrite");
}

TEST(unv_filesystem, appending_adds_to_the_file_in_place) {
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    write_all(path, "first ");
    QFile::link(path, dir.filePath("link.txt"));
    unv_filesystem files;
    // The append goes through the link to log.txt. Putting a new file in place of link.txt would
    // leave log.txt at "first " and turn the link into a plain file.
    EXPECT_EQ(files.uf_filewrite(dir.filePath("link.txt"), "second", true), 1);
    EXPECT_EQ(read_all(path), "first second");
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
}

TEST(unv_filesystem, save_as_asks_with_the_callers_title_and_filter) {
    QTemporaryDir dir;
    test::scripted_dialogs dialogs;
    unv_filesystem files;
    const QString existing = dir.filePath("app.pbg");
    write_all(existing, "old");
    dialogs.answer_save(existing);
    dialogs.answer_message(1);
    EXPECT_EQ(
        files.uf_blob_saveas("app.pbg", dir.path(), "new", "Export", "PBG Files (*.pbg),*.pbg"), 1);
    EXPECT_EQ(read_all(existing), "new");
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    EXPECT_EQ(dialogs.file_requests[0].request.title, "Export");
    EXPECT_EQ(dialogs.file_requests[0].request.filter, "PBG Files (*.pbg),*.pbg");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The caller's title is used for the question about replacing as well as for the save dialog.
    EXPECT_EQ(dialogs.messages[0].title, "Export");

    // Without them: "Save" and the object sources with all files.
    dialogs.file_requests.clear();
    // The request is recorded even when the dialog is cancelled, so the defaults can be checked
    // without writing a file.
    dialogs.cancel_file();
    EXPECT_EQ(files.uf_blob_saveas("x.srw", "x.srw", "x"), -1);
    EXPECT_EQ(dialogs.file_requests.at(0).request.title, "Save");
    EXPECT_EQ(dialogs.file_requests.at(0).request.filter,
              "PB Object Sources (*.SR*),*.SR*,All Files (*.*),*.*");
}

}  // namespace tarnvik
