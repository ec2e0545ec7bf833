/*
 * Checks how the list service enumerates a list's objects and reaches the INI file. Most tests
 * fill a list with fill_grid, let the list create the service by its class name and compare the
 * returned count with the names written into the caller's list. That list is written in place from
 * its first element, so each check depends on what it held before the call. A directly constructed
 * service shows what still works, and what is refused, without a list behind it.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "app/app_environment.h"
#include "lists/list_fixtures.h"
#include "lists/udw_base.h"
#include "lists/unv_dw_base_srv.h"

using namespace tarnvik;
using namespace tarnvik::test;

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

// A file that can't be opened reads as a null string, so a later contains() check simply fails.
QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(unv_dw_base_srv, unbound_service_leaves_its_outputs_alone) {
    unv_dw_base_srv service;
    QString section = QStringLiteral("keep"), entry = QStringLiteral("these");
    // Without a list the name lookup reports failure as -1, while the enumeration below reports a
    // count of 0.
    EXPECT_EQ(service.of_get_profilenames(section, entry), -1);
    EXPECT_EQ(section, QStringLiteral("keep"));
    EXPECT_EQ(entry, QStringLiteral("these"));
    QStringList objects = {QStringLiteral("old")};
    EXPECT_EQ(service.of_get_objects(objects, QStringLiteral("*"), QStringLiteral("*"), false), 0);
    EXPECT_EQ(objects, QStringList{QStringLiteral("old")});
    EXPECT_EQ(service.of_initialize(), 0);
    EXPECT_EQ(service.of_finalize(), 0);
}

TEST(unv_dw_base_srv, a_null_list_keeps_the_binding) {
    udw_base first;
    fill_grid(first, 0);
    unv_dw_base_srv service;
    EXPECT_EQ(service.of_set_requestor(&first), 1);
    // The refused call must not drop the first list, which the enumeration below proves by still
    // finding its columns.
    EXPECT_EQ(service.of_set_requestor(nullptr), -1);
    QStringList names;
    // The list was filled with 0 rows and still gives 3 names: objects come from the definition,
    // not from the data.
    EXPECT_EQ(service.of_get_objects(names, QStringLiteral("column"), QStringLiteral("*"), false),
              3);
}

TEST(unv_dw_base_srv, profile_names_are_the_sheet_class_and_the_list_name) {
    w_s_library_dump sheet;
    auto* box = new QWidget(&sheet);  // a container between sheet and list
    auto* list = new udw_base(box);
    fill_grid(*list, 0);
    unv_dw_base_srv* service = list->of_createservice(QStringLiteral("unv_dw_base_srv"));
    QString section, entry;
    // The list's direct parent is the plain box, so the service has to look further up than one
    // level to find the sheet whose class names the section.
    EXPECT_EQ(service->of_get_profilenames(section, entry), 1);
    EXPECT_EQ(section, QStringLiteral("w_s_library_dump"));
    EXPECT_EQ(entry, QStringLiteral("dw_lib_blocks"));
}

TEST(unv_dw_base_srv, enumerates_objects_by_type_band_and_visibility) {
    udw_base list;
    fill_grid(list, 1);
    unv_dw_base_srv* service = list.of_createservice(QStringLiteral("unv_dw_base_srv"));
    struct Case {
        QString type, band;
        bool visible_only;
        QStringList names;
    };
    // Names are expected in the list's own object order, and "*" matches any type or band. With
    // "column", "detail" and visible-only, secret drops out and 2 names remain; without
    // visible-only there are 3.
    const Case cases[] = {
        {"*",
         "*",
         false,
         {"blockid_t", "blocktype_t", "b_blocktype", "blockid", "blocktype", "secret"}},
        {"column", "detail", true, {"blockid", "blocktype"}},
        {"column", "detail", false, {"blockid", "blocktype", "secret"}},
        {"text", "header", false, {"blockid_t", "blocktype_t"}},
        {"*", "header", false, {"blockid_t", "blocktype_t", "b_blocktype"}},
        {"button", "*", false, {"b_blocktype"}},
        {"Column", "*", false, {}},  // types compare exactly
        {"column", "footer", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.type + u' ' + c.band));
        // A fresh list per case, because elements left from a longer result would stay behind a
        // shorter one.
        QStringList names;
        EXPECT_EQ(service->of_get_objects(names, c.type, c.band, c.visible_only), c.names.size());
        EXPECT_EQ(names, c.names);
    }

    // Elements past the count keep what the caller had in them.
    QStringList names = {"a", "b", "c", "d"};
    // Two names replace "a" and "b" while the size stays 4, so a caller must go by the returned
    // count and not by the list's size.
    EXPECT_EQ(service->of_get_objects(names, "column", "detail", true), 2);
    EXPECT_EQ(names, QStringList({"blockid", "blocktype", "c", "d"}));

    // A hidden object made visible by Modify is taken with visible-only.
    ASSERT_EQ(list.Modify("secret.visible='1'"), QString());
    names.clear();
    // The same service gave 2 for this call before the Modify, so visibility is read at each call
    // and not remembered from the binding.
    EXPECT_EQ(service->of_get_objects(names, "column", "detail", true), 3);
}

TEST(unv_dw_base_srv, a_definition_with_one_object_gives_one_name) {
    udw_base list;
    // The object list of a single object holds no TAB.
    const QString one = grid_syntax().section(QStringLiteral("text(band"), 0, 0) +
                        QStringLiteral(
                            "column(band=detail id=1 x=\"9\" y=\"4\" height=\"60\" "
                            "width=\"320\" name=blockid visible=\"0\" )\r\n");
    // The text before the first "text(band" holds no objects yet, which makes the appended hidden
    // column the only one.
    ASSERT_EQ(list.Create(one), 1);
    ASSERT_EQ(list.Describe("datawindow.objects"), QStringLiteral("blockid"));
    unv_dw_base_srv* service = list.of_createservice(QStringLiteral("unv_dw_base_srv"));
    QStringList names;
    EXPECT_EQ(service->of_get_objects(names, "*", "*", false), 1);
    EXPECT_EQ(names, QStringList{"blockid"});
    names.clear();
    EXPECT_EQ(service->of_get_objects(names, "*", "*", true), 0);  // it is hidden
    // This call takes no visibility argument, so the hidden column is listed along with its width
    // of 320.
    EXPECT_EQ(service->of_get_dw_objects_properties(names, "*", "*", "width"), 1);
    EXPECT_EQ(names, QStringList{"blockid\n320"});
}

TEST(unv_dw_base_srv, enumerates_objects_with_their_properties) {
    udw_base list;
    fill_grid(list, 1);
    unv_dw_base_srv* service = list.of_createservice(QStringLiteral("unv_dw_base_srv"));

    QStringList names;
    // With no properties asked for, an entry is the bare name without a line feed.
    EXPECT_EQ(service->of_get_dw_objects_properties(names, "column", "*", ""), 3);
    EXPECT_EQ(names, QStringList({"blockid", "blocktype", "secret"}));

    // Each entry: the name, a line feed, then the answers for x and width.
    QStringList with = {"old1", "old2", "old3", "old4"};
    EXPECT_EQ(service->of_get_dw_objects_properties(with, "text", "header", "x, width"), 2);
    EXPECT_EQ(with, QStringList({"blockid_t\n9\n320", "blocktype_t\n340\n215", "old3", "old4"}));

    // Blanks around the names in the property list are ignored, and the answers come without the
    // object's name in front.
    EXPECT_EQ(service->of_get_dw_object_properties("blocktype", " x ,width"), "340\n215");
    // An unknown property answers as the list answers it ("?").
    EXPECT_EQ(service->of_get_dw_object_properties("blockid", "x,nonsense"), "9\n?");

    // A list without a definition has no objects.
    udw_base empty;
    unv_dw_base_srv* bare = empty.of_createservice(QStringLiteral("unv_dw_base_srv"));
    QStringList none;
    EXPECT_EQ(bare->of_get_dw_objects_properties(none, "*", "*", ""), 0);
    EXPECT_TRUE(none.isEmpty());
}

TEST(unv_dw_base_srv, reads_and_writes_the_programs_ini_file) {
    app_environment env;
    // No list is needed here, since section and entry are passed in by the caller.
    unv_dw_base_srv service;
    EXPECT_EQ(service.of_profilestring("w_s_library_dump", "dw_lib_blocks_grid_layout", "none"),
              "none");
    EXPECT_EQ(service.of_setprofilestring("w_s_library_dump", "dw_lib_blocks_grid_layout",
                                          "blockid 320 "),
              1);
    // Blanks around a value do not survive the INI file.
    EXPECT_EQ(service.of_profilestring("w_s_library_dump", "dw_lib_blocks_grid_layout", "none"),
              "blockid 320");
    // Looks into the file itself, so the value must have reached the disk and not just the
    // service's answers.
    EXPECT_TRUE(read(env.ini_path()).contains("dw_lib_blocks_grid_layout=blockid 320"));
}
