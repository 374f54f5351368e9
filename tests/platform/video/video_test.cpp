/*
 * Probes the emulated video adapter as a DOS program would: with interrupt 10h register calls,
 * reads of the status port and far pointers into one text buffer. Each test resets the video state
 * before it probes, since the adapter chosen there decides which detection calls answer. The port
 * tests make sure that loops polling for a retrace come to an end, and the last two cover the
 * address mapping and the change flag.
 */
#include "platform/video/video.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct AdapterCase {
  const char* adapter;
  std::uint8_t mode;
  bool vga_state;  // AX = 1C00h, CX = 7 answers AL = 1Ch
  bool vga_mcga;   // AX = 1200h, BL = 32h answers AL = 12h
  bool ega_info;   // AH = 12h, BL = 10h changes CX
};

class AdapterAnswers : public testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterAnswers, AsTheAdapterWould) {
  const AdapterCase& c = GetParam();
  video::ResetVideoForTest(c.adapter);

  video::VideoRegisters mode;
  mode.ax = 0x0F00;
  video::Interrupt10(mode);
  EXPECT_EQ(mode.ax & 0xFF, c.mode);

  video::VideoRegisters state;
  state.ax = 0x1C00;
  state.cx = 0x0007;
  video::Interrupt10(state);
  // AL went in as 0, so 1Ch can only be there because the adapter answered. The 12h below works
  // the same way.
  EXPECT_EQ((state.ax & 0xFF) == 0x1C, c.vga_state);

  video::VideoRegisters mcga;
  mcga.ax = 0x1200;
  mcga.bx = 0x0032;
  video::Interrupt10(mcga);
  EXPECT_EQ((mcga.ax & 0xFF) == 0x12, c.vga_mcga);

  video::VideoRegisters ega;
  ega.ax = 0x1200;
  ega.bx = 0x0010;
  // A start value that an answer would not leave in place, so a call nobody answers shows as CX
  // unchanged.
  ega.cx = 0xFFFF;
  video::Interrupt10(ega);
  EXPECT_EQ(ega.cx != 0xFFFF, c.ega_info);
}

// The older the adapter, the fewer the answers. CGA and MONO answer none of the three and are told
// apart by the mode alone, 3 or 7.
INSTANTIATE_TEST_SUITE_P(Adapters, AdapterAnswers,
                         testing::Values(AdapterCase{"VGA", 3, true, true, true},
                                         AdapterCase{"EGA", 3, false, false, true},
                                         AdapterCase{"CGA", 3, false, false, false},
                                         AdapterCase{"MONO", 7, false, false, false}),
                         [](const testing::TestParamInfo<AdapterCase>& info) { return info.param.adapter; });

// Lower case names count too; an empty, unknown or unset value gives VGA.
TEST(Video, AdapterComesFromQuVideoAndDefaultsToVga) {
  struct {
    const char* value;
    std::uint8_t mode;
    bool vga;
  } cases[] = {{"mono", 7, false}, {"cga", 3, false}, {"", 3, true}, {"HERCULES", 3, true}, {nullptr, 3, true}};
  for (const auto& c : cases) {
    if (c.value != nullptr) {
      setenv("QU_VIDEO", c.value, 1);
    } else {
      unsetenv("QU_VIDEO");
    }
    // A null adapter makes the reset read QU_VIDEO, so the variable has to be set first.
    video::ResetVideoForTest(nullptr);
    video::VideoRegisters r;
    r.ax = 0x0F00;
    video::Interrupt10(r);
    EXPECT_EQ(r.ax & 0xFF, c.mode) << (c.value ? c.value : "unset");
    r = {};
    r.ax = 0x1C00;
    r.cx = 7;
    video::Interrupt10(r);
    EXPECT_EQ((r.ax & 0xFF) == 0x1C, c.vga) << (c.value ? c.value : "unset");
  }
  unsetenv("QU_VIDEO");
  video::ResetVideoForTest();
}

TEST(Video, RetraceBitsComeAndGoWhileTheRegisterIsRead) {
  video::ResetVideoForTest("CGA");
  bool horizontal_on = false, horizontal_off = false, vertical_on = false, vertical_off = false;
  for (int i = 0; i < 200; ++i) {
    const std::uint8_t status = video::InPort(0x3DA);
    (status & 0x01 ? horizontal_on : horizontal_off) = true;
    (status & 0x08 ? vertical_on : vertical_off) = true;
  }
  EXPECT_TRUE(horizontal_on && horizontal_off);
  EXPECT_TRUE(vertical_on && vertical_off);
  EXPECT_EQ(video::InPort(0x3D8), 0xFF);
}

TEST(Video, ARetraceWaitingWriterAlwaysFinishes) {
  video::ResetVideoForTest("CGA");
  // The retrace discipline for 4000 cells, counting reads of the register.
  long reads = 0;
  for (int cell = 0; cell < 4000; ++cell) {
    std::uint8_t status = video::InPort(0x3DA);
    ++reads;
    // In a vertical retrace the cell can be written at once. Otherwise the writer lets a
    // horizontal retrace under way end and waits for the next to begin, so as to have all of it.
    if (!(status & 0x08)) {
      while (status & 0x01) {
        status = video::InPort(0x3DA);
        ++reads;
        // Without this limit a bit that never changes would hang the test.
        ASSERT_LT(reads, 1'000'000);
      }
      while (!(status & 0x01)) {
        status = video::InPort(0x3DA);
        ++reads;
        ASSERT_LT(reads, 1'000'000);
      }
    }
  }
  EXPECT_LT(reads, 4000L * 16);
}

TEST(Video, BothSegmentsReachTheOneBuffer) {
  video::ResetVideoForTest();
  std::uint8_t* start = video::ScreenBuffer();
  EXPECT_EQ(video::FarPointer(0xB800, 0), start);
  EXPECT_EQ(video::FarPointer(0xB000, 0), start);
  EXPECT_EQ(video::FarPointer(0xB800, 3998), start + 3998);
  EXPECT_EQ(video::FarPointer(0xB000, 0x0F9E), start + 0x0F9E);
  EXPECT_EQ(video::FarPointer(0xB8F0, 0x0010), start + 0x0F10);  // B8F0:0010 is B800:0F10
  // The buffer is 80 x 25 cells of two bytes, 4000 in all, so offset 3999 is the last inside.
  EXPECT_EQ(video::FarPointer(0xB800, 4000), nullptr);
  EXPECT_EQ(video::FarPointer(0xA000, 0), nullptr);
  EXPECT_TRUE(video::InScreen(start));
  EXPECT_TRUE(video::InScreen(start + 3999));
  EXPECT_FALSE(video::InScreen(start + 4000));
  EXPECT_EQ(start[0], 0x20);
  EXPECT_EQ(start[1], 0x07);
}

TEST(Video, ChangesAreTakenOnce) {
  video::ResetVideoForTest();
  EXPECT_FALSE(video::TakeChanged());
  video::MarkChanged();
  EXPECT_TRUE(video::TakeChanged());
  EXPECT_FALSE(video::TakeChanged());
}

}  // namespace
