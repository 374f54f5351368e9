#include "kit/terminal/fossil_port.h"

#include "kit/session/session_state.h"
#include "platform/fossil/driver.h"
#include "platform/process/termination.h"
#include "platform/wiring/wiring.h"

namespace {

constexpr std::uint8_t FunctionTransmit = 0x01;
constexpr std::uint8_t FunctionReceive = 0x02;
constexpr std::uint8_t FunctionStatus = 0x03;
constexpr std::uint8_t FunctionInit = 0x1C;
constexpr std::uint8_t FunctionInitOld = 0x04;
constexpr std::uint8_t FunctionFlowControl = 0x0F;
constexpr std::uint8_t FlowCtsRts = 0x02;
constexpr std::uint16_t ProbePort = 0x00FF;

// An init call: AH = the function, BX = 0, DX = the port; the answer in AX.
std::uint16_t CallInit(std::uint8_t function, std::uint16_t port) {
  fossil::Registers regs;
  regs.set_ah(function);
  regs.bx = 0;
  regs.dx = port;
  fossil::Interrupt14(regs);
  return regs.ax;
}

// The line status word (function 03h) for the session's port, every other
// register cleared.
std::uint16_t LineStatus() {
  fossil::Registers regs{};
  regs.set_ah(FunctionStatus);
  regs.dx = Session.ComPort;
  fossil::Interrupt14(regs);
  return regs.ax;
}

}  // namespace

bool InitFossil() {
  if (Session.LocalMode) {
    Session.FossilPresent = true;
    wiring::LocalCall();
    return Session.FossilPresent;
  }

  Session.FossilInitFunction = FunctionInit;
  if (CallInit(FunctionInit, ProbePort) != fossil::Signature) {
    Session.FossilInitFunction = FunctionInitOld;
    CallInit(FunctionInitOld, ProbePort);
  }
  // The answer of the second probe does not matter: when neither answered,
  // the open still goes out with 04h.
  const auto function = static_cast<std::uint8_t>(Session.FossilInitFunction);
  Session.FossilPresent = CallInit(function, Session.ComPort) == fossil::Signature;

  wiring::CallerLineOpened(Session.ComPort);
  return Session.FossilPresent;
}

void DeinitFossil() {
  if (!Session.LocalMode) {
    fossil::Registers regs;
    regs.set_ah(static_cast<std::uint8_t>((Session.FossilInitFunction & 0xFF) + 1));
    regs.dx = Session.ComPort;
    fossil::Interrupt14(regs);
  }
  Session.FossilPresent = false;
}

void SendChar(char c) {
  if (Session.LocalMode) return;

  if (!Session.OutputBuffering) {
    // Waits for room in the driver's output buffer. A caller who hung up or
    // stopped taking output may never make room again, so the wait also
    // ends when the carrier is gone or the driver reports its time-out; the
    // transmit below then reports the time-out, or the session watch the
    // lost carrier at the end of the write.
    while (!TransmitReady()) {
      const std::uint16_t status = LineStatus();
      if ((status & fossil::StatusCarrier) == 0 || (status & fossil::StatusTimeout) != 0) break;
    }
  }

  fossil::Registers regs{};
  regs.set_ah(FunctionTransmit);
  regs.set_al(static_cast<std::uint8_t>(c));
  regs.dx = Session.ComPort;
  fossil::Interrupt14(regs);
  if ((regs.ah() & 0x80) != 0) proc::EndProcess(7);
}

char ReceiveChar() {
  fossil::Registers regs{};
  regs.set_ah(FunctionReceive);
  regs.dx = Session.ComPort;
  fossil::Interrupt14(regs);
  return static_cast<char>(regs.al());
}

bool DataReady() { return (LineStatus() & fossil::StatusDataReady) != 0; }

bool CarrierPresent() { return (LineStatus() & fossil::StatusCarrier) != 0; }

bool TransmitReady() {
  if (Session.LocalMode) return true;
  return (LineStatus() & fossil::StatusRoom) != 0;
}

void SetFlowControl() {
  fossil::Registers regs{};
  regs.set_ah(FunctionFlowControl);
  regs.set_al(FlowCtsRts);
  regs.dx = Session.ComPort;
  fossil::Interrupt14(regs);
}
