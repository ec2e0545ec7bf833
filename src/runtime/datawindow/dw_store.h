#pragma once

#include "dw_definition.h"
#include "dw_expression.h"
#include "dw_interrupt.h"
#include "dw_providers.h"
#include "dw_record.h"
#include "dw_rows.h"
#include "dw_value.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace tarnvik {

// The three row buffers of the run time's lists.
enum class dw_buffer { primary, filter, deleted };

// The text formats of import.
enum class dw_import_format { text, csv };

// The entries of a sort text, split at its commas; a comma inside
// parentheses or quotes belongs to an expression ("if(a > 1, a, b) D").
QStringList split_sort_entries(const QString& text);

// One entry of a sort text: the column or expression, and its direction
// from a last word "A"/"asc" or "D"/"desc" (ascending without one).
struct dw_sort_entry {
    QString text;
    bool descending = false;
};
dw_sort_entry split_sort_entry(const QString& entry);

// The list component's data and definition without a window (the run time's
// DataStore): a definition, rows typed by its table columns in a primary, a
// filter and a deleted buffer, Describe/Modify over the definition, sort,
// filter, find, import and the save formats. A control shows one store and
// repaints from its signals.
//
// Rows and columns count from 1 as in the run time. Rows are reordered only
// by Sort() and moved between buffers only by Filter(): assignment, insert,
// SetItem, import and RowsCopy never sort or filter.
class dw_store : public QObject {
    Q_OBJECT
public:
    explicit dw_store(QObject* parent = nullptr);
    ~dw_store() override;

    // ---- definition ----

    // Takes a definition in the syntax; all rows go. 1, or -1 with the
    // message in `error` and everything unchanged.
    int32_t Create(const QString& syntax, QString* error = nullptr);
    // The name set last: a definition name ("dw_lib_dump_objects", read from
    // the resource ":/dw_lib_dump_objects.srd"), a report file path (its
    // definition and rows, see SaveAs), or "" for no definition. 1 or -1
    // (unknown name, unreadable file or no regular file: nothing changes).
    int32_t SetDataObject(const QString& name);
    // Loads a report file (see SaveAs) whatever its name's ending; its path
    // becomes the DataObject. 1, or -1 with the store unchanged and the
    // reason in `reason`: the file cannot be read, is not a report file this
    // program saved, or is damaged at a line (counted from 1).
    int32_t load_report(const QString& path, QString* reason = nullptr);
    const QString& DataObject() const { return data_object_; }
    const dw_definition& definition() const { return def_; }
    // Column count of the table; the 1-based number of a column name, else 0.
    int column_count() const { return int(def_.columns.size()); }
    int column_number(const QString& name) const { return def_.column_index(name) + 1; }

    // ---- Describe / Modify ----

    // Answers one path or several separated by blanks (the answers joined by
    // LF), in any letter case. An unknown object or path answers "!", a
    // property a known object has no value for "?". A property driven by an
    // expression answers "default<TAB>expression"; property_value evaluates
    // it. Never a message box.
    QString Describe(const QString& request);
    // Runs assignments ("a.x='9' b.visible=0"), "create kind(...)", "destroy
    // [kind] name", "datawindow.print.copies = 2". "" on success, else the
    // error text of the first failing clause (the clauses before it stay).
    QString Modify(const QString& command);

    // ---- rows ----

    int32_t RowCount() const;
    int32_t FilteredCount() const;
    int32_t DeletedCount() const;
    int32_t Reset();  // all buffers emptied; 1
    // A new empty row before `row` (0: at the end); its number, -1 when `row`
    // is out of range.
    int32_t InsertRow(int32_t row);
    // Moves a primary row to the deleted buffer. 1 or -1.
    int32_t DeleteRow(int32_t row);
    // Drops rows `first` to `last` of a buffer for good. 1 or -1.
    int32_t RowsDiscard(int32_t first, int32_t last, dw_buffer buffer);
    // Copies rows `first` to `last` of a buffer of this store before row
    // `before` (past the end: appended) of `target`'s buffer. Columns must
    // agree in count and type. 1 or -1.
    int32_t RowsCopy(int32_t first, int32_t last, dw_buffer from, dw_store& target, int32_t before,
                     dw_buffer to);
    // Replaces every row with `rows`, value n to column n (missing values
    // null, extra ones ignored). The count, or -1 when a value does not fit
    // its column (nothing changes).
    int32_t assign_rows(std::vector<std::vector<dw_value>> rows);
    // The same from an array of records, field n to column n (dw_record.h).
    // The fields go straight into the cells, with no row of values between,
    // and the cells reuse the memory of the rows they replace.
    template <class Range>
    int32_t assign_records(const Range& records) {
        const std::vector<dw_type> types = column_types();
        // Fields a column may refuse are tried on every record first, so that
        // a refused assignment changes nothing.
        const auto first = std::begin(records);
        if (first != std::end(records) && dw_record_may_refuse(types, *first))
            for (const auto& r : records)
                if (!dw_record_fits(types, r))
                    return -1;
        dw_table& table = begin_refill();
        // A fill on a list's thread of its own stops at a Cancel (see
        // dw_interrupt.h).
        dw_interrupt_ticker ticker;
        if constexpr (requires { std::size(records); }) {
            uint32_t id = table.add_rows(std::size(records));
            for (const auto& r : records) {
                ticker.tick();
                dw_record_store(table, id++, r);
            }
        } else {
            for (const auto& r : records) {
                ticker.tick();
                dw_record_store(table, table.add_row(), r);
            }
        }
        return end_refill();
    }
    // Replaces every row with the rows of `from` (a store whose columns
    // agree), in their buffers and order there, in one step: the cells change
    // hands, nothing is copied, so that rows made apart (a store filled and
    // sorted on a thread of its own, used by nothing else meanwhile) cost the
    // list no more than the handover. `from` is left without rows, and this
    // store's old rows go with it. The count, or -1 when the columns do not
    // agree or both stores show the same rows (nothing changes).
    int32_t take_rows(dw_store& from);
    // The same, but `from` is left holding this store's old rows, for the
    // caller to free where it likes: the rows of a list of hundreds of
    // thousands take a tenth of a second to free, which a window that takes
    // new rows should not stand still for.
    int32_t exchange_rows(dw_store& from);

    // ---- items ----

    int32_t SetItem(int32_t row, int column, const dw_value& value);
    int32_t SetItem(int32_t row, const QString& column, const dw_value& value);
    dw_value GetItem(int32_t row, int column, dw_buffer buffer = dw_buffer::primary) const;
    dw_value GetItem(int32_t row, const QString& column,
                     dw_buffer buffer = dw_buffer::primary) const;
    // Typed reads; null gives the empty text, 0 or an invalid date.
    QString GetItemString(int32_t row, const QString& column,
                          dw_buffer buffer = dw_buffer::primary) const;
    QString GetItemString(int32_t row, int column, dw_buffer buffer = dw_buffer::primary) const;
    double GetItemNumber(int32_t row, const QString& column,
                         dw_buffer buffer = dw_buffer::primary) const;
    double GetItemNumber(int32_t row, int column, dw_buffer buffer = dw_buffer::primary) const;
    QDate GetItemDate(int32_t row, const QString& column,
                      dw_buffer buffer = dw_buffer::primary) const;
    QDateTime GetItemDateTime(int32_t row, const QString& column,
                              dw_buffer buffer = dw_buffer::primary) const;
    QTime GetItemTime(int32_t row, const QString& column,
                      dw_buffer buffer = dw_buffer::primary) const;

    // Object.col[first,last]: the values of one column, rows `first` to
    // `last` (clipped to the buffer; empty when none).
    std::vector<dw_value> column_values(const QString& column, int32_t first, int32_t last,
                                        dw_buffer buffer = dw_buffer::primary) const;
    // Writes `values` into one column from row `first` on; rows past the end
    // are appended. 1, or -1 when a value does not fit (nothing changes).
    int32_t set_column_values(const QString& column, int32_t first,
                              const std::vector<dw_value>& values);
    // The same with the values of `from_column`, rows `from_first` to
    // `from_last` of `from`'s primary buffer (clipped to it): when both
    // columns have one type the cells are copied as they are stored, with no
    // value made between.
    int32_t copy_column_values(const QString& column, int32_t first, const dw_store& from,
                               const QString& from_column, int32_t from_first, int32_t from_last);
    // Object.data[r1,c1,r2,c2]: a block of rows and columns, row by row.
    std::vector<std::vector<dw_value>> data_block(int32_t first_row, int first_column,
                                                  int32_t last_row, int last_column,
                                                  dw_buffer buffer = dw_buffer::primary) const;

    // ---- current row and column (the control keeps them here, since
    // expressions read CurrentRow()) ----

    int32_t GetRow() const { return current_row_; }
    // 1, or -1 for a row out of range; SetRow(0) changes nothing.
    int32_t SetRow(int32_t row);
    int GetColumn() const { return current_column_; }
    QString GetColumnName() const;
    int32_t SetColumn(int column);
    int32_t SetColumn(const QString& column);

    // ---- sort, filter, find ----

    // Criteria "name A, size D"; a name without a letter sorts ascending.
    // -1 and the old criteria kept for a name that is no column (or the text
    // "NULL"). No text: the dialog provider asks (-1 without one or on
    // cancel).
    int32_t SetSort(const std::optional<QString>& criteria = std::nullopt);
    int32_t Sort();
    // "name A, size D", or "?" when there are none.
    QString sort_criteria() const;
    // A filter expression; "" shows every row. -1 for an expression that does
    // not parse, names an unknown column or mixes types. No text: the dialog.
    int32_t SetFilter(const std::optional<QString>& expression = std::nullopt);
    int32_t Filter();
    const QString& filter_expression() const { return filter_text_; }
    // The error a filter text would give, else "".
    QString check_filter(const QString& expression) const;
    // The first row from `start` to `end` (backwards when start > end) for
    // which `expression` is true; 0 when none, -1 on a bad expression.
    int32_t Find(const QString& expression, int32_t start, int32_t end);

    // ---- expressions ----

    // Evaluates an expression for a primary row; null and `error` on errors.
    dw_value Evaluate(const QString& expression, int32_t row, QString* error = nullptr);
    // The value of an object's property for a row: the constant, or the
    // expression after the TAB evaluated (its default when that fails).
    QString property_value(const QString& object, const QString& property, int32_t row);
    // The value of a column or a computed field for a row.
    dw_value object_value(const QString& name, int32_t row);
    // The text an object shows for a row: a column's or computed field's
    // value through its code table (display value of the stored one) and its
    // display format; a text object's text.
    QString display_text(const QString& object, int32_t row);
    // What the list shows for an object in a row, on screen and on paper
    // alike: display_text, except that a column with a drop-down from another
    // definition shows the display column of the child row whose data column
    // holds the value (the value itself when no child row does).
    QString shown_text(int32_t row, const QString& object);
    // The same for an object of the definition named `name` (painting holds
    // both and spares the look-up).
    QString shown_text(int32_t row, const dw_object& obj, const QString& name);

    // ---- import and export ----

    // Tab-separated (or CSV) text: lines `first_row` to `last_row` (-1: to
    // the end), fields `first_column` to `last_column` (-1: as many as the
    // table has from `dw_column` on), written to columns from `dw_column` on,
    // appended after the rows there are. Without a last column a line may
    // have fewer fields (the columns after them stay null). The number of
    // rows imported; -1 for no rows or a first row past the end, -3 for a bad
    // argument, -4 for a line with more fields than columns, fewer than the
    // last column asked for, or a value that does not fit (the list
    // unchanged).
    //
    // With `bad_lines` the import is tolerant, as a log view needs it: a
    // value that does not fit its column leaves that column of the row null
    // (the line's other fields are kept), and *bad_lines receives the number
    // of lines that had such a value (0 when none or when the import
    // fails). A line with too many or too few fields is -4 in both modes.
    int32_t ImportString(const QString& text, int32_t first_row = 1, int32_t last_row = -1,
                         int first_column = 1, int last_column = -1, int dw_column = 1,
                         int32_t* bad_lines = nullptr);
    int32_t ImportString(dw_import_format format, const QString& text, int32_t first_row = 1,
                         int32_t last_row = -1, int first_column = 1, int last_column = -1,
                         int dw_column = 1, int32_t* bad_lines = nullptr);
    // A file by its name's ending: ".txt" tab-separated, ".csv" CSV (any
    // letter case); -5 when it cannot be read or is not a regular file (a
    // pipe is never waited on), -3 for another ending.
    int32_t ImportFile(const QString& path, int32_t first_row = 1, int32_t last_row = -1,
                       int first_column = 1, int last_column = -1, int dw_column = 1,
                       int32_t* bad_lines = nullptr);
    // The data text: every primary row, values tab-separated in table
    // order, null as an empty field, rows separated by CR LF.
    QString data_text() const;

    // Saves the primary rows. No file: the dialog provider asks. 1, or -1
    // (cancelled, unwritable, PDF without a view provider).
    int32_t SaveAs(const std::optional<QString>& file = std::nullopt,
                   dw_save_type type = dw_save_type::text, bool headers = false);
    // Why the last SaveAs failed, naming the file and the system's reason
    // ("<file> could not be written.\n<reason>"); empty after one that
    // succeeded or was cancelled, and after a PDF, whose view says why itself.
    const QString& save_failure() const { return save_failure_; }
    // The bytes SaveAs writes for a type other than PDF.
    QByteArray export_bytes(dw_save_type type, bool headers);

    // ---- edit commit ----

    // Commits the view's edit field (dw_view_provider::accept_text); 1
    // without a view.
    int32_t AcceptText();

    // ---- drop-down lists from another definition ----

    // The store behind the drop-down of column object `column` (its
    // dddw.name definition), created on first use. 1 or -1.
    int32_t GetChild(const QString& column, dw_store*& child);
    // The texts the drop-down of column object `name` shows, as shown_text
    // shows them: the display column of the child's primary rows, in row
    // order. None when no drop-down from another definition shows the
    // object.
    std::optional<QStringList> dropdown_texts(const QString& name);
    // The primary rows, in row order, where each value the column of detail
    // object `name` holds shows first (told apart by their text); every row
    // for an object without a column, none for no such object. Reads the rows
    // alone, so that a thread that made this store may ask it.
    std::vector<int32_t> first_row_of_each_value(const QString& name) const;
    // Builds, for the rows this store holds now, the index by which a
    // drop-down that shows them finds the row of a value of its data column
    // `data_column` (a million owners take a second). The index goes with
    // the rows: to the store that takes them by exchange_rows, and to each
    // store that ShareData has show them, so that a thread that made the
    // rows builds it and the window's first look-up finds it ready. Asks
    // for the Cancel as the fill does. -1 for no such column, else 1.
    int32_t index_dropdown(const QString& data_column);
    // Runs wherever rows are read whole for what a list shows: a drop-down's
    // (its index built, its texts listed), or a list's own (the first row of
    // each value of a column found); none by default. Tests see on which
    // thread that happens. Set it while no list is loading.
    static void set_read_whole_hook(std::function<void()> hook);
    // This store shows the rows of `target` (its columns must agree): both
    // read and change the same rows. 1 or -1.
    int32_t ShareData(dw_store& target);
    // This store gets rows of its own again (empty). 1.
    int32_t ShareDataOff();

    // ---- providers ----

    // Installs `provider` (replacing the one before) for as long as the link
    // returned lives.
    [[nodiscard]] dw_view_link set_view_provider(dw_view_provider& provider);
    dw_view_provider* view_provider() const { return view_; }
    void set_dialog_provider(dw_dialog_provider* provider) { dialogs_ = provider; }
    // Used by every store without a provider of its own.
    static void set_default_dialog_provider(dw_dialog_provider* provider);

signals:
    // A new definition (Create, DataObject): everything is new.
    void definition_reset();
    // Objects created or destroyed by Modify.
    void objects_changed();
    // Properties changed by Modify; the lower-case object names ("datawindow"
    // and band names included).
    void properties_changed(const QStringList& objects);
    // Rows replaced, reordered or moved between buffers.
    void rows_reset();
    void rows_inserted(int32_t first, int32_t count);
    void rows_removed(int32_t first, int32_t count);
    // One value changed (column 1-based).
    void item_changed(int32_t row, int column);
    void current_changed(int32_t row, int column);
    void sorted();
    void filtered();

private:
    friend class dw_store_context;
    friend class dw_view_link;
    void notify_rows_reset();
    // Tells every store that shows the rows that they were reset, once they
    // have their change number.
    void announce_rows_reset();
    void notify_inserted(int32_t first, int32_t count);
    void notify_removed(int32_t first, int32_t count);
    void notify_item(int32_t row, int column);
    // A primary row of nulls after every row; its id.
    uint32_t append_primary_row();
    // The signals for `count` values written into column `column` from row
    // `first` on, of which the rows from `old_count` + 1 on were appended.
    void notify_column_written(int32_t first, size_t count, size_t old_count, int column);
    std::vector<dw_type> column_types() const;
    // Every row replaced: the cells emptied for new rows (begin_refill),
    // then the rows added there made the primary rows, in id order
    // (end_refill, which answers their count).
    dw_table& begin_refill();
    int32_t end_refill();
    dw_row_list* buffer_rows(dw_buffer buffer) const;
    // The id of a row of a buffer, or null when there is no such row.
    const uint32_t* row_id(int32_t row, dw_buffer buffer) const;
    // Import's writes into the row storage: rows of nulls appended to the
    // primary buffer (0-based numbers), a converted value or a text for a
    // string column (empty is null) put into one of them, and the rows from
    // `count` on dropped again when the import fails.
    size_t import_row();
    void import_value(size_t row, int column, dw_value value);
    void import_text(size_t row, int column, QStringView text);
    void import_drop(size_t count);
    bool columns_agree(const dw_store& other) const;
    const QString* raw_property(const QString& object, const QString& property) const;
    QString describe_one(const QString& path);
    QString modify_assign(const QString& path, const QString& value);
    QString modify_create(const QString& kind, const std::vector<dw_syntax_attr>& attrs);
    QString modify_destroy(const QString& name);
    void install_definition(dw_definition def);
    // The rows a definition stores ("data(...)"), as the primary rows.
    void load_stored_rows();
    std::shared_ptr<const dw_expression> cached_expression(const QString& text, QString* error);
    int resolve_column(const QString& name) const;
    dw_dialog_provider* dialogs() const;

    dw_definition def_;
    QString data_object_;
    QString save_failure_;
    std::shared_ptr<dw_rows> rows_;
    struct sort_key {
        int column = -1;  // 0-based table column, or -1 for an expression
        std::shared_ptr<const dw_expression> expression;
        QString text;
        bool descending = false;
    };
    std::vector<sort_key> sort_;
    QString filter_text_;
    std::shared_ptr<const dw_expression> filter_;
    int32_t current_row_ = 0;
    int current_column_ = 0;
    dw_view_provider* view_ = nullptr;
    dw_dialog_provider* dialogs_ = nullptr;
    mutable QHash<QString, std::shared_ptr<const dw_expression>> expressions_;
    std::vector<std::pair<QString, std::unique_ptr<dw_store>>> children_;
    int eval_depth_ = 0;

    // As the child of a drop-down: the first primary row holding each data
    // text of one column, built on first use and built anew after any change
    // to the rows (dw_store_display.cpp).
    // (No member initializers: a nested struct with them is not default
    // constructible to clang inside its enclosing class.)
    struct dropdown_index {
        int data_column;
        uint64_t changes;  // of the rows it was built from
        QHash<QString, int32_t> first_row;
    };
    std::optional<dropdown_index> dropdown_;
    int32_t dropdown_row(int data_column, const QString& data);
    // Builds dropdown_ anew for the rows as they are.
    void build_dropdown_index(int data_column);
    // Whether dropdown_ was built from the rows as they are.
    bool dropdown_index_holds() const { return dropdown_ && dropdown_->changes == rows_->changes; }

    // A column object as shown_text shows it: its table column and, for a
    // drop-down, its child and the child's data and display columns. Worked
    // out once per object; dropped by Modify and by a new definition of the
    // list, and worked out anew after a new definition of the child.
    struct dropdown_link {
        const dw_object* object = nullptr;
        int column = -1;
        dw_store* child = nullptr;  // none: no drop-down shows this object
        uint64_t child_definition = 0;
        int data_column = 0;
        int display_column = 0;
    };
    std::vector<dropdown_link> dropdown_links_;
    const dropdown_link& dropdown_link_of(const dw_object& obj, const QString& name);
    uint64_t definition_number_ = 0;  // a new one with every definition
};

}  // namespace tarnvik
