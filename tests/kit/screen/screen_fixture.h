// A blank colour screen at B800h for the local screen tests, and a look at
// its cells.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/session/session_state.h"
#include "platform/testing.h"
#include "platform/video/video.h"
#include "platform/wiring/wiring.h"

inline std::uint8_t CharAt(int column, int row) { return video::ScreenBuffer()[(row - 1) * 160 + (column - 1) * 2]; }
inline std::uint8_t AttrAt(int column, int row) {
  return video::ScreenBuffer()[(row - 1) * 160 + (column - 1) * 2 + 1];
}

inline std::vector<std::uint8_t> Snapshot() {
  const std::uint8_t* b = video::ScreenBuffer();
  return std::vector<std::uint8_t>(b, b + video::BufferBytes);
}

// Every cell different: the character tells the column, the attribute the
// row.
inline void FillPattern() {
  std::uint8_t* b = video::ScreenBuffer();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      b[(row - 1) * 160 + (column - 1) * 2] = static_cast<std::uint8_t>(0x20 + column);
      b[(row - 1) * 160 + (column - 1) * 2 + 1] = static_cast<std::uint8_t>(row);
    }
  }
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As at start-up: every pause puts what was written on the sysop's
    // screen first.
    wiring::Connect();
    video::ResetVideoForTest("VGA");
    Session.VideoSegment = 0xB800;
    Session.VideoOffset = 0;
    Session.SnowCheck = false;
    Session.LastWindowError = 0;
    Session.WindowErrorsFatal = false;
    Session.ExplodeDelay = 100;
  }
  void TearDown() override { Session.SnowCheck = false; }
};
