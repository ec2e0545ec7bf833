#include "uo_seach_properties.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>
#include <variant>
#include <vector>

#include "app/globals.h"
#include "app/nvo_app.h"
#include "runtime/datawindow/dw_accessible.h"
#include "runtime/datawindow/dw_color.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// The panel's own places, in layout units.
constexpr QRect panel_units{0, 0, 1627, 1464};
constexpr QRect list_units{46, 112, 1481, 1088};
constexpr QRect border_units{37, 40, 1554, 1328};
constexpr QSize border_corner_units{46, 40};
constexpr int border_line_units = 4;
constexpr QRect button_units{1038, 1236, 379, 96};

constexpr int64_t colour_window_background = 1073741824;
constexpr int64_t colour_inactive_caption = 134217731;

const QString key_data = QStringLiteral("data");
const QString control_name = QStringLiteral("uo_searchobjects");

QColor colour(int64_t code, const QPalette& palette) {
    return dw_color(code, palette).value_or(palette.color(QPalette::Window));
}

// A class name as the run time reports it: without the namespace.
QString bare_class_name(const QObject& object) {
    const QString name = QString::fromLatin1(object.metaObject()->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

}  // namespace

// A check box of the form: a click anywhere on its place works it, as on the
// form's own boxes (a plain QCheckBox takes clicks on its text only).
class form_check_box : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The form on "d_searchproperties": the list's one-row store holds the
// criteria, and each object of the form's detail band is a Qt widget at the
// object's place (a text a label, an edit column a line edit, a check-box
// column a check box, the button a button). The widgets write into the store
// as the user changes them; the store's expressions decide what they show
// (bold boxes, the hidden "Ignore Binaries", the box under the pointer
// underlined). A protected column is a disabled widget.
class searchprops_list : public dw_control {
public:
    explicit searchprops_list(uo_seach_properties* panel) : dw_control(panel), panel_(panel) {
        // Screen readers meet the form's fields and boxes, not a table of
        // its one row.
        dw_accessible_as_form(*this);
        SetDataObject(QStringLiteral("d_searchproperties"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        set_live_scroll(true);
        viewport()->setMouseTracking(true);
        build_form();
        connect(&store(), &dw_store::item_changed, this, [this] { refresh(); });
        connect(&store(), &dw_store::rows_reset, this, [this] { refresh(); });
        connect(&store(), &dw_store::rows_inserted, this, [this] { refresh(); });
        connect(&store(), &dw_store::rows_removed, this, [this] { refresh(); });
        connect(&store(), &dw_store::properties_changed, this, [this] { refresh(); });
        refresh();
    }

    // The widget that shows an object of the form, else null.
    QWidget* widget_of(const QString& name) const {
        for (const auto& item : items_)
            if (item.name == name)
                return item.widget;
        return nullptr;
    }

    // Marks the object under the pointer: `name` empty for none.
    void set_pointer_object(const QString& name) {
        Modify(QStringLiteral("colatpointer.expression=\"'%1'\"").arg(name));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), colour(colour_inactive_caption, palette()));
    }
    // The widgets take the clicks; the empty area of the form does nothing.
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->ignore(); }
    // Moves over a widget that does not track the mouse come here too.
    void mouseMoveEvent(QMouseEvent* event) override {
        const QWidget* under = viewport()->childAt(event->position().toPoint());
        set_pointer_object(under ? under->objectName() : QString());
        event->ignore();
    }
    // Enter and Esc belong to the panel's buttons; Tab to the form's order.
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->parent() == viewport()) {
            if (event->type() == QEvent::Enter)
                set_pointer_object(w->objectName());
            else if (event->type() == QEvent::Leave)
                set_pointer_object(QString());
            else if (event->type() == QEvent::FocusIn) {
                dw_accessible_form_focus(*w);
                emit panel_->ue_control_getfocus();
            }
        }
        return dw_control::eventFilter(watched, event);
    }

private:
    enum class kind { text, edit, checkbox, button };
    struct item {
        QString name;
        kind what;
        QWidget* widget;
        int column;  // 1-based table column, 0 for no column
    };

    int prop_int(const QString& object, const QString& property) {
        return store().property_value(object, property, 1).toInt();
    }

    void build_form() {
        const dw_definition& def = store().definition();
        std::vector<std::pair<int, QWidget*>> tab_order;
        for (const dw_object& obj : def.objects) {
            if (obj.band() != u"detail")
                continue;
            const QString name = obj.name();
            // An object that is never shown (visible "0" without an
            // expression) and the computed field get no widget.
            const bool shown = obj.properties.value(u"visible").section(u'\t', 0, 0) != u"0" ||
                               obj.properties.value(u"visible").contains(u'\t');
            if (!shown || obj.kind == u"compute")
                continue;
            item it{name, kind::text, nullptr, 0};
            if (obj.kind == u"text") {
                auto* label = new QLabel(obj.properties.value(u"text"), viewport());
                it.widget = label;
            } else if (obj.kind == u"button") {
                auto* button = new QPushButton(obj.properties.value(u"text"), viewport());
                button->setFocusPolicy(Qt::NoFocus);
                connect(button, &QPushButton::clicked, this,
                        [this, name] { buttonclicked(1, 0, dwobject(&store(), name)); });
                it.what = kind::button;
                it.widget = button;
            } else if (obj.kind == u"column") {
                it.column = def.column_of_object(obj) + 1;
                const int tab = obj.properties.value(u"tabsequence").toInt();
                if (obj.properties.contains(u"checkbox.text")) {
                    auto* box =
                        new form_check_box(obj.properties.value(u"checkbox.text"), viewport());
                    const QString on = obj.properties.value(u"checkbox.on");
                    const QString off = obj.properties.value(u"checkbox.off");
                    // The box's state is the value, however it changed: a
                    // click, Space, or an assistive tool's toggle, which
                    // sends no click. The form's own showing of the row sets
                    // the value the row holds, and writes nothing.
                    connect(
                        box, &QCheckBox::toggled, this,
                        [this, column = it.column, on, off](bool checked) {
                            const QString& value = checked ? on : off;
                            if (store().RowCount() < 1 || store().GetItemString(1, column) == value)
                                return;
                            store().SetItem(1, column, dw_value(int64_t(value.toLongLong())));
                        });
                    it.what = kind::checkbox;
                    it.widget = box;
                } else {
                    auto* edit = new QLineEdit(viewport());
                    const int limit = obj.properties.value(u"edit.limit").toInt();
                    if (limit > 0)
                        edit->setMaxLength(limit);
                    // The field's text is the value, however it changed:
                    // keys, or a screen reader's setting of the text, which
                    // sends none. The form's own showing of the row sets
                    // the text the row holds, and writes nothing.
                    connect(
                        edit, &QLineEdit::textChanged, this,
                        [this, column = it.column](const QString& text) {
                            if (store().RowCount() < 1 || store().GetItemString(1, column) == text)
                                return;
                            store().SetItem(1, column, dw_value(text));
                        });
                    it.what = kind::edit;
                    it.widget = edit;
                }
                tab_order.emplace_back(tab, it.widget);
            } else {
                continue;
            }
            it.widget->setObjectName(name);
            it.widget->setGeometry(
                obj.properties.value(u"x").toInt(), obj.properties.value(u"y").toInt(),
                obj.properties.value(u"width").toInt(), obj.properties.value(u"height").toInt());
            it.widget->installEventFilter(this);
            items_.push_back(it);
        }
        // The labels' accelerators lead to the field below them.
        for (const char* field : {"rootdirectory", "objectname", "searchstring"}) {
            const QString name = QString::fromLatin1(field);
            if (auto* l = qobject_cast<QLabel*>(widget_of(name + QStringLiteral("_t"))))
                l->setBuddy(widget_of(name));
        }
        std::stable_sort(tab_order.begin(), tab_order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 1; i < tab_order.size(); ++i)
            QWidget::setTabOrder(tab_order[i - 1].second, tab_order[i].second);
    }

    // Shows the row's values and the form's expressions for them.
    void refresh() {
        if (store().RowCount() < 1) {
            for (const auto& it : items_)
                if (it.what == kind::edit)
                    static_cast<QLineEdit*>(it.widget)->clear();
            return;
        }
        for (const auto& it : items_) {
            const bool visible =
                store().property_value(it.name, QStringLiteral("visible"), 1).trimmed() != u"0";
            it.widget->setVisible(visible);
            const QString color = store().property_value(it.name, QStringLiteral("color"), 1);
            QPalette pal = it.widget->palette();
            pal.setColor(QPalette::WindowText, colour(color.toLongLong(), palette()));
            pal.setColor(QPalette::Text, colour(color.toLongLong(), palette()));
            if (it.what != kind::button)
                it.widget->setPalette(pal);
            QFont font(QStringLiteral("Tahoma"));
            font.setPointSize(8);
            font.setWeight(QFont::Weight(prop_int(it.name, QStringLiteral("font.weight"))));
            font.setUnderline(prop_int(it.name, QStringLiteral("font.underline")) == 1);
            it.widget->setFont(font);
            if (it.what == kind::text) {
                // The form's widths fit the Windows face; the face that stands
                // in for it may need more, and a label shows its text whole.
                const int whole = it.widget->sizeHint().width();
                if (it.widget->width() < whole)
                    it.widget->resize(whole, it.widget->height());
            }
            if (it.column == 0)
                continue;
            it.widget->setEnabled(prop_int(it.name, QStringLiteral("protect")) != 1);
            if (it.what == kind::checkbox) {
                auto* box = static_cast<QCheckBox*>(it.widget);
                box->setChecked(store().GetItemString(1, it.column) ==
                                store().Describe(it.name + QStringLiteral(".checkbox.on")));
            } else if (it.what == kind::edit) {
                auto* edit = static_cast<QLineEdit*>(it.widget);
                const QString text = store().GetItemString(1, it.column);
                if (edit->text() != text)
                    edit->setText(text);
            }
        }
        QPalette pal = viewport()->palette();
        pal.setColor(QPalette::Base, colour(colour_window_background, palette()));
        viewport()->setPalette(pal);
    }

    int32_t buttonclicked(int32_t row, int32_t actionreturncode, const dwobject& dwo) override {
        dw_control::buttonclicked(row, actionreturncode, dwo);
        if (dwo.name() == u"b_selectfolder")
            panel_->select_folder();
        return 0;
    }

    uo_seach_properties* panel_;
    std::vector<item> items_;
};

uo_seach_properties::uo_seach_properties(QWidget* parent, const QString& as_section)
    : QWidget(parent) {
    setObjectName(control_name);
    is_section = !as_section.isEmpty()
                     ? as_section
                     : (parent ? bare_class_name(*parent) : QString()) + u'_' + control_name;
    resize(units_to_pixels(panel_units.size()));

    auto* list = new searchprops_list(this);
    list_ = list;
    dw_searchprops = list;

    const QFont button_font(QStringLiteral("Arial"), 8);
    cb_stop = new QPushButton(tr("&Cancel"), this);
    cb_stop->setObjectName(QStringLiteral("cb_stop"));
    cb_stop->setFont(button_font);
    cb_search = new QPushButton(tr("&Search"), this);
    cb_search->setObjectName(QStringLiteral("cb_search"));
    cb_search->setFont(button_font);
    cb_search->setDefault(true);
    connect(cb_search, &QPushButton::clicked, this, &uo_seach_properties::on_search_clicked);
    connect(cb_stop, &QPushButton::clicked, this, &uo_seach_properties::on_stop_clicked);
    cb_search->installEventFilter(this);
    cb_stop->installEventFilter(this);
    QWidget::setTabOrder(cb_search, cb_stop);
    show_search_button();
    place_controls();
    restore_criteria();
}

uo_seach_properties::~uo_seach_properties() = default;

QWidget* uo_seach_properties::form_widget(const QString& as_object) const {
    return list_->widget_of(as_object);
}

void uo_seach_properties::show_search_button() {
    cb_stop->setVisible(false);
    cb_stop->setEnabled(false);
    cb_search->setVisible(true);
    cb_search->setEnabled(true);
}

void uo_seach_properties::show_stop_button() {
    cb_search->setVisible(false);
    cb_search->setEnabled(false);
    cb_stop->setVisible(true);
    cb_stop->setEnabled(true);
}

bool uo_seach_properties::is_running() const {
    return cb_stop->isEnabled();
}

void uo_seach_properties::place_controls() {
    dw_searchprops->setGeometry(units_to_pixels(list_units));
    cb_stop->setGeometry(units_to_pixels(button_units));
    cb_search->setGeometry(units_to_pixels(button_units));
    // The border keeps its right margin equal to its left one.
    const QRect border = units_to_pixels(border_units);
    border_rect_ = QRect(border.x(), border.y(), width() - 2 * border.x(), border.height());
}

void uo_seach_properties::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colour(colour_inactive_caption, palette()));
    // Narrower than its margins, the panel has no room for the border.
    if (border_rect_.width() <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const int line =
        std::max(1, units_to_pixels(border_line_units, unit_conversion::x_units_to_pixels));
    painter.setPen(QPen(colour(colour_window_background, palette()), line));
    painter.setBrush(colour(colour_inactive_caption, palette()));
    const QSize corner = units_to_pixels(border_corner_units);
    painter.drawRoundedRect(border_rect_, corner.width() / 2.0, corner.height() / 2.0);
}

void uo_seach_properties::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place_controls();
    update();
}

void uo_seach_properties::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (cb_search->isVisible() && cb_search->isEnabled()) {
                cb_search->click();
                return;
            }
            break;
        case Qt::Key_Escape:
            if (cb_stop->isVisible() && cb_stop->isEnabled()) {
                cb_stop->click();
                return;
            }
            break;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

bool uo_seach_properties::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == cb_search || watched == cb_stop))
        emit ue_control_getfocus();
    return QWidget::eventFilter(watched, event);
}

void uo_seach_properties::restore_criteria() {
    nvo_app* app = gnv_app();
    if (app == nullptr)
        return;
    const QString ls_data = app->uf_profilestring(is_section, key_data, QString());
    if (ls_data.isEmpty())
        return;
    dw_store& store = dw_searchprops->store();
    if (store.RowCount() > 0)
        store.RowsDiscard(1, store.RowCount(), dw_buffer::primary);
    store.ImportString(ls_data);
    if (store.RowCount() < 1)
        store.InsertRow(0);
}

void uo_seach_properties::write_criteria() {
    if (nvo_app* app = gnv_app())
        app->uf_setprofilestring(is_section, key_data,
                                 dw_searchprops->Describe(QStringLiteral("datawindow.data")));
}

void uo_seach_properties::on_search_clicked() {
    if (dw_searchprops->AcceptText() == -1)
        return;
    show_stop_button();
    write_criteria();
    const dw_store& store = dw_searchprops->store();
    // A column without a value gives a null text.
    const auto text = [&store](const char* column) {
        const dw_value v = store.GetItem(1, QString::fromLatin1(column));
        const auto* s = std::get_if<QString>(&v);
        return s ? *s : QString();
    };
    const auto flag = [&store](const char* column) {
        return store.GetItemNumber(1, QString::fromLatin1(column)) == 1;
    };
    emit ue_search(text("rootdirectory"), text("objectname"), text("searchstring"),
                   flag("includepbl"), flag("ignorebinaries"), flag("includepbd"),
                   flag("includesrx"), flag("casesensitive"));
}

void uo_seach_properties::on_stop_clicked() {
    emit ue_stop();
}

void uo_seach_properties::select_folder() {
    if (dw_searchprops->AcceptText() != 1)
        return;
    dw_store& store = dw_searchprops->store();
    QString ls_path = store.GetItemString(1, QStringLiteral("rootdirectory"));
    if (get_folder(QStringLiteral("my targets"), ls_path) == 1)
        store.SetItem(1, QStringLiteral("rootdirectory"), dw_value(ls_path));
}

}  // namespace tarnvik
