/*
 * Answers questions about an object kind from parallel columns that the constructor fills and the
 * lookups only read. A caller brings either a row number or a source extension, which
 * extension_row first turns into a row; at_row then fetches the value and turns a row outside its
 * column into none. Row order, not the enum numbers, ties the columns together, so a new kind must
 * take the same position in each.
 */
#include "core/unv_pbtypes.h"

namespace tarnvik {

namespace {

// The element at a 1-based row, none outside the array.
template <typename T, std::size_t N>
std::optional<T> at_row(const std::array<T, N>& array, int16_t ai_index) {
    // Row 0 has to be caught by the first test: it would pass the second and then index far
    // outside the array.
    if (ai_index < 1 || static_cast<std::size_t>(ai_index) > N)
        return std::nullopt;
    return array[static_cast<std::size_t>(ai_index - 1)];
}

}  // namespace

// Row 9, for example, is the pipeline in each column: DirPipeline (value 5), "Pipeline",
// ExportPipeline and "srp". The directory column ends at row 10, so the proxy in row 11 has no
// directory kind.
unv_pbtypes::unv_pbtypes()
    : i_ot{libdirtype::DirApplication, libdirtype::DirDataWindow, libdirtype::DirFunction,
           libdirtype::DirMenu,        libdirtype::DirQuery,      libdirtype::DirStructure,
           libdirtype::DirUserObject,  libdirtype::DirWindow,     libdirtype::DirPipeline,
           libdirtype::DirProject},
      i_oc{"Application", "DataWindow", "Function", "Menu",    "Query", "Structure",
           "UserObject",  "Window",     "Pipeline", "Project", "Proxy"},
      i_ex_i{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
      // A proxy exports with the project's kind, as the run time's table has it.
      i_ex_t{libexporttype::ExportApplication, libexporttype::ExportDataWindow,
             libexporttype::ExportFunction,    libexporttype::ExportMenu,
             libexporttype::ExportQuery,       libexporttype::ExportStructure,
             libexporttype::ExportUserObject,  libexporttype::ExportWindow,
             libexporttype::ExportPipeline,    libexporttype::ExportProject,
             libexporttype::ExportProject},
      i_ex_lit{"sra", "srd", "srf", "srm", "srq", "srs", "sru", "srw", "srp", "srj", "srx"},
      i_ex_comp{"apl", "dwo", "fun", "men", "???", "str", "udo", "win", "???", "???", "xxy"} {}

int16_t unv_pbtypes::uf_type_cnt() const {
    return static_cast<int16_t>(i_ot.size());
}

std::optional<libdirtype> unv_pbtypes::uf_get_objecttype(int16_t ai_index) const {
    return at_row(i_ot, ai_index);
}

std::optional<libdirtype> unv_pbtypes::uf_get_libdirtype(int16_t ai_index) const {
    return at_row(i_ot, ai_index);
}

std::optional<bool> unv_pbtypes::uf_is_exportible(int16_t ai_index) const {
    const auto row = at_row(i_ex_i, ai_index);
    if (!row)
        return std::nullopt;
    return *row >= 1;
}

std::optional<libexporttype> unv_pbtypes::uf_get_exporttype(int16_t ai_index) const {
    const auto row = at_row(i_ex_i, ai_index);
    if (!row || *row < 1)
        return std::nullopt;
    // The value from i_ex_i is itself a row of i_ex_t, which is one shorter, so 12 gives none
    // here.
    return at_row(i_ex_t, *row);
}

std::optional<QString> unv_pbtypes::uf_get_fileextension(int16_t ai_index) const {
    return at_row(i_ex_lit, ai_index);
}

int16_t unv_pbtypes::extension_row(const QString& as_extension) const {
    if (as_extension.size() < 3)
        return 0;
    // "w_main.srw" leaves "srw", found at index 7, so the row is 8 and the export kind
    // ExportWindow.
    const QStringView extension = QStringView(as_extension).right(3);
    for (std::size_t i = 0; i < i_ex_lit.size(); ++i) {
        if (extension == i_ex_lit[i])
            return static_cast<int16_t>(i + 1);
    }
    return 0;
}

bool unv_pbtypes::uf_is_exportable_extension(const QString& as_extension) const {
    return extension_row(as_extension) >= 1;
}

std::optional<libexporttype> unv_pbtypes::uf_get_exporttype(const QString& as_extension) const {
    const int16_t row = extension_row(as_extension);
    if (row < 1)
        return std::nullopt;
    return at_row(i_ex_t, row);
}

}  // namespace tarnvik
