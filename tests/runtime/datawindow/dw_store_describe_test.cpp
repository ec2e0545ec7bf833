/*
 * Runs the text interface of `dw_store`: `Describe` answers property requests, `Modify` sets,
 * creates and destroys, and `property_value` works out a property for one row. The helpers at the
 * top build long `Modify` texts for a grid look, which the grid tests apply and then read back row
 * by row. Each test builds its own store and loads a definition before asking anything, since the
 * objects named in the requests come from it. The last two tests put a view provider in front of
 * the model and check who answers while its link lives and after it ends.
 */
#include "runtime/datawindow/dw_model_fixtures.h"
#include "runtime/datawindow/dw_store.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace tarnvik;

namespace {

// Comparing as `std::string` lets a failed expectation print readable text.
std::string s(const QString& q) {
    return q.toStdString();
}

// A tab inside a property value parts the plain value from the expression worked out per row. `dq`
// quotes text within such an expression, because the value as a whole stands in single quotes.
const QString tab = QStringLiteral("\t");
const QString dq = QStringLiteral("\"");

// The grid look's Modify texts for column C, joined as the grid look service joins them.
QString grid_cell_modify(const QString& c) {
    // Three clauses in one text, with a closing space so that more can follow. The background test
    // joins column and row with `or`, so the whole current column and the whole current row get
    // the darker pair of colours. The border test joins them with `and`, so border 5 is left to
    // the one cell where they cross. `Mod(GetRow(),2)` picks the first colour of a pair for odd
    // rows and the second for even ones.
    return c + ".Background.Mode='0' " + c + ".Background.Color='" + "0" + tab +
           "if ( currentcolumnname = " + dq + c + dq + " or GetRow() = CurrentRow()," +
           "if (Mod(GetRow(),2)=1," + "13158600" + "," + "15790320" + ")," +
           "if (Mod(GetRow(),2)=1," + "14211288" + "," + "16777215" + "))" + "' " + c +
           ".Border='" + "0" + tab + "if ( currentcolumnname = " + dq + c + dq +
           " and GetRow() = CurrentRow()," + "5" + "," + "0" + ")" + "' ";
}

// The condition has no `GetRow()`, so it can be worked out for row 0, where the header is asked
// for. The weight is 700 when the computed field `currentcolumnname` holds this column's name,
// else 400.
QString grid_header_modify(const QString& c) {
    return c + "_t.Font.Weight='" + "400" + tab + "if( currentcolumnname  = " + dq + c + dq +
           " , " + "700" + "," + "400" + ")" + "'";
}

// The band behind the cells takes the same four colours, but its condition looks at the row alone:
// the current column does not darken the band.
QString grid_detail_modify() {
    return QString("DataWindow.Detail.Color='") + "0" + tab + "if(GetRow() = CurrentRow()," +
           "if (Mod(GetRow(),2)=1," + "13158600" + "," + "15790320" + ")," +
           "if (Mod(GetRow(),2)=1," + "14211288" + "," + "16777215" + "))'";
}

// The computed field is the shared state of the look: the expressions above read its value by
// name, and changing its expression moves the highlighted column. `~"` stands for a quote inside
// the quoted value, so the expression is the text literal "none". The next attribute follows the
// closing quote without a space, and the parser has to accept that.
const QString grid_compute =
    "create compute(band=header expression=\"~\"none~\" \"border=\"0\" color=\"33554432\" x=\"9\" "
    "y=\"108\" "
    "height=\"56\" width=\"288\" format=\"[GENERAL]\" html.valueishtml=\"0\"  "
    "name=currentcolumnname "
    "visible=\"1\"  font.face=\"Arial\" font.height=\"-8\" font.weight=\"400\" font.family=\"2\" "
    "font.pitch=\"2\" font.charset=\"0\" background.mode=\"1\" background.color=\"553648127\" )";

// Applies the grid look to every column of the detail band, as the grid look
// service does.
void apply_grid_look(dw_store& store, bool alternate) {
    // The length pins the literal, so that a slip in joining its pieces shows here and not as a
    // puzzling parse result. An `ASSERT` in this helper ends the helper alone; the calling test
    // goes on.
    ASSERT_EQ(grid_compute.size(), 343);
    ASSERT_EQ(s(store.Modify(grid_compute)), "");
    // The create comes before this loop, and the calls inside it set properties without adding or
    // removing objects, so the list being walked keeps its members. The new field is a compute in
    // the header and is passed over by the test below.
    for (const auto& o : store.definition().objects) {
        if (o.kind != u"column" || o.band() != u"detail")
            continue;
        if (alternate) {
            EXPECT_EQ(s(store.Modify(grid_cell_modify(o.name()))), "") << s(o.name());
        }
        // A column need not have a text named after it with `_t`, and `Modify` answers an error
        // text for an unknown object. The tests check the weight of known headers instead.
        store.Modify(grid_header_modify(o.name()));  // answers are not examined
    }
    // The band colour belongs to the list and not to a column, so it is set once, after the loop.
    if (alternate) {
        EXPECT_EQ(s(store.Modify(grid_detail_modify())), "");
    }
}

}  // namespace

// A table of requests and exact answers. In it "!" stands for a request that cannot apply, such as
// an unknown object or a column property asked of a text, and "?" for a property without a value.
TEST(dw_store_describe, answers_the_object_properties_the_services_ask_for) {
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    struct Case {
        QString request, answer;
    };
    // Several requests in one call are answered in their order, one line each, and a bad one does
    // not stop the rest: `nosuch.x` gives "!" between 9 and 420. Spaces around the requests add no
    // empty answers.
    const Case cases[] = {
        {"Datawindow.Objects",
         "name_t\tsize_t\tchanged_t\tname\tsize\tchanged\tkind\thidden\tdouble_size"},
        {"name_t.type", "text"},
        {"name.type", "column"},
        {"double_size.type", "compute"},
        {"name_t.band", "header"},
        {"size.band", "detail"},
        {"hidden.visible", "0"},
        {"size_t.x", "420"},
        {"size_t.width", "200"},
        {"SIZE_T.WIDTH", "200"},  // any letter case
        {"size.coltype", "long"},
        {"name.coltype", "char(50)"},
        {"hidden.coltype", "ulong"},
        {"changed.coltype", "datetime"},
        {"size.id", "2"},
        {"#2.coltype", "long"},
        {"name_t.coltype", "!"},  // a text is no column
        {"name_t.tag", "?"},      // no tag
        {"nosuch.tag", "!"},      // no object
        {"nosuch.x", "!"},
        {"datawindow.nosuch", "?"},
        {"nonsense", "!"},
        {"DataWindow.Processing", "1"},
        {"datawindow.zoom", "100"},
        {"Datawindow.HorizontalScrollPosition", "0"},
        {"datawindow.table.sort", "?"},
        {"datawindow.detail.height", "68"},
        {"changed.format", "[shortdate] [time]"},
        {"kind.values", "Window\t1/Menu\t2/"},
        {" name_t.Width size_t.Width changed_t.Width ", "400\n200\n300"},  // several, LF-joined
        {"name_t.x nosuch.x size_t.x", "9\n!\n420"},
        {"evaluate('1 + 2', 0)", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.request));
        EXPECT_EQ(s(store.Describe(c.request)), s(c.answer));
    }
    // Membership is checked and not the whole list, so further attributes or another order do not
    // break the test.
    const QString attrs = store.Describe("size.attributes");
    EXPECT_TRUE(attrs.split('\t').contains("width")) << s(attrs);
    EXPECT_TRUE(attrs.split('\t').contains("band")) << s(attrs);
}

TEST(dw_store_describe, edit_styles_and_their_flags_answer_for_the_edit_menu) {
    dw_store store;
    // No column names its edit style outright; it follows from the prefix of the attributes it
    // carries, so `ddlb.limit=0` is enough to make b a "ddlb". Column c has nothing but a
    // `dddw.name`, and even the value none makes it a "dddw".
    ASSERT_EQ(
        store.Create("release 9; table(column=(type=char(9) name=a) column=(type=char(9) name=b) "
                     "column=(type=char(9) name=c) column=(type=char(9) name=d) ) "
                     "column(band=detail id=1 name=a edit.limit=0 edit.displayonly=yes ) "
                     "column(band=detail id=2 name=b ddlb.limit=0 ddlb.AllowEdit=Yes ) "
                     "column(band=detail id=3 name=c dddw.name=none ) "
                     "column(band=detail id=4 name=d editmask.mask=\"###\" )"),
        1);
    struct Case {
        QString request, answer;
    };
    // A flag that is written comes back in its own letter case ("Yes" for b). One left out of the
    // column's own style answers "no", as for c and d, while a flag of another style answers "?",
    // as `d.edit.DisplayOnly` does.
    const Case cases[] = {
        {"a.edit.style", "edit"},     {"a.edit.DisplayOnly", "yes"}, {"b.edit.style", "ddlb"},
        {"b.ddlb.AllowEdit", "Yes"},  {"c.edit.style", "dddw"},      {"c.dddw.AllowEdit", "no"},
        {"d.edit.style", "editmask"}, {"d.editmask.Readonly", "no"}, {"d.edit.DisplayOnly", "?"},
        {".edit.style", "!"},  // no current column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.request));
        EXPECT_EQ(s(store.Describe(c.request)), s(c.answer));
    }
}

TEST(dw_store_describe, modify_sets_properties_in_batches_and_reports_the_first_error) {
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    // The spy starts after `Create`, so it counts signals of the `Modify` calls alone. The check
    // further down asks for at least one and leaves open how many a batch sends.
    QSignalSpy props(&store, &dw_store::properties_changed);
    // The column width memory's two batches.
    EXPECT_EQ(s(store.Modify("name.Width=1 size.Width=1")), "");
    EXPECT_EQ(s(store.Modify("name.Width=523 size.Width=77")), "");
    EXPECT_EQ(s(store.Describe("name.Width size.Width")), "523\n77");
    EXPECT_EQ(s(store.Modify("size.width=3")), "");  // no minimum: it reads back unchanged
    EXPECT_EQ(s(store.Describe("size.width")), "3");
    EXPECT_EQ(s(store.Modify("")), "");
    ASSERT_GE(props.count(), 1);
    // A name the list does not have: an error text of 3 characters or more;
    // the clauses before it stay.
    const QString error = store.Modify("name.Width=99 gone.Width=1 size.Width=50");
    // The clauses run from left to right and stop at the first error: name becomes 99, gone fails,
    // and size keeps the 3 set earlier instead of taking 50. Callers must not expect a failed
    // batch to be undone.
    EXPECT_GE(error.size(), 3);
    EXPECT_EQ(s(store.Describe("name.Width size.Width")), "99\n3");
    EXPECT_GE(store.Modify("name.visible=").size(), 0);
    // The expression after the tab has an open bracket and no end. It is refused when it is set,
    // not later when a row is drawn.
    EXPECT_GE(store.Modify("name.x='0\tlong(' ").size(), 3);  // a bad expression
    EXPECT_GE(store.Modify("name.Width").size(), 3);          // no value
    EXPECT_GE(store.Modify("datawindow.zoom=abc").size(), 3);
    // Visibility and expressions.
    EXPECT_EQ(s(store.Modify("hidden.visible='1' name.visible='0'")), "");
    EXPECT_EQ(s(store.Describe("hidden.visible name.visible")), "1\n0");
}

TEST(dw_store_describe, zoom_and_print_properties_are_kept_in_the_model) {
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    // The last pass leaves the zoom at 120, which the copy at the end of the test is expected to
    // have.
    for (const QString& z : QStringList{"100", "110", "120"}) {
        EXPECT_EQ(s(store.Modify("datawindow.zoom=" + z)), "");
        EXPECT_EQ(s(store.Describe("datawindow.zoom")), s(z));
    }
    // The print options dialog's command, with " = " between name and value.
    const QString command =
        "datawindow.print.page.rangeinclude = 2 datawindow.print.collate = no "
        "datawindow.print.page.range = "
        "'1,4,6-11' datawindow.print.copies = 3 datawindow.print.filename = '' ";
    // The page range needs its quotes because of the commas, and they are not part of the value
    // read back. Spaces on both sides of the equals sign must not split a clause.
    EXPECT_EQ(s(store.Modify(command)), "");
    EXPECT_EQ(s(store.Describe("datawindow.print.page.rangeinclude")), "2");
    EXPECT_EQ(s(store.Describe("datawindow.print.collate")), "no");
    EXPECT_EQ(s(store.Describe("datawindow.print.page.range")), "1,4,6-11");
    EXPECT_EQ(s(store.Describe("datawindow.print.copies")), "3");
    EXPECT_EQ(s(store.Describe("datawindow.print.filename")), "");
    EXPECT_EQ(s(store.Modify("datawindow.print.preview=yes datawindow.print.preview.zoom=150")),
              "");
    EXPECT_EQ(s(store.Describe("datawindow.print.preview datawindow.print.preview.zoom")),
              "yes\n150");
    // This test sets neither of these two, yet they answer with a value and not with "?".
    EXPECT_EQ(s(store.Describe("datawindow.print.preview.rulers")), "no");
    EXPECT_EQ(s(store.Describe("datawindow.print.orientation")), "0");
    // Kept across a round trip through the syntax, as a report file keeps them.
    dw_store copy;
    // `datawindow.syntax` has to write out what `Modify` changed and not just the text first given
    // to `Create`, or the copy would lose the range and the zoom.
    ASSERT_EQ(copy.Create(store.Describe("datawindow.syntax")), 1);
    EXPECT_EQ(s(copy.Describe("datawindow.print.page.range datawindow.zoom")), "1,4,6-11\n120");
}

TEST(dw_store_describe, sort_indicators_are_created_changed_and_destroyed) {
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    // The position is worked out for row 1 below, so the store gets a row first.
    store.InsertRow(0);
    QSignalSpy objects(&store, &dw_store::objects_changed);
    const QString arrow = "pfc_sortindicator_arrow_001";
    // The position is an expression over other objects, so it follows the header text. With size_t
    // at 420 and 200 wide it gives 420 + 200 - 68 = 552.
    const QString pos =
        "0" + tab + "Long(describe(\"size_t.x\")) + Long(describe(\"size_t.width\"))- 68";
    // Values stand in single quotes here because the position expression holds double quotes of
    // its own.
    const QString create =
        " CREATE text(band=foreground alignment='0' text='t' tag='size A' border='0' "
        "color='8421504' x='" +
        pos + "' y='0' height='48' width='55' html.valueishtml='0'  name=" + arrow +
        " visible='1'  font.face='Marlett' font.height='-12' font.weight='400'  font.family='0' "
        "font.pitch='2' "
        "font.charset='2' background.mode='1' background.color='553648127')";
    EXPECT_EQ(s(store.Describe(arrow + ".tag")), "!");
    EXPECT_EQ(s(store.Modify(create)), "");
    EXPECT_EQ(objects.count(), 1);
    EXPECT_EQ(s(store.Describe(arrow + ".tag")), "size A");
    EXPECT_EQ(s(store.Describe(arrow + ".band")), "foreground");
    EXPECT_EQ(s(store.property_value(arrow, "x", 1)), "552");
    // A second create under the same name is refused; it does not replace the object or add a
    // twin. To move the arrow, its properties are changed, as below.
    EXPECT_GE(store.Modify(create).size(), 3);  // the name is taken
    // The change request: tag, text and position in one Modify.
    const QString pos84 =
        "0" + tab + "Long(describe(\"name_t.x\")) + Long(describe(\"name_t.width\"))- 84";
    EXPECT_EQ(s(store.Modify(arrow + ".tag='name D' " + arrow + ".text='u' " + arrow + ".X='" +
                             pos84 + "'")),
              "");
    EXPECT_EQ(s(store.Describe(arrow + ".tag " + arrow + ".text")), "name D\nu");
    // name_t stands at 9 and is 400 wide, so 9 + 400 - 84 = 325. The new expression has replaced
    // the old one in full.
    EXPECT_EQ(s(store.property_value(arrow, "x", 1)), "325");
    EXPECT_EQ(s(store.Modify("DESTROY " + arrow)), "");
    EXPECT_EQ(s(store.Describe(arrow + ".tag")), "!");
    EXPECT_GE(store.Modify("DESTROY " + arrow).size(), 3);
    // Destroying the column object takes it off the band and out of `datawindow.objects`. The data
    // column of the table stays, which is why the type is still answered.
    EXPECT_EQ(s(store.Modify("destroy column hidden")), "");  // with the kind word
    EXPECT_EQ(s(store.Describe("hidden.type")), "column");    // the table column is still there
    EXPECT_EQ(s(store.Describe("datawindow.objects")).find("hidden"), std::string::npos);
}

TEST(dw_store_describe, hot_tracking_bars_are_created_under_header_texts) {
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    ASSERT_EQ(s(store.Describe("DataWindow.Processing")), "1");
    for (const QString& c : QStringList{"name", "size", "changed"}) {
        const QString h = c + "_t";
        // The bar covers the last 10 units of the header text: top plus height less 10. For size_t
        // this comes to 54, as checked below.
        const int y = store.Describe(h + ".y").toInt() + store.Describe(h + ".height").toInt() - 10;
        const QString request = "create rectangle(band=header  x=\"" + store.Describe(c + ".x") +
                                "\" y=\"" + QString::number(y) + "\" height=\"10\" width=\"" +
                                store.Describe(h + ".width") + "\" name=" + h +
                                "_rect visible=\"0\" brush.color=\"8421504\" pen.style=\"0\" "
                                "pen.width=\"5\" pen.color=\"8421504\"  background.mode=\"2\" "
                                "background.color=\"8421504\" )";
        EXPECT_EQ(s(store.Modify(request)), "") << s(request);
    }
    // The bars are created hidden. Showing one is a separate `Modify` on its name, so the hover
    // effect needs no further create or destroy.
    EXPECT_EQ(s(store.Describe("size_t_rect.type size_t_rect.y size_t_rect.visible")),
              "rectangle\n54\n0");
    EXPECT_EQ(s(store.Modify("size_t_rect.visible='1'")), "");
    EXPECT_EQ(
        s(store.Modify(
            "size_t.background.mode='2' size_t.background.color='1073741824' size_t.border='6'")),
        "");
    EXPECT_EQ(
        s(store.Describe("size_t.background.mode size_t.background.color size_t_rect.visible")),
        "2\n1073741824\n1");
    EXPECT_GE(store.Modify("gone_t_rect.visible='1'").size(), 3);
}

TEST(dw_store_describe, grid_look_expressions_shade_rows_columns_and_the_current_cell) {
    dw_store store;
    ASSERT_EQ(store.SetDataObject("dw_lib_dump_objects"), 1);
    // Six rows give odd and even ones both on and off the current row.
    for (int i = 0; i < 6; ++i)
        store.InsertRow(0);
    apply_grid_look(store, true);
    // "none" is the name of no column here, so the column half of each condition is false until
    // the expression is changed.
    ASSERT_EQ(s(dw_value_text(store.object_value("currentcolumnname", 1))), "none");
    // Before any focus change: only the current row is darker.
    store.SetRow(2);
    // Row 1 is neither in the current column nor current, and odd, so it takes the first of the
    // lighter pair. Row 2 is current and even, which gives 15790320.
    EXPECT_EQ(s(store.property_value("objectname", "background.color", 1)), "14211288");
    EXPECT_EQ(s(store.property_value("objectname", "background.color", 2)), "15790320");
    EXPECT_EQ(s(store.property_value("objectname", "background.color", 3)), "14211288");
    EXPECT_EQ(s(store.property_value("objectname_t", "font.weight", 0)), "400");
    // Focus in row 4, column objectname.
    store.SetRow(4);
    // The double quotes delimit the property value and the single quotes make its content a text
    // literal. Without the inner pair the expression would name the column itself instead of
    // giving its name.
    EXPECT_EQ(s(store.Modify("currentcolumnname.expression=\"'objectname'\"")), "");
    struct Case {
        QString column;
        int32_t row;
        QString background, border;
    };
    // Row 3 of objectname shows the two conditions apart: the column matches and the row does not,
    // so the background darkens to 13158600 while the border stays 0.
    const Case cases[] = {
        {"objectname", 4, "15790320", "5"},   // the current cell
        {"objectname", 3, "13158600", "0"},   // current column, odd row
        {"objectname", 2, "15790320", "0"},   // current column, even row
        {"size", 4, "15790320", "0"},         // current row
        {"size", 3, "14211288", "0"},         // others: odd grey
        {"size", 6, "16777215", "0"},         // even white
        {"comment_len", 4, "15790320", "0"},  // hidden columns get the same expressions
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.column) + " row " + std::to_string(c.row));
        EXPECT_EQ(s(store.property_value(c.column, "background.color", c.row)), s(c.background));
        EXPECT_EQ(s(store.property_value(c.column, "Border", c.row)), s(c.border));
    }
    EXPECT_EQ(s(store.property_value("objectname_t", "font.weight", 0)), "700");
    EXPECT_EQ(s(store.property_value("size_t", "font.weight", 0)), "400");
    // Row 4 is current and even; row 5 is neither, so it takes the lighter odd colour.
    EXPECT_EQ(s(store.property_value("datawindow", "detail.color", 4)), "15790320");
    EXPECT_EQ(s(store.property_value("datawindow", "detail.color", 5)), "14211288");
}

TEST(dw_store_describe, grid_look_without_alternate_colours_changes_only_header_weights) {
    dw_store store;
    ASSERT_EQ(store.SetDataObject("dw_lib_dump_objects"), 1);
    store.InsertRow(0);
    // The stored property texts are compared as they stand, so an added expression would show up
    // even if it gave the same colour.
    const QString before =
        store.Describe("objectname.background.color objectname.border datawindow.detail.color");
    apply_grid_look(store, false);
    EXPECT_EQ(
        s(store.Describe("objectname.background.color objectname.border datawindow.detail.color")),
        s(before));
    // The header expressions are in place without the alternate colours too: naming size in the
    // computed field is enough to make its header bold.
    store.Modify("currentcolumnname.expression=\"'size'\"");
    EXPECT_EQ(s(store.property_value("size_t", "font.weight", 0)), "700");
}

TEST(dw_store_describe, view_provider_answers_what_only_a_window_knows) {
    // An empty optional means "not mine": the store then answers or keeps the value itself. Paths
    // arrive in lower case whatever the request looked like, so a provider compares with
    // lower-case names.
    struct view : dw_view_provider {
        std::optional<QString> describe(const QString& path) override {
            if (path == u"datawindow.horizontalscrollposition")
                return QString("250");
            return std::nullopt;
        }
        std::optional<QString> modify(const QString& path, const QString& value) override {
            if (path == u"datawindow.zoom")
                zoom = value;
            return std::nullopt;  // and the model keeps it too
        }
        QString zoom;
    } v;
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    // The link holds the provider in place, so it must be kept for as long as the provider should
    // answer. The provider is declared before the store and the link and so outlives both.
    dw_view_link link = store.set_view_provider(v);
    EXPECT_EQ(s(store.Describe("Datawindow.HorizontalScrollPosition")), "250");
    EXPECT_EQ(s(store.Modify("datawindow.zoom=120")), "");
    EXPECT_EQ(s(v.zoom), "120");
    EXPECT_EQ(s(store.Describe("datawindow.zoom")), "120");
    // With the link gone the model answers for itself again, here with 0.
    link.reset();
    EXPECT_EQ(s(store.Describe("Datawindow.HorizontalScrollPosition")), "0");
}

// A link takes off only the provider it installed, moves with its owner, and
// may outlive the store.
TEST(dw_store_describe, a_view_link_ends_only_its_own_provider) {
    struct view : dw_view_provider {
        explicit view(const char* p) : position(QString::fromLatin1(p)) {}
        std::optional<QString> describe(const QString& path) override {
            if (path == u"datawindow.horizontalscrollposition")
                return position;
            return std::nullopt;
        }
        QString position;
    } first("100"), second("200");
    // The store is on the heap so that it can be destroyed before the link.
    auto store = std::make_unique<dw_store>();
    ASSERT_EQ(store->Create(test::small_list_syntax()), 1);
    const auto position = [&] { return s(store->Describe("datawindow.horizontalscrollposition")); };
    dw_view_link link = store->set_view_provider(first);
    EXPECT_EQ(position(), "100");
    {
        // Moving the link hands over the duty to take off `first`; the provider itself stays
        // installed.
        const dw_view_link moved = std::move(link);
        EXPECT_EQ(position(), "100");
        // `second` replaces `first` while `moved` still holds the older link. When `moved` ends
        // with this block it must see that its provider is no longer the installed one and leave
        // `second` alone.
        link = store->set_view_provider(second);
        EXPECT_EQ(position(), "200");
    }
    EXPECT_EQ(position(), "200");
    // The store goes first, so the reset after it has nothing left to take a provider from and
    // must not touch the dead store. `position` reads through the store and may not be called from
    // here on.
    store.reset();
    link.reset();
}
