/*
 * Lets QML call the shared C++ rules by forwarding each call unchanged, with no state of its own.
 */
#include "ui/shell/text/formats.h"

#include "ui/shell/controls/countbadgetext.h"
#include "ui/shell/controls/reorderablelistmodel.h"
#include "ui/shell/dialogs/dialogrules.h"
#include "ui/shell/text/displaytext.h"

namespace parcelo {

QString Formats::countBadgeText(qint64 count) const
{
    // The namespace is needed: the bare name would find this member and call itself without end.
    return parcelo::countBadgeText(count);
}

QString Formats::size(qint64 bytes) const
{
    return formatSizeForDisplay(bytes);
}

bool Formats::overwriteTitleIsPlural(const QString &names) const
{
    return parcelo::overwriteTitleIsPlural(names);
}

int Formats::adjustedDropIndex(int oldIndex, int slot) const
{
    return parcelo::adjustedDropIndex(oldIndex, slot);
}

} // namespace parcelo
