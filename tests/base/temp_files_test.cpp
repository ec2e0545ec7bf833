#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/temp_files.h"
#include "support/special_files.h"

namespace tarnvik {

TEST(temp_files, temp_path_ends_with_a_separator) {
    EXPECT_TRUE(temp_path().endsWith('/'));
}

TEST(temp_files, every_copy_gets_its_own_name_and_the_whole_content) {
    QTemporaryDir dir;
    const QString source = dir.filePath("filemon.log");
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
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const auto& copy : {*first, *second}) {
        SCOPED_TRACE(copy.toStdString());
        EXPECT_TRUE(copy.startsWith(temp_path() + "QV"));
        EXPECT_TRUE(copy.endsWith(".TXT"));
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        file.remove();
    }
}

TEST(temp_files, a_missing_source_gives_no_copy) {
    QTemporaryDir dir;
    EXPECT_FALSE(make_temp_copy(dir.filePath("missing"), "QV", ".TXT"));
}

TEST(temp_files, what_is_not_a_file_gives_no_copy_and_is_not_waited_on) {
    QTemporaryDir dir;
    const QString fifo = test::make_fifo(dir.filePath("filemon.log"));
    ASSERT_FALSE(fifo.isEmpty());
    for (const QString& source : {fifo, dir.path(), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(source.toStdString());
        const test::fifo_guard guard(fifo);
        EXPECT_FALSE(make_temp_copy(source, "QV", ".TXT"));
        EXPECT_FALSE(guard.released()) << "the copy waited for a writer";
    }
}

}  // namespace tarnvik
