#include "kit/terminal/fossil_port.h"

#include "kit/common/exit_codes.h"
#include "kit/session/session_state.h"
#include "platform/fossil/driver.h"
#include "platform/process/termination.h"
#include "platform/wiring/wiring.h"

namespace {

// One call of the driver: AH = the function, AL = `al`, DX = the port,
// every other register cleared; the answer in AX.
std::uint16_t Call(std::uint8_t function, std::uint16_t port, std::uint8_t al = 0) {
  fossil::Registers regs;
  regs.set_ah(function);
  regs.set_al(al);
  regs.dx = port;
  fossil::Interrupt14(regs);
  return regs.ax;
}

// The line status word (function 03h) for the session's port.
std::uint16_t LineStatus() { return Call(fossil::FunctionStatus, Session.ComPort); }

}  // namespace

bool InitFossil() {
  if (Session.LocalMode) {
    Session.FossilPresent = true;
    wiring::LocalCall();
    return Session.FossilPresent;
  }

  Session.FossilInitFunction = fossil::FunctionInit;
  if (Call(fossil::FunctionInit, fossil::ProbePort) != fossil::Signature) {
    Session.FossilInitFunction = fossil::FunctionInitBasic;
    Call(fossil::FunctionInitBasic, fossil::ProbePort);
  }
  // The answer of the second probe does not matter: when neither answered,
  // the open still goes out with 04h.
  const auto function = static_cast<std::uint8_t>(Session.FossilInitFunction);
  Session.FossilPresent = Call(function, Session.ComPort) == fossil::Signature;

  wiring::CallerLineOpened(Session.ComPort);
  return Session.FossilPresent;
}

void DeinitFossil() {
  if (!Session.LocalMode) {
    Call(fossil::ReleaseFunctionOf(static_cast<std::uint8_t>(Session.FossilInitFunction & 0xFF)), Session.ComPort);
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

  const std::uint16_t status = Call(fossil::FunctionTransmit, Session.ComPort, static_cast<std::uint8_t>(c));
  if ((status & fossil::StatusTimeout) != 0) proc::EndProcess(exit_code::TransmitError);
}

bool CallerTakesUtf8() { return !Session.LocalMode && fossil::TakesUtf8(Session.ComPort); }

void SendBoardText(std::string_view text) {
  if (Session.LocalMode) return;
  if (Session.BoardCharset == dos::TextCharset::Cp437) {
    for (const char c : text) SendChar(c);
    return;
  }
  if (!CallerTakesUtf8()) {
    for (const char c : dos::Cp437FromUtf8(text)) SendChar(c);
    return;
  }
  fossil::TransmitAsIs(Session.ComPort, true);
  for (const char c : text) SendChar(c);
  fossil::TransmitAsIs(Session.ComPort, false);
}

char ReceiveChar() { return static_cast<char>(Call(fossil::FunctionReceive, Session.ComPort) & 0xFF); }

bool DataReady() { return (LineStatus() & fossil::StatusDataReady) != 0; }

bool CarrierPresent() { return (LineStatus() & fossil::StatusCarrier) != 0; }

bool TransmitReady() {
  if (Session.LocalMode) return true;
  return (LineStatus() & fossil::StatusRoom) != 0;
}

void SetFlowControl() { Call(fossil::FunctionFlowControl, Session.ComPort, fossil::FlowCtsRts); }
