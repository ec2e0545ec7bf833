/*
 * Checks how rows of a library list become a PBG text file, from the naming of the file to the
 * messages shown on the way. Calls go to the functions of pbl_entry_actions, with a
 * scripted_dialogs object that gives back answers queued beforehand and keeps the messages shown.
 * An answer therefore has to be queued before the call that asks for it. A result of 1 means
 * written, 0 means ended without writing, and -1 means the write failed. The library files named
 * in the rows are not created, as their paths alone are enough.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include "support/file_size_limit.h"
#include "support/scripted_dialogs.h"
#include "support/test_files.h"
#include "views/pbl_entry_actions.h"

namespace tarnvik {

namespace {

using rows = std::vector<pbl_entry_actions::pbg_row>;

using test::read_all;
using test::write_all;

}  // namespace

// The library path lies in a subfolder, which shows two things: the PBG file lands beside the
// library, and the text in it names app.pbl without the folder.
TEST(pbg_file, writes_the_example_byte_for_byte) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("work");
    const QString library = dir.filePath("work/app.pbl");
    test::scripted_dialogs dialogs;
    dialogs.answer_message(1);  // OK to the confirmation
    EXPECT_EQ(pbl_entry_actions::ue_generatepbg({{"w_main.srw", library}, {"d_list.srd", library}},
                                                library),
              1);
    // The example's lines as hexadecimal bytes.
    const QByteArray expected = QByteArray::fromHex(
        "53 61 76 65 20 46 6F 72 6D 61 74 20 76 33 2E 30 28 31 39 39 39 30 31 31 32 29 0D 0A "
        "40 62 65 67 69 6E 20 4C 69 62 72 61 72 69 65 73 0D 0A "
        "20 22 61 70 70 2E 70 62 6C 22 20 22 22 3B 0D 0A "
        "40 65 6E 64 3B 0D 0A "
        "40 62 65 67 69 6E 20 4F 62 6A 65 63 74 73 0D 0A "
        "20 22 77 5F 6D 61 69 6E 2E 73 72 77 22 20 22 61 70 70 2E 70 62 6C 22 3B 0D 0A "
        "20 22 64 5F 6C 69 73 74 2E 73 72 64 22 20 22 61 70 70 2E 70 62 6C 22 3B 0D 0A "
        "40 65 6E 64 3B 0D 0A");
    // Guards the typed bytes themselves, since fromHex() skips the blanks and would also pass over
    // a mistyped character. The lines with their CR LF are 28 + 18 + 16 + 7 + 16 + 26 + 26 + 7 =
    // 144 bytes.
    EXPECT_EQ(expected.size(), 144);
    const QString output = dir.filePath("work/app.pbg");
    EXPECT_EQ(read_all(output), expected);

    // One message asks before the file is written and one reports afterwards; the report needs no
    // queued answer.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].title, "Create PBG-File Information");
    EXPECT_EQ(dialogs.messages[0].text, "Save informations to file\r\n\r\n '" + output + "' ?");
    EXPECT_EQ(dialogs.messages[0].icon, msg_icon::information);
    EXPECT_EQ(dialogs.messages[0].buttons, msg_buttons::ok_cancel);
    EXPECT_EQ(dialogs.messages[1].title, "Create PBG-File");
    EXPECT_EQ(dialogs.messages[1].text, "Saved informations to file '" + output + "'.");
}

TEST(pbg_file, names_come_from_the_library_files_last_extension) {
    // The columns are the library path, the PBG path and the name written inside the file. The
    // last extension alone is swapped, so my.tool.exe gives my.tool.pbg, and the dot in the folder
    // my.dir does not count. The inner name gets .pbl in lower case even for an exe or pbd, but a
    // file without an extension keeps its bare name.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/work/app.pbl", "/work/app.pbg", "app.pbl"},
        {"/bin/tool.pbd", "/bin/tool.pbg", "tool.pbl"},
        {"/bin/my.tool.exe", "/bin/my.tool.pbg", "my.tool.pbl"},
        {"/w/my.app.pbl", "/w/my.app.pbg", "my.app.pbl"},
        {"/my.dir/lib", "/my.dir/lib.pbg", "lib"},
        {"/w/APP.PBL", "/w/APP.pbg", "APP.pbl"},
    };
    for (const auto& [library, output, name] : cases) {
        SCOPED_TRACE(library);
        EXPECT_EQ(pbl_entry_actions::of_pbg_filename(QString::fromUtf8(library)),
                  QString::fromUtf8(output));
        EXPECT_EQ(pbl_entry_actions::of_pbg_libname(QString::fromUtf8(library)),
                  QString::fromUtf8(name));
    }
}

TEST(pbg_file, lists_the_source_rows_of_the_current_library_in_list_order) {
    QTemporaryDir dir;
    const QString library = dir.filePath("app.pbl");
    const QString other = dir.filePath("other.pbl");
    test::scripted_dialogs dialogs;
    dialogs.answer_message(1);
    // Four of the seven rows survive. n_other.sru belongs to another library, w_main.win is no
    // source, and W_UPPER.SRW drops out because the match on .sr is case-sensitive. my.sr stays,
    // so nothing has to follow the .sr.
    EXPECT_EQ(pbl_entry_actions::ue_generatepbg({{"z_last.sru", library},
                                                 {"w_main.win", library},
                                                 {"n_other.sru", other},
                                                 {"W_UPPER.SRW", library},
                                                 {"a.srq", library},
                                                 {"my.sr", library},
                                                 {"w_main.srw", library}},
                                                library),
              1);
    // z_last.sru comes first, as it does in the rows: the names are not sorted.
    EXPECT_EQ(read_all(dir.filePath("app.pbg")),
              "Save Format v3.0(19990112)\r\n@begin Libraries\r\n \"app.pbl\" \"\";\r\n@end;\r\n"
              "@begin Objects\r\n"
              " \"z_last.sru\" \"app.pbl\";\r\n"
              " \"a.srq\" \"app.pbl\";\r\n"
              " \"my.sr\" \"app.pbl\";\r\n"
              " \"w_main.srw\" \"app.pbl\";\r\n"
              "@end;\r\n");
}

TEST(pbg_file, ends_early_with_the_messages_of_each_case) {
    QTemporaryDir dir;
    const QString library = dir.filePath("app.pbl");
    const QString output = dir.filePath("app.pbg");
    // One object serves the whole test, so the messages of the four calls that end early gather in
    // order and are checked together by index.
    test::scripted_dialogs dialogs;

    // An empty list and a list without a fitting source end with an error message before any
    // question, so no answer is queued for these two calls.
    EXPECT_EQ(pbl_entry_actions::ue_generatepbg({}, library), 0);
    EXPECT_EQ(
        pbl_entry_actions::ue_generatepbg({{"w_main.win", library}, {"x.srw", "/o.pbl"}}, library),
        0);
    dialogs.answer_message(2);  // Cancel the confirmation
    EXPECT_EQ(pbl_entry_actions::ue_generatepbg({{"w.srw", library}}, library), 0);
    EXPECT_FALSE(QFile::exists(output));

    write_all(output, "old");
    dialogs.answer_message(2);  // No: keep the file
    // With the file already there, the overwrite question takes the place of the usual
    // confirmation. That is why this call adds one message, not two.
    EXPECT_EQ(pbl_entry_actions::ue_generatepbg({{"w.srw", library}}, library), 0);
    EXPECT_EQ(read_all(output), "old");

    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(dialogs.messages[0].title, "Create PBG-File Error");
    EXPECT_EQ(dialogs.messages[0].text, "No Objects in Library selected");
    EXPECT_EQ(dialogs.messages[1].title, "Create PBG-File Error");
    EXPECT_EQ(dialogs.messages[1].text, "No Sources (*.sr*) found in this list.");
    EXPECT_EQ(dialogs.messages[2].title, "Create PBG-File Information");
    EXPECT_EQ(dialogs.messages[3].title, "Create PBG-File Warning");
    EXPECT_EQ(dialogs.messages[3].text,
              " File '" + output + "' exists!\r\n\r\nOverwrite existing file?");
    EXPECT_EQ(dialogs.messages[3].icon, msg_icon::exclamation);
    EXPECT_EQ(dialogs.messages[3].buttons, msg_buttons::yes_no);

    // Yes replaces it.
    dialogs.messages.clear();
    dialogs.answer_message(1);
    EXPECT_EQ(pbl_entry_actions::ue_generatepbg({{"w.srw", library}}, library), 1);
    EXPECT_TRUE(read_all(output).contains("\"w.srw\" \"app.pbl\";"));
    EXPECT_EQ(dialogs.messages.back().text, "Saved informations to file '" + output + "'.");
}

// A PBG file that cannot be written is reported with the system's reason, not
// praised, and a file that was there stays byte for byte: a full disk no
// longer leaves it empty. A folder in the file's place is refused at once:
// there is no file to ask about overwriting.
TEST(pbg_file, a_file_that_cannot_be_written_is_reported_not_praised) {
    // The size limit makes a write fail with EFBIG, which stands in for a full disk; the expected
    // text is taken from the system because its wording can differ.
    const QString too_large = QString::fromLocal8Bit(std::strerror(EFBIG));
    struct Case {
        const char* what;
        bool folder;     // a folder where the file would go; else an old file
        rlim_t room;     // bytes a file may hold; 0: no limit
        QString reason;  // after the path, with the file's path in place of "<file>"
        bool asks;       // whether the overwrite question comes before the refusal
    };
    const Case cases[] = {
        {"a folder in the file's place", true, 0, "<file> is a folder, not a file.", false},
        {"a full disk over an old file", false, 16, too_large, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString library = dir.filePath("app.pbl");
        const QString output = dir.filePath("app.pbg");
        const QByteArray old_bytes = "Save Format v3.0(19990112)\r\n@begin Libraries\r\n";
        if (c.folder)
            QDir(dir.path()).mkdir("app.pbg");
        else
            write_all(output, old_bytes);
        test::scripted_dialogs dialogs;
        dialogs.answer_message(1);  // Yes, replace it
        {
            // Held in an optional so that the limit exists just in the case that needs it, and in
            // a block of its own so that it ends before the checks. The old file is 46 bytes long
            // and has to be written before a limit of 16 applies.
            std::optional<test::file_size_limit> full;
            if (c.room > 0) {
                full.emplace(c.room);
                if (!full->holds())
                    GTEST_SKIP() << "no file size limit can be set";
            }
            EXPECT_EQ(pbl_entry_actions::ue_generatepbg({{"w_main.srw", library}}, library), -1);
        }
        QStringList titles;
        for (const auto& message : dialogs.messages)
            titles << message.title;
        // The titles show the order of the messages. A folder gives the error alone and leaves the
        // queued Yes unanswered for, while an old file gives the question first.
        EXPECT_EQ(
            titles.join(" / ").toStdString(),
            c.asks ? "Create PBG-File Warning / Create PBG-File Error" : "Create PBG-File Error");
        ASSERT_FALSE(dialogs.messages.empty());
        EXPECT_EQ(dialogs.messages.back().title, "Create PBG-File Error");
        // replace() changes the string it is called on, so it works on a copy of the constant
        // case.
        EXPECT_EQ(dialogs.messages.back().text, "Could not create file '" + output + "'.\r\n" +
                                                    QString(c.reason).replace("<file>", output));
        for (const auto& message : dialogs.messages)
            EXPECT_FALSE(message.text.startsWith("Saved")) << message.text.toStdString();
        if (!c.folder) {
            EXPECT_EQ(read_all(output), old_bytes);
        }
        // The one name expected is the old file or the folder, so a partly written helper file
        // left beside it, hidden or not, would fail here.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"app.pbg"});
    }
}

}  // namespace tarnvik
