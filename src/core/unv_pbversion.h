#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnvik {

// One row of the system class table: the name that the run time of one
// compiler version gives a system class id.
struct s_systemclass {
    int32_t vmid = 0;     // compiler version code
    int32_t classid = 0;  // system class id in that version
    QString systemclass;
};

// Names the compiler version codes that compiled objects carry ("PB 12.5")
// and the system classes they descend from, from the system class table
// "pb_systemclasses.csv": lines of version code, class id and class name,
// separated by commas. The table is loaded once, when the object is created,
// and never changes.
class unv_pbversion {
public:
    static constexpr const char* is_tablename = "pb_systemclasses.csv";

    // Loads the table from a file of that name beside the program when there
    // is one, else from the program's built-in copy.
    unv_pbversion();
    // Loads the table from the given text.
    explicit unv_pbversion(const QByteArray& ablb_table);

    // The version text of a compiler version code; "PB ??" for an unknown or
    // null code.
    QString of_getpbversion(std::optional<int16_t> ai_pbversion) const;
    // 1 with the class name of the first row for the pair; -1 with "" when no
    // row has it. as_systemclass is overwritten either way.
    int16_t of_getsystemclass(int32_t al_pbversion, int32_t al_systemclass,
                              QString& as_systemclass) const;

    // The rows loaded, in table order.
    const std::vector<s_systemclass>& ds_systemclass() const { return ids_systemclass; }

    // The table text of a file of that name in the directory when there is
    // one that can be read, else of the built-in copy, and where it came from
    // (the file's path or ":/pb_systemclasses.csv"). Only a regular file
    // counts: a pipe or a device of that name is never opened. The default
    // constructor passes the program's directory.
    static QByteArray uf_read_table(const QString& as_directory, QString* as_source = nullptr);
    // The rows of a table text. Lines end in CR LF or LF; a line without three
    // fields or whose first two are not whole numbers is skipped.
    static std::vector<s_systemclass> uf_import(const QByteArray& ablb_table);

private:
    void index_rows();

    std::vector<s_systemclass> ids_systemclass;
    // The first row of each pair of version code and class id.
    QHash<quint64, qsizetype> first_row_;
};

}  // namespace tarnvik
