// The list component's store: construction, its definition, the dialog
// provider, edit commit, drop-down children and shared rows. Rows and items,
// sort and filter, and expressions are in their own files.
#include "dw_store.h"

#include "base/regular_file.h"
#include "dw_rows.h"
#include "dw_store_context.h"
#include "resources.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <mutex>
#include <utility>

namespace tarnvik {

namespace {

dw_dialog_provider* g_default_dialogs = nullptr;

}  // namespace

// ---- construction and definition ----

dw_store::dw_store(QObject* parent) : QObject(parent), rows_(std::make_shared<dw_rows>()) {
    rows_->users.push_back(this);
    rows_->owner = this;
}

dw_store::~dw_store() {
    auto& users = rows_->users;
    users.erase(std::remove(users.begin(), users.end(), QPointer<dw_store>(this)), users.end());
}

void dw_store::set_default_dialog_provider(dw_dialog_provider* provider) {
    g_default_dialogs = provider;
}

dw_dialog_provider* dw_store::dialogs() const {
    return dialogs_ ? dialogs_ : g_default_dialogs;
}

dw_view_link dw_store::set_view_provider(dw_view_provider& provider) {
    view_ = &provider;
    return dw_view_link(this, &provider);
}

// ---- the view's link ----

dw_view_link::dw_view_link(dw_store* store, dw_view_provider* provider)
    : store_(store), provider_(provider) {}

dw_view_link::dw_view_link(dw_view_link&& other) noexcept
    : store_(other.store_), provider_(std::exchange(other.provider_, nullptr)) {
    other.store_.clear();
}

dw_view_link& dw_view_link::operator=(dw_view_link&& other) noexcept {
    if (this != &other) {
        reset();
        store_ = other.store_;
        provider_ = std::exchange(other.provider_, nullptr);
        other.store_.clear();
    }
    return *this;
}

dw_view_link::~dw_view_link() {
    reset();
}

void dw_view_link::reset() {
    if (store_ && store_->view_ == provider_)
        store_->view_ = nullptr;
    store_.clear();
    provider_ = nullptr;
}

void dw_store::install_definition(dw_definition def) {
    // A new definition has rows of its own again.
    if (rows_->users.size() > 1)
        ShareDataOff();
    def_ = std::move(def);
    definition_number_ = dw_rows::next_change();
    expressions_.clear();
    dropdown_links_.clear();
    children_.clear();
    sort_.clear();
    filter_.reset();
    filter_text_.clear();
    rows_->clear();
    rows_->cells.reset(column_types());
    current_row_ = 0;
    current_column_ = 0;
    load_stored_rows();
    // A definition may bring its own sort criteria.
    if (const QString* sort = def_.table.find(u"sort"); sort && !sort->trimmed().isEmpty()) {
        const auto keep = sort_;
        if (SetSort(*sort) != 1)
            sort_ = keep;
    }
    emit definition_reset();
    emit rows_reset();
}

void dw_store::load_stored_rows() {
    const std::vector<std::optional<QString>> values = def_.stored_values();
    const size_t columns = def_.columns.size();
    if (values.empty() || columns == 0)
        return;
    const std::vector<dw_type> types = column_types();
    // A last row with fewer values than columns keeps the missing ones null.
    for (size_t at = 0; at < values.size(); at += columns) {
        const size_t row = import_row();
        for (size_t c = 0; c < columns && at + c < values.size(); ++c) {
            const auto& value = values[at + c];
            if (!value)
                continue;
            // A stored empty text stays an empty text, not a null one.
            if (types[c] == dw_type::string) {
                rows_->cells.set_text(rows_->primary[row], int(c), *value);
            } else if (auto v = dw_value_from_text(*value, types[c])) {
                import_value(row, int(c), std::move(*v));
            }
        }
    }
}

int32_t dw_store::Create(const QString& syntax, QString* error) {
    QString why;
    auto def = dw_definition::parse(syntax, &why);
    if (!def) {
        if (error)
            *error = why;
        return -1;
    }
    if (error)
        error->clear();
    data_object_.clear();
    install_definition(std::move(*def));
    return 1;
}

namespace {

// The built-in definitions, parsed once each: they are resources, which do not
// change while the program runs, and a list that is made for every library
// read (the object search's scratch lists) would otherwise parse its
// definition every time. Stores on several threads share the table.
std::optional<dw_definition> builtin_definition(const QString& path) {
    static std::mutex lock;
    static QHash<QString, dw_definition> parsed;
    {
        const std::lock_guard guard(lock);
        if (auto it = parsed.constFind(path); it != parsed.constEnd())
            return *it;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto def = dw_definition::parse(dw_decode_file_text(file.readAll()));
    if (def) {
        const std::lock_guard guard(lock);
        parsed.insert(path, *def);
    }
    return def;
}

}  // namespace

int32_t dw_store::SetDataObject(const QString& name) {
    if (name.isEmpty()) {
        install_definition(dw_definition{});
        data_object_.clear();
        return 1;
    }
    const bool is_path = name.contains(u'/') || name.contains(u'\\') ||
                         name.endsWith(u".psr", Qt::CaseInsensitive) ||
                         name.endsWith(u".srd", Qt::CaseInsensitive);
    if (is_path && name.endsWith(u".psr", Qt::CaseInsensitive))
        return load_report(name);
    if (!is_path) {
        init_resources();
        QString path = QStringLiteral(":/") + name + QStringLiteral(".srd");
        if (!QFileInfo::exists(path))
            path = QStringLiteral(":/") + name.toLower() + QStringLiteral(".srd");
        auto def = builtin_definition(path);
        if (!def)
            return -1;
        install_definition(std::move(*def));
        data_object_ = name;
        return 1;
    }
    // A definition file that a user names is opened only when it is a regular
    // file.
    QFile file(name);
    if (!open_regular_file(file))
        return -1;
    const QByteArray bytes = file.readAll();
    // Definitions the program writes are UTF-8; an exported one may be
    // UTF-16 or carry a byte order mark.
    auto def = dw_definition::parse(dw_decode_file_text(bytes));
    if (!def)
        return -1;
    install_definition(std::move(*def));
    data_object_ = name;
    return 1;
}

int dw_store::resolve_column(const QString& name) const {
    return def_.column_index(name);
}

std::shared_ptr<const dw_expression> dw_store::cached_expression(const QString& text,
                                                                 QString* error) {
    if (auto it = expressions_.constFind(text); it != expressions_.constEnd()) {
        if (!*it && error)
            *error = QStringLiteral("Expression is not valid: %1").arg(text);
        return *it;
    }
    QString why;
    auto parsed = dw_expression::parse(
        text, [this](const QString& n) { return resolve_column(n); }, &why);
    std::shared_ptr<const dw_expression> e;
    if (parsed)
        e = std::make_shared<const dw_expression>(std::move(*parsed));
    else if (error)
        *error = why;
    // Texts typed by users or built per row would grow the cache without end.
    if (expressions_.size() > 2000)
        expressions_.clear();
    expressions_.insert(text, e);
    return e;
}

// ---- edit commit ----

int32_t dw_store::AcceptText() {
    return view_ ? view_->accept_text() : 1;
}

// ---- drop-down lists and shared rows ----

int32_t dw_store::GetChild(const QString& column, dw_store*& child) {
    child = nullptr;
    const dw_object* obj = def_.object(column);
    if (!obj)
        return -1;
    const QString name = obj->properties.value(u"dddw.name");
    if (name.isEmpty())
        return -1;
    for (auto& [owner, store] : children_)
        if (owner.compare(column, Qt::CaseInsensitive) == 0) {
            child = store.get();
            return 1;
        }
    auto store = std::make_unique<dw_store>();
    if (store->SetDataObject(name) != 1)
        return -1;
    child = store.get();
    children_.emplace_back(obj->name(), std::move(store));
    return 1;
}

int32_t dw_store::ShareData(dw_store& target) {
    if (&target == this || target.rows_ == rows_)
        return -1;
    if (!columns_agree(target))
        return -1;
    target.ShareDataOff();
    auto& old_users = target.rows_->users;
    old_users.erase(std::remove(old_users.begin(), old_users.end(), QPointer<dw_store>(&target)),
                    old_users.end());
    target.rows_ = rows_;
    rows_->users.push_back(&target);
    // The drop-down's index of these rows, where one was built (by the
    // thread that made them), serves the target too: it is shared, not
    // copied. One that does not hold for them is never used.
    target.dropdown_ = dropdown_;
    target.current_row_ = std::min(target.current_row_, RowCount());
    emit target.rows_reset();
    return 1;
}

int32_t dw_store::ShareDataOff() {
    if (rows_->users.size() <= 1)
        return 1;
    // The owner keeps its rows and every store that shared them gets empty
    // rows of its own; a sharing store leaves alone.
    std::vector<dw_store*> leaving;
    if (rows_->owner == this) {
        for (const auto& u : rows_->users)
            if (u && u != this)
                leaving.push_back(u);
    } else {
        leaving.push_back(this);
    }
    for (dw_store* s : leaving) {
        auto& users = rows_->users;
        users.erase(std::remove(users.begin(), users.end(), QPointer<dw_store>(s)), users.end());
        s->rows_ = std::make_shared<dw_rows>();
        s->rows_->cells.reset(s->column_types());
        s->rows_->users.push_back(s);
        s->rows_->owner = s;
        s->current_row_ = 0;
        emit s->rows_reset();
    }
    return 1;
}

}  // namespace tarnvik
