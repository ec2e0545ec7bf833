#include "views/hexview_valueinfo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "runtime/units.h"

namespace tarnvik {

namespace {

// A plain widget is told as a client area, which a screen reader on Linux
// reads as a nameless filler: the panel is told as the group of fields it is.
QAccessibleInterface* panel_factory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(hexview_valueinfo::staticMetaObject.className()) ||
        !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
}

QFont tahoma_8(bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setBold(bold);
    return font;
}

}  // namespace

hexview_valueinfo::hexview_valueinfo(QWidget* parent)
    : QWidget(parent),
      b_1(new QToolButton(this)),
      b_2(new QToolButton(this)),
      store_(new dw_store(this)) {
    static const bool told_as_group = [] {
        QAccessible::installFactory(&panel_factory);
        return true;
    }();
    Q_UNUSED(told_as_group);
    setObjectName(QStringLiteral("dw_1"));
    // The panel shows no title of its own: a screen reader names it by this.
    setAccessibleName(QStringLiteral("Values"));
    resize(units_to_pixels(QSize(1065, 1228)));
    store_->SetDataObject(QStringLiteral("dw_hexview_valueinfo"));
    store_->InsertRow(0);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    int line = 0;
    const auto caption = [&](const QString& name) {
        auto* label = new QLabel(store_->Describe(name + QStringLiteral(".text")), this);
        label->setObjectName(name);
        label->setFont(tahoma_8(true));
        grid->addWidget(label, line, 0, 1, 2);
        return label;
    };
    caption(QStringLiteral("t_objectsize"));
    ++line;
    // The arrows stand for the Marlett font's "3" and "4".
    b_1->setObjectName(QStringLiteral("b_1"));
    b_1->setText(QStringLiteral("\u25C0"));
    b_2->setObjectName(QStringLiteral("b_2"));
    b_2->setText(QStringLiteral("\u25B6"));
    for (QToolButton* b : {b_1, b_2}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(tahoma_8());
    }

    for (int column = 1; column <= store_->column_count(); ++column) {
        const QString name = store_->definition().columns[column - 1].name;
        if (column == 3) {
            caption(QStringLiteral("t_offsets"));
            auto* arrows = new QHBoxLayout;
            arrows->addStretch();
            arrows->addWidget(b_1);
            arrows->addWidget(b_2);
            grid->addLayout(arrows, line, 1);
            ++line;
        }
        auto* label = new QLabel(store_->Describe(name + QStringLiteral("_t.text")), this);
        label->setObjectName(name + QStringLiteral("_t"));
        label->setFont(tahoma_8());
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        field->setReadOnly(true);
        // The definition gives the columns no tab order: a field takes the
        // focus by a click, to select and copy, and Tab passes the panel by.
        field->setFocusPolicy(Qt::ClickFocus);
        field->setFont(tahoma_8());
        label->setBuddy(field);
        grid->addWidget(label, line, 0);
        grid->addWidget(field, line, 1);
        fields_.push_back(field);
        ++line;
    }
    grid->setRowStretch(line, 1);

    connect(store_, &dw_store::item_changed, this, &hexview_valueinfo::show_values);
    connect(store_, &dw_store::rows_reset, this, &hexview_valueinfo::show_values);
    connect(store_, &dw_store::rows_inserted, this, &hexview_valueinfo::show_values);
    connect(store_, &dw_store::rows_removed, this, &hexview_valueinfo::show_values);
    show_values();
}

hexview_valueinfo::~hexview_valueinfo() = default;

void hexview_valueinfo::show_values() {
    const bool has_row = store_->RowCount() >= 1;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(has_row ? store_->display_text(fields_[i]->objectName(), 1)
                                    : QString());
}

}  // namespace tarnvik
