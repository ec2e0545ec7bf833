#include "dw_filter_dialog.h"

#include "dw_store.h"
#include "runtime/accessible_name.h"
#include "runtime/dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

namespace tarnvik {

namespace {

// The functions a filter commonly needs, as they are inserted.
const char* const filter_functions[] = {
    "if( , , )", "isnull( )", "len( )",   "left( , )", "right( , )", "mid( , , )",
    "pos( , )",  "upper( )",  "lower( )", "trim( )",   "match( , )", "string( )",
    "long( )",   "number( )", "mod( , )", "abs( )",    "date( )",    "year( )",
    "month( )",  "day( )",    "today()",  "now()",
};

}  // namespace

dw_filter_dialog::dw_filter_dialog(const dw_store& store, QWidget* parent)
    : QDialog(parent),
      store_(store),
      text_(new QPlainTextEdit(this)),
      columns_(new QListWidget(this)),
      functions_(new QListWidget(this)) {
    setWindowTitle(tr("Specify Filter"));
    text_->setObjectName(QStringLiteral("expression"));
    columns_->setObjectName(QStringLiteral("columns"));
    functions_->setObjectName(QStringLiteral("functions"));
    text_->setPlainText(store.filter_expression());
    text_->setTabChangesFocus(true);
    for (const auto& c : store.definition().columns)
        columns_->addItem(c.name);
    for (const char* f : filter_functions)
        functions_->addItem(QString::fromLatin1(f));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* grid = new QGridLayout(this);
    // Each label's mnemonic moves the focus to the field under it.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    // A screen reader tells a list by its label, not as a "list": Qt takes a
    // buddy label's text for the name of a field, not of a list.
    const auto list_label = [&label](const QString& text, QListWidget* list) {
        set_accessible_name(*list, label_name(text));
        return label(text, list);
    };
    grid->addWidget(label(tr("&Filter expression:"), text_), 0, 0, 1, 2);
    grid->addWidget(text_, 1, 0, 1, 2);
    grid->addWidget(list_label(tr("&Columns:"), columns_), 2, 0);
    grid->addWidget(list_label(tr("F&unctions:"), functions_), 2, 1);
    grid->addWidget(columns_, 3, 0);
    grid->addWidget(functions_, 3, 1);
    grid->addWidget(buttons, 4, 0, 1, 2);

    columns_->installEventFilter(this);
    functions_->installEventFilter(this);
    connect(columns_, &QListWidget::itemDoubleClicked, this, &dw_filter_dialog::insert_column);
    connect(functions_, &QListWidget::itemDoubleClicked, this, &dw_filter_dialog::insert_function);
    connect(buttons, &QDialogButtonBox::accepted, this, &dw_filter_dialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString dw_filter_dialog::expression() const {
    return text_->toPlainText().trimmed();
}

void dw_filter_dialog::insert_column(QListWidgetItem* item) {
    text_->insertPlainText(item->text());
    text_->setFocus();
}

void dw_filter_dialog::insert_function(QListWidgetItem* item) {
    // The cursor goes inside the parentheses, where the first argument belongs.
    const QString f = item->text();
    text_->insertPlainText(f);
    const qsizetype open = f.indexOf(u'(');
    QTextCursor cursor = text_->textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, int(f.size() - open - 1));
    text_->setTextCursor(cursor);
    text_->setFocus();
}

bool dw_filter_dialog::eventFilter(QObject* watched, QEvent* event) {
    // Return in a list is the keyboard's double click: the current name goes
    // into the expression, and the key goes no further, to the OK button.
    if (event->type() == QEvent::KeyPress && (watched == columns_ || watched == functions_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QListWidgetItem* item = static_cast<QListWidget*>(watched)->currentItem()) {
                if (watched == columns_)
                    insert_column(item);
                else
                    insert_function(item);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void dw_filter_dialog::accept() {
    const QString text = expression();
    if (!text.isEmpty()) {
        const QString error = store_.check_filter(text);
        if (!error.isEmpty()) {
            message_box(windowTitle(),
                        tr("The filter expression is not valid:\n%1\n\n%2").arg(text, error),
                        msg_icon::exclamation);
            text_->setFocus();
            return;
        }
    }
    QDialog::accept();
}

}  // namespace tarnvik
