// What tests may read of the remaining DOS services.
#pragma once

namespace dos {

// The sharing retry count last set (dos::SetSharingRetry). Linux shares
// files freely, so nothing in the door reads it back.
int SharingRetriesForTest();

}  // namespace dos
