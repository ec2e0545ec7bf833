/*
 * Lets the user move column names between two lists and turns the second list into sort criteria
 * text. The constructor fills the left list from the store's definition, then moves over the names
 * its present criteria use. After that, buttons, double clicks and Return all end in the same two
 * methods, which add or remove an entry. Each order entry carries its bare name and direction as
 * item data; the check box shows and edits the direction of the current entry, and criteria()
 * reads the data back. The store is only read, never changed.
 */
#include "dw_sort_dialog.h"

#include "dw_store.h"
#include "runtime/accessible_name.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnvik {

namespace {

// An order entry's visible text may end in " (descending)", so the bare name and the direction are
// kept apart from it as item data.
constexpr int name_role = Qt::UserRole;
constexpr int ascending_role = Qt::UserRole + 1;

QString entry_text(const QString& name, bool ascending) {
    return ascending ? name : name + QStringLiteral(" (descending)");
}

}  // namespace

dw_sort_dialog::dw_sort_dialog(const dw_store& store, QWidget* parent)
    : QDialog(parent),
      columns_(new QListWidget(this)),
      order_(new QListWidget(this)),
      add_(new QPushButton(tr("&Add >"), this)),
      remove_(new QPushButton(tr("< &Remove"), this)),
      ascending_(new QCheckBox(tr("A&scending"), this)) {
    setWindowTitle(tr("Specify Sort Columns"));
    columns_->setObjectName(QStringLiteral("columns"));
    order_->setObjectName(QStringLiteral("order"));
    add_->setObjectName(QStringLiteral("add"));
    remove_->setObjectName(QStringLiteral("remove"));
    ascending_->setObjectName(QStringLiteral("ascending"));

    for (const auto& c : store.definition().columns)
        columns_->addItem(c.name);
    // The criteria in force: "name A, size D" ("?" when there are none).
    const QString current = store.sort_criteria();
    // The column list must be full by now, since add_entry takes each name it adds out of it.
    if (current != u"?")
        for (const QString& text : split_sort_entries(current)) {
            const dw_sort_entry entry = split_sort_entry(text);
            if (!entry.text.isEmpty())
                add_entry(entry.text, !entry.descending);
        }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add_);
    middle->addWidget(remove_);
    middle->addStretch();
    auto* grid = new QGridLayout(this);
    // Each label's mnemonic moves the focus to the list under it, and a
    // screen reader tells the list by the label, not as a "list".
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        set_accessible_name(*buddy, label_name(text));
        return l;
    };
    grid->addWidget(label(tr("&Columns:"), columns_), 0, 0);
    grid->addWidget(label(tr("Sort &order:"), order_), 0, 2);
    grid->addWidget(columns_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(order_, 1, 2);
    grid->addWidget(ascending_, 2, 2);
    grid->addWidget(buttons, 3, 0, 1, 3);

    columns_->installEventFilter(this);
    order_->installEventFilter(this);
    connect(add_, &QPushButton::clicked, this, &dw_sort_dialog::add_selected);
    connect(remove_, &QPushButton::clicked, this, &dw_sort_dialog::remove_selected);
    connect(columns_, &QListWidget::itemDoubleClicked, this, &dw_sort_dialog::add_selected);
    connect(order_, &QListWidget::itemDoubleClicked, this, &dw_sort_dialog::remove_selected);
    connect(order_, &QListWidget::currentItemChanged, this, &dw_sort_dialog::show_direction);
    // The box's state, however it changed: a screen reader's Toggle sends no
    // click. Showing an entry's direction sets the one it has already.
    connect(ascending_, &QCheckBox::toggled, this, &dw_sort_dialog::set_direction);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The entries above were added before the signals were connected, so the box and the Remove
    // button get their first state here.
    show_direction();
}

void dw_sort_dialog::add_entry(const QString& name, bool ascending) {
    auto* item = new QListWidgetItem(entry_text(name, ascending), order_);
    item->setData(name_role, name);
    // The match ignores case, so criteria that say "NAME A" also take the column "name" off the
    // left list.
    item->setData(ascending_role, ascending);
    // A column sorts once: it leaves the column list while it is in the order.
    for (auto* c : columns_->findItems(name, Qt::MatchFixedString))
        delete c;
}

void dw_sort_dialog::add_selected() {
    QListWidgetItem* item = columns_->currentItem();
    if (!item)
        return;
    // add_entry deletes `item` along with its place in the column list; text() returns a copy, so
    // the name outlives it, but `item` must not be used afterwards.
    add_entry(item->text(), true);
    order_->setCurrentRow(order_->count() - 1);
}

void dw_sort_dialog::remove_selected() {
    QListWidgetItem* item = order_->currentItem();
    if (!item)
        return;
    // The name is copied out before the entry that holds it is deleted.
    const QString name = item->data(name_role).toString();
    delete item;
    // The name goes to the end of the column list, not back to its old place. The check keeps it
    // from being listed twice when the criteria named one column more than once.
    if (columns_->findItems(name, Qt::MatchFixedString).isEmpty())
        columns_->addItem(name);
    show_direction();
}

bool dw_sort_dialog::eventFilter(QObject* watched, QEvent* event) {
    // Return in a list is the keyboard's double click: the current column
    // joins the order, or the current entry leaves it; the key goes no
    // further, to the OK button.
    if (event->type() == QEvent::KeyPress && (watched == columns_ || watched == order_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == columns_)
                add_selected();
            else
                remove_selected();
            // The key is swallowed even when the list has no current item and nothing was moved,
            // so Return cannot close the dialog from here.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void dw_sort_dialog::show_direction() {
    const QListWidgetItem* item = order_->currentItem();
    ascending_->setEnabled(item != nullptr);
    remove_->setEnabled(item != nullptr);
    // With no current entry the box is disabled and shown checked; if that toggles it,
    // set_direction finds no entry and changes nothing.
    ascending_->setChecked(item ? item->data(ascending_role).toBool() : true);
}

void dw_sort_dialog::set_direction(bool ascending) {
    QListWidgetItem* item = order_->currentItem();
    if (!item)
        return;
    // Data and text change together: the data feeds criteria(), the text is only what the user
    // sees.
    item->setData(ascending_role, ascending);
    item->setText(entry_text(item->data(name_role).toString(), ascending));
}

QString dw_sort_dialog::criteria() const {
    QStringList entries;
    for (int i = 0; i < order_->count(); ++i) {
        const QListWidgetItem* item = order_->item(i);
        // Entries "name" and "size (descending)" give "name A, size D", in list order from the
        // top.
        entries << item->data(name_role).toString() + (item->data(ascending_role).toBool()
                                                           ? QStringLiteral(" A")
                                                           : QStringLiteral(" D"));
    }
    return entries.join(QStringLiteral(", "));
}

}  // namespace tarnvik
