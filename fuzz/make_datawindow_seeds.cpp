// Writes the seed corpus of the list component's fuzz target into the folder
// named on the command line. Each seed is a definition, a filter, sort
// criteria and a find expression, split by NUL bytes, then a file: the list
// definitions of the tests and of the program, expressions that the tests
// and the list services use, and reports and definition files that the
// list itself writes.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "runtime/datawindow/dw_model_fixtures.h"
#include "runtime/datawindow/dw_store.h"

using namespace tarnvik;

namespace {

struct expressions {
    QString filter, sort, find;
};

// The small list of the tests: name, size, changed, kind, hidden.
const std::vector<expressions> small_list_expressions = {
    {"name like 'Win%' and size > 100", "name A, size D",
     "upper(name) = 'WINDOW1' or isnull(changed)"},
    {"not isnull(changed) and year(changed) >= 2024", "if(size > 1, size, 0) D, name",
     "mid(name, 2, 3) = 'ind' and pos(name, 'dow') = 4"},
    {"long(string(size)) + integer('8') > rgb(1, 2, 3)", "#2 D", "match(name, '^Win[a-z]+[0-9]$')"},
    {"date(2024, 2, 29) < date(changed) or kind = '1'", "kind A, upper(name) A",
     "left(name, 3) + right(name, 2) = 'Winw1' and 'w_main' like 'w!_%' escape '!'"},
};

// The library list: what its services sort, filter and find by.
const std::vector<expressions> library_list_expressions = {
    {"objectname like 'w_%1%'", "objecttype A, objectname A, size D",
     "objectname = 'no_such_object' and size > 0"},
    {"upper(objecttype) = 'WINDOW' or isnull(comment)", "dt_modfied D",
     "size > 100 and libversion = 12"},
};

const std::vector<expressions> value_list_expressions = {
    {"c_value > '1'", "c_value A", "isnull(c_value) or len(c_value) > 2"},
};

// The progress bar: numbers.
const std::vector<expressions> progress_expressions = {
    {"value > 0 and maxvalue > value", "value D",
     "int(value * maxdim / maxvalue) <= int(maxdim / 2)"},
};

QString definition_of(const QString& data_object) {
    dw_store store;
    store.SetDataObject(data_object);
    return store.Describe(QStringLiteral("datawindow.syntax"));
}

// The library list with property expressions as its services set them.
QString library_list_with_look() {
    dw_store store;
    store.SetDataObject(QStringLiteral("dw_lib_dump_objects"));
    const QString tab = QStringLiteral("\t");
    store.Modify("objectname.Background.Color='0" + tab +
                 "if(Mod(GetRow(),2)=1,rgb(200,200,200),rgb(255,255,255))' "
                 "objectname.Border='0" +
                 tab + "if(GetRow() = CurrentRow(),5,0)' DataWindow.Detail.Color='0" + tab +
                 "if(GetRow() = CurrentRow(),13158600,16777215)'");
    return store.Describe(QStringLiteral("datawindow.syntax"));
}

// A report as the list saves it, of `syntax` with the rows of `data`
// (tab-separated).
QByteArray report_of(const QString& syntax, const QString& data, const QTemporaryDir& dir) {
    dw_store store;
    if (store.Create(syntax) != 1 || store.ImportString(data) < 0)
        return {};
    const QString path = dir.filePath(QStringLiteral("seed.psr"));
    if (store.SaveAs(path, dw_save_type::report) != 1)
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A definition file in UTF-16 with a byte order mark, as an export may be.
QByteArray utf16_file(const QString& text) {
    QByteArray out("\xff\xfe", 2);
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

QByteArray seed(const QString& definition, const expressions& e, const QByteArray& file) {
    QByteArray out = definition.toUtf8();
    for (const QString* part : {&e.filter, &e.sort, &e.find}) {
        out.append('\0');
        out.append(part->toUtf8());
    }
    out.append('\0');
    out.append(file);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: datawindow_fuzz_seeds <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir work;
    if (!folder.mkpath(QStringLiteral(".")) || !work.isValid()) {
        std::fprintf(stderr, "cannot create the seed folder\n");
        return 1;
    }
    const QString small = test::small_list_syntax();
    const QByteArray files[] = {
        report_of(small,
                  QStringLiteral("Window1\t120\t2024-03-01 10:30:00\t1\t7\n"
                                 "Menu2\t\t\t2\t\n"
                                 "x~ty\t-5\t1999-12-31 23:59:59\t\t0\n"),
                  work),
        report_of(definition_of(QStringLiteral("dw_columnvalues")),
                  QStringLiteral("1\tWindow\n2\tMenu\n\t\n"), work),
        small.toUtf8(),
        utf16_file(test::progress_syntax()),
        {},
    };
    struct group {
        QString definition;
        const std::vector<expressions>* sets;
    };
    const group groups[] = {
        {small, &small_list_expressions},
        {test::progress_syntax(), &progress_expressions},
        {test::column_values_syntax(QStringLiteral("long")), &value_list_expressions},
        {definition_of(QStringLiteral("dw_columnvalues")), &value_list_expressions},
        {definition_of(QStringLiteral("dw_lib_dump_objects")), &library_list_expressions},
        {definition_of(QStringLiteral("dw_lib_find_objects")), &library_list_expressions},
        {library_list_with_look(), &library_list_expressions},
    };
    int written = 0;
    for (const group& g : groups) {
        for (const expressions& e : *g.sets) {
            const QByteArray& file = files[written % std::size(files)];
            QFile out(folder.filePath(QStringLiteral("seed_%1").arg(written, 2, 10, QChar(u'0'))));
            if (!out.open(QIODevice::WriteOnly) || out.write(seed(g.definition, e, file)) < 0) {
                std::fprintf(stderr, "cannot write a seed\n");
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d seeds\n", written);
    return 0;
}
