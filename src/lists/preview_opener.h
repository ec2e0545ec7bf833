#pragma once

#include <functional>

class QObject;

namespace tarnvik {

// How a list opens its print preview (Data/Print Preview). The preview window
// registers its opener at the start, as the frame's views register theirs, so
// that the lists know no window above them.
class preview_opener {
public:
    using opener = std::function<void(QObject& datasource)>;

    // Registers `fn`, replacing an earlier one; an empty function removes it.
    static void set(opener fn);
    static bool has();
    // Opens the preview of `datasource` (a list control or a store): true
    // when an opener was registered. Without one, says so in a message box.
    static bool open(QObject& datasource);
};

}  // namespace tarnvik
