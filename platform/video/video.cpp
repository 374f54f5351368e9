#include "platform/video/video.h"

#include <strings.h>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/dos/settings.h"
#include "platform/video/video_testing.h"

namespace video {
namespace {

enum class Adapter { Vga, Ega, Cga, Mono };

// The buffer starts blank: light grey blanks on black, as after a mode set.
struct Screen {
  std::uint8_t cells[BufferBytes];
  Screen() { Blank(); }
  void Blank() {
    for (std::size_t i = 0; i < BufferBytes; i += 2) {
      cells[i] = 0x20;
      cells[i + 1] = 0x07;
    }
  }
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

// An adapter's name; anything else is VGA (the start-up names it).
Adapter ParseAdapter(std::string_view name) {
  if (name.empty()) return Adapter::Vga;
  const std::string text(name);
  if (strcasecmp(text.c_str(), "EGA") == 0) return Adapter::Ega;
  if (strcasecmp(text.c_str(), "CGA") == 0) return Adapter::Cga;
  if (strcasecmp(text.c_str(), "MONO") == 0) return Adapter::Mono;
  return Adapter::Vga;
}

std::string CheckAdapter(std::string_view, std::string_view value) {
  const std::string text(value);
  if (ParseAdapter(value) != Adapter::Vga || strcasecmp(text.c_str(), "VGA") == 0) return std::string();
  return "not a display adapter (VGA, EGA, CGA or MONO); VGA is used";
}

constexpr dos::SettingRow VideoSettings[] = {
    {.name = "QU_VIDEO",
     .layer = dos::SettingLayer::Platform,
     .fallback = "VGA",
     .check = CheckAdapter,
     .form = "",
     .words = "the display adapter: VGA, EGA, CGA, MONO"},
};

bool adapter_known = false;
Adapter adapter = Adapter::Vga;

Adapter CurrentAdapter() {
  if (!adapter_known) {
    adapter = ParseAdapter(dos::SettingValue("QU_VIDEO"));
    adapter_known = true;
  }
  return adapter;
}

// The input status register is driven by the number of reads: a frame of
// 64 reads ends with 8 reads of vertical retrace (bits 3 and 0 set); in
// the visible part every fourth pair of reads falls in a horizontal
// retrace (bit 0 set for reads 2 and 3 of each group of four). A writer
// that waits for a retrace edge therefore always gets one within a few
// reads.
constexpr unsigned FrameReads = 64;
constexpr unsigned VerticalReads = 8;
unsigned status_reads = 0;

bool changed = false;

constexpr std::uint8_t Lo(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
constexpr std::uint8_t Hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
constexpr std::uint16_t Word(std::uint8_t hi, std::uint8_t lo) { return static_cast<std::uint16_t>((hi << 8) | lo); }

}  // namespace

std::uint8_t* ScreenBuffer() { return TheScreen().cells; }

std::uint8_t* FarPointer(std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t linear = (static_cast<std::uint32_t>(segment) << 4) + offset;
  for (std::uint32_t base : {0xB0000u, 0xB8000u}) {
    if (linear >= base && linear - base < BufferBytes) return ScreenBuffer() + (linear - base);
  }
  return nullptr;
}

bool InScreen(const void* p) {
  auto* b = reinterpret_cast<const unsigned char*>(p);
  const unsigned char* start = ScreenBuffer();
  return b >= start && b < start + BufferBytes;
}

void Interrupt10(VideoRegisters& regs) {
  const Adapter a = CurrentAdapter();
  const bool vga = a == Adapter::Vga;
  const bool ega_or_better = a == Adapter::Vga || a == Adapter::Ega;
  switch (Hi(regs.ax)) {
    case 0x0F:  // current video mode: AL mode, AH columns, BH page
      regs.ax = Word(Columns, a == Adapter::Mono ? 7 : 3);
      regs.bx = Word(0, Lo(regs.bx));
      break;
    case 0x1C:  // VGA save/restore state: AL = 1Ch when supported
      if (vga && Lo(regs.ax) == 0x00) {
        regs.ax = Word(Hi(regs.ax), 0x1C);
        regs.bx = 0x0003;  // buffer size in 64-byte blocks for the states in CX
      }
      break;
    case 0x12:  // alternate select
      if (Lo(regs.bx) == 0x32) {
        // Enable/disable video addressing: AL = 12h on VGA and MCGA.
        if (vga) regs.ax = Word(Hi(regs.ax), 0x12);
      } else if (Lo(regs.bx) == 0x10) {
        // EGA information: BH colour, BL 256 KiB, CH feature bits, CL switches.
        if (ega_or_better) {
          regs.bx = Word(0x00, 0x03);
          regs.cx = Word(0x00, 0x09);
        }
      }
      break;
    default:
      break;
  }
}

std::uint8_t InPort(std::uint16_t port) {
  if (port != 0x3DA) return 0xFF;
  const unsigned n = status_reads++ % FrameReads;
  if (n >= FrameReads - VerticalReads) return 0x09;
  return (n % 4) >= 2 ? 0x01 : 0x00;
}

void DisableInterrupts() {}
void EnableInterrupts() {}

void MarkChanged() { changed = true; }

bool TakeChanged() {
  const bool was = changed;
  changed = false;
  return was;
}

void RegisterVideoSettings() { dos::RegisterSettings(VideoSettings); }

void ResetVideoForTest(const char* adapter_name) {
  adapter = ParseAdapter(adapter_name != nullptr ? std::string_view(adapter_name) : dos::SettingValue("QU_VIDEO"));
  adapter_known = true;
  status_reads = 0;
  TheScreen().Blank();
  changed = false;
}

}  // namespace video
