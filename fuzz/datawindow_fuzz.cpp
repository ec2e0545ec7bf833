// Feeds arbitrary bytes through what a user can hand the list component: a
// definition (Create), a filter, sort criteria and a find expression, and a
// file (SetDataObject of a saved report, and of a definition file). The input
// is split at its first four NUL bytes into definition, filter, sort and
// find; the rest is the file. Whatever the bytes, nothing may crash, hang,
// leak or be undefined, and every definition the list accepts must read back
// from the syntax it describes.
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "runtime/datawindow/dw_store.h"

using namespace tarnvik;

namespace {

struct parts {
    QString definition, filter, sort, find;
    QByteArray file;
};

parts split(const uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    parts p;
    QString* texts[] = {&p.definition, &p.filter, &p.sort, &p.find};
    qsizetype at = 0;
    for (QString* text : texts) {
        const qsizetype end = bytes.indexOf('\0', at);
        if (end < 0) {
            *text = QString::fromUtf8(bytes.mid(at));
            return p;
        }
        *text = QString::fromUtf8(bytes.mid(at, end - at));
        at = end + 1;
    }
    p.file = bytes.mid(at);
    return p;
}

// The file the file part is written to under either suffix, one per fuzzing
// process, removed when the process ends normally.
QString file_path(const char* suffix) {
    return QDir::tempPath() + QStringLiteral("/tarnvik-dw-fuzz-%1.%2")
                                  .arg(static_cast<qint64>(::getpid()))
                                  .arg(QLatin1String(suffix));
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

[[noreturn]] void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

// Three rows to work on: one empty, two with a value of a kind each column
// takes.
void add_rows(dw_store& store) {
    const QString values[2][4] = {
        {"Window1", "120", "2024-03-01 10:30:00", "10:30:00"},
        {"%_~t\"'", "-7.5", "1999-12-31 23:59:59", "23:59:59"},
    };
    store.InsertRow(0);
    for (const auto& candidates : values) {
        const int32_t row = store.InsertRow(0);
        if (row < 1)
            return;
        for (int c = 1; c <= int(store.definition().columns.size()); ++c)
            for (const QString& v : candidates)
                if (store.SetItem(row, c, dw_value(v)) == 1)
                    break;
    }
}

// Filter, sort and find as the list services ask for them, every property of
// every object on the first row, and the syntax read back.
void exercise(dw_store& store, const parts& p) {
    add_rows(store);
    if (store.SetFilter(p.filter) == 1)
        store.Filter();
    if (store.SetSort(p.sort) == 1)
        store.Sort();
    const int32_t rows = store.RowCount();
    store.Find(p.find, 1, rows);
    for (int32_t row = 1; row <= rows && row <= 3; ++row)
        store.Evaluate(p.find, row);
    for (const dw_object& o : store.definition().objects) {
        for (const auto& a : o.properties.attrs())
            store.property_value(o.name(), a.name, 1);
        store.display_text(o.name(), 1);
    }
    store.Describe(QStringLiteral("datawindow.objects datawindow.data"));

    const QString syntax = store.Describe(QStringLiteral("datawindow.syntax"));
    dw_store again;
    QString error;
    if (again.Create(syntax, &error) != 1)
        fail("A definition the list accepted does not read back from its syntax:",
             error + QStringLiteral("\n") + syntax);
    store.SetFilter(QString());
    store.Filter();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    std::atexit([] {
        QFile::remove(file_path("psr"));
        QFile::remove(file_path("srd"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const parts p = split(data, size);
    {
        dw_store store;
        if (store.Create(p.definition) == 1)
            exercise(store, p);
    }
    for (const char* suffix : {"psr", "srd"}) {
        const QString path = file_path(suffix);
        if (!write_file(path, p.file))
            continue;
        dw_store store;
        if (store.SetDataObject(path) == 1)
            exercise(store, p);
    }
    return 0;
}
