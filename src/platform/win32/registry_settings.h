#pragma once
// The Settings seam on the registry: HKEY_CURRENT_USER "Software\Kervio". Reads open the key with
// query rights only; writes create it if needed, or only open it, with set-value rights.
#include "platform/settings_store.h"

class RegistrySettings final : public Settings {
 public:
  std::unique_ptr<SettingsKey> openForReading() override;
  std::unique_ptr<SettingsKey> createForWriting() override;
  std::unique_ptr<SettingsKey> openForWriting() override;
};
