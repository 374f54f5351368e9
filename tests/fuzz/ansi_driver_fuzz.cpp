// The console's ANSI driver on any bytes written to the screen: the cursor
// never leaves the 80 x 25 screen, whatever the sequences ask.
#include <cstddef>
#include <cstdint>

#include "platform/console/ansi_driver.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Fresh();
  console::AnsiDriver driver;
  for (std::size_t i = 0; i < size; ++i) {
    driver.Put(data[i]);
    fuzz::Require(driver.Column() >= 1 && driver.Column() <= 80);
    fuzz::Require(driver.Row() >= 1 && driver.Row() <= 25);
  }
  driver.ClearToEndOfLine(0x07);
  driver.TakeBells();
  return 0;
}
