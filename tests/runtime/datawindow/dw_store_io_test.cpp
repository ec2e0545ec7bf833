/*
 * Exercises the ways dw_store moves rows and definitions in and out: data text, tab and CSV
 * imports, saved files, report files and exported definitions, plus the calls it passes on to a
 * dialog or view provider. A test first gives a store its columns through Create, SetDataObject or
 * load_report, then fills rows, calls the operation and checks both its return code and the state
 * left behind. Failures matter as much as successes here: a refused import or load must leave the
 * rows and the definition as they were. Tests share only constant syntax strings and small
 * conversion helpers, so they can run in any order.
 */
#include "runtime/datawindow/dw_model_fixtures.h"
#include "runtime/datawindow/dw_store.h"
#include "support/list_dialog_script.h"
#include "support/special_files.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

using namespace tarnvik;

namespace {

// The result is UTF-8, so comparisons with narrow literals such as "grüß" depend on this source
// being compiled as UTF-8.
std::string s(const QString& q) {
    return q.toStdString();
}

// Copies the bytes without decoding them, so checks of saved files are exact down to the CR LF
// line ends.
std::string b(const QByteArray& q) {
    return q.toStdString();
}

// The search criteria panel: eight columns, saved as its data text.
const QString criteria_syntax =
    "release 9; table(column=(type=char(256) name=rootdirectory) column=(type=char(256) "
    "name=objectname) "
    "column=(type=char(256) name=searchstring) column=(type=long name=includepbl) "
    "column=(type=long name=includepbd) column=(type=long name=includesrx) "
    "column=(type=long name=ignorebinaries) column=(type=long name=casesensitive) )";

// A list of library objects filled from directory text: fields 1 to 3 into
// columns 2 to 4.
const QString directory_syntax =
    "release 9; table(column=(type=long name=type) column=(type=char(64) name=name) "
    "column=(type=char(32) name=modified) column=(type=char(256) name=comment) )";

// A file that cannot be opened gives an empty array, which then fails the comparison with the
// expected bytes instead of stopping the test. Without the Text flag Qt translates no line ends,
// so CR LF stays visible.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(dw_store_io, data_text_is_tab_separated_with_null_as_an_empty_field) {
    dw_store store;
    ASSERT_EQ(store.Create(criteria_syntax), 1);
    EXPECT_EQ(s(store.Describe("datawindow.data")), "");
    ASSERT_EQ(store.InsertRow(0), 1);
    store.SetItem(1, "rootdirectory", QString("C:/src"));
    // Column 2, objectname, is skipped on purpose, as are includesrx and ignorebinaries below, so
    // the row holds nulls in the middle and not only at its end.
    store.SetItem(1, "searchstring", QString("of_init"));
    store.SetItem(1, "includepbl", int64_t(1));
    store.SetItem(1, "includepbd", int64_t(0));
    store.SetItem(1, "casesensitive", int64_t(1));
    const QString data = store.Describe("datawindow.data");
    // Eight columns give seven tabs. The null objectname leaves two tabs together after C:/src,
    // and the null includesrx and ignorebinaries leave three together between the 0 and the last
    // 1.
    EXPECT_EQ(s(data), "C:/src\t\tof_init\t1\t0\t\t\t1");
    // Saved and imported again, as the panel restores its criteria.
    ASSERT_EQ(store.RowsDiscard(1, store.RowCount(), dw_buffer::primary), 1);
    // An import appends, so the row had to be discarded first; otherwise the data text compared
    // next would hold two rows.
    EXPECT_EQ(store.ImportString(data), 1);
    EXPECT_EQ(s(store.Describe("datawindow.data")), s(data));
    EXPECT_TRUE(dw_is_null(store.GetItem(1, "objectname")));
    // Two rows: separated by CR LF, no break at the end.
    store.InsertRow(0);
    // The new row is all null, so it adds only its seven tabs after the separator.
    EXPECT_EQ(s(store.data_text()), s(data + "\r\n\t\t\t\t\t\t\t"));
}

TEST(dw_store_io, import_string_takes_row_and_column_ranges) {
    dw_store store;
    ASSERT_EQ(store.Create(directory_syntax), 1);
    const QString text =
        "w_main\t2024-01-02 10:00\tmain window\n"
        "w_about\t2024-01-03 11:00\t\n"
        "m_frame\t2024-01-04 12:00\tthe menu\n";
    QSignalSpy inserted(&store, &dw_store::rows_inserted);
    // The numbers are first and last line, first and last field, then the first target column.
    // Fields 1, 2 and 3 go to columns 2, 3 and 4, which is why the long column type stays null.
    EXPECT_EQ(store.ImportString(text, 1, 3, 1, 3, 2), 3);
    // Three rows arrive in one signal, so a listener is told once per import and not once per row.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(s(store.GetItemString(3, "name")), "m_frame");
    EXPECT_EQ(s(store.GetItemString(1, "comment")), "main window");
    EXPECT_TRUE(dw_is_null(store.GetItem(1, "type")));  // column 1 untouched
    // Appended after the rows there are; a row range and a column range.
    EXPECT_EQ(store.ImportString(text, 2, 2, 1, 1, 2), 1);
    EXPECT_EQ(store.RowCount(), 4);
    EXPECT_EQ(s(store.GetItemString(4, "name")), "w_about");
    EXPECT_TRUE(dw_is_null(store.GetItem(4, "modified")));
    // A last line of -1 means up to the end of the text. Field 3 goes straight to column 4,
    // showing that source field and target column are chosen independently.
    EXPECT_EQ(store.ImportString(text, 3, -1, 3, 3, 4), 1);  // to the end, one field
    EXPECT_EQ(s(store.GetItemString(5, "comment")), "the menu");
    // CR LF line ends, and a last line without a break.
    EXPECT_EQ(store.ImportString("a\tb\tc\r\nd\te\tf", 1, -1, 1, 3, 2), 2);
    EXPECT_EQ(s(store.GetItemString(7, "comment")), "f");
    // Empty lines are no rows.
    EXPECT_EQ(store.ImportString("\r\ng\th\ti\r\n\r\n\n", 1, -1, 1, 3, 2), 1);
    // The CSV call gives no ranges, so its four fields fill columns 1 to 4. The total below is 3 +
    // 1 + 1 + 2 + 1 + 1 = 9 rows.
    EXPECT_EQ(store.ImportString(dw_import_format::csv, "\n1,j,k,l\n\n"), 1);
    EXPECT_EQ(store.RowCount(), 9);
}

// Codes seen here: -4 when a line does not fit the columns or a value does not fit its type, -1
// when the chosen range holds no rows, and -3 when the range arguments themselves are impossible.
TEST(dw_store_io, bad_imports_answer_a_code_and_leave_the_list) {
    dw_store store;
    ASSERT_EQ(store.Create(directory_syntax), 1);
    ASSERT_EQ(store.ImportString("1\tkept\tx\ty\n"), 1);
    struct Case {
        const char* what;
        QString text;
        int32_t first_row, last_row;
        int first_col, last_col, dw_col;
        int32_t code;
    };
    // An explicit last field must be present in the lines taken, while -1 accepts what the line
    // has up to the table's width. In "columns past the table" fields 1 to 3 would start at column
    // 3 and need column 5 of a four-column table, so the arguments are refused.
    const Case cases[] = {
        {"too few fields for the last column", "2\ta\tb\n3\tc\n", 1, -1, 1, 4, 1, -4},
        {"too many fields", "2\ta\tb\tc\td\n", 1, -1, 1, -1, 1, -4},
        {"short of the last column", "a\tb\n", 1, -1, 1, 3, 2, -4},
        {"no number", "x\ta\tb\tc\n", 1, -1, 1, -1, 1, -4},
        {"bad row in the middle", "2\ta\tb\tc\nx\ta\tb\tc\n", 1, -1, 1, -1, 1, -4},
        {"no rows", "", 1, -1, 1, -1, 1, -1},
        {"first row past the end", "2\ta\tb\tc\n", 2, -1, 1, -1, 1, -1},
        {"columns past the table", "a\tb\tc\n", 1, -1, 1, 3, 3, -3},
        {"column zero", "a\n", 1, -1, 0, -1, 1, -3},
        {"target column past the table", "a\n", 1, -1, 1, 1, 5, -3},
        {"last row before the first", "a\n", 2, 1, 1, -1, 1, -3},
    };
    // All cases run against the same store, so a row left by one refused import would also show in
    // the cases after it. The cases with a good line before the bad one check that the good line
    // is not kept either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            store.ImportString(c.text, c.first_row, c.last_row, c.first_col, c.last_col, c.dw_col),
            c.code);
        EXPECT_EQ(store.RowCount(), 1);
        EXPECT_EQ(s(store.GetItemString(1, "name")), "kept");
    }
}

TEST(dw_store_io, a_line_without_its_last_fields_leaves_those_columns_null) {
    // A monitor log line has seven fields for eight columns: the last is
    // filled later.
    dw_store store;
    // The eighth column, object, has no matching field in the lines below. The short lines are
    // accepted because the import leaves the last field at its default instead of naming field 8.
    ASSERT_EQ(
        store.Create("release 9; table(column=(type=ulong name=seq) column=(type=time name=time) "
                     "column=(type=char(64) name=process) column=(type=char(32) name=request) "
                     "column=(type=char(260) name=path) column=(type=char(32) name=result) "
                     "column=(type=char(128) name=other) column=(type=char(128) name=object) )"),
        1);
    EXPECT_EQ(store.ImportString("0\t10:00:01\tpb.exe:12\tREAD\tC:\\a.pbl\tSUCCESS\tOffset: 512\n"
                                 "1\t10:00:01.25\tpb.exe:12\tCLOSE\tC:\\a.pbl\tSUCCESS\t\n"),
              2);
    EXPECT_EQ(s(store.GetItemString(1, "other")), "Offset: 512");
    EXPECT_TRUE(dw_is_null(store.GetItem(1, "object")));
    // The fraction is decimal, not a count of milliseconds: .25 becomes 250 ms.
    EXPECT_EQ(store.GetItemTime(2, "time"), QTime(10, 0, 1, 250));
    // Nine fields for eight columns. Missing trailing fields are tolerated, but surplus ones
    // refuse the import, so the row count stays 2.
    EXPECT_EQ(store.ImportString("2\t10:00:02\ta\tb\tc\td\te\tf\tnine\n"), -4);  // past the table
    EXPECT_EQ(store.RowCount(), 2);
}

// A monitor log read by the log view: a line with a value that does not fit
// its column is kept with that column null; without the count asked for, the
// same text is refused whole.
TEST(dw_store_io, a_tolerant_import_keeps_lines_with_values_that_do_not_fit) {
    const QString syntax =
        "release 9; table(column=(type=long name=seq) column=(type=time name=time) "
        "column=(type=char(64) name=process) column=(type=char(32) name=result) )";
    struct Case {
        const char* what;
        dw_import_format format;
        QString text;
        QString too_long;  // a line with a field past the table
    };
    // Both texts describe the same five rows and one blank line, so one set of checks serves both
    // formats. Only the result on the fourth row differs, where the CSV text uses doubled quotes
    // to yield E"ND". The processes p1 to p5 number the lines, so lost or reordered rows can be
    // spotted.
    const Case cases[] = {
        {"tab", dw_import_format::text,
         "1\t1:05:09 PM\tp1\tSUCCESS\r\n"
         "x\t1:05:10 PM\tp2\tSUCCESS\r\n"  // no number
         "3\t13:00:00 PM\tp3\tEND\r\n"     // no time
         "\r\n"
         "y\t99:99\tp4\tEND\r\n"  // two bad values, one bad line
         "5\t12:00:01.5 AM\tp5\r\n",
         "6\t1:00 PM\tp6\tEND\tmore\r\n"},
        {"csv", dw_import_format::csv,
         "1,1:05:09 PM,p1,SUCCESS\n"
         "x,1:05:10 PM,p2,\"SUCCESS\"\n"
         "3,13:00:00 PM,\"p3\",END\n"
         "\n"
         "y,99:99,p4,\"E\"\"ND\"\"\"\n"
         "5,12:00:01.5 AM,p5\n",
         "6,1:00 PM,p6,END,more\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dw_store store;
        ASSERT_EQ(store.Create(syntax), 1);
        ASSERT_EQ(store.ImportString("0\t10:00:00\tkept\tSUCCESS"), 1);
        QSignalSpy inserted(&store, &dw_store::rows_inserted);

        // No pointer for the count is passed, so the first value that does not fit refuses the
        // whole text.
        EXPECT_EQ(store.ImportString(c.format, c.text), -4);
        int32_t bad = -1;
        // Asking for the count tolerates bad values only, not a line with too many fields. The
        // five lines before it are dropped too, and the count is written as 0 because nothing was
        // imported; the -1 set before shows that the call really writes it.
        EXPECT_EQ(store.ImportString(c.format, c.text + c.too_long, 1, -1, 1, -1, 1, &bad), -4);
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(store.RowCount(), 1);
        EXPECT_EQ(s(store.GetItemString(1, "process")), "kept");
        EXPECT_EQ(inserted.count(), 0);

        bad = -1;
        EXPECT_EQ(store.ImportString(c.format, c.text, 1, -1, 1, -1, 1, &bad), 5);
        // Lines are counted, not values: x, the 13:00:00 PM time and the line with both y and
        // 99:99 make 3, though four values became null.
        EXPECT_EQ(bad, 3);
        ASSERT_EQ(inserted.count(), 1);
        // The signal carries the first new row and the number of rows. Rows 2 to 6 are new, so the
        // second argument is 5 and not the last row, 6.
        EXPECT_EQ(inserted.front().at(0).toInt(), 2);
        EXPECT_EQ(inserted.front().at(1).toInt(), 5);
        ASSERT_EQ(store.RowCount(), 6);
        for (int32_t row = 2; row <= 6; ++row)  // in the order of the lines
            EXPECT_EQ(s(store.GetItemString(row, "process")), "p" + std::to_string(row - 1));
        EXPECT_EQ(store.GetItemNumber(2, "seq"), 1);
        EXPECT_EQ(store.GetItemTime(2, "time"), QTime(13, 5, 9));
        EXPECT_TRUE(dw_is_null(store.GetItem(3, "seq")));
        // The bad seq on this line costs only its own column; the time beside it is still
        // converted, from 1:05:10 PM to 13:05:10.
        EXPECT_EQ(store.GetItemTime(3, "time"), QTime(13, 5, 10));
        EXPECT_EQ(s(store.GetItemString(3, "result")), "SUCCESS");
        EXPECT_EQ(store.GetItemNumber(4, "seq"), 3);
        EXPECT_TRUE(dw_is_null(store.GetItem(4, "time")));
        EXPECT_TRUE(dw_is_null(store.GetItem(5, "seq")));
        EXPECT_TRUE(dw_is_null(store.GetItem(5, "time")));
        EXPECT_EQ(s(store.GetItemString(5, "result")),
                  c.format == dw_import_format::csv ? "E\"ND\"" : "END");
        // 12 AM is midnight, so 12:00:01.5 AM becomes 00:00:01.500.
        EXPECT_EQ(store.GetItemTime(6, "time"), QTime(0, 0, 1, 500));
        EXPECT_TRUE(dw_is_null(store.GetItem(6, "result")));  // the line stops early

        // The same from a file.
        QTemporaryDir dir;
        const QString file = test::write_file(
            dir, c.format == dw_import_format::csv ? "log.csv" : "log.txt", c.text.toUtf8());
        bad = -1;
        // No format is passed; the ending .csv or .txt selects it. The five rows are appended to
        // the six already there, giving 11.
        EXPECT_EQ(store.ImportFile(file, 1, -1, 1, -1, 1, &bad), 5);
        EXPECT_EQ(bad, 3);
        EXPECT_EQ(store.RowCount(), 11);
    }
}

TEST(dw_store_io, import_file_reads_text_and_csv_by_the_name_ending) {
    QTemporaryDir dir;
    dw_store store;
    ASSERT_EQ(store.Create(directory_syntax), 1);
    const QString txt =
        test::write_file(dir, "LOG.TXT", "1\tw_main\t10:00:01\tc1\r\n2\tw_b\t10:00:02\t\r\n");
    // The upper-case ending is accepted as well, so the choice of format ignores case.
    EXPECT_EQ(store.ImportFile(txt), 2);
    const QString csv =
        test::write_file(dir, "list.csv", "3,\"a, \"\"quoted\"\" name\",x,\"two\nlines\"\n");
    // One record, although the text has two line breaks: the one inside the quotes belongs to the
    // comment field. The comma and the doubled quotes in the second field are handled the same
    // way.
    EXPECT_EQ(store.ImportFile(csv), 1);
    EXPECT_EQ(s(store.GetItemString(3, "name")), "a, \"quoted\" name");
    EXPECT_EQ(s(store.GetItemString(3, "comment")), "two\nlines");
    // Windows-1252 text that is no UTF-8.
    const QString ansi = test::write_file(dir, "ansi.txt", QByteArray("4\tgr\xFC\xDF\tx\ty\n"));
    // The byte FC cannot occur in UTF-8, so the reader has to fall back to Windows-1252, where FC
    // and DF are ü and ß.
    EXPECT_EQ(store.ImportFile(ansi), 1);
    EXPECT_EQ(s(store.GetItemString(4, "name")), "grüß");
    // The two failures differ: -5 for a file that cannot be opened, -3 for an ending that names no
    // import format, even though the content of x.dat would fit the columns. Neither adds a row.
    EXPECT_EQ(store.ImportFile(dir.filePath("missing.txt")), -5);
    EXPECT_EQ(store.ImportFile(test::write_file(dir, "x.dat", "1\ta\tb\tc\n")), -3);
    EXPECT_EQ(store.RowCount(), 4);
}

// A file to import or a definition or report file to load that is a named
// pipe is refused at once, not waited on until someone writes to it.
TEST(dw_store_io, a_named_pipe_is_neither_imported_nor_loaded) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        // Wraps the call under test so that imports and definition loads run through the same
        // checks; their failure codes differ, -5 and -1.
        std::function<int32_t(dw_store& store, const QString& path)> read;
        int32_t expected;
    };
    const Case cases[] = {
        {"rows.txt", [](dw_store& store, const QString& path) { return store.ImportFile(path); },
         -5},
        {"rows.csv", [](dw_store& store, const QString& path) { return store.ImportFile(path); },
         -5},
        {"list.srd", [](dw_store& store, const QString& path) { return store.SetDataObject(path); },
         -1},
        {"report.psr",
         [](dw_store& store, const QString& path) { return store.SetDataObject(path); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fifo = test::make_fifo(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_FALSE(fifo.isEmpty());
        dw_store store;
        ASSERT_EQ(store.Create(directory_syntax), 1);
        // Must be in place before the read starts, since opening a pipe for reading normally
        // blocks until a writer appears. The check below reads released() to tell an immediate
        // refusal from a read that had to wait.
        const test::fifo_guard guard(fifo);
        EXPECT_EQ(c.read(store, fifo), c.expected);
        EXPECT_FALSE(guard.released()) << "the read waited for a writer";
        EXPECT_EQ(store.RowCount(), 0);
        EXPECT_EQ(store.column_count(), 4);  // the definition stays
    }
}

TEST(dw_store_io, save_as_writes_text_csv_and_html) {
    QTemporaryDir dir;
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    // The first row puts a comma and quotes in the name, the second has markup characters, a
    // negative number and nulls, so the quoting and escaping rules of the formats all come into
    // play.
    store.assign_rows({{QString("a,\"b\""), int64_t(1),
                        QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), QString("1"), dw_value()},
                       {QString("<x>"), int64_t(-2), dw_value(), dw_value(), int64_t(9)}});
    struct Case {
        dw_save_type type;
        bool headers;
        std::string bytes;
    };
    // Text output writes a,"b" as it is; CSV quotes the field and doubles the inner quotes; HTML
    // replaces quotes and angle brackets with entities. Nulls become empty fields or cells. Saved
    // text ends its last row with CR LF, unlike data_text. The HTML table has a heading row even
    // with headers off.
    const Case cases[] = {
        {dw_save_type::text, false, "a,\"b\"\t1\t2024-01-02 03:04:05\t1\t\r\n<x>\t-2\t\t\t9\r\n"},
        {dw_save_type::text, true,
         "name\tsize\tchanged\tkind\thidden\r\na,\"b\"\t1\t2024-01-02 "
         "03:04:05\t1\t\r\n<x>\t-2\t\t\t9\r\n"},
        {dw_save_type::csv, true,
         "name,size,changed,kind,hidden\r\n\"a,\"\"b\"\"\",1,2024-01-02 "
         "03:04:05,1,\r\n<x>,-2,,,9\r\n"},
        {dw_save_type::html, false,
         "<html>\r\n<head><meta charset=\"utf-8\"></head>\r\n<body>\r\n"
         "<table>\r\n<tr><th>Name</th><th>Size</th><th>Changed</th><th>kind</th><th>hidden</th></"
         "tr>\r\n"
         "<tr><td>a,&quot;b&quot;</td><td>1</td><td>2024-01-02 "
         "03:04:05</td><td>1</td><td></td></tr>\r\n"
         "<tr><td>&lt;x&gt;</td><td>-2</td><td></td><td></td><td>9</td></tr>\r\n</table>\r\n</"
         "body>\r\n</html>\r\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // The names out0, out1 and so on have no ending, so the format can come only from the type
        // argument.
        const QString path = dir.filePath(QString("out%1").arg(n++));
        EXPECT_EQ(store.SaveAs(path, c.type, c.headers), 1);
        EXPECT_EQ(b(read(path)), c.bytes);
    }
    EXPECT_EQ(store.SaveAs(dir.filePath("no/such/folder/x.txt"), dw_save_type::text, false), -1);
    EXPECT_EQ(store.SaveAs(dir.filePath("x.pdf"), dw_save_type::pdf, false),
              -1);  // no view to draw pages
}

TEST(dw_store_io, report_file_brings_back_definition_rows_and_print_settings) {
    QTemporaryDir dir;
    dw_store store;
    ASSERT_EQ(store.SetDataObject("dw_lib_dump_objects"), 1);
    const QDateTime t(QDate(2024, 5, 6), QTime(7, 8, 9, 120));
    // Sixteen values, one per column. The seventh holds a tab, a line break and a backslash, which
    // would break a line of tab-separated fields if written unescaped. The date keeps 120 ms and
    // 4294967295 exceeds a signed 32-bit number, so rounding or narrowing on the way would show.
    store.assign_rows(
        {{QString("PB9"), QString("window"), QString("8"), QString("Window"), QString("w_main"),
          int64_t(3), QString("tab\there,\r\nline and back\\slash"), t, dw_value(), t, int64_t(2),
          int64_t(100), int64_t(4294967295), QString(""), int64_t(9), QString("/a.pbl")}});
    store.InsertRow(0);
    // Changes the definition after loading it, so the report has to carry the modified syntax and
    // not just the name of the original data object.
    store.Modify("datawindow.print.preview.zoom=75 objectname.width=1234");
    const QString path = dir.filePath("report.PSR");
    ASSERT_EQ(store.SaveAs(path, dw_save_type::report, false), 1);

    dw_store back;
    ASSERT_EQ(back.SetDataObject(path), 1);
    EXPECT_EQ(s(back.DataObject()), s(path));
    EXPECT_EQ(back.RowCount(), 2);
    EXPECT_EQ(s(back.Describe("datawindow.syntax")), s(store.Describe("datawindow.syntax")));
    // Two properties asked for together come back on separate lines, in the order asked.
    EXPECT_EQ(s(back.Describe("datawindow.print.preview.zoom objectname.width")), "75\n1234");
    // Row 1 is compared by value and row 2, inserted empty, must come back as null in all 16
    // columns.
    for (int c = 1; c <= 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(dw_compare(back.GetItem(1, c), store.GetItem(1, c)), 0);
        EXPECT_EQ(dw_is_null(back.GetItem(2, c)), true);
    }
    EXPECT_FALSE(dw_is_null(back.GetItem(1, "hexoffset")));  // an empty text is no null

    // A damaged report file changes nothing.
    QByteArray bytes = read(path);
    // Cutting ten bytes off the end leaves a valid beginning, so the loader must read to the end
    // before it replaces anything in the store.
    const QString damaged = test::write_file(dir, "damaged.psr", bytes.left(bytes.size() - 10));
    EXPECT_EQ(back.SetDataObject(damaged), -1);
    EXPECT_EQ(back.RowCount(), 2);
    EXPECT_EQ(back.SetDataObject(test::write_file(dir, "other.psr", "not a report")), -1);
    EXPECT_EQ(back.SetDataObject(dir.filePath("missing.psr")), -1);
    EXPECT_EQ(s(back.DataObject()), s(path));
}

TEST(dw_store_io, calls_without_text_ask_the_dialog_provider) {
    QTemporaryDir dir;
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    // Only two of the five columns are given; the others are null and appear as empty fields in
    // the saved CSV below.
    store.assign_rows({{QString("b"), int64_t(1)}, {QString("a"), int64_t(2)}});
    EXPECT_EQ(store.SetSort(), -1);  // no provider
    test::list_dialog_script dialogs;
    store.set_dialog_provider(&dialogs);
    EXPECT_EQ(store.SetSort(), -1);  // cancelled
    dialogs.sort = "name A";
    EXPECT_EQ(store.SetSort(), 1);
    // SetSort stores the expression; Sort applies it and brings "a" to row 1.
    store.Sort();
    EXPECT_EQ(s(store.GetItemString(1, "name")), "a");
    dialogs.filter = "size > 1";
    EXPECT_EQ(store.SetFilter(), 1);
    EXPECT_EQ(s(store.filter_expression()), "size > 1");
    dialogs.filter = "size >";
    // An incomplete expression from the dialog is refused just like a cancelled dialog, with -1.
    EXPECT_EQ(store.SetFilter(), -1);
    dialogs.save = dw_save_request{dir.filePath("chosen.csv"), dw_save_type::csv, false};
    EXPECT_EQ(store.SaveAs(), 1);
    // Both rows are written, in sorted order, although "size > 1" was accepted: SetFilter only
    // stores the expression, and Filter is not called here.
    EXPECT_EQ(b(read(dir.filePath("chosen.csv"))), "a,2,,,\r\nb,1,,,\r\n");
    // Two sorts, two filters and one save. The first SetSort is not among them, as no provider was
    // set then.
    EXPECT_EQ(dialogs.asked, 5);
}

TEST(dw_store_io, accept_text_runs_the_views_commit) {
    struct view : dw_view_provider {
        // The comma operator counts the call first and then returns -1, a value AcceptText does
        // not give without a view, so the result shows that it came from here.
        int32_t accept_text() override { return ++calls, -1; }
        int calls = 0;
    } v;
    dw_store store;
    EXPECT_EQ(store.AcceptText(), 1);
    // The link holds the registration: after reset() the store answers 1 by itself again and the
    // count stays at 1. The view is declared before the link, so it also outlives it when the
    // scope ends.
    dw_view_link link = store.set_view_provider(v);
    EXPECT_EQ(store.AcceptText(), -1);
    EXPECT_EQ(v.calls, 1);
    link.reset();
    EXPECT_EQ(store.AcceptText(), 1);
    EXPECT_EQ(v.calls, 1);
}

TEST(dw_store_io, data_object_reads_exported_definition_files_in_any_encoding) {
    QTemporaryDir dir;
    // The two export header lines stand before the definition proper, and the loader has to pass
    // over them.
    const QString syntax = "$PBExportHeader$d_small.srd\r\n$PBExportComments$a comment\r\n" +
                           test::small_list_syntax();
    QByteArray utf16 = QByteArray("\xFF\xFE");
    // Writes the low byte of each code unit first, matching the little-endian byte order mark FF
    // FE above.
    for (const QChar c : syntax) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    // The same text as plain UTF-8, as UTF-8 with a byte order mark and as UTF-16 must give the
    // same five columns.
    const QByteArray files[] = {syntax.toUtf8(), "\xEF\xBB\xBF" + syntax.toUtf8(), utf16};
    int n = 0;
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(n);
        const QString path = test::write_file(dir, QString("d_small%1.srd").arg(n++), bytes);
        dw_store store;
        ASSERT_EQ(store.SetDataObject(path), 1);
        EXPECT_EQ(store.column_count(), 5);
        EXPECT_EQ(s(store.Describe("name_t.text")), "Name");
    }
}

TEST(dw_store_io, a_report_file_that_cannot_be_loaded_says_why_and_changes_nothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A report of five syntax lines and two rows: the magic is line 1, the
    // syntax length line 2, the syntax lines 3 to 7, the row count line 8 and
    // the rows lines 9 and 10.
    const QByteArray syntax =
        "release 9;\n"
        "datawindow(units=0 )\n"
        "detail(height=68 )\n"
        "table(column=(type=char(10) name=name dbname=\"name\" )\n"
        " column=(type=long name=size dbname=\"size\" ) )";
    // The length is passed separately from the syntax so that a case can state a wrong one, or one
    // that is no number.
    const auto report = [&](const QByteArray& syntax_text, const QByteArray& length,
                            const QByteArray& rows) {
        return "TARNVIK-REPORT 1\nsyntax " + length + "\n" + syntax_text + "\n" + rows;
    };
    const QByteArray length = QByteArray::number(syntax.size());
    // In report rows \N stands for null, unlike the data text, where null is an empty field.
    const QByteArray good_rows = "rows 2\na\t1\nb\t\\N\n";

    struct Case {
        const char* name;
        QByteArray bytes;
        int line;  // 0: not a report file
    };
    const Case cases[] = {
        {"empty.psr", "", 0},
        {"text.psr", "not a report\n", 0},
        {"pdf.psr", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 0},
        {"newer.psr", "TARNVIK-REPORT 2\n" + report(syntax, length, good_rows).mid(17), 0},
        {"no_length.psr", report(syntax, "many", good_rows), 2},
        {"past_the_end.psr", report(syntax, "100000", good_rows), 2},
        // Lengths near the largest a 64-bit count holds: past the end, with
        // nothing added to them that could overflow.
        {"largest_length.psr", report(syntax, "9223372036854775807", good_rows), 2},
        {"near_largest_length.psr", report(syntax, "9223372036854775800", good_rows), 2},
        {"no_definition.psr", report("release 9; nothing(", "19", good_rows), 3},
        {"longer_syntax.psr", report(syntax + " x", length, good_rows), 7},
        {"no_row_count.psr", report(syntax, length, "rows two\na\t1\n"), 8},
        {"row_missing.psr", report(syntax, length, "rows 3\na\t1\nb\t2\n"), 11},
        {"row_too_many.psr", report(syntax, length, "rows 1\na\t1\nb\t2\n"), 10},
        {"field_too_many.psr", report(syntax, length, "rows 2\na\t1\nb\t2\t3\n"), 10},
        {"bad_escape.psr", report(syntax, length, "rows 2\na\\q\t1\nb\t2\n"), 9},
        {"no_number.psr", report(syntax, length, "rows 2\na\t1\nb\tabc\n"), 10},
    };

    dw_store store;
    ASSERT_EQ(store.SetDataObject("dw_lib_dump_objects"), 1);
    store.InsertRow(0);
    const QString syntax_before = store.Describe("datawindow.syntax");
    // Run after both ways of loading, so a row, name or definition changed by either one is caught
    // at the case that did it.
    const auto unchanged = [&] {
        EXPECT_EQ(store.RowCount(), 1);
        EXPECT_EQ(s(store.DataObject()), "dw_lib_dump_objects");
        EXPECT_EQ(s(store.Describe("datawindow.syntax")), s(syntax_before));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = test::write_file(dir, QString::fromLatin1(c.name), c.bytes);
        // Messages show the path with the platform's separators, so the expected text is built
        // from the converted path.
        const QString shown = QDir::toNativeSeparators(path);
        QString reason;
        EXPECT_EQ(store.load_report(path, &reason), -1);
        const QString why = c.line == 0
                                ? shown + " is not a report file saved by Tarnvik."
                                : QString("%1 is damaged at line %2.").arg(shown).arg(c.line);
        EXPECT_EQ(s(reason), s(why));
        unchanged();
        EXPECT_EQ(store.SetDataObject(path), -1);  // a ".psr" name reads the same way
        unchanged();
    }
    // A folder is reported like a missing file, as unreadable, and not as a damaged or foreign
    // report.
    for (const QString& path : {dir.filePath("missing.psr"), dir.path()}) {
        SCOPED_TRACE(s(path));
        QString reason;
        EXPECT_EQ(store.load_report(path, &reason), -1);
        EXPECT_EQ(s(reason), s(QDir::toNativeSeparators(path) + " cannot be read."));
        unchanged();
    }

    // Whatever its name's ending, a sound report file loads.
    const QString good = test::write_file(dir, "report.txt", report(syntax, length, good_rows));
    // Starts with old text to show that a successful load clears the reason and does not merely
    // leave it alone.
    QString reason = "old";
    ASSERT_EQ(store.load_report(good, &reason), 1);
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_EQ(s(store.DataObject()), s(good));
    // The two loaded rows replace the single row the store held before; they are not appended to
    // it.
    ASSERT_EQ(store.RowCount(), 2);
    EXPECT_EQ(s(store.GetItemString(2, "name")), "b");
    EXPECT_TRUE(dw_is_null(store.GetItem(2, "size")));
    EXPECT_EQ(store.load_report(good), 1);  // no reason asked for
}
