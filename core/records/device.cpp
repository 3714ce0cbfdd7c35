/*
 * Makes peer records from a register answer or a stored pairing, and gives them a hash and a text
 * form. Both factories take the address from the caller, so the record names the place where the
 * peer was reached.
 */
#include "core/records/device.h"

#include "core/records/favoritedevice.h"
#include "core/records/registerdto.h"
#include "core/records/textform.h"

#include <QHashFunctions>

namespace parcelo {
namespace {
constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;
} // namespace

Device Device::fromRegisterDto(const RegisterDto &dto, const QString &ip, int probedPort)
{
    // A missing port, 0 or 70000 all lead to the probed port; the presence test must come first
    // because the others dereference the value.
    const bool usablePort = dto.port && *dto.port >= kMinPort && *dto.port <= kMaxPort;
    return Device {
        .ip = ip,
        .port = usablePort ? *dto.port : probedPort,
        .fingerprint = dto.fingerprint,
        .alias = dto.alias,
        .deviceModel = dto.deviceModel,
        .deviceType = dto.deviceType.value_or(DeviceType::unknown),
    };
}

Device Device::fromFavorite(const FavoriteDevice &favorite, const QString &ip)
{
    // The stored favorite.ip is not used. An editedAlias that is set but empty still replaces
    // alias, since value_or() tests presence, not content.
    return Device {
        .ip = ip,
        .port = favorite.port,
        .fingerprint = favorite.fingerprint,
        .alias = favorite.editedAlias.value_or(favorite.alias),
        .deviceModel = favorite.deviceModel,
        .deviceType = favorite.deviceType,
    };
}

size_t qHash(const Device &d, size_t seed)
{
    // The has_value() flag separates an absent model from an empty one, which are unequal but look
    // the same after value_or().
    return qHashMulti(seed, d.ip, d.port, d.fingerprint, d.alias, d.deviceModel.value_or(QString()),
        d.deviceModel.has_value(), int(d.deviceType));
}

QString toString(const Device &d)
{
    return RecordText(QLatin1String(Device::kRecordName))
        .field(u"ip", d.ip)
        .field(u"port", d.port)
        .field(u"fingerprint", d.fingerprint)
        .field(u"alias", d.alias)
        .field(u"deviceModel", d.deviceModel)
        .field(u"deviceType", d.deviceType)
        .done();
}

} // namespace parcelo
