// Interrupt 14h and the table of the four ports.
#include "platform/fossil/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "platform/dos/settings.h"
#include "platform/fossil/caller_charset.h"
#include "platform/fossil/driver_testing.h"
#include "platform/fossil/line.h"
#include "platform/fossil/line_binding.h"
#include "platform/fossil/telnet.h"
#include "platform/fossil/transmit_buffer.h"
#include "platform/process/termination.h"

namespace fossil {

namespace {

constexpr int PortCount = 4;
constexpr std::uint16_t StatusAlways = 0x0008;
constexpr std::size_t ReceiveCapacity = 4096;
constexpr int ReceivePollMs = 100;
// A line found empty is not read again for this long, unless a wait that
// watched it has ended since.
constexpr auto ReadSpacing = std::chrono::milliseconds(1);

struct Port {
  bool bound = false;        // the binding has been read (or given by a test)
  bool binding_set = false;  // QU_COMn was set
  std::string binding_text;
  std::optional<bool> hardware_flow;  // asked for with function 0Fh
  std::unique_ptr<Line> line;         // set while the port is open
  std::unique_ptr<TransmitBuffer> output;
  std::optional<TelnetFilter> telnet;
  CallerCharset charset = CallerCharset::Cp437;
  bool transmit_as_is = false;             // the bytes are in the caller's charset already
  std::optional<CallerInput> from_caller;  // set while the port is open
  std::string received;
  std::size_t next = 0;  // the first byte of `received` not yet taken
  // The line was found empty then, and no wait has ended since.
  bool found_empty = false;
  std::chrono::steady_clock::time_point found_empty_at{};

  bool Open() const { return line != nullptr; }
  std::size_t Waiting() const { return received.size() - next; }
};

struct Driver {
  std::array<Port, PortCount> ports;
  bool finisher_registered = false;
  bool only_basic_functions = false;  // an older driver: no 1Ch / 1Dh
  ~Driver();
};

Driver& TheDriver() {
  static Driver driver;
  return driver;
}

Port* PortAt(std::uint16_t number) {
  if (number >= PortCount) return nullptr;
  return &TheDriver().ports[number];
}

std::string BindingTextOf(Port& port, int number) {
  if (!port.bound) {
    std::string name = "QU_COM" + std::to_string(number + 1);
    port.binding_set = dos::SettingIsSet(name.c_str());
    port.binding_text = port.binding_set ? std::string(dos::SettingValue(name.c_str())) : std::string("stdio");
    port.bound = true;
  }
  return port.binding_text;
}

void ClosePort(Port& port, bool drain) {
  if (!port.Open()) return;
  if (drain) {
    port.output->DrainAndStop();
  } else {
    port.output->DiscardAndStop();
  }
  port.output.reset();
  port.line->Close();
  port.line.reset();
  port.telnet.reset();
  port.from_caller.reset();
  port.received.clear();
  port.next = 0;
}

Driver::~Driver() {
  for (Port& port : ports) ClosePort(port, true);
}

void SendReplies(Port& port, const std::string& replies) {
  for (std::size_t i = 0; i + 3 <= replies.size(); i += 3) port.output->PutIfRoom(replies.data() + i, 3);
}

// Takes in what the line has delivered, so that the descriptor is no
// longer readable once its data is in the driver. A read costs a system
// call, and output asks the status before every byte (for room) and at
// every write (for the carrier): a line found empty is read again only once
// a wait that watched it has ended (AfterWait) or a moment has passed, so
// data and a hang-up are still seen within that moment.
void TakeInput(Port& port) {
  if (port.output->Dead()) return;
  if (port.found_empty && std::chrono::steady_clock::now() - port.found_empty_at < ReadSpacing) return;
  port.found_empty = false;
  if (port.next > 0 && port.next == port.received.size()) {
    port.received.clear();
    port.next = 0;
  }
  char buffer[1024];
  while (port.Waiting() < ReceiveCapacity) {
    std::size_t room = std::min(sizeof buffer, ReceiveCapacity - port.Waiting());
    std::size_t got = 0;
    IoResult result = port.line->ReadAvailable(buffer, room, got);
    if (got > 0) {
      // The caller's data, out of the telnet layer, then in the door's
      // character set.
      if (port.telnet) {
        std::string data, replies;
        port.telnet->Receive(std::span(reinterpret_cast<const std::uint8_t*>(buffer), got), data, replies);
        SendReplies(port, replies);
        port.from_caller->Decode(data, port.received);
      } else {
        port.from_caller->Decode(std::string_view(buffer, got), port.received);
      }
    }
    if (result == IoResult::Dead) {
      port.output->MarkDead();
      break;
    }
    if (result == IoResult::WouldBlock) {
      port.found_empty = true;
      port.found_empty_at = std::chrono::steady_clock::now();
      break;
    }
  }
}

bool SameFile(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The port's line cannot be used: the driver answers as if it were absent
// for that port. (The start-up names a QU_COMn that is no line before any
// port is opened, in the same words.)
void ReportUnusableLine(const Port& port, int number, const std::string& why) {
  const std::string name = "QU_COM" + std::to_string(number + 1);
  std::string reason = why + "; COM" + std::to_string(number + 1) + " has no driver";
  if (!port.binding_set) reason += " (" + name + " is not set: the caller on standard input and output)";
  dos::ReportSettingProblem(name, port.binding_text, reason);
}

bool CarrierUp(Port& port) { return !port.output->Dead() && port.line->Carrier(); }

// The status word of function 03h and of every transmit: what the port
// holds and can take, with the timeout and the carrier as the caller found
// them.
std::uint16_t StatusWord(Port& port, bool timed_out, bool carrier) {
  std::uint16_t status = StatusAlways;
  if (port.Waiting() > 0) status |= StatusDataReady;
  if (port.output->Room()) status |= StatusRoom;
  if (port.output->Empty()) status |= StatusEmpty;
  if (timed_out) status |= StatusTimeout;
  if (carrier) status |= StatusCarrier;
  return status;
}

// Function 03h: a transmit that is stalled counts as timed out.
std::uint16_t Status(Port& port) {
  const bool stalled = port.output->Stalled();
  return StatusWord(port, stalled, CarrierUp(port));
}

void Init(Registers& regs) {
  if (regs.dx == ProbePort) {
    regs.ax = Signature;
    return;
  }
  Port* port = PortAt(regs.dx);
  if (port == nullptr) {
    regs.ax = 0;
    return;
  }
  if (port->Open()) {
    regs.ax = Signature;
    return;
  }
  regs.ax = 0;
  const std::string text = BindingTextOf(*port, regs.dx);
  std::optional<LineBinding> binding = ParseLineBinding(text);
  if (!binding) {
    ReportUnusableLine(*port, regs.dx, NotALine);
    return;
  }
  if (binding->kind == LineKind::None) return;
  auto line = std::make_unique<Line>();
  if (!line->Open(*binding)) {
    ReportUnusableLine(*port, regs.dx, line->FailureReason());
    return;
  }
  if (port->hardware_flow) line->SetHardwareFlow(*port->hardware_flow);
  if (binding->telnet.value_or(line->IsSocket())) port->telnet.emplace();
  port->charset = CallerCharsetSetting();
  port->from_caller.emplace(port->charset);
  port->line = std::move(line);
  port->output = std::make_unique<TransmitBuffer>(*port->line);
  port->output->Start();
  Driver& driver = TheDriver();
  if (!driver.finisher_registered) {
    proc::AtProcessEnd(&ShutdownDriver);
    driver.finisher_registered = true;
  }
  regs.ax = Signature;
}

void Transmit(Registers& regs, Port& port) {
  // The byte as the caller's terminal takes it, then as it goes on the line
  // (a data FFh is doubled for telnet).
  std::string character;
  if (port.transmit_as_is) {
    character += static_cast<char>(regs.al());
  } else {
    EncodeForCaller(port.charset, regs.al(), character);
  }
  std::string bytes;
  for (const char c : character) {
    if (port.telnet) {
      TelnetFilter::Encode(static_cast<std::uint8_t>(c), bytes);
    } else {
      bytes += c;
    }
  }
  const bool taken = port.output->Put(bytes.data(), bytes.size());
  regs.ax = StatusWord(port, !taken, !port.output->Dead());
}

void Receive(Registers& regs, Port& port) {
  while (true) {
    TakeInput(port);
    if (port.Waiting() > 0) {
      regs.ax = static_cast<std::uint8_t>(port.received[port.next++]);
      return;
    }
    if (port.output->Dead()) {
      regs.ax = StatusTimeout;
      return;
    }
    port.line->WaitReadable(ReceivePollMs);
    port.found_empty = false;
  }
}

}  // namespace

void Interrupt14(Registers& regs) {
  std::uint8_t function = regs.ah();
  // An older driver without the extended functions leaves their calls
  // unanswered.
  if (TheDriver().only_basic_functions && (function == FunctionInit || function == FunctionRelease)) return;
  if (function == FunctionInit || function == FunctionInitBasic) {
    Init(regs);
    return;
  }
  Port* port = PortAt(regs.dx);
  switch (function) {
    case FunctionRelease:
    case FunctionReleaseBasic:
      if (port) ClosePort(*port, true);
      return;
    case FunctionFlowControl:
      if (port) {
        port->hardware_flow = (regs.al() & FlowCtsRts) != 0;
        if (port->Open()) port->line->SetHardwareFlow(*port->hardware_flow);
      }
      return;
    case FunctionTransmit:
    case FunctionReceive:
    case FunctionStatus:
      break;
    default:
      return;
  }
  if (port == nullptr || !port->Open()) {
    regs.ax = 0;
    return;
  }
  switch (function) {
    case FunctionTransmit:
      Transmit(regs, *port);
      break;
    case FunctionReceive:
      Receive(regs, *port);
      break;
    case FunctionStatus:
      TakeInput(*port);
      regs.ax = Status(*port);
      break;
  }
}

bool PortUsesStdio(int port) {
  Port* p = port >= 0 ? PortAt(static_cast<std::uint16_t>(port)) : nullptr;
  if (p == nullptr) return false;
  std::optional<LineBinding> binding = ParseLineBinding(BindingTextOf(*p, port));
  if (!binding) return false;
  if (binding->kind == LineKind::Stdio) return true;
  // A board that hands the call over on standard input and output, as
  // inetd does, may name the descriptor instead.
  return binding->kind == LineKind::Descriptor &&
         (SameFile(binding->fd, STDIN_FILENO) || SameFile(binding->fd, STDOUT_FILENO));
}

bool BindPortToSocket(int port, int fd) {
  Port* p = port >= 0 ? PortAt(static_cast<std::uint16_t>(port)) : nullptr;
  if (p == nullptr || p->Open() || fd < 0) return false;
  BindingTextOf(*p, port);
  if (p->binding_set) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  p->binding_text = "fd:" + std::to_string(fd);
  return true;
}

bool TakesUtf8(int port) {
  Port* p = port >= 0 ? PortAt(static_cast<std::uint16_t>(port)) : nullptr;
  return p != nullptr && p->Open() && p->charset == CallerCharset::Utf8;
}

void TransmitAsIs(int port, bool as_is) {
  Port* p = port >= 0 ? PortAt(static_cast<std::uint16_t>(port)) : nullptr;
  if (p != nullptr) p->transmit_as_is = as_is;
}

std::vector<int> InputDescriptors() {
  std::vector<int> fds;
  for (Port& port : TheDriver().ports) {
    if (port.Open() && !port.output->Dead() && port.line->InputFd() >= 0) fds.push_back(port.line->InputFd());
  }
  return fds;
}

void AfterWait() {
  for (Port& port : TheDriver().ports) port.found_empty = false;
}

bool CarrierNeedsAsking() {
  for (Port& port : TheDriver().ports) {
    if (port.Open() && !port.output->Dead() && port.line->CarrierAskedOnly()) return true;
  }
  return false;
}

void ShutdownDriver() {
  for (Port& port : TheDriver().ports) ClosePort(port, true);
}

void BindPortForTest(int port, const std::string& binding_text) {
  Port* p = port >= 0 ? PortAt(static_cast<std::uint16_t>(port)) : nullptr;
  if (p == nullptr) return;
  p->binding_text = binding_text;
  p->binding_set = true;
  p->bound = true;
}

void ResetDriverForTest() {
  for (Port& port : TheDriver().ports) {
    ClosePort(port, false);
    port = Port{};
  }
  TransmitBuffer::SetStallLimit(std::chrono::seconds(60));
  TheDriver().only_basic_functions = false;
}

void AnswerOnlyBasicInitForTest(bool on) { TheDriver().only_basic_functions = on; }

void SetStallLimitForTest(int ms) { TransmitBuffer::SetStallLimit(std::chrono::milliseconds(ms)); }

std::size_t LineReadsForTest(int port) {
  Port* p = port >= 0 ? PortAt(static_cast<std::uint16_t>(port)) : nullptr;
  return p && p->Open() ? p->line->ReadCalls() : 0;
}

std::size_t LineWritesForTest(int port) {
  Port* p = port >= 0 ? PortAt(static_cast<std::uint16_t>(port)) : nullptr;
  return p && p->Open() ? p->line->WriteCalls() : 0;
}

}  // namespace fossil
