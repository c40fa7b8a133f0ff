#include "board/devices/devices.h"

#include "board/devices/byte_ports.h"

namespace qyx::board {

bool Devices::Access(BusAccess& access) {
  const bool claimed = legacy.Access(access) ||                  //
                       AccessBytePorts(ec, access) ||            //
                       AccessBytePorts(keyboard, access) ||      //
                       AccessBytePorts(extendedCmos, access) ||  //
                       hostRouter.Access(access) ||              //
                       post.Access(access) ||                    //
                       pch.Access(access) ||                     //
                       power.Access(access) ||                   //
                       gpio.Access(access, pch.GpioLayout()) ||  //
                       hostBridge.config.Access(access) ||       //
                       xhci.Access(access) ||                    //
                       flash.Access(access) ||                   //
                       flashControls.Access(access) ||           //
                       me.Access(access) ||                      //
                       sensorHub.Access(access) ||               //
                       (legacy.present && hpet.Access(access));
  if (claimed && access.space == BusSpace::Port && access.IsWrite())
    portWrites.Add({static_cast<uint16_t>(access.address), static_cast<uint16_t>(access.value)});
  return claimed;
}

bool Devices::CopyFromMemory(uint64_t address, std::span<uint8_t> destination) {
  return flash.CopyFromMemory(address, destination);
}

void Devices::Reset() {
  const auto ecRam = ec.ram;
  const uint32_t ecUpdateCount = ec.updateCount;
  ec = {};
  ec.ram = ecRam;
  ec.updateCount = ecUpdateCount;
  keyboard = {};
  post = {};
  hostRouter.Reset();
  pch = {};
  legacy.power = {};
  power = {};
  gpio = {};
  hostBridge = {};
  xhci = {};
  flash.lpc = {};
  flash.fwh = {};
  flashControls = {};
  me = {};
  sensorHub = {};
  portWrites.Clear();
}

}  // namespace qyx::board
