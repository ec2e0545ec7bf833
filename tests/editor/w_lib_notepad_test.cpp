/*
 * Tests the editor sheet from the outside: each test opens sheets through the frame's menu, its
 * file opening or a registered request, lets the event loop settle, and then asks for the active
 * sheet. Results are read back from the control with Scintilla messages, from the sheet's title
 * and fields, and from the dialogs the test environment records. The openers live in a registry
 * shared by the whole process, so the fixture fills it before a test and empties it afterwards.
 * Settling before reading matters, because activation, layout and the caret report may arrive only
 * with later events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "app/app_environment.h"
#include "app/globals.h"
#include "app/n_appobject.h"
#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"
#include "controls/uo_comctl_statusbar.h"
#include "editor/editor_openers.h"
#include "editor/scilexer_probe.h"
#include "editor/w_lib_notepad.h"
#include "menus/m_frame.h"
#include "runtime/menu_item.h"
#include "runtime/units.h"
#include "runtime/window_state.h"
#include "support/file_modes_bind.h"
#include "support/settle.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

// Scintilla's lexer numbers and the style numbers the two lexers give.
constexpr long sclex_sql = 7;
constexpr long sclex_cppnocase = 35;
constexpr long style_comment_line = 2;
constexpr long style_word = 5;
constexpr long style_string = 6;

using test::send;
using test::settle;
using test::text_of;

// The style of the first character of `word` in the document.
long style_at(const u_scilexer& editor, const QString& word) {
    // indexOf counts UTF-16 units while Scintilla positions count bytes, so the text before the
    // word is measured as UTF-8. For "€x" the word "x" has index 1 but byte position 3.
    const qsizetype at = text_of(editor).indexOf(word);
    // A word that is absent gives -1, which matches none of the expected style numbers, so the
    // comparison fails instead of reading the style of some other character.
    if (at < 0)
        return -1;
    const long position = static_cast<long>(text_of(editor).left(at).toUtf8().size());
    return send(editor, QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position));
}

// Types `text` into `editor` key by key; characters without a key of their
// own come as key events that carry only their text, as a keyboard layout
// that has them sends them.
void type(QWidget& editor, const QString& text) {
    // The loop takes one UTF-16 unit per key, so `text` has to stay within the characters that fit
    // one unit, as the euro sign, the low quote and the no-break space do.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(&editor, QString(c));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&editor, &release);
    }
}

// The text of the sheet's status part.
QString status_text(w_lib_notepad& sheet) {
    QString text;
    sheet.uo_statusbar->of_gettext(0, text);
    return text;
}

// Lets the event loop run until the status part reads `expected` (the editor
// reports its caret when it has painted), at most two seconds: the text then.
QString wait_for_status(w_lib_notepad& sheet, const QString& expected) {
    // The last text read is returned even when the time runs out, so a failing comparison prints
    // what the status part really showed rather than just reporting a timeout.
    QDeadlineTimer deadline(2000);
    while (status_text(sheet) != expected && !deadline.hasExpired())
        QTest::qWait(10);
    return status_text(sheet);
}

QString style_font(const u_scilexer& editor, int style) {
    // Scintilla writes the font name into memory the caller owns. The buffer is filled with zeros,
    // so it reads as an empty name if nothing is written, and the cast picks the SendScintilla
    // overload that takes a pointer.
    QByteArray buffer(256, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, static_cast<unsigned long>(style),
                         static_cast<void*>(buffer.data()));
    return QString::fromUtf8(buffer.constData());
}

// GoogleTest builds a new fixture for each test, so each one starts with its own environment and
// frame and no sheets from an earlier test.
class w_lib_notepad_test : public ::testing::Test {
protected:
    // The argument true replaces openers that are already registered; without it they would be
    // kept. Registration comes before the frame is opened, so the frame can never be asked for a
    // sheet while the openers are missing.
    w_lib_notepad_test() {
        register_editor_openers(true);
        frame = &env.open_frame();
        frame->resize(1200, 800);
        frame->show();
    }
    // The destructor body runs before the members are destroyed, so the openers are taken out
    // while the environment still exists. Three entries are cleared, one for files and one for
    // each request type; an opener added to the registration needs its own line here.
    ~w_lib_notepad_test() override {
        sheet_openers::set(sheet_kind::editor, nullptr);
        sheet_openers::set_request<new_editor_request>(nullptr);
        sheet_openers::set_request<view_source_request>(nullptr);
    }

    // Writes `bytes` into the test's folder as `name`: its path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = env.path(name);
        test::write_all(path, bytes);
        return path;
    }

    // Opens `path` through the frame, as File/Open does: the editor sheet
    // that is active afterwards, or null.
    w_lib_notepad* open(const QString& path) {
        frame->wf_openfile(path);
        settle();
        return active();
    }

    // The cast gives null both when no sheet is active and when the active sheet is of another
    // class, so tests check the result before they use it.
    w_lib_notepad* active() const {
        return qobject_cast<w_lib_notepad*>(frame->get_active_sheet());
    }

    // File > New, as the user chooses it: the sheet it opens, or null.
    w_lib_notepad* file_new() const {
        item("m_new")->action()->trigger();
        settle();
        return active();
    }

    // The callers use the result without a null check, so `name` has to be an item that the
    // frame's menu really has.
    menu_item* item(const char* name) const {
        return frame->menu_id()->item(QString::fromUtf8(name));
    }

    // The frame comes from the environment as a reference, and the fixture keeps just its address,
    // so it must not delete it.
    test::app_environment env;
    w_lib_frame* frame = nullptr;
};

}  // namespace

TEST_F(w_lib_notepad_test, file_new_opens_an_empty_sheet_named_new_with_the_object_source_lexer) {
    w_lib_notepad* sheet = file_new();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(frame->wf_getsheetcount(), 1);
    EXPECT_EQ(sheet->windowTitle(), "New");
    EXPECT_EQ(sheet->is_filename, "New");
    EXPECT_TRUE(sheet->is_pathname.isEmpty());
    EXPECT_EQ(text_of(*sheet->uo_editor), QString());
    EXPECT_EQ(send(*sheet->uo_editor, QsciScintillaBase::SCI_GETLEXER), sclex_cppnocase);
    EXPECT_EQ(sheet->uo_editor->objectName(), "uo_editor");
    EXPECT_EQ(QApplication::focusWidget(), sheet->uo_editor);

    // The frame's own empty sheet is the editor too.
    ASSERT_EQ(frame->wf_newsheet(), 1);
    settle();
    EXPECT_EQ(frame->wf_getsheetcount(), 2);
    ASSERT_NE(active(), nullptr);
    // The second sheet has to be a different object: wf_newsheet adds a sheet and does not hand
    // back the empty one that is already open.
    EXPECT_NE(active(), sheet);
    EXPECT_EQ(active()->windowTitle(), "New");
}

TEST_F(w_lib_notepad_test, the_sheet_takes_the_window_state_of_the_sheet_active_before) {
    ASSERT_NE(file_new(), nullptr);
    // The state is set on the sheet that is active now, and the next File > New has to find it
    // there. The second sheet is never minimized by the test itself, so the state it shows can
    // only have been taken over.
    set_window_state(active(), window_state::minimized);
    settle();
    ASSERT_NE(file_new(), nullptr);
    EXPECT_EQ(window_state_of(active()), window_state::minimized);
}

TEST_F(w_lib_notepad_test, a_sheet_born_maximized_has_the_editors_size_when_shown_normal) {
    // The editor sheet is 3566 x 1648 window units large.
    const QSize size = units_to_pixels(QSize(3566, 1648));
    // The frame is put in its normal state first, so that the resize takes effect and the sheets
    // get the same room whatever state the frame was opened in.
    frame->showNormal();
    frame->resize(1200, 800);
    settle();
    w_lib_notepad* first = file_new();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window_of(first)->size(), size);
    set_window_state(first, window_state::maximized);
    settle();
    // This sheet takes the maximized state from the first and so has not yet been seen at its
    // normal size. Restoring it shows whether that size was set all the same, or whether it falls
    // back to some other one.
    w_lib_notepad* second = file_new();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(window_state_of(second), window_state::maximized);
    set_window_state(second, window_state::normal);
    settle();
    EXPECT_EQ(window_of(second)->size(), size);
}

TEST_F(w_lib_notepad_test, files_open_by_their_byte_order_mark_or_as_utf8_or_windows_1252) {
    // "€", "„" and a no-break space in every encoding, and a zero character
    // that must not end the text.
    const QString text = QStringLiteral("a\u20AC\u201E\u00A0b\r\nline 2\u0000tail\r\n");
    // Both arrays start with their byte order mark, and the loop appends each UTF-16 unit in the
    // matching order. The euro sign, U+20AC, becomes AC 20 in the little-endian file and 20 AC in
    // the big-endian one.
    QByteArray utf16le("\xFF\xFE");
    QByteArray utf16be("\xFE\xFF");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        utf16le.append(static_cast<char>(u & 0xFF)).append(static_cast<char>(u >> 8));
        utf16be.append(static_cast<char>(u >> 8)).append(static_cast<char>(u & 0xFF));
    }
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    // The Windows-1252 literal is split after \xA0 because the following "b" is a hex digit and
    // would be read as part of the escape. Its length is given as 20 (4 bytes, then 16) because a
    // length found by searching for the end would stop at the zero character. In "latin.txt" the
    // byte E9 would begin a three-byte UTF-8 sequence, but nothing follows it.
    const Case cases[] = {
        {"utf16le.txt", utf16le, text},
        {"utf16be.txt", utf16be, text},
        {"utf8_bom.txt", "\xEF\xBB\xBF" + text.toUtf8(), text},
        // Valid UTF-8 without a mark is UTF-8, as files on Linux usually are.
        {"utf8.txt", text.toUtf8(), text},
        // Other bytes are Windows-1252: 0x80 the euro, 0x84 the low quote.
        {"ansi.txt",
         QByteArray("a\x80\x84\xA0"
                    "b\r\nline 2\0tail\r\n",
                    20),
         text},
        // One byte of a sequence short is no UTF-8: the é stays Windows-1252.
        {"latin.txt", QByteArray("caf\xE9"), QStringLiteral("caf\u00E9")},
        {"empty.txt", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromUtf8(c.name), c.bytes);
        w_lib_notepad* sheet = open(path);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle(), path);
        EXPECT_EQ(sheet->is_pathname, path);
        // Opening a file puts the path in the title and in is_pathname but leaves is_filename at
        // "New". wf_set_text differs: there the given name does go into is_filename.
        EXPECT_EQ(sheet->is_filename, "New");
        EXPECT_EQ(text_of(*sheet->uo_editor), c.expected);
        // Loaded, not changed: no undo step, the caret at the start.
        EXPECT_EQ(send(*sheet->uo_editor, QsciScintillaBase::SCI_GETMODIFY), 0);
        EXPECT_EQ(send(*sheet->uo_editor, QsciScintillaBase::SCI_CANUNDO), 0);
        EXPECT_EQ(send(*sheet->uo_editor, QsciScintillaBase::SCI_GETCURRENTPOS), 0);
    }
}

TEST_F(w_lib_notepad_test, a_fixture_source_opens_as_utf8_without_its_mark) {
    const auto source =
        test::fixture_path(QStringLiteral("exports/webservice_echo.pbl.src/n_cst_echosign.sru"));
    if (!source)
        GTEST_SKIP() << "shared fixtures absent";
    // The test opens a copy in its own folder, so nothing it does can change the shared fixture.
    const QString path = env.path(QStringLiteral("n_cst_echosign.sru"));
    ASSERT_TRUE(QFile::copy(*source, path));
    const QByteArray bytes = test::read_all(path);
    // The comparison below cuts three bytes off the front, which is right only if the file really
    // begins with the UTF-8 mark, so this is checked first.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));

    w_lib_notepad* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    const QString shown = text_of(*sheet->uo_editor);
    EXPECT_EQ(shown, QString::fromUtf8(bytes.mid(3)));
    EXPECT_TRUE(shown.startsWith("$PBExportHeader$n_cst_echosign.sru\r\n"));
    EXPECT_EQ(send(*sheet->uo_editor, QsciScintillaBase::SCI_GETLEXER), sclex_cppnocase);
}

TEST_F(w_lib_notepad_test, a_loaded_file_gets_its_lexer_from_the_extension) {
    struct Case {
        const char* name;
        long lexer;
    };
    // Each file opens in a sheet that had the SQL lexer before: a name
    // without a known extension keeps it.
    const Case cases[] = {
        {"Query.SQL", sclex_sql},     {"w_main.srw", sclex_cppnocase}, {"N_X.SRU", sclex_cppnocase},
        {"app.sra", sclex_cppnocase}, {"d_x.srd", sclex_cppnocase},    {"f_x.srf", sclex_cppnocase},
        {"m_x.srm", sclex_cppnocase}, {"q_x.srq", sclex_cppnocase},    {"s_x.srs", sclex_cppnocase},
        {"p_x.srp", sclex_cppnocase}, {"j_x.srj", sclex_cppnocase},    {"x_x.srx", sclex_cppnocase},
        {"notes.txt", sclex_sql},     {"README", sclex_sql},           {"page.html", sclex_sql},
        {"x.sq", sclex_sql},
    };
    w_lib_notepad* sheet = file_new();
    ASSERT_NE(sheet, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromUtf8(c.name), "select 1\r\n");
        // The lexer is set back to SQL before every load. Otherwise a name that should keep the
        // lexer would inherit the one from the previous case, and the result would depend on the
        // order of the table.
        sheet->uo_editor->of_set_sql();
        ASSERT_EQ(sheet->wf_load(path), 1);
        EXPECT_EQ(send(*sheet->uo_editor, QsciScintillaBase::SCI_GETLEXER), c.lexer);
        EXPECT_EQ(sheet->windowTitle(), path);
    }
}

TEST_F(w_lib_notepad_test, a_given_text_gets_sql_only_for_a_name_ending_in_sql) {
    struct Case {
        const char* name;
        long lexer;
    };
    const Case cases[] = {
        {"Query.sql", sclex_sql}, {"QUERY.SQL", sclex_sql},  {"w_main.srw", sclex_cppnocase},
        {"New", sclex_cppnocase}, {"x.sq", sclex_cppnocase}, {"notes.txt", sclex_cppnocase},
    };
    w_lib_notepad* sheet = file_new();
    ASSERT_NE(sheet, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->uo_editor->of_set_sql();
        // Lexer 0 is neither of the two expected values, so each case passes only if wf_set_text
        // chooses a lexer itself. That includes names such as "notes.txt", for which wf_load would
        // have kept the old one.
        send(*sheet->uo_editor, QsciScintillaBase::SCI_SETLEXER, 0);
        const QString text = QStringLiteral("select 1;\r\n");
        ASSERT_EQ(sheet->wf_set_text(text, QString::fromUtf8(c.name)), 1);
        EXPECT_EQ(send(*sheet->uo_editor, QsciScintillaBase::SCI_GETLEXER), c.lexer);
        EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8(c.name));
        EXPECT_EQ(sheet->is_filename, QString::fromUtf8(c.name));
        EXPECT_EQ(text_of(*sheet->uo_editor), text);
        EXPECT_EQ(send(*sheet->uo_editor, QsciScintillaBase::SCI_GETMODIFY), 0);
        EXPECT_EQ(send(*sheet->uo_editor, QsciScintillaBase::SCI_CANUNDO), 0);
    }
}

TEST_F(w_lib_notepad_test, sources_are_highlighted_in_a_fixed_pitch_font) {
    struct Case {
        const char* name;
        const char* text;
        const char* keyword;
        const char* comment;
        const char* string;
        long keyword_colour;  // the lexer set-up's colour for its key words
    };
    // Scintilla stores colours with red in the lowest byte. 32768 is 0x008000, a green for the
    // object source's key words, and 16711680 is 0xFF0000, which is blue and not red, for SQL.
    const Case cases[] = {
        {"w_main.srw", "forward\r\n// a comment\r\nls_x = \"a string\"\r\nend forward\r\n",
         "forward", "// a comment", "\"a string\"", 32768},
        {"query.sql", "select x\r\n-- a comment\r\nwhere y = \"a string\"\r\n", "select",
         "-- a comment", "\"a string\"", 16711680},
    };
    // DejaVu Sans Mono, which the README's commands install; the system's
    // fixed-pitch font where it is missing.
    const QString dejavu = QStringLiteral("DejaVu Sans Mono");
    const QString fixed_family = QFontDatabase::families().contains(dejavu)
                                     ? dejavu
                                     : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromUtf8(c.name), c.text);
        w_lib_notepad* sheet = open(path);
        ASSERT_NE(sheet, nullptr);
        u_scilexer& editor = *sheet->uo_editor;
        // Scintilla normally styles text only as far as it needs for painting. Styling from 0 to
        // -1, the end of the document, makes the style bytes final before they are read.
        send(editor, QsciScintillaBase::SCI_COLOURISE, 0, -1);
        EXPECT_EQ(style_at(editor, QString::fromUtf8(c.keyword)), style_word);
        EXPECT_EQ(style_at(editor, QString::fromUtf8(c.comment)), style_comment_line);
        EXPECT_EQ(style_at(editor, QString::fromUtf8(c.string)), style_string);
        // The lexer's colours were set after the font reached every style.
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETFORE, style_word), c.keyword_colour);
        // Style 32 is Scintilla's default style; the others are the lexer's plain text, line
        // comment, key word and string. Checking them all shows that the font reached the
        // individual styles and not just the default.
        for (const int style : {32, 0, 2, 5, 6})
            EXPECT_EQ(style_font(editor, style), fixed_family) << "style " << style;
        // The line-number margin keeps its colour through the font change.
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETBACK, 33), editor.il_margincolor);
    }
}

TEST_F(w_lib_notepad_test, typing_undo_and_redo_work_on_the_loaded_text) {
    const QString path = write(QStringLiteral("notes.txt"), "x\r\n");
    w_lib_notepad* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    u_scilexer& editor = *sheet->uo_editor;
    type(editor, QStringLiteral("a\u20AC\u201E\u00A0"));
    EXPECT_EQ(text_of(editor), QStringLiteral("a\u20AC\u201E\u00A0x\r\n"));
    EXPECT_NE(send(editor, QsciScintillaBase::SCI_GETMODIFY), 0);

    // One undo has to take back all four characters, because typing without a break is joined into
    // a single undo step. That holds for the characters sent as bare key events too.
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text_of(editor), QStringLiteral("x\r\n"));
    // Back at the loaded text: unchanged again, and nothing older to undo.
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETMODIFY), 0);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_CANUNDO), 0);

    QTest::keyClick(&editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(text_of(editor), QStringLiteral("a\u20AC\u201E\u00A0x\r\n"));
    EXPECT_NE(send(editor, QsciScintillaBase::SCI_GETMODIFY), 0);
}

TEST_F(w_lib_notepad_test, the_saved_tab_width_applies_when_it_is_1_to_32) {
    struct Case {
        const char* saved;  // null: no value saved
        long width;
    };
    // Values outside 1 to 32, and text that is no number, fall back to 3. 65544 is 65536 + 8, so a
    // value cut to 16 bits before the range check would wrongly be accepted as 8.
    const Case cases[] = {
        {nullptr, 3}, {"8", 8},  {"1", 1},     {"32", 32}, {"0", 3},
        {"33", 3},    {"-4", 3}, {"65544", 3}, {"abc", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved != nullptr ? c.saved : "(none)");
        gn_app().of_setreg(QStringLiteral("TabWidth"),
                           c.saved != nullptr ? QString::fromUtf8(c.saved) : QString());
        // The setting is written before the sheet is opened, and every case opens a new one. The
        // test says nothing about sheets that are already open when the setting changes.
        ASSERT_EQ(frame->wf_newsheet(), 1);
        settle();
        ASSERT_NE(active(), nullptr);
        EXPECT_EQ(send(*active()->uo_editor, QsciScintillaBase::SCI_GETTABWIDTH), c.width);
    }
    // A control of its own, outside a sheet, still starts at 3.
    gn_app().of_setreg(QStringLiteral("TabWidth"), QStringLiteral("8"));
    u_scilexer alone;
    EXPECT_EQ(send(alone, QsciScintillaBase::SCI_GETTABWIDTH), 3);
}

TEST_F(w_lib_notepad_test, a_file_that_cannot_be_read_is_named_and_no_sheet_stays) {
    const QString missing = env.path(QStringLiteral("missing.txt"));
    frame->wf_openfile(missing);
    settle();
    EXPECT_EQ(frame->wf_getsheetcount(), 0);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].text, missing + QStringLiteral("\r\ndoes not exist."));
    EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::stop_sign);

    // wf_load itself says -1.
    ASSERT_NE(file_new(), nullptr);
    EXPECT_EQ(active()->wf_load(missing), -1);
}

// A small file without read permission, which stops root too while the test
// runs bound by the file modes: named with the system's reason, as a library
// is, and no sheet stays.
TEST_F(w_lib_notepad_test, a_file_without_read_permission_is_named_with_the_system_s_reason) {
    // Where the process can read files regardless of their mode, the open would succeed and the
    // expected message would never come, so the test is skipped.
    if (!test::file_modes_bind_process())
        GTEST_SKIP() << test::file_modes_unbound;
    const QString locked = write(QStringLiteral("locked.txt"), "secret");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    frame->wf_openfile(locked);
    settle();
    // Read permission is given back before the first ASSERT, which would leave the test early on
    // failure and so skip this line.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(frame->wf_getsheetcount(), 0);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].text.toStdString(),
              locked.toStdString() + "\r\ncannot be read: " + std::strerror(EACCES) + ".");
    EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::stop_sign);
}

TEST_F(w_lib_notepad_test, closing_a_changed_sheet_asks_before_the_text_is_discarded) {
    const QString path = write(QStringLiteral("notes.txt"), "x\r\n");
    w_lib_notepad* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->uo_editor, QStringLiteral("changed "));

    // "No" keeps the sheet and its text, from File/Close and from the frame.
    env.dialogs.answer_message(2);
    item("m_close")->action()->trigger();
    settle();
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Quellpad");
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(path));
    EXPECT_EQ(env.dialogs.messages[0].buttons, msg_buttons::yes_no);
    EXPECT_EQ(frame->wf_getsheetcount(), 1);
    EXPECT_EQ(active(), sheet);
    EXPECT_EQ(text_of(*sheet->uo_editor), "changed x\r\n");

    env.dialogs.answer_message(2);
    // A refused sheet has to stop the whole frame from closing, so close() returns false and the
    // sheet count stays at 1.
    EXPECT_FALSE(frame->close());
    settle();
    EXPECT_EQ(env.dialogs.messages.size(), 2u);
    EXPECT_EQ(frame->wf_getsheetcount(), 1);

    // Undone back to the loaded text, it closes without a question.
    QTest::keyClick(sheet->uo_editor, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(send(*sheet->uo_editor, QsciScintillaBase::SCI_GETMODIFY), 0);
    item("m_close")->action()->trigger();
    settle();
    // No answer was queued for this close, and the message count is still 2, which shows that the
    // unmodified state alone decides whether the question is asked.
    EXPECT_EQ(env.dialogs.messages.size(), 2u);
    EXPECT_EQ(frame->wf_getsheetcount(), 0);

    // "Yes" discards.
    sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->uo_editor, QStringLiteral("changed "));
    env.dialogs.answer_message(1);
    item("m_close")->action()->trigger();
    settle();
    EXPECT_EQ(env.dialogs.messages.size(), 3u);
    EXPECT_EQ(frame->wf_getsheetcount(), 0);
}

TEST_F(w_lib_notepad_test, find_find_next_and_replace_follow_the_active_editor_sheet) {
    const char* const items[] = {"m_find", "m_findnext", "m_replace"};
    for (const char* name : items)
        EXPECT_FALSE(item(name)->enabled()) << name;
    ASSERT_NE(file_new(), nullptr);
    EXPECT_EQ(active()->inv_mnu_ifc.is_event,
              (QStringList{"ue_finddlg", "ue_findnextdlg", "ue_replacedlg"}));
    for (const char* name : items)
        EXPECT_TRUE(item(name)->enabled()) << name;
    EXPECT_TRUE(item("m_close")->enabled());

    // Closed with its own close box, the last sheet leaves them off.
    window_of(active())->close();
    settle();
    EXPECT_EQ(frame->wf_getsheetcount(), 0);
    for (const char* name : items)
        EXPECT_FALSE(item(name)->enabled()) << name;
    EXPECT_FALSE(item("m_close")->enabled());
}

TEST_F(w_lib_notepad_test, the_status_bar_shows_ready_then_the_carets_line_and_column) {
    struct Case {
        const char* saved_tab_width;
        const char* at_line_end;  // after "\tcd" on line 2
    };
    // A tab counts up to the next tab stop.
    const Case cases[] = {{"3", "2:6"}, {"8", "2:11"}};
    const QString path = write(QStringLiteral("tabs.txt"), "ab\r\n\tcd\r\nxyz");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved_tab_width);
        gn_app().of_setreg(QStringLiteral("TabWidth"), QString::fromUtf8(c.saved_tab_width));
        frame->wf_openfile(path);
        w_lib_notepad* sheet = active();
        ASSERT_NE(sheet, nullptr);
        // There is deliberately no settle() before this line: "Ready" stands only until the editor
        // has painted and reported its caret, and running the event loop would replace it.
        EXPECT_EQ(status_text(*sheet), "Ready");
        EXPECT_EQ(wait_for_status(*sheet, QStringLiteral("1:1")), "1:1");

        QTest::keyClick(sheet->uo_editor, Qt::Key_Down);
        EXPECT_EQ(wait_for_status(*sheet, QStringLiteral("2:1")), "2:1");
        QTest::keyClick(sheet->uo_editor, Qt::Key_End);
        const QString expected = QString::fromUtf8(c.at_line_end);
        EXPECT_EQ(wait_for_status(*sheet, expected), expected);
        QTest::keyClicks(sheet->uo_editor, QStringLiteral("ef"));
        // Cutting off the leading "2:" leaves the column, and the two typed letters add 2 to it:
        // "2:6" becomes "2:8" and "2:11" becomes "2:13".
        const QString typed = QStringLiteral("2:%1").arg(expected.mid(2).toInt() + 2);
        EXPECT_EQ(wait_for_status(*sheet, typed), typed);
    }
}

TEST_F(w_lib_notepad_test, a_file_dropped_on_the_editor_opens_in_a_sheet_of_its_own) {
    const QString first = write(QStringLiteral("first.txt"), "first\r\n");
    const QString second = write(QStringLiteral("second.sql"), "select 2\r\n");
    w_lib_notepad* sheet = open(first);
    ASSERT_NE(sheet, nullptr);
    // The editor is a scroll area, and Qt delivers drag and drop events for such a widget to its
    // viewport, so they are sent there. The enter event goes first, as in a real drag.
    QWidget* target = sheet->uo_editor->viewport();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(second)});
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    settle();

    EXPECT_EQ(text_of(*sheet->uo_editor), "first\r\n");
    EXPECT_EQ(frame->wf_getsheetcount(), 2);
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->windowTitle(), second);
    EXPECT_EQ(text_of(*active()->uo_editor), "select 2\r\n");
    EXPECT_EQ(send(*active()->uo_editor, QsciScintillaBase::SCI_GETLEXER), sclex_sql);
}

TEST_F(w_lib_notepad_test, openers_registered_before_are_kept_unless_replaced) {
    // The openers below hold this list by reference, so they must not be called once the test body
    // has ended. The forced registration further down replaces them, and the fixture's destructor
    // clears the registry.
    QStringList asked;
    sheet_openers::set(sheet_kind::editor,
                       [&asked](w_lib_frame&, const QString& name) { asked << "file " + name; });
    sheet_openers::set_request<new_editor_request>(
        [&asked](w_lib_frame&, const new_editor_request&) { asked << "new"; });
    sheet_openers::set_request<view_source_request>(
        [&asked](w_lib_frame&, const view_source_request& request) {
            asked << "source " + request.title;
        });
    // Called without an argument, registration leaves occupied entries alone. All three calls that
    // follow therefore reach the recording openers, and no sheet is opened.
    register_editor_openers();
    const QString path = write(QStringLiteral("notes.txt"), "x");
    frame->wf_openfile(path);
    sheet_openers::open_request(*frame, new_editor_request{});
    sheet_openers::open_request(*frame,
                                view_source_request{QStringLiteral("x"), QStringLiteral("w.srw")});
    EXPECT_EQ(asked, (QStringList{"file " + path, "new", "source w.srw"}));
    EXPECT_EQ(frame->wf_getsheetcount(), 0);

    register_editor_openers(true);
    frame->wf_openfile(path);
    sheet_openers::open_request(*frame, new_editor_request{});
    sheet_openers::open_request(*frame,
                                view_source_request{QStringLiteral("y"), QStringLiteral("q.sql")});
    settle();
    // The list still has its three old entries while three sheets now exist, so every one of the
    // recording openers was replaced, not merely joined by a second one.
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(frame->wf_getsheetcount(), 3);
    ASSERT_NE(active(), nullptr);
    EXPECT_EQ(active()->windowTitle(), "q.sql");
    EXPECT_EQ(text_of(*active()->uo_editor), "y");
    EXPECT_EQ(send(*active()->uo_editor, QsciScintillaBase::SCI_GETLEXER), sclex_sql);
}

TEST_F(w_lib_notepad_test, the_editor_fills_the_sheet_above_the_status_bar) {
    w_lib_notepad* sheet = file_new();
    ASSERT_NE(sheet, nullptr);
    for (const QSize size : {QSize(640, 400), QSize(300, 200), QSize(900, 500)}) {
        SCOPED_TRACE(size.width());
        // The size is given to the subwindow, whose frame and title bar take part of it. The
        // checks below therefore compare with the sheet's own width and height, not with `size`.
        window_of(sheet)->resize(size);
        settle();
        const QRect editor = sheet->uo_editor->geometry();
        const QRect bar = sheet->uo_statusbar->geometry();
        EXPECT_EQ(editor.topLeft(), QPoint(0, 0));
        EXPECT_EQ(editor.width(), sheet->width());
        EXPECT_EQ(bar.width(), sheet->width());
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. An
        // editor 100 pixels high at the top ends in row 99, and the bar has to begin at 100, with
        // neither gap nor overlap.
        EXPECT_EQ(editor.bottom() + 1, bar.top());
        EXPECT_EQ(bar.bottom() + 1, sheet->height());
        EXPECT_GT(bar.height(), 0);
    }
}

}  // namespace tarnvik
