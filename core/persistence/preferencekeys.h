#pragma once

namespace parcelo::prefkeys {

// Every key of the preferences store. Each key is always written with one value type.

// Settings (text, integer, boolean or real as noted).
inline constexpr char kAlias[] = "alias"; // text
inline constexpr char kPort[] = "port"; // integer
inline constexpr char kMulticastScan[] = "multicast_scan"; // boolean
inline constexpr char kMdnsScan[] = "mdns_scan"; // boolean
inline constexpr char kMulticastGroup[] = "multicast_group"; // text
inline constexpr char kMulticastPort[] = "multicast_port"; // integer
inline constexpr char kFullNetScan[] = "full_net_scan"; // boolean
inline constexpr char kScanIpRange[] = "scan_ip_range"; // text
inline constexpr char kThemeMode[] = "theme_mode"; // text
inline constexpr char kPrimaryColor[] = "primary_color"; // integer, 32-bit ARGB
inline constexpr char kLocale[] = "locale"; // text, a language tag
inline constexpr char kAutostart[] = "autostart"; // boolean
inline constexpr char kCloseToTray[] = "close_to_tray"; // boolean
inline constexpr char kPasswordHash[] = "password_hash"; // text
inline constexpr char kPasswordNum[] = "password_num"; // boolean
inline constexpr char kFilePreviews[] = "file_previews"; // boolean
inline constexpr char kGridView[] = "grid_view"; // boolean
inline constexpr char kUploadGridView[] = "upload_grid_view"; // boolean
inline constexpr char kDeleteSaved[] = "delete_saved"; // boolean
inline constexpr char kOverwriteExisting[] = "overwrite_existing"; // boolean
inline constexpr char kUploadInfo[] = "upload_info"; // boolean
inline constexpr char kBlockUnpaired[] = "block_unpaired"; // boolean
inline constexpr char kHideUnpaired[] = "hide_unpaired"; // boolean
inline constexpr char kHideDeviceTypes[] = "hide_device_types"; // integer bit mask
inline constexpr char kSplitSize[] = "split_size"; // real

// Schema and first-run state.
inline constexpr char kVersion[] = "version"; // integer
inline constexpr char kWelcomeCompleted[] = "welcome_completed"; // boolean

// Device identity: the private key itself lives in the secret store.
inline constexpr char kCert[] = "cert"; // text, base64 DER
inline constexpr char kFingerprint[] = "fingerprint"; // text, 40 hex digits
inline constexpr char kLegacyKey[] = "key"; // text, only read to move it

// Lists kept by the transfer services: one compact JSON object per element.
inline constexpr char kFiles[] = "files"; // list of texts
inline constexpr char kDevices[] = "devices"; // list of texts

// Window placement.
inline constexpr char kWindowDimensions[] = "window_dimensions"; // text, a JSON object
inline constexpr char kWindowPosX[] = "window_pos_x"; // real, legacy
inline constexpr char kWindowPosY[] = "window_pos_y"; // real, legacy
inline constexpr char kWindowWidth[] = "window_width"; // real, legacy
inline constexpr char kWindowHeight[] = "window_height"; // real, legacy

} // namespace parcelo::prefkeys
