#include "tables/acpi_config/aml.h"

#include <algorithm>

namespace qyx::acpi_config::aml {
namespace {

constexpr uint8_t ZeroOp = 0x00;
constexpr uint8_t OneOp = 0x01;
constexpr uint8_t NameOp = 0x08;
constexpr uint8_t BytePrefix = 0x0A;
constexpr uint8_t WordPrefix = 0x0B;
constexpr uint8_t StringPrefix = 0x0D;
constexpr uint8_t ScopeOp = 0x10;
constexpr uint8_t BufferOp = 0x11;
constexpr uint8_t MethodOp = 0x14;
constexpr uint8_t ExternalOp = 0x15;
constexpr uint8_t ExtendedOpPrefix = 0x5B;
constexpr uint8_t DeviceOp = 0x82;
constexpr uint8_t IfOp = 0xA0;
constexpr uint8_t ReturnOp = 0xA4;

constexpr uint8_t DeviceObjectType = 6;
constexpr uint8_t NoArguments = 0;

// \_SB.PCI0: the root, the prefix of a two-part name, and the two parts.
constexpr AsciiView PciRootPath = "\\._SB_PCI0";

struct GpioConnection {
  uint8_t tag = 0x8C;
  uint16_t length = sizeof(GpioConnection) - 3;
  uint8_t revision = 1;
  uint8_t connectionType = 0;
  uint16_t generalFlags = 1;  // The device consumes the resource.
  uint16_t flags = 0x02;      // An interrupt that is active low; I/O for output only.
  uint8_t pinConfiguration = 0;
  uint16_t driveStrength = 0;
  uint16_t debounceTimeout = 0;
  uint16_t pinTableOffset = 0x17;
  uint8_t sourceIndex = 0;
  uint16_t sourceNameOffset = 0x19;
  uint16_t vendorDataOffset = sizeof(GpioConnection);
  uint16_t vendorDataLength = 0;
  uint16_t pin = 0;
  char sourceName[10] = "\\_SB.GPI0";
} PACKED;
static_assert(sizeof(GpioConnection) == 35);

struct I2cConnection {
  uint8_t tag = 0x8E;
  uint16_t length = sizeof(I2cConnection) - 3;
  uint8_t revision = 1;
  uint8_t sourceIndex = 0;
  uint8_t busType = 1;
  uint8_t generalFlags = 2;  // The device consumes the resource.
  uint16_t typeFlags = 0;    // Addresses have seven bits.
  uint8_t typeRevision = 1;
  uint16_t typeDataLength = 6;
  uint32_t speed = 0;
  uint16_t slaveAddress = 0;
  char sourceName[15] = "\\_SB.PCI0.I2C0";
} PACKED;
static_assert(sizeof(I2cConnection) == 33);

bool IsNameSegment(AsciiView name) {
  return name.size() == 4 && !IsDigit(name[0]) && std::ranges::all_of(name, [](char character) {
           return (character >= 'A' && character <= 'Z') || IsDigit(character) || character == '_';
         });
}

// The length counts its own bytes. From two bytes on, the first holds only four bits of it.
void WritePackageLength(ByteWriter& out, size_t contentSize) {
  constexpr size_t LargestInOneByte = 0x3F;
  if (contentSize + 1 <= LargestInOneByte) {
    out.Write(static_cast<uint8_t>(contentSize + 1));
    return;
  }
  size_t following = 1;
  while ((contentSize + 1 + following) >> (4 + 8 * following) != 0)
    ++following;
  const size_t length = contentSize + 1 + following;
  const size_t upperBits = length >> 4;
  out.Write(static_cast<uint8_t>(following << 6 | (length & 0x0F)));
  out.WriteBytes(BytesOf(upperBits).first(following));
}

void WritePackage(ByteWriter& out, ByteSpan head, ByteSpan body) {
  WritePackageLength(out, head.size() + body.size());
  out.WriteBytes(head).WriteBytes(body);
}

ByteWriter& WriteName(ByteWriter& out, AsciiView name) {
  return out.Write(NameOp).WriteBytes(ContentOf(name));
}

}  // namespace

EFI_STATUS WriteNamedString(ByteWriter& out, AsciiView name, AsciiView text) {
  auto isPrintable = [](char character) { return character >= ' ' && character <= '~'; };
  if (text.empty() || !std::ranges::all_of(text, isPrintable))
    return EFI_INVALID_PARAMETER;
  WriteName(out, name).Write(StringPrefix).WriteString(text);
  return EFI_SUCCESS;
}

void WriteNamedByte(ByteWriter& out, AsciiView name, uint8_t value) {
  WriteName(out, name);
  // Zero and one are opcodes of their own.
  if (value > OneOp)
    out.Write(BytePrefix);
  out.Write(value);
}

EFI_STATUS WriteNamedBuffer(ByteWriter& out, AsciiView name, ByteSpan content) {
  constexpr size_t SmallestWordSize = 254;
  ByteWriter size;
  if (content.size() < SmallestWordSize)
    size.Write(BytePrefix).Write(static_cast<uint8_t>(content.size()));
  else
    size.Write(WordPrefix).Write(static_cast<uint16_t>(content.size()));
  WritePackage(WriteName(out, name).Write(BufferOp), TRY(size.Finish()), content);
  return EFI_SUCCESS;
}

void WriteConstantMethod(ByteWriter& out, AsciiView name, uint8_t value) {
  const uint8_t body[] = {NoArguments, ReturnOp, BytePrefix, value};
  WritePackage(out.Write(MethodOp), ContentOf(name), body);
}

EFI_STATUS WriteDeviceUnderPciRoot(ByteWriter& out, AsciiView name, ByteSpan body) {
  if (!IsNameSegment(name))
    return EFI_INVALID_PARAMETER;

  // Inside If (Zero), so that interpreters older than the opcode never meet it.
  ByteWriter external;
  external.Write(ExternalOp).WriteBytes(ContentOf(PciRootPath));
  external.Write(DeviceObjectType).Write(NoArguments);
  WritePackage(out.Write(IfOp), BytesOf(ZeroOp), TRY(external.Finish()));

  ByteWriter device;
  WritePackage(device.Write(ExtendedOpPrefix).Write(DeviceOp), ContentOf(name), body);
  WritePackage(out.Write(ScopeOp), ContentOf(PciRootPath), TRY(device.Finish()));
  return EFI_SUCCESS;
}

void WriteGpioConnection(ByteWriter& out, const GpioResourceEntry& entry) {
  constexpr uint8_t InputOutputConnection = 1;
  constexpr uint16_t WakeCapable = 0x10;
  GpioConnection connection{.pin = entry.pin};
  if (entry.use == GpioResourceEntry::Use::Interrupt)
    connection.flags |= WakeCapable;
  else if (entry.use == GpioResourceEntry::Use::InputOutput)
    connection.connectionType = InputOutputConnection;
  out.Write(connection);
}

EFI_STATUS WriteI2cConnection(ByteWriter& out, const I2cResourceEntry& entry) {
  if (entry.controller > 9)
    return EFI_INVALID_PARAMETER;
  I2cConnection connection{.speed = entry.speed, .slaveAddress = entry.slaveAddress};
  connection.sourceName[sizeof connection.sourceName - 2] =
      static_cast<char>('0' + entry.controller);
  out.Write(connection);
  return EFI_SUCCESS;
}

void WriteEndTag(ByteWriter& out) {
  constexpr uint8_t EndTagWithoutChecksum[] = {0x79, 0x00};
  out.WriteBytes(EndTagWithoutChecksum);
}

}  // namespace qyx::acpi_config::aml
