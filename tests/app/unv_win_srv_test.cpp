/*
 * Checks that a sheet's size goes into the settings and comes back through unv_win_srv. The
 * fixture puts one sheet in an MDI area; the tests resize or maximize its subwindow, call the
 * service with the sheet, and read the stored keys through gnv_app(). The stored numbers are
 * window units, so expected values pass through the same pixel conversion. Setup tracks the
 * subwindow before it is shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/nvo_app.h"
#include "app/unv_win_srv.h"
#include "app_environment.h"
#include "runtime/units.h"
#include "test_sheet.h"

namespace tarnvik {

namespace {

using test::w_s_library_dump;

int32_t x_units(int pixels) {
    return pixels_to_units(pixels, unit_conversion::x_pixels_to_units);
}
int32_t y_units(int pixels) {
    return pixels_to_units(pixels, unit_conversion::y_pixels_to_units);
}

class window_size : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(1200, 900);
        area.show();
        sheet = new w_s_library_dump;
        // The new subwindow takes ownership of the sheet and the area owns the subwindow, so
        // neither raw pointer is deleted here.
        sub = area.addSubWindow(sheet);
        unv_win_srv::track(sub);
        sub->show();
    }

    QString stored(const char* key) {
        return gnv_app()->uf_profilestring("w_s_library_dump", QString::fromUtf8(key), "(none)");
    }

    // Declared first, so it outlives the area, the sheet and the service.
    test::app_environment env;
    QMdiArea area;
    w_s_library_dump* sheet = nullptr;
    QMdiSubWindow* sub = nullptr;
    unv_win_srv srv;
};

}  // namespace

TEST_F(window_size, nothing_stored_keeps_the_size_and_creates_no_file) {
    const QSize before = sub->size();
    EXPECT_EQ(srv.of_restoresize(sheet), -1);
    EXPECT_EQ(sub->size(), before);
    EXPECT_FALSE(QFile::exists(env.ini_path()));
    gnv_app()->uf_setprofilestring("w_s_library_dump", "Width", "400");  // no Height
    EXPECT_EQ(srv.of_restoresize(sheet), -1);
    // Both keys exist now, but a height of 0 is refused just like a missing one.
    gnv_app()->uf_setprofilestring("w_s_library_dump", "Height", "0");
    EXPECT_EQ(srv.of_restoresize(sheet), -1);
    EXPECT_EQ(sub->size(), before);
}

TEST_F(window_size, a_saved_size_comes_back_in_window_units) {
    sub->resize(500, 300);
    EXPECT_EQ(srv.of_savesize(sheet), 1);
    EXPECT_EQ(stored("Width"), QString::number(x_units(500)));
    EXPECT_EQ(stored("Height"), QString::number(y_units(300)));
    sub->resize(200, 200);
    EXPECT_EQ(srv.of_restoresize(sheet), 1);
    // Pixels go to whole units and back, so rounding may cost one pixel.
    EXPECT_NEAR(sub->width(), 500, 1);
    EXPECT_NEAR(sub->height(), 300, 1);
}

TEST_F(window_size, a_maximized_sheet_stores_its_normal_size) {
    sub->resize(520, 310);
    sub->showMaximized();
    ASSERT_TRUE(sub->isMaximized());
    EXPECT_EQ(srv.of_savesize(sheet), 1);
    EXPECT_EQ(stored("Width"), QString::number(x_units(520)));
    EXPECT_EQ(stored("Height"), QString::number(y_units(310)));
    // The minimized size must not replace the normal width of 520 either.
    sub->showMinimized();
    EXPECT_EQ(srv.of_savesize(sheet), 1);
    EXPECT_EQ(stored("Width"), QString::number(x_units(520)));
}

TEST_F(window_size, restoring_keeps_a_maximized_sheet_maximized) {
    gnv_app()->uf_setprofileint("w_s_library_dump", "Width", static_cast<int16_t>(x_units(450)));
    gnv_app()->uf_setprofileint("w_s_library_dump", "Height", static_cast<int16_t>(y_units(250)));
    sub->showMaximized();
    // Restoring changes only the normal size here, which shows once showNormal() has run.
    EXPECT_EQ(srv.of_restoresize(sheet), 1);
    EXPECT_TRUE(sub->isMaximized());
    sub->showNormal();
    QApplication::processEvents();
    EXPECT_NEAR(sub->width(), 450, 1);
    EXPECT_NEAR(sub->height(), 250, 1);
    // Saving while maximized again stores that size.
    sub->showMaximized();
    EXPECT_EQ(srv.of_savesize(sheet), 1);
    EXPECT_EQ(stored("Width"), QString::number(x_units(450)));
}

}  // namespace tarnvik
