/*
 * Checks what happens when a user views, exports or opens an entry of a library, with real library
 * files built for the purpose. The fixture writes a library and notes the offset and size of its
 * entries, which the actions need to find the data. Dialogs, the desktop hand-over and mkdir are
 * replaced by recorders, so a test can see what was asked, opened or created and can make a step
 * fail. The recorders register themselves globally while they live, so they have to be kept in
 * scope around the call under test. Damaged chains, refused folders and full disks are expected to
 * end in a message and to leave no partial result.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "app/app_environment.h"
#include "app/nvo_app.h"
#include "runtime/desktop_handover.h"
#include "support/file_size_limit.h"
#include "support/library_writer/library_writer.h"
#include "support/scoped_env.h"
#include "support/test_files.h"
#include "views/pbl_entry_actions.h"

namespace tarnvik {

namespace {

// Text as a library of `form` stores it: UTF-16LE, or one byte per
// character (the tests use ASCII and Latin-1 characters only).
QByteArray stored(const QString& text, library_form form) {
    if (form == library_form::ansi)
        return text.toLatin1();
    QByteArray bytes;
    for (const QChar c : text) {
        // The low byte goes first: "$" is U+0024 and becomes 24 00. Working on the code units
        // keeps the result independent of the byte order of the machine.
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

using test::read_all;
using test::write_all;

// A library with the given entries written into `dir`; the offsets of their
// first data blocks in `offsets`, by name.
struct built_library {
    QString path;
    std::map<QString, int32_t> offsets;
    std::map<QString, int32_t> sizes;  // their size fields: comment and data bytes
};

// Hands nothing to the desktop: records the URLs it was given, and takes
// them, or refuses them as a desktop without a program to open them does.
class recording_handover {
public:
    QList<QUrl> urls;
    bool takes = true;
    recording_handover() {
        // The handler keeps the address of this object. The destructor therefore has to take it
        // out again, and copying is ruled out, since a copy's destructor would remove the handler
        // while the first object still counts on it.
        desktop_handover::set_handler([this](const QUrl& url) {
            urls << url;
            return takes;
        });
    }
    ~recording_handover() { desktop_handover::set_handler(nullptr); }
    recording_handover(const recording_handover&) = delete;
    recording_handover& operator=(const recording_handover&) = delete;
};

// The folders this test program makes, each with the mode it asks for, while
// a recorder is alive: a folder made open and narrowed afterwards is open to
// others for a moment, which its final mode no longer shows. A recorder can
// also refuse to make them, as a full or read-only disk does.
struct made_folder {
    QByteArray path;
    mode_t mode;
};

class folder_recorder {
public:
    std::vector<made_folder> made;
    int refusal = 0;  // the error every mkdir fails with; 0: each is made
    // There is one slot for the active recorder, so two must not overlap: the second would take
    // the slot, and its end would leave the first without calls.
    folder_recorder() { active_ = this; }
    ~folder_recorder() { active_ = nullptr; }
    folder_recorder(const folder_recorder&) = delete;
    folder_recorder& operator=(const folder_recorder&) = delete;
    static folder_recorder* active() { return active_; }

private:
    static inline folder_recorder* active_ = nullptr;
};

}  // namespace

}  // namespace tarnvik

// Stands in for the C library's mkdir in this program (Qt's included): tells
// the active recorder, and passes the call on unless the recorder refuses it.
extern "C" int mkdir(const char* path, mode_t mode) noexcept {
    using mkdir_function = int (*)(const char*, mode_t);
    // RTLD_NEXT looks for the next mkdir after this one in the search order, which is the real
    // function; a plain call would come back here without end. The lookup runs once, on the first
    // call.
    static const auto next = reinterpret_cast<mkdir_function>(::dlsym(RTLD_NEXT, "mkdir"));
    if (tarnvik::folder_recorder* recorder = tarnvik::folder_recorder::active()) {
        // The path is copied, as the caller's pointer need not outlive the call. Recording comes
        // before the refusal, so a refused attempt is listed too.
        recorder->made.push_back({QByteArray(path), mode});
        if (recorder->refusal != 0) {
            // A caller of mkdir learns the reason from errno, so it has to be set along with the
            // -1 for the message to name the right error.
            errno = recorder->refusal;
            return -1;
        }
    }
    return next(path, mode);
}

namespace tarnvik {

namespace {

class entry_actions_test : public ::testing::Test {
protected:
    // The library of `form` with the entries below, in `dir_`.
    built_library make_library(library_form form) {
        library_writer writer(form);
        for (const auto& [name, text, comment] : entries())
            writer.add_entry({name, stored(text, form), comment});
        // Block 1 of w_broken.srw links back to block 0, so following its chain would go round
        // forever. The entry is 1,200 characters long to have a second block at all, in either
        // form.
        writer.loop_chain(QStringLiteral("w_broken.srw"), 1, 0);
        library_layout layout;
        built_library library;
        // The two forms get different file names, so one test can hold both libraries at once.
        library.path = dir_.filePath(form == library_form::ansi ? QStringLiteral("ansi.pbl")
                                                                : QStringLiteral("unicode.pbl"));
        // An ASSERT macro returns without a value and cannot be used in a function that returns
        // the library, so a failed write is noted here and the function goes on.
        EXPECT_TRUE(writer.write_file(library.path, &layout));
        for (std::size_t i = 0; i < entries().size(); ++i) {
            // The layout is read by index, which relies on the entries having been added in the
            // order of entries().
            library.offsets[std::get<0>(entries()[i])] =
                static_cast<int32_t>(layout.entries[i].blocks.at(0));
            library.sizes[std::get<0>(entries()[i])] = layout.entries[i].payload_size;
        }
        return library;
    }

    static const std::vector<std::tuple<QString, QString, QString>>& entries() {
        // The list covers a source with a lone \n among its CR LF line ends, a source with a
        // comment, an upper-case extension, a compiled entry whose comment has a non-ASCII letter,
        // and the entry to be damaged. "Comment: 11" is 11 characters long and "Kommentär" 9, the
        // lengths that tests pass along by hand.
        static const std::vector<std::tuple<QString, QString, QString>> list = {
            {"w_main.srw", "forward\r\nglobal type w_main from window\nend type\r\n", ""},
            {"n_cst.sru", "global type n_cst from nonvisualobject\r\n", "Comment: 11"},
            {"W_UPPER.SRW", "upper\r\n", ""},
            {"w_main.win", QString(QChar(u'\x01')) + "compiled", "Kommentär"},
            {"w_broken.srw", QString(1200, u'x'), ""},
        };
        return list;
    }

    // The temporary folder, set before the application remembers it.
    QTemporaryDir temp_;
    // Members are built in the order written here, and that order matters: the folder, then TMPDIR
    // pointing to it, then the application environment. They go in reverse, so TMPDIR is restored
    // before the folder is deleted.
    test::scoped_env tmpdir_{"TMPDIR", temp_.path().toLocal8Bit()};
    QTemporaryDir dir_;
    test::app_environment env_;
};

}  // namespace

TEST_F(entry_actions_test, export_files_carry_the_header_lines_in_the_librarys_form) {
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ansi" : "unicode");
        const built_library library = make_library(form);
        for (const auto& [name, text, comment] : entries()) {
            // Its chain loops and cannot be read; tests of their own cover that failure.
            if (name == "w_broken.srw")
                continue;
            SCOPED_TRACE(name.toStdString());
            // The comment length counts characters, not bytes: "Kommentär" is 9 in both forms
            // although it takes 18 bytes in UTF-16.
            const int16_t comment_len = static_cast<int16_t>(comment.size());
            QByteArray data;
            ASSERT_EQ(
                pbl_entry_actions::of_export_data(library.path, name, library.offsets.at(name),
                                                  library.sizes.at(name), comment_len, data),
                1);
            QByteArray expected;
            if (name.endsWith(".win")) {
                // A compiled entry gets no header lines, so its comment runs straight into the
                // data, as the chain stores it.
                expected = stored(comment + text, form);  // the chain, raw
            } else {
                // W_UPPER.SRW takes this branch as well: for an export, an extension in capitals
                // still counts as a source.
                expected = stored("$PBExportHeader$" + name + "\r\n", form);
                if (!comment.isEmpty())
                    expected += stored("$PBExportComments$" + comment + "\r\n", form);
                expected += stored(text, form);
            }
            EXPECT_EQ(data, expected);
        }
    }
    // The first bytes, as an independent check of the form: no byte-order mark.
    QByteArray data;
    const built_library unicode = make_library(library_form::unicode);
    pbl_entry_actions::of_export_data(unicode.path, "w_main.srw", unicode.offsets.at("w_main.srw"),
                                      unicode.sizes.at("w_main.srw"), 0, data);
    EXPECT_TRUE(data.startsWith(QByteArray::fromHex("240050004200")));
    // "$PBExportHeader$" has 16 characters and "w_main.srw" has 10, so the first line end follows
    // 26 characters. In UTF-16 that is byte 52, and a byte-order mark would move it to 54.
    EXPECT_EQ(data.indexOf(QByteArray::fromHex("0d000a00")), 2 * 26);
    const built_library ansi = make_library(library_form::ansi);
    pbl_entry_actions::of_export_data(ansi.path, "w_main.srw", ansi.offsets.at("w_main.srw"),
                                      ansi.sizes.at("w_main.srw"), 0, data);
    EXPECT_TRUE(data.startsWith("$PB"));
    EXPECT_EQ(data.indexOf("\r\n"), 26);
}

TEST_F(entry_actions_test, source_text_splits_off_the_comment_by_its_length) {
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ansi" : "unicode");
        const built_library library = make_library(form);
        // The ANSI and the UTF-16 reader share one signature, so the same checks run on both
        // through a pointer.
        const auto get = form == library_form::ansi ? &pbl_entry_actions::uf_getpbsourcea
                                                    : &pbl_entry_actions::uf_getpbsourcew;
        const int32_t offset = library.offsets.at("n_cst.sru");
        const int32_t size = library.sizes.at("n_cst.sru");
        QString text;
        // The stored chain is the comment followed directly by the source. The length 11 is the
        // one thing that tells where to cut and where to put the line end.
        EXPECT_EQ(get(library.path, "n_cst.sru", offset, size, 11, text), 1);
        EXPECT_EQ(text,
                  "$PBExportComments$Comment: 11\r\nglobal type n_cst from nonvisualobject\r\n");
        // Without a positive length nothing is cut off, and the comment stays glued to the first
        // source line. The negative value must not be used as a position.
        for (const int16_t none : {int16_t{0}, int16_t{-3}}) {
            EXPECT_EQ(get(library.path, "n_cst.sru", offset, size, none, text), 1);
            EXPECT_EQ(text, "Comment: 11global type n_cst from nonvisualobject\r\n");
        }
        // A comment longer than the chain: all of it in the comment line.
        EXPECT_EQ(get(library.path, "W_UPPER.SRW", library.offsets.at("W_UPPER.SRW"),
                      library.sizes.at("W_UPPER.SRW"), 100, text),
                  1);
        // The chain holds 7 characters where 100 are claimed. The first line end is the entry's
        // own, the second closes the comment line, and no source is left to follow.
        EXPECT_EQ(text, "$PBExportComments$upper\r\n\r\n");

        // An unreadable chain is a failure, not a text.
        text = "stale";
        EXPECT_LT(get(library.path, "w_broken.srw", library.offsets.at("w_broken.srw"),
                      library.sizes.at("w_broken.srw"), 0, text),
                  0);
        EXPECT_EQ(text, "");
    }
}

TEST_F(entry_actions_test, view_source_gives_the_sheet_text_or_says_why_not) {
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ansi" : "unicode");
        const built_library library = make_library(form);
        QString text, title;
        env_.dialogs.messages.clear();
        // Unlike the source readers above, the view puts the header line with the entry's name in
        // front and also returns a title for the sheet.
        EXPECT_EQ(pbl_entry_actions::ue_viewsource(library.path, "n_cst.sru",
                                                   library.offsets.at("n_cst.sru"),
                                                   library.sizes.at("n_cst.sru"), 11, text, title),
                  1);
        EXPECT_EQ(text,
                  "$PBExportHeader$n_cst.sru\r\n$PBExportComments$Comment: 11\r\n"
                  "global type n_cst from nonvisualobject\r\n");
        EXPECT_EQ(title, "n_cst.sru");
        EXPECT_EQ(pbl_entry_actions::ue_viewsource(library.path, "W_UPPER.SRW",
                                                   library.offsets.at("W_UPPER.SRW"),
                                                   library.sizes.at("W_UPPER.SRW"), 0, text, title),
                  1);
        EXPECT_EQ(text, "$PBExportHeader$W_UPPER.SRW\r\nupper\r\n");
        EXPECT_EQ(title, "W_UPPER.SRW");
        EXPECT_TRUE(env_.dialogs.messages.empty());

        // A compiled entry: the message, nothing to open.
        EXPECT_EQ(pbl_entry_actions::ue_viewsource(library.path, "w_main.win",
                                                   library.offsets.at("w_main.win"),
                                                   library.sizes.at("w_main.win"), 9, text, title),
                  0);
        ASSERT_EQ(env_.dialogs.messages.size(), 1u);
        EXPECT_EQ(env_.dialogs.messages[0].title, "View Source");
        EXPECT_EQ(env_.dialogs.messages[0].text, "No Source Object selected");
        EXPECT_EQ(env_.dialogs.messages[0].icon, msg_icon::information);
        // The text still held the source of W_UPPER.SRW from the call before, so this shows that
        // it was cleared.
        EXPECT_EQ(text, "");

        // An unreadable chain: a message naming the file and the entry, no text.
        env_.dialogs.messages.clear();
        EXPECT_EQ(pbl_entry_actions::ue_viewsource(
                      library.path, "w_broken.srw", library.offsets.at("w_broken.srw"),
                      library.sizes.at("w_broken.srw"), 0, text, title),
                  -1);
        ASSERT_EQ(env_.dialogs.messages.size(), 1u);
        EXPECT_TRUE(env_.dialogs.messages[0].text.contains("w_broken.srw"));
        EXPECT_TRUE(env_.dialogs.messages[0].text.contains(library.path));
        EXPECT_EQ(text, "");
    }
}

// An entry whose chain has a block that links to itself: each action that
// reads the entry says that it could not, and why, in the words of the
// library's damage reports, with the offset of the block that holds the link.
TEST_F(entry_actions_test, an_entry_whose_block_links_to_itself_is_said_to_be_unreadable_and_why) {
    const QString entry = QStringLiteral("w_self.srw");
    library_writer writer;
    writer.add_entry({QStringLiteral("w_main.srw"), QByteArray("sound\r\n")});
    writer.add_entry({entry, QByteArray(1200, 'x')});
    // Block 1 links to itself. The message has to name this block, which holds the bad link, and
    // not the first block, where reading starts.
    writer.loop_chain(entry, 1, 1);
    library_layout layout;
    const QString path = dir_.filePath(QStringLiteral("self.pbl"));
    ASSERT_TRUE(writer.write_file(path, &layout));
    const auto& blocks = layout.entries.at(1).blocks;
    // The link sits in block 1 and the entry needs more data after it; with fewer blocks the chain
    // could end before the link matters.
    ASSERT_GE(blocks.size(), 3u);
    const int64_t first = blocks.at(0);
    const int32_t size = layout.entries.at(1).payload_size;
    // Offsets appear as eight upper-case hexadecimal digits padded with zeros, so 0x1a00 would
    // read 0x00001A00.
    const QString expected =
        QStringLiteral(
            "The entry w_self.srw of the library %1 could not be read.\r\n"
            "The library is damaged (data block at 0x%2 links back to a block read "
            "before)")
            .arg(QDir::toNativeSeparators(path))
            .arg(QString::number(blocks.at(1), 16).toUpper().rightJustified(8, u'0'));

    struct Case {
        const char* title;
        std::function<int16_t()> act;
    };
    const Case cases[] = {
        {"View Source",
         [&] {
             QString text, title;
             return pbl_entry_actions::ue_viewsource(path, entry, first, size, 0, text, title);
         }},
        {"Export Object",
         [&] { return pbl_entry_actions::ue_export(path, entry, first, size, 0); }},
        {"Export and Run",
         [&] { return pbl_entry_actions::ue_export_and_run(path, entry, first, size, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        env_.dialogs.messages.clear();
        env_.dialogs.file_requests.clear();
        EXPECT_EQ(c.act(), -1);
        // The entry is read before the user is asked for a file name, so no save dialog appears
        // for data that cannot be had.
        EXPECT_TRUE(env_.dialogs.file_requests.empty());
        ASSERT_EQ(env_.dialogs.messages.size(), 1u);
        EXPECT_EQ(env_.dialogs.messages[0].title.toStdString(), c.title);
        EXPECT_EQ(env_.dialogs.messages[0].text.toStdString(), expected.toStdString());
    }
}

TEST_F(entry_actions_test, an_entry_whose_comment_its_size_cannot_hold_is_not_read) {
    // The size an entry states counts its comment first: a comment length
    // past it, in bytes of the library's form, leaves no room for the data,
    // and the comment would take the data, or bytes from past the chain.
    // The check before an action refuses such a row, naming its node block;
    // a row whose comment fits passes.
    struct Case {
        const char* what;
        library_form form;
        int64_t comment_length;  // 0: as written
        bool readable;
    };
    const Case cases[] = {
        {"ansi, as written", library_form::ansi, 0, true},
        {"ansi, 32,767 characters", library_form::ansi, 32767, false},
        {"ansi, as many characters as the size", library_form::ansi, 100, true},
        {"ansi, one past the size", library_form::ansi, 101, false},
        // 60 characters are 120 bytes in UTF-16.
        {"unicode, 60 characters in 100 bytes", library_form::unicode, 60, false},
        {"unicode, 50 characters in 100 bytes", library_form::unicode, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer(c.form);
        writer.add_entry({QStringLiteral("n_cmt.sru"), QByteArray(100, 'c')});
        // This changes the comment length stated in the entry and nothing else. The size stays at
        // 100 bytes, which makes the two contradict each other.
        if (c.comment_length != 0)
            writer.set_entry_field(QStringLiteral("n_cmt.sru"), entry_field::comment_length,
                                   c.comment_length);
        library_layout layout;
        const QString path = dir_.filePath(QStringLiteral("comment.pbl"));
        ASSERT_TRUE(writer.write_file(path, &layout));
        // The row is given the path, name, offset and size, but not the altered comment length.
        // The check can therefore learn of it from the library file alone.
        s_libentry listed;
        listed.s_filename = path;
        listed.s_objectname = QStringLiteral("n_cmt.sru");
        listed.ul_offset = static_cast<int32_t>(layout.entries[0].blocks[0]);
        listed.l_size = layout.entries[0].payload_size;
        // The cases are built around this number: 101 ANSI characters exceed 100 bytes by one,
        // while 50 UTF-16 characters fill them exactly.
        ASSERT_EQ(listed.l_size, 100);
        env_.dialogs.messages.clear();
        EXPECT_EQ(pbl_entry_actions::uf_entry_readable(QStringLiteral("View Source"), listed),
                  c.readable);
        // A readable row has to pass in silence, since the action that follows shows its own
        // result.
        if (c.readable) {
            EXPECT_TRUE(env_.dialogs.messages.empty());
            continue;
        }
        ASSERT_EQ(env_.dialogs.messages.size(), 1u);
        EXPECT_EQ(env_.dialogs.messages[0].title, QStringLiteral("View Source"));
        EXPECT_EQ(
            env_.dialogs.messages[0].text,
            QStringLiteral("The entry n_cmt.sru of the library %1 could not be read.\r\n"
                           "The library is damaged (node block at 0x%2 states a length it "
                           "does not hold)")
                .arg(QDir::toNativeSeparators(path))
                .arg(
                    QString::number(layout.nodes[0].offset, 16).toUpper().rightJustified(8, u'0')));
    }
}

// A chain that does not hold its entry: each action that reads the entry
// says so, naming the block where it shows, and shows or writes nothing,
// where it would give another entry's bytes or a source with bytes missing
// from its middle.
TEST_F(entry_actions_test,
       an_entry_whose_chain_does_not_hold_its_size_is_refused_naming_the_block) {
    const QString entry = QStringLiteral("d_list.srd");
    struct Damage {
        const char* what;
        std::function<void(library_writer&)> damage;
        // The block named (of the layout) and what the message says of it.
        std::function<int64_t(const library_layout&)> block;
        const char* met;
    };
    const Damage damages[] = {
        // d_list's first block links to the second block of w_win's chain:
        // its chain then holds 502 + 502 + 196 bytes of the 1,500 it states,
        // and ends in w_win's last block.
        {"a chain that runs into the middle of another",
         [&](library_writer& w) {
             // The first block still holds 502 bytes of d_list, and the next two are w_win's
             // blocks 1 and 2. The chain ends properly, so the shortage of 300 bytes shows only by
             // comparison with the stated size, and the block named is the last one reached.
             w.set_chain_link(entry, 0, static_cast<int32_t>(w.layout().entries[0].blocks[1]));
         },
         [](const library_layout& l) { return l.entries[0].blocks[2]; },
         "ends its entry's chain short of the entry's size"},
        {"a first block of 0 bytes that links on",
         [](library_writer& w) {
             // The two bytes at offset 8 of a data block are its byte count. With a count of 0 the
             // block still has a link, so skipping over it would lose the first 502 bytes of the
             // entry unnoticed.
             w.patch([](const library_layout& l) { return l.entries[1].blocks[0] + 8; },
                     QByteArray(2, '\0'));
         },
         [](const library_layout& l) { return l.entries[1].blocks[0]; },
         "links on with less than a full block of data"},
        {"a first block with a negative count",
         [](library_writer& w) {
             // The bytes FB FF are 0xFFFB in little-endian order, which is -5 as a signed 16-bit
             // number. Such a count must be refused before it is used as a length.
             w.patch([](const library_layout& l) { return l.entries[1].blocks[0] + 8; },
                     QByteArray("\xFB\xFF", 2));
         },
         [](const library_layout& l) { return l.entries[1].blocks[0]; },
         "states a length it does not hold"},
    };
    recording_handover desktop;
    for (const Damage& d : damages) {
        library_writer writer;
        writer.add_entry({QStringLiteral("w_win.srw"), QByteArray(1200, 'w')});
        writer.add_entry({entry, QByteArray(1500, 'd')});
        // The damage is registered before write_file(), and the patches get the layout passed in
        // because the offsets depend on how the blocks are laid out.
        d.damage(writer);
        library_layout layout;
        const QString path = dir_.filePath(QStringLiteral("chains.pbl"));
        ASSERT_TRUE(writer.write_file(path, &layout));
        const int64_t first = layout.entries.at(1).blocks.at(0);
        const int32_t size = layout.entries.at(1).payload_size;
        ASSERT_EQ(size, 1500);
        // The three values are filled in by one arg() call, so a percent sign in the path cannot
        // be mistaken for a place marker of a later value.
        const QString expected =
            QStringLiteral(
                "The entry d_list.srd of the library %1 could not be read.\r\n"
                "The library is damaged (data block at 0x%2 %3)")
                .arg(QDir::toNativeSeparators(path),
                     QString::number(d.block(layout), 16).toUpper().rightJustified(8, u'0'),
                     QString::fromUtf8(d.met));
        struct Action {
            const char* title;
            std::function<int16_t()> act;
        };
        // These are fresh for each kind of damage and captured by reference, so the check after
        // each action sees whatever the view action left in the text.
        QString text, title;
        const Action actions[] = {
            {"View Source",
             [&] {
                 return pbl_entry_actions::ue_viewsource(path, entry, first, size, 0, text, title);
             }},
            {"Export Object",
             [&] { return pbl_entry_actions::ue_export(path, entry, first, size, 0); }},
            {"Export and Run",
             [&] {
                 return pbl_entry_actions::ue_export_and_run(path, entry, first, size, nullptr);
             }},
        };
        for (const Action& a : actions) {
            SCOPED_TRACE(std::string(d.what) + ": " + a.title);
            env_.dialogs.messages.clear();
            env_.dialogs.file_requests.clear();
            EXPECT_EQ(a.act(), -1);
            EXPECT_TRUE(text.isEmpty());
            EXPECT_TRUE(env_.dialogs.file_requests.empty());
            ASSERT_EQ(env_.dialogs.messages.size(), 1u);
            EXPECT_EQ(env_.dialogs.messages[0].title.toStdString(), a.title);
            EXPECT_EQ(env_.dialogs.messages[0].text.toStdString(), expected.toStdString());
        }
        // The default export folder carries the effective user id in its name. Nothing may turn up
        // there under the entry's name, whether whole or cut short.
        const QString folder =
            QDir(temp_.path()).filePath(QStringLiteral("tarnvik-export-%1").arg(::geteuid()));
        EXPECT_FALSE(QFileInfo::exists(folder + "/d_list.srd"));
        EXPECT_TRUE(desktop.urls.isEmpty());
    }
}

TEST_F(entry_actions_test, a_datawindow_without_its_tool_opens_nothing_and_adds_no_message) {
    const built_library library = make_library(library_form::unicode);
    // The text starts out filled to show that this path clears it too.
    QString text = "stale", title;
    // No tool is configured: the tool interface says so itself.
    EXPECT_EQ(pbl_entry_actions::ue_viewsource(library.path, "d_orders.dwo", 1, 0, 0, text, title),
              -1);
    ASSERT_FALSE(env_.dialogs.messages.empty());
    for (const auto& message : env_.dialogs.messages)
        EXPECT_EQ(message.title, "DW Kastel Config") << message.text.toStdString();
    EXPECT_EQ(text, "");
}

TEST_F(entry_actions_test, export_saves_through_the_save_dialog) {
    const built_library library = make_library(library_form::unicode);
    const QString target = dir_.filePath("out.sru");
    // The name chosen in the dialog differs from the entry's name, which shows that the choice
    // decides where the file goes.
    env_.dialogs.answer_save(target);
    EXPECT_EQ(
        pbl_entry_actions::ue_export(library.path, "n_cst.sru", library.offsets.at("n_cst.sru"),
                                     library.sizes.at("n_cst.sru"), 11),
        1);
    EXPECT_EQ(read_all(target),
              stored("$PBExportHeader$n_cst.sru\r\n$PBExportComments$Comment: 11\r\n"
                     "global type n_cst from nonvisualobject\r\n",
                     library_form::unicode));
    ASSERT_EQ(env_.dialogs.file_requests.size(), 1u);
    const auto& request = env_.dialogs.file_requests[0].request;
    EXPECT_EQ(request.title, "Save");
    // The entry's name is offered as the file name; the filter lists its descriptions and patterns
    // in turn, separated by commas.
    EXPECT_EQ(request.path, "n_cst.sru");
    EXPECT_EQ(request.filter, "PB Object Sources (*.SR*),*.SR*,All Files (*.*),*.*");
    EXPECT_TRUE(env_.dialogs.messages.empty());

    // Cancelled: nothing written.
    env_.dialogs.cancel_file();
    // A cancelled dialog gives 0 and, as the check on messages further down shows, no message.
    EXPECT_EQ(
        pbl_entry_actions::ue_export(library.path, "w_main.win", library.offsets.at("w_main.win"),
                                     library.sizes.at("w_main.win"), 9),
        0);

    // Unreadable: a message, no dialog, nothing written.
    env_.dialogs.file_requests.clear();
    EXPECT_EQ(pbl_entry_actions::ue_export(library.path, "w_broken.srw",
                                           library.offsets.at("w_broken.srw"),
                                           library.sizes.at("w_broken.srw"), 0),
              -1);
    EXPECT_TRUE(env_.dialogs.file_requests.empty());
    ASSERT_EQ(env_.dialogs.messages.size(), 1u);
    EXPECT_TRUE(env_.dialogs.messages[0].text.contains("w_broken.srw"));
    EXPECT_TRUE(env_.dialogs.messages[0].text.contains(library.path));
}

TEST(entry_actions, entry_names_become_safe_file_names) {
    // Both kinds of slash separate folders, whatever the platform, and the part after the last one
    // counts. An empty result means that no usable name is left, which is so for a bare "." or
    // ".." but not for "..w.srw", an ordinary name that begins with dots.
    const std::pair<const char*, const char*> cases[] = {
        {"w_main.srw", "w_main.srw"},
        {"lib\\w_main.srw", "w_main.srw"},
        {"../../etc/passwd", "passwd"},
        {"a/b\\c.sru", "c.sru"},
        {"..", ""},
        {".", ""},
        {"x\\..", ""},
        {"x/..", ""},
        {"x/", ""},
        {"", ""},
        {"..w.srw", "..w.srw"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(pbl_entry_actions::of_safe_filename(QString::fromUtf8(name)),
                  QString::fromUtf8(expected))
            << name;
    // The null character is added as a QChar because a C string would end at it. A system call
    // would cut the name there too, so such a name is refused whole.
    EXPECT_EQ(pbl_entry_actions::of_safe_filename(QStringLiteral("a") + QChar(u'\0') + "b"), "");
}

TEST_F(entry_actions_test, export_and_run_hands_only_sources_to_the_desktop) {
    const built_library library = make_library(library_form::unicode);
    const QTemporaryDir& temp = temp_;
    recording_handover desktop;

    QString written;
    // The comment length is not passed to this action, so it cannot split the comment from the
    // source.
    EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "n_cst.sru",
                                                   library.offsets.at("n_cst.sru"),
                                                   library.sizes.at("n_cst.sru"), &written),
              1);
    const QString folder =
        QDir(temp.path()).filePath(QStringLiteral("tarnvik-export-%1").arg(::geteuid()));
    EXPECT_EQ(written, folder + "/n_cst.sru");
    // In contrast to ue_export there are no header lines here: the file holds the chain as stored,
    // comment first.
    EXPECT_EQ(read_all(written), stored("Comment: 11global type n_cst from nonvisualobject\r\n",
                                        library_form::unicode));
    struct stat info {};
    // lstat() looks at the folder itself and would not follow a link in its place. The mask keeps
    // the permission bits, and 0700 leaves group and others without access.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls[0], QUrl::fromLocalFile(written));
    EXPECT_EQ(desktop.urls[0].scheme(), "file");
    EXPECT_TRUE(env_.dialogs.messages.empty());

    // Another entry is written and not handed over.
    EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "w_main.win",
                                                   library.offsets.at("w_main.win"),
                                                   library.sizes.at("w_main.win"), &written),
              0);
    EXPECT_EQ(written, folder + "/w_main.win");
    EXPECT_EQ(read_all(written), stored(QStringLiteral("Kommentär") + QChar(u'\x01') + "compiled",
                                        library_form::unicode));
    EXPECT_EQ(desktop.urls.size(), 1);
    ASSERT_EQ(env_.dialogs.messages.size(), 1u);
    EXPECT_TRUE(env_.dialogs.messages[0].text.contains("no viewer"));

    // A failed read writes and opens nothing, and says so.
    env_.dialogs.messages.clear();
    EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "w_broken.srw",
                                                   library.offsets.at("w_broken.srw"),
                                                   library.sizes.at("w_broken.srw"), &written),
              -1);
    // The path of the previous success is cleared, so a caller cannot take that older file for
    // this entry's.
    EXPECT_EQ(written, "");
    EXPECT_FALSE(QFile::exists(folder + "/w_broken.srw"));
    EXPECT_EQ(desktop.urls.size(), 1);
    ASSERT_EQ(env_.dialogs.messages.size(), 1u);
    EXPECT_TRUE(env_.dialogs.messages[0].text.contains("w_broken.srw"));

    // A name that climbs out of the folder stays in it.
    EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "../../n_cst.sru",
                                                   library.offsets.at("n_cst.sru"),
                                                   library.sizes.at("n_cst.sru"), &written),
              1);
    EXPECT_EQ(written, folder + "/n_cst.sru");
    // The offset and size are good, so the failure comes from the name: ".." leaves no file name.
    // The count of two URLs below covers the two sources handed over so far.
    EXPECT_EQ(
        pbl_entry_actions::ue_export_and_run(library.path, "..", library.offsets.at("n_cst.sru"),
                                             library.sizes.at("n_cst.sru"), &written),
        -1);
    EXPECT_EQ(desktop.urls.size(), 2);
}

TEST_F(entry_actions_test, export_and_run_refuses_an_export_folder_it_does_not_own_alone) {
    const built_library library = make_library(library_form::unicode);
    const QTemporaryDir& temp = temp_;
    const QString folder =
        QDir(temp.path()).filePath(QStringLiteral("tarnvik-export-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(folder);
    // The target of the link is an empty folder, so a file written through the link would be seen
    // there.
    const QString elsewhere = temp.filePath("elsewhere");
    QDir().mkdir(elsewhere);
    struct Case {
        const char* what;
        std::function<bool()> prepare;  // false: the case cannot be set up here
        QString reason;                 // what the message says of the folder
    };
    const Case cases[] = {
        {"a link to a folder of the user's", [&] { return QFile::link(elsewhere, folder); },
         "is a symbolic link"},
        {"a folder others can read",
         [&] {
             // The mode is set by chmod() because the umask can take bits away from the one given
             // to mkdir().
             return ::mkdir(native.constData(), 0700) == 0 &&
                    ::chmod(native.constData(), 0755) == 0;
         },
         "is open to other users (mode 755)"},
        {"another user's folder",  // only the superuser can give a folder away
         [&] {
             return ::mkdir(native.constData(), 0700) == 0 &&
                    ::chown(native.constData(), 65534, 65534) == 0;
         },
         "belongs to another user"},
        {"a file in its place",
         [&] {
             QFile file(folder);
             return file.open(QIODevice::WriteOnly);
         },
         "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left. remove() takes a file or a link without touching the
        // link's target, and a real folder is then left to removeRecursively().
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        // Changing the owner fails for an ordinary user, so that case is passed over instead of
        // failing the test. The folder it made by then is cleared at the start of the next round.
        if (!c.prepare())
            continue;
        recording_handover desktop;
        env_.dialogs.messages.clear();
        QString written = "stale";
        EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "n_cst.sru",
                                                       library.offsets.at("n_cst.sru"),
                                                       library.sizes.at("n_cst.sru"), &written),
                  -1);
        EXPECT_EQ(written, "");
        // Checked in every case, but it matters for the link: the refusal has to come before the
        // file is written.
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        EXPECT_TRUE(desktop.urls.isEmpty());
        ASSERT_EQ(env_.dialogs.messages.size(), 1u);
        const auto& message = env_.dialogs.messages[0];
        EXPECT_EQ(message.title, "Export and Run");
        EXPECT_TRUE(
            message.text.startsWith("There is no folder to write the entry n_cst.sru into."))
            << message.text.toStdString();
        EXPECT_TRUE(message.text.contains(folder + " " + c.reason)) << message.text.toStdString();
    }
    // The last case left a file in the folder's place. It has to go, or the action would complain
    // about that file and not get as far as making the folder.
    QFile::remove(folder);

    // A folder that cannot be made: the system's reason.
    env_.dialogs.messages.clear();
    {
        // Each mkdir fails with EROFS while this object lives, so a read-only disk can be tested
        // without one. The block ends it before the next part.
        folder_recorder read_only;
        read_only.refusal = EROFS;
        EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "n_cst.sru",
                                                       library.offsets.at("n_cst.sru"),
                                                       library.sizes.at("n_cst.sru")),
                  -1);
    }
    ASSERT_EQ(env_.dialogs.messages.size(), 1u);
    EXPECT_EQ(env_.dialogs.messages[0].text.toStdString(),
              ("There is no folder to write the entry n_cst.sru into.\r\nThe folder " + folder +
               " could not be made: " + qt_error_string(EROFS) + ".")
                  .toStdString());

    // No temporary folder to make it in: the folder the system names.
    const QString gone = temp.filePath("gone");
    const test::scoped_env tmpdir("TMPDIR", QFile::encodeName(gone));
    // The application remembers its temporary folder, so changing TMPDIR alone would have no
    // effect. Clearing the stored value makes it ask again.
    gnv_app()->is_tempdir.clear();
    env_.dialogs.messages.clear();
    EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "n_cst.sru",
                                                   library.offsets.at("n_cst.sru"),
                                                   library.sizes.at("n_cst.sru")),
              -1);
    EXPECT_FALSE(QFileInfo::exists(gone));
    ASSERT_EQ(env_.dialogs.messages.size(), 1u);
    EXPECT_EQ(env_.dialogs.messages[0].text.toStdString(),
              ("There is no folder to write the entry n_cst.sru into.\r\nThe temporary folder " +
               gone + " is not there.")
                  .toStdString());
}

TEST_F(entry_actions_test, the_export_folder_is_made_private_from_the_start) {
    const built_library library = make_library(library_form::unicode);
    recording_handover desktop;
    const QString folder =
        QDir(temp_.path()).filePath(QStringLiteral("tarnvik-export-%1").arg(::geteuid()));
    // Declared outside the block so that the recorded calls can still be examined after the
    // recorder is gone.
    std::vector<made_folder> made;
    {
        const folder_recorder recorder;
        EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "n_cst.sru",
                                                       library.offsets.at("n_cst.sru"),
                                                       library.sizes.at("n_cst.sru")),
                  1);
        made = recorder.made;
    }
    // Other folders may be made during the call, so the export folder is looked up by its path in
    // the encoding that mkdir gets.
    const auto it = std::find_if(made.begin(), made.end(), [&](const made_folder& f) {
        return f.path == QFile::encodeName(folder);
    });
    ASSERT_NE(it, made.end()) << "the folder was not made through mkdir";
    // The mode as requested is compared, without a mask: a wider request narrowed later by chmod()
    // or the umask would fail here though the finished folder looks right.
    EXPECT_EQ(it->mode, 0700u);
}

TEST_F(entry_actions_test, a_hand_over_the_desktop_refuses_names_the_written_file) {
    const built_library library = make_library(library_form::unicode);
    recording_handover desktop;
    desktop.takes = false;  // no xdg-open, or no program for the kind of file
    QString written;
    EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "n_cst.sru",
                                                   library.offsets.at("n_cst.sru"),
                                                   library.sizes.at("n_cst.sru"), &written),
              0);
    const QString folder =
        QDir(temp_.path()).filePath(QStringLiteral("tarnvik-export-%1").arg(::geteuid()));
    // The result is 0, but the data was saved before the hand-over. The file stays and its path is
    // returned, so the user can still open it by hand.
    EXPECT_EQ(written, folder + "/n_cst.sru");
    EXPECT_EQ(read_all(written), stored("Comment: 11global type n_cst from nonvisualobject\r\n",
                                        library_form::unicode));
    // The URL was offered once and not tried again after the refusal.
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(written)});
    ASSERT_EQ(env_.dialogs.messages.size(), 1u);
    EXPECT_EQ(env_.dialogs.messages[0].title, "Export and Run");
    EXPECT_EQ(env_.dialogs.messages[0].icon, msg_icon::exclamation);
    EXPECT_TRUE(env_.dialogs.messages[0].text.contains(written))
        << env_.dialogs.messages[0].text.toStdString();
}

TEST_F(entry_actions_test, the_desktops_opener_that_finds_no_viewer_is_reported_when_it_ends) {
    // xdg-open answers 3 when no program on the desktop opens the file, 4
    // when the one it ran failed, and 0 when a viewer took it; a stand-in of
    // that name early in PATH answers as told and notes what it was given.
    struct Case {
        int exit_code;
        bool reported;
    };
    const Case cases[] = {{3, true}, {4, true}, {0, false}};
    const built_library library = make_library(library_form::ansi);
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opened = QDir(bin.path()).filePath(QStringLiteral("opened"));
    const test::scoped_env path("PATH",
                                (bin.path() + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit_code);
        env_.dialogs.messages.clear();
        // The note of the round before would hold the same path and could hide that the opener was
        // not started this time.
        QFile::remove(opened);
        QFile script(QDir(bin.path()).filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // printf '%s' adds no line end, so the note holds exactly the argument. The markers %1 and
        // %2 become the note's path and the exit code.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                         .arg(opened)
                         .arg(c.exit_code)
                         .toLocal8Bit());
        // Closing writes out the buffered text and ends the write access; a script still open for
        // writing may be refused when it is to be run.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QString written;
        EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "n_cst.sru",
                                                       library.offsets.at("n_cst.sru"),
                                                       library.sizes.at("n_cst.sru"), &written),
                  1);  // handed over: whether a viewer takes it is known later
        // No events have been processed since the start, so the exit code cannot have been
        // reported yet, not even when the script has already ended.
        EXPECT_TRUE(env_.dialogs.messages.empty());
        // The opener has ended once the program no longer keeps a process.
        const QDeadlineTimer deadline(10000);
        // The end of the process is learned through events, so they have to be processed here.
        // After ten seconds the loop gives up, and the ASSERT below tells a timeout from an end.
        while (!deadline.hasExpired() &&
               !QCoreApplication::instance()->findChildren<QProcess*>().isEmpty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // processEvents() leaves objects marked with deleteLater() waiting when no event loop
            // runs. Without this line a finished QProcess could stay a child of the application
            // until the deadline.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_TRUE(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
        // The opener gets a plain path and not a file URL.
        EXPECT_EQ(read_all(opened), written.toLocal8Bit());
        if (c.reported) {
            ASSERT_EQ(env_.dialogs.messages.size(), 1u);
            EXPECT_EQ(env_.dialogs.messages[0].title, "Export and Run");
            EXPECT_EQ(env_.dialogs.messages[0].icon, msg_icon::exclamation);
            EXPECT_EQ(
                env_.dialogs.messages[0].text.toStdString(),
                ("The desktop could not open n_cst.sru.\r\nIts data was saved to " + written + ".")
                    .toStdString());
        } else {
            EXPECT_TRUE(env_.dialogs.messages.empty());
        }
    }
}

TEST_F(entry_actions_test, an_entry_named_like_a_library_is_refused_by_its_file_name) {
    library_writer writer(library_form::ansi);
    // The extension is in capitals, so the test also shows that the refusal does not depend on
    // lower case.
    writer.add_entry({"copy.PBL", "data", ""});
    library_layout layout;
    const QString path = dir_.filePath("refused.pbl");
    ASSERT_TRUE(writer.write_file(path, &layout));
    recording_handover desktop;
    QString written = "stale";
    // The entry itself is readable, so the -1 is due to the file name. No folder is configured,
    // hence the default export folder in the expected path.
    EXPECT_EQ(pbl_entry_actions::ue_export_and_run(
                  path, "copy.PBL", static_cast<int32_t>(layout.entries.at(0).blocks.at(0)),
                  layout.entries.at(0).payload_size, &written),
              -1);
    const QString refused =
        QDir(temp_.path()).filePath(QStringLiteral("tarnvik-export-%1/copy.PBL").arg(::geteuid()));
    EXPECT_EQ(written, "");
    EXPECT_FALSE(QFileInfo::exists(refused));
    EXPECT_TRUE(desktop.urls.isEmpty());
    ASSERT_EQ(env_.dialogs.messages.size(), 1u);
    EXPECT_EQ(env_.dialogs.messages[0].title, "FileWrite");
    EXPECT_EQ(env_.dialogs.messages[0].text.toStdString(),
              ("This File Suffix is not allowed\r\n" + refused).toStdString());
}

TEST_F(entry_actions_test, export_and_run_writes_into_the_configured_folder) {
    const built_library library = make_library(library_form::ansi);
    recording_handover desktop;
    QTemporaryDir target;
    // The setting takes the place of the default: the file goes straight into this folder, without
    // a tarnvik-export subfolder.
    ASSERT_EQ(gnv_app()->uf_setprofilestring("DW_Kastel", "TempDir", target.path()), 1);
    QString written;
    EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "w_main.srw",
                                                   library.offsets.at("w_main.srw"),
                                                   library.sizes.at("w_main.srw"), &written),
              1);
    EXPECT_EQ(written, target.path() + "/w_main.srw");
    EXPECT_EQ(read_all(written), "forward\r\nglobal type w_main from window\nend type\r\n");
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(written)});

    // A folder that is not there: nothing written, nothing opened, a message.
    ASSERT_EQ(gnv_app()->uf_setprofilestring("DW_Kastel", "TempDir", target.filePath("missing/")),
              1);
    EXPECT_EQ(pbl_entry_actions::ue_export_and_run(library.path, "w_main.srw",
                                                   library.offsets.at("w_main.srw"),
                                                   library.sizes.at("w_main.srw"), &written),
              -1);
    // Still the one URL from the first export, so the failed one opened nothing.
    EXPECT_EQ(desktop.urls.size(), 1);
    ASSERT_EQ(env_.dialogs.messages.size(), 1u);
    EXPECT_EQ(env_.dialogs.messages[0].text.toStdString(),
              ("There is no folder to write the entry w_main.srw into.\r\nThe folder " +
               target.filePath("missing/") + " is not there.")
                  .toStdString());
}

// On a full disk neither export replaces a file that was there: the old one
// stays byte for byte, nothing is left beside it, no viewer is handed a cut
// file, and the message names the file with the system's reason.
TEST_F(entry_actions_test, an_export_on_a_full_disk_keeps_the_old_file_and_says_why) {
    const built_library library = make_library(library_form::ansi);
    recording_handover desktop;
    QTemporaryDir target;
    ASSERT_EQ(gnv_app()->uf_setprofilestring("DW_Kastel", "TempDir", target.path()), 1);
    const QString too_large = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString path = target.filePath("w_main.srw");
    const QByteArray old_bytes = "$PBExportHeader$w_main.srw\r\nan older export\r\n";
    struct Case {
        // The calls are kept as functions so that they run later, inside the size limit. Both work
        // on the same path, one through the save dialog and one through the configured folder.
        const char* what;
        std::function<int16_t()> run;
        int16_t result;
        QString title, text;
    };
    const Case cases[] = {
        {"Export Object",
         [&] {
             env_.dialogs.answer_save(path);
             env_.dialogs.answer_message(1);  // Yes, replace it
             return pbl_entry_actions::ue_export(library.path, "w_main.srw",
                                                 library.offsets.at("w_main.srw"),
                                                 library.sizes.at("w_main.srw"), 0);
         },
         0, "FileWrite", "The file could not be written:\r\n" + path + "\r\n" + too_large},
        {"Export and Run",
         [&] {
             return pbl_entry_actions::ue_export_and_run(library.path, "w_main.srw",
                                                         library.offsets.at("w_main.srw"),
                                                         library.sizes.at("w_main.srw"));
         },
         -1, "Export and Run", "The file " + path + " could not be written.\r\n" + too_large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case and before the limit is set, because these 45 bytes would not
        // fit into 16 either.
        write_all(path, old_bytes);
        env_.dialogs.messages.clear();
        {
            // The entry's text has 50 bytes, so the write breaks off partway instead of failing at
            // the start. The block lifts the limit before the results are examined.
            test::file_size_limit full(16);
            if (!full.holds())
                GTEST_SKIP() << "no file size limit can be set";
            EXPECT_EQ(c.run(), c.result);
        }
        EXPECT_EQ(read_all(path), old_bytes);
        // Hidden files are listed too, so a helper file left over from the broken write would
        // show.
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"w_main.srw"});
        ASSERT_FALSE(env_.dialogs.messages.empty());
        // The last message is the one compared, since the export through the dialog can ask about
        // overwriting before it fails.
        EXPECT_EQ(env_.dialogs.messages.back().title, c.title);
        EXPECT_EQ(env_.dialogs.messages.back().text.toStdString(), c.text.toStdString());
        EXPECT_TRUE(desktop.urls.isEmpty());
    }
}

}  // namespace tarnvik
