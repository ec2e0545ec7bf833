#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/ini_file.h"

namespace tarnvik {

namespace {

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_all(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(ini_file, reads_values_raw_and_names_in_any_case) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnvik.ini");
    write_all(path,
              "; a comment=not a key\n"
              "[DW_Kastel]\n"
              "Location = C:\\tools\\dw_kastel.exe \n"
              "layout=a\tb,c\t\"d\"\n"
              "empty=\n"
              "[w_s_library_dump]\n"
              "Width=640\n"
              "[dw_kastel]\n"
              "Location=second section of the same name\n");
    const ini_file ini(path);
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    };
    const Case cases[] = {
        {"DW_Kastel", "Location", "C:\\tools\\dw_kastel.exe"},  // blanks around the value go
        {"dw_kastel", "LOCATION", "C:\\tools\\dw_kastel.exe"},  // the first section counts
        {"DW_Kastel", "layout", "a\tb,c\t\"d\""},               // tabs, commas, quotes stay
        {"DW_Kastel", "empty", ""},
        {"W_S_LIBRARY_DUMP", "width", "640"},
        {"DW_Kastel", "Width", "default"},  // a key of another section
        {"missing", "Width", "default"},
        {"", "; a comment", "default"},  // comments are no keys
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.profile_string(c.section, c.key, "default"), c.expected);
    }
}

TEST(ini_file, missing_file_gives_the_default_and_is_not_created) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnvik.ini");
    const ini_file ini(path);
    EXPECT_EQ(ini.profile_string("DW_Kastel", "TempDir", "fallback"), "fallback");
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ini_file, writing_changes_only_its_line_and_keeps_the_rest) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnvik.ini");
    write_all(path,
              "; settings of Tarnvik\r\n"
              "[DW_Kastel]\r\n"
              "location=old\r\n"
              "\r\n"
              "[w_s_library_dump]\r\n"
              "dw_lib_blocks_sort_expr=name A, size D\r\n");
    ini_file ini(path);
    EXPECT_EQ(ini.set_profile_string("DW_KASTEL", "Location", "/opt/dw kastel/dw_kastel.exe"), 1);
    EXPECT_EQ(ini.set_profile_string("DW_Kastel", "TempDir", "/tmp/a\tb,c"), 1);
    EXPECT_EQ(ini.set_profile_string("w_s_library_xref", "Width", "2409"), 1);
    EXPECT_EQ(read_all(path),
              "; settings of Tarnvik\r\n"
              "[DW_Kastel]\r\n"
              "location=/opt/dw kastel/dw_kastel.exe\r\n"
              "TempDir=/tmp/a\tb,c\r\n"
              "\r\n"
              "[w_s_library_dump]\r\n"
              "dw_lib_blocks_sort_expr=name A, size D\r\n"
              "\r\n"
              "[w_s_library_xref]\r\n"
              "Width=2409\r\n");
    EXPECT_EQ(ini.profile_string("dw_kastel", "tempdir", ""), "/tmp/a\tb,c");
}

TEST(ini_file, first_write_creates_the_file_with_exactly_that_value) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnvik.ini");
    ini_file ini(path);
    EXPECT_EQ(ini.set_profile_string("w_s_library_dump", "Height", "-5"), 1);
    EXPECT_EQ(read_all(path), "[w_s_library_dump]\nHeight=-5\n");
}

TEST(ini_file, refuses_what_it_could_not_store) {
    QTemporaryDir dir;
    ini_file ini(dir.filePath("tarnvik.ini"));
    EXPECT_EQ(ini.set_profile_string("", "key", "v"), -1);
    EXPECT_EQ(ini.set_profile_string("section", "", "v"), -1);
    EXPECT_EQ(ini.set_profile_string("section", "key", "two\nlines"), -1);
    EXPECT_FALSE(QFile::exists(ini.path()));
    ini_file nowhere(dir.filePath("missing-folder/tarnvik.ini"));
    EXPECT_EQ(nowhere.set_profile_string("section", "key", "v"), -1);
}

}  // namespace tarnvik
