// The PC's text screen, standing in for the screen buffer at B800h (B000h
// in video mode 7): 80 x 25 cells of a character byte and an attribute byte,
// row after row, 160 bytes a row.
//
// The adapter is chosen by QU_VIDEO: VGA (default), EGA, CGA or MONO. The
// BIOS video calls answer as that adapter would; the input status register
// at port 3DAh shows horizontal (bit 0) and vertical (bit 3) retrace as they
// come and go while it is read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace video {

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr std::size_t BufferBytes = Columns * Rows * 2;

// Registers the screen's settings (QU_VIDEO) in the table of settings.
void RegisterVideoSettings();

// The screen buffer. Segment B800h and B000h both reach it.
std::uint8_t* ScreenBuffer();
// The far address segment:offset as a pointer; nullptr outside the buffer.
std::uint8_t* FarPointer(std::uint16_t segment, std::uint16_t offset);
// True when the pointer lies inside the screen buffer.
bool InScreen(const void* p);

// Interrupt 10h (AH = 0Fh video mode; AX = 1C00h, AX = 1200h / BL = 32h,
// AH = 12h / BL = 10h adapter tests). Registers as in the BIOS.
struct VideoRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
void Interrupt10(VideoRegisters& regs);

// Port input: 3DAh gives the input status register, every other port 0FFh.
std::uint8_t InPort(std::uint16_t port);
// Hardware interrupts off and on around a retrace-timed access. There is no
// interrupt to hold off here; the calls keep the discipline's shape.
void DisableInterrupts();
void EnableInterrupts();

// Something changed in the buffer: the sysop's view redraws it soon.
void MarkChanged();
bool TakeChanged();

}  // namespace video
