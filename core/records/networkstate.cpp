/*
 * Renders a NetworkState as text through RecordText, listing the addresses in their stored order.
 */
#include "core/records/networkstate.h"

#include "core/records/textform.h"

namespace parcelo {

QString toString(const NetworkState &s)
{
    return RecordText(QStringLiteral("NetworkState"))
        .field(u"localIps", QList<QString>(s.localIps))
        .field(u"initialized", s.initialized)
        .done();
}

} // namespace parcelo
