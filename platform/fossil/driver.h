// The FOSSIL driver, called as software interrupt 14h was: the function in
// AH, the port in DX, the answers in AX.
//
// Functions: 01h transmit (waits for room), 02h receive (waits for a
// character), 03h status, 04h and 1Ch init (AX = 1954h when the driver is
// there), 05h and 1Dh release, 0Fh flow control (AL bit 1 = CTS/RTS).
// Status word: AH bit 0 data waiting, AH bit 5 room in the output buffer,
// AH bit 6 output buffer empty, AH bit 7 time-out (after a transmit: the
// character could not be sent); AL bit 7 carrier detect, AL bit 3 always set.
//
// Each port is bound to a real line by QU_COM1 .. QU_COM4 (ports 0 to 3):
//   stdio            the caller on standard input and output (the default)
//   fd:N             a descriptor left open by the board, socket or tty
//   /dev/...         a serial device, raw 8N1 at its speed, carrier = DCD
//   tcp:HOST:PORT    a connection the door opens
//   none             the port answers like an absent driver
// A comma may add "telnet" or "raw": telnet processing is on by default for
// sockets and off for everything else.
//
// Output is buffered inside the driver and written to the line by the
// driver's own writer, as a UART's interrupt drains a real FOSSIL's buffer:
// a transmit returns when the character is in the buffer. Everything
// buffered reaches the line before the process ends, with a bounded wait
// when the caller has stopped reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fossil {

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((v << 8) | (ax & 0xFF)); }
  void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  void set_bl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
};

// The functions (AH). A driver from before 1Ch and 1Dh knows only the
// basic init and release; each release is the number after its init.
enum Function : std::uint8_t {
  FunctionTransmit = 0x01,
  FunctionReceive = 0x02,
  FunctionStatus = 0x03,
  FunctionInitBasic = 0x04,
  FunctionReleaseBasic = 0x05,
  FunctionFlowControl = 0x0F,
  FunctionInit = 0x1C,
  FunctionRelease = 0x1D,
};
constexpr std::uint8_t ReleaseFunctionOf(std::uint8_t init) { return static_cast<std::uint8_t>(init + 1); }

// Flow control (function 0Fh): AL bit 1.
constexpr std::uint8_t FlowCtsRts = 0x02;

// The port an init may name to ask only whether the driver is there.
constexpr std::uint16_t ProbePort = 0x00FF;
// What init answers in AX when the driver is there.
constexpr std::uint16_t Signature = 0x1954;

// Status bits.
constexpr std::uint16_t StatusDataReady = 0x0100;
constexpr std::uint16_t StatusRoom = 0x2000;
constexpr std::uint16_t StatusEmpty = 0x4000;
constexpr std::uint16_t StatusTimeout = 0x8000;
constexpr std::uint16_t StatusCarrier = 0x0080;

// Interrupt 14h.
void Interrupt14(Registers& regs);

// True when the port is bound to standard input and output (no QU_COMn,
// or QU_COMn=stdio, or fd:N of a descriptor that is standard input or
// output under another number, as a board that hands the call over as
// inetd does may give).
bool PortUsesStdio(int port);

// Binds the port to descriptor `fd` (as QU_COMn=fd:N would) when QU_COMn
// does not bind it and `fd` is an open socket of this process; true when it
// did. For a drop file that names the caller's socket; called before init.
bool BindPortToSocket(int port, int fd);

// True when the open port's caller takes UTF-8 (QU_CALLER_CHARSET=utf8).
bool TakesUtf8(int port);
// While on, a transmit sends its byte as it is: the door gives a text that
// is in the caller's charset already (a board's UTF-8 name to a UTF-8
// caller), which is not to be converted again.
void TransmitAsIs(int port, bool as_is);

// Descriptors a wait should watch for incoming data: every open port's
// input side.
std::vector<int> InputDescriptors();
// True when an open port's carrier can only be seen by asking its modem
// lines: a wait then lasts no longer than a pass, so that a drop is seen.
bool CarrierNeedsAsking();
// A wait that watched those descriptors has ended: each line is read at its
// next status (between waits a line found empty is read again only after a
// moment, as output asks the status before every byte).
void AfterWait();

// Drains every open port (bounded wait) and closes the lines; the platform
// calls it at the end of the process.
void ShutdownDriver();

}  // namespace fossil
