#pragma once

#include <QWidget>

namespace tarnvik::test {

// A sheet whose class name is that of the library view, for the INI sections
// named after a window's class.
class w_s_library_dump : public QWidget {
    Q_OBJECT
};

}  // namespace tarnvik::test
