// Every writer of the program on a full disk and over a file that may not be
// written: the file that was there stays byte for byte, nothing is left
// beside it, and the system's reason reaches whoever tells the user. The
// writes here are small ones, whose bytes a plain QSaveFile keeps in its
// buffer until the close that fails, and so commits cut short.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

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

namespace {

// What a writer answered: whether it wrote, and the reason it gave (in its
// result or in the message it showed).
struct outcome {
    bool written;
    QString told;
};

// A writer of the program, the file it writes in `dir` and the bytes that
// file holds before.
struct writer {
    const char* what;
    QString path;
    QByteArray old_bytes;
    std::function<outcome(const QString& path)> write;
};

// Every writer, each over a file of its own in `dir`. The editor's settings
// go below `dir`/config, which XDG_CONFIG_HOME must name.
std::vector<writer> every_writer(const QTemporaryDir& dir, test::scripted_dialogs& dialogs) {
    return {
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
}

// The files whose write permission the system denies in this program while
// one lives: those whose mode gives their owner none. The system denies them
// to every user but root, whom no mode stops; for root too, access() then
// answers as it does for any other user.
class owner_write_modes {
public:
    owner_write_modes() { active_ = this; }
    ~owner_write_modes() { active_ = nullptr; }
    owner_write_modes(const owner_write_modes&) = delete;
    owner_write_modes& operator=(const owner_write_modes&) = delete;
    static bool active() { return active_ != nullptr; }

private:
    static inline owner_write_modes* active_ = nullptr;
};

}  // namespace

}  // namespace tarnvik

// Stands in for the C library's access in this program (Qt's included): a
// write check of a file without its owner's write permission fails with
// EACCES while an owner_write_modes lives; everything else is passed on.
extern "C" int access(const char* path, int mode) noexcept {
    using access_function = int (*)(const char*, int);
    static const auto next = reinterpret_cast<access_function>(::dlsym(RTLD_NEXT, "access"));
    struct stat info {};
    if (tarnvik::owner_write_modes::active() && (mode & W_OK) != 0 && ::stat(path, &info) == 0 &&
        (info.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return -1;
    }
    return next(path, mode);
}

namespace tarnvik {

TEST(whole_file_writers, a_full_disk_leaves_every_writer_s_old_file_whole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::scoped_env config("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    const QString too_large = QString::fromLocal8Bit(std::strerror(EFBIG));
    test::scripted_dialogs dialogs;

    for (const writer& c : every_writer(dir, dialogs)) {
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

// A target that may not be written is refused with the system's reason
// ("Permission denied"), said once after the path where the teller names it,
// not in Qt's words that repeat the path ("Existing file ... is not
// writable"); the file stays as it was and nothing is left beside it.
TEST(whole_file_writers, a_read_only_target_is_refused_with_the_system_s_reason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::scoped_env config("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    test::scripted_dialogs dialogs;
    const owner_write_modes modes;

    for (const writer& c : every_writer(dir, dialogs)) {
        SCOPED_TRACE(c.what);
        const QString folder = QFileInfo(c.path).absolutePath();
        ASSERT_TRUE(QDir().mkpath(folder));
        test::write_all(c.path, c.old_bytes);
        const QFileDevice::Permissions read_only = QFileDevice::ReadOwner | QFileDevice::ReadUser;
        ASSERT_TRUE(QFile::setPermissions(c.path, read_only));
        const outcome got = c.write(c.path);
        QFile::setPermissions(c.path, read_only | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        EXPECT_FALSE(got.written);
        EXPECT_EQ(test::read_all(c.path), c.old_bytes);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(c.path).fileName()});
        EXPECT_TRUE(got.told.endsWith(denied)) << got.told.toStdString();
        EXPECT_LE(got.told.count(c.path), 1) << got.told.toStdString();
    }
}

}  // namespace tarnvik
