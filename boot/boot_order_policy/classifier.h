// Reads boot options and tells their kinds.
#pragma once

#include "boot/boot_order_policy/legacy_classifier.h"
#include "boot/boot_order_policy/path_classifier.h"
#include "boot/boot_order_policy/settings.h"

namespace qyx::boot_order {

// All that the policy needs to know of an option, so that its variable is read once.
struct Option {
  uint16_t number = 0;
  bool readable = false;
  bool isRecovery = false;
  BootTypeCode code = BootTypeCode::None;
  IpVersion ipVersion = IpVersion::Other;
};

class Classifier {
 public:
  explicit Classifier(const Settings& settings) : settings_(settings) {}

  // These fail only for lack of memory. A missing or malformed option is not `readable`.
  Result<Option> ClassifyBootOption(uint16_t number);
  Result<Vector<Option>> ClassifyBootOptions(std::span<const uint16_t> numbers);

  // What the OEM services say now.
  OrderTables CurrentOrderTables() const;
  InternalDisks CurrentInternalDisks() const;

  LegacyClassifier& Legacy() { return legacy_; }

 private:
  Result<Option> ReadOption(uint16_t number);

  Settings settings_;
  LegacyClassifier legacy_;
};

}  // namespace qyx::boot_order
