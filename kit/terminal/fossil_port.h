// The caller's line through the FOSSIL driver.
#pragma once

#include <cstdint>

bool InitFossil();
void DeinitFossil();
void SendChar(char c);
char ReceiveChar();
bool DataReady();
bool CarrierPresent();
bool TransmitReady();
void SetFlowControl();
