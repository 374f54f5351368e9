/*
 * Checks how fossil::ParseLineBinding turns a setting's text into a line kind, its target and an
 * optional telnet choice, or into no binding at all if the text is malformed.
 */
#include "platform/fossil/line_binding.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using fossil::LineKind;

TEST(LineBinding, EachKindAndItsOptions) {
  const struct {
    const char* text;
    LineKind kind;
    std::string where;  // the descriptor, path or host:service
    // Empty means that the text made no choice, which differs from false, set by "raw".
    std::optional<bool> telnet;
  } cases[] = {
      {"", LineKind::Stdio, "", std::nullopt},
      {" STDIO ", LineKind::Stdio, "", std::nullopt},
      {"None", LineKind::None, "", std::nullopt},
      {"fd:3", LineKind::Descriptor, "3", std::nullopt},
      {"FD:12,Telnet", LineKind::Descriptor, "12", true},
      {"/dev/ttyS0, raw", LineKind::Device, "/dev/ttyS0", false},
      {"tcp:127.0.0.1:2323", LineKind::Tcp, "127.0.0.1:2323", std::nullopt},
      {"TCP:[::1]:23,raw,telnet", LineKind::Tcp, "::1:23", true},
      {"stdio,,", LineKind::Stdio, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<fossil::LineBinding> binding = fossil::ParseLineBinding(c.text);
    ASSERT_TRUE(binding.has_value());
    EXPECT_EQ(binding->kind, c.kind);
    std::string where;
    if (c.kind == LineKind::Descriptor) where = std::to_string(binding->fd);
    if (c.kind == LineKind::Device) where = binding->path;
    if (c.kind == LineKind::Tcp) where = binding->host + ":" + binding->service;
    EXPECT_EQ(where, c.where);
    EXPECT_EQ(binding->telnet, c.telnet);
  }
}

TEST(LineBinding, WhatMakesNoSenseIsNoBinding) {
  // One bad part rejects the whole text, even after a valid kind, as in "stdio,fast" or "fd:3x".
  for (const char* text : {"bogus", "fd:", "fd:x", "fd:-1", "fd:3x", "tcp:host", "tcp::23", "tcp:host:", "stdio,fast",
                           "com1", " ,telnet x"}) {
    EXPECT_FALSE(fossil::ParseLineBinding(text).has_value()) << text;
  }
}

}  // namespace
