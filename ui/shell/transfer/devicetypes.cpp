/*
 * Supplies icons and translated names for device kinds, both as lists indexed by the DeviceType
 * value. Glyphs are fixed, while labels are read from the current text catalog on each call and
 * announced again when the texts change.
 */
#include "ui/shell/transfer/devicetypes.h"

#include "ui/context/uicontext.h"
#include "ui/shell/text/texts.h"

namespace parcelo {

int deviceTypeGlyph(DeviceType type)
{
    switch (type) {
    case DeviceType::android:
        return 0xe859; // android
    case DeviceType::ios:
        return 0xe325; // phone_iphone
    case DeviceType::mac:
        return 0xe30b; // desktop_mac
    case DeviceType::windows:
        return 0xe30c; // desktop_windows
    case DeviceType::linux:
        return 0xe30a; // computer
    case DeviceType::thisDevice:
        return 0xe1b1; // devices
    // Leaves the switch to share the return below with any value outside the enumerators.
    case DeviceType::unknown:
        break;
    }
    return 0xe339; // device_unknown
}

DeviceTypes::DeviceTypes(UiContext &ui)
    : m_ui(ui)
{
    connect(&ui.facade<Texts>(), &Texts::changed, this, &DeviceTypes::labelsChanged);
}

DeviceTypes *DeviceTypes::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<DeviceTypes>(qml);
}

QStringList DeviceTypes::labels() const
{
    return m_ui.facade<Texts>().catalog().deviceTypes();
}

QList<int> DeviceTypes::glyphs() const
{
    QList<int> glyphs;
    // Relies on DeviceType running from 0 without gaps, with one entry in names per kind;
    // otherwise glyphs[type] would pick another kind's icon.
    for (int i = 0; i < int(EnumNames<DeviceType>::names.size()); ++i)
        glyphs.append(deviceTypeGlyph(DeviceType(i)));
    return glyphs;
}

} // namespace parcelo
