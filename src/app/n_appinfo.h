#pragma once

#include <QString>
#include <cstdint>

namespace tarnvik {

// Asks the system for the running executable: its process handle, its folder
// and its file name.
class n_appinfo {
public:
    // Fills the three arguments and returns 1; 0 when there is no application
    // (the arguments are then left unchanged).
    int16_t uf_get_info(uint32_t& aul_apphandle, QString& as_path, QString& as_filename) const;
};

}  // namespace tarnvik
