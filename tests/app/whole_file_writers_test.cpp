// Every writer of the program on a full disk: the file that was there stays
// byte for byte, nothing is left beside it, and the system's reason reaches
// whoever tells the user. The writes here are small ones, whose bytes a
// plain QSaveFile keeps in its buffer until the close that fails, and so
// commits cut short.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <functional>

#include "app/unv_filesystem.h"
#include "base/ini_file.h"
#include "base/registry.h"
#include "editor/uo_pbnotepad.h"
#include "menus/frame_printer.h"
#include "support/file_size_limit.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"
#include "support/test_files.h"

namespace tarnvik {

TEST(whole_file_writers, a_full_disk_leaves_every_writer_s_old_file_whole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::scoped_env config("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    const QString too_large = QString::fromLocal8Bit(std::strerror(EFBIG));
    test::scripted_dialogs dialogs;

    // What a writer answered: whether it wrote, and the reason it gave (in
    // its result or in the message it showed).
    struct outcome {
        bool written;
        QString told;
    };
    struct Case {
        const char* what;
        QString path;
        QByteArray old_bytes;
        std::function<outcome(const QString& path)> write;
    };
    const Case cases[] = {
        {"an export, a PBG, Export and Run", dir.filePath("export/w_main.srw"),
         "$PBExportHeader$w_main.srw\r\n",
         [](const QString& path) {
             QString reason;
             const bool written =
                 unv_filesystem().uf_filewrite(path, QByteArray(69, 'x'), false, &reason) == 1;
             return outcome{written, reason};
         }},
        {"a settings save", dir.filePath("ini/tarnvik.ini"),
         "[DW_Kastel]\r\nLocation=/opt/dw_kastel.exe\r\n",
         [](const QString& path) {
             ini_file ini(path);
             const bool written = ini.set_profile_string("w_s_library_dump", "Height", "480") == 1;
             return outcome{written, ini.error_string()};
         }},
        {"the editor's settings", dir.filePath("config/Fendro/Quellpad.conf"),
         "[General]\nTabWidth=3\n",
         [](const QString&) {
             QString file, reason;
             const bool written = registry_set("HKEY_CURRENT_USER\\Software\\Fendro\\Quellpad",
                                               "TabWidth", "8", &file, &reason) == 1;
             return outcome{written, reason};
         }},
        {"the editor's Save As", dir.filePath("editor/notes.txt"), "old notes\r\n",
         [&dialogs](const QString& path) {
             uo_pbnotepad editor;
             editor.of_settext(QString(69, u'n'));
             dialogs.messages.clear();
             const bool written = editor.of_saveas(path) == 1;
             return outcome{written,
                            dialogs.messages.empty() ? QString() : dialogs.messages.back().text};
         }},
        {"File/Print to a PDF", dir.filePath("print/sheet.pdf"), "%PDF-1.4 an older print\n",
         [](const QString& path) {
             QWidget window;
             window.resize(200, 100);
             QPrinter printer(QPrinter::HighResolution);
             QString reason;
             const bool written = print_window_to_pdf(window, printer, path, 0, 0, reason);
             return outcome{written, reason};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QFileInfo(c.path).absolutePath();
        ASSERT_TRUE(QDir().mkpath(folder));
        test::write_all(c.path, c.old_bytes);
        outcome got{};
        {
            test::file_size_limit full(16);
            if (!full.holds())
                GTEST_SKIP() << "no file size limit can be set";
            got = c.write(c.path);
        }
        EXPECT_FALSE(got.written);
        EXPECT_EQ(test::read_all(c.path), c.old_bytes);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(c.path).fileName()});
        EXPECT_TRUE(got.told.endsWith(too_large)) << got.told.toStdString();

        // With room, the same writer replaces the file.
        EXPECT_TRUE(c.write(c.path).written);
        EXPECT_NE(test::read_all(c.path), c.old_bytes);
    }
}

}  // namespace tarnvik
