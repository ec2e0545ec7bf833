/*
 * Tests the application object's three lookups: a file's encoding from its first bytes, stored
 * settings with a default, and folders by name. The encoding test needs only a temporary folder
 * and an object of its own. The other two create an app_environment first, because they use the
 * shared object from gn_app and must not touch the user's own settings.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/n_appobject.h"
#include "app_environment.h"
#include "support/special_files.h"

namespace tarnvik {

TEST(n_appobject, encoding_follows_the_byte_order_mark) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        text_encoding expected;
    };
    // The first case gives its length, since a QByteArray made from a bare literal would end at
    // the first zero byte. Two of the three UTF-8 mark bytes are not enough, so that file counts
    // as ansi.
    const Case cases[] = {
        {"utf16le", QByteArray("\xff\xfe\x00\x00", 4), text_encoding::utf16le},
        {"utf16be", "\xfe\xff", text_encoding::utf16be},
        {"utf8", "\xef\xbb\xbfx", text_encoding::utf8},
        {"short utf8 mark", "\xef\xbb", text_encoding::ansi},
        {"plain", "forward", text_encoding::ansi},
        {"empty", "", text_encoding::ansi},
    };
    const n_appobject app;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the bytes, which of_getencoding then reads through the path.
        file.close();
        EXPECT_EQ(app.of_getencoding(path), c.expected);
    }
    // A file that does not exist gives ansi, like an empty one.
    EXPECT_EQ(app.of_getencoding(dir.filePath("missing")), text_encoding::ansi);
    // A pipe that no one writes to is not waited on.
    const QString fifo = test::make_fifo(dir.filePath("pipe"));
    ASSERT_FALSE(fifo.isEmpty());
    const test::fifo_guard guard(fifo);
    EXPECT_EQ(app.of_getencoding(fifo), text_encoding::ansi);
    EXPECT_FALSE(guard.released()) << "the open waited for a writer";
}

TEST(n_appobject, registry_values_fall_back_to_the_default) {
    test::app_environment env;  // a private config folder
    n_appobject& app = gn_app();
    EXPECT_EQ(app.of_getreg("linenumbers", "false"), "false");  // missing
    // A value stored as empty reads like a missing one: the default "3" comes back.
    app.of_setreg("TabWidth", "");
    EXPECT_EQ(app.of_getreg("TabWidth", "3"), "3");  // stored empty
    app.of_setreg("TabWidth", "4");
    EXPECT_EQ(app.of_getreg("TabWidth", "3"), "4");
    // TabWidth under Find becomes 8 while the one without a subkey stays 4.
    app.of_setreg("Find", "TabWidth", "8");  // a subkey is a key of its own
    EXPECT_EQ(app.of_getreg("Find", "TabWidth", "3"), "8");
    EXPECT_EQ(app.of_getreg("TabWidth", "3"), "4");
    EXPECT_TRUE(QFile::exists(env.path("config/Fendro/Quellpad.conf")));
}

TEST(n_appobject, folders_by_name) {
    test::app_environment env;
    const n_appobject& app = gn_app();
    EXPECT_EQ(app.of_getfolderpath("desktop"), app.of_getfolderpath("DESKTOP"));
    EXPECT_FALSE(app.of_getfolderpath("Desktop").isEmpty());
    // An unknown name gives an empty string, so callers must check before building a path from it.
    EXPECT_EQ(app.of_getfolderpath("NOSUCHFOLDER"), "");
    EXPECT_TRUE(app.of_gettemppath().endsWith('/'));
}

}  // namespace tarnvik
