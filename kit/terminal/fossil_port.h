// The caller's line through the FOSSIL driver.
#pragma once

#include <cstdint>
#include <string_view>

bool InitFossil();
void DeinitFossil();
void SendChar(char c);
// A text in the board's charset (Session.BoardCharset) to the caller,
// converted once: a UTF-8 board's text as it is to a UTF-8 caller, and as
// code page 437 (dos::Cp437FromUtf8) to any other; a code page 437 board's
// as SendChar sends the door's own bytes.
void SendBoardText(std::string_view text);
// True when the caller's terminal takes UTF-8.
bool CallerTakesUtf8();
char ReceiveChar();
bool DataReady();
bool CarrierPresent();
bool TransmitReady();
void SetFlowControl();
