// `I2cDeviceList`: the board's I2C devices, each of which gets an SSDT.
#pragma once

#include "platform/uefi/acpi.h"

namespace qyx {

// The records follow, each as long as its header says.
struct I2cDeviceListHeader {
  uint8_t enable;
  uint8_t reserved1[17];
  uint16_t recordCount;
  uint8_t reserved2[8];
} PACKED;
static_assert(sizeof(I2cDeviceListHeader) == 28);

// The resource entries follow, packed.
struct I2cDeviceRecord {
  static constexpr uint8_t Present = 1;

  EFI_ACPI_DESCRIPTION_HEADER header;  // Length, OemId and OemTableId are read.
  char name[4];
  char hardwareId[8];
  char compatibleId[8];
  uint8_t uniqueId;
  uint8_t reserved[36];
  uint8_t status;
  uint8_t resourceCount;
} PACKED;
static_assert(sizeof(I2cDeviceRecord) == 95);

// An entry of any other type ends the record's resources.
enum class I2cResourceType : uint8_t { Gpio = 1, I2c = 2 };

struct GpioResourceEntry {
  enum class Use : uint8_t { Interrupt = 1, InputOutput = 2 };

  I2cResourceType type = I2cResourceType::Gpio;
  uint8_t reserved;
  uint16_t pin;
  Use use;
} PACKED;
static_assert(sizeof(GpioResourceEntry) == 5);

struct I2cResourceEntry {
  I2cResourceType type = I2cResourceType::I2c;
  uint8_t reserved1[3];
  uint16_t slaveAddress;
  uint8_t reserved2[2];
  uint32_t speed;      // In hertz.
  uint8_t controller;  // 0 to 9.
  uint8_t reserved3[2];
} PACKED;
static_assert(sizeof(I2cResourceEntry) == 15);

}  // namespace qyx
