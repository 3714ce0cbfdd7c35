#pragma once

#include <QString>

namespace parcelo {

// The overwrite prompt asks about several files when no names are given or the names
// (one per line) hold a line break, else about one file.
bool overwriteTitleIsPlural(const QString &names);

} // namespace parcelo
