#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/app_environment.h"
#include "app/w_lib_frame.h"
#include "lists/udw_base.h"
#include "runtime/dialogs.h"
#include "runtime/window_state.h"
#include "support/damaged_list_text.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/settle.h"
#include "support/test_files.h"
#include "views/w_s_library_object_info.h"

namespace tarnvik {

namespace {

using test::settle;

QStringList headers(udw_base& list) {
    QStringList texts;
    for (const auto& c : list.shown_columns())
        texts << c.header;
    return texts;
}

QStringList row_texts(udw_base& list) {
    QStringList rows;
    const auto columns = list.shown_columns();
    for (int32_t row = 1; row <= list.RowCount(); ++row) {
        QStringList cells;
        for (const auto& c : columns)
            cells << list.GetItemString(row, c.object);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

class w_s_library_object_info_test : public ::testing::Test {
protected:
    w_s_library_object_info_test() : frame(env.open_frame()) {}
    ~w_s_library_object_info_test() override {
        frame.mdi_1()->closeAllSubWindows();
        settle();
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = env.path(name);
        test::write_all(path, bytes);
        return path;
    }

    static library_writer one_entry(library_form form) {
        library_writer writer(form);
        writer.add_entry({QStringLiteral("w_main.srw"), source_data(form, QStringLiteral("x")),
                          QString(), 1330716950});
        return writer;
    }

    test::app_environment env;
    w_lib_frame& frame;
};

}  // namespace

TEST_F(w_s_library_object_info_test, lists_the_check_out_records_in_chain_order) {
    library_writer writer = one_entry(library_form::ansi);
    writer.set_object_info(checkout_records({{"c:\\work\\app.pbl", "w_main.srw", "anna", 'o'},
                                             {"c:\\work\\app.pbl", "n_util.sru", "bo", 'r'}}));
    const QString path = write(QStringLiteral("app.pbl"), writer.build());

    w_s_library_object_info* sheet = w_s_library_object_info::open_sheet(frame, path);
    ASSERT_NE(sheet, nullptr);
    settle();
    EXPECT_EQ(sheet->windowTitle(), path);
    EXPECT_EQ(sheet->dw_1->DataObject(), "dw_lib_object_info");
    EXPECT_EQ(headers(*sheet->dw_1), (QStringList{"Library", "Objectname", "Username", "Info"}));
    EXPECT_EQ(row_texts(*sheet->dw_1), (QStringList{"c:\\work\\app.pbl|w_main.srw|anna|o",
                                                    "c:\\work\\app.pbl|n_util.sru|bo|r"}));
    EXPECT_EQ(frame.wf_getsheetcount(), 1);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(w_s_library_object_info_test, lists_the_source_control_pairs_of_either_form) {
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ANSI" : "Unicode");
        library_writer writer = one_entry(form);
        writer.set_object_info(scc_records(form, {{"w_main.srw", "1.4"}, {"n_ä.sru", "12"}}));
        const QString path = write(QStringLiteral("scc.pbl"), writer.build());
        w_s_library_object_info* sheet = w_s_library_object_info::open_sheet(frame, path);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->dw_1->DataObject(), "dw_lib_scc_info");
        EXPECT_EQ(headers(*sheet->dw_1), (QStringList{"Objectname", "Version"}));
        EXPECT_EQ(row_texts(*sheet->dw_1),
                  (QStringList{"w_main.srw|1.4", QStringLiteral("n_ä.sru|12")}));
    }
}

// A DLL or executable with a library appended, named as a PBL: its records
// are those the library's own header names, where the library starts behind
// the program, and the library is not told damaged.
TEST_F(w_s_library_object_info_test, a_library_appended_to_a_program_lists_its_records) {
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ANSI" : "Unicode");
        library_writer writer = one_entry(form);
        writer.set_object_info(checkout_records({{"c:\\work\\app.pbl", "w_main.srw", "anna", 'o'},
                                                 {"c:\\work\\app.pbl", "n_util.sru", "bo", 'r'}}));
        writer.set_executable(pe_stub(1300));
        env.dialogs.messages.clear();
        const QString path = write(QStringLiteral("app_dll.pbl"), writer.build());

        w_s_library_object_info* sheet = w_s_library_object_info::open_sheet(frame, path);
        ASSERT_NE(sheet, nullptr);
        settle();
        EXPECT_TRUE(env.dialogs.messages.empty())
            << env.dialogs.messages.front().text.toStdString();
        EXPECT_EQ(sheet->dw_1->DataObject(), "dw_lib_object_info");
        EXPECT_EQ(row_texts(*sheet->dw_1), (QStringList{"c:\\work\\app.pbl|w_main.srw|anna|o",
                                                        "c:\\work\\app.pbl|n_util.sru|bo|r"}));
        window_of(sheet)->close();
        settle();
    }
}

TEST_F(w_s_library_object_info_test, a_library_without_object_info_shows_an_empty_list) {
    const QString path = write(QStringLiteral("plain.pbl"), one_entry(library_form::ansi).build());
    w_s_library_object_info* sheet = w_s_library_object_info::open_sheet(frame, path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), path);
    EXPECT_TRUE(sheet->dw_1->DataObject().isEmpty());
    EXPECT_EQ(sheet->dw_1->RowCount(), 0);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(w_s_library_object_info_test, real_libraries_without_object_info_give_empty_sheets) {
    // None of the shared libraries names an object-info chain in its header.
    for (const char* name : {"test_app.pbl", "webservice_sendmail.pbl", "pfewnsrv.pbl"}) {
        SCOPED_TRACE(name);
        const auto fixture =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(name));
        if (!fixture)
            GTEST_SKIP() << "shared fixtures absent";
        const QString path = env.path(QString::fromUtf8(name));
        ASSERT_TRUE(QFile::copy(*fixture, path));
        w_s_library_object_info* sheet = w_s_library_object_info::open_sheet(frame, path);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle(), path);
        EXPECT_TRUE(sheet->dw_1->DataObject().isEmpty());
        EXPECT_EQ(sheet->dw_1->RowCount(), 0);
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(w_s_library_object_info_test, a_damaged_chain_is_said_and_lists_nothing) {
    std::vector<checkout_record> records;
    for (int i = 0; i < 40; ++i)
        records.push_back({"c:\\work\\app.pbl", QStringLiteral("w_%1.srw").arg(i), "anna", 'o'});
    library_writer writer = one_entry(library_form::ansi);
    writer.set_object_info(checkout_records(records));
    const library_layout layout = writer.layout();
    ASSERT_GE(layout.object_info_blocks.size(), 2u);
    // The file ends inside the chain's last block.
    writer.truncate_to(layout.object_info_blocks.back() + 100);
    const QString path = write(QStringLiteral("cut.pbl"), writer.build());

    w_s_library_object_info* sheet = w_s_library_object_info::open_sheet(frame, path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->dw_1->RowCount(), 0);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Object Info");
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(path));
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(QStringLiteral("The library is damaged")));
}

// Each damage of the chain is said once, in the words the library's damage
// reports use, whatever the read went on past; no record of the chain is
// listed, so that none read from past the damage is shown as sound.
TEST_F(w_s_library_object_info_test, every_damage_of_the_chain_is_said_and_lists_no_record) {
    std::vector<checkout_record> checkouts;
    for (int i = 0; i < 40; ++i)
        checkouts.push_back({QStringLiteral("c:\\libs\\lib_%1.pbl").arg(i),
                             QStringLiteral("w_%1.sru").arg(i), QStringLiteral("user%1").arg(i),
                             'o'});
    std::vector<std::pair<QString, QString>> pairs;
    for (int i = 0; i < 100; ++i)
        pairs.push_back({QStringLiteral("w_%1.srw").arg(i), QStringLiteral("1.%1").arg(i)});
    // A field of the chain's block `block`, from its start.
    const auto in_block = [](int block, int64_t field) {
        return [=](const library_layout& l) { return l.object_info_blocks.at(block) + field; };
    };
    // The link of the chain's block `block` to its block `target`, or to the
    // offset `raw` for a target below 0.
    const auto relink = [](int block, int target, int32_t raw = 0) {
        return [=](library_writer& w) {
            const library_layout l = w.layout();
            w.patch_i32(
                [=](const library_layout& at) { return at.object_info_blocks.at(block) + 4; },
                target >= 0 ? static_cast<int32_t>(l.object_info_blocks.at(target)) : raw);
        };
    };
    struct Case {
        const char* what;
        library_form form;
        bool scc;
        std::function<void(library_writer&)> damage;
        int block;  // the chain's block named
        const char* words;
    };
    const auto used = [&](int16_t length) {
        QByteArray bytes(2, '\0');
        bytes[0] = static_cast<char>(length & 0xFF);
        bytes[1] = static_cast<char>((length >> 8) & 0xFF);
        return [=](library_writer& w) { w.patch(in_block(1, 8), bytes); };
    };
    const Case cases[] = {
        {"-1 bytes", library_form::ansi, false, used(-1), 1, "states a length it does not hold"},
        {"0 bytes", library_form::ansi, false, used(0), 1,
         "links on with less than a full block of data"},
        {"300 bytes", library_form::ansi, false, used(300), 1,
         "links on with less than a full block of data"},
        {"503 bytes", library_form::ansi, false, used(503), 1, "states a length it does not hold"},
        {"a lost tag", library_form::ansi, false,
         [&](library_writer& w) { w.patch(in_block(1, 0), "XXXX"); }, 1,
         "does not begin with its tag"},
        {"source control, -1 bytes", library_form::unicode, true, used(-1), 1,
         "states a length it does not hold"},
        {"source control, a lost tag", library_form::ansi, true,
         [&](library_writer& w) { w.patch(in_block(1, 0), "XXXX"); }, 1,
         "does not begin with its tag"},
        {"a length past the header's", library_form::ansi, false,
         [](library_writer& w) { w.patch_i32([](const library_layout&) { return 288; }, 100); }, 0,
         "takes the chain past the length the library header states"},
        {"a loop", library_form::ansi, false, relink(1, 0), 1, "links back to a block read before"},
        {"a link past the end", library_form::ansi, false, relink(1, -1, 1 << 30), 1,
         "links past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = one_entry(c.form);
        writer.set_object_info(c.scc ? scc_records(c.form, pairs) : checkout_records(checkouts));
        c.damage(writer);
        library_layout layout;
        const QString path = write(QStringLiteral("damaged.pbl"), writer.build(&layout));
        ASSERT_GE(layout.object_info_blocks.size(), 3u);
        env.dialogs.messages.clear();

        w_s_library_object_info* sheet = w_s_library_object_info::open_sheet(frame, path);
        ASSERT_NE(sheet, nullptr);
        settle();
        EXPECT_EQ(sheet->dw_1->RowCount(), 0) << row_texts(*sheet->dw_1).join("\n").toStdString();
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "Object Info");
        EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::exclamation);
        EXPECT_EQ(env.dialogs.messages[0].text,
                  path + "\r\n" +
                      test::damaged_list_text("object-info block",
                                              layout.object_info_blocks[c.block], c.words));
        window_of(sheet)->close();
        settle();
    }
}

// The header's own fields are damage where they cannot hold what they say:
// a link of 0 names no chain, so a length beside it is one the header does
// not hold, and a file that ends inside the header cuts it. Both are said
// once, as the header's faults are, and list nothing. A link of 0 with a
// length of 0 is a library without object info: nothing is said.
TEST_F(w_s_library_object_info_test, the_headers_own_faults_of_the_chain_are_said) {
    // The header's fields: the chain's first block and its length (ANSI at
    // 284 and 288, Unicode at 558 and 562).
    const auto header_i32 = [](int64_t at, int32_t value) {
        return [=](library_writer& w) {
            w.patch_i32([=](const library_layout&) { return at; }, value);
        };
    };
    const auto cut_at = [](int64_t size) {
        return [=](library_writer& w) { w.truncate_to(size); };
    };
    struct Case {
        const char* what;
        library_form form;
        bool object_info;  // the header names a chain as built
        std::function<void(library_writer&)> damage;
        const char* words;  // after "library header at 0x00000000"; none for silence
    };
    const Case cases[] = {
        {"no chain, no length", library_form::ansi, false, [](library_writer&) {}, nullptr},
        {"no chain, a length", library_form::ansi, false, header_i32(288, 100),
         "states a length it does not hold"},
        {"no chain, a length, Unicode", library_form::unicode, false, header_i32(562, 4),
         "states a length it does not hold"},
        {"the link taken from a chain", library_form::ansi, true, header_i32(284, 0),
         "states a length it does not hold"},
        {"cut inside the header behind the chain's fields", library_form::ansi, true, cut_at(300),
         "cannot be read whole"},
        {"cut inside the header behind the chain's fields, Unicode", library_form::unicode, true,
         cut_at(600), "cannot be read whole"},
        {"cut inside the header, no chain", library_form::ansi, false, cut_at(400),
         "cannot be read whole"},
        // The header holds the link: its block past the end is the header's fault.
        {"the link past the end", library_form::ansi, true, header_i32(284, 1 << 30),
         "links past the end of the file"},
        {"the link past the end, Unicode", library_form::unicode, true, header_i32(558, 1 << 30),
         "links past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = one_entry(c.form);
        if (c.object_info)
            writer.set_object_info(
                checkout_records({{"c:\\work\\app.pbl", "w_main.srw", "anna", 'o'}}));
        c.damage(writer);
        const QString path = write(QStringLiteral("header.pbl"), writer.build());
        env.dialogs.messages.clear();

        w_s_library_object_info* sheet = w_s_library_object_info::open_sheet(frame, path);
        ASSERT_NE(sheet, nullptr);
        settle();
        EXPECT_EQ(sheet->dw_1->RowCount(), 0);
        if (c.words == nullptr) {
            EXPECT_TRUE(env.dialogs.messages.empty());
        } else {
            ASSERT_EQ(env.dialogs.messages.size(), 1u);
            EXPECT_EQ(env.dialogs.messages[0].title, "Object Info");
            EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::exclamation);
            EXPECT_EQ(env.dialogs.messages[0].text,
                      path + "\r\n" + test::damaged_list_text("library header", 0, c.words));
        }
        window_of(sheet)->close();
        settle();
    }
}

// The header's link to the chain may lead to a block of another kind: the
// library header itself (behind a program: in a PBL the header lies at 0,
// and a link of 0 names no chain), or the root node block. The block there
// is named by what it is, once, and nothing is listed.
TEST_F(w_s_library_object_info_test, a_link_to_the_header_or_a_node_block_names_that_block) {
    struct Case {
        const char* what;
        library_form form;
        qsizetype stub;     // the program's bytes before the library; 0 for a PBL
        bool to_root;       // the link leads to the root node block, else to the header
        const char* block;  // what stands where the link leads
    };
    const Case cases[] = {
        {"the root node", library_form::ansi, 0, true, "node block"},
        {"the root node, Unicode", library_form::unicode, 0, true, "node block"},
        {"the header of a library appended", library_form::unicode, 1024, false, "library header"},
        {"the header of a library appended off the grid", library_form::ansi, 1300, false,
         "library header"},
        {"the root node of a library appended off the grid, Unicode", library_form::unicode, 1300,
         true, "node block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = one_entry(c.form);
        writer.set_object_info(
            checkout_records({{"c:\\work\\app.pbl", "w_main.srw", "anna", 'o'}}));
        if (c.stub > 0)
            writer.set_executable(pe_stub(c.stub));
        const library_layout sound = writer.layout();
        const int64_t target = c.to_root ? sound.root_node : sound.library_start;
        // The chain's first block: ANSI at 284 from the library's start,
        // Unicode at 558.
        const int64_t link = sound.library_start + (c.form == library_form::unicode ? 558 : 284);
        writer.patch_i32([=](const library_layout&) { return link; }, static_cast<int32_t>(target));
        const QString path = write(QStringLiteral("linked.pbl"), writer.build());
        env.dialogs.messages.clear();

        w_s_library_object_info* sheet = w_s_library_object_info::open_sheet(frame, path);
        ASSERT_NE(sheet, nullptr);
        settle();
        EXPECT_EQ(sheet->dw_1->RowCount(), 0);
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "Object Info");
        EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::exclamation);
        EXPECT_EQ(env.dialogs.messages[0].text,
                  path + "\r\n" +
                      test::damaged_list_text(c.block, target, "is linked as an object-info block"))
            << env.dialogs.messages[0].text.toStdString();
        window_of(sheet)->close();
        settle();
    }
}

TEST_F(w_s_library_object_info_test, a_file_without_a_library_is_named_and_the_sheet_closes) {
    // Bytes that a header read would take at face value: "HDR*" is missing,
    // but a chain offset stands where the header keeps it.
    QByteArray bytes(4096, '\0');
    bytes.replace(0, 8, "notalib!");
    const QString path = write(QStringLiteral("fake.pbl"), bytes);
    EXPECT_EQ(w_s_library_object_info::open_sheet(frame, path), nullptr);
    settle();
    EXPECT_EQ(frame.wf_getsheetcount(), 0);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Object Info");
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(path));
}

TEST_F(w_s_library_object_info_test, takes_the_window_state_the_frame_noted) {
    library_writer writer = one_entry(library_form::ansi);
    const QString path = write(QStringLiteral("app.pbl"), writer.build());
    frame.ie_windowstate = window_state::maximized;
    w_s_library_object_info* sheet = w_s_library_object_info::open_sheet(frame, path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(window_state_of(sheet), window_state::maximized);
    // Two openings, two sheets with libraries of their own.
    w_s_library_object_info* again = w_s_library_object_info::open_sheet(frame, path);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, sheet);
    EXPECT_NE(again->inv_library.get(), sheet->inv_library.get());
    EXPECT_EQ(frame.wf_getsheetcount(), 2);
}

}  // namespace tarnvik
