#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <optional>

#include "base/ini_file.h"
#include "base/regular_file.h"
#include "support/file_modes_bind.h"
#include "support/special_files.h"
#include "support/test_files.h"

namespace tarnvik {

using test::read_all;
using test::write_all;

namespace {

// `text` as a file in UTF-16 of the byte order named, with its byte order
// mark, as Windows writes a file saved as "Unicode": by Qt's own encoder.
QByteArray utf16_file(const QString& text, bool big_endian) {
    QStringEncoder encoder(big_endian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE);
    const QByteArray bytes = encoder(text);
    return QByteArray(big_endian ? "\xFE\xFF" : "\xFF\xFE") + bytes;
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
        EXPECT_EQ(
            ini.profile_string(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "default"),
            c.expected);
    }
}

TEST(ini_file, missing_file_gives_the_default_and_is_not_created) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnvik.ini");
    const ini_file ini(path);
    EXPECT_EQ(ini.profile_string("DW_Kastel", "TempDir", "fallback"), "fallback");
    EXPECT_FALSE(QFile::exists(path));
}

// What stands in the INI's place but is no file holds no settings: a read
// gives the default and a write fails, at once, and it stays as it was.
TEST(ini_file, what_is_not_a_file_is_neither_waited_on_nor_replaced) {
    QTemporaryDir dir;
    const QString fifo = test::make_fifo(dir.filePath("fifo.ini"));  // no one writes to it
    ASSERT_FALSE(fifo.isEmpty());
    const QString folder = dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    const test::bound_socket socket(dir.filePath("socket.ini"));
    ASSERT_TRUE(socket.is_bound());
    struct Case {
        const char* what;
        QString path;
    };
    const Case cases[] = {
        {"a named pipe", fifo},
        {"a folder", folder},
        {"a socket", dir.filePath("socket.ini")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const file_kind kind = kind_of_file(c.path);
        ini_file ini(c.path);
        const test::fifo_guard guard(fifo);
        EXPECT_EQ(ini.profile_string("DW_Kastel", "TempDir", "default"), "default");
        EXPECT_EQ(ini.set_profile_string("DW_Kastel", "TempDir", "/tmp"), -1);
        EXPECT_FALSE(guard.released()) << "the INI waited for a writer";
        EXPECT_EQ(kind_of_file(c.path), kind);
    }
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

// A write of the value the file holds already leaves the file alone: no new
// file takes its place (and no sync to disk is waited for), also where the
// file writes blanks around "=". A changed value is written, its line as
// "key=value".
TEST(ini_file, a_value_the_file_holds_already_is_not_written_again) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnvik.ini");
    write_all(path, "[w_s_library_dump]\nWidth=2766\nHeight = 1604\n");
    // Whether the path still names the file `held` was opened on; held
    // open, a replaced file's number is not given to its successor.
    const auto still_the_file = [&path](const QFile& held) {
        struct stat named = {};
        struct stat open = {};
        return ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
               ::fstat(held.handle(), &open) == 0 && named.st_ino == open.st_ino;
    };
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ini_file ini(path);
    EXPECT_EQ(ini.set_profile_string("W_S_LIBRARY_DUMP", "width", "2766"), 1);
    EXPECT_TRUE(still_the_file(first));
    EXPECT_EQ(ini.set_profile_string("w_s_library_dump", "Height", "1604"), 1);
    EXPECT_TRUE(still_the_file(first));
    EXPECT_EQ(read_all(path), "[w_s_library_dump]\nWidth=2766\nHeight = 1604\n");
    EXPECT_EQ(ini.set_profile_string("w_s_library_dump", "Width", "2767"), 1);
    EXPECT_FALSE(still_the_file(first));
    EXPECT_EQ(read_all(path), "[w_s_library_dump]\nWidth=2767\nHeight = 1604\n");
    QFile second(path);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.set_profile_string("w_s_library_dump", "Height", "1605"), 1);
    EXPECT_FALSE(still_the_file(second));
    EXPECT_EQ(read_all(path), "[w_s_library_dump]\nWidth=2767\nHeight=1605\n");
}

// A value is the same only whole and in the same letter case: one that the
// held value begins with, or begins with the held value, and a path changed
// only in case are changes, and written; a line rewritten is "key=value",
// the key as the file writes it, whatever blanks stood around "=".
TEST(ini_file, a_changed_value_is_written_whole_as_key_equals_value) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnvik.ini");
    struct Case {
        const char* held;     // the key's line in the file
        const char* written;  // the value written
        const char* line;     // the key's line after the write
    };
    const Case cases[] = {
        {"Width=12", "1", "Width=1"},
        {"Width=1", "12", "Width=12"},
        {"Width=/srv/Tmp/", "/srv/tmp/", "Width=/srv/tmp/"},
        {"Width=/srv/tmp/", "/SRV/tmp/", "Width=/SRV/tmp/"},
        {"Width = 12", "12", "Width = 12"},  // the value it holds: left as it is
        {"Width = 12", "13", "Width=13"},
        {"  Width\t =  12 ", "13", "Width=13"},
        {"wIDTH =12", "13", "wIDTH=13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held + std::string(" <- ") + c.written);
        write_all(path, QByteArray("[w_s_library_dump]\n") + c.held + "\nHeight=7\n");
        ini_file ini(path);
        EXPECT_EQ(ini.set_profile_string("w_s_library_dump", "Width", QString::fromUtf8(c.written)),
                  1);
        EXPECT_EQ(read_all(path), QByteArray("[w_s_library_dump]\n") + c.line + "\nHeight=7\n");
        EXPECT_EQ(ini.profile_string("w_s_library_dump", "Width", "none"),
                  QString::fromUtf8(c.written));
    }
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

// Files written by Windows programs are in the ANSI code page, Windows-1252;
// files written here or by a Linux editor are UTF-8. A file is UTF-8 when it
// starts with the UTF-8 byte order mark or is valid UTF-8 throughout.
TEST(ini_file, reads_windows_1252_and_utf8_files) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;  // the value of [DW_Kastel] Location
    };
    const Case cases[] = {
        {"Windows-1252", "[DW_Kastel]\r\nLocation=C:\\K\xe4stel\\\x80 dw.exe\r\n",
         QStringLiteral("C:\\K\u00e4stel\\\u20ac dw.exe")},
        {"UTF-8", "[DW_Kastel]\nLocation=/opt/K\xc3\xa4stel/\xe2\x82\xac dw.exe\n",
         QStringLiteral("/opt/K\u00e4stel/\u20ac dw.exe")},
        // the mark is no part of the first section's name
        {"UTF-8 with BOM", "\xef\xbb\xbf[DW_Kastel]\nLocation=\xc3\xa4\n",
         QStringLiteral("\u00e4")},
        // one byte that is no UTF-8 makes the whole file Windows-1252
        {"Windows-1252 that looks like UTF-8 at first", "[DW_Kastel]\nLocation=\xc3\xa4\n; \xe4\n",
         QStringLiteral("\u00c3\u00a4")},
        // nor is a sequence cut off at the end of the file
        {"Windows-1252 ending in a UTF-8 lead byte", "[DW_Kastel]\nLocation=a\xc3",
         QStringLiteral("a\u00c3")},
        // Windows' "Unicode" and "Unicode big endian"; the mark is no part of
        // the first section's name
        {"UTF-16 little endian",
         utf16_file(QStringLiteral("[DW_Kastel]\r\nLocation=C:\\\u0141\u00f3d\u017a\\\u20ac\r\n"),
                    false),
         QStringLiteral("C:\\\u0141\u00f3d\u017a\\\u20ac")},
        {"UTF-16 big endian",
         utf16_file(QStringLiteral("[DW_Kastel]\r\nLocation=C:\\\u0141\u00f3d\u017a\\\u20ac\r\n"),
                    true),
         QStringLiteral("C:\\\u0141\u00f3d\u017a\\\u20ac")},
        // a unit whose low byte is a line feed's ends no line
        {"UTF-16 with a line feed's byte in a unit",
         utf16_file(QStringLiteral("[DW_Kastel]\nLocation=\u010a[x]\n"), false),
         QStringLiteral("\u010a[x]")},
        // cut short in its last character: the half character is no letter
        {"UTF-16 of an odd length",
         utf16_file(QStringLiteral("[DW_Kastel]\nLocation=ab"), false) + 'c', QStringLiteral("ab")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("tarnvik.ini");
        write_all(path, c.bytes);
        EXPECT_EQ(ini_file(path).profile_string("DW_Kastel", "Location", "default"), c.expected);
    }
}

// A write replaces the bytes of the one line it changes (or adds the lines it
// needs) and keeps every other byte of the file: line breaks of either kind,
// a missing last line break, the byte order mark, and lines in an encoding
// the program would not have chosen. New text is in the file's own encoding.
TEST(ini_file, a_write_keeps_every_other_byte_and_the_files_encoding) {
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        QString value;
        QByteArray after;
    };
    const Case cases[] = {
        {"a Windows-1252 line stays while another key changes",
         "[DW_Kastel]\r\nLocation=C:\\K\xe4stel\\dw_kastel.exe\r\nTempDir=old\r\n", "DW_Kastel",
         "TempDir", "/tmp/new",
         "[DW_Kastel]\r\nLocation=C:\\K\xe4stel\\dw_kastel.exe\r\nTempDir=/tmp/new\r\n"},
        {"a new value in a Windows-1252 file is Windows-1252", "[a]\nname=M\xfcller\n", "a", "city",
         QStringLiteral("G\u00f6teborg \u20ac"), "[a]\nname=M\xfcller\ncity=G\xf6teborg \x80\n"},
        {"a changed value in a Windows-1252 file is Windows-1252", "[a]\nname=M\xfcller\n", "a",
         "name", QStringLiteral("\u00c5ngstr\u00f6m"), "[a]\nname=\xc5ngstr\xf6m\n"},
        {"a new value in a UTF-8 file is UTF-8", "[a]\nname=M\xc3\xbcller\n", "a", "city",
         QStringLiteral("G\u00f6teborg \u20ac"),
         "[a]\nname=M\xc3\xbcller\ncity=G\xc3\xb6teborg \xe2\x82\xac\n"},
        {"a file of plain ASCII takes UTF-8", "[a]\nname=x\n", "b", "name",
         QStringLiteral("\u0142\u00f3d\u017a"),
         "[a]\nname=x\n\n[b]\nname=\xc5\x82\xc3\xb3"
         "d\xc5\xba\n"},
        {"the byte order mark stays", "\xef\xbb\xbf[a]\r\nk=1\r\n", "A", "K",
         QStringLiteral("\u00e9"), "\xef\xbb\xbf[a]\r\nk=\xc3\xa9\r\n"},
        {"line breaks of both kinds stay as they are", "[a]\r\nk=1\nj=2\r\n;c\n", "a", "j", "3",
         "[a]\r\nk=1\nj=3\r\n;c\n"},
        {"a new line takes the file's first line break", "[a]\r\nk=1\nj=2\n", "a", "n", "4",
         "[a]\r\nk=1\nj=2\nn=4\r\n"},
        {"no last line break: a changed last line gets none", "[a]\r\nk=1", "a", "k", "2",
         "[a]\r\nk=2"},
        {"no last line break: an added last line gets none", "[a]\r\nk=1", "a", "j", "2",
         "[a]\r\nk=1\r\nj=2"},
        {"no last line break: an added section ends without one", "[a]\nk=1", "b", "j", "2",
         "[a]\nk=1\n\n[b]\nj=2"},
        {"a carriage return inside a line is no line break", "[a]\nk=1\rx\nj=2\n", "a", "j", "3",
         "[a]\nk=1\rx\nj=3\n"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("tarnvik.ini");
        write_all(path, c.before);
        ini_file ini(path);
        const QString section = QString::fromUtf8(c.section);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(ini.set_profile_string(section, key, c.value), 1);
        EXPECT_EQ(read_all(path), c.after);
        EXPECT_EQ(ini.profile_string(section, key, "default"), c.value);
    }
}

// A file in UTF-16 with its byte order mark, of either byte order, is read,
// and a write keeps the mark, the encoding and every other line: the line it
// changes and the lines it adds are UTF-16 too. A code unit is read whole: one
// whose bytes include a line feed's or an "=" is neither. An odd last byte,
// half a character of a file cut short, stays at the file's end.
TEST(ini_file, a_utf16_file_is_read_and_written_in_its_own_encoding) {
    struct Case {
        const char* name;
        QString before;
        const char* section;
        const char* key;
        QString value;
        QString after;
        QByteArray odd_byte;  // after the text, before and after the write
    };
    const Case cases[] = {
        {"a changed value",
         QStringLiteral(
             "[DW_Kastel]\r\nLocation=C:\\K\u00e4stel\\\u20ac dw.exe\r\nTempDir=old\r\n"),
         "dw_kastel",
         "TEMPDIR",
         QStringLiteral("D:\\\u0141\u00f3d\u017a"),
         QStringLiteral("[DW_Kastel]\r\nLocation=C:\\K\u00e4stel\\\u20ac "
                        "dw.exe\r\nTempDir=D:\\\u0141\u00f3d\u017a\r\n"),
         {}},
        {"a new key in a section",
         QStringLiteral("[a]\r\nk=1\r\n\r\n[b]\r\nj=2\r\n"),
         "a",
         "n",
         QStringLiteral("\u6771\u4eac"),
         QStringLiteral("[a]\r\nk=1\r\nn=\u6771\u4eac\r\n\r\n[b]\r\nj=2\r\n"),
         {}},
        {"a new section after a last line without a line break",
         QStringLiteral("[a]\r\nk=1"),
         "b",
         "j",
         "2",
         QStringLiteral("[a]\r\nk=1\r\n\r\n[b]\r\nj=2"),
         {}},
        // U+010A, U+0D0A and U+3D3D hold the bytes of a line feed, a carriage
        // return and "=" in either byte order
        {"units that hold a line feed's or an equals sign's byte",
         QStringLiteral("[a]\r\nk=\u010a\u0d0a\u3d3d\r\n\u3d3dkey = 1\r\n"),
         "a",
         "\xe3\xb4\xbdKEY",
         "\u010a2",
         QStringLiteral("[a]\r\nk=\u010a\u0d0a\u3d3d\r\n\u3d3dkey=\u010a2\r\n"),
         {}},
        {"a file of its mark alone", QString(), "a", "k", "1", QStringLiteral("[a]\nk=1\n"), {}},
        {"an odd last byte after a line break", QStringLiteral("[a]\r\nk=1\r\n"), "a", "j", "2",
         QStringLiteral("[a]\r\nk=1\r\nj=2\r\n"), "\x41"},
        {"an odd last byte in the line that changes", QStringLiteral("[a]\r\nk=1"), "a", "k", "5",
         QStringLiteral("[a]\r\nk=5"), "\x32"},
    };
    QTemporaryDir dir;
    for (const bool big_endian : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (big_endian ? ", big endian" : ", little endian"));
            const QString path = dir.filePath("tarnvik.ini");
            write_all(path, utf16_file(c.before, big_endian) + c.odd_byte);
            ini_file ini(path);
            const QString section = QString::fromUtf8(c.section);
            const QString key = QString::fromUtf8(c.key);
            EXPECT_EQ(ini.set_profile_string(section, key, c.value), 1);
            EXPECT_EQ(read_all(path).toHex(' ').toStdString(),
                      (utf16_file(c.after, big_endian) + c.odd_byte).toHex(' ').toStdString());
            EXPECT_EQ(ini.profile_string(section, key, "default").toStdString(),
                      c.value.toStdString());
        }
    }
}

TEST(ini_file, a_value_the_files_encoding_cannot_hold_is_refused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnvik.ini");
    const QByteArray before = "[a]\nname=M\xfcller\n";  // Windows-1252
    write_all(path, before);
    ini_file ini(path);
    // Windows-1252 has no L with stroke (U+0141): a "?" in its place would change the value.
    EXPECT_EQ(ini.set_profile_string("a", "city", QStringLiteral("\u0141\u00f3d\u017a")), -1);
    EXPECT_EQ(ini.set_profile_string(QStringLiteral("\u0141"), "city", "x"), -1);
    EXPECT_EQ(read_all(path), before);
}

TEST(ini_file, a_value_is_told_apart_from_a_missing_key) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnvik.ini");
    write_all(path, "[DW_Kastel]\nempty=\nLocation=/opt/x\n");
    const ini_file ini(path);
    EXPECT_EQ(ini.profile_value("dw_kastel", "EMPTY"), std::optional<QString>(""));
    EXPECT_EQ(ini.profile_value("DW_Kastel", "Location"), std::optional<QString>("/opt/x"));
    EXPECT_EQ(ini.profile_value("DW_Kastel", "missing"), std::nullopt);
    EXPECT_EQ(ini.profile_value("missing", "Location"), std::nullopt);
    EXPECT_EQ(ini_file(dir.filePath("none.ini")).profile_value("DW_Kastel", "Location"),
              std::nullopt);
}

// Its folder would let a new file take its place, but a read-only file is
// the user's word that it stays as it is.
TEST(ini_file, a_read_only_file_is_read_and_left_as_it_is) {
    if (!test::file_modes_bind_process())
        GTEST_SKIP() << test::file_modes_unbound;
    QTemporaryDir dir;
    const QString path = dir.filePath("tarnvik.ini");
    const QByteArray bytes = "[DW_Kastel]\nLocation=/opt/x\n";
    write_all(path, bytes);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    ini_file ini(path);
    EXPECT_EQ(ini.profile_string("DW_Kastel", "Location", "none"), "/opt/x");
    EXPECT_EQ(ini.set_profile_string("DW_Kastel", "Location", "/opt/y"), -1);
    EXPECT_EQ(read_all(path), bytes);
    EXPECT_EQ(QFile::permissions(path) & QFileDevice::WriteOwner, 0);
}

}  // namespace tarnvik
