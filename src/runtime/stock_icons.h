#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace tarnvik {

// The run time's stock pictures ("open!", "Copy!", "QueryGovernor!" ...) as
// icons of the desktop's icon theme. One table maps each picture name, in any
// letter case, to a freedesktop icon name; the icon comes from
// QIcon::fromTheme, so toolbar and menus follow the user's theme. Where the
// desktop has no theme, or its theme lacks a name, the Breeze theme serves
// (its SVGs drawn by Qt's SVG icon engine).

// The icon name for a picture name ("Open!" -> "document-open"); empty for an
// empty or unknown name.
QString stock_icon_name(const QString& picture);

// The icon for a picture name; a null icon for an empty or unknown name.
// "AppIcon!" is the application's own icon, which no theme has.
QIcon stock_icon(const QString& picture);

// The application's own icon, drawn for it and kept in the program's
// resource (":/tarnvik_icon.svg"): its windows' icon and the picture
// "AppIcon!".
QIcon application_icon();
inline constexpr char application_icon_file[] = ":/tarnvik_icon.svg";
inline constexpr char application_icon_picture[] = "AppIcon!";

// Every picture name of the table, as the menus write them.
QStringList stock_picture_names();

// The theme that serves where the desktop's theme has no icon of a name.
inline constexpr char stock_fallback_theme[] = "breeze";

}  // namespace tarnvik
