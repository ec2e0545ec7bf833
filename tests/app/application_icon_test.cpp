#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <string>
#include <vector>

#include "app/app_environment.h"
#include "app/tarnvik_app.h"
#include "menus/m_frame.h"
#include "print/w_printpreview.h"
#include "resources.h"
#include "runtime/menu_item.h"
#include "runtime/stock_icons.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/settle.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

using test::settle;

// The sizes a title bar, a task bar and a window list ask an icon for.
constexpr int icon_sizes[] = {16, 32, 48};

QImage comparable(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The program's icon as its resource draws it at `size`, read by Qt's image
// reader.
QImage drawn(int size) {
    init_resources();
    QImageReader reader(QString::fromLatin1(application_icon_file));
    reader.setScaledSize(QSize(size, size));
    return comparable(reader.read());
}

QImage shown(const QIcon& icon, int size) {
    return comparable(icon.pixmap(QSize(size, size)).toImage());
}

// Whether `icon` shows the program's own picture at every size, and not
// Qt's logo, which Qt shows where a window has no icon.
void expect_program_icon(const QIcon& icon, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(icon.isNull());
    const QIcon qt_logo = QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton);
    for (const int size : icon_sizes) {
        SCOPED_TRACE(size);
        const QImage expected = drawn(size);
        ASSERT_FALSE(expected.isNull());
        const QImage image = shown(icon, size);
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image == expected);
        EXPECT_FALSE(image == shown(qt_logo, size));
    }
}

// The icon a top-level window hands the window system.
QIcon window_system_icon(QWidget& window) {
    return window.windowHandle() != nullptr ? window.windowHandle()->icon() : QIcon();
}

}  // namespace

// Every window shows the program's own icon, as the program sets it when it
// starts: the frame, a sheet's title bar, the print preview and the boxes
// the menu opens (Preferences, About), as Qt hands them to the window
// system; and the picture "AppIcon!" is that icon. Each is the resource's
// own picture at the size asked.
TEST(application_icon, every_window_shows_the_program_s_own_icon) {
    struct restore_icon {
        ~restore_icon() { QApplication::setWindowIcon(QIcon()); }
    } restore;
    test::app_environment env;
    tarnvik_app::register_view_openers(true);
    tarnvik_app::set_application_icon();  // as the program does as it starts
    w_lib_frame& frame = env.open_frame();
    frame.show();
    settle();

    library_writer writer(library_form::ansi);
    writer.add_entry({QStringLiteral("w_main.srw"),
                      source_data(library_form::ansi, QStringLiteral("forward\r\n"))});
    const QString library = env.path("app.pbl");
    test::write_all(library, writer.build());
    frame.wf_openfile(library);
    settle();
    const QList<QMdiSubWindow*> sheets = frame.mdi_1()->subWindowList();
    ASSERT_EQ(sheets.size(), 1);
    frame.menu_id()->item("m_printpreview")->action()->trigger();  // of the object list
    settle();
    auto* preview = frame.findChild<w_printpreview*>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->isVisible());

    // The boxes, as they show over the frame.
    std::vector<std::pair<std::string, QIcon>> boxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            dialog != nullptr && dialog->isVisible()) {
            boxes.emplace_back(dialog->windowTitle().toStdString(), window_system_icon(*dialog));
            dialog->reject();
        }
    });
    closer.start(20);
    frame.menu_id()->item("m_preferences")->action()->trigger();
    frame.menu_id()->item("m_aboutlorvane")->action()->trigger();
    closer.stop();
    ASSERT_EQ(boxes.size(), 2u);

    expect_program_icon(window_system_icon(frame), "the frame");
    expect_program_icon(sheets.front()->windowIcon(), "the sheet's title bar");
    expect_program_icon(window_system_icon(*preview), "the print preview");
    for (const auto& [title, icon] : boxes)
        expect_program_icon(icon, title);
    expect_program_icon(stock_icon(QString::fromLatin1(application_icon_picture)), "AppIcon!");
}

}  // namespace tarnvik
