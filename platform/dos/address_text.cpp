/*
 * Writes a binary address as text through inet_ntop, which fails when room is short.
 */
#include "platform/dos/address_text.h"

#include <arpa/inet.h>

namespace dos {

bool AddressText(const unsigned char* address, bool v4, char* out, std::size_t room) {
  return inet_ntop(v4 ? AF_INET : AF_INET6, address, out, static_cast<socklen_t>(room)) != nullptr;
}

}  // namespace dos
