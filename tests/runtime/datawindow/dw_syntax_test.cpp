/*
 * Follows one text format through three layers: dw_syntax splits text into blocks of ordered
 * attributes and writes them back, dw_definition turns such text into columns, bands and objects,
 * and dw_store keeps rows under a definition. The parsers answer a failure with an empty result
 * and an error text, the store with -1. Several tests are round trips, because a written
 * definition must read back unchanged, stored rows included. The tests share no state.
 */
#include "runtime/datawindow/dw_syntax.h"
#include "runtime/datawindow/dw_definition.h"
#include "runtime/datawindow/dw_model_fixtures.h"
#include "runtime/datawindow/dw_store.h"

#include <gtest/gtest.h>

using namespace tarnvik;

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

}  // namespace

TEST(dw_syntax, reads_values_quoted_bare_escaped_and_with_blanks_around_the_equals_sign) {
    struct Case {
        QString text;
        QString name, value;
        bool quoted;
    };
    // Only the first attribute of each block is compared. A bare value runs to a blank or to the
    // parenthesis that closes the block: in char(25) the inner pair belongs to the value, and
    // name=b starts a second attribute.
    const Case cases[] = {
        {"x(a=1)", "a", "1", false},
        {"x(a = 1 )", "a", "1", false},  // blanks around "="
        {"x(a=\"two words\")", "a", "two words", true},
        {"x(a=\"say ~\"hi~\"\")", "a", "say \"hi\"", true},    // ~" is a quote
        {"x(a=\"0~tif(b,1,2)\")", "a", "0\tif(b,1,2)", true},  // ~t is a TAB
        {"x(a=\"0\tif(b,1,2)\")", "a", "0\tif(b,1,2)", true},  // a literal TAB
        {"x(a='it~'s')", "a", "it's", true},                   // ~' in single quotes
        {"x(a='say \"hi\"')", "a", "say \"hi\"", true},        // other quotes inside
        {"x(a=\"~~\")", "a", "~", true},
        {"x(type=char(25) name=b)", "type", "char(25)", false},  // parentheses in a bare value
        {"x(a=\"\")", "a", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.text));
        QString error;
        const auto doc = dw_syntax::parse(c.text, &error);
        ASSERT_TRUE(doc) << s(error);
        ASSERT_EQ(doc->nodes.size(), 1u);
        const auto& group = doc->nodes[0].attrs;
        ASSERT_FALSE(group.empty());
        EXPECT_EQ(s(group[0].name), s(c.name));
        EXPECT_EQ(s(group[0].value), s(c.value));
        // The value has already lost its quotes, so a bare 1 and a quoted 1 would differ only in
        // this flag.
        EXPECT_EQ(group[0].quoted, c.quoted);
    }
}

TEST(dw_syntax, written_text_reads_back_to_the_same_document) {
    dw_syntax_document doc;
    doc.release = 9;
    dw_syntax_node node{"text", {}};
    // All the attributes share the name p, so the document must keep duplicates in order. After
    // the first, each value has something that could be lost or misread if written as it stands: a
    // blank ends a bare value, a quote or tilde needs an escape, and an open parenthesis upsets
    // the nesting.
    for (const QString& v :
         {QString("plain"), QString("two words"), QString("q\"uote"), QString("t\tab"),
          QString("til~de"), QString(""), QString("line\r\nbreak"), QString("(unbalanced")})
        node.attrs.push_back({"p", v, false, false, {}});
    doc.nodes.push_back(node);
    const QString text = dw_syntax::write(doc);
    const auto back = dw_syntax::parse(text);
    ASSERT_TRUE(back) << s(text);
    ASSERT_EQ(back->nodes.size(), 1u);
    ASSERT_EQ(back->nodes[0].attrs.size(), node.attrs.size());
    for (size_t i = 0; i < node.attrs.size(); ++i)
        EXPECT_EQ(s(back->nodes[0].attrs[i].value), s(node.attrs[i].value)) << i;
    EXPECT_EQ(back->release, 9);
}

TEST(dw_syntax, single_quoted_values_read_back_as_they_were) {
    struct Case {
        const char* value;
        const char* written;
    };
    // For ~'~~ doubling the tildes gives ~~'~~~~, and escaping the quote then gives ~~~'~~~~. In
    // the other order the quote would end up as ~~', which reads as one tilde followed by the end
    // of the value.
    const Case cases[] = {
        {"", "''"},
        {"1,4,6-11", "'1,4,6-11'"},
        {"it's", "'it~'s'"},                                // a quote is escaped
        {"C:\\PROGRA~1\\a.pdf", "'C:\\PROGRA~~1\\a.pdf'"},  // so is a tilde
        {"~'~~", "'~~~'~~~~'"},                             // the tilde first: escapes stay single
        {"say \"hi\"", "'say \"hi\"'"},                     // other quotes stay as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const QString written = dw_syntax::quote_single(QString::fromLatin1(c.value));
        EXPECT_EQ(s(written), c.written);
        // parse_value moves pos past all it read, closing quote included. The written form of it's
        // has 7 characters, so pos goes from 0 to 7; less would mean it stopped at the escaped
        // quote.
        qsizetype pos = 0;
        const auto read = dw_syntax::parse_value(written, pos, QChar());
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(s(read->value), c.value);
        EXPECT_EQ(pos, written.size());
    }
}

TEST(dw_syntax, reports_errors_with_their_place) {
    const QString bad[] = {
        "release 9; datawindow(units=0",      // no closing parenthesis
        "release 9; text(text=\"open)",       // unterminated quote
        "release 9 datawindow(units=0)",      // no semicolon
        "release 9; text(band=header name)",  // property without value
        "release 9; text band=header",        // block without parenthesis
    };
    for (const QString& text : bad) {
        SCOPED_TRACE(s(text));
        QString error;
        EXPECT_FALSE(dw_syntax::parse(text, &error));
        // A refusal must come with a message, but its wording is not fixed here.
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(dw_definition, reads_the_column_values_definition_for_each_column_type) {
    for (const QString& type : QStringList{"char(256)", "long", "ulong", "number", "decimal(2)",
                                           "date", "datetime", "time"}) {
        SCOPED_TRACE(s(type));
        QString error;
        const auto def = dw_definition::parse(test::column_values_syntax(type), &error);
        ASSERT_TRUE(def) << s(error);
        EXPECT_EQ(def->release, 9);
        ASSERT_EQ(def->columns.size(), 1u);
        EXPECT_EQ(s(def->columns[0].name), "c_value");
        EXPECT_EQ(s(def->columns[0].type_text), s(type));
        ASSERT_EQ(def->objects.size(), 1u);
        EXPECT_EQ(s(def->objects[0].kind), "column");
        // The answer is an index counted from 0, while ids in the syntax count from 1: a later
        // test has id=2 refused for a table of one column.
        EXPECT_EQ(def->column_of_object(def->objects[0]), 0);
        // A dotted name is one flat key, and property values stay text, numbers included.
        EXPECT_EQ(s(def->datawindow.value(u"print.margin.left")), "110");
        EXPECT_EQ(s(def->objects[0].properties.value(u"format")), "[general]");
        ASSERT_TRUE(def->band(u"detail"));
        EXPECT_EQ(s(def->band(u"detail")->properties.value(u"height")), "64");
    }
}

TEST(dw_definition, reads_the_release_6_progress_definition_with_tab_escapes_and_literal_tabs) {
    QString error;
    const auto def = dw_definition::parse(test::progress_syntax(), &error);
    ASSERT_TRUE(def) << s(error);
    EXPECT_EQ(def->release, 6);
    EXPECT_EQ(def->columns.size(), 4u);
    const dw_object* bar = def->object(u"t_bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(s(bar->band()), "background");
    // The value before the TAB and the expression after it stay together as one text; nothing is
    // evaluated at this stage.
    EXPECT_EQ(s(bar->properties.value(u"width")), "28\tint(value*maxdim/maxvalue)");
    EXPECT_EQ(s(bar->properties.value(u"visible")), "1\tif(IsNull(value), 0, 1)");
    const dw_object* percent = def->object(u"C_PERCENT");  // names in any letter case
    ASSERT_TRUE(percent);
    // The blank at the end is part of the value, so trimming it would break this check.
    EXPECT_EQ(s(percent->properties.value(u"expression")),
              "if(value>0,string(value*100/maxvalue, \"###\")+ \"%\",\"\") ");
    EXPECT_EQ(s(percent->properties.value(u"x")), "371\t int(maxdim /2) - 100");
    EXPECT_EQ(s(def->datawindow.value(u"color")), "78682240");
}

TEST(dw_definition, syntax_round_trips_through_create_and_describe) {
    const QString sources[] = {test::column_values_syntax("datetime"), test::progress_syntax(),
                               test::small_list_syntax()};
    for (const QString& source : sources) {
        dw_store a;
        ASSERT_EQ(a.Create(source), 1);
        // This text is compared with a second writing and not with the source, whose spacing and
        // escapes may differ from the writer's.
        const QString written = a.Describe("datawindow.syntax");
        dw_store b;
        QString error;
        ASSERT_EQ(b.Create(written, &error), 1) << s(error) << "\n" << s(written);
        // Written again, the text is the same: nothing was lost or changed.
        EXPECT_EQ(s(b.Describe("DataWindow.Syntax")), s(written));
        // Equal texts cannot show an object that the first write dropped, since b would never have
        // seen it. The counts in a come from the source itself.
        EXPECT_EQ(b.definition().objects.size(), a.definition().objects.size());
        EXPECT_EQ(b.definition().columns.size(), a.definition().columns.size());
        EXPECT_EQ(b.definition().release, a.definition().release);
    }
}

TEST(dw_definition, rejects_inconsistent_definitions) {
    // Parentheses and quotes are balanced in these texts; it is the content that fails. A dbname
    // does not stand in for a missing name, and names ignore letter case, so t and T clash.
    const QString bad[] = {
        "release 9; table(column=(type=long name=a) ) column(band=detail id=2 name=a)",  // id past
                                                                                         // the
                                                                                         // table
        "release 9; table(column=(type=blob name=a) )",                            // unknown type
        "release 9; table(column=(type=long dbname=\"a\") )",                      // no name
        "release 9; table(column=(type=long name=a) ) text(name=t) text(name=T)",  // a name twice
    };
    for (const QString& text : bad) {
        SCOPED_TRACE(s(text));
        QString error;
        EXPECT_FALSE(dw_definition::parse(text, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(dw_store, create_with_bad_syntax_answers_minus_one_and_keeps_the_list) {
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    // On the empty list this makes row 1, which the next line fills; rows count from 1.
    store.InsertRow(0);
    store.SetItem(1, "name", QString("kept"));
    QString error;
    // The old definition and rows may be let go only once the new text has proved good; clearing
    // them first would leave an empty list after this failure.
    EXPECT_EQ(store.Create("release 9; datawindow(units=0", &error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(store.RowCount(), 1);
    EXPECT_EQ(s(store.GetItemString(1, "name")), "kept");
}

TEST(dw_store, data_object_loads_a_definition_by_name_and_empty_clears_it) {
    dw_store store;
    ASSERT_EQ(store.SetDataObject("dw_lib_dump_objects"), 1);
    EXPECT_EQ(s(store.DataObject()), "dw_lib_dump_objects");
    EXPECT_EQ(store.column_count(), 16);
    // Each entry is a display text, a TAB, the stored data and a slash. They run by display text,
    // not by number: Query with 5 follows Project with 10.
    EXPECT_EQ(s(store.Describe("objecttype.values")),
              "Application\t1/DataWindow\t2/Function\t3/Menu\t4/Pipeline\t9/Project\t10/Query\t5/"
              "Structure\t6/UserObject\t7/Window\t8/");
    EXPECT_EQ(s(store.Describe("dt_regenerate.format")), "[shortdate] [time]");
    EXPECT_EQ(s(store.Describe("systemclass_t.text")), " Systemclass");
    EXPECT_EQ(s(store.Describe("dt_modfied_t.text")), "Modfied");
    // Properties asked for together, separated by a blank, are answered in the same order with a
    // line break between them.
    EXPECT_EQ(s(store.Describe("rightend_t.x rightend_t.width")), "6958\n96");
    EXPECT_EQ(s(store.Describe("comment_len.visible l_offset.coltype")), "0\nulong");

    EXPECT_EQ(store.SetDataObject("no_such_definition"), -1);
    EXPECT_EQ(store.column_count(), 16);  // unchanged
    // An empty name is not treated as an unknown one: it succeeds and leaves no columns.
    EXPECT_EQ(store.SetDataObject(""), 1);
    EXPECT_EQ(store.column_count(), 0);
    EXPECT_EQ(s(store.DataObject()), "");
}

TEST(dw_syntax, a_definition_brings_its_stored_rows_into_the_list) {
    // The data block is a flat run of values dealt out row by row over the three columns. Nine
    // values make three rows, the first being the empty text, null and 1. A comma with blanks
    // around it is one separator, and the comma before the closing parenthesis adds no tenth
    // value, which would start a fourth row.
    const QString syntax = QStringLiteral(
        "release 9;\n"
        "datawindow(units=1 )\n"
        "detail(height=20 )\n"
        "table(column=(type=char(20) name=a dbname=\"a\" )\n"
        " column=(type=char(20) name=b dbname=\"b\" )\n"
        " column=(type=ulong name=n dbname=\"n\" ) )\n"
        "data(\"\",null,1, \"x ~\"y~\"\" \"two\" 0 ,null , null, 7,)\n");
    dw_store store;
    QString error;
    ASSERT_EQ(store.Create(syntax, &error), 1) << s(error);
    ASSERT_EQ(store.RowCount(), 3);
    struct Case {
        int32_t row;
        int column;
        dw_value value;
    };
    const Case cases[] = {
        {1, 1, QString("")},         // a stored empty text stays a text
        {1, 2, std::monostate{}},    // null: no value
        {1, 3, int64_t{1}},          // converted to the column's type
        {2, 1, QString("x \"y\"")},  // escapes resolved; blanks separate values too
        {2, 2, QString("two")},     {2, 3, int64_t{0}}, {3, 1, std::monostate{}},
        {3, 2, std::monostate{}},   {3, 3, int64_t{7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        // Two nulls count as the same here, unlike in dw_equal.
        EXPECT_EQ(store.GetItem(c.row, c.column), c.value);
    }
    // The stored rows belong to the definition: written back, read again.
    const auto again = dw_definition::parse(store.definition().syntax(), &error);
    ASSERT_TRUE(again) << s(error);
    dw_store copy;
    ASSERT_EQ(copy.Create(again->syntax(), &error), 1) << s(error);
    // The copy has been through two writings and two readings, so an escape or null changed on the
    // way shows up here.
    EXPECT_EQ(copy.data_text(), store.data_text());
    // Reset drops them like any other rows.
    store.Reset();
    EXPECT_EQ(store.RowCount(), 0);

    // A block without a closing parenthesis is a syntax error.
    EXPECT_FALSE(dw_syntax::parse(u"data(1, 2"));
}
