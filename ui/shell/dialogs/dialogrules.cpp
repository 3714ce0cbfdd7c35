/*
 * Picks singular or plural for a title by looking for a line break.
 */
#include "ui/shell/dialogs/dialogrules.h"

namespace parcelo {

bool overwriteTitleIsPlural(const QString &names)
{
    return names.isEmpty() || names.contains(u'\n');
}

} // namespace parcelo
