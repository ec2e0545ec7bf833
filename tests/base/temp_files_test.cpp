/*
 * Checks temp_path and make_temp_copy, which copies a file into the temporary folder under a new
 * name built from a prefix and a suffix. A copy must be complete, have its own name and sit in a
 * folder only its owner can enter. When the temporary folder is absent, or the source is missing
 * or not a regular file, the result is empty. Some tests redirect TMPDIR, which has to happen
 * before the call under test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/temp_files.h"
#include "support/scoped_env.h"
#include "support/special_files.h"

namespace tarnvik {

namespace {

// The owner's, the group's and the others' bits, as `ls -l` shows them.
int mode_bits(const QFileInfo& info) {
    // The Owner flags are used rather than Qt's User flags, which describe the access of whoever
    // runs the program and not the file's mode.
    const QFile::Permissions p = info.permissions();
    int bits = 0;
    // Each flag adds its own octal bit, so a file its owner alone may read and write gives 0400 +
    // 0200 = 0600.
    const std::pair<QFile::Permission, int> flags[] = {
        {QFile::ReadOwner, 0400}, {QFile::WriteOwner, 0200}, {QFile::ExeOwner, 0100},
        {QFile::ReadGroup, 040},  {QFile::WriteGroup, 020},  {QFile::ExeGroup, 010},
        {QFile::ReadOther, 04},   {QFile::WriteOther, 02},   {QFile::ExeOther, 01},
    };
    for (const auto& [flag, bit] : flags)
        bits |= p.testFlag(flag) ? bit : 0;
    return bits;
}

}  // namespace

TEST(temp_files, temp_path_ends_with_a_separator) {
    EXPECT_TRUE(temp_path().endsWith('/'));
}

TEST(temp_files, a_temporary_folder_that_is_not_there_gives_no_path_and_no_copy) {
    QTemporaryDir dir;
    const QString source = dir.filePath("filemon.log");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("log");
    }
    // The folder named here is never created, and the setting stays in force for the calls below.
    const test::scoped_env gone("TMPDIR", QFile::encodeName(dir.filePath("gone")));
    // Not the root folder, nor the current one, in its place.
    EXPECT_EQ(temp_path(), "");
    const auto copy = make_temp_copy(source, "QV", ".TXT");
    // The streamed message is evaluated only when the expectation fails, which is when copy holds
    // a value, so the dereference is valid.
    EXPECT_FALSE(copy) << copy->toStdString();
    if (copy)
        QFile::remove(*copy);
}

TEST(temp_files, every_copy_gets_its_own_name_and_the_whole_content) {
    QTemporaryDir dir;
    const QString source = dir.filePath("filemon.log");
    // 3 << 20 is 3145728 bytes. The distinct first and last bytes make a lost beginning or end
    // visible in the comparison below.
    QByteArray content(3 << 20, 'x');  // more than one chunk
    content[0] = 'A';
    content[content.size() - 1] = 'Z';
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const auto first = make_temp_copy(source, "QV", ".TXT");
    const auto second = make_temp_copy(source, "QV", ".TXT");  // the first is still there
    // Both results are dereferenced below, so the test stops here if either is empty.
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const auto& copy : {*first, *second}) {
        SCOPED_TRACE(copy.toStdString());
        EXPECT_TRUE(copy.startsWith(temp_path()));
        EXPECT_TRUE(QFileInfo(copy).fileName().startsWith("QV"));
        EXPECT_TRUE(copy.endsWith(".TXT"));
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        // The copies lie in the temporary folder and not in dir, so the removal of dir would not
        // take them along.
        file.remove();
    }
}

TEST(temp_files, copies_lie_in_a_folder_of_the_users_own) {
    QTemporaryDir shared;  // the system's temporary folder, shared with other users
    const QByteArray old_tmpdir = qgetenv("TMPDIR");
    // Set before the copy is made, so that the copy's folder is created below shared.
    qputenv("TMPDIR", shared.path().toLocal8Bit());
    QTemporaryDir dir;
    const QString source = dir.filePath("filemon.log");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("log");
    }
    const auto copy = make_temp_copy(source, "QV", ".TXT");
    // Restored before the assertion, which leaves the test early on failure and would otherwise
    // leave TMPDIR changed for later tests.
    qputenv("TMPDIR", old_tmpdir);
    ASSERT_TRUE(copy);
    const QFileInfo info(*copy);
    // absolutePath drops the last name: for the copy it gives the enclosing folder, and for that
    // folder the level above, which must be shared.
    const QFileInfo folder(info.absolutePath());
    EXPECT_EQ(folder.absolutePath(), shared.path()) << "one level below the shared folder";
    EXPECT_EQ(folder.ownerId(), info.ownerId());
    // With 0700 other users can neither list nor enter the folder, and 0600 closes the copy itself
    // to them.
    EXPECT_EQ(mode_bits(folder), 0700);
    EXPECT_EQ(mode_bits(info), 0600);
    // The folder behind dir is in shared too, since TMPDIR was already set when it was made. The
    // filter leaves out QDir::Dirs, so folders do not count, while System and Hidden bring in
    // special files and dot files.
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList{});  // nothing in the shared folder itself
}

TEST(temp_files, a_missing_source_gives_no_copy) {
    QTemporaryDir dir;
    EXPECT_FALSE(make_temp_copy(dir.filePath("missing"), "QV", ".TXT"));
}

TEST(temp_files, what_is_not_a_file_gives_no_copy_and_is_not_waited_on) {
    QTemporaryDir dir;
    const QString fifo = test::make_fifo(dir.filePath("filemon.log"));
    ASSERT_FALSE(fifo.isEmpty());
    // The pipe could block a reader, whereas the folder and the device exist but are not regular
    // files; all three must give an empty result.
    for (const QString& source : {fifo, dir.path(), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(source.toStdString());
        const test::fifo_guard guard(fifo);
        EXPECT_FALSE(make_temp_copy(source, "QV", ".TXT"));
        EXPECT_FALSE(guard.released()) << "the copy waited for a writer";
    }
}

}  // namespace tarnvik
