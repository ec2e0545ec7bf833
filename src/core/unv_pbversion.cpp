#include "core/unv_pbversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <array>
#include <optional>
#include <utility>

#include "base/regular_file.h"
#include "resources.h"

namespace tarnvik {

namespace {

quint64 pair_key(int32_t vmid, int32_t classid) {
    return (static_cast<quint64>(static_cast<uint32_t>(vmid)) << 32) |
           static_cast<uint32_t>(classid);
}

std::optional<int32_t> whole_number(const QByteArray& text) {
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

// The table beside the program: a regular file only, so that a pipe or a
// device of that name neither holds up the start nor takes the built-in
// table's place.
std::optional<QByteArray> read_table_file(const QString& path) {
    QFile file(path);
    if (!open_regular_file(file))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QByteArray read_resource(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// In the order of comparison: the first equal code gives the text.
constexpr std::array<std::pair<int16_t, const char*>, 18> version_names{{
    {17, "PB 3.0"},
    {21, "PB 4.0"},
    {79, "PB 5.0"},
    {114, "PB 6.5"},
    {146, "PB 7.0"},
    {166, "PB 8.0"},
    {193, "PB 9.0"},
    {238, "PB 10.0"},
    {256, "PB 10.5b"},
    {283, "PB 10.5"},
    {315, "PB 11.0E"},
    {316, "PB 11.0"},
    {319, "PB 11.B5"},
    {321, "PB 11.5"},
    {323, "PB 12.0b"},
    {325, "PB 12.0"},
    {333, "PB 12.5"},
    {175, "PK 1.X"},
}};

}  // namespace

unv_pbversion::unv_pbversion()
    : ids_systemclass(uf_import(uf_read_table(
          QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString()))) {
    index_rows();
}

unv_pbversion::unv_pbversion(const QByteArray& ablb_table)
    : ids_systemclass(uf_import(ablb_table)) {
    index_rows();
}

QByteArray unv_pbversion::uf_read_table(const QString& as_directory, QString* as_source) {
    // A table beside the program takes the place of the built-in one, so that
    // a user can add versions without a new build.
    if (!as_directory.isEmpty()) {
        const QString path = QDir(as_directory).filePath(QString::fromLatin1(is_tablename));
        if (auto table = read_table_file(path)) {
            if (as_source)
                *as_source = path;
            return *std::move(table);
        }
    }
    init_resources();
    const QString resource = QStringLiteral(":/") + QString::fromLatin1(is_tablename);
    if (as_source)
        *as_source = resource;
    return read_resource(resource);
}

std::vector<s_systemclass> unv_pbversion::uf_import(const QByteArray& ablb_table) {
    std::vector<s_systemclass> rows;
    for (QByteArray line : ablb_table.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() != 3)
            continue;
        const auto vmid = whole_number(fields[0]);
        const auto classid = whole_number(fields[1]);
        if (!vmid || !classid)
            continue;
        rows.push_back({*vmid, *classid, QString::fromLatin1(fields[2])});
    }
    return rows;
}

void unv_pbversion::index_rows() {
    first_row_.reserve(static_cast<qsizetype>(ids_systemclass.size()));
    for (std::size_t i = 0; i < ids_systemclass.size(); ++i) {
        // The first row of a pair wins, as a search in table order finds it.
        const quint64 key = pair_key(ids_systemclass[i].vmid, ids_systemclass[i].classid);
        if (!first_row_.contains(key))
            first_row_.insert(key, static_cast<qsizetype>(i));
    }
}

QString unv_pbversion::of_getpbversion(std::optional<int16_t> ai_pbversion) const {
    if (ai_pbversion) {
        for (const auto& [code, name] : version_names) {
            if (code == *ai_pbversion)
                return QString::fromLatin1(name);
        }
    }
    return QStringLiteral("PB ??");
}

int16_t unv_pbversion::of_getsystemclass(int32_t al_pbversion, int32_t al_systemclass,
                                         QString& as_systemclass) const {
    const auto it = first_row_.constFind(pair_key(al_pbversion, al_systemclass));
    if (it == first_row_.constEnd()) {
        as_systemclass = QString();
        return -1;
    }
    as_systemclass = ids_systemclass[static_cast<std::size_t>(it.value())].systemclass;
    return 1;
}

}  // namespace tarnvik
