#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace tarnvik {

// The kinds of a library directory listing, numbered as the run time numbers
// them.
enum class libdirtype : int16_t {
    DirApplication = 1,
    DirDataWindow = 2,
    DirFunction = 3,
    DirMenu = 4,
    DirPipeline = 5,
    DirProject = 6,
    DirQuery = 7,
    DirStructure = 8,
    DirUserObject = 9,
    DirWindow = 10,
};

// The kinds of an exported source, numbered as the run time numbers them.
enum class libexporttype : int16_t {
    ExportApplication = 0,
    ExportDataWindow = 1,
    ExportFunction = 2,
    ExportMenu = 3,
    ExportPipeline = 4,
    ExportProject = 5,
    ExportQuery = 6,
    ExportStructure = 7,
    ExportUserObject = 8,
    ExportWindow = 9,
};

// The fixed table of the object kinds a library holds: name, directory kind,
// export kind, source extension and compiled extension. Rows count from 1;
// a row above the last of a column gives no value, and so does a row below 1.
class unv_pbtypes {
public:
    unv_pbtypes();

    // The number of directory kinds: 10.
    int16_t uf_type_cnt() const;
    std::optional<libdirtype> uf_get_objecttype(int16_t ai_index) const;
    std::optional<libdirtype> uf_get_libdirtype(int16_t ai_index) const;
    std::optional<bool> uf_is_exportible(int16_t ai_index) const;
    std::optional<libexporttype> uf_get_exporttype(int16_t ai_index) const;
    std::optional<QString> uf_get_fileextension(int16_t ai_index) const;
    // Whether the text's last three characters (the whole text when it has
    // exactly three, none when it has fewer) are a source extension; letter
    // case counts.
    bool uf_is_exportable_extension(const QString& as_extension) const;
    // The export kind of that source extension; none when it is not one.
    std::optional<libexporttype> uf_get_exporttype(const QString& as_extension) const;

private:
    // The row of the source extension the text ends in, from 1; 0 for none.
    int16_t extension_row(const QString& as_extension) const;

    std::array<libdirtype, 10> i_ot;
    [[maybe_unused]] std::array<QString, 11> i_oc;  // read by nothing in the program
    std::array<int16_t, 12> i_ex_i;
    std::array<libexporttype, 11> i_ex_t;
    std::array<QString, 11> i_ex_lit;
    [[maybe_unused]] std::array<QString, 11> i_ex_comp;
};

}  // namespace tarnvik
